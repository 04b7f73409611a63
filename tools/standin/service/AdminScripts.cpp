// The stand-in service's admin scripts: the form posts of the maintenance dialogs, checked against
// the stand-in's admin credential, changing the hotel database under its lock.
#include "maintenance/AdminScripts.h"

#include <functional>
#include <string>

#include "foundation/ConfFile.h"
#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace rf::standin {
namespace {

// The registered path is this folder plus the script name in lower case, for example
// "/roomfinch/scripts/admin/hotel_createresult.asp".
constexpr char kAdminFolder[] = "/roomfinch/scripts/admin/";

// The name is compared without regard to case. A field the form lacks gives the same empty string
// as a field sent empty, so the callers cannot tell the two apart.
std::string Field(const httplib::Request& req, const char* key) {
    for (const auto& [k, v] : req.params)
        if (rf::EqualsNoCase(k, key)) return v;
    return std::string();
}

int IntField(const httplib::Request& req, const char* key) { return static_cast<int>(rf::LeadingInt(Field(req, key))); }

void Answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain");
}

// The hotel fields of the create and modify forms.
void TakeHotelFields(const httplib::Request& req, StoredHotel& h) {
    // Each field is assigned whether or not the form sent it, so a modify form has to carry the
    // whole record: one without HotelFax clears the stored fax. The position and the enabled flag
    // are left to the callers.
    h.hotel.locationId = IntField(req, "LocationID");
    h.hotel.name = Field(req, "HotelName");
    h.hotel.address = Field(req, "HotelAddress");
    h.hotel.city = Field(req, "HotelCity");
    h.hotel.state = Field(req, "HotelState");
    h.hotel.zip = Field(req, "HotelZip");
    h.hotel.country = Field(req, "HotelCountry");
    h.hotel.localPhone = Field(req, "HotelLocalPhone");
    h.hotel.tollFreePhone = Field(req, "HotelTollFreePhone");
    h.hotel.fax = Field(req, "HotelFax");
    h.url = Field(req, "HotelURL");
    h.hotel.stars = IntField(req, "HotelClass");
}

// The "Alias<TravelSiteID>" fields; an empty one removes the site's alias.
void TakeAliases(const httplib::Request& req, StoredHotel& h) {
    for (const auto& [key, value] : req.params) {
        // A bare "Alias" has no site number after its five letters and is passed over.
        if (!rf::StartsWithNoCase(key, "Alias") || key.size() == 5) continue;
        // The number starts at position 5: "Alias27" gives site 27.
        const int siteId = static_cast<int>(rf::LeadingInt(std::string_view(key).substr(5)));
        if (siteId <= 0) continue;
        // Sites the form does not name keep the alias they have.
        if (value.empty())
            h.aliases.erase(siteId);
        else
            h.aliases[siteId] = value;
    }
}

}  // namespace

