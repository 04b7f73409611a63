/*
 * Joins the lines of the wanted rows and sends them on in pieces through a wrapper that latches
 * the first failed write, so one check at the end covers every piece. The append form commits the
 * export file only when that check passes.
 */
#include "batch/ResultFile.h"

#include "foundation/FileUtil.h"
#include "results/ExportWriter.h"

namespace rf {
namespace {

// A file that remembers whether a write failed (WriteAndEmpty reports nothing).
class CheckedFile final : public CFile {
public:
    explicit CheckedFile(CFile& file) : file_(file) {}
    std::size_t Read(void* buffer, std::size_t n) override { return file_.Read(buffer, n); }
    bool Write(const void* data, std::size_t n) override {
        // After a failure later pieces are dropped, so nothing lands behind a gap.
        if (failed_) return false;
        failed_ = !file_.Write(data, n);
        return !failed_;
    }
    using CFile::Write;
    bool Failed() const { return failed_; }

private:
    CFile& file_;
    bool failed_ = false;
};

}  // namespace

bool WriteResultLines(CFile& file, std::span<const CNameValue* const> rows, const ResultLines& lines) {
    CheckedFile out(file);
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CNameValue* row = rows[i];
        if (!row || !lines.written(*row)) continue;
        text += lines.line(*row);
        // The position counts, not the lines written: 25 written rows go out as 11, 10 and 4
        // lines, and a skipped row at position 10 delays the piece until 20.
        if (i > 0 && i % 10 == 0) WriteAndEmpty(&out, text);
    }
    WriteAndEmpty(&out, text);
    return !out.Failed();
}

bool AppendResultFile(const std::string& path, const std::string& lockFolder, std::span<const CNameValue* const> rows,
                      const ResultLines& lines) {
    ExportFile out(path, ExportFile::Mode::Append, lockFolder);
    if (!out.IsOpen()) return false;
    ExportSinkFile file(out);
    if (!WriteResultLines(file, rows, lines)) return false;  // the file goes back to what it held
    return out.Commit();
}

}  // namespace rf
