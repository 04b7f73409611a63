// How the wx-free main dialog opens a modal dialog over its model. The window's side registers, for
// each model type, the function that shows that model's wx dialog and returns its result (the
// dialog's file registers its own); tests register one that acts as the user would.
//
//   rf::SetDialogRunner<rf::TipsModel>([parent](rf::TipsModel& m) { CTipsDlg dlg(parent, m); return dlg.ShowModal();
//   }); int result = rf::RunDialog(model);  // -1 while no runner is registered
#pragma once

#include <functional>
#include <utility>

namespace rf {

template <class Model>
using DialogRunner = std::function<int(Model& model)>;

template <class Model>
DialogRunner<Model>& DialogRunnerOf() {
    static DialogRunner<Model> runner;
    return runner;
}

// Registers (or, with an empty function, removes) the runner of a model type.
template <class Model>
void SetDialogRunner(DialogRunner<Model> runner) {
    DialogRunnerOf<Model>() = std::move(runner);
}

// Shows the model's dialog modally: the dialog's result, or -1 when no dialog is registered.
template <class Model>
int RunDialog(Model& model) {
    const DialogRunner<Model>& runner = DialogRunnerOf<Model>();
    return runner ? runner(model) : -1;
}

}  // namespace rf
