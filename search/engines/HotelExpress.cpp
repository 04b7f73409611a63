// The HotelExpress row of the dispatcher: it sends nothing and posts nothing.
#include "search/SiteRegistry.h"

namespace {

int SearchHotelExpress(SiteSearchContext*) { return 0; }

const rf::RegisterEngineSite kRegistered({.engine = "HotelExpress", .rows = {{"HotelExpress", SearchHotelExpress}}});

}  // namespace
