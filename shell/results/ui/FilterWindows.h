// The filter dialogs' windows: the runners that show each filter model's dialog (results/ui) over
// the main window, and the Select Output File dialog's.
#pragma once

namespace rf {
void RegisterFilterWindows();
}  // namespace rf
