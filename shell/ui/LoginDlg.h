// The "Roomfinch Pro Login" window: e-mail and password (both empty for a guest), "Save login
// information", the service's login page in a browser, a status line and progress bar, and the
// LogIn, Exit, Register and Verify Email buttons. Its logic is LoginModel (shell/LoginModel.h);
// this window draws it and hands it the user's actions and the login thread's reply.
//
// The start-up sets the model's inputs (Model()), then calls RunLogin:
//   CLoginDlg dlg(nullptr, &mainDlg);
//   dlg.Model().m_strEmail = ...;  (and the password, remember flag, folder, proxy, auto-login)
//   if (dlg.RunLogin() != 1) ... the program ends
// With the auto-login flag the window stays hidden and shows only when the login fails.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/wx/WxMessages.h"
#include "shell/LoginModel.h"
#include "shell/RoomfinchDlgShell.h"

class CRoomfinchDlg;
class wxButton;
class wxCheckBox;
class wxGauge;
class wxGUIEventLoop;
class wxStaticText;
class wxTextCtrl;
class CWebBrowser2;

class CLoginDlg : public wxDialog, private LoginView {
public:
    // Control ids of the dialog's template.
    enum {
        IDC_LOGIN = 1,
        IDC_EXIT = 2,
        IDC_REGISTER = 3,
        IDC_VERIFY_EMAIL = 4,
        IDC_BROWSER = 1077,
        IDC_TITLE = 1033,
        IDC_EMAIL = 1034,
        IDC_PASSWORD = 1035,
        IDC_REMEMBER = 1036,
        IDC_STATUS = 1051,
        IDC_PROGRESS = 1053,
    };

    CLoginDlg(wxWindow* parent, CRoomfinchDlg* pMainDlg);
    ~CLoginDlg() override;

    LoginModel& Model() { return m_model; }

    // Runs the login: 1 when the session is configured, 0 when the program is to end.
    int RunLogin();

    // The handlers of the buttons and the browser (bound to their events).
    void OnOK();
    void OnCancel();
    void OnRegister();
    void OnVerifyEmail();

    // Tests: messages to the user go to the hook instead of a message box; links to the desktop's
    // browser go to the link hook.
    void SetMessageHook(std::function<void(const std::string& text, const std::string& caption)> hook) {
        m_messageHook = std::move(hook);
    }
    void SetLinkHook(std::function<void(const std::string& url)> hook) { m_linkHook = std::move(hook); }

    wxTextCtrl* EmailEdit() const { return m_email; }
    wxTextCtrl* PasswordEdit() const { return m_password; }
    wxCheckBox* RememberBox() const { return m_remember; }
    wxButton* LogInButton() const { return m_logIn; }
    wxButton* ExitButton() const { return m_exit; }
    wxStaticText* StatusText() const { return m_status; }
    wxGauge* Progress() const { return m_progress; }
    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }

private:
    // LoginView
    rf::MessageTarget Target() const override { return m_sink.Target(); }
    void UpdateControls() override;
    void EnableInput(bool enable) override;
    void EnableExit(bool enable) override;
    void SetStatus(const std::string& text) override;
    void ShowProgress(int low, int high, int position) override;
    void HideProgress() override;
    void FocusEmail(bool selectAll) override;
    void FocusPassword() override;
    void ShowCentred() override;
    void ShowMessage(const std::string& text, const std::string& caption, rf::MessageIcon icon) override;
    void Navigate(const std::string& url) override;
    void OpenInBrowser(const std::string& url) override;
    void EndDialog(int result) override;
    void Pause(int milliseconds) override;

    void TakeControlValues();
    void OnPageLoaded();

    LoginModel m_model;
    rf::WxMessageSink m_sink;
    wxStaticText* m_title = nullptr;
    CWebBrowser2* m_browser = nullptr;
    wxTextCtrl* m_email = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxCheckBox* m_remember = nullptr;
    wxStaticText* m_status = nullptr;
    wxGauge* m_progress = nullptr;
    wxButton* m_logIn = nullptr;
    wxButton* m_exit = nullptr;
    wxButton* m_register = nullptr;
    wxButton* m_verify = nullptr;

    bool m_ended = false;
    int m_result = 0;
    // While an automatic login runs hidden: the loop that waits for its end.
    wxGUIEventLoop* m_hiddenLoop = nullptr;
    std::function<void(const std::string&, const std::string&)> m_messageHook;
    std::function<void(const std::string&)> m_linkHook;
};

// The main window's login (CMainFrame::SetLoginRunner): runs a CLoginDlg over the session's inputs
// and hands its result and what it read back.
void RunLoginWindow(wxWindow* parent, CRoomfinchDlg& dlg, rf::LoginSession& session);
