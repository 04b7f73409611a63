// The one writer of every file the exports and the role outputs write: the menu exports, the
// outputs of automated runs and the batch result files. A layout hands it the text of one unit at
// a time (a hotel, a site, a night, a section) as the rows hold it: Windows-1252 bytes with the
// line ends the layout gives, written unchanged.
//
// While the file is open the semaphore lock of the program folder is held (LockSemaphoreFile), so
// other threads and other copies of the program never write it at the same time.
//   - A file written anew goes to a temporary file beside it, which takes the file's place only
//     when every byte is on disk (Commit). A write that fails, a full disk or an export abandoned
//     half way leaves the old file as it was and no temporary file behind.
//   - A file added to (Mode::Append: exports that add to an existing file, the batch results
//     files) gets its bytes at its end; when a write fails or the export is abandoned, the file is
//     cut back to the length it had, so no half unit stays.
//
//     rf::ExportFile out(path, rf::ExportFile::Mode::Append, g_strProgramFolder);
//     if (!out.IsOpen()) ...;            // tell the user (an automated run writes nothing)
//     if (!out.Existed()) out.Write(header);
//     for (...) out.Write(unitText);
//     if (!out.Commit()) ...;            // nothing of this export was kept
#pragma once

#include <string>
#include <string_view>

#include "foundation/File.h"

namespace rf {

// Where a layout writes its units: an export file, or a string (tests, and texts built first).
class ExportSink {
public:
    virtual ~ExportSink() = default;
    // Writes the bytes as they stand; false when they could not all be written (later writes then
    // fail too).
    virtual bool Write(std::string_view bytes) = 0;
    // The file was there before this export (an append to it writes no header again).
    virtual bool Existed() const { return false; }
    // An append that continues a page: when the content ends with `closing`, that closing text is
    // taken off so the next write replaces it, and true; otherwise nothing changes (the writes
    // then follow the end) and false.
    virtual bool ReplaceTail(std::string_view closing) {
        (void)closing;
        return false;
    }
};

class StringExportSink final : public ExportSink {
public:
    bool Write(std::string_view bytes) override {
        text.append(bytes);
        return true;
    }
    bool Existed() const override { return existed; }
    bool ReplaceTail(std::string_view closing) override {
        if (!text.ends_with(closing)) return false;
        text.resize(text.size() - closing.size());
        return true;
    }
    std::string text;      // what was there before (tests of appends), then what was written
    bool existed = false;  // tests: the text stands for a file that existed
};

// A sink as a file that WriteAndEmpty writes to (it reads nothing).
class ExportSinkFile final : public CFile {
public:
    explicit ExportSinkFile(ExportSink& sink) : sink_(sink) {}
    std::size_t Read(void*, std::size_t) override { return 0; }
    bool Write(const void* data, std::size_t n) override {
        return sink_.Write(std::string_view(static_cast<const char*>(data), n));
    }
    using CFile::Write;

private:
    ExportSink& sink_;
};

class ExportFile final : public ExportSink {
public:
    enum class Mode {
        Replace,  // written anew: a temporary file renamed over the old one at Commit
        Append,   // added to the end; created when missing
    };

    // Takes the semaphore lock of lockFolder (ending with "/"; empty: no lock), then opens the file.
    ExportFile(std::string path, Mode mode, std::string lockFolder);
    // Without a successful Commit the file stays as it was. Releases the lock.
    ~ExportFile() override;
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // False when the file (or its temporary file) could not be opened; Error() tells why.
    bool IsOpen() const { return fd_ >= 0; }
    // The file was there when the lock had been taken (an append to it writes no header again).
    bool Existed() const override { return existed_; }
    bool Write(std::string_view bytes) override;
    // Append only: reads the file's tail; when it is `closing`, the file is cut before it (the
    // removed bytes come back when the export is abandoned or fails).
    bool ReplaceTail(std::string_view closing) override;
    // Makes the written bytes the file's: true when every write and the flush to disk succeeded.
    // On false the file is as it was before. The file is closed and the lock released either way.
    bool Commit();
    // The system's error number of the first failure (0 when none).
    int Error() const { return error_; }
    const std::string& Path() const { return path_; }

private:
    void Abandon();
    void Fail(int error);
    void Unlock();
    void RestoreAppended(int fd);

    std::string path_;
    std::string temp_;  // Replace: the temporary file beside the file
    std::string lockFolder_;
    Mode mode_;
    int fd_ = -1;
    long long startLength_ = 0;  // Append: the file's length when it was opened (less a replaced tail)
    std::string removedTail_;    // Append: the closing text ReplaceTail cut off
    bool existed_ = false;
    bool failed_ = false;
    bool locked_ = false;
    int error_ = 0;
};

// Opens an exported file with the desktop's program for its kind (".csv" or ".htm"), through
// OpenInDefaultBrowser; false when it cannot be started.
bool ViewExportedFile(const std::string& path, const char* extension);

}  // namespace rf
