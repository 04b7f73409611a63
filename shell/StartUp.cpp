#include "shell/StartUp.h"

#include <cstdlib>
#include <ctime>

#include "foundation/FileUtil.h"
#include "foundation/HttpClient.h"
#include "platform/Folders.h"
#include "shell/CommandLine.h"
#include "shell/Globals.h"

const char* const kNetworkStartupFailedMessage = "Windows sockets initialization failed.";

bool StartUp(const std::vector<std::string>& argv, std::string& failureMessage) {
    failureMessage.clear();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    g_nSessionLogId = std::rand() % 32000;

    if (!rf::HttpGlobalInit()) {
        failureMessage = kNetworkStartupFailedMessage;
        return false;
    }

    ParseCommandLine(argv);

    // The start-up trace names its file after the data folder, which is known from the start.
    if (g_strProgramFolder.empty()) g_strProgramFolder = rf::DataFolder();
    if (g_bStartupTrace) AppendStartupDebug("CRoomfinchApp::InitInstance(): About to create CRoomfinchDlg\r\n");
    return true;
}

void TraceMainWindowStart() {
    if (g_bStartupTrace) AppendStartupDebug("CRoomfinchApp::InitInstance(): About to call CRoomfinchDlg.DoModal\r\n");
}
