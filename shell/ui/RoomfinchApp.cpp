/*
 * Carries the process from start-up to its end. OnInit prepares settings and resources, registers
 * the windows and has StartMainWindow build the frame and run the login. Success leads later to
 * OnExit, while a failed start cleans up on the spot; both ways go through EndOfProcess. The
 * temporary folder's name is shared between them: StartMainWindow fills it and EndOfProcess clears
 * it.
 */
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
#include "shell/ui/CloseOnSignal.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ProgramWindows.h"
#include "shell/ui/Resources.h"

// Both are defined here because the header only declares CCloseOnSignal, and its unique_ptr needs
// the full type to delete it.
CRoomfinchApp::CRoomfinchApp() = default;
CRoomfinchApp::~CRoomfinchApp() = default;

CMainFrame* StartMainWindow(std::string& tempFolder, void (*networkCleanup)()) {
    auto* frame = new CMainFrame;
    CRoomfinchDlg& dlg = frame->Dlg();
    tempFolder = rf::MakePrivateTempFolder();
    // Set before OnInitDialog, so the start-up sequence finds the folder in place.
    dlg.m_strTempFolder = tempFolder;
    TraceMainWindowStart();
    if (dlg.OnInitDialog(*frame)) return frame;
    EndOfProcess(tempFolder, networkCleanup);  // the frame has ended itself
    return nullptr;
}

void EndOfProcess(std::string& tempFolder, void (*networkCleanup)()) {
    // Every worker still running is stopped before what it uses goes.
    rf::WorkerThreads::Instance().CancelAndJoinAll(std::chrono::seconds(5));
    // The name is empty before StartMainWindow and after an earlier call, and then there is
    // nothing to remove.
    if (!tempFolder.empty()) rf::RemoveTree(tempFolder);
    tempFolder.clear();
    if (networkCleanup) networkCleanup();
}

bool CRoomfinchApp::OnInit() {
    std::string failure;
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(argv[i].ToStdString());
    if (!StartUp(args, failure)) {
        wxMessageBox(wxString::FromUTF8(failure), "Roomfinch Pro", wxOK | wxICON_ERROR);
        // OnExit will not run after a false return, so the cleanup happens here.
        EndOfProcess(m_strTempFolder, rf::HttpGlobalCleanup);
        return false;
    }
    rf::ApplyBrowserProxy();
    rf::InitResourcesOnce();
    Bind(wxEVT_END_SESSION, &CRoomfinchApp::OnEndSession, this);
    // A close signal goes to the main window once it runs; during the login it ends the login.
    m_pCloseOnSignal = std::make_unique<CCloseOnSignal>([this] {
        // The pointer is assigned only after StartMainWindow returns, so it is still null during
        // the login and the signal is reported as not handled.
        if (!m_pMainFrame || !m_pMainFrame->IsShown()) return false;
        m_pMainFrame->Close(true);
        return true;
    });
    m_pCloseOnSignal->Start();

    rf::RegisterProgramWindows();
    m_pMainFrame = StartMainWindow(m_strTempFolder, rf::HttpGlobalCleanup);
    // StartMainWindow has already called EndOfProcess in this case.
    if (!m_pMainFrame) return false;
    SetTopWindow(m_pMainFrame);
    m_pCloseOnSignal->Resume();
    return true;
}

void CRoomfinchApp::OnEndSession(wxCloseEvent&) {
    if (m_pMainFrame) m_pMainFrame->Close(true);
}

int CRoomfinchApp::OnExit() {
    m_pCloseOnSignal.reset();
    EndOfProcess(m_strTempFolder, rf::HttpGlobalCleanup);
    return wxApp::OnExit();
}
