#include "tools/standin/Sites.h"

namespace rf::standin {

void AddAllSites(StandIn& standIn, const DemoData& data) {
    // One call per part of the stand-in, in any order:
    AddRoomfinchService(standIn, data);
    AddExpediaSite(standIn, data);
    AddMapSites(standIn, data);
}

}  // namespace rf::standin
