#include "shell/ui/RoomfinchApp.h"

#include <wx/msgdlg.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "foundation/HttpClient.h"
#include "foundation/ConfFile.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "foundation/Globals.h"
#include "foundation/ui/WebBrowser2.h"
#include "shell/RoomfinchDlg.h"
#include "shell/StartUp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ProgramWindows.h"
#include "shell/ui/Resources.h"

bool CRoomfinchApp::OnInit() {
    std::string failure;
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(argv[i].ToStdString());
    if (!StartUp(args, failure)) {
        wxMessageBox(wxString::FromUTF8(failure), "Roomfinch Pro", wxOK | wxICON_ERROR);
        return false;
    }
    rf::ApplyBrowserProxy();
    rf::InitResourcesOnce();
    Bind(wxEVT_END_SESSION, &CRoomfinchApp::OnEndSession, this);

    rf::RegisterProgramWindows();
    m_pMainFrame = new CMainFrame;
    CRoomfinchDlg& dlg = m_pMainFrame->Dlg();
    m_strTempFolder = rf::MakePrivateTempFolder();
    dlg.m_strTempFolder = m_strTempFolder;
    TraceMainWindowStart();
    if (!dlg.OnInitDialog(*m_pMainFrame)) {
        m_pMainFrame = nullptr;  // it has ended itself
        return false;
    }
    SetTopWindow(m_pMainFrame);
    return true;
}

void CRoomfinchApp::OnEndSession(wxCloseEvent&) {
    if (m_pMainFrame) m_pMainFrame->Close(true);
}

int CRoomfinchApp::OnExit() {
    // Every worker still running is stopped before the HTTP client goes.
    rf::WorkerThreads::Instance().CancelAndJoinAll(std::chrono::seconds(5));
    if (!m_strTempFolder.empty()) rf::RemoveTree(m_strTempFolder);
    rf::HttpGlobalCleanup();
    return wxApp::OnExit();
}
