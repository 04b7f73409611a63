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
