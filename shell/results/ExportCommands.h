// What the export commands of the main dialog ask of the window: a file dialog (open or save) and
// the Saving Results window. The window's side registers both (shell/results/ui/ExportWindows);
// tests register their own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "results/ExportInput.h"
#include "results/ExportLayouts.h"

class CRoomfinchDlg;

namespace rf {

// An open or save dialog, run with rf::RunDialog: 1 when a file was chosen (in `path`), 2 when
// cancelled.
struct FileDialogModel {
    bool save = false;          // a save dialog (prompts before overwriting); else an open dialog
    std::string title;
    std::string wildcard;       // "Excel files (*.csv)|*.csv"
    std::string defaultExtension;
    std::string folder;
    std::string fileName;       // proposed name
    std::string path;           // the chosen file
};

// Makes the Saving Results window shown while an export writes (null: none). The pointer's
// destruction closes it.
using SavingResultsFactory = std::function<std::unique_ptr<ExportProgress>()>;
void SetSavingResultsFactory(SavingResultsFactory factory);
std::unique_ptr<ExportProgress> OpenSavingResults();

// A default file name from a location name: path separators become '-'.
std::string SafeFileNamePart(std::string name);
// "<stem> %s %d-%d-%d to %d-%d-%d<ext>" with the searched location's name and the search's
// check-in and check-out dates, or the bare stem when the location is not in LocationList.
std::string DefaultExportName(const CRoomfinchDlg& d, const char* stem, const char* ext);
// An interactive export that could not write its file says so (the outcome's path and error).
void ReportOutcome(const CRoomfinchDlg& d, const std::string& path, const ExportOutcome& r);

}  // namespace rf

namespace rf::exportname {
// "%d-%d-%d" of a date's month, day and year.
template <class T>
void AppendDashed(std::string& out, const T& t) {
    out += std::to_string(t.wMonth) + "-" + std::to_string(t.wDay) + "-" + std::to_string(t.wYear);
}
}  // namespace rf::exportname
