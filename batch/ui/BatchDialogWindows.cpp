/*
 * Keeps one run function per dialog kind in a shared table that registration fills and the modal
 * run looks up, and turns a model's file choice into a wx file dialog.
 */
#include "batch/ui/BatchDialogWindows.h"

#include <wx/filedlg.h>

#include <map>

#include "foundation/ui/UiText.h"

namespace rf {
namespace {

// Built on first use, so registering during static initialisation of another file works too.
std::map<BatchDialogKind, BatchDialogWindow>& Windows() {
    static std::map<BatchDialogKind, BatchDialogWindow> windows;
    return windows;
}

// A filter as the class library writes it ("Text files (*.txt)|*.txt||") as wx takes it.
wxString WxFilter(const std::string& filter) {
    // wx wants description and pattern pairs without the closing bars: "Text files
    // (*.txt)|*.txt||" becomes "Text files (*.txt)|*.txt".
    std::string f = filter;
    while (!f.empty() && f.back() == '|') f.pop_back();
    return FromBytes(f);
}

}  // namespace

std::string ShowBatchFileDialog(wxWindow* parent, const BatchFileChoice& choice) {
    long style = choice.save ? wxFD_SAVE : wxFD_OPEN;
    if (choice.mustExist) style |= wxFD_FILE_MUST_EXIST;
    if (choice.promptOverwrite) style |= wxFD_OVERWRITE_PROMPT;
    wxFileDialog dialog(parent, FromBytes(choice.title), FromBytes(choice.folder), FromBytes(choice.defaultName),
                        WxFilter(choice.filter), style);
    if (dialog.ShowModal() != wxID_OK) return "";
    return ToBytes(dialog.GetPath());
}

void SetBatchDialogWindow(BatchDialogKind kind, BatchDialogWindow window) {
    // An empty function is never stored, since calling one would throw std::bad_function_call.
    if (window)
        Windows()[kind] = std::move(window);
    else
        Windows().erase(kind);
}

int RunBatchDialogWindow(wxWindow* parent, BatchDialogModel& model) {
    auto it = Windows().find(model.Kind());
    return it == Windows().end() ? -1 : it->second(parent, model);
}

}  // namespace rf
