#include "shell/ui/ProgramWindows.h"

#include "shell/results/ui/HotelRatesTab.h"
#include "shell/ui/LoginDlg.h"
#include "shell/ui/MainFrame.h"

namespace rf {

void RegisterProgramWindows() {
    CMainFrame::SetLoginRunner(RunLoginWindow);
    CHotelRatesTab::Register();
}

}  // namespace rf
