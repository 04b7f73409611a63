/*
 * Runs the login dialog's user side: it checks the typed email and password, starts the login
 * thread and answers the other buttons. OnOK is the main path: it refuses bad input with a message
 * or a focus change, turns guest input into the guest credential, writes the login log and hands a
 * filled LoginRequest to the thread. From then on m_bLoggingIn blocks a second login until
 * OnLoginReply clears it. What the user sees goes through m_pView, so the logic needs no real
 * window.
 */
#include "shell/LoginModel.h"

#include "foundation/Downloader.h"
#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "shell/RoomfinchDlg.h"

namespace {

constexpr char kInvalidLoginCaption[] = "Invalid login";
// Serves two refusals in OnOK: a guest email that the check rejects, and input longer than
// kMaxLoginField.
constexpr char kGuestEmailText[] =
    "You have entered an invalid email and/or password.  Please make sure you have entered them correctly.\n\n"
    "If you need to create a Roomfinch account, click the Register button on the log in screen.";
constexpr char kBadEmailText[] =
    "Please enter a valid email address.\n\n"
    "If you need to create a Roomfinch account, click the Register button on the log in screen.";
constexpr char kBadPasswordText[] =
    "Your password holds a character that cannot be sent to the server.  Please make sure you have entered it "
    "correctly.\n\n"
    "If you need to create a Roomfinch account, click the Register button on the log in screen.";

}  // namespace

LoginModel::LoginModel(CRoomfinchDlg* pMainDlg, LoginView* pView) : m_pMainDlg(pMainDlg), m_pView(pView) {}

LoginModel::~LoginModel() = default;

std::string LoginModel::LoginPageURL() { return rf::ServicePage("/Roomfinch/Login.asp"); }

// True once OnOK has put the guest credential into m_strEmail, so ask only after that step.
// OnLoginReply relies on it to pick its messages.
bool LoginModel::IsGuest() const { return m_strEmail == GuestCredential(); }

void LoginModel::OnInitDialog() {
    m_pView->HideProgress();
    m_pView->Navigate(LoginPageURL());
    m_strTitle = std::string("Roomfinch Pro Version ") + kClientVersion;
    // Values set before the dialog runs survive only for an automatic login or a remembered one.
    // Clearing has to come before UpdateControls, which puts the values on screen.
    if (!m_bAutoLogin && !m_bRemember) {
        m_strEmail.clear();
        m_strPassword.clear();
    }
    m_pView->UpdateControls();
}

