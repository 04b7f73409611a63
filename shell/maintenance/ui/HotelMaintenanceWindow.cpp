/*
 * Registers the model's runner apart from the command, because CRoomfinchDlg::RunEditAliases also
 * opens the dialog without going through the command.
 */
#include "shell/maintenance/ui/HotelMaintenanceWindow.h"

#include "maintenance/ui/HotelMaintenanceDlg.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"

namespace rf {

void RegisterHotelMaintenanceWindow() {
    SetDialogRunner<HotelMaintenanceModel>(RunHotelMaintenanceWindow);
    CMainFrame::SetCommandHandler(ID_EDIT_HOTEL_ALIASES, [](CRoomfinchDlg& dlg) { dlg.OnEditHotelAliases(); });
}

}  // namespace rf
