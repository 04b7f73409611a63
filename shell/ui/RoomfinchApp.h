// CRoomfinchApp: the application object. OnInit runs the program's start-up (settings, command
// line, HTTP), then the main window's start-up sequence with the modal login; it returns false,
// and the program ends, when the login is not completed.
#pragma once

#include <wx/app.h>

#include <string>

class CMainFrame;

class CRoomfinchApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    // The session ends (log-out of the desktop): the close cannot be refused.
    void OnEndSession(wxCloseEvent& e);

    CMainFrame* m_pMainFrame = nullptr;

private:
    std::string m_strTempFolder;
};

namespace rf {
// The process's start-up before the main window: seed and session number, the data folder,
// roomfinch.conf, the command line, the HTTP client and the embedded browser's network settings.
// False (after telling the user) when the program cannot run.
bool StartProgram(int argc, char** argv);
// Points the embedded browser at the BrowserProxy setting ("host:port"), when it is set.
void ApplyBrowserProxy();
}  // namespace rf
