/*
 * Shows a service message with an optional link button and a countdown that can close it.
 * ShowServiceMessageDialog fills the fields, and ShowModal has OnInitDialog copy them to the
 * controls and start the timer before the modal loop begins. From then on OnTimer runs once a
 * second. The Close button and the finished countdown both leave through EndAsClose.
 */
#include "shell/ui/ServiceMessageDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/UiText.h"

namespace {

// Ties the timer to its handler. m_nTimer holds this id while the timer runs and -1 once it is
// stopped.
constexpr int kCountdownTimer = 12;

wxString CountdownText(int seconds) { return wxString::Format("This message will close in %d seconds", seconds); }

}  // namespace

CMessageDlg::CMessageDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Roomfinch Message", wxDefaultPosition, wxSize(460, 320),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_timer(this, kCountdownTimer) {
    m_text = new wxTextCtrl(this, IDC_MESSAGE_TEXT, wxEmptyString, wxDefaultPosition, wxSize(420, 180),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    m_url = new wxButton(this, IDC_GOTO_URL, "Goto &URL");
    m_autoClose = new wxCheckBox(this, IDC_AUTO_CLOSE, "Close this message automatically");
    m_countdown = new wxStaticText(this, IDC_COUNTDOWN, CountdownText(60));
    m_close = rf::NewBitmapButton(this, IDC_CLOSE, "Close", wxDefaultPosition, wxSize(75, 26));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_text, 1, wxEXPAND | wxALL, 8);
    top->Add(m_url, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_autoClose, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    row->Add(m_countdown, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxEXPAND | wxALL, 8);
    top->Add(m_close, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 8);
    SetSizer(top);

    // Only Close and the countdown end the dialog: Escape and the close box do nothing.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (e.CanVeto())
            e.Veto();
        else
            Destroy();
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndAsClose(); }, IDC_CLOSE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnGotoUrl(); }, IDC_GOTO_URL);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); }, kCountdownTimer);
}

CMessageDlg::~CMessageDlg() { m_timer.Stop(); }

void CMessageDlg::OnInitDialog() {
    m_text->SetValue(rf::FromByteLines(m_strMessage));
    m_autoClose->SetValue(m_bAutoClose);
    m_nSecondsLeft = 60;
    // Started even when the box is unchecked: each tick reads the box, so the user can switch the
    // countdown on later.
    m_timer.Start(1000);
    m_nTimer = kCountdownTimer;
    m_countdown->SetLabel(CountdownText(m_nSecondsLeft));
    m_autoClose->Show(m_bShowAutoClose);
    // A URL of nine characters or fewer counts as none; from ten on the button appears.
    if (m_strURL.size() > 9) {
        // An empty caption or "n/a" puts the URL itself on the button.
        const bool captioned = !m_strURLCaption.empty() && m_strURLCaption != "n/a";
        m_url->SetLabel(rf::FromByteLines(captioned ? m_strURLCaption : m_strURL));
        m_url->Show();
    } else {
        m_url->Hide();  // the message text takes its place
    }
    // Never narrower than what the sizer holds (the countdown line beside the check box).
    wxSize size = GetSizer()->GetMinSize();
    // Takes the larger value of each dimension: a minimum of 480 x 250 and a client area of 460 x
    // 300 give 480 x 300.
    size.IncTo(GetClientSize());
    SetClientSize(size);
    Layout();
    CentreOnScreen();
}

// Unchecking the box pauses the countdown without resetting it: at 45 seconds left it stays at 45
// and goes on from there when checked again.
void CMessageDlg::OnTimer() {
    m_bAutoClose = m_autoClose->GetValue();
    if (!m_bAutoClose) return;
    --m_nSecondsLeft;
    m_countdown->SetLabel(CountdownText(m_nSecondsLeft));
    if (m_nSecondsLeft <= 0) {
        m_timer.Stop();
        m_nTimer = -1;
        EndAsClose();
    }
}

// The dialog stays open, and a running countdown goes on.
void CMessageDlg::OnGotoUrl() { OpenInDefaultBrowser(m_strURL.c_str(), SW_SHOW, ".htm"); }

// The timer stops first so that no further tick reaches a dialog that has ended.
void CMessageDlg::EndAsClose() {
    m_timer.Stop();
    m_nTimer = -1;
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

// The fields must be set before this call, since they are copied to the controls here.
int CMessageDlg::ShowModal() {
    OnInitDialog();
    return wxDialog::ShowModal();
}

// Returns only when the dialog has ended; its result is not passed on.
void ShowServiceMessageDialog(wxWindow* parent, const std::string& text, const std::string& url,
                              const std::string& urlCaption, bool showAutoClose) {
    CMessageDlg dlg(parent);
    dlg.m_strMessage = text;
    dlg.m_strURL = url;
    dlg.m_strURLCaption = urlCaption;
    dlg.m_bShowAutoClose = showAutoClose;
    dlg.ShowModal();
}
