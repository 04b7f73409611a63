// The stand-in service's partner batch scripts: the hotel-data lookup of an Orbitz property, the
// upload of a priced stay (recorded, answered "Success=1"), the Orbitz Processing dialog's two
// property lists and its numbered search batches.
#include <algorithm>
#include <functional>
#include <mutex>
#include <string>

#include "foundation/ConfFile.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/TextUtil.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace rf::standin {
namespace {

// Script names are appended to this folder in lower case.
constexpr char kScripts[] = "/roomfinch/scripts/license/";
// The travel site whose partner rows these scripts read. It is a different number from the 11 that
// the partner interface's lists use.
constexpr int kOrbitzSiteId = 30;

// A missing parameter gives an empty string, which the list scripts take as no filter.
std::string Param(const httplib::Request& req, const char* key) {
    for (const auto& [k, v] : req.params)
        if (rf::EqualsNoCase(k, key)) return v;
    return std::string();
}

}  // namespace

// Turns a partner key into a hotel in two steps: the partner table gives the HotelID for the key,
// and the demo data gives the hotel for that HotelID. If either step fails, the reply is the short
// one with HotelID 0.
std::string ServiceStandIn::OrbitzHotelDataReply(const std::string& alias) const {
    // The key is "chain:property": "AA:100" gives chain AA and property 100. Without a colon the
    // whole text counts as the chain and the property is empty.
    const std::size_t colon = alias.find(':');
    const std::string chain = alias.substr(0, colon);
    const std::string property = colon == std::string::npos ? std::string() : alias.substr(colon + 1);
    int hotelId = 0;
    const DataTable& partners = data_.partnerHotels;
    for (std::size_t r = 0; r < partners.rows.size(); ++r) {
        // Site, chain and property must all match, as the same property number may occur under
        // another chain or site. The first matching row decides.
        if (rf::LeadingInt(partners.Get(r, "TravelSiteID")) == kOrbitzSiteId &&
            rf::EqualsNoCase(partners.Get(r, "ChainCode"), chain) &&
            rf::EqualsNoCase(partners.Get(r, "PropertyID"), property)) {
            hotelId = static_cast<int>(rf::LeadingInt(partners.Get(r, "HotelID")));
            break;
        }
    }
    // A HotelID of 0 means that no row matched, or that the row names no hotel.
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
    // The page keeps its frame and its HotelID line when nothing is found, so a reader can tell
    // this from a broken reply by the 0.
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
        // Begins the two keys of the site and can differ from its name: HotelDiscounts is sent as
        // "HRNAlias" and "HRNSearchKey".
        const char* prefix;
        int travelSiteId;
    };
    static constexpr Site kSites[] = {
        {"Expedia", "Expedia", 17}, {"HotelDiscounts", "HRN", 2}, {"Travelocity", "Travelocity", 15}, {"Orbitz", "Orbitz", 30}};
    for (const Site& s : kSites) {
        std::string searchKey;
        bool served = false;
        // The site map is keyed by location and site together: location 5 and site 17 give "5-17".
        const std::string entry = rf::FormatInt(hotel->locationId) + "-" + rf::FormatInt(s.travelSiteId);
        // The loop ends at the first row found, so that row supplies the search key even if the
        // site has several.
        for (std::size_t r = 0; r < data_.siteMap.rows.size() && !served; ++r) {
            if (data_.siteMap.Get(r, "LocationID-TravelSiteID") == entry) {
                served = true;
                searchKey = data_.siteMap.Get(r, "SearchKey");
            }
        }
        // Both lines are written for a site that does not serve the location too, with empty
        // values, so the reply has the same keys for each hotel it finds.
        line((std::string(s.prefix) + "Alias").c_str(), served ? demo_.SpellingOf(s.name, hotel->hotelId).name : "");
        line((std::string(s.prefix) + "SearchKey").c_str(), searchKey);
    }
    // Positions are written with six decimals, like those in the location reply.
    line("HotelLatitude", rf::FormatDouble(hotel->latitude, 6));
    line("HotelLongitude", rf::FormatDouble(hotel->longitude, 6));
    line("LocationLatitude", rf::FormatDouble(location.latitude, 6));
    line("LocationLongitude", rf::FormatDouble(location.longitude, 6));
    text += "</PRE>\r\n";
    return text;
}

