// CRoomfinchApp: the application object. OnInit runs the program's start-up (settings, command
// line, HTTP), then the main window's start-up sequence with the modal login; it returns false,
// and the program ends, when the login is not completed. SIGINT, SIGTERM and SIGHUP close the
// program as File > Exit does (shell/ui/CloseOnSignal.h).
#pragma once

#include <wx/app.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>

class CCloseOnSignal;
class CMainFrame;

class CRoomfinchApp : public wxApp {
public:
    CRoomfinchApp();
    ~CRoomfinchApp() override;

    bool OnInit() override;
    int OnExit() override;
    // The session ends (log-out of the desktop): the close cannot be refused.
    void OnEndSession(wxCloseEvent& e);

    wxWeakRef<CMainFrame> m_pMainFrame;

private:
    std::string m_strTempFolder;
    std::unique_ptr<CCloseOnSignal> m_pCloseOnSignal;
};

// The main window's start-up: the private temporary folder, the frame, and the main dialog's
// start-up sequence with its login. The frame, or null when the login was not completed: the frame
// has then ended itself and EndOfProcess has run, since wx calls no OnExit after an OnInit that
// failed.
CMainFrame* StartMainWindow(std::string& tempFolder, void (*networkCleanup)());

// What the end of the process undoes, whichever way it ends: every worker still running is
// cancelled and joined (within 5 seconds), the temporary folder goes, then the network cleanup
// (the HTTP client's; tests pass their own). The folder's name is cleared; a second call finds
// nothing more to do but the cleanup.
void EndOfProcess(std::string& tempFolder, void (*networkCleanup)());
