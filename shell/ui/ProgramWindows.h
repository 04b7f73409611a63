// The windows the program brings to its main window: the login dialog, the pages of the tab sheet
// and the commands and messages of the ui folders. Each registers itself from its own file (a
// page through CMainFrame::RegisterPage, a command through CMainFrame::SetCommandHandler); this is
// the one list that names them.
#pragma once

namespace rf {

// Registers them all; called once at start-up before the main window is made (UI tests that run
// the whole program call it too).
void RegisterProgramWindows();

}  // namespace rf
