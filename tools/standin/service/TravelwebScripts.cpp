// The stand-in service's scripts of the Travelweb Processing dialog: the three hotel-data lookups
// (by the partner's "ChainCode:PropertyID", by a top hotel's Expedia name, by its Orbitz name) and
// the results upload. The lookups answer from the one partner table (partnerhotels.txt) and the
// hotel database, and treat every value as data: the client doubles a quote as the service's
// queries expect, and the stand-in reads it back single.
#include <string>
#include <string_view>

#include "foundation/ImplementationSettings.h"
#include "foundation/TextUtil.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace rf::standin {
namespace {

constexpr char kFolder[] = "/roomfinch/scripts/license/";
constexpr int kTravelwebSiteId = 27;

std::string Param(const httplib::Params& params, const char* key) {
    for (const auto& [k, v] : params)
        if (rf::EqualsNoCase(k, key)) return v;
    return std::string();
}

// A value as the client's query carries it, with its doubled quotes read back single.
std::string Undoubled(std::string text) {
    rf::ReplaceAll(text, "''", "'");
    return text;
}

void Line(std::string& reply, std::string_view key, std::string_view value) {
    reply.append(key);
    reply += '=';
    reply.append(value);
    reply += "\r\n";
}

struct BatchSiteName {
    int travelSiteId;
    const char* site;    // its name in sites.txt and the spellings
    const char* prefix;  // of the reply's keys
};
constexpr BatchSiteName kSites[] = {
    {17, "Expedia", "Expedia"}, {2, "HotelDiscounts", "HRN"}, {15, "Travelocity", "Travelocity"}, {30, "Orbitz", "Orbitz"}};

}  // namespace

std::string ServiceStandIn::SiteNameOfHotel(int travelSiteId, const StoredHotel& h) const {
    auto alias = h.aliases.find(travelSiteId);
    if (alias != h.aliases.end() && !alias->second.empty()) return alias->second;
    for (const BatchSiteName& s : kSites)
        if (s.travelSiteId == travelSiteId) return demo_.SpellingOf(s.site, h.hotel.hotelId).name;
    return h.hotel.name;
}

std::string ServiceStandIn::TravelwebHotelDataReply(std::string_view script, const httplib::Params& params) const {
    const DataTable& partners = data_.partnerHotels;
    int hotelId = 0;
    std::string partnerAlias, partnerName;
    if (rf::EqualsNoCase(script, "RF_GetTravelwebHotelData.asp")) {
        partnerAlias = Param(params, "TravelwebAlias");
        for (std::size_t r = 0; r < partners.rows.size(); ++r) {
            if (rf::LeadingInt(partners.Get(r, "TravelSiteID")) != kTravelwebSiteId) continue;
            if (!rf::EqualsNoCase(partners.Get(r, "ChainCode") + ":" + partners.Get(r, "PropertyID"), partnerAlias))
                continue;
            hotelId = static_cast<int>(rf::LeadingInt(partners.Get(r, "HotelID")));
            partnerName = partners.Get(r, "Name");
            break;
        }
    } else {
        // A top hotel: found by its name on the site in the location.
        const bool expedia = rf::EqualsNoCase(script, "RF_GetExpediaHotelData.asp");
        const int siteId = expedia ? 17 : 30;
        const std::string name = Undoubled(Param(params, expedia ? "ExpediaAlias" : "OrbitzAlias"));
        const int locationId = static_cast<int>(rf::LeadingInt(Param(params, "LocationID")));
        for (const StoredHotel& h : db_.HotelsOf(locationId)) {
            if (rf::EqualsNoCase(SiteNameOfHotel(siteId, h), name)) {
                hotelId = h.hotel.hotelId;
                break;
            }
        }
        partnerName = name;
        for (std::size_t r = 0; hotelId > 0 && r < partners.rows.size(); ++r) {
            if (rf::LeadingInt(partners.Get(r, "TravelSiteID")) == kTravelwebSiteId &&
                rf::LeadingInt(partners.Get(r, "HotelID")) == hotelId) {
                partnerAlias = partners.Get(r, "ChainCode") + ":" + partners.Get(r, "PropertyID");
                break;
            }
        }
    }
    const std::optional<StoredHotel> hotel = hotelId > 0 ? db_.Find(hotelId) : std::nullopt;
    std::string reply = "<PRE>\r\n";
    if (!hotel) {
        // The service does not know the property.
        Line(reply, "HotelID", "0");
        Line(reply, "HotelName", partnerName);
        Line(reply, "TravelwebAlias", partnerAlias);
        return reply;
    }
    const DemoHotel& h = hotel->hotel;
    Line(reply, "HotelID", rf::FormatInt(h.hotelId));
    Line(reply, "LocationID", rf::FormatInt(h.locationId));
    Line(reply, "HotelName", h.name);
    Line(reply, "TravelwebAlias", partnerAlias);
    Line(reply, "LocationName", KnowsLocation(h.locationId) ? demo_.location.name : std::string());
    Line(reply, "HotelAddress", h.address);
    Line(reply, "HotelCity", h.city);
    Line(reply, "HotelState", h.state);
    Line(reply, "HotelZip", h.zip);
    Line(reply, "HotelCountry", h.country);
    // A site names the hotel only where the site map says it serves the location.
    for (const BatchSiteName& s : kSites) {
        const std::string entry = rf::FormatInt(h.locationId) + "-" + rf::FormatInt(s.travelSiteId);
        std::string alias, key;
        for (std::size_t r = 0; r < data_.siteMap.rows.size(); ++r) {
            if (data_.siteMap.Get(r, "LocationID-TravelSiteID") != entry) continue;
            alias = SiteNameOfHotel(s.travelSiteId, *hotel);
            key = data_.siteMap.Get(r, "SearchKey");
            break;
        }
        Line(reply, std::string(s.prefix) + "Alias", alias);
        Line(reply, std::string(s.prefix) + "SearchKey", key);
    }
    return reply;
}

void ServiceStandIn::RegisterTravelwebScripts(StandIn& standIn, const std::shared_ptr<const void>& keepAlive) {
    const std::string serviceHost = rf::ShellSetting(rf::setting::kServiceHost);
    auto script = [&](const char* name, std::function<std::string(const httplib::Request&)> answer) {
        const std::string lower = rf::ToLower(name);
        Handler handler = [this, lower, answer, keepAlive](const httplib::Request& req, httplib::Response& res) {
            Record(req, lower);
            res.set_content(answer(req), "text/plain");
        };
        standIn.Handle("*", std::string(kFolder) + lower, handler);
        standIn.Handle(serviceHost, std::string(kFolder) + lower, handler);
    };
    for (const char* name : {"RF_GetTravelwebHotelData.asp", "RF_GetExpediaHotelData.asp", "RF_GetOrbitzTopHotelData.asp"})
        script(name, [this, name](const httplib::Request& req) { return TravelwebHotelDataReply(name, req.params); });
    script("RF_TravelwebResultsWithOrbitz.asp", [this](const httplib::Request& req) {
        return std::string(CheckSession(req.params) ? "Success=1\r\n" : "Success=0\r\n");
    });
}

}  // namespace rf::standin
