// The search-automation queue: one entry per queued location search, and the ".queue" file that
// keeps a queue (little-endian, no header, no padding): an int32 count N, N entries of 353 bytes,
// an int32 include-nearby flag. An entry: int32 LocationID, name char[128], state char[64],
// country char[64], int32 advance days, int32 nights, int32 status, the row's status text
// char[64], int32 adults, the double 1.1 as a version marker, then one byte each for AAA, AARP,
// Amex, corporate rates and the full search. Files of the older layout have 340-byte entries (no
// marker, no flags) and may lack the trailing flag.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// The entry's status and the text its row shows.
enum QueueItemStatus : std::int32_t {
    kQueueWaiting = 0,   // "waiting"
    kQueueRunning = 1,   // "running"
    kQueueFinished = 2,  // "success", or "No Orbitz results"
    kQueueCanceled = 4,  // "canceled"
};

// One queued search.
struct QueueItem {
    std::string name;     // at most 127 bytes (char[128])
    std::string state;    // at most 63 (char[64])
    std::string country;  // at most 63
    std::int32_t LocationID = 0;
    std::int32_t advanceDays = 0;  // days from today to the check-in (0 = tonight)
    std::int32_t nights = 1;
    std::int32_t adults = 1;
    std::int32_t status = kQueueWaiting;
    std::uint8_t aaa = 0, aarp = 0, amex = 0, corp = 0;
    std::uint8_t fullSearch = 0;  // 1: a full search, 0: a quick one
};

namespace rf {

inline constexpr std::size_t kQueueEntryBytes = 353;
inline constexpr std::size_t kOldQueueEntryBytes = 340;

// One row of a queue as it is saved: the entry and the text of its Status column.
struct QueueFileRow {
    const QueueItem* item = nullptr;
    std::string statusText;
};

// The bytes of a queue file. Text fields are cut to their width less one and filled with zero
// bytes, so the same queue always gives the same file.
std::string QueueFileBytes(const std::vector<QueueFileRow>& rows, bool includeNearby);

// What a queue file holds: its entries, all waiting (the stored status is not kept), and the
// include-nearby flag (1 when the file ends before it).
struct QueueFileContents {
    std::vector<QueueItem> items;
    std::int32_t includeNearby = 1;
};

// Reads a queue file of either layout from `in`, of `size` bytes. The count is bounded by what
// the size can hold; reading stops at the first entry that is cut short (the entries before it
// are kept); a text field ends at its first zero byte or at its width less one.
QueueFileContents ReadQueueFile(std::istream& in, std::uint64_t size);

// The file forms: false when the file cannot be opened (or, for the writer, written whole).
bool SaveQueueFileBytes(const std::string& path, const std::vector<QueueFileRow>& rows, bool includeNearby);
bool LoadQueueFileContents(const std::string& path, QueueFileContents& contents);

// The text of a status in the queue's Status column ("No Orbitz results" is chosen by the window).
const char* QueueStatusText(std::int32_t status);

}  // namespace rf
