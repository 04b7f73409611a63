// The stand-in service's partner hotel lists: the six scripts that give the hotel maintenance the
// properties Travelweb (27), the Orbitz partner interface (11) and OneTravel (20) list for a city
// and state or for a state, from the one partner table (data/service/partnerhotels.txt). They answer
// on the admin host without credentials.
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/TextUtil.h"
#include "maintenance/AdminScripts.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace rf::standin {
namespace {

// Registered paths are this folder plus the script name in lower case.
constexpr char kListFolder[] = "/roomfinch/scripts/license/";

// A missing parameter reads as empty, which for the state has a meaning of its own in
// PartnerListReply.
std::string QueryValue(const httplib::Request& req, const char* key) {
    for (const auto& [k, v] : req.params)
        if (rf::EqualsNoCase(k, key)) return v;
    return std::string();
}

}  // namespace

// Filters the partner table by site, state and city, then writes the header, the number of rows
// and the rows. The rows are collected first because their count stands before them.
std::string ServiceStandIn::PartnerListReply(int travelSiteId, std::string_view location, std::string_view state,
                                             bool byState) const {
    // This one list sets the order of both the header and each row, so a reader can match fields
    // to names by position.
    static const char* const kColumns[] = {"PropertyID", "ChainCode", "Name", "Address", "City", "State", "Country"};
    const DataTable& t = data_.partnerHotels;
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (rf::LeadingInt(t.Get(r, "TravelSiteID")) != travelSiteId) continue;
        // An empty state asks for the city in any state.
        if (!state.empty() && !rf::EqualsNoCase(t.Get(r, "State"), state)) continue;
        // A list by state skips the city test. If its state is empty as well, every property of
        // the site is listed.
        if (!byState && !rf::EqualsNoCase(t.Get(r, "City"), location)) continue;
        std::string row;
        for (const char* column : kColumns) {
            // The pointers are compared, not the texts: the separator goes before each column but
            // the first.
            if (column != kColumns[0]) row += '|';
            row += t.Get(r, column);
        }
        rows.push_back(std::move(row));
    }
    std::string reply = "Success=1\r\nHotelHeader=";
    for (const char* column : kColumns) {
        if (column != kColumns[0]) reply += '|';
        reply += column;
    }
    reply += "\r\nHotels=" + rf::FormatInt(static_cast<long long>(rows.size())) + "\r\n";
    // Rows are numbered from 0: two of them give "Hotels=2", "Hotel0=..." and "Hotel1=...".
    for (std::size_t i = 0; i < rows.size(); ++i)
        reply += "Hotel" + rf::FormatInt(static_cast<long long>(i)) + "=" + rows[i] + "\r\n";
    return reply;
}

// Hangs the six scripts on each host; one table and one reply method serve them all.
void ServiceStandIn::RegisterPartnerLists(StandIn& standIn, const std::shared_ptr<const void>& keepAlive) {
    const std::vector<std::string> hosts = {
        rf::ToLower(rf::Settings().Get(rf::admin::kAdminHost, rf::admin::kDefaultAdminHost)), "127.0.0.1", "localhost"};
    // What sets one script apart from another: its name, the site whose rows it lists, and whether
    // it ignores the city.
    struct List {
        const char* script;
        int travelSiteId;
        bool byState;
    };
    static const List kLists[] = {
        {"RF_GetTravelwebODDInfo.asp", 27, false},   {"RF_GetTravelwebODDInfoByState.asp", 27, true},
        {"RF_GetOrbitzHotelInfo.asp", 11, false},    {"RF_GetOrbitzHotelInfoByState.asp", 11, true},
        {"RF_GetOneTravelHotelInfo.asp", 20, false}, {"RF_GetOneTravelHotelInfoByState.asp", 20, true},
    };
    for (const List& list : kLists) {
        const std::string lower = rf::ToLower(list.script);
        // The list entry is copied into the handler along with the other values, so the handler
        // does not depend on this loop.
        Handler handler = [this, lower, list, keepAlive](const httplib::Request& req, httplib::Response& res) {
            Record(req, lower);
            // A search without matches is a success too, answered with "Hotels=0" and no rows.
            res.status = 200;
            res.set_content(PartnerListReply(list.travelSiteId, QueryValue(req, "Location"), QueryValue(req, "State"),
                                             list.byState),
                            "text/plain");
        };
        for (const std::string& host : hosts) standIn.Handle(host, std::string(kListFolder) + lower, handler);
    }
}

}  // namespace rf::standin
