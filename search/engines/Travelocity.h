// The Travelocity engine (site name "Travelocity", TravelSiteID 15): posts the site's advanced hotel
// search, answers its location question, reads every result page and posts one record per room row
// (or per hotel, with an average rate from its detail page). The batch pipelines call it once per
// alias name.
#pragma once

#include "search/SiteSearch.h"

int SearchTravelocity(SiteSearchContext* ctx);
