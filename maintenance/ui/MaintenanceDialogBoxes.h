// What the maintenance dialogs' windows share: their message boxes, the wait cursor their models
// ask for (counted, so that a dialog gone mid-run leaves none behind) and the end of a dialog that
// may run modal or not.
#pragma once

#include <string>

class wxDialog;
class wxWindow;

namespace rf::maintui {

// A message with an OK button over the parent.
void TellBox(wxWindow* parent, const std::string& text, const std::string& caption);
// A question with Yes and No over the parent; true for Yes.
bool AskBox(wxWindow* parent, const std::string& text, const std::string& caption);
// Ends a modal dialog with the result, or hides one shown without a loop of its own.
void EndModalOrHide(wxDialog& dialog, int result);

// The busy cursors one window has asked for; the destructor ends those still shown.
class WaitCursors {
public:
    WaitCursors() = default;
    WaitCursors(const WaitCursors&) = delete;
    WaitCursors& operator=(const WaitCursors&) = delete;
    ~WaitCursors();
    void Begin();
    void End();  // nothing when none is shown

private:
    int depth_ = 0;
};

}  // namespace rf::maintui
