// The windows of the partner batch dialogs, by the kind of their model: each dialog registers the
// function that runs it modally over its model (from its own file, through RegisterProgramWindows),
// and the main frame answers rf::MainView::RunBatchDialog with it.
#pragma once

#include <functional>
#include <string>

#include "batch/BatchDialog.h"
#include "batch/BatchFileChoice.h"

class wxWindow;

namespace rf {

using BatchDialogWindow = std::function<int(wxWindow* parent, BatchDialogModel& model)>;

// Registers (or, with an empty function, removes) the window of a kind.
void SetBatchDialogWindow(BatchDialogKind kind, BatchDialogWindow window);
// Runs the window of the model's kind modally; its result, or -1 when none is registered.
int RunBatchDialogWindow(wxWindow* parent, BatchDialogModel& model);

// The file dialog a batch dialog's model asks for, over `parent`: the chosen path, or "" when the
// user cancelled.
std::string ShowBatchFileDialog(wxWindow* parent, const BatchFileChoice& choice);

}  // namespace rf
