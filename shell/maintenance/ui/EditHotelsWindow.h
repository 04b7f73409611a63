// The Edit Hotels window on the main window: command 32791 in the command table, and the window as
// the main dialog's runner of the dialog (maintenance/ui/EditHotelsDlg.h).
#pragma once

class CRoomfinchDlg;

namespace rf {

// Registers the command (callable before the start-up): it runs CRoomfinchDlg::OnEditHotels with
// the window as the dialog's runner.
void RegisterEditHotelsWindow();
// Makes the window the main dialog's runner of the Edit Hotels dialog (the command does it when the
// dialog has none).
void UseEditHotelsWindow(CRoomfinchDlg& dlg);

}  // namespace rf
