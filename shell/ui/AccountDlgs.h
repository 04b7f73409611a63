// The account dialogs: Change User Information, Change Password and Tell Others About Roomfinch.
// Each draws its model (shell/account/AccountDialogs.h) from its template in resources/ and hands
// it the user's values and presses.
#pragma once

#include "shell/account/AccountDialogs.h"
#include "shell/ui/ModelDialog.h"

class CChangeUserInfoDlg : public CModelDialog, private rf::AccountDialogView {
public:
    CChangeUserInfoDlg(wxWindow* parent, rf::ChangeUserInfoModel& model);
    void OnOK();

private:
    void ShowMessage(const std::string& text, const std::string& caption, rf::MessageIcon icon) override {
        ShowMessageBox(text, caption, icon);
    }
    void FocusControl(int id, bool selectAll) override { FocusControlById(id, selectAll); }
    void EndDialog(int result) override { EndWith(result); }

    rf::ChangeUserInfoModel& m_model;
};

class CChangePasswordDlg : public CModelDialog, private rf::AccountDialogView {
public:
    CChangePasswordDlg(wxWindow* parent, rf::ChangePasswordModel& model);
    void OnOK();

private:
    void ShowMessage(const std::string& text, const std::string& caption, rf::MessageIcon icon) override {
        ShowMessageBox(text, caption, icon);
    }
    void FocusControl(int id, bool selectAll) override { FocusControlById(id, selectAll); }
    void EndDialog(int result) override { EndWith(result); }

    rf::ChangePasswordModel& m_model;
};

class CTellOthersDlg : public CModelDialog, private rf::AccountDialogView {
public:
    CTellOthersDlg(wxWindow* parent, rf::TellOthersModel& model);
    void OnOK();
    void OnFieldChange();

private:
    // The edits' texts into the model; false when one holds a character that cannot be sent.
    bool TakeValues(bool quiet);
    void ShowMessage(const std::string& text, const std::string& caption, rf::MessageIcon icon) override {
        ShowMessageBox(text, caption, icon);
    }
    void FocusControl(int id, bool selectAll) override { FocusControlById(id, selectAll); }
    void EndDialog(int result) override { EndWith(result); }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void EnableSend(bool enable) override;

    rf::TellOthersModel& m_model;
};
