// The hotels' own booking sites of the stand-in, which the " Direct" site (Direct.cpp) puts on the
// demo city's map. Each spells its hotels as the " Direct" rows of the data set's spellings give
// them (spellings/Direct.txt).
#pragma once

#include <string>
#include <vector>

#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

namespace rf::standin {

inline constexpr char kDirectSite[] = " Direct";

// One row of the demo city's hotel-website list (data/service/hotelwebsites.txt), as the client puts
// it into the " Direct" site's context: the key that names the engine, and what it searches.
struct DirectKey {
    std::string key, searchKey;
};
std::vector<DirectKey> DemoCityDirectKeys();

// The hotel chain's partner XML interface (IHG.cpp).
void AddIhgSite(StandIn& standIn, const DemoData& data);
// The casino group's booking engine (CasinoHotel.cpp).
void AddCasinoHotelSite(StandIn& standIn, const DemoData& data);
// The Silver Legacy's reservation site (SilverLegacy.cpp).
void AddSilverLegacySite(StandIn& standIn, const DemoData& data);

}  // namespace rf::standin