bool LoginModel::OnOK() {
    // Only one request may be out at a time; a second OK changes nothing.
    if (m_bLoggingIn) return false;
    // Text the request cannot carry is refused at its field as it stands: never sent changed.
    if (m_unsendable == Field::Email) {
        m_pView->ShowMessage(kBadEmailText, kInvalidLoginCaption, rf::MessageIcon::Warning);
        m_pView->FocusEmail(true);
        return false;
    }
    if (m_unsendable == Field::Password) {
        m_pView->ShowMessage(kBadPasswordText, kInvalidLoginCaption, rf::MessageIcon::Warning);
        m_pView->FocusPassword();
        return false;
    }
    LoginCheck check = CheckLoginInput(m_strEmail, m_strPassword);
    if (m_strEmail.size() > kMaxLoginField || m_strPassword.size() > kMaxLoginField) {
        // The request holds 127 characters of each; longer input is refused, never cut.
        m_pView->UpdateControls();
        m_pView->ShowMessage(kGuestEmailText, kInvalidLoginCaption, rf::MessageIcon::Warning);
        m_pView->FocusEmail(true);
        return false;
    }
    switch (check) {
        // Both fields get the credential: IsGuest compares the email, and it is also what the
        // request carries. The remember flag is dropped so that a guest login is not kept as the
        // user's saved one.
        case LoginCheck::Guest:
            m_strEmail = GuestCredential();
            m_strPassword = GuestCredential();
            m_bRemember = 0;
            break;
        case LoginCheck::FocusEmail:
            m_pView->UpdateControls();
            m_pView->FocusEmail(false);
            return false;
        case LoginCheck::FocusPassword:
            m_pView->UpdateControls();
            m_pView->FocusPassword();
            return false;
        // The two cases differ only in their text; both select the whole email so that typing
        // replaces it.
        case LoginCheck::GuestEmail:
        case LoginCheck::BadEmail:
            m_pView->UpdateControls();
            m_pView->ShowMessage(check == LoginCheck::GuestEmail ? kGuestEmailText : kBadEmailText,
                                 kInvalidLoginCaption, rf::MessageIcon::Warning);
            m_pView->FocusEmail(true);
            return false;
        case LoginCheck::Named:
            break;
    }
    m_pView->UpdateControls();

    m_pView->EnableInput(false);
    m_pView->ShowProgress(0, 2, 0);
    // Taken after the switch, because the Guest case has only just rewritten m_strEmail.
    const bool guest = IsGuest();
    m_pView->SetStatus(guest ? "Logging in anonymously..." : "Validating email and password...");

    // Without a main dialog the partner is 0. The same number goes into the logged path and the
    // request, so the two agree.
    int partner = m_pMainDlg ? m_pMainDlg->UserInfo.GetInt("DistributionPartnerID") : 0;
    // The log shows the path as it is sent, with the password (and a guest's e-mail) masked.
    WriteLoginLog(m_strFolder, CTime::GetCurrentTime(), m_strEmail, guest,
                  BuildLoginPath(m_strEmail, m_strPassword, GetLocalIPs(), GetWindowsVersionText(), partner));

    auto request = std::make_unique<LoginRequest>();
    request->email = m_strEmail;
    request->password = m_strPassword;
    request->useProxy = m_bUseProxy;
    request->proxyHost = m_strProxyHost;
    request->proxyPort = m_nProxyPort;
    request->replyWindow = m_pView->Target();
    request->DistributionPartnerID = partner;
    // Set before the thread starts. The request is moved away on the next line and must not be
    // used here afterwards.
    m_bLoggingIn = true;
    StartLoginThread(std::move(request));
    return true;
}

void LoginModel::OnCancel() {
    // Exit during the update's download: the download stops and nothing is started.
    if (m_pDownloadJob) m_pDownloadJob->cancelled = true;
    // Only the pointer is dropped, nothing is deleted: the job comes back to the model through
    // OnDownloadDone, which takes ownership.
    m_pDownloadJob = nullptr;
    m_pView->EndDialog(0);
}

void LoginModel::OnRegister() { m_pView->OpenInBrowser(g_strRegisterURL); }

void LoginModel::OnVerifyEmail() {
    // A copy, because UrlEncode changes its argument in place and the email field must keep what
    // the user typed.
    std::string email = m_strEmail;
    if (m_unsendable == Field::Email || !IsPlausibleEmail(email)) {
        m_pView->ShowMessage("Please supply a valid email address in the Email field.", "Invalid Email Address",
                             rf::MessageIcon::Warning);
        m_pView->FocusEmail(true);
        return;
    }
    // The address goes into a query: encoded, so that "+", "&" or "#" in it reach the service.
    UrlEncode(email);
    m_pView->OpenInBrowser(rf::ServicePage("/MyAccount_SendVerification.asp?Email=") + email);
}

void LoginModel::OnDocumentComplete(const std::string& bodyHtml) {
    // The counter starts at 3 and is not refilled here, so a fourth page with an error stays on
    // screen instead of reloading for ever.
    if (bodyHtml.find("error") != std::string::npos && m_nReloadsLeft > 0) {
        --m_nReloadsLeft;
        m_pView->Navigate(LoginPageURL());
    }
}

// Undoes what OnOK and ConfigureSession disabled, so that the user can try again after a failed
// login.
void LoginModel::EnableLoginControls() {
    m_pView->EnableInput(true);
    m_pView->EnableExit(true);
    m_pView->HideProgress();
    m_pView->SetStatus("Leave the Email and Password fields blank to log in anonymously.");
}

