// The program roomfinch.
#include <wx/app.h>

#include "foundation/HttpClient.h"
#include "shell/ui/RoomfinchApp.h"

wxIMPLEMENT_APP_NO_MAIN(CRoomfinchApp);

int main(int argc, char** argv) {
    // libcurl's global start-up runs before wxWidgets and GTK start threads of their own; the
    // start-up in OnInit reports a failure of it.
    rf::HttpGlobalInit();
    return wxEntry(argc, argv);
}
