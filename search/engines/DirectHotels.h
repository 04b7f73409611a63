// The engines of the hotels' own booking sites. The " Direct" site (SearchDirectChains,
// Direct.cpp) runs the one of each direct-hotel key of the location (ppDirectKeys); each returns the
// number of records it posted.
#pragma once

#include <string_view>
#include <vector>

#include "search/SiteSearch.h"

// The direct-hotel engines of every key of the context, in turn: the sum of their results.
int SearchDirectChains(SiteSearchContext* ctx);
// The direct-hotel keys SearchDirectChains knows, in the order it compares them.
std::vector<std::string_view> DirectHotelKeys();

// The hotel chain's partner XML interface, for entry `index` of ppDirectSearchKeys
// ("city,state,country code,country name").
int SearchIHG(SiteSearchContext* ctx, int index);

// The Silver Legacy's own reservation site.
int SearchSilverLegacy(SiteSearchContext* ctx);

// The casino group's booking engine for one of its hotels: the hotel's tracking path (of the
// click-tracking host), its page of the booking engine and its name.
int SearchCasinoHotel(SiteSearchContext* ctx, std::string_view trackingPath, std::string_view enginePath,
                      std::string_view displayName);
// The group's hotels, each with its own values.
int SearchMirage(SiteSearchContext* ctx);
int SearchBellagio(SiteSearchContext* ctx);
int SearchNewYorkNewYork(SiteSearchContext* ctx);
int SearchMGMGrand(SiteSearchContext* ctx);
int SearchTreasureIsland(SiteSearchContext* ctx);
int SearchCircusCircus(SiteSearchContext* ctx);
int SearchExcalibur(SiteSearchContext* ctx);
int SearchLuxor(SiteSearchContext* ctx);
int SearchMandalayBay(SiteSearchContext* ctx);
int SearchMonteCarlo(SiteSearchContext* ctx);
int SearchCircusCircusReno(SiteSearchContext* ctx);
int SearchGoldStrikeMississippi(SiteSearchContext* ctx);
int SearchBeauRivage(SiteSearchContext* ctx);
