// The main dialog's further copies of the program: started from an argument list, with the
// account's password handed over apart from it.
#include <unistd.h>

#include <cstdio>

#include "foundation/FileUtil.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/SecretStore.h"
#include "foundation/TextUtil.h"
#include "platform/Folders.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"

namespace {

// The number the copy reads its password pipe under.
constexpr int kChildPasswordFd = 3;

void TraceNoCopy(const std::string& why) {
    const std::string line = "CRoomfinchDlg::LaunchAnotherInstance(): " + why + "\r\n";
    if (g_bStartupTrace) AppendStartupDebug(g_nSessionLogId, line);
    std::fputs(line.c_str(), stderr);
}

}  // namespace

bool CRoomfinchDlg::LaunchAnotherInstance(const std::vector<std::string>& arguments) {
    const std::string program = rf::ExecutablePath();
    if (program.empty()) {
        TraceNoCopy("the program's own path is not known; no copy started");
        return false;
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    rf::ProcessOptions options;
    int pipe = -1;
    std::string email;
    bool handedToStore = false;
    if (arguments.size() >= 2 && rf::EqualsNoCase(arguments[0], "-Email")) {
        email = arguments[1];
        const std::string password = UserInfo.Get("Password");
        if (!password.empty()) {
            pipe = rf::HandOffPassword(email, password);
            if (pipe >= 0) {
                options.descriptors = {{pipe, kChildPasswordFd}};
                argv.insert(argv.end(), {"-passwordfd", rf::FormatInt(kChildPasswordFd)});
            } else {
                handedToStore = true;
            }
        }
    }
    const bool started = m_fnStartCopy ? m_fnStartCopy(argv, options) : rf::StartDetachedProcess(argv, options);
    if (pipe >= 0) ::close(pipe);
    if (!started) {
        // Nothing is left behind for a copy that never came.
        if (handedToStore) rf::Secrets().Clear(rf::SecretKind::HandOff, email);
        TraceNoCopy("the copy could not be started");
    }
    return started;
}

void CRoomfinchDlg::RegisterRelaunchHandlers(rf::CommandTable& table) {
    table.SetCommandHandler(rf::ID_START_ANOTHER_SESSION, [](CRoomfinchDlg& dlg) { dlg.LaunchAnotherInstance({}); });
}
