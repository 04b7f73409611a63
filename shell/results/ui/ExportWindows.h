// The window's side of the export commands: the open and save dialogs of rf::FileDialogModel and
// the Saving Results window over the main window.
#pragma once

namespace rf {
void RegisterExportWindows();
}
