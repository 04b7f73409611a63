/*
 * Connects three account dialogs to their models. Each constructor makes the dialog the model's
 * view, loads the template and sets up the controls. Ok copies the edits into the model and then
 * calls the model's OnOK; a text that is refused stops this before the model acts. The dialogs do
 * not close themselves in OnOK, since the model reaches them through the view for messages, focus
 * and closing.
 */
#include "shell/ui/AccountDlgs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "foundation/ui/UiText.h"

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;

}  // namespace

// ---- Change User Information ----

CChangeUserInfoDlg::CChangeUserInfoDlg(wxWindow* parent, rf::ChangeUserInfoModel& model) : m_model(model) {
    // This points at the dialog itself, so the model must not use its view once the dialog is
    // gone.
    m_model.m_pView = this;
    if (!LoadTemplate(parent, "IDD_CHANGE_USER_INFO")) return;
    using M = rf::ChangeUserInfoModel;
    if (auto* states = Control<wxComboBox>(M::IDC_STATE))
        for (const std::string& code : M::StateCodes()) states->Append(rf::FromBytes(code));
    if (auto* countries = Control<wxComboBox>(M::IDC_COUNTRY))
        for (const std::string& name : M::CountryNames()) countries->Append(rf::FromBytes(name));
    ApplyFaces({{kOk, "Ok"}, {kCancel, "Cancel"}});
    ApplyToolTips(M::ToolTips());
    // Texts pairs each edit's id with a pointer to the model's string. OnOK walks the same pairs,
    // so a field shown here is also read back.
    for (auto& [id, text] : m_model.Texts()) {
        // The edit takes the stored text whole even when it is longer than the limit.
        if (auto* edit = Control<wxTextCtrl>(id)) edit->SetMaxLength(std::max(M::LimitOf(id), text->size()));
        SetText(id, *text);
    }
    if (auto* box = Control<wxCheckBox>(M::IDC_SEND_EMAIL)) box->SetValue(m_model.m_Details.SendEmail != 0);
    FinishSetUp([this] { OnOK(); });
}

// Stops at the first refused edit: later edits are not read, and the check box and the model's
// OnOK are not reached.
void CChangeUserInfoDlg::OnOK() {
    for (auto& [id, text] : m_model.Texts())
        if (!TakeText(id, *text)) return;
    if (auto* box = Control<wxCheckBox>(rf::ChangeUserInfoModel::IDC_SEND_EMAIL))
        m_model.m_Details.SendEmail = box->GetValue() ? 1 : 0;
    m_model.OnOK();
}

// ---- Change Password ----

CChangePasswordDlg::CChangePasswordDlg(wxWindow* parent, rf::ChangePasswordModel& model) : m_model(model) {
    m_model.m_pView = this;
    if (!LoadTemplate(parent, "IDD_CHANGE_PASSWORD")) return;
    ApplyFaces({{kOk, "Ok"}, {kCancel, "Cancel"}});
    ApplyToolTips(rf::ChangePasswordModel::ToolTips());
    FinishSetUp([this] { OnOK(); });
}

void CChangePasswordDlg::OnOK() {
    using M = rf::ChangePasswordModel;
    // Read in the order current, new, retyped; the first refusal skips the rest.
    if (!TakeText(M::IDC_CURRENT, m_model.m_strCurrent) || !TakeText(M::IDC_NEW, m_model.m_strNew) ||
        !TakeText(M::IDC_RETYPED, m_model.m_strRetyped))
        return;
    m_model.OnOK();
}

// ---- Tell Others ----

CTellOthersDlg::CTellOthersDlg(wxWindow* parent, rf::TellOthersModel& model) : m_model(model) {
    m_model.m_pView = this;
    if (!LoadTemplate(parent, "IDD_TELL_OTHERS")) return;
    using M = rf::TellOthersModel;
    ApplyFaces({{kOk, "Send"}, {kCancel, "Cancel"}});
    // Comes before the texts are set, because they are read from the model's members afterwards.
    m_model.OnInitDialog();
    SetText(M::IDC_EMAIL, m_model.m_strEmail);
    SetText(M::IDC_NAME, m_model.m_strName);
    SetText(M::IDC_MESSAGE, m_model.m_strMessage);
    // The recipient edits have consecutive ids, so recipient k is at the first id plus k.
    for (int k = 0; k < M::kRecipients; ++k) SetText(M::IDC_FIRST_RECIPIENT + k, m_model.m_strRecipients[k]);
    // Bound after the fields are filled. Otherwise a text event raised by the filling would read
    // all the edits back and overwrite model values not yet shown with empty text.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnFieldChange(); });
    FinishSetUp([this] { OnOK(); });
}

bool CTellOthersDlg::TakeValues(bool quiet) {
    using M = rf::TellOthersModel;
    bool ok = TakeText(M::IDC_EMAIL, m_model.m_strEmail, quiet) && TakeText(M::IDC_NAME, m_model.m_strName, quiet) &&
              TakeText(M::IDC_MESSAGE, m_model.m_strMessage, quiet);
    // The loop ends at the first refusal, so the remaining recipients keep their former values in
    // the model.
    for (int k = 0; ok && k < M::kRecipients; ++k)
        ok = TakeText(M::IDC_FIRST_RECIPIENT + k, m_model.m_strRecipients[k], quiet);
    return ok;
}

void CTellOthersDlg::OnFieldChange() {
    // A character that cannot be sent is refused at its field, and Send stays disabled.
    if (TakeValues(false))
        m_model.OnFieldChange();
    else
        EnableSend(false);
}

void CTellOthersDlg::OnOK() {
    if (!TakeValues(false)) return;
    m_model.OnOK();
}

// wxWidgets counts nested busy cursors, so each begin needs its own end before the normal cursor
// returns.
void CAccountDialog::BeginWaitCursor() { wxBeginBusyCursor(); }
void CAccountDialog::EndWaitCursor() { wxEndBusyCursor(); }

void CTellOthersDlg::EnableSend(bool enable) {
    // Send is the Ok button, id 1, under another face.
    if (auto* send = Control<wxButton>(kOk)) send->Enable(enable);
}
