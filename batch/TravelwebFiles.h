// The Travelweb Processing dialog's files: the partner's transaction file of hotel stays, and the
// '|'-delimited results file.
//
// Transaction file: text lines (LF; blanks, tabs and CR around the line trimmed; empty lines
// skipped) of seven '|'-separated fields (a run of '|' is one separator, so an empty field moves
// the later ones up): ChainCode, PropertyID, CheckinDate, CheckoutDate, Guests, TravelwebAverage,
// TravelwebTotal (the rest of the line). The amounts lose their thousands commas.
//
// Results file: one line per row the dialog writes (status F, H or L; every row while the
// top-hotel rows byte is set), '|'-delimited, ended by CR LF, appended to the file.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NameValue.h"

namespace rf {

// A file gives at most this many rows.
inline constexpr std::size_t kMaxTravelwebRowsPerFile = 200000;

// The rows of a transaction file's text, in file order, each in status U. Nights and the six date
// parts only when both dates read (check-in at 11:00, check-out at 12:00, whole days rounded down);
// TravelwebExtras = TravelwebTotal - TravelwebAverage x Nights. A row whose Nights is missing or
// below 1 is kept but may not start (BatchRowStartable, batch/BatchRows.h).
std::vector<std::unique_ptr<CNameValue>> ReadTravelwebTransactions(std::string_view text);
// The same of a file (ReadFileText: a file that cannot be opened reads as empty).
std::vector<std::unique_ptr<CNameValue>> LoadTransactionFile(const std::string& path);

// A row the results file holds: status F, H or L (in either case), or any row while the
// top-hotel rows byte is set.
bool IsTravelwebResultRow(const CNameValue& row, bool topHotelRows);
// The row's line of the results file, CR LF included.
std::string TravelwebResultLine(const CNameValue& row);
// Appends the lines of the result rows among `rows` (the list's rows, top to bottom) to the file
// at `path` under the semaphore lock of lockFolder, ten rows at a time; false when the file cannot
// be opened or written (nothing is reported).
bool SaveTravelwebResults(const std::string& path, std::span<const CNameValue* const> rows, bool topHotelRows,
                          const std::string& lockFolder);

}  // namespace rf
