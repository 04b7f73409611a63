// The Orbitz Processing dialog's files: the partner's transaction file of hotel stays, and the
// comma-separated results file.
//
// Transaction file: text lines (LF; a CR before it and blanks around the line trimmed; empty lines
// skipped) of five TAB-separated fields (a run of TABs is one separator): chain code, property
// id, check-in date (ParseDate: m/d/y or y-m-d), number of stays, nights per stay (the rest of the
// line; 0, negative or not a number count as 1). A line makes that many back-to-back rows, each
// checking in where the one before checked out; a line whose date does not read, or whose number
// of stays is not above 0, makes none.
//
// Results file: one line per finished (F) or unknown-hotel (H) row, 33 comma-separated fields
// ended by CR LF, no header, no quoting (a peer reads them so: a comma inside a value, as in a
// location name, moves the later fields), appended to the file.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/TimeValue.h"

namespace rf {

// A line asks for at most this many stays; more are not added (each stay is a row).
inline constexpr int kMaxStaysPerLine = 1000;
// A file gives at most this many rows.
inline constexpr std::size_t kMaxOrbitzRowsPerFile = 200000;

// A new row of a stay (status U) with the keys listed below, in that order; a searchId above 0
// (a service batch's row) goes in as "OrbitzSearchID" after Nights.
std::unique_ptr<CNameValue> NewOrbitzStay(const std::string& chain, const std::string& property, const CTime& in,
                                          const CTime& out, int nights, int searchId = 0);
// The rows of a transaction file's text, in file order, each in status U with the keys of a new
// row: OrbitzInternalAlias ("CC:PID"), ChainCode, PropertyID, CheckinDate and CheckoutDate
// ("%02d/%02d/%d"), Nights, Guests "1", Status "U", LocationID and HotelID 0, the hotel's texts and
// the four aliases empty, the arrival and departure parts, the four Done keys FALSE, CheapestPrice 0.
std::vector<std::unique_ptr<CNameValue>> ReadOrbitzTransactions(std::string_view text);
// The same of a file (ReadFileText: a file that cannot be opened reads as empty).
std::vector<std::unique_ptr<CNameValue>> ReadOrbitzInputFile(const std::string& path);

// The text of an Orbitz no-rate code (the login reply's texts): -1 g_strNoRoomsText, -5
// g_strNoHotelsText, -6 g_strNoHotelsText2, -3 g_strNoMappingText, -4 g_strNoLocationText, -100 or
// less "e/%.0lf" of the code negated; nothing for any other value.
std::optional<std::string> OrbitzNoRateText(double code);

// A row the results file holds: status F or H, in either case.
bool IsOrbitzResultRow(const CNameValue& row);
// The row's line of the results file, CR LF included. The no-rate codes of the Orbitz rates
// become texts only while g_bOrbitzErrorCodes is set (g_strNoRoomsText and the like, "e/%.0lf").
std::string OrbitzResultLine(const CNameValue& row);
// Appends the lines of the result rows among `rows` (the list's rows, top to bottom) to the file
// at `path` under the semaphore lock of lockFolder, ten rows at a time; false when the file cannot
// be opened or written (nothing is reported).
bool WriteOrbitzResults(const std::string& path, std::span<const CNameValue* const> rows,
                        const std::string& lockFolder);

}  // namespace rf
