// The small file abstraction of the record store, the settings file and the exports: a position
// in a file on disk or in memory, read and written in bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CFile {
public:
    virtual ~CFile() = default;
    // Reads up to n bytes at the position and moves past them; the number read (fewer at the end
    // of the file, 0 on an error).
    virtual std::size_t Read(void* buffer, std::size_t n) = 0;
    // Writes n bytes at the position; false when not all of them were written.
    virtual bool Write(const void* data, std::size_t n) = 0;
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
};

// A file on disk (opened close-on-exec; closed by the destructor).
class CDiskFile final : public CFile {
public:
    enum OpenMode {
        modeRead,       // read only, from the start; fails when missing
        modeWrite,      // write only; created or truncated
        modeAppend,     // write only, at the end; created when missing, never truncated
        modeReadWrite,  // read and write, from the start; created when missing, never truncated
        modeCreateNew,  // write only; created, and fails (errno EEXIST) when the file is already there
    };

    CDiskFile() = default;
    CDiskFile(const std::string& path, OpenMode mode, unsigned permissions = 0600) { Open(path, mode, permissions); }
    ~CDiskFile() override { Close(); }
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    // Opens the file (closing one already open); permissions apply to a file it creates. The open
    // never waits (a FIFO in the file's place fails instead of blocking), and modeRead opens only
    // a regular file. On failure errno tells why.
    bool Open(const std::string& path, OpenMode mode, unsigned permissions = 0600);
    bool IsOpen() const { return fd_ >= 0; }
    // Closes the file; false when a write could not be completed.
    bool Close();

    std::size_t Read(void* buffer, std::size_t n) override;
    bool Write(const void* data, std::size_t n) override;
    using CFile::Write;

    // Position and length in bytes; -1 when the file is not open.
    long long GetPosition() const;
    long long GetLength() const;
    long long Seek(long long offset);  // from the start; the new position or -1
    long long SeekToEnd();
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

// A file in memory: writes overwrite or extend at the position.
class CMemFile final : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::string data) : data_(std::move(data)) {}

    std::size_t Read(void* buffer, std::size_t n) override;
    bool Write(const void* data, std::size_t n) override;
    using CFile::Write;

    const std::string& Data() const { return data_; }
    std::size_t GetPosition() const { return pos_; }
    void Seek(std::size_t pos) { pos_ = pos < data_.size() ? pos : data_.size(); }

private:
    std::string data_;
    std::size_t pos_ = 0;
};
