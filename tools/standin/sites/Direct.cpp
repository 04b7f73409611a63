// The " Direct" site of the stand-in: the hotels' own booking sites that the demo city's
// hotel-website list names (data/service/hotelwebsites.txt), each in a file of its own.
#include "tools/standin/sites/DirectSites.h"

#include "foundation/TextUtil.h"

namespace rf::standin {

std::vector<DirectKey> DemoCityDirectKeys() {
    std::vector<DirectKey> keys;
    DataTable table;
    if (!ReadDataTable(std::string(RF_STANDIN_DATA_DIR) + "/service/hotelwebsites.txt", table)) return keys;
    const std::string city = FormatInt(Demo().location.locationId);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        if (table.Get(r, "LocationID") == city) keys.push_back({table.Get(r, "Hotel"), table.Get(r, "SearchKey")});
    return keys;
}

namespace {

void AddDirectSites(StandIn& standIn, const DemoData& data) {
    AddIhgSite(standIn, data);
    AddCasinoHotelSite(standIn, data);
    AddSilverLegacySite(standIn, data);
}

const RegisterStandInSite kRegistered({.site = kDirectSite, .add = AddDirectSites, .siteMap = {{"Las Vegas"}}});

}  // namespace

}  // namespace rf::standin
