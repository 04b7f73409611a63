// The semaphore-file lock that serialises writers of shared files across threads and copies of the
// program, the start-up trace, and small file utilities.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/File.h"

// Takes the lock file folder + "Roomfinch.Semaphore" (folder ends with "/"): while another writer
// holds it, waits 200 ms at a time, at most 50 times, then takes it over anyway. The file holds
// "Roomfinch Semaphore File.". Taking it is one create-only-when-absent step, so two writers never
// both pass the wait at once. A lock file that cannot be created is passed over at once.
void LockSemaphoreFile(const std::string& folder);
// Deletes the lock file (nothing when there is none).
void UnlockSemaphoreFile(const std::string& folder);

// The wait between two tests of the lock file (tests shorten it). Null restores the real sleep.
void SetSemaphoreSleep(std::function<void(std::chrono::milliseconds)> sleep);

// Holds the lock of a folder for its lifetime.
class SemaphoreLock {
public:
    explicit SemaphoreLock(std::string folder) : folder_(std::move(folder)) { LockSemaphoreFile(folder_); }
    ~SemaphoreLock() { UnlockSemaphoreFile(folder_); }
    SemaphoreLock(const SemaphoreLock&) = delete;
    SemaphoreLock& operator=(const SemaphoreLock&) = delete;

private:
    std::string folder_;
};

// Appends text to g_strProgramFolder + "StartupDebug<logId>.txt", creating it when missing. A file
// that cannot be opened is passed over.
void AppendStartupDebug(int logId, std::string_view text);
// The path of that file.
std::string StartupDebugPath(int logId);

// True when the file can be opened for reading (a folder is not a file).
bool FileExists(const std::string& path);
// The whole file, up to its first NUL byte; "" when it cannot be opened.
std::string ReadFileText(const std::string& path);
// The whole file, every byte, at most `limit` of them; false (errno telling why, EFBIG when it is
// longer) when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::size_t limit);
// A local file as a browser's address: "file://" and the path, every byte other than letters,
// digits and "/-._~" percent-encoded.
std::string FileUrl(const std::string& path);
// Writes the text's bytes at the file's position, then empties the text.
void WriteAndEmpty(CFile* file, std::string& text);

// Writes bytes to a private temporary file beside path (a new name, mode 0600, never following a
// link), then renames it over path. False, with nothing changed, when any step fails.
bool ReplaceFileContents(const std::string& path, const std::string& bytes);
