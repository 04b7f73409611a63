// The two sets of pages of the stand-in's Orbitz site: the batch pipelines' engine reads one
// (OrbitzBatch.cpp), the interactive search's engine the other (Orbitz.cpp, which registers the
// site). Some paths serve both; each set hands its handlers of those paths back instead of
// registering them, and the site registers one handler per shared path that passes a request on by
// the query key its links carry ("batch" for the batch pages' links, "qs" for the interactive ones).
#pragma once

#include <map>
#include <string>

#include "tools/standin/DemoData.h"
#include "tools/standin/StandIn.h"

namespace rf::standin {

// Handlers by path, for the paths both sets of pages serve.
using SharedOrbitzPaths = std::map<std::string, Handler>;

// The paths both sets serve.
inline const char* const kSharedOrbitzPaths[] = {"/App/ViewHotelResultSet", "/App/ViewHotelDetails",
                                                 "/App/ViewHotelRates"};

// Registers the batch engine's pages on the Orbitz search host; its handlers of the shared paths go
// into `shared`.
void AddOrbitzBatchPages(StandIn& standIn, const DemoData& data, SharedOrbitzPaths& shared);

}  // namespace rf::standin
