// The program roomfinch.
#include <wx/app.h>

#include "shell/ui/RoomfinchApp.h"

wxIMPLEMENT_APP(CRoomfinchApp);
