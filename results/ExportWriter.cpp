/*
 * Carries one export from opening to one of two ends: kept by Commit, or undone by Abandon, which
 * Commit calls on a failure and the destructor calls for an export that was not committed. An open
 * descriptor marks an export still undecided. The failure flag is never reset, so after a first
 * failure later writes return false at once and Commit undoes instead of keeping. An append works
 * on the file itself and needs its start length and any cut closing text to go back, while a
 * replacement leaves the file alone until the rename.
 */
#include "results/ExportWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/FileUtil.h"
#include "foundation/SystemUtil.h"

namespace rf {

ExportFile::ExportFile(std::string path, Mode mode, std::string lockFolder)
    : path_(std::move(path)), lockFolder_(std::move(lockFolder)), mode_(mode) {
    if (!lockFolder_.empty()) {
        // Taken before the stat and the open, so existed_ and the start length are read under the
        // lock.
        LockSemaphoreFile(lockFolder_);
        locked_ = true;
    }
    struct stat st {};
    existed_ = ::stat(path_.c_str(), &st) == 0;
    if (mode_ == Mode::Append) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            Fail(errno);
            return;
        }
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0) {
            Fail(errno);
            Abandon();
            return;
        }
        startLength_ = end;
        return;
    }
    // A temporary file beside the file, so the rename that replaces it stays on one file system.
    temp_ = path_ + ".XXXXXX";
    // mkostemp fills in the X's inside temp_ itself, which then holds the real name for the rename
    // and the unlink.
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        Fail(errno);
        temp_.clear();
        return;
    }
    // A file that is replaced keeps its permissions; a new one is the user's alone.
    if (existed_ && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
}

ExportFile::~ExportFile() {
    Abandon();
    Unlock();
}

void ExportFile::Fail(int error) {
    // Only the first error number is kept, so a failure during the clean-up does not hide the
    // cause.
    if (!failed_) error_ = error;
    failed_ = true;
}

bool ExportFile::Write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return false;
    for (std::size_t done = 0; done < bytes.size();) {
        // One call may take only part: if 4096 of 10000 bytes go out, the next call starts at 4096
        // with 5904 left. A result of 0 sets no errno, so it is reported as a full disk.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ExportFile::Commit() {
    if (fd_ < 0) {
        Unlock();
        return false;
    }
    // Flushed before the rename, so the file's name does not pass to data that is not yet on disk.
    if (!failed_ && ::fsync(fd_) != 0) Fail(errno);
    if (failed_) {
        Abandon();
        Unlock();
        return false;
    }
    const int fd = fd_;
    // Cleared first, so the destructor's Abandon returns at once and neither closes the descriptor
    // again nor cuts back what was committed.
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    if (!failed_ && mode_ == Mode::Replace && ::rename(temp_.c_str(), path_.c_str()) != 0) Fail(errno);
    if (failed_) {
        if (mode_ == Mode::Replace) {
            ::unlink(temp_.c_str());
        } else if (const int cut = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC); cut >= 0) {
            // The close reported a lost write: the file goes back to what it held.
            RestoreAppended(cut);
            ::close(cut);
        }
    }
    temp_.clear();
    Unlock();
    return !failed_;
}

void ExportFile::Abandon() {
    if (fd_ < 0) return;
    if (mode_ == Mode::Append) {
        RestoreAppended(fd_);
        // A file this export made and left empty goes again.
        if (!existed_ && startLength_ == 0) ::unlink(path_.c_str());
    } else if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    ::close(fd_);
    fd_ = -1;
}

bool ExportFile::ReplaceTail(std::string_view closing) {
    if (mode_ != Mode::Append || fd_ < 0 || failed_ || !removedTail_.empty() || closing.empty()) return false;
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    // Once a unit has been written the end lies past startLength_, so a tail can be replaced only
    // before the first write.
    if (end < static_cast<off_t>(closing.size()) || end != startLength_) return false;
    std::string tail(closing.size(), '\0');
    const off_t at = end - static_cast<off_t>(closing.size());
    if (::pread(fd_, tail.data(), tail.size(), at) != static_cast<ssize_t>(tail.size()) || tail != closing) return false;
    if (::ftruncate(fd_, at) != 0 || ::lseek(fd_, at, SEEK_SET) != at) {
        Fail(errno);
        return false;
    }
    // With 1000 bytes ending in a closing text of 20, the start moves to 980; giving up cuts the
    // file to 980 and writes the 20 bytes back.
    startLength_ = at;
    removedTail_ = std::move(tail);
    return true;
}

// An append given up: the file is cut back to where this export began and a replaced tail is
// written again.
void ExportFile::RestoreAppended(int fd) {
    if (::ftruncate(fd, startLength_) != 0) Fail(errno);
    if (!removedTail_.empty() &&
        ::pwrite(fd, removedTail_.data(), removedTail_.size(), startLength_) != static_cast<ssize_t>(removedTail_.size())) {
        Fail(errno);
    }
}

void ExportFile::Unlock() {
    if (!locked_) return;
    // Commit and the destructor both come here; the flag makes the second call do nothing.
    locked_ = false;
    UnlockSemaphoreFile(lockFolder_);
}

bool ViewExportedFile(const std::string& path, const char* extension) {
    return OpenInDefaultBrowser(path.c_str(), SW_SHOW, extension) != 0;
}

}  // namespace rf
