// The site engines built into this program. Each takes its site's search context and returns the
// number of records it posted (0: nothing found, the site thread tries again; -1: a fatal failure
// of the site). The dispatcher (search/SiteSearchThread.cpp) lists them by site name.
#pragma once

#include "search/SiteSearch.h"

int SearchExpedia(SiteSearchContext* ctx);
// Sends nothing and posts nothing.
int SearchHotelExpress(SiteSearchContext* ctx);
