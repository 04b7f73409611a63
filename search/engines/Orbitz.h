// The Orbitz engine of the interactive search (site name "Orbitz", TravelSiteID 30): posts the site's
// quick search, follows its result links to the result sets and posts one record per hotel. The
// batch pipelines use the other Orbitz engine.
#pragma once

#include <string_view>

#include "search/SiteSearch.h"

int SearchOrbitz(SiteSearchContext* ctx);

// "Jan" .. "Dec" for 1..12; an empty text for any other month.
std::string_view MonthAbbrev(int month);
