/*
 * Draws the login window and carries traffic between its controls and m_model, which makes the
 * decisions. Button clicks copy the fields into the model where it needs them and call it; the
 * model answers through the LoginView methods, and the login thread's messages come in through
 * m_sink. RunLogin drives it all, first in a hidden event loop for an automatic login, then as a
 * modal window if that did not finish. EndDialog records the result in m_ended and m_result, which
 * RunLogin reads once its loop has returned.
 */
#include "shell/ui/LoginDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "foundation/Downloader.h"
#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"

CLoginDlg::CLoginDlg(wxWindow* parent, CRoomfinchDlg* pMainDlg)
    : wxDialog(parent, wxID_ANY, "Roomfinch Pro Login", wxDefaultPosition, wxSize(560, 520),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_model(pMainDlg, this),
      m_sink(this) {
    m_title = new wxStaticText(this, IDC_TITLE, wxEmptyString);
    m_browser = new CWebBrowser2(this, IDC_BROWSER, wxDefaultPosition, wxSize(520, 240));
    m_email = new wxTextCtrl(this, IDC_EMAIL);
    m_password = new wxTextCtrl(this, IDC_PASSWORD, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    // The request holds 127 characters of each.
    m_email->SetMaxLength(kMaxLoginField);
    m_password->SetMaxLength(kMaxLoginField);
    m_remember = new wxCheckBox(this, IDC_REMEMBER, "Save login &information");
    m_status = new wxStaticText(this, IDC_STATUS, "Leave the Email and Password fields blank to log in anonymously.");
    m_progress = new wxGauge(this, IDC_PROGRESS, 2, wxDefaultPosition, wxSize(-1, 14));
    m_logIn = rf::NewBitmapButton(this, IDC_LOGIN, "LogIn", wxDefaultPosition, wxSize(90, 26));
    m_exit = rf::NewBitmapButton(this, IDC_EXIT, "Exit", wxDefaultPosition, wxSize(90, 26));
    m_register = rf::NewBitmapButton(this, IDC_REGISTER, "Register", wxDefaultPosition, wxSize(90, 26));
    m_verify = rf::NewBitmapButton(this, IDC_VERIFY_EMAIL, "VerifyEmail", wxDefaultPosition, wxSize(90, 26));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_title, 0, wxALL, 8);
    top->Add(m_browser, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Email:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_email, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_password, 1, wxEXPAND);
    // An empty cell under the two labels, so that the check box falls in the second column, below
    // the fields.
    grid->AddSpacer(0);
    grid->Add(m_remember);
    top->Add(grid, 0, wxEXPAND | wxALL, 8);
    top->Add(m_status, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(m_progress, 0, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* b : {m_logIn, m_exit, m_register, m_verify}) buttons->Add(b, 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 8);
    // Fits the window to its contents, so the size given to the base class does not last.
    SetSizerAndFit(top);

    m_logIn->SetToolTip("Press Log In to log in");
    m_exit->SetToolTip("Press Exit to exit");
    m_remember->SetToolTip("Check this to save your email and password");
    m_email->SetToolTip("Type your email address here");
    m_password->SetToolTip("Type your password here");
    m_register->SetToolTip("Press Register to go to the Join Roomfinch web page");

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, IDC_LOGIN);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, IDC_EXIT);
    // Enter logs in; Escape and the close box exit.
    SetAffirmativeId(IDC_LOGIN);
    SetEscapeId(IDC_EXIT);
    m_logIn->SetDefault();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRegister(); }, IDC_REGISTER);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnVerifyEmail(); }, IDC_VERIFY_EMAIL);
    // The event is not skipped, so wx's own close handling does not end the modal loop; the model
    // decides, and ends the window through EndDialog.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    Bind(RF_EVT_MESSAGE, [this](RfMessageEvent& e) {
        rf::Message& msg = e.Msg();
        if (msg.id == WM_LOGIN_REPLY) m_model.OnLoginReply(msg.Take<LoginReply>());
        else if (msg.id == WM_DOWNLOAD_PROGRESS) m_model.OnDownloadProgress(msg.wParam, msg.lParam);
        else if (msg.id == WM_DOWNLOAD_DONE) m_model.OnDownloadDone(msg.Take<DownloadJob>());
    });
    m_browser->onDocumentComplete = [this](const std::string&) { OnPageLoaded(); };
}

