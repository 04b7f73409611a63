#include "batch/ui/BatchDialogWindows.h"

#include <map>

namespace rf {
namespace {

std::map<BatchDialogKind, BatchDialogWindow>& Windows() {
    static std::map<BatchDialogKind, BatchDialogWindow> windows;
    return windows;
}

}  // namespace

void SetBatchDialogWindow(BatchDialogKind kind, BatchDialogWindow window) {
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
