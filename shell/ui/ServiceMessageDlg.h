// The Message dialog ("Roomfinch Message"): a service message or the map failure, with an optional
// "Goto URL" button, and a countdown that closes it after 60 seconds unless its check box is
// cleared. Escape and the close box do nothing: only Close or the countdown end it.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <string>

class wxButton;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class CMessageDlg : public wxDialog {
public:
    // Control ids of the dialog's template.
    enum { IDC_CLOSE = 1, IDC_MESSAGE_TEXT = 1167, IDC_GOTO_URL = 1168, IDC_AUTO_CLOSE = 1171, IDC_COUNTDOWN = 1051 };

    explicit CMessageDlg(wxWindow* parent);
    ~CMessageDlg() override;

    // Set by the caller before the dialog is shown (texts as the service sends them).
    std::string m_strMessage;
    std::string m_strURL;
    std::string m_strURLCaption;
    bool m_bAutoClose = true;      // the check box
    bool m_bShowAutoClose = true;  // whether the check box is shown
    int m_nSecondsLeft = 60;
    int m_nTimer = -1;  // 12 while the countdown timer runs

    // Fills the controls from the values and starts the countdown (ShowModal calls it).
    void OnInitDialog();
    // One tick of the countdown (the 1,000 ms timer calls it; tests call it directly).
    void OnTimer();
    // Opens the URL with the desktop's browser.
    void OnGotoUrl();

    int ShowModal() override;

    // For tests.
    wxTextCtrl* MessageText() const { return m_text; }
    wxButton* UrlButton() const { return m_url; }
    wxCheckBox* AutoCloseBox() const { return m_autoClose; }
    wxStaticText* Countdown() const { return m_countdown; }

private:
    void EndAsClose();

    wxTextCtrl* m_text = nullptr;
    wxButton* m_url = nullptr;
    wxCheckBox* m_autoClose = nullptr;
    wxStaticText* m_countdown = nullptr;
    wxButton* m_close = nullptr;
    wxTimer m_timer;
};

// Shows a Message dialog modally (the main window's ShowMessageDialog).
void ShowServiceMessageDialog(wxWindow* parent, const std::string& text, const std::string& url,
                              const std::string& urlCaption, bool showAutoClose);
