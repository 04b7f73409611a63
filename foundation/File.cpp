/*
 * Reads and writes bytes at a position, either in a descriptor or in a string, behind the CFile
 * interface. The disk versions loop until the request is met, so short system calls and
 * interrupting signals stay hidden from callers. An fd_ of -1 is the one sign of a closed file,
 * and the other methods test it before touching the system.
 */
#include "foundation/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool CDiskFile::Open(const std::string& path, OpenMode mode, unsigned permissions) {
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
        case modeRead:
            flags |= O_RDONLY;
            break;
        case modeWrite:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case modeAppend:
            flags |= O_WRONLY | O_CREAT | O_APPEND;
            break;
        case modeReadWrite:
            flags |= O_RDWR | O_CREAT;
            break;
        case modeCreateNew:
            flags |= O_WRONLY | O_CREAT | O_EXCL;
            break;
    }
    // Opened without waiting: a FIFO or a device in a file's place would otherwise block the open
    // (a FIFO until a writer or reader comes, which may be never).
    do {
        fd_ = ::open(path.c_str(), flags | O_NONBLOCK, static_cast<mode_t>(permissions));
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return false;
    if (mode == modeRead) {
        // Only a regular file is read; anything else counts as a file that cannot be read.
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            // Chosen before Close, whose system call may change errno. If fstat itself failed, st
            // is still zeroed and the reason becomes EINVAL.
            const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            Close();
            errno = why;
            return false;
        }
    }
    // Non-blocking mode was meant for the open alone. Left on, a read or write that has to wait
    // would fail with EAGAIN, which Read takes for the end and Write for a failure.
    const int fl = ::fcntl(fd_, F_GETFL);
    if (fl != -1) ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
    return true;
}

bool CDiskFile::Close() {
    // Closing a closed file succeeds, so Open and the destructor can call this unconditionally.
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    // Forgotten even when close reports an error: a second close on the same number could hit a
    // file opened since by another thread.
    fd_ = -1;
    return rc == 0;
}

std::size_t CDiskFile::Read(void* buffer, std::size_t n) {
    if (fd_ < 0) return 0;
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd_, p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        // End of file and error both stop here, and what was read so far counts: asking for 100
        // bytes with 60 left returns 60.
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

bool CDiskFile::Write(const void* data, std::size_t n) {
    if (fd_ < 0) return false;
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd_, p + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        // Part of the data may already be in the file when this returns false.
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

long long CDiskFile::GetPosition() const { return fd_ < 0 ? -1 : static_cast<long long>(::lseek(fd_, 0, SEEK_CUR)); }

long long CDiskFile::GetLength() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

long long CDiskFile::Seek(long long offset) {
    return fd_ < 0 ? -1 : static_cast<long long>(::lseek(fd_, static_cast<off_t>(offset), SEEK_SET));
}

long long CDiskFile::SeekToEnd() { return fd_ < 0 ? -1 : static_cast<long long>(::lseek(fd_, 0, SEEK_END)); }

std::size_t CMemFile::Read(void* buffer, std::size_t n) {
    // Cannot wrap below zero: Seek limits pos_ to the size, and reading or writing never moves it
    // past the end.
    std::size_t left = data_.size() - pos_;
    if (n > left) n = left;
    if (n) std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

bool CMemFile::Write(const void* data, std::size_t n) {
    // With 10 bytes held, position 8 and n of 5, the string grows to 13: two bytes are overwritten
    // and three added. Growing may move the storage, so data must not point into this file's own
    // Data().
    if (pos_ + n > data_.size()) data_.resize(pos_ + n);
    if (n) std::memcpy(data_.data() + pos_, data, n);
    pos_ += n;
    return true;
}
