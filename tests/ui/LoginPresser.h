// UI tests: presses a button of the login window once it shows (the window runs its own modal
// loop, so the press comes from a timer), and clicks a button control as a user would.
#pragma once

#include <wx/button.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>

#include "shell/ui/LoginDlg.h"
#include "shell/ui/MainFrame.h"

class LoginPresser {
public:
    // Which button of the login window to press.
    using Choice = std::function<wxButton*(CLoginDlg&)>;
    static wxButton* LogIn(CLoginDlg& d) { return d.LogInButton(); }
    static wxButton* Exit(CLoginDlg& d) { return d.ExitButton(); }

    // Makes the frame use the real login window and presses `choice` once it is shown and enabled.
    void Start(Choice choice = &LoginPresser::LogIn) {
        CMainFrame::SetLoginRunner(RunLoginWindow);
        timer_.Bind(wxEVT_TIMER, [this, choice](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* login = dynamic_cast<CLoginDlg*>(w);
                if (!login || !login->IsShown() || pressed_) continue;
                wxButton* button = choice(*login);
                if (!button || !button->IsEnabled()) continue;
                pressed_ = true;
                Click(button);
            }
        });
        timer_.Start(100);
    }
    void Stop() { timer_.Stop(); }
    bool Pressed() const { return pressed_; }

    static void Click(wxWindow* control) {
        wxCommandEvent click(wxEVT_BUTTON, control->GetId());
        click.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(click);
    }

private:
    wxTimer timer_;
    bool pressed_ = false;
};
