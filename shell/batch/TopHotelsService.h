// The service side of Load Top Hotels: the walk's site-map requests go through the session's GET
// thread (StartServiceGet), whose reply (WM_SERVICE_GET_REPLY) comes to the Travelweb dialog and
// from there to the walk.
#pragma once

#include "batch/TopHotels.h"

namespace rf {

void ConnectTopHotelsService(TopHotelsWalk& walk, TravelwebProcessingModel& dialog);

}  // namespace rf
