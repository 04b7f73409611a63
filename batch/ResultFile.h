// How the batch dialogs write their results files: rows in list order, one line each for the rows
// a dialog writes, appended in pieces of about ten rows. The Orbitz and Travelweb files share it.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "foundation/File.h"
#include "foundation/NameValue.h"

namespace rf {

struct ResultLines {
    std::function<bool(const CNameValue&)> written;    // does the row get a line
    std::function<std::string(const CNameValue&)> line;  // its line, line end included
};

// Appends the lines of the rows (in list order) to the file at its position: the text gathered so
// far goes out (WriteAndEmpty) after the line of the row at every list position that is a positive
// multiple of ten, and what is left at the end. False when a write failed.
bool WriteResultLines(CFile& file, std::span<const CNameValue* const> rows, const ResultLines& lines);

// The same appended to the file at `path` (created when missing, never truncated) through the export
// writer, under the semaphore lock of lockFolder; a write that fails leaves the file as it was.
// False when the file cannot be opened or a write failed (the callers report nothing, as the
// dialogs do).
bool AppendResultFile(const std::string& path, const std::string& lockFolder, std::span<const CNameValue* const> rows,
                      const ResultLines& lines);

}  // namespace rf
