// Fuzzes the readers of what the program finds on the machine at start-up. The first byte
// chooses the input:
//   0  roomfinch.conf: what a load keeps, a save and a load keep the same
//   1  the key store file: a value written reads back, other values stay
//   2  the auto-login file: read once and deleted, and what is saved reads again
//   3  the command line (arguments split at NUL bytes): the switches' values stay in their ranges
//   4  the password pipe handed down by the starting copy: read whole, or refused when too long
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/KeyStore.h"
#include "foundation/SecretStore.h"
#include "platform/Folders.h"
#include "shell/CommandLine.h"
#include "shell/RoomfinchDlg.h"
#include "shell/SettingsFile.h"

namespace {

// The run's private folder, in memory where the machine has a memory file system: every save
// syncs its file, which on a disk costs more than the input it follows.
std::string RunFolder() {
    if (::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    return rf::MakePrivateTempFolder();
}

const std::string& Folder() {
    // One private folder for the run, removed at exit; no keyring is ever asked.
    static const struct Run {
        Run() : path(RunFolder()) { rf::SetSecrets(std::make_unique<rf::MemorySecretStore>()); }
        ~Run() { rf::RemoveTree(path); }
        std::string path;
    } run;
    if (run.path.empty()) std::abort();
    return run.path;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Conf(FuzzedDataProvider& in) {
    const std::string path = Folder() + "roomfinch.conf";
    Write(path, in.ConsumeRemainingBytesAsString());
    rf::ConfFile first;
    if (!first.Load(path)) std::abort();
    if (!first.Save(path)) std::abort();
    const std::string saved = Read(path);
    rf::ConfFile second;
    if (!second.Load(path) || !second.Save(path)) std::abort();
    if (Read(path) != saved) std::abort();
}

void Keys(FuzzedDataProvider& in) {
    const std::string path = Folder() + "keystore.txt";
    const std::string key = in.ConsumeRandomLengthString(40);
    const std::string name = in.ConsumeRandomLengthString(40);
    const std::string value = in.ConsumeRandomLengthString(80);
    Write(path, in.ConsumeRemainingBytesAsString());
    rf::KeyStore store(path);
    const std::optional<std::string> other = store.Read("HKEY_CURRENT_USER\\Software\\Other", "Kept");
    (void)store.Read(key, name);
    if (!store.Write(key, name, value)) std::abort();
    if (store.Read(key, name) != value) std::abort();
    if (!rf::EqualsNoCase(key, "HKEY_CURRENT_USER\\Software\\Other") || !rf::EqualsNoCase(name, "Kept"))
        if (store.Read("HKEY_CURRENT_USER\\Software\\Other", "Kept") != other) std::abort();
    if (!store.Remove(key, name) || store.Read(key, name).has_value()) std::abort();
}

void AutoLogin(FuzzedDataProvider& in) {
    const std::string path = AutoLoginFilePath(Folder());
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    Write(path, bytes);
    CRoomfinchDlg dlg;
    dlg.m_strFolder = Folder();
    const bool whole = dlg.LoadAutoLogin();
    if (whole && bytes.size() < 321) std::abort();
    if (FileExists(path)) std::abort();  // read once
    if (!dlg.SaveAutoLogin()) std::abort();
    if (Read(path).size() != 321) std::abort();
    CRoomfinchDlg back;
    back.m_strFolder = Folder();
    if (!back.LoadAutoLogin() || back.m_strEmail != dlg.m_strEmail.substr(0, 255)) std::abort();
    rf::Secrets().Clear(rf::SecretKind::HandOff, dlg.m_strEmail);
}

void CommandLine(FuzzedDataProvider& in) {
    const std::string text = in.ConsumeRemainingBytesAsString();
    std::vector<std::string> argv{"roomfinch"};
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nul = text.find('\0', start);
        if (nul == std::string::npos) nul = text.size();
        argv.push_back(text.substr(start, nul - start));
        start = nul + 1;
    }
    ParseCommandLine(argv);
    // Each value is its built-in one (-1 for "not given") or within the switch's range.
    auto within = [](int v, int low, int high, bool unset) { return (unset && v == -1) || (v >= low && v <= high); };
    if (!within(g_nThreads, 1, 15, false) || !within(g_nOrbitzProperties, 5, 5000, false) ||
        !within(g_nCmdSR, 5, 25, true) || !within(g_nCmdCS, 1, 10, true))
        std::abort();
    for (int v : {g_nCmdOrbitzDepth, g_nCmdAAA, g_nCmdCUX, g_nCmdTHR, g_nCmdWEBHTL, g_nCmdRD, g_nCmdTravelweb, g_nCmdInc})
        if (!within(v, 0, 1, true)) std::abort();
    ResetGlobals();
    g_nPasswordFd = -1;
}

void PasswordPipe(FuzzedDataProvider& in) {
    const std::string bytes = in.ConsumeBytesAsString(8192);
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    if (::write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fds[1]);
    std::string password;
    const bool read = rf::ReadPasswordPipe(fds[0], password, std::chrono::milliseconds(200));
    if (read != (bytes.size() <= 4096)) std::abort();
    if (read && password != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider in(data + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            Conf(in);
            break;
        case 1:
            Keys(in);
            break;
        case 2:
            AutoLogin(in);
            break;
        case 3:
            CommandLine(in);
            break;
        default:
            PasswordPipe(in);
            break;
    }
    return 0;
}
