/*
 * Derives folder paths from environment variables and /proc, and creates or removes the folders
 * themselves. The folder paths it hands out end with a slash, so a file name can be appended
 * directly.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace rf {
namespace {

std::string WithSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return (v && *v) ? std::string(v) : fallback;
}

}  // namespace

bool MakeFolders(const std::string& folder, unsigned mode) {
    if (folder.empty()) return false;
    std::string path;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash: "/a/b" makes "/a", then "/a/b" once
        // find returns npos.
        pos = folder.find('/', pos + 1);
        path = folder.substr(0, pos);
        if (path.empty()) continue;
        // EEXIST is also reported for a plain file of that name, which is why the full path is
        // checked with stat at the end.
        if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DataFolder() {
    std::string folder;
    if (const char* home = std::getenv("ROOMFINCH_HOME"); home && *home) {
        folder = WithSlash(home);
    } else {
        std::string base = EnvOr("XDG_DATA_HOME", EnvOr("HOME", "/tmp") + "/.local/share");
        folder = WithSlash(base) + "roomfinch/";
    }
    // The result is ignored: the path is returned even when the folder could not be made.
    MakeFolders(folder, 0700);
    // A folder that was there before (made by hand, or by another program) may be open to others:
    // it holds settings, logs and the key store, so it is closed to everyone but its owner.
    struct stat st {};
    // Masking with 0700 only takes rights away: 0755 becomes 0700, and 0550 becomes 0500.
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077))
        ::chmod(folder.c_str(), st.st_mode & 0700);
    return folder;
}

std::string ExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string ExecutableFolder() {
    std::string exe = ExecutablePath();
    auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string MakePrivateTempFolder() {
    std::string pattern = WithSlash(EnvOr("TMPDIR", "/tmp")) + "roomfinch-XXXXXX";
    std::string buf = pattern;
    // mkdtemp writes the chosen name over the X characters, so it needs a buffer it may change.
    if (!::mkdtemp(buf.data())) return std::string();
    return WithSlash(buf);
}

void RemoveTree(const std::string& folder) {
    if (folder.empty() || folder == "/") return;
    // With an error code, a failed removal is dropped instead of thrown as a filesystem error.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace rf
