// The account dialogs: Change User Information, Change Password and Tell Others About Roomfinch.
// Each draws its model (shell/account/AccountDialogs.h) from its template in resources/ and hands
// it the user's values and presses.
#pragma once

#include "shell/account/AccountDialogs.h"
#include "shell/ui/ModelDialog.h"

// What the account models ask of their window, for the three dialogs.
class CAccountDialog : public CModelDialog, protected rf::AccountDialogView {
protected:
    void ShowMessage(const std::string& text, const std::string& caption, rf::MessageIcon icon) override {
        ShowMessageBox(text, caption, icon);
    }
    void FocusControl(int id, bool selectAll) override { FocusControlById(id, selectAll); }
    void EndDialog(int result) override { EndWith(result); }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
};

class CChangeUserInfoDlg : public CAccountDialog {
public:
    CChangeUserInfoDlg(wxWindow* parent, rf::ChangeUserInfoModel& model);
    void OnOK();

private:
    rf::ChangeUserInfoModel& m_model;
};

class CChangePasswordDlg : public CAccountDialog {
public:
    CChangePasswordDlg(wxWindow* parent, rf::ChangePasswordModel& model);
    void OnOK();

private:
    rf::ChangePasswordModel& m_model;
};

class CTellOthersDlg : public CAccountDialog {
public:
    CTellOthersDlg(wxWindow* parent, rf::TellOthersModel& model);
    void OnOK();
    void OnFieldChange();

private:
    // The edits' texts into the model; false when one holds a character that cannot be sent.
    bool TakeValues(bool quiet);
    void EnableSend(bool enable) override;

    rf::TellOthersModel& m_model;
};
