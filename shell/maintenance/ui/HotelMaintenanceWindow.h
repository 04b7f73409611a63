// The Hotel Maintenance window on the main window: command 32792 in the command table, and the
// window as the runner of the dialog's model (maintenance/ui/HotelMaintenanceDlg.h), which the main
// dialog opens through rf::RunDialog from the command and after searches.
#pragma once

namespace rf {

// Registers the command and the dialog's runner (callable before the start-up).
void RegisterHotelMaintenanceWindow();

}  // namespace rf
