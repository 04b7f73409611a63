// The Expedia engine (site name "Expedia", TravelSiteID 17): searches the site's result pages and
// posts one record per room offer. Its result is the number of hotels that got at least one record.
#pragma once

#include "search/SiteSearch.h"

int SearchExpedia(SiteSearchContext* ctx);
