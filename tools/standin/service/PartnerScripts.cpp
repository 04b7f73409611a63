// The stand-in service's partner batch scripts: the hotel-data lookup of an Orbitz property and the
// upload of a priced stay (recorded, answered "Success=1").
#include <functional>
#include <string>

#include "foundation/ConfFile.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/TextUtil.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace rf::standin {
namespace {

constexpr char kScripts[] = "/roomfinch/scripts/license/";
constexpr int kOrbitzSiteId = 30;

std::string Param(const httplib::Request& req, const char* key) {
    for (const auto& [k, v] : req.params)
        if (rf::EqualsNoCase(k, key)) return v;
    return std::string();
}

}  // namespace

std::string ServiceStandIn::OrbitzHotelDataReply(const std::string& alias) const {
    const std::size_t colon = alias.find(':');
    const std::string chain = alias.substr(0, colon);
    const std::string property = colon == std::string::npos ? std::string() : alias.substr(colon + 1);
    int hotelId = 0;
    const DataTable& partners = data_.partnerHotels;
    for (std::size_t r = 0; r < partners.rows.size(); ++r) {
        if (rf::LeadingInt(partners.Get(r, "TravelSiteID")) == kOrbitzSiteId &&
            rf::EqualsNoCase(partners.Get(r, "ChainCode"), chain) &&
            rf::EqualsNoCase(partners.Get(r, "PropertyID"), property)) {
            hotelId = static_cast<int>(rf::LeadingInt(partners.Get(r, "HotelID")));
            break;
        }
    }
    const DemoHotel* hotel = hotelId > 0 ? demo_.Hotel(hotelId) : nullptr;
    // Keys in an order where none follows a longer key that ends with it: a reader that finds a key
    // anywhere in the text finds its own line.
    std::string text = "<PRE>\r\n";
    auto line = [&text](const char* key, const std::string& value) {
        text += key;
        text += '=';
        text += value;
        text += "\r\n";
    };
    if (!hotel) {
        line("HotelID", "0");
        text += "</PRE>\r\n";
        return text;
    }
    const DemoLocation& location = demo_.location;
    line("HotelID", rf::FormatInt(hotel->hotelId));
    line("LocationID", rf::FormatInt(hotel->locationId));
    line("HotelName", hotel->name);
    line("LocationName", location.name);
    line("HotelAddress", hotel->address);
    line("HotelCity", hotel->city);
    line("HotelState", hotel->state);
    line("HotelZip", hotel->zip);
    line("HotelCountry", hotel->country);
    // A site names the hotel only where it serves the location (its row of the site map).
    struct Site {
        const char* name;  // the site's name in the spellings
        const char* prefix;
        int travelSiteId;
    };
    static constexpr Site kSites[] = {
        {"Expedia", "Expedia", 17}, {"HotelDiscounts", "HRN", 2}, {"Travelocity", "Travelocity", 15}, {"Orbitz", "Orbitz", 30}};
    for (const Site& s : kSites) {
        std::string searchKey;
        bool served = false;
        const std::string entry = rf::FormatInt(hotel->locationId) + "-" + rf::FormatInt(s.travelSiteId);
        for (std::size_t r = 0; r < data_.siteMap.rows.size() && !served; ++r) {
            if (data_.siteMap.Get(r, "LocationID-TravelSiteID") == entry) {
                served = true;
                searchKey = data_.siteMap.Get(r, "SearchKey");
            }
        }
        line((std::string(s.prefix) + "Alias").c_str(), served ? demo_.SpellingOf(s.name, hotel->hotelId).name : "");
        line((std::string(s.prefix) + "SearchKey").c_str(), searchKey);
    }
    line("HotelLatitude", rf::FormatDouble(hotel->latitude, 6));
    line("HotelLongitude", rf::FormatDouble(hotel->longitude, 6));
    line("LocationLatitude", rf::FormatDouble(location.latitude, 6));
    line("LocationLongitude", rf::FormatDouble(location.longitude, 6));
    text += "</PRE>\r\n";
    return text;
}

void ServiceStandIn::RegisterPartnerScripts(StandIn& standIn, const std::shared_ptr<const void>& keepAlive) {
    const std::string serviceHost = rf::ShellSetting(rf::setting::kServiceHost);
    auto script = [&](const char* name, std::function<std::string(const httplib::Request&)> answer) {
        std::string lower = rf::ToLower(name);
        Handler handler = [this, lower, answer, keepAlive](const httplib::Request& req, httplib::Response& res) {
            Record(req, lower);
            res.status = 200;
            res.set_content(answer(req), "text/html");
        };
        standIn.Handle("*", std::string(kScripts) + lower, handler);
        standIn.Handle(serviceHost, std::string(kScripts) + lower, handler);
    };
    script("RF_GetOrbitzHotelData.asp",
           [this](const httplib::Request& req) { return OrbitzHotelDataReply(Param(req, "OrbitzInternalAlias")); });
    script("RF_UpdateOrbitzSearchDataResults.asp", [](const httplib::Request&) { return std::string("Success=1\r\n"); });
}

}  // namespace rf::standin
