/*
 * Runs the steps that must precede the main window, in a fixed order, and passes the results on
 * through globals. The settings are loaded before the network starts and the command line is
 * parsed after it, so a network failure returns with the switches unparsed.
 */
#include "shell/StartUp.h"

#include <cstdlib>
#include <ctime>

#include "foundation/FileUtil.h"
#include "foundation/HttpClient.h"
#include "platform/Folders.h"
#include "shell/CommandLine.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"

const char* const kNetworkStartupFailedMessage = "Windows sockets initialization failed.";

// Without a networkInit, rf::HttpGlobalInit does the network start-up.
bool StartUp(const std::vector<std::string>& argv, std::string& failureMessage, bool (*networkInit)()) {
    failureMessage.clear();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    g_nSessionLogId = std::rand() % 32000;

    // The data folder is known from the start: roomfinch.conf comes from it before the command
    // line, and the start-up trace is written into it.
    if (g_strProgramFolder.empty()) g_strProgramFolder = rf::DataFolder();
    // Collected here but traced only after ParseCommandLine; a network failure drops them.
    std::vector<std::string> notes;
    rf::LoadImplementationSettings(g_strProgramFolder, notes);

    if (!(networkInit ? networkInit() : rf::HttpGlobalInit())) {
        failureMessage = kNetworkStartupFailedMessage;
        return false;
    }

    ParseCommandLine(argv);

    rf::TraceSettingsNotes(notes);
    if (g_bStartupTrace)
        AppendStartupDebug(g_nSessionLogId, "CRoomfinchApp::InitInstance(): About to create CRoomfinchDlg\r\n");
    return true;
}

void TraceMainWindowStart() {
    if (g_bStartupTrace)
        AppendStartupDebug(g_nSessionLogId, "CRoomfinchApp::InitInstance(): About to call CRoomfinchDlg.DoModal\r\n");
}
