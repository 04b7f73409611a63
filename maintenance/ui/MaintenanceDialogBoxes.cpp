/*
 * Passes message text through rf::FromBytes to wxWidgets boxes, and pairs each wxBeginBusyCursor
 * with one wxEndBusyCursor by counting.
 */
#include "maintenance/ui/MaintenanceDialogBoxes.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "foundation/ui/UiText.h"

namespace rf::maintui {

void TellBox(wxWindow* parent, const std::string& text, const std::string& caption) {
    wxMessageBox(rf::FromBytes(text), rf::FromBytes(caption), wxOK | wxICON_EXCLAMATION, parent);
}

bool AskBox(wxWindow* parent, const std::string& text, const std::string& caption) {
    return wxMessageBox(rf::FromBytes(text), rf::FromBytes(caption), wxYES_NO | wxICON_QUESTION, parent) == wxYES;
}

void EndModalOrHide(wxDialog& dialog, int result) {
    // EndModal is valid only while the dialog runs its modal loop; a dialog that is merely hidden
    // drops the result.
    if (dialog.IsModal())
        dialog.EndModal(result);
    else
        dialog.Hide();
}

WaitCursors::~WaitCursors() {
    while (depth_ > 0) End();
}

void WaitCursors::Begin() {
    ++depth_;
    wxBeginBusyCursor();
}

void WaitCursors::End() {
    // A surplus End stops here, because wxWidgets counts busy cursors for the whole program.
    if (depth_ == 0) return;
    --depth_;
    wxEndBusyCursor();
}

}  // namespace rf::maintui
