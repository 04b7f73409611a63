#include "shell/ui/Resources.h"

#include <wx/xrc/xmlres.h>

// Generated from resources/*.xrc by wxrc.
extern void InitRoomfinchResources();

namespace rf {

void InitResourcesOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    wxXmlResource::Get()->InitAllHandlers();
    InitRoomfinchResources();
}

}  // namespace rf
