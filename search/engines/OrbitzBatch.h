// The Orbitz engine of the partner batch pipelines (site name "Orbitz", TravelSiteID 30): run by the
// batch site-search thread once per alias name, never by the interactive search. It posts one
// record per hotel of the site's result page with the saver and the regular rate (or a result code
// in their place), one record with a code when the page answers with a message, and in a
// top-hotel search (nTopHotelCount) the first hotels the site lists, without prices.
#pragma once

#include "search/SiteSearch.h"

int SearchOrbitzBatch(SiteSearchContext* ctx);
