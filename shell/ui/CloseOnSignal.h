// SIGINT, SIGTERM and SIGHUP close the program as File > Exit does, never by ending the process
// where it stands: the signal's pipe (platform/Signals.h) is read on the main loop, and the close
// goes to the main window as one that cannot be refused, which cancels and joins the site
// searches before the close sequence. A modal window open at that moment is answered first (the
// login as by Exit, a dialog or a message box as by Cancel), since the main window cannot go while
// a modal loop of its own runs; before the main window runs (the login) the close waits for it.
#pragma once

#include <wx/modalhook.h>

#include <functional>
#include <vector>

class wxDialog;

class CCloseOnSignal final : public wxModalDialogHook {
public:
    // closeMainWindow closes the main window without a refusal; false while there is none to close
    // yet (the close then waits for the next Resume).
    explicit CCloseOnSignal(std::function<bool()> closeMainWindow);
    ~CCloseOnSignal() override;

    // Catches the signals and watches their pipe on the main loop. False when they cannot be caught.
    bool Start();
    // A close was asked for (the pipe's reader calls it).
    void Request();
    // The main window runs now: a close asked for during the start-up goes to it.
    void Resume();
    bool Requested() const { return m_bRequested; }

private:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
    // Answers the topmost modal window, or closes the main window when none is open.
    void Step();

    std::function<bool()> m_closeMainWindow;
    std::vector<wxDialog*> m_modal;  // open modal windows, innermost last
    bool m_bRequested = false;
    bool m_bClosed = false;
    unsigned m_nWatch = 0;
};