// The sink goes first, so that a message still under way from the login thread finds no
// half-destroyed dialog.
CLoginDlg::~CLoginDlg() {
    m_sink.Unregister();
    // The page's script may still be under way: its result tells this dialog nothing more.
    m_browser->onDocumentComplete = nullptr;
}

// Returns by one of two ways. In the hidden loop, EndDialog sets m_ended and the result goes
// straight back, while ShowCentred leaves m_ended false and the code falls through to ShowModal.
// The model's inputs must be set before the call, since the automatic login uses them without
// reading the controls.
int CLoginDlg::RunLogin() {
    m_model.OnInitDialog();
    m_ended = false;
    if (m_model.m_bAutoLogin) {
        // The login runs without the window; it shows only when the login fails or needs input.
        if (m_model.OnOK()) {
            // The loop lives on the stack, so m_hiddenLoop is valid only while it runs. It is
            // cleared right after, and EndDialog and ShowCentred then act on the window itself.
            wxGUIEventLoop loop;
            m_hiddenLoop = &loop;
            loop.Run();
            m_hiddenLoop = nullptr;
            if (m_ended) return m_result;
        }
    }
    CentreOnScreen();
    const int result = ShowModal();
    // ShowModal can return without EndDialog having run: once a close signal is pending,
    // CCloseOnSignal::Enter makes it return wxID_CANCEL unopened. That value is not 1, so the
    // caller does not take it for a login.
    return m_ended ? m_result : result;
}

void CLoginDlg::TakeControlValues() {
    // A field holding a character the request cannot carry keeps its text; the model refuses it.
    const std::optional<std::string> email = rf::ToBytesExact(m_email->GetValue());
    const std::optional<std::string> password = rf::ToBytesExact(m_password->GetValue());
    // One field is reported at a time, the e-mail first: if both hold such a character,
    // m_unsendable is Email, and Password comes up only after the e-mail is mended. The refused
    // field's old value stays in the model.
    m_model.m_unsendable = !email ? LoginModel::Field::Email : !password ? LoginModel::Field::Password
                                                                          : LoginModel::Field::None;
    if (email) m_model.m_strEmail = *email;
    if (password) m_model.m_strPassword = *password;
    m_model.m_bRemember = m_remember->GetValue() ? 1 : 0;
}

void CLoginDlg::OnOK() {
    TakeControlValues();
    m_model.OnOK();
}

void CLoginDlg::OnCancel() { m_model.OnCancel(); }

void CLoginDlg::OnRegister() { m_model.OnRegister(); }

// Takes the fields first, as OnOK does, so the model works with what is typed now and not with the
// values of the last attempt.
void CLoginDlg::OnVerifyEmail() {
    TakeControlValues();
    m_model.OnVerifyEmail();
}

// The script runs asynchronously and its answer comes to the callback. A page without a body gives
// an empty string, which still reaches the model; a failed script does not.
void CLoginDlg::OnPageLoaded() {
    m_browser->RunScript("document.body ? document.body.outerHTML : ''", [this](bool ok, const std::string& html) {
        if (ok) m_model.OnDocumentComplete(html);
    });
}

// ---- LoginView ----

void CLoginDlg::UpdateControls() {
    m_title->SetLabel(rf::FromByteLines(m_model.m_strTitle));
    m_email->ChangeValue(rf::FromByteLines(m_model.m_strEmail));
    m_password->ChangeValue(rf::FromByteLines(m_model.m_strPassword));
    m_remember->SetValue(m_model.m_bRemember != 0);
}

// The Exit button is left out and has its own switch, EnableExit, so the model can lock the input
// and still let the user leave.
void CLoginDlg::EnableInput(bool enable) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_logIn, m_email, m_password, m_remember, m_register, m_verify})
        w->Enable(enable);
}

void CLoginDlg::EnableExit(bool enable) { m_exit->Enable(enable); }

void CLoginDlg::SetStatus(const std::string& text) { m_status->SetLabel(rf::FromByteLines(text)); }

