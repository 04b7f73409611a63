#include "search/engines/Engines.h"

int SearchHotelExpress(SiteSearchContext*) { return 0; }
