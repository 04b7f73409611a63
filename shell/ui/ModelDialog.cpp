/*
 * Gives the model dialogs their common steps. LoadTemplate must run first, because the other
 * methods find their controls by id and a control exists only once the template is loaded. SetText
 * and TakeText then carry texts in and out, and a text that cannot be converted is reported
 * through ShowMessageBox. FinishSetUp wires the buttons by the fixed ids 1 and 2, and EndWith
 * leaves the dialog.
 */
#include "shell/ui/ModelDialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "foundation/TextUtil.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/Resources.h"

namespace {

// Kept inside a function so that it is constructed at first use, whichever file sets it. An empty
// hook means real message boxes.
CModelDialog::MessageHook& TheMessageHook() {
    static CModelDialog::MessageHook hook;
    return hook;
}

}  // namespace

void CModelDialog::SetMessageHook(MessageHook hook) { TheMessageHook() = std::move(hook); }

wxWindow* CModelDialog::DefaultParent() {
    // A hidden frame, or one already waiting for deletion, is passed over, so a dialog opened
    // before the main window shows gets null.
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<CMainFrame*>(w) && w->IsShown() && !w->IsBeingDeleted()) return w;
    return nullptr;
}

bool CModelDialog::LoadTemplate(wxWindow* parent, const char* resource) {
    rf::InitResourcesOnce();
    // Fills this object instead of making a new one. The result is kept because Run refuses to
    // show a dialog without a template.
    m_bLoaded = wxXmlResource::Get()->LoadDialog(this, parent, resource);
    if (!m_bLoaded) return false;
    // Enter presses Ok (control 1); Escape and the close box press Cancel (2) where there is one.
    SetAffirmativeId(1);
    // With no control 2, Escape counts as a press of Ok.
    SetEscapeId(FindWindow(2) ? 2 : 1);
    return true;
}

// ChangeValue, unlike SetValue, sends no text event, so filling a field does not look like typing.
// An id that is neither a text control nor a combo box is ignored.
void CModelDialog::SetText(int id, const std::string& bytes) {
    std::string text = bytes;
    rf::ReplaceAll(text, "\r\n", "\n");
    if (auto* edit = Control<wxTextCtrl>(id)) {
        // A stored text longer than the edit's limit is shown whole; OK then refuses it.
        edit->ChangeValue(rf::FromBytes(text));
    } else if (auto* combo = Control<wxComboBox>(id)) {
        combo->ChangeValue(rf::FromBytes(text));
    }
}

// A missing control gives true and leaves out untouched, so a template may lack the field.
bool CModelDialog::TakeText(int id, std::string& out, bool quiet) {
    wxString value;
    const auto* edit = Control<wxTextCtrl>(id);
    const auto* combo = Control<wxComboBox>(id);
    if (edit)
        value = edit->GetValue();
    else if (combo)
        value = combo->GetValue();
    else
        return true;
    std::string bytes;
    if (!rf::ToBytesExact(value, bytes)) {
        if (quiet) return false;
        ShowMessageBox(
            "This field holds a character that cannot be sent. Please use only the letters, digits and "
            "signs of Western European languages.",
            "Roomfinch Pro", rf::MessageIcon::Warning);
        FocusControlById(id, true);
        return false;
    }
    // Undoes the line break change of SetText: "a\nb" is stored as "a\r\nb". Single-line edits and
    // combo boxes are taken as they are.
    if (edit && edit->IsMultiLine()) rf::ReplaceAll(bytes, "\n", "\r\n");
    out = std::move(bytes);
    return true;
}

void CModelDialog::ApplyFaces(std::initializer_list<std::pair<int, const char*>> faces) {
    for (const auto& [id, caption] : faces) rf::ApplyButtonBitmaps(Control<wxButton>(id), caption);
}

void CModelDialog::ApplyToolTips(const std::vector<std::pair<int, const char*>>& tips) {
    for (const auto& [id, tip] : tips)
        if (wxWindow* w = FindWindow(id)) w->SetToolTip(tip);
}

void CModelDialog::ShowMessageBox(const std::string& text, const std::string& caption, rf::MessageIcon icon) {
    // The hook replaces the box completely: nothing waits for the user, and the icon is not passed
    // on.
    if (TheMessageHook()) {
        TheMessageHook()(text, caption);
        return;
    }
    long style = wxOK;
    if (icon == rf::MessageIcon::Error) style |= wxICON_ERROR;
    if (icon == rf::MessageIcon::Warning) style |= wxICON_WARNING;
    if (icon == rf::MessageIcon::Information) style |= wxICON_INFORMATION;
    wxMessageBox(rf::FromBytes(text), rf::FromBytes(caption), style, this);
}

void CModelDialog::FocusControlById(int id, bool selectAll) {
    wxWindow* w = FindWindow(id);
    if (!w) return;
    w->SetFocus();
    if (!selectAll) return;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        edit->SelectAll();
    else if (auto* combo = dynamic_cast<wxComboBox*>(w))
        combo->SelectAll();
}

void CModelDialog::EndWith(int result) {
    // EndModal is valid only inside a modal loop. Outside one the dialog is just hidden and the
    // result is dropped.
    if (IsModal())
        EndModal(result);
    else
        Hide();
}

// Ok does not close the dialog by itself: onOk has to call EndWith, so it can keep the dialog open
// when a field is refused.
void CModelDialog::FinishSetUp(std::function<void()> onOk) {
    Bind(
        wxEVT_BUTTON, [onOk](wxCommandEvent&) { onOk(); }, 1);
    if (FindWindow(2))
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(0); }, 2);
    Fit();
    CentreOnParent();
}