// A wxGauge counts from 0, so the range is shifted down by low: low 10, high 60 and position 35
// give a range of 50 and a value of 25. The range is at least 1 even when high equals low, and a
// position below low shows as 0.
void CLoginDlg::ShowProgress(int low, int high, int position) {
    m_progress->SetRange(std::max(high - low, 1));
    m_progress->SetValue(std::max(position - low, 0));
    m_progress->Show();
    Layout();
}

void CLoginDlg::HideProgress() {
    m_progress->Hide();
    Layout();
}

void CLoginDlg::FocusEmail(bool selectAll) {
    m_email->SetFocus();
    if (selectAll) m_email->SelectAll();
}

void CLoginDlg::FocusPassword() { m_password->SetFocus(); }

// Leaving the hidden loop here keeps m_ended false, which is how RunLogin tells a login that needs
// the user from one that has ended.
void CLoginDlg::ShowCentred() {
    if (m_hiddenLoop) {
        // The automatic login failed: the modal window takes over.
        m_hiddenLoop->Exit(0);
        return;
    }
    if (!IsShown()) {
        CentreOnScreen();
        Show();
    }
}

void CLoginDlg::ShowMessage(const std::string& text, const std::string& caption, rf::MessageIcon icon) {
    if (m_messageHook) {
        m_messageHook(text, caption);
        return;
    }
    long style = wxOK;
    if (icon == rf::MessageIcon::Error) style |= wxICON_ERROR;
    if (icon == rf::MessageIcon::Warning) style |= wxICON_WARNING;
    if (icon == rf::MessageIcon::Information) style |= wxICON_INFORMATION;
    // A hidden window is not used as parent, so a message during the automatic login stands by
    // itself.
    wxMessageBox(rf::FromByteLines(text), rf::FromByteLines(caption), style, IsShown() ? this : nullptr);
}

void CLoginDlg::Navigate(const std::string& url) {
    m_browser->NavigateDirect(url);
}

void CLoginDlg::OpenInBrowser(const std::string& url) {
    if (m_linkHook) {
        m_linkHook(url);
        return;
    }
    OpenInDefaultBrowser(url.c_str(), SW_SHOW, ".htm");
}

// The result is stored before a loop is left, because RunLogin prefers it to the loop's own return
// value. Hide serves a window that ShowCentred showed without a modal loop.
void CLoginDlg::EndDialog(int result) {
    m_ended = true;
    m_result = result;
    if (m_hiddenLoop)
        m_hiddenLoop->Exit(result);
    else if (IsModal())
        EndModal(result);
    else
        Hide();
}

// Blocks the calling thread: on the main thread no event is handled and nothing is redrawn until
// the time is up.
void CLoginDlg::Pause(int milliseconds) { wxMilliSleep(static_cast<unsigned long>(milliseconds)); }

// The inputs must be in the model before RunLogin, which reads the automatic flag and starts the
// model. The outputs are copied whatever the result, and before login goes out of scope, since m
// refers into it.
void RunLoginWindow(wxWindow* parent, CRoomfinchDlg& dlg, rf::LoginSession& session) {
    CLoginDlg login(parent, &dlg);
    LoginModel& m = login.Model();
    m.m_bAutoLogin = session.automatic ? 1 : 0;
    m.m_strEmail = session.email;
    m.m_strPassword = session.password;
    m.m_bRemember = session.remember;
    m.m_strFolder = session.folder;
    m.m_bUseProxy = session.useProxy;
    m.m_strProxyHost = session.proxyHost;
    m.m_nProxyPort = session.proxyPort;
    session.result = login.RunLogin();
    session.updaterStarted = m.m_bUpdaterStarted;
    session.email = m.m_strEmail;
    session.password = m.m_strPassword;
    session.remember = m.m_bRemember;
    session.airfareURL = m.m_strAirfareURL;
    session.booksURL = m.m_strBooksURL;
    session.rentalCarsURL = m.m_strRentalCarsURL;
    session.vacationsURL = m.m_strVacationsURL;
    session.groupsURL = m.m_strGroupsURL;
    session.cruisesURL = m.m_strCruisesURL;
    session.packagesURL = m.m_strPackagesURL;
    session.smartSearchHelpURL = m.m_strSmartSearchHelpURL;
}
