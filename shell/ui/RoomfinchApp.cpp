#include "shell/ui/RoomfinchApp.h"

#include <webkit2/webkit2.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "foundation/HttpClient.h"
#include "foundation/ConfFile.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "results/ui/HotelRatesTab.h"
#include "foundation/Globals.h"
#include "maintenance/ui/EditHotelsDlg.h"
#include "shell/RoomfinchDlg.h"
#include "shell/StartUp.h"
#include "shell/ui/LoginDlg.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/Resources.h"
#include "shell/ui/ShellDialogs.h"

namespace rf {

void ApplyBrowserProxy() {
    const std::string proxy = Settings().Get("BrowserProxy");
    if (proxy.empty()) return;
    const std::string url = proxy.find("://") == std::string::npos ? "http://" + proxy : proxy;
    WebKitWebContext* context = webkit_web_context_get_default();
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(url.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
}

}  // namespace rf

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

    CMainFrame::SetLoginRunner(RunLoginWindow);
    CHotelRatesTab::Register();
    RegisterShellDialogs();
    m_pMainFrame = new CMainFrame;
    RegisterShellDialogCommands(*m_pMainFrame);
    CEditHotelsDlg::Register(*m_pMainFrame);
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
