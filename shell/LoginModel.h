// The logic of the login dialog (CLoginDlg, shell/ui/LoginDlg.h): checking what the user typed,
// starting the login thread, keeping the login log, and handling the reply, which configures the
// whole session in the main dialog. The dialog owns one LoginModel and implements LoginView; tests
// drive the model headless with a recording view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "shell/Login.h"
#include "shell/MainView.h"

class CRoomfinchDlg;
class CNameValueList;
struct DownloadJob;

// What the login logic needs of its window. Everything is called on the main thread.
class LoginView {
public:
    virtual ~LoginView() = default;
    // Where LoginThread posts WM_LOGIN_REPLY.
    virtual rf::MessageTarget Target() const = 0;
    // The model's values (e-mail, password, remember flag, title) changed: show them.
    virtual void UpdateControls() = 0;
    // LogIn, the two edits, the check box, Register and Verify Email.
    virtual void EnableInput(bool enable) = 0;
    virtual void EnableExit(bool enable) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    // Shows the progress bar with its range and position; Hide hides it.
    virtual void ShowProgress(int low, int high, int position) = 0;
    virtual void HideProgress() = 0;
    virtual void FocusEmail(bool selectAll) = 0;
    virtual void FocusPassword() = 0;
    // Shows the window centred on the screen (also when it was kept hidden for an automatic login).
    virtual void ShowCentred() = 0;
    virtual void ShowMessage(const std::string& text, const std::string& caption, rf::MessageIcon icon) = 0;
    // Loads a page into the dialog's browser.
    virtual void Navigate(const std::string& url) = 0;
    // Opens a page with the desktop's browser.
    virtual void OpenInBrowser(const std::string& url) = 0;
    // Ends the dialog with the result (1 logged in, 0 the program ends).
    virtual void EndDialog(int result) = 0;
    // Waits the given time before the dialog ends (the reply handler's short pause).
    virtual void Pause(int milliseconds) = 0;
};

class LoginModel {
public:
    LoginModel(CRoomfinchDlg* pMainDlg, LoginView* pView);
    ~LoginModel();
    LoginModel(const LoginModel&) = delete;
    LoginModel& operator=(const LoginModel&) = delete;

    // Values the main dialog sets before the dialog runs.
    std::string m_strEmail;        // the e-mail edit
    std::string m_strPassword;     // the password edit
    std::uint8_t m_bRemember = 0;  // "Save login information"
    std::string m_strFolder;       // the program folder, ending with "/"
    std::uint8_t m_bUseProxy = 0;
    std::string m_strProxyHost;
    int m_nProxyPort = 80;
    std::uint8_t m_bAutoLogin = 0;  // log in without the user (auto-login file or command line)
    CRoomfinchDlg* m_pMainDlg;      // the main dialog whose containers the reply fills
    // A field whose text holds a character the request cannot carry (outside Windows-1252); the
    // window sets it with the values it takes, and the login refuses that field's text.
    enum class Field { None, Email, Password };
    Field m_unsendable = Field::None;

    // The dialog's own state.
    std::string m_strTitle;  // "Roomfinch Pro Version 2.75"
    double m_dVersion = kClientVersionNumber;
    int m_nReloadsLeft = 3;     // reloads of the login page that shows an error
    bool m_bLoggingIn = false;  // a login request is out

    // Results the main dialog takes after the dialog ends.
    std::string m_strUpdaterURL;
    std::string m_strUpgradeURL;
    std::string m_strAirfareURL;
    std::string m_strRentalCarsURL;
    std::string m_strVacationsURL;
    std::string m_strGroupsURL;
    std::string m_strCruisesURL;
    std::string m_strPackagesURL;
    std::string m_strSmartSearchHelpURL;
    std::string m_strBooksURL;
    std::uint8_t m_bUpdaterStarted = 0;

    // The dialog's handlers (the wx dialog forwards to them).
    void OnInitDialog();
    // Checks the typed values (the view has stored them in m_strEmail and m_strPassword) and
    // starts the login; false when the values were refused.
    bool OnOK();
    void OnCancel();
    void OnRegister();
    void OnVerifyEmail();
    // The login page finished loading with this body HTML: reload it when it shows an error.
    void OnDocumentComplete(const std::string& bodyHtml);
    void EnableLoginControls();
    // WM_LOGIN_REPLY: checks the outcome, keeps the log and configures the session.
    void OnLoginReply(std::unique_ptr<LoginReply> reply);
    // ---- the program update (shell/LoginUpdate.cpp) ----
    // Starts the download of a newer program version (m_strUpdaterURL, m_strUpgradeURL): the
    // updater, its signature, the update and its signature, one after the other, each reported by
    // WM_DOWNLOAD_DONE. FALSE when none is started: without the updater's publisher key, without
    // both URLs, or when the first download cannot start; the login then goes on.
    bool StartUpdaterDownload();
    // WM_DOWNLOAD_PROGRESS: bytes received so far and the content length (0 when unknown).
    void OnDownloadProgress(std::uintptr_t received, std::intptr_t length);
    // WM_DOWNLOAD_DONE with the finished job (the model owns it now). Once both files and their
    // signatures are in and both signatures verify against the publisher key, the updater is
    // started and the dialog ends with 0; any failure shows "Error Starting Updater", deletes what
    // was downloaded and ends the dialog with 0, running nothing.
    void OnDownloadDone(std::unique_ptr<DownloadJob> job);
    // The address a file of the update is fetched from: its URL with ".html" appended, and the
    // service web site's plain address in it replaced by its HTTPS address when g_bServiceSsl is set.
    static std::string UpdateDownloadURL(const std::string& url);
    // The updater and the update in the program folder (fixed names, whatever the URLs say).
    static constexpr char kUpdaterFileName[] = "RFUpdater.exe";
    static constexpr char kUpdateFileName[] = "RoomfinchUpdate.exe";
    // What starts the verified updater (its argument list); rf::StartDetachedProcess when empty.
    std::function<bool(const std::vector<std::string>& argv)> m_fnStartProcess;

    // The address of the login page in the dialog's browser.
    static std::string LoginPageURL();

private:
    // The steps of a successful login: everything the reply configures. True when the dialog
    // ended or stays open for an update (nothing further to do).
    void ConfigureSession(const std::string& reply);
    void ShowFailureAndRetry(const std::string& text, const std::string& caption);
    bool IsGuest() const;

    LoginView* m_pView;
    // The running download of the update; valid until its WM_DOWNLOAD_DONE comes, null when none.
    DownloadJob* m_pDownloadJob = nullptr;
    void StartUpdateStep(const std::string& url, const std::string& path, int tag);
    void FinishUpdate();
    void FailUpdate();
};
