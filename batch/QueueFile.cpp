/*
 * Turns a queue of searches into the bytes of its file and back, with small helpers that place and
 * read each field at a fixed width. Saving builds the whole image in memory first and then writes
 * it in one go. Loading measures the file, and that size limits how many entries the stored count
 * can ask for. The reader decides the layout entry by entry, by looking for the marker after the
 * 340 bytes both layouts share.
 */
#include "batch/QueueFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace rf {
namespace {

// Kept as a bit pattern so that writer and reader compare exact bits, with no floating-point
// arithmetic or rounding involved.
constexpr std::uint64_t kMarkerBits = 0x3FF199999999999AULL;  // the double 1.1

void PutInt(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// At least one zero byte always ends the field: "Paris" in a width of 128 gives 5 letters and 123
// zeros, and a text of 200 bytes is cut to 127. The width must be at least 1, or width - 1 wraps
// around.
void PutText(std::string& out, const std::string& text, std::size_t width) {
    const std::size_t n = std::min(text.size(), width - 1);
    out.append(text, 0, n);
    out.append(width - n, '\0');
}

// Reads exactly n bytes; false when fewer arrived (the stream is then at its end).
bool Get(std::istream& in, char* buf, std::size_t n, std::size_t* got = nullptr) {
    in.read(buf, static_cast<std::streamsize>(n));
    const std::size_t count = static_cast<std::size_t>(in.gcount());
    if (got) *got = count;
    return count == n;
}

// Builds the value from the highest byte down; 2C 01 00 00 gives 300. The cast to unsigned char
// keeps bytes above 7F from being sign-extended into the higher bits.
std::int32_t IntAt(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<std::int32_t>(v);
}

// The search stops one byte before the field's end, so a field without a terminator yields width -
// 1 characters and never runs into the next field.
std::string TextAt(const char* p, std::size_t width) {
    const std::size_t limit = width - 1;
    const void* nul = std::memchr(p, '\0', limit);
    return std::string(p, nul ? static_cast<const char*>(nul) - p : limit);
}

}  // namespace

const char* QueueStatusText(std::int32_t status) {
    switch (status) {
        case kQueueWaiting: return "waiting";
        case kQueueRunning: return "running";
        case kQueueFinished: return "success";
        case kQueueCanceled: return "canceled";
        default: return "";
    }
}

// The order and widths here must match the offsets ReadQueueFile uses. Each row's item is
// dereferenced, so it must not be null.
std::string QueueFileBytes(const std::vector<QueueFileRow>& rows, bool includeNearby) {
    std::string out;
    out.reserve(8 + rows.size() * kQueueEntryBytes);
    PutInt(out, static_cast<std::uint32_t>(rows.size()));
    for (const QueueFileRow& row : rows) {
        const QueueItem& q = *row.item;
        PutInt(out, static_cast<std::uint32_t>(q.LocationID));
        PutText(out, q.name, 128);
        PutText(out, q.state, 64);
        PutText(out, q.country, 64);
        PutInt(out, static_cast<std::uint32_t>(q.advanceDays));
        PutInt(out, static_cast<std::uint32_t>(q.nights));
        PutInt(out, static_cast<std::uint32_t>(q.status));
        PutText(out, row.statusText, 64);
        PutInt(out, static_cast<std::uint32_t>(q.adults));
        const std::uint64_t marker = kMarkerBits;
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((marker >> (8 * i)) & 0xFF));
        for (std::uint8_t flag : {q.aaa, q.aarp, q.amex, q.corp, q.fullSearch}) out.push_back(static_cast<char>(flag));
    }
    PutInt(out, includeNearby ? 1u : 0u);
    return out;
}

QueueFileContents ReadQueueFile(std::istream& in, std::uint64_t size) {
    QueueFileContents out;
    char head[4];
    if (!Get(in, head, 4)) return out;
    const std::int32_t stored = IntAt(head);
    // However large the count, no more entries than the bytes can hold are looked for.
    const std::uint64_t room = size > 4 ? (size - 4) / kOldQueueEntryBytes : 0;
    // A count of zero or below reads no entries. Dividing by the shorter entry size gives an upper
    // bound for both layouts: a 344-byte file has room for 1 entry, even if its count says
    // 1000000.
    const std::uint64_t count = stored > 0 ? std::min<std::uint64_t>(static_cast<std::uint64_t>(stored), room) : 0;
    out.items.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        char e[kOldQueueEntryBytes];
        if (!Get(in, e, sizeof e)) return out;  // cut short: the trailer is gone with it
        QueueItem q;
        // The offsets are running sums of the widths: 4 + 128 = 132, then 196, 260, 264. Status
        // (268) and its text (272 to 335) are skipped, which puts adults at 336.
        q.LocationID = IntAt(e);
        q.name = TextAt(e + 4, 128);
        q.state = TextAt(e + 132, 64);
        q.country = TextAt(e + 196, 64);
        q.advanceDays = IntAt(e + 260);
        q.nights = IntAt(e + 264);
        q.status = kQueueWaiting;  // the stored status and its text are not kept
        q.adults = IntAt(e + 336);
        char marker[8];
        std::size_t got = 0;
        if (Get(in, marker, 8, &got)) {
            std::uint64_t bits = 0;
            for (int b = 7; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(marker[b]);
            if (bits == kMarkerBits) {
                char flags[5];
                // An entry with a marker but incomplete flags is dropped, since it has not been
                // added to the items yet.
                if (!Get(in, flags, 5)) return out;
                q.aaa = static_cast<std::uint8_t>(flags[0]);
                q.aarp = static_cast<std::uint8_t>(flags[1]);
                q.amex = static_cast<std::uint8_t>(flags[2]);
                q.corp = static_cast<std::uint8_t>(flags[3]);
                q.fullSearch = static_cast<std::uint8_t>(flags[4]);
            } else {
                in.clear();
                in.seekg(-8, std::ios::cur);  // an older entry: those bytes are the next one's
            }
        } else {
            in.clear();  // fewer than 8 bytes: the end of an older file (a trailer read as marker)
        }
        out.items.push_back(std::move(q));
    }
    char tail[4];
    if (Get(in, tail, 4)) out.includeNearby = IntAt(tail);
    return out;
}

bool SaveQueueFileBytes(const std::string& path, const std::vector<QueueFileRow>& rows, bool includeNearby) {
    if (path.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string bytes = QueueFileBytes(rows, includeNearby);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the check after it also catches a write that fails
    // only at that point.
    out.close();
    return !out.fail();
}

bool LoadQueueFileContents(const std::string& path, QueueFileContents& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;  // not a file one can read through (a folder)
    in.seekg(0, std::ios::beg);
    // A file that is cut short still counts as loaded; false is returned only before contents is
    // touched.
    contents = ReadQueueFile(in, static_cast<std::uint64_t>(size));
    return true;
}

}  // namespace rf
