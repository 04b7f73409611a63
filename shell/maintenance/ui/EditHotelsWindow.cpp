/*
 * Connects the Edit Hotels command to its window, setting the runner before OnEditHotels, which
 * shows nothing without one; a runner already set is kept.
 */
#include "shell/maintenance/ui/EditHotelsWindow.h"

#include "maintenance/ui/EditHotelsDlg.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"

namespace rf {

void UseEditHotelsWindow(CRoomfinchDlg& dlg) { dlg.m_fnRunEditHotels = RunEditHotelsWindow; }

void RegisterEditHotelsWindow() {
    CMainFrame::SetCommandHandler(ID_EDIT_HOTELS, [](CRoomfinchDlg& dlg) {
        if (!dlg.m_fnRunEditHotels) UseEditHotelsWindow(dlg);
        dlg.OnEditHotels();
    });
}

}  // namespace rf
