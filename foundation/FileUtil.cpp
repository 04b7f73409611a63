#include "foundation/FileUtil.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "foundation/FoundationGlobals.h"
#include "foundation/TextUtil.h"

namespace {

constexpr char kSemaphoreName[] = "Roomfinch.Semaphore";
constexpr char kSemaphoreText[] = "Roomfinch Semaphore File.";
constexpr int kMaxWaits = 50;
constexpr std::chrono::milliseconds kWait(200);

std::mutex g_sleepMutex;
std::function<void(std::chrono::milliseconds)> g_sleep;

void SemaphoreSleep(std::chrono::milliseconds ms) {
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

// Creates the lock file; exclusive: only when it does not exist yet. -1 with errno on failure.
int CreateLockFile(const std::string& path, bool exclusive) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void WriteLockText(int fd) {
    const std::size_t n = sizeof kSemaphoreText - 1;
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, kSemaphoreText + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    ::close(fd);
}

}  // namespace

void SetSemaphoreSleep(std::function<void(std::chrono::milliseconds)> sleep) {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    g_sleep = std::move(sleep);
}

void LockSemaphoreFile(const std::string& folder) {
    const std::string path = folder + kSemaphoreName;
    for (int waits = 0;; ++waits) {
        int fd = CreateLockFile(path, true);
        if (fd >= 0) {
            WriteLockText(fd);
            return;
        }
        if (errno != EEXIST) return;  // the folder cannot hold the file: passed over
        if (waits >= kMaxWaits) break;
        SemaphoreSleep(kWait);
    }
    // A lock left behind by a copy that ended without unlocking: broken and taken over.
    ::unlink(path.c_str());
    int fd = CreateLockFile(path, false);
    if (fd >= 0) WriteLockText(fd);
}

void UnlockSemaphoreFile(const std::string& folder) { ::unlink((folder + kSemaphoreName).c_str()); }

std::string StartupDebugPath(int logId) { return g_strProgramFolder + "StartupDebug" + rf::FormatInt(logId) + ".txt"; }

void AppendStartupDebug(int logId, std::string_view text) {
    CDiskFile file;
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
        if (got < sizeof chunk) break;
    }
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

void WriteAndEmpty(CFile* file, std::string& text) {
    if (file) file->Write(text);
    text.clear();
}