void ServiceStandIn::RegisterAdminScripts(StandIn& standIn, const std::shared_ptr<const void>& keepAlive) {
    // The configured host is put in lower case. The two loopback names let a form reach the same
    // scripts without going through that host name.
    const std::vector<std::string> hosts = {
        rf::ToLower(rf::Settings().Get(rf::admin::kAdminHost, rf::admin::kDefaultAdminHost)), "127.0.0.1", "localhost"};
    using Answerer = std::function<void(const httplib::Request&, httplib::Response&)>;
    // This helper captures by reference because it runs only during registration. The handler it
    // builds lives on after that and so holds its own copies.
    auto script = [&](const char* name, Answerer answer) {
        const std::string lower = rf::ToLower(name);
        // The copy of keepAlive shares ownership of what the caller passed, so this object can
        // stay alive as long as a handler that uses it.
        Handler handler = [this, lower, answer, keepAlive](const httplib::Request& req, httplib::Response& res) {
            // Recording comes before the checks, so calls answered with 401 or 500 show up in the
            // call list too.
            Record(req, lower);
            // Only the HTTP credential authenticates; the form's UserID is taken as it comes.
            const std::string expected =
                "Basic " + Base64Encode(standIn_->AdminUser() + ":" + standIn_->AdminPassword());
            // The whole header must match. A request without the header compares as an empty
            // string and is refused.
            if (req.get_header_value("Authorization") != expected) {
                // HTTP wants this header with a 401; it tells the client to try again with a Basic
                // credential.
                res.set_header("WWW-Authenticate", "Basic realm=\"Roomfinch Admin\"");
                Answer(res, 401, "Unauthorized\r\n");
                return;
            }
            {
                // The block gives up mu_ before the script's own answer runs, so the work on the
                // database happens under the database's lock alone.
                std::lock_guard<std::mutex> lock(mu_);
                if (failAdmin_) {
                    Answer(res, 500, "<html><body>Internal Server Error</body></html>\r\n");
                    return;
                }
            }
            answer(req, res);
        };
        for (const std::string& host : hosts) standIn.Handle(host, std::string(kAdminFolder) + lower, handler);
    };

    // The HotelID is not read from the form, since the database picks it. The hotel starts
    // enabled, and its position keeps the default because this script does not read one.
    script("Hotel_CreateResult.asp", [this](const httplib::Request& req, httplib::Response& res) {
        StoredHotel h;
        TakeHotelFields(req, h);
        TakeAliases(req, h);
        h.hotel.enabled = true;
        const int id = db_.Create(std::move(h));
        Answer(res, 200, "HotelID=" + rf::FormatInt(id) + ".\r\n");
    });
    script("Hotel_ModifyResult.asp", [this](const httplib::Request& req, httplib::Response& res) {
        // The change runs on the stored record while the database's lock is held, so it must not
        // call db_ itself. For an unknown HotelID it does not run at all.
        const bool found = db_.Modify(IntField(req, "HotelID"), [&req](StoredHotel& h) {
            TakeHotelFields(req, h);
            h.hotel.latitude = rf::LeadingDouble(Field(req, "Latitude"));
            h.hotel.longitude = rf::LeadingDouble(Field(req, "Longitude"));
            // Any number other than 1 disables the hotel.
            h.hotel.enabled = IntField(req, "Enabled") == 1;
        });
        if (found)
            Answer(res, 200, "Modified hotel\r\n");
        else
            Answer(res, 404, "No such hotel\r\n");
    });
    script("Hotel_DeleteResult.asp", [this](const httplib::Request& req, httplib::Response& res) {
        const int id = IntField(req, "HotelID");
        // An unknown hotel is still answered with status 200, and only the text tells; the modify
        // scripts answer 404 in that case.
        Answer(res, 200, db_.Delete(id) ? "Deleted hotel\r\n" : "Hotel " + rf::FormatInt(id) + " was not found\r\n");
    });
    script("HotelAlias_ModifyThisResult.asp", [this](const httplib::Request& req, httplib::Response& res) {
        if (db_.Modify(IntField(req, "HotelID"), [&req](StoredHotel& h) { TakeAliases(req, h); }))
            Answer(res, 200, "Modified aliases\r\n");
        else
            Answer(res, 404, "No such hotel\r\n");
    });
    script("Location_UpdateVersion.asp", [this](const httplib::Request& req, httplib::Response& res) {
        // The database keeps a single version, so the LocationID serves as a check and does not
        // select what is changed.
        if (!KnowsLocation(IntField(req, "LocationID"))) {
            Answer(res, 404, "No such location\r\n");
            return;
        }
        // Parsing and formatting bring the version to the form the service writes: "1.5" is stored
        // as "1.500000".
        db_.SetVersion(rf::FormatDouble(rf::LeadingDouble(Field(req, "Version")), 6));
        Answer(res, 200, "Updated location\r\n");
    });
}

}  // namespace rf::standin
