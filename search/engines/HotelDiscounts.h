// The HotelDiscounts engine (site name "HotelDiscounts", TravelSiteID 2): posts the site's search
// form, answers its location chooser, reads every result page and posts one record per hotel. The
// batch pipelines call it once per alias name.
#pragma once

#include "search/SiteSearch.h"

int SearchHotelDiscounts(SiteSearchContext* ctx);