// Lists the properties of one of the two Orbitz lists as "chain|property". The chain codes and the
// keywords narrow the list independently: a property has to pass both filters, and an empty filter
// lets everything through.
std::string ServiceStandIn::OrbitzPropertyListReply(std::string_view list, std::string_view chainCodes,
                                                    const std::vector<std::string>& keywords) const {
    // The quoted list names codes only: each item between commas, its quotes and blanks dropped.
    std::vector<std::string> codes;
    std::size_t from = 0;
    while (from < chainCodes.size()) {
        // The last item has no comma after it; taking the smaller value turns "not found" into the
        // end of the text.
        const std::size_t comma = std::min(chainCodes.find(',', from), chainCodes.size());
        // Blanks around the item go first, then the quotes: "'AA', 'BB'" gives AA and BB.
        std::string code(rf::TrimText(chainCodes.substr(from, comma - from)));
        code.erase(std::remove(code.begin(), code.end(), '\''), code.end());
        if (!code.empty()) codes.push_back(std::move(code));
        // After the last item this lies beyond the end of the text, which ends the loop.
        from = comma + 1;
    }
    std::vector<std::string> words;
    // Blank keywords are dropped because an empty word is found in every name and would switch the
    // filter off.
    for (const std::string& k : keywords)
        if (!rf::TrimText(k).empty()) words.push_back(rf::ToLower(std::string(rf::TrimText(k))));
    std::string lines;
    int n = 0;
    const DataTable& partners = data_.partnerHotels;
    for (std::size_t r = 0; r < partners.rows.size(); ++r) {
        if (rf::LeadingInt(partners.Get(r, "TravelSiteID")) != kOrbitzSiteId) continue;
        if (!rf::EqualsNoCase(partners.Get(r, "OrbitzList"), list)) continue;
        const std::string chain = partners.Get(r, "ChainCode");
        // One matching code is enough, and case does not matter.
        if (!codes.empty() && std::none_of(codes.begin(), codes.end(),
                                           [&](const std::string& c) { return rf::EqualsNoCase(c, chain); }))
            continue;
        const std::string name = rf::ToLower(partners.Get(r, "Name"));
        // A property passes when its name contains at least one of the words; both sides are in
        // lower case by now.
        if (!words.empty() && std::none_of(words.begin(), words.end(), [&](const std::string& w) {
                return name.find(w) != std::string::npos;
            }))
            continue;
        // The number counts the rows kept, not the rows of the table, so the lines run from Hotel0
        // without gaps.
        lines += "Hotel" + rf::FormatInt(n++) + "=" + chain + "|" + partners.Get(r, "PropertyID") + "\r\n";
    }
    // The count stands ahead of the lines but is known only after the loop, which is why the lines
    // were gathered apart.
    return "<PRE>\r\nHotels=" + rf::FormatInt(n) + "\r\n" + lines + "</PRE>\r\n";
}

// Each call hands out the next batch of its kind, so the reply depends on how many calls came
// before. Once the table has no rows for the number reached, the reply is an empty list.
std::string ServiceStandIn::OrbitzSearchBatchReply(int travelwebData, int properties) {
    // There are two kinds, each with its own counter: 1 stays 1 and any other value counts as 0.
    const int kind = travelwebData == 1 ? 1 : 0;
    int batch = 0;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Counting up before use makes the first batch number 1. Under the lock, two calls at once
        // get different numbers.
        batch = ++orbitzBatchesHanded_[kind];
    }
    std::string lines;
    int n = 0;
    const DataTable& batches = data_.orbitzBatches;
    // The limit ends the list early. Rows of this batch beyond it are not carried over, since the
    // next call asks for the next batch.
    for (std::size_t r = 0; r < batches.rows.size() && n < properties; ++r) {
        if (rf::LeadingInt(batches.Get(r, "TravelwebData")) != kind || rf::LeadingInt(batches.Get(r, "Batch")) != batch)
            continue;
        lines += "Hotel" + rf::FormatInt(n++) + "=" + batches.Get(r, "OrbitzSearchID") + "|" +
                 batches.Get(r, "ChainCode") + "|" + batches.Get(r, "PropertyID") + "|" + batches.Get(r, "CheckinDate") +
                 "|" + batches.Get(r, "CheckoutDate") + "\r\n";
    }
    return "<PRE>\r\nHotels=" + rf::FormatInt(n) + "\r\n" + lines + "</PRE>\r\n";
}

void ServiceStandIn::RegisterPartnerScripts(StandIn& standIn, const std::shared_ptr<const void>& keepAlive) {
    const std::string serviceHost = rf::ShellSetting(rf::setting::kServiceHost);
    // Wraps an answer into a handler that records the call and sends the text with status 200. A
    // script that finds nothing says so in its text, not by the status.
    auto script = [&](const char* name, std::function<std::string(const httplib::Request&)> answer) {
        std::string lower = rf::ToLower(name);
        // Everything is captured by value because the handler outlives this function; keepAlive
        // shares ownership of what the caller passed in.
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
    // Gathers the three keyword fields; those left empty are weeded out in
    // OrbitzPropertyListReply.
    auto keywords = [](const httplib::Request& req) {
        return std::vector<std::string>{Param(req, "Keyword1"), Param(req, "Keyword2"), Param(req, "Keyword3")};
    };
    // The plain script takes no filters and lists the whole OMH list; the "Ex" one narrows the
    // same list.
    script("RF_GetOrbitzOMH.asp", [this](const httplib::Request&) { return OrbitzPropertyListReply("OMH", "", {}); });
    script("RF_GetOrbitzOMHEx.asp", [this, keywords](const httplib::Request& req) {
        return OrbitzPropertyListReply("OMH", Param(req, "ChainCodes"), keywords(req));
    });
    script("RF_GetOrbitzTravelweb.asp", [this, keywords](const httplib::Request& req) {
        return OrbitzPropertyListReply("Travelweb", Param(req, "ChainCodes"), keywords(req));
    });
    script("RF_GetOrbitzSearchData.asp", [this](const httplib::Request& req) {
        // The number is limited to 0 to 5000 while it is still a long long, so that a huge value
        // cannot change when it becomes an int: 9000 gives 5000 and -3 gives 0. A call for 0
        // properties still uses up a batch.
        const long long properties = rf::LeadingInt(Param(req, "Properties"));
        return OrbitzSearchBatchReply(static_cast<int>(rf::LeadingInt(Param(req, "TravelwebData"))),
                                      static_cast<int>(std::clamp<long long>(properties, 0, 5000)));
    });
}

}  // namespace rf::standin
