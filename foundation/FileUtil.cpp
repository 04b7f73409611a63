/*
 * Locks a folder by the presence of a file in it, and reads, appends to and replaces whole files.
 * Locking and unlocking must be paired around the work on the shared files, as SemaphoreLock does;
 * the text in the lock file is not consulted. Waiting goes through a replaceable sleep function
 * guarded by its own mutex. Replacing a file writes a complete neighbour first and renames it
 * last.
 */
#include "foundation/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "foundation/FoundationGlobals.h"
#include "foundation/TextUtil.h"

namespace {

constexpr char kSemaphoreName[] = "Roomfinch.Semaphore";
constexpr char kSemaphoreText[] = "Roomfinch Semaphore File.";
// 50 waits of 200 ms make about 10 seconds before a lock is considered abandoned, so no holder
// should keep it that long.
constexpr int kMaxWaits = 50;
constexpr std::chrono::milliseconds kWait(200);

std::mutex g_sleepMutex;
std::function<void(std::chrono::milliseconds)> g_sleep;

void SemaphoreSleep(std::chrono::milliseconds ms) {
    // Copied under the mutex and called after its release, so a long sleep does not hold up
    // SetSemaphoreSleep or other waiting threads.
    std::function<void(std::chrono::milliseconds)> fn;
    {
        std::lock_guard<std::mutex> lock(g_sleepMutex);
        fn = g_sleep;
    }
    if (fn)
        fn(ms);
    else
        std::this_thread::sleep_for(ms);
}

// Creates the lock file holding its text; exclusive: only when it is not there yet. False (with
// errno) when it cannot be created.
bool CreateLockFile(const std::string& path, bool exclusive) {
    CDiskFile file;
    if (!file.Open(path, exclusive ? CDiskFile::modeCreateNew : CDiskFile::modeWrite)) return false;
    // The result is not used: the lock is held once the file exists, whatever it contains.
    file.Write(kSemaphoreText);
    return true;
}

}  // namespace

void SetSemaphoreSleep(std::function<void(std::chrono::milliseconds)> sleep) {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    g_sleep = std::move(sleep);
}

void LockSemaphoreFile(const std::string& folder) {
    const std::string path = folder + kSemaphoreName;
    for (int waits = 0;; ++waits) {
        if (CreateLockFile(path, true)) return;
        // errno still stems from the open here: a CDiskFile that failed to open makes no system
        // call when it is destroyed.
        if (errno != EEXIST) return;  // the folder cannot hold the file: passed over
        // Tested after the try and before the sleep: waits runs from 0 to 50, which gives 51 tries
        // with 50 sleeps between them.
        if (waits >= kMaxWaits) break;
        SemaphoreSleep(kWait);
    }
    // A lock left behind by a copy that ended without unlocking: broken and taken over.
    ::unlink(path.c_str());
    CreateLockFile(path, false);
}

// The file records no owner, so this removes whatever lock is there; only the current holder may
// call it.
void UnlockSemaphoreFile(const std::string& folder) { ::unlink((folder + kSemaphoreName).c_str()); }

std::string StartupDebugPath(int logId) { return g_strProgramFolder + "StartupDebug" + rf::FormatInt(logId) + ".txt"; }

void AppendStartupDebug(int logId, std::string_view text) {
    CDiskFile file;
    // Opened and closed on each call, so the text has been handed to the system before the caller
    // goes on.
    if (!file.Open(StartupDebugPath(logId), CDiskFile::modeAppend)) return;
    file.Write(text);
}

bool FileExists(const std::string& path) {
    CDiskFile file;
    return file.Open(path, CDiskFile::modeRead);
}

std::string ReadFileText(const std::string& path) {
    CDiskFile file;
    if (!file.Open(path, CDiskFile::modeRead)) return std::string();
    std::string text;
    char chunk[64 * 1024];
    for (std::size_t got; (got = file.Read(chunk, sizeof chunk)) > 0;) {
        text.append(chunk, got);
        // CDiskFile::Read fills the chunk unless the file ends, so a short count already marks the
        // end and saves one more read.
        if (got < sizeof chunk) break;
    }
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::size_t limit) {
    CDiskFile file(path, CDiskFile::modeRead);
    if (!file.IsOpen()) return false;
    // Cleared only after a successful open; when the file cannot be opened the caller's bytes stay
    // as they were.
    bytes.clear();
    char chunk[65536];
    for (std::size_t n; (n = file.Read(chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, n);
        // Checked after each chunk, so memory use stays within one chunk of the limit: with a
        // limit of 100000, a longer file is given up at 131072 bytes at the latest. The bytes read
        // by then remain in the string.
        if (bytes.size() > limit) {
            errno = EFBIG;
            return false;
        }
    }
    return true;
}

void WriteAndEmpty(CFile* file, std::string& text) {
    // The text is emptied even when file is null or the write fails, so it cannot be written again
    // later.
    if (file) file->Write(text);
    text.clear();
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
    // mkostemp replaces the six X's in place with a unique ending. Being beside path keeps the
    // file on the same file system, which rename requires.
    std::string temp = path + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    // The data is forced to disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete contents.
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    // Once the rename has succeeded the temporary name is gone, so only a failed run has something
    // to remove.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::string FileUrl(const std::string& path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, because a negative char would be invalid for isalnum and would index kHex out of
    // range.
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || std::strchr("/-._~", ch)) {
            url += static_cast<char>(ch);
        } else {
            url += '%';
            // High half first, then low half: a blank (0x20) becomes "%20", and the UTF-8 bytes C3
            // A9 become "%C3%A9".
            url += kHex[ch >> 4];
            url += kHex[ch & 15];
        }
    }
    return url;
}
