/*
 * Connects the program's windows to the main window by calling their registrations one after
 * another. CMainFrame takes them through static functions, so no frame has to exist yet. They must
 * be in place before the frame's start-up runs, because a page without a factory appears disabled
 * and a command without a handler stays greyed.
 */
#include "shell/ui/ProgramWindows.h"

#include "batch/ui/OrbitzProcessingDlg.h"
#include "shell/batch/ui/OrbitzWindows.h"
#include "shell/batch/ui/TravelwebWindows.h"
#include "shell/maintenance/ui/EditHotelsWindow.h"
#include "shell/maintenance/ui/HotelMaintenanceWindow.h"
#include "shell/results/ui/ExportWindows.h"
#include "shell/results/ui/BookTab.h"
#include "shell/results/ui/FilterWindows.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "shell/results/ui/HotelResultsTab.h"
#include "shell/results/ui/MapTab.h"
#include "shell/results/ui/SmartSearchTab.h"
#include "shell/results/ui/WWWTab.h"
#include "shell/results/ui/WebsiteTab.h"
#include "shell/search/ui/GalileoSettingsDlg.h"
#include "shell/ui/LoginDlg.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ShellDialogs.h"

namespace rf {

void RegisterProgramWindows() {
    // The login runs inside the main window's start-up, so its runner has to be set by then.
    CMainFrame::SetLoginRunner(RunLoginWindow);
    RegisterTravelwebWindows();
    CHotelRatesTab::Register();
    CHotelResultsTab::Register();
    CWWWTab::Register();
    CWebsiteTab::Register();
    CMapTab::Register();
    CBookTab::Register();
    RegisterShellDialogs();
    RegisterShellDialogCommands();
    RegisterEditHotelsWindow();
    RegisterOrbitzProcessingWindow();
    RegisterOrbitzWindows();
    RegisterHotelMaintenanceWindow();
    CSmartSearchTab::Register();
    RegisterFilterWindows();
    RegisterGalileoSettingsDlg();
    RegisterExportWindows();
}

}  // namespace rf
