/*
 * Gives site engines shared tools to search a reply, read prices and addresses out of it, fill and
 * post records, build booking pages, send requests, format stay dates and log. Searches start at a
 * TextBlock: its Find methods prefilter on two rare bytes, MarkerIndex finds a set of markers in
 * one pass, and BlockWalker steps from marker to marker over either. Positions are offsets into
 * the whole text, with npos for not found, and returned views point into that text, so it must
 * outlive them. A record starts in NewRecord, gets its rates, subtotal, taxes and booking data,
 * and leaves through RecordPoster, which stops when the search is cancelled. Process-wide state is
 * the marker scan limit (atomic) and the engine clock (behind a mutex).
 */
#include "search/engines/EngineKit.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
// Decides only whether the AVX2 and AVX-512 scans are compiled. BestPairScan asks the CPU at run
// time before it hands one out, so the program still starts on a processor without them.
#define RF_PAIR_SCAN_AVX2 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#include "foundation/FoundationGlobals.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "platform/Heap.h"
#include "search/SiteHosts.h"

namespace rf {

// ---------------------------------------------------------------------------------------------
// TextBlock

namespace {

// How common a byte is in the markup and text of web pages: 0 for the rarest bytes, higher for the
// more common ones.
int ByteFrequency(unsigned char c) {
    // Built on the first call and shared from then on; the language makes that first
    // initialisation thread-safe.
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        // From the least to the most common.
        static const char common[] = "kvbyK0123456789VBYWGUMPHLICSNOFRADT-.,:;_\r\n\t\"=/<>pgwfmucdlhrsnioate ";
        // The rank is the place in the string plus one: 'k' gets 1 and the space, which ends it,
        // gets 68. A byte that is not listed, such as '(' or 'z', keeps 0 and so counts as rarest.
        // The ranks only steer which bytes are tested first; a poor order costs speed, not
        // correctness.
        for (std::size_t i = 0; common[i]; ++i)
            t[static_cast<unsigned char>(common[i])] = static_cast<std::uint8_t>(i + 1);
        return t;
    }();
    return table[c];
}

// memmem, except for short needles ("RD(", ">$", "szARL"): memmem skips little for those, and
// markup repeats their leading bytes every few bytes; a prefilter on the needle's two rarest bytes,
// tested 16 positions at a time, finds them several times faster. It falls back to memmem when it
// keeps meeting false candidates.
const char* FindBytes(const char* text, std::size_t size, const char* needle, std::size_t n) {
    // Besides the plain answers, this keeps size - n below from wrapping around.
    if (n == 0 || n > size) return nullptr;
    if (n == 1) return static_cast<const char*>(std::memchr(text, needle[0], size));
#if defined(__SSE2__)
    constexpr std::size_t kShortNeedle = 6;
    // Longer needles let memmem skip far enough by itself, so the prefilter is kept for two to six
    // bytes.
    if (n > kShortNeedle) return static_cast<const char*>(::memmem(text, size, needle, n));
    std::size_t i1 = 0, i2 = 1;  // the two rarest bytes (i1 < i2)
    {
        // a is the index of the rarest byte so far and b of the runner-up. For "szARL" the ranks
        // are 61, 0, 33, 32 and 25: a settles on the 'z' at 1, b moves from 0 over 2 and 3 to the
        // 'L' at 4, so bytes 1 and 4 are tested.
        std::size_t a = 0, b = 1;
        if (ByteFrequency(needle[b]) < ByteFrequency(needle[a])) std::swap(a, b);
        for (std::size_t i = 2; i < n; ++i) {
            int f = ByteFrequency(needle[i]);
            if (f < ByteFrequency(needle[a])) {
                b = a;
                a = i;
            } else if (f < ByteFrequency(needle[b])) {
                b = i;
            }
        }
        i1 = std::min(a, b);
        i2 = std::max(a, b);
    }
    const __m128i first = _mm_set1_epi8(needle[i1]);
    const __m128i second = _mm_set1_epi8(needle[i2]);
    const char* p = text;
    const char* last = text + (size - n);  // the last place the needle can start
    std::size_t falseCandidates = 0;
    // With p + 15 <= last, the 16 starts tested are all places where the needle fits. The loads
    // stay inside the text too: i2 is at most n - 1, so the last byte read is at most last + n -
    // 1, the final byte of the text.
    while (last - p >= 15) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i1));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i2));
        // Bit k is set when both rare bytes stand where a needle starting at p + k would have
        // them; the bytes between are still unchecked.
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
        while (mask) {
            // Lowest bit first, so the first full match is the earliest one in the text.
            unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(p + k, needle, n) == 0) return p + k;
            ++falseCandidates;
            mask &= mask - 1;
        }
        p += 16;
        // Gives up once there were more than 64 false candidates and more than one per window of
        // 16. After 100 windows, for example, the 101st false candidate ends the loop, and memmem
        // takes over from p.
        if (falseCandidates > 64 && falseCandidates > static_cast<std::size_t>(p - text) / 16) break;
    }
    // Covers the starts the loop left over, or the whole rest after giving up. p is at most last +
    // 1 here, so the length is never negative; at last + 1 it is n - 1, too short for a match.
    return static_cast<const char*>(::memmem(p, static_cast<std::size_t>(last - p) + n, needle, n));
#else
    return static_cast<const char*>(::memmem(text, size, needle, n));
#endif
}

}  // namespace

std::size_t TextBlock::Find(std::string_view needle, std::size_t from) const {
    // `from` at or beyond the end is answered here, which keeps the length passed on below from
    // wrapping. An empty needle counts as not found, so callers that loop on hits cannot spin on
    // it.
    if (needle.empty() || from >= text_.size()) return npos;
    const char* hit = FindBytes(text_.data() + from, text_.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(hit - text_.data()) : npos;
}

// Picks the two rarest bytes of the needle, judged in lower case, for FindNoCaseBytes to test
// first. When fewer than two plain ASCII bytes are at hand, first and second stay npos and the
// search goes the plain way.
NoCaseNeedle::NoCaseNeedle(std::string_view needle) : text(needle) {
    if (needle.size() < 2) return;
    auto rank = [](char c) { return ByteFrequency(static_cast<unsigned char>(FoldLower(c))); };
    for (std::size_t i = 0; i < std::min<std::size_t>(needle.size(), 32); ++i) {
        // Bytes from 0x80 up are passed over, so the two tested bytes are ASCII and setting 0x20
        // is enough to fold their case.
        if (static_cast<unsigned char>(needle[i]) >= 0x80) continue;
        if (first == std::string_view::npos || rank(needle[i]) < rank(needle[first])) {
            // The former rarest byte becomes the runner-up, so one pass yields both.
            second = first;
            first = i;
        } else if (second == std::string_view::npos || rank(needle[i]) < rank(needle[second])) {
            second = i;
        }
    }
    // One usable byte is no pair: first is taken back as well, since FindNoCaseBytes looks at
    // first alone to decide whether there is a prefilter.
    if (second == std::string_view::npos) {
        first = std::string_view::npos;
        return;
    }
    if (second < first) std::swap(first, second);
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // Setting 0x20 maps 'K' (0x4B) and 'k' (0x6B) both to 0x6B. Other characters get mask 0 and
    // must match exactly; with 0x20 a '[' (0x5B) would pass for a '{' (0x7B).
    firstMask = isLetter(needle[first]) ? 0x20 : 0;
    secondMask = isLetter(needle[second]) ? 0x20 : 0;
    firstByte = static_cast<char>(needle[first] | firstMask);
    secondByte = static_cast<char>(needle[second] | secondMask);
}

namespace {

// rf::FindNoCase's result, found faster: the prefilter of the prepared needle (two of its rarer
// plain ASCII bytes, a letter compared in both cases: its byte with 0x20 set) tested 16 positions
// at a time, then the whole needle compared without regard to case. Needles without a prefilter go
// the plain way.
std::size_t FindNoCaseBytes(std::string_view text, const NoCaseNeedle& needle, std::size_t from) {
#if defined(__SSE2__)
    const std::size_t n = needle.text.size();
    // Both callers have checked that `from` lies inside the text, so the subtraction does not
    // wrap.
    if (needle.first != std::string_view::npos && n <= text.size() - from) {
        const __m128i m1 = _mm_set1_epi8(needle.firstMask), t1 = _mm_set1_epi8(needle.firstByte);
        const __m128i m2 = _mm_set1_epi8(needle.secondMask), t2 = _mm_set1_epi8(needle.secondByte);
        const std::size_t i1 = needle.first, i2 = needle.second;
        const char* base = text.data();
        const char* p = base + from;
        const char* last = base + (text.size() - n);  // the last place the needle can start
        // The same bound as in FindBytes: 16 valid starts, and no load beyond the text's end.
        while (last - p >= 15) {
            const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i1)), m1);
            const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i2)), m2);
            unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, t1), _mm_cmpeq_epi8(b, t2))));
            while (mask) {
                const unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
                // The masks only narrow the candidates; this comparison decides. The result counts
                // from the start of the text, not from `from`.
                if (EqualsNoCase(std::string_view(p + k, n), needle.text)) return static_cast<std::size_t>(p + k - base);
                mask &= mask - 1;
            }
            p += 16;
        }
        // Fewer than 16 starts are left; the plain search takes them from p on, so none is skipped
        // and none is tested twice.
        return rf::FindNoCase(text, needle.text, static_cast<std::size_t>(p - base));
    }
#endif
    return rf::FindNoCase(text, needle.text, from);
}

}  // namespace

std::size_t TextBlock::FindNoCase(const NoCaseNeedle& needle, std::size_t from) const {
    if (needle.text.empty() || from >= text_.size()) return npos;
    return FindNoCaseBytes(text_, needle, from);
}

// Prepares the needle on each call. Code that looks for the same text again and again, as
// BackwardFinderNoCase does, is better off keeping a NoCaseNeedle and using the other overload.
std::size_t TextBlock::FindNoCase(std::string_view needle, std::size_t from) const {
    if (needle.empty() || from >= text_.size()) return npos;
    return FindNoCaseBytes(text_, NoCaseNeedle(needle), from);
}

std::size_t TextBlock::FindChar(char c, std::size_t from) const {
    if (from >= text_.size()) return npos;
    return text_.find(c, from);
}

// The last occurrence that starts before `before`; it may reach beyond it. In "abcabc" a search
// for "abc" before 4 gives 3, although that hit ends at 6. A `before` beyond the end means the
// whole text.
std::size_t TextBlock::FindBack(std::string_view needle, std::size_t before) const {
    if (needle.empty() || before == 0 || text_.empty()) return npos;
    return text_.rfind(needle, std::min(before, text_.size()) - 1);
}

std::size_t TextBlock::FindBackNoCase(std::string_view needle, std::size_t before) const {
    if (needle.empty() || needle.size() > text_.size() || before == 0) return npos;
    // Starts at the last place that is both before `before` and leaves room for the needle; the
    // checks above keep both subtractions from wrapping.
    std::size_t p = std::min(before - 1, text_.size() - needle.size());
    const char first = FoldLower(needle[0]);
    for (;; --p) {
        if (FoldLower(text_[p]) == first && EqualsNoCase(text_.substr(p, needle.size()), needle)) return p;
        // Tested before the decrement, since p is unsigned and would wrap below zero.
        if (p == 0) return npos;
    }
}

// Out-of-range or reversed bounds give an empty view and `to` is cut at the end, so npos can be
// passed as `to` for the rest of the text.
std::string_view TextBlock::Slice(std::size_t from, std::size_t to) const {
    if (from >= text_.size() || to <= from) return {};
    return text_.substr(from, std::min(to, text_.size()) - from);
}

// nullopt means that `end` does not follow (or is empty), while an empty view means it stands
// right at `from`. The end marker is not part of the result.
std::optional<std::string_view> TextBlock::UpTo(std::size_t from, std::string_view end) const {
    if (from > text_.size()) return std::nullopt;
    std::size_t e = Find(end, from);
    if (e == npos) return std::nullopt;
    return text_.substr(from, e - from);
}

// The search for `end` begins behind `start`, so the two markers cannot overlap, even when they
// are the same text.
std::optional<std::string_view> TextBlock::Between(std::string_view start, std::string_view end,
                                                   std::size_t from) const {
    std::size_t s = Find(start, from);
    if (s == npos) return std::nullopt;
    return UpTo(s + start.size(), end);
}

// Like UpTo, but with the end marker included in the result.
std::optional<std::string_view> TextBlock::Through(std::size_t from, std::string_view end) const {
    if (from > text_.size()) return std::nullopt;
    std::size_t e = Find(end, from);
    if (e == npos) return std::nullopt;
    return text_.substr(from, e + end.size() - from);
}

// Gives what FindBackNoCase gives, but for rising values of `before` it walks the text once in
// all. last_ is the latest hit already passed and next_ the first one not yet passed; each call
// moves them on to the new point.
std::size_t BackwardFinderNoCase::FindBefore(std::size_t before) {
    // A step backwards cannot use the state, which has passed that point. It is answered by a
    // search of its own and leaves the state as it was.
    if (started_ && before < point_) return text_.FindBackNoCase(needle_.text, before);
    if (!started_) {
        started_ = true;
        next_ = text_.FindNoCase(needle_, 0);
    }
    point_ = before;
    while (next_ != TextBlock::npos && next_ < before) {
        last_ = next_;
        // One byte further, not a needle's length, so overlapping hits count as they do in a
        // backward search.
        next_ = text_.FindNoCase(needle_, next_ + 1);
    }
    return last_;
}

std::size_t ForwardFinder::Find(std::size_t from) {
    // An earlier answer holds for each start between where that search began and the hit it found.
    // If a search from 10 found 50, one from 30 is 50 as well, while one from 51 has to search
    // again. If nothing was found, nothing will be from any later start.
    if (searched_ && from >= searchedFrom_ && (found_ == TextBlock::npos || from <= found_)) return found_;
    searched_ = true;
    searchedFrom_ = from;
    found_ = text_.Find(needle_, from);
    return found_;
}

// ---------------------------------------------------------------------------------------------
// MarkerIndex
//
// The pass looks at every position for one byte pair of each marker, chosen among the marker's
// adjacent pairs as the one that a sample of the text holds least often; markers that hold the
// same rare pair share it. Up to eight pairs are tested 32 positions at a time with the nibble
// tables of a shuffle (bit k of a position's result is set when the two bytes there are pair k),
// sixteen with a second set of tables, and only the rare positions that match a pair are compared
// with its markers. Markers beyond sixteen pairs, markers of one byte, and machines without AVX2
// fall back to a search per marker. With AVX-512 up to eight pairs run 64 positions at a time.

namespace {

constexpr std::size_t kMaxPairFilters = 16;  // two sets of eight, when a page has more markers

// One byte pair that the scan tests, with the markers that contain it. A pair seen at q puts the
// start of a member's marker at q - offset.
struct PairFilter {
    unsigned char first = 0, second = 0;
    struct Member {
        std::size_t marker;
        std::size_t offset;  // where the pair stands in the marker
    };
    std::vector<Member> members;
};

// Folds the 65536 possible pairs into 4096 slots; the final mask must fit the size of the counts
// array. Pairs that share a slot add up and look more common than they are, which can lead to a
// slower choice but not to a missed marker.
unsigned PairSlot(unsigned char a, unsigned char b) {
    return (((static_cast<unsigned>(a) << 8) | b) * 40503u >> 4) & 4095u;
}

// How often each byte pair (hashed into 4096 slots) occurs in a sample of the text: the whole text
// when it is small, else 16 slices of 512 bytes spread over it.
void SamplePairs(std::string_view text, std::array<std::uint16_t, 4096>& counts) {
    counts.fill(0);
    constexpr std::size_t kSlices = 16, kSlice = 512;
    auto count = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i + 1 < to; ++i) {
            std::uint16_t& c =
                counts[PairSlot(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]))];
            if (c < 0xFFFF) ++c;
        }
    };
    // Up to 8192 bytes the text is counted whole.
    if (text.size() <= kSlices * kSlice) {
        count(0, text.size());
        return;
    }
    // Here the text is longer than 8192 bytes, so the step is at least 512: slices do not overlap
    // and the last one ends inside the text. At 16384 bytes the step is 1024, and the last slice
    // runs from 15360 to 15872.
    const std::size_t step = text.size() / kSlices;
    for (std::size_t k = 0; k < kSlices; ++k) count(k * step, k * step + kSlice);
}

// Each marker's pair; `single` receives the markers searched one by one.
std::vector<PairFilter> ChoosePairFilters(const std::vector<std::string_view>& markers,
                                          const std::array<std::uint16_t, 4096>& counts,
                                          std::vector<std::size_t>& single, std::size_t maxFilters) {
    std::vector<PairFilter> filters;
    auto countOf = [&](unsigned char a, unsigned char b) { return counts[PairSlot(a, b)]; };
    for (std::size_t m = 0; m < markers.size(); ++m) {
        std::string_view text = markers[m];
        if (text.empty()) continue;  // never found
        // A single byte holds no pair, so such a marker is searched on its own.
        if (text.size() < 2) {
            single.push_back(m);
            continue;
        }
        std::size_t best = 0;
        long bestScore = -1;
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
            // The sampled count decides and the byte ranks break ties: two ranks add up to at most
            // 136, well below 1024. A pair seen once with the two commonest bytes scores 1160 and
            // still beats a pair of rank 0 seen twice, at 2048.
            long score = static_cast<long>(countOf(a, b)) * 1024 + ByteFrequency(a) + ByteFrequency(b);
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
        const auto bestCount =
            countOf(static_cast<unsigned char>(text[best]), static_cast<unsigned char>(text[best + 1]));
        bool placed = false;
        for (PairFilter& f : filters) {  // a pair already tested that is about as rare
            const char pair[2] = {static_cast<char>(f.first), static_cast<char>(f.second)};
            std::size_t at = text.find(std::string_view(pair, 2));
            // Sharing a filter saves one of the few places, so a slightly commoner pair is
            // accepted: if this marker's own best pair was sampled 3 times, a pair already chosen
            // may have up to 7.
            if (at != std::string_view::npos && countOf(f.first, f.second) <= bestCount + 4) {
                f.members.push_back({m, at});
                placed = true;
                break;
            }
        }
        if (placed) continue;
        // The tables have no place for another pair; the marker is still found, by a search of its
        // own.
        if (filters.size() == maxFilters) {
            single.push_back(m);
            continue;
        }
        PairFilter f;
        f.first = static_cast<unsigned char>(text[best]);
        f.second = static_cast<unsigned char>(text[best + 1]);
        f.members.push_back({m, best});
        filters.push_back(std::move(f));
    }
    return filters;
}

// The nibble tables of the filters from `first` on (eight at the most): bit k of an entry stands for
// filter first + k.
struct PairTables {
    // Each byte is split into two halves of four bits. A filter for '<' (0x3C) and 'a' (0x61) sets
    // its bit in lo1[12], hi1[3], lo2[1] and hi2[6]. As a bit belongs to one filter, it survives
    // the AND of the four look-ups only when both bytes are exactly that pair. The alignment is
    // what the aligned loads of the scans need.
    alignas(16) std::uint8_t lo1[16] = {}, hi1[16] = {}, lo2[16] = {}, hi2[16] = {};
    explicit PairTables(const std::vector<PairFilter>& all, std::size_t first = 0) {
        // The bounds are clamped, so a second set built from filter 8 on is empty when there are
        // eight or fewer: its tables stay zero and match nothing.
        const std::vector<PairFilter> filters(all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())),
                                              all.begin() + static_cast<std::ptrdiff_t>(std::min(first + 8, all.size())));
        for (std::size_t k = 0; k < filters.size(); ++k) {
            const auto bit = static_cast<std::uint8_t>(1u << k);
            lo1[filters[k].first & 15] |= bit;
            hi1[filters[k].first >> 4] |= bit;
            lo2[filters[k].second & 15] |= bit;
            hi2[filters[k].second >> 4] |= bit;
        }
    }
    // The look-up for one position, used by the tail scan. It reads p[0] and p[1], so both must
    // lie in the text.
    unsigned At(const unsigned char* p) const {
        return lo1[p[0] & 15] & hi1[p[0] >> 4] & lo2[p[1] & 15] & hi2[p[1] >> 4];
    }
};

// Whether n bytes at a and b are the same: markers are short, and most candidates differ in their
// first eight bytes, which one load each decides.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        // memcpy makes the eight-byte loads valid at any alignment.
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        return x == y && std::memcmp(a + 8, b + 8, n - 8) == 0;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Compares the markers of the pairs in `bits`, found at position q, and records the ones that occur.
void RecordPairHits(std::string_view text, std::size_t q, unsigned bits, const std::vector<PairFilter>& filters,
                    const std::vector<std::string_view>& markers, std::vector<std::vector<std::uint32_t>>& hits) {
    while (bits) {
        const auto k = static_cast<std::size_t>(__builtin_ctz(bits));
        bits &= bits - 1;
        // A marker is a member of one filter, at one offset, so each occurrence is recorded once.
        // Positions come in rising order, so each marker's hits do too; MarkerIndex::Find relies
        // on that for its binary search.
        for (const PairFilter::Member& m : filters[k].members) {
            // The pair stands too near the start of the text for the marker to begin before it.
            if (q < m.offset) continue;
            const std::size_t start = q - m.offset;
            std::string_view marker = markers[m.marker];
            // The pair is just two bytes of the marker, so the rest is compared here, against the
            // whole text: a marker that crosses a window's edge is found as well. start is at most
            // q, which keeps the subtraction from wrapping.
            if (marker.size() <= text.size() - start && SameBytes(text.data() + start, marker.data(), marker.size()))
                hits[m.marker].push_back(static_cast<std::uint32_t>(start));
        }
    }
}

// The hits of one window of the scan: the positions (from p) set in `where`, whose pairs are in bits[].
void RecordWindowHits(std::string_view text, std::size_t p, std::uint64_t where, const std::uint8_t* bits,
                      const std::vector<PairFilter>& filters, const std::vector<std::string_view>& markers,
                      std::vector<std::vector<std::uint32_t>>& hits, const std::uint8_t* highBits = nullptr) {
    while (where) {
        const auto j = static_cast<std::size_t>(__builtin_ctzll(where));
        where &= where - 1;
        // The second set's result moves up by eight bits, so that bit k is filter k across both
        // sets.
        const unsigned b = bits[j] | (highBits ? static_cast<unsigned>(highBits[j]) << 8 : 0u);
        RecordPairHits(text, p + j, b, filters, markers, hits);
    }
}

// The positions from p that are left after the last whole window, one at a time.
void ScanPairsTail(std::string_view text, std::size_t p, const PairTables& t, const std::vector<PairFilter>& filters,
                   const std::vector<std::string_view>& markers, std::vector<std::vector<std::uint32_t>>& hits,
                   const PairTables* high = nullptr) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    // Stops one short of the end: the last byte starts no pair, and a marker with a filter has at
    // least two bytes.
    for (; p + 1 < text.size(); ++p)
        if (unsigned bits = t.At(data + p) | (high ? high->At(data + p) << 8 : 0u))
            RecordPairHits(text, p, bits, filters, markers, hits);
}

#if defined(RF_PAIR_SCAN_AVX2)
// Every pair position of the text, 32 at a time: eight filters, or with kWide up to sixteen (the
// eight of each of two sets of tables).
template <bool kWide>
__attribute__((target("avx2"))) void ScanPairsAvx2Of(std::string_view text, const std::vector<PairFilter>& filters,
                                                     const std::vector<std::string_view>& markers,
                                                     std::vector<std::vector<std::uint32_t>>& hits) {
    const PairTables t(filters, 0), u(filters, 8);
// A shuffle looks up within its own 128-bit lane, so each 16-byte table is repeated in both lanes.
#define RF_PAIR_TABLE(p) _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)))
    const __m256i lo1 = RF_PAIR_TABLE(t.lo1), hi1 = RF_PAIR_TABLE(t.hi1);
    const __m256i lo2 = RF_PAIR_TABLE(t.lo2), hi2 = RF_PAIR_TABLE(t.hi2);
    const __m256i ulo1 = RF_PAIR_TABLE(u.lo1), uhi1 = RF_PAIR_TABLE(u.hi1);
    const __m256i ulo2 = RF_PAIR_TABLE(u.lo2), uhi2 = RF_PAIR_TABLE(u.hi2);
#undef RF_PAIR_TABLE
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t p = 0;
    // The second load starts one byte further on, so a window of 32 positions needs 33 bytes.
    for (; p + 33 <= size; p += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + 1));
        // There is no shift of single bytes, so 16-bit units are shifted and the mask clears what
        // came in from the neighbour. The mask also keeps the top bit clear, which would make the
        // shuffle return zero.
        const __m256i alo = _mm256_and_si256(a, nibble), ahi = _mm256_and_si256(_mm256_srli_epi16(a, 4), nibble);
        const __m256i blo = _mm256_and_si256(b, nibble), bhi = _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble);
        const __m256i m = _mm256_and_si256(
            _mm256_and_si256(_mm256_shuffle_epi8(lo1, alo), _mm256_shuffle_epi8(hi1, ahi)),
            _mm256_and_si256(_mm256_shuffle_epi8(lo2, blo), _mm256_shuffle_epi8(hi2, bhi)));
        __m256i n = _mm256_setzero_si256();
        if constexpr (kWide)
            n = _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(ulo1, alo), _mm256_shuffle_epi8(uhi1, ahi)),
                                 _mm256_and_si256(_mm256_shuffle_epi8(ulo2, blo), _mm256_shuffle_epi8(uhi2, bhi)));
        const __m256i any = kWide ? _mm256_or_si256(m, n) : m;
        // The chosen pairs are rare, so a typical window ends here without its results being
        // stored.
        if (_mm256_testz_si256(any, any)) continue;
        alignas(32) std::uint8_t bits[32], highBits[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bits), m);
        if constexpr (kWide) _mm256_store_si256(reinterpret_cast<__m256i*>(highBits), n);
        // The comparison marks the positions that match no pair, so it is inverted. It is done on
        // a 32-bit unsigned value: the upper half of the 64-bit set passed on stays zero.
        const auto where =
            ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, _mm256_setzero_si256())));
        RecordWindowHits(text, p, where, bits, filters, markers, hits, kWide ? highBits : nullptr);
    }
    // At most 32 bytes are left. Their pairs are tested with the same tables, so the tail finds
    // what a full window would.
    ScanPairsTail(text, p, t, filters, markers, hits, kWide ? &u : nullptr);
}
// A plain name for each form of the template, with the signature of PairScan, so that BestPairScan
// can return either.
void ScanPairsAvx2(std::string_view text, const std::vector<PairFilter>& filters,
                   const std::vector<std::string_view>& markers, std::vector<std::vector<std::uint32_t>>& hits) {
    ScanPairsAvx2Of<false>(text, filters, markers, hits);
}
void ScanPairsAvx2Wide(std::string_view text, const std::vector<PairFilter>& filters,
                       const std::vector<std::string_view>& markers, std::vector<std::vector<std::uint32_t>>& hits) {
    ScanPairsAvx2Of<true>(text, filters, markers, hits);
}

// The same, 64 positions at a time.
__attribute__((target("avx512f,avx512bw"))) void ScanPairsAvx512(std::string_view text,
                                                                 const std::vector<PairFilter>& filters,
                                                                 const std::vector<std::string_view>& markers,
                                                                 std::vector<std::vector<std::uint32_t>>& hits) {
    const PairTables t(filters);
    alignas(64) std::uint8_t wide[4][64];  // each table once per 128-bit lane
    for (int lane = 0; lane < 4; ++lane) {
        std::memcpy(wide[0] + 16 * lane, t.lo1, 16);
        std::memcpy(wide[1] + 16 * lane, t.hi1, 16);
        std::memcpy(wide[2] + 16 * lane, t.lo2, 16);
        std::memcpy(wide[3] + 16 * lane, t.hi2, 16);
    }
    const __m512i lo1 = _mm512_load_si512(wide[0]), hi1 = _mm512_load_si512(wide[1]);
    const __m512i lo2 = _mm512_load_si512(wide[2]), hi2 = _mm512_load_si512(wide[3]);
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t p = 0;
    // 65 bytes for 64 positions, again because of the second load one byte further on.
    for (; p + 65 <= size; p += 64) {
        const __m512i a = _mm512_loadu_si512(data + p);
        const __m512i b = _mm512_loadu_si512(data + p + 1);
        // The constant 0x80 makes the three-way operation an AND of its inputs; the fourth look-up
        // is added with a plain AND.
        const __m512i m = _mm512_and_si512(
            _mm512_ternarylogic_epi64(_mm512_shuffle_epi8(lo1, _mm512_and_si512(a, nibble)),
                                      _mm512_shuffle_epi8(hi1, _mm512_and_si512(_mm512_srli_epi16(a, 4), nibble)),
                                      _mm512_shuffle_epi8(lo2, _mm512_and_si512(b, nibble)), 0x80),
            _mm512_shuffle_epi8(hi2, _mm512_and_si512(_mm512_srli_epi16(b, 4), nibble)));
        // One bit for each byte of m that is not zero, that is, for each position where at least
        // one pair matched.
        const std::uint64_t where = _mm512_test_epi8_mask(m, m);
        if (!where) continue;
        alignas(64) std::uint8_t bits[64];
        _mm512_store_si512(bits, m);
        RecordWindowHits(text, p, where, bits, filters, markers, hits);
    }
    ScanPairsTail(text, p, t, filters, markers, hits);
}
#endif

// The widest pair scan the machine runs (and MarkerScanLimit allows); null for none.
std::atomic<int> g_markerScanLimit{2};
using PairScan = void (*)(std::string_view, const std::vector<PairFilter>&, const std::vector<std::string_view>&,
                          std::vector<std::vector<std::uint32_t>>&);
// The widest scan for this many filters: AVX-512 takes eight, AVX2 sixteen.
PairScan BestPairScan(std::size_t filters) {
#if defined(RF_PAIR_SCAN_AVX2)
    // The processor is asked once. The limit is read on every call, so a change takes effect on
    // the next index that is built.
    static const bool avx512 = __builtin_cpu_supports("avx512bw"), avx2 = __builtin_cpu_supports("avx2");
    const int limit = g_markerScanLimit.load(std::memory_order_relaxed);
    // A limit of 2 allows AVX-512, 1 allows AVX2 at most, and 0 turns both off.
    if (avx512 && limit >= 2 && filters <= 8) return ScanPairsAvx512;
    if (avx2 && limit >= 1) return filters <= 8 ? ScanPairsAvx2 : ScanPairsAvx2Wide;
#endif
    (void)filters;
    // Null sends MarkerIndex to one search per marker, which finds the same hits more slowly.
    return nullptr;
}

}  // namespace

// Returns the limit that was in force, so a caller can put it back. Indexes already built keep
// their hits.
int SetMarkerScanLimit(int widest) { return g_markerScanLimit.exchange(widest); }

// Does the searching up front: after this, hits_ holds the positions of each marker in rising
// order and Find only looks them up. The markers are kept as views, so their text must outlive the
// index.
MarkerIndex::MarkerIndex(TextBlock text, const std::string_view* markers, std::size_t count)
    : text_(text), markers_(markers, markers + count), hits_(count), cursors_(count, 0) {
    // Positions are stored in 32 bits. For a larger text nothing is listed, and Find searches the
    // text directly.
    if (text_.Size() > 0xFFFFFFFFu) {
        direct_ = true;
        return;
    }
    std::vector<std::size_t> single;
    std::vector<PairFilter> filters;
    // Asking for zero filters tells whether the machine has a pair scan at all; sampling and
    // choosing pairs would be wasted without one.
    if (BestPairScan(0)) {
        std::array<std::uint16_t, 4096> counts;
        SamplePairs(text_.Text(), counts);
        // Sixteen filters are offered only where a scan for sixteen exists; more filters than the
        // chosen scan can test would leave markers unfound.
        filters = ChoosePairFilters(markers_, counts, single, BestPairScan(kMaxPairFilters) ? kMaxPairFilters : 8);
        if (PairScan scan = BestPairScan(filters.size()); scan && !filters.empty()) scan(text_.Text(), filters, markers_, hits_);
    } else {
        for (std::size_t m = 0; m < markers_.size(); ++m) single.push_back(m);
    }
    for (std::size_t m : single) {
        // Goes on one byte after each hit, so overlapping occurrences are listed just as the pair
        // scan lists them.
        for (std::size_t p = text_.Find(markers_[m]); p != TextBlock::npos; p = text_.Find(markers_[m], p + 1))
            hits_[m].push_back(static_cast<std::uint32_t>(p));
    }
}

// The first occurrence at or after `from` that ends by `to`. The method is const but moves
// cursors_, so one index must not be searched by two threads at once.
std::size_t MarkerIndex::Find(std::size_t marker, std::size_t from, std::size_t to) const {
    if (marker >= markers_.size()) return npos;
    const std::string_view m = markers_[marker];
    to = std::min(to, text_.Size());
    if (m.empty() || from >= to || m.size() > to - from) return npos;
    // Cutting the text at `to` first makes the direct search keep the same rule about the end.
    if (direct_) return text_.Sub(0, to).Find(m, from);
    // The first hit at or after `from`, searched from where the last search of this marker ended:
    // engines read forward, so that is a step or two.
    const std::vector<std::uint32_t>& h = hits_[marker];
    const auto before = [](std::uint32_t hit, std::size_t f) { return hit < f; };
    std::size_t i = std::min(cursors_[marker], h.size());
    // The hit before the cursor still qualifies, so this search goes further back than the last
    // one: the first i hits are searched by halving.
    if (i > 0 && h[i - 1] >= from) {
        i = static_cast<std::size_t>(
            std::lower_bound(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(i), from, before) - h.begin());
    } else {
        // Forward, up to four hits are stepped over one by one, and only a longer jump pays for
        // the binary search.
        for (int step = 0; step < 4 && i < h.size() && h[i] < from; ++step) ++i;
        if (i < h.size() && h[i] < from)
            i = static_cast<std::size_t>(
                std::lower_bound(h.begin() + static_cast<std::ptrdiff_t>(i), h.end(), from, before) - h.begin());
    }
    cursors_[marker] = i;
    // Later hits of the same marker start further on and are equally long, so when this one does
    // not fit before `to`, none does.
    if (i == h.size() || h[i] + m.size() > to) return npos;
    return h[i];
}

// The earliest of the markers, with its length and its place in the list. When two start at the
// same position the one listed first wins, so a longer marker has to be listed before one that it
// begins with.
MarkerHit FindFirstOf(const TextBlock& text, std::initializer_list<std::string_view> markers, std::size_t from) {
    MarkerHit best;
    int i = 0;
    for (std::string_view m : markers) {
        std::size_t p = text.Find(m, from);
        if (p != TextBlock::npos && (!best.Found() || p < best.pos)) best = {p, m.size(), i};
        ++i;
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// TextCursor

TextCursor::TextCursor(TextBlock text, std::size_t pos) : text_(text), pos_(pos), ok_(pos <= text.Size()) {}

// A marker that is not found leaves the position alone and marks the cursor as failed. The other
// moves and reads then do nothing, so a chain of them can be checked once, at its end.
TextCursor& TextCursor::MoveTo(std::string_view marker, bool past) {
    if (!ok_) return *this;
    std::size_t p = text_.Find(marker, pos_);
    if (p == TextBlock::npos) {
        ok_ = false;
    } else {
        pos_ = past ? p + marker.size() : p;
    }
    return *this;
}

TextCursor& TextCursor::Advance(std::size_t n) {
    if (!ok_) return *this;
    // While the cursor is good, pos_ is at most the text's size, so the subtraction does not wrap.
    // Advancing exactly to the end is allowed.
    if (n > text_.Size() - pos_) {
        ok_ = false;
    } else {
        pos_ += n;
    }
    return *this;
}

// Reaching the end of the text is no failure here; the next read or search finds that out.
TextCursor& TextCursor::SkipWhitespace() {
    if (!ok_) return *this;
    while (pos_ < text_.Size()) {
        char c = text_.At(pos_);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
        ++pos_;
    }
    return *this;
}

// Stops in front of `end`, which a following MoveTo has to pass. An empty result can mean empty
// text or a missing end; only the cursor's state tells them apart.
std::string_view TextCursor::ReadUpTo(std::string_view end) {
    if (!ok_) return {};
    std::size_t e = text_.Find(end, pos_);
    if (e == TextBlock::npos) {
        ok_ = false;
        return {};
    }
    std::string_view out = text_.Slice(pos_, e);
    pos_ = e;
    return out;
}

// ---------------------------------------------------------------------------------------------
// BlockWalker

BlockWalker::BlockWalker(TextBlock text, std::initializer_list<std::string_view> markers)
    : text_(text), markers_(markers) {
    // Each marker gets a ForwardFinder of its own, which remembers its next hit: a rare marker is
    // not searched to the end of the text again for each block.
    for (std::string_view m : markers_) finders_.emplace_back(text_, m);
}

// The walk over an index uses its stored hits instead of finders. The index is held by pointer and
// must outlive the walker.
BlockWalker::BlockWalker(const MarkerIndex& index, std::initializer_list<std::size_t> markers)
    : text_(index.Text()), index_(&index), indexMarkers_(markers) {
    for (std::size_t m : indexMarkers_) markers_.push_back(index.Marker(m));
}

BlockWalker::BlockWalker(const MarkerIndex& index, std::initializer_list<MarkerId> markers)
    : text_(index.Text()), index_(&index) {
    for (MarkerId m : markers) {
        indexMarkers_.push_back(m.index);
        markers_.push_back(index.Marker(m.index));
    }
}

// The nearest of the markers at or after `from`; on a tie the one listed first wins.
MarkerHit BlockWalker::FindFrom(std::size_t from) {
    MarkerHit best;
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        std::size_t p = index_ ? index_->Find(indexMarkers_[i], from) : finders_[i].Find(from);
        if (p != TextBlock::npos && (!best.Found() || p < best.pos))
            best = {p, markers_[i].size(), static_cast<int>(i)};
    }
    return best;
}

bool BlockWalker::Next() {
    if (!started_) {
        started_ = true;
        hit_ = FindFrom(0);
    } else {
        // Once the markers have run out, further calls keep returning false instead of starting
        // over.
        if (!hit_.Found()) return false;
        // From the current block's last byte, but always beyond its start, so the walk moves on.
        std::size_t from = std::max(end_ > 0 ? end_ - 1 : 0, hit_.pos + 1);
        hit_ = FindFrom(from);
    }
    if (!hit_.Found()) return false;
    // A block runs from its marker to the end that BlockEndAt works out from the next marker's
    // position (npos after the last one) and the text's size.
    end_ = BlockEndAt(FindFrom(hit_.pos + 1).pos, text_.Size());
    // A block may be empty but never ends before it starts.
    if (end_ < hit_.pos) end_ = hit_.pos;
    return true;
}

// Moves the current block's end on to the first marker at or after `pos`, so markers before that
// count as part of the block. The following Next goes on from the new end, so this has to be
// called before it.
void BlockWalker::EndAfter(std::size_t pos) {
    if (!hit_.Found()) return;
    end_ = std::max(BlockEndAt(FindFrom(std::max(pos, hit_.pos + 1)).pos, text_.Size()), hit_.pos);
}

std::string_view HotelMarkerOf(const SiteSearchContext& ctx, std::string_view builtIn) {
    std::string_view separator = ctx.szSearchSeparator;
    // A separator of fewer than two characters counts as not set. The view points into the context
    // or into builtIn, whichever was chosen.
    return separator.size() >= 2 ? separator : builtIn;
}

// Asks and records in one step: the first call for a request returns false and stores it, each
// later one returns true. So it is to be called once per request, before sending; asking twice
// would stop the request itself.
bool PageRepeatGuard::Sent(std::string_view verb, std::string_view path, std::string_view body) {
    std::string request;
    request.reserve(verb.size() + path.size() + body.size() + 2);
    // The line breaks keep the parts apart: without them the verb "GE" with path "T/x" would look
    // the same as "GET" with "/x".
    request.append(verb).append(1, '\n').append(path).append(1, '\n').append(body);
    if (std::find(sent_.begin(), sent_.end(), request) != sent_.end()) return true;
    sent_.push_back(std::move(request));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Element texts of XML replies

namespace {

// The content from `from` up to `end` with the CDATA markers removed.
std::string ElementContent(std::string_view text, std::size_t from, std::size_t end) {
    std::string content(text.substr(from, end - from));
    if (content.find("<![CDATA[") != std::string::npos) ReplaceAll(content, "<![CDATA[", "");
    if (content.find("]]>") != std::string::npos) ReplaceAll(content, "]]>", "");
    return content;
}

}  // namespace

std::string ElementText(const TextBlock& text, std::string_view tag, std::size_t from) {
    // The longest text built below is the tag plus three characters, 123 at this limit, so the
    // buffers of 128 hold it.
    if (tag.empty() || tag.size() > 120) return std::string();
    char open[128], close[128];
    open[0] = '<';
    std::memcpy(open + 1, tag.data(), tag.size());
    close[0] = '<';
    close[1] = '/';
    std::memcpy(close + 2, tag.data(), tag.size());
    close[tag.size() + 2] = '>';
    // The opening tag is matched without its '>', so it may carry attributes; the content begins
    // after the next '>'.
    const std::string_view openTag(open, tag.size() + 1), closeTag(close, tag.size() + 3);
    const std::size_t at = text.Find(openTag, from);
    if (at == TextBlock::npos) return std::string();
    const std::size_t gt = text.FindChar('>', at + openTag.size());
    if (gt == TextBlock::npos) return std::string();
    std::size_t end = text.Find(closeTag, gt + 1);
    // Without its end tag the element's text is taken to stop at the next tag of any kind.
    if (end == TextBlock::npos) end = text.FindChar('<', gt + 1);
    if (end == TextBlock::npos) return std::string();
    return ElementContent(text.Text(), gt + 1, end);
}

// The same steps over an index. The open marker must be the tag without its '>', as it is searched
// for behind the marker, and the close marker the complete end tag. Nothing at or beyond `to` is
// read.
std::string ElementText(const MarkerIndex& index, MarkerId open, MarkerId close, std::size_t from, std::size_t to) {
    const TextBlock text = index.Text().Sub(0, to);
    const std::size_t at = index.Find(open, from, to);
    if (at == MarkerIndex::npos) return std::string();
    const std::size_t gt = text.FindChar('>', at + index.Marker(open.index).size());
    if (gt == TextBlock::npos) return std::string();
    std::size_t end = index.Find(close, gt + 1, to);
    if (end == MarkerIndex::npos) end = text.FindChar('<', gt + 1);
    if (end == TextBlock::npos) return std::string();
    return ElementContent(text.Text(), gt + 1, end);
}

// For an end tag that is not among the index's markers. In the usual case, plain text followed
// directly by its end tag, one search for '<' is enough.
std::string ElementText(const MarkerIndex& index, MarkerId open, std::string_view close, std::size_t from,
                        std::size_t to) {
    const TextBlock text = index.Text().Sub(0, to);
    const std::size_t at = index.Find(open, from, to);
    if (at == MarkerIndex::npos) return std::string();
    const std::size_t gt = text.FindChar('>', at + index.Marker(open.index).size());
    if (gt == TextBlock::npos) return std::string();
    // The end tag begins with '<': when the text's first '<' does not begin it (CDATA, an inner
    // element), it is searched on from there.
    const std::size_t lt = text.FindChar('<', gt + 1);
    std::size_t end = lt;
    if (lt != TextBlock::npos && text.Slice(lt, lt + close.size()) != close) {
        end = text.Find(close, lt + 1);
        // Without an end tag this falls back to the first '<', as the other two forms do.
        if (end == TextBlock::npos) end = lt;
    }
    if (end == TextBlock::npos) return std::string();
    return ElementContent(text.Text(), gt + 1, end);
}

// ---------------------------------------------------------------------------------------------
// Text fixes

std::string RemoveChars(std::string_view text, std::string_view chars) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (chars.find(c) == std::string_view::npos) out += c;
    return out;
}

// The numeric form goes first, so a doubly encoded "&#38;amp;" turns into "&amp;" and then into
// "&".
std::string DecodeNameEntities(std::string_view text) {
    std::string out(text);
    ReplaceAll(out, "&#38;", "&");
    ReplaceAll(out, "&amp;", "&");
    return out;
}

// A bare '&' is replaced only between blanks, so "A&B" stays as it is, while "A &amp; B" becomes
// "A and B" through the encoded form.
std::string FixStreetText(std::string_view text) {
    std::string out(text);
    ReplaceAll(out, " & ", " and ");
    ReplaceAll(out, "&amp;", "and");
    ReplaceAll(out, "&#38;", "and");
    return out;
}

void ReplaceInPage(std::string& text, std::string_view from, std::string_view to) {
    const TextBlock t(text);
    std::size_t hit = t.Find(from);
    if (hit == TextBlock::npos) return;
    if (to.size() <= from.size()) {
        // In place (the removals of a site's form page): what is written never passes what is
        // still to be searched, so no copy of the page is made.
        std::size_t pos = hit, out = hit;
        // Everything before `out` is finished and everything from `pos` on is untouched, with out
        // <= pos. For "xaabaac" with "aa" turned into "b": the first hit at 1 gives out 2 and pos
        // 3, the second at 4 gives out 4 and pos 6, and the tail makes it "xbbbc".
        for (; hit != TextBlock::npos; hit = t.Find(from, pos)) {
            // memmove, as the two ranges can overlap.
            if (out != pos) std::memmove(text.data() + out, text.data() + pos, hit - pos);
            out += hit - pos;
            if (!to.empty()) std::memcpy(text.data() + out, to.data(), to.size());
            out += to.size();
            pos = hit + from.size();
        }
        if (out != pos) std::memmove(text.data() + out, text.data() + pos, text.size() - pos);
        // Shortened only after the last search, since t still covers the old length.
        text.resize(out + (text.size() - pos));
        return;
    }
    std::string out;
    // Room for the growth of four replacements; more of them just let the string grow.
    out.reserve(text.size() + (to.size() > from.size() ? 4 * (to.size() - from.size()) : 0));
    std::size_t pos = 0;
    // The result is built apart because t views the old text. The search goes on behind each hit
    // in that old text, so a replacement containing `from` is not replaced again.
    for (; hit != TextBlock::npos; hit = t.Find(from, pos)) {
        out.append(text, pos, hit - pos).append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    text.swap(out);
}

std::string_view CutAtChar(std::string_view text, char c) {
    // When c does not occur, find gives npos and substr keeps the whole text, so it is just
    // trimmed.
    return TrimTextRight(text.substr(0, text.find(c)));
}

namespace {

// The amounts sites write (blanks, a sign, at most 15 digits around a decimal point, commas
// anywhere), read without a copy: the digits as an integer over a power of ten, both exact, so the
// one division gives the correctly rounded value that strtod gives. nullopt for anything else (an
// exponent, more digits), which goes the general way.
std::optional<double> PlainAmount(std::string_view text) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    // Commas are skipped wherever they stand, so "1,234" and "12,34" both read as 1234.
    auto next = [&] {  // the next byte that is not a comma, or '\0' at the end
        while (i < text.size() && text[i] == ',') ++i;
        return i < text.size() ? text[i] : '\0';
    };
    char c = next();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        ++i;
        c = next();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++i;
        c = next();
    }
    std::uint64_t digits = 0;
    int count = 0, fraction = 0;
    bool point = false;
    for (;;) {
        if (c >= '0' && c <= '9') {
            // Fifteen digits stay below 2 to the power of 53, so the integer is exact as a double.
            // Leading zeros count too. As fraction cannot pass count, the index into kPow10 stays
            // within 0 to 15.
            if (++count > 15) return std::nullopt;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // A second point, a blank or a letter ends the number; what follows it is ignored.
            break;
        }
        ++i;
        c = next();
    }
    // No digit at all gives zero, which covers an empty text, a lone sign and plain words.
    if (count == 0) return 0.0;
    if (c == 'e' || c == 'E') return std::nullopt;
    // "1,234.50" arrives here as 123450 with two fraction digits: divided by 100 that is 1234.5.
    double v = static_cast<double>(digits) / kPow10[fraction];
    return negative ? -v : v;
}

}  // namespace

// Text without a number gives 0.0 and so does a value that is not finite, so zero cannot be told
// from unreadable. ReadPriceUpTo makes that difference where it matters.
double ParseAmount(std::string_view text) {
    if (std::optional<double> v = PlainAmount(text)) return *v;
    double v = LeadingDouble(RemoveChars(text, ","));
    return std::isfinite(v) ? v : 0.0;
}

std::optional<double> ReadPriceUpTo(const TextBlock& text, std::size_t from, char end) {
    std::size_t e = text.FindChar(end, from);
    if (e == TextBlock::npos) return std::nullopt;
    std::string_view price = text.Slice(from, e);
    // A text such as "Call us" would parse as zero; refusing it keeps a missing price apart from a
    // price of 0.
    if (std::none_of(price.begin(), price.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return ParseAmount(price);
}

// Looks at the first character alone: "12" gives 1, and a text that does not begin with a digit
// gives 0.
int DigitValue(std::string_view text) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
    return text[0] - '0';
}

// ---------------------------------------------------------------------------------------------
// Records and posting

std::unique_ptr<HOTEL_ROOM_INFO> NewRecord(const SiteSearchContext& ctx) {
    // Starts a record with what the search already knows. The rates are one zero per night, so a
    // night the engine never fills stays 0 and is caught by AllNightsAbove5.
    auto rec = std::make_unique<HOTEL_ROOM_INFO>();
    rec->nTravelSiteID = ctx.nTravelSiteID;
    // A negative count would become a huge size in the next statement.
    rec->nNights = std::max(ctx.nNights, 0);
    rec->pNightlyRates.assign(static_cast<std::size_t>(rec->nNights), 0.0);
    rec->szState = "n/a";
    rec->szCountry = ctx.szCountry.str();
    return rec;
}

double SumNightlyRates(const HOTEL_ROOM_INFO& rec) {
    double sum = 0.0;
    for (double r : rec.pNightlyRates) sum += r;
    return sum;
}

// Strictly above 5.0. With no nights at all this is true, so PassesWebRule checks the subtotal as
// well.
bool AllNightsAbove5(const HOTEL_ROOM_INFO& rec) {
    return std::all_of(rec.pNightlyRates.begin(), rec.pNightlyRates.end(), [](double r) { return r > 5.0; });
}

bool PassesWebRule(const HOTEL_ROOM_INFO& rec) { return rec.dSubtotal > 0 && AllNightsAbove5(rec); }

// Looks at the subtotal only: nights of 120, 0 and 120 with a subtotal of 240 pass here but fail
// PassesWebRule.
bool PassesMachineRule(const HOTEL_ROOM_INFO& rec) { return rec.dSubtotal > 0; }

void CopyAddress(const Address& address, HOTEL_ROOM_INFO& rec) {
    rec.szStreet = address.street;
    rec.szCity = address.city;
    rec.szState = address.state;
    rec.szZip = address.zip;
    // An address without a country keeps the one NewRecord took from the search; the other fields
    // are overwritten even with empty text.
    if (!address.country.empty()) rec.szCountry = address.country;
}

// dSubtotal must be set before the call. A tax rate of 0.12 on 200 gives taxes of 24 and a total
// of 224.
void ApplyDefaultTaxes(HOTEL_ROOM_INFO& rec, const SiteSearchContext& ctx) {
    rec.dTaxes = ctx.dTaxRate * rec.dSubtotal;
    rec.dTotal = rec.dSubtotal + rec.dTaxes;
}

// Both rates apply to the subtotal, not to each other: 0.10 and 0.05 on 200 give 20 plus 10, a
// total of 230.
void ApplyDefaultTaxes(HOTEL_ROOM_INFO& rec, const SiteSearchContext& ctx, double surchargeRate) {
    rec.dTaxes = ctx.dTaxRate * rec.dSubtotal + surchargeRate * rec.dSubtotal;
    rec.dTotal = rec.dSubtotal + rec.dTaxes;
}

// The first matching row wins, and a name that is not in the table gets 0.0.
double RateOfName(std::string_view name, std::initializer_list<NameRate> table, bool ignoreCase) {
    for (const NameRate& row : table)
        if (ignoreCase ? EqualsNoCase(row.name, name) : row.name == name) return row.rate;
    return 0.0;
}

// A missing code is taken as US dollars. Any other code uses the context's single exchange rate,
// whichever currency it names: 100 at a rate of 1.25 gives 125.
double ToUsd(double amount, std::string_view currencyCode, const SiteSearchContext& ctx) {
    if (currencyCode.empty() || EqualsNoCase(currencyCode, "USD")) return amount;
    return amount * ctx.dCurrencyExchangeRate;
}

// True when the text names a discount that the search did not ask for. The text must already be in
// lower case, as the words are compared exactly. A word counts anywhere, also inside a longer one.
// The two flags add a wording each for the callers that want it.
bool RefusedDiscountRoom(std::string_view lower, const SiteSearchContext& ctx, bool americanAutoAssoc, bool corpRate) {
    // One pass over the text: at each byte only the words that start with it are compared.
    auto at = [&](std::size_t i, std::string_view word) { return lower.compare(i, word.size(), word) == 0; };
    for (std::size_t i = 0; i < lower.size(); ++i) {
        switch (lower[i]) {
            case 's':
                if (!ctx.bSeniorRate && at(i, "senior")) return true;
                break;
            case 'a':
                if (!ctx.bSeniorRate && at(i, "aarp")) return true;
                if (!ctx.bAAARate && (at(i, "aaa") || (americanAutoAssoc && at(i, "american auto assoc")))) return true;
                if (!ctx.bAmexRate && at(i, "amex")) return true;
                break;
            case 'c':
                if (!ctx.bCorporateRate && (at(i, "corporate") || (corpRate && at(i, "corp rate")))) return true;
                break;
            case 'b':
                if (!ctx.bCorporateRate && at(i, "business")) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

RecordPoster::RecordPoster(const SiteSearchContext& ctx, FirstRateSignal signal) : ctx_(ctx), signal_(signal) {}

// Takes over the record and returns true when it was posted. The first-rate message goes out once,
// just before or just after the first record, as the signal chosen at construction says; a refused
// record does not count as the first.
bool RecordPoster::Post(std::unique_ptr<HOTEL_ROOM_INFO> rec) {
    if (!rec || Cancelled()) return false;  // the record is freed here
    if (count_ == 0 && signal_ == FirstRateSignal::kBeforeFirstPost) FirstRate();
    PostHotelRate(ctx_, std::move(rec));
    ++count_;
    if (count_ == 1 && signal_ == FirstRateSignal::kAfterFirstPost) FirstRate();
    return true;
}

// Sends the first-rate message ahead of this record whatever the chosen signal is, and on each
// call, not just the first.
bool RecordPoster::PostWithFirstRate(std::unique_ptr<HOTEL_ROOM_INFO> rec) {
    if (!rec || Cancelled()) return false;
    PostSiteMessage(ctx_, WM_SITE_FIRST_RATE, static_cast<std::uintptr_t>(ctx_.nTravelSiteID));
    PostHotelRate(ctx_, std::move(rec));
    ++count_;
    return true;
}

void RecordPoster::PageDone() const {
    if (!Cancelled()) PostSiteMessage(ctx_, WM_SITE_PAGE_DONE, static_cast<std::uintptr_t>(ctx_.nTravelSiteID));
}

void RecordPoster::FirstRate() const {
    if (!Cancelled()) PostSiteMessage(ctx_, WM_SITE_FIRST_RATE, static_cast<std::uintptr_t>(ctx_.nTravelSiteID));
}

// An exception of any type ends the body and makes the fallback's result the engine's result. What
// the body did before it threw is not undone, and an exception from the fallback itself passes on
// to the caller.
int RunEngine(const std::function<int()>& body, const std::function<int()>& fallback) {
    try {
        return body();
    } catch (...) {
        return fallback();
    }
}

// ---------------------------------------------------------------------------------------------
// Booking data

namespace {
// Leaves the CENTER element open; whoever appends these parts has to close it. The leading line
// break belongs to two of the three waiting texts, and WaitingTextFormPageCrLf drops it.
constexpr std::string_view kWaitingStart = "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>";
constexpr std::string_view kWaitingMiddle = "</u></b> website to complete your reservation.<BR><BR>Please wait...";
}  // namespace

std::string HiddenInput(std::string_view name, std::string_view value) {
    std::string out;
    AppendHiddenInput(out, name, value);
    return out;
}

// Only the value is escaped. The name is written as it is and without quotes, so it must not
// contain blanks or markup characters. FormTemplate::Hole relies on the exact ending of this line.
void AppendHiddenInput(std::string& page, std::string_view name, std::string_view value) {
    page += "<INPUT TYPE=HIDDEN NAME=";
    page += name;
    page += " VALUE=\"";
    AppendEscapedHtml(page, value);
    page += "\">\r\n";
}

std::string WaitingTextFormPage(std::string_view displayName) {
    std::string out(kWaitingStart);
    out += EscapeHtml(displayName);
    out += kWaitingMiddle;
    out += "</font></CENTER>\n</BODY>\n</HTML>";
    return out;
}

std::string WaitingTextFormPageCrLf(std::string_view displayName) {
    std::string out(kWaitingStart.substr(1));
    out += EscapeHtml(displayName);
    out += kWaitingMiddle;
    out += "</font></CENTER>\r\n</BODY>\r\n</HTML>";
    return out;
}

// Closes the font but neither CENTER nor the page: RefreshBookingPage and RefreshTemplate put
// their link behind it and then close both.
std::string WaitingTextRefreshPage(std::string_view displayName) {
    std::string out(kWaitingStart);
    out += EscapeHtml(displayName);
    out += kWaitingMiddle;
    out += "</font><br><br>\r\n";
    return out;
}

// The form goes in unescaped, and the waiting text closes the body and the page, so the head has
// to open them.
std::string FormBookingPage(std::string_view head, std::string_view formHtml, std::string_view displayName) {
    std::string out(head);
    out += formHtml;
    out += WaitingTextFormPage(displayName);
    return out;
}

std::string SiteFormPage(std::string_view head, std::string_view formHtml, std::string_view tail,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> edits) {
    std::string page;
    page.reserve(head.size() + formHtml.size() + tail.size());
    page.append(head).append(formHtml).append(tail);
    // Edits run in the order given, each over the whole result of the one before, so a later edit
    // also sees text that an earlier one put in.
    for (const auto& [from, to] : edits) ReplaceInPage(page, from, to);
    return page;
}

// No slash is added between the two, so the path has to bring its own.
std::string SiteUrl(std::string_view host, std::string_view path) {
    std::string url = "http://";
    url.append(host).append(path);
    return url;
}

std::string RefreshBookingPage(std::string_view url, int seconds, std::string_view displayName) {
    // Escaped once and used twice, in the refresh header and in the link for browsers that do not
    // follow it.
    std::string u = EscapeHtml(url);
    std::string out = "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"";
    out += FormatInt(seconds);
    out += "; URL='";
    out += u;
    out += "'\">\r\n</head>\r\n<body>\r\n";
    out += WaitingTextRefreshPage(displayName);
    out += "If the reservation page doesn't load within 30 seconds, <a href=\"";
    out += u;
    out += "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>";
    return out;
}

// Prepares the page that RefreshBookingPage builds, cut at the two places of its link, for many
// links that differ only in their middle. A change to that page's text has to be made in both
// places, or the two will differ.
RefreshTemplate::RefreshTemplate(std::string_view linkHead, std::string_view linkTail, int seconds,
                                 std::string_view displayName)
    : head_(EscapeHtml(linkHead)), tail_(EscapeHtml(linkTail)) {
    start_ = "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"";
    start_ += FormatInt(seconds);
    start_ += "; URL='";
    middle_ = "'\">\r\n</head>\r\n<body>\r\n";
    middle_ += WaitingTextRefreshPage(displayName);
    middle_ += "If the reservation page doesn't load within 30 seconds, <a href=\"";
    end_ = "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>";
}

std::string RefreshTemplate::Fill(std::string_view linkValue) const {
    std::string value;
    AppendEscapedHtml(value, linkValue);
    std::string page;
    // The link stands twice in the page, hence the factor of two; the page is then put together
    // without growing.
    page.reserve(start_.size() + middle_.size() + end_.size() + 2 * (head_.size() + value.size() + tail_.size()));
    page += start_;
    const std::string& v = value;
    for (const std::string* part : {&head_, &v, &tail_, &middle_, &head_, &v, &tail_, &end_}) page += *part;
    return page;
}

// Adds to the last segment. Each Hole opens a new one, so there is always one segment more than
// there are holes.
void FormTemplate::Text(std::string_view text) { segments_.back() += text; }

void FormTemplate::Hole(std::string_view name) {
    AppendHiddenInput(segments_.back(), name, "");
    // Cut between the value's quotes: the next segment starts with the input's end.
    constexpr std::size_t kEnd = sizeof "\">\r\n" - 1;
    // The last four characters are the closing quote, the bracket and the line end. Moving them to
    // the next segment leaves this one ending right behind the opening quote, where Fill writes
    // the value.
    std::string end = segments_.back().substr(segments_.back().size() - kEnd);
    segments_.back().resize(segments_.back().size() - kEnd);
    segments_.push_back(std::move(end));
}

// Values fill the holes in the order the holes were made. With too few values the remaining holes
// stay empty inputs; surplus values are ignored.
std::string FormTemplate::Fill(std::initializer_list<std::string_view> values) const {
    std::size_t size = 0;
    for (const std::string& s : segments_) size += s.size();
    // Eight more per value leave some room for characters that grow when escaped.
    for (std::string_view v : values) size += v.size() + 8;
    std::string page;
    page.reserve(size);
    auto value = values.begin();
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        // The first segment stands before any hole, so a value goes in front of each segment from
        // the second on.
        if (i > 0 && value != values.end()) AppendEscapedHtml(page, *value++);
        page += segments_[i];
    }
    return page;
}

bool HasWebScheme(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// BookingKind tells how to read pszBooking, 0 for an address and 1 for a complete page, so text
// and kind are set together here and in SetBookingPage.
void SetBookingUrl(HOTEL_ROOM_INFO& rec, std::string url) {
    rec.pszBooking = std::move(url);
    rec.BookingKind = 0;
}

void SetBookingPage(HOTEL_ROOM_INFO& rec, std::string page) {
    rec.pszBooking = std::move(page);
    rec.BookingKind = 1;
}

// ---------------------------------------------------------------------------------------------
// Requests

bool SiteRequest::Send(const SiteSearchContext& ctx, std::string_view verb, std::string_view path,
                       std::string_view body, std::string& reply) const {
    // A cancelled search sends nothing and leaves the reply untouched; the caller sees the same
    // false as for a failed request.
    if (ctx.bCancel.load()) return false;
    // A view need not end in a zero byte, so copies are made for the C strings below. A zero byte
    // inside the body would end it there.
    std::string verbText(verb), pathText(path), bodyText(body);
    // The request's own noProxy outranks the search's setting.
    const bool useProxy = !noProxy && ctx.bUseProxy != 0;
    int rc = HttpRequest(host.c_str(), port, verbText.c_str(), pathText.c_str(), user.c_str(), password.c_str(),
                         bodyText.c_str(), &reply, http11, useProxy, noProxy ? "" : ctx.szProxyHost.c_str(),
                         noProxy ? 80 : ctx.nProxyPort,
                         extraHeaders.empty() ? nullptr : extraHeaders.c_str(), secure, attempts, noCookies, xml,
                         xmlUtf8, appXml);
    return rc == 0;
}

// ---------------------------------------------------------------------------------------------
// Stay dates

namespace {
std::mutex g_engineClockLock;
std::function<std::time_t()> g_engineClock;
}  // namespace

std::time_t EngineNow() {
    std::lock_guard<std::mutex> lock(g_engineClockLock);
    // The clock runs while the lock is held, so a clock function must not call EngineNow or
    // SetEngineClock itself: the mutex is not recursive and it would wait forever.
    return g_engineClock ? g_engineClock() : std::time(nullptr);
}

// Replaces the time that EngineNow gives, for the whole process; an empty function brings the
// system's time back.
void SetEngineClock(std::function<std::time_t()> clock) {
    std::lock_guard<std::mutex> lock(g_engineClockLock);
    g_engineClock = std::move(clock);
}

std::time_t CheckInTime(const SiteSearchContext& ctx) {
    std::tm tm{};
    tm.tm_year = ctx.nYear - 1900;
    tm.tm_mon = ctx.nMonth - 1;
    tm.tm_mday = ctx.nDay;
    // Noon leaves twelve hours of slack on both sides. The functions below add days of 86400
    // seconds, and a change to daylight saving time just turns noon into 13:00 of the right day;
    // from midnight, the autumn change would land on the day before.
    tm.tm_hour = 12;
    // Lets mktime find out by itself whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

namespace {

StayDay DayAt(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // Months count from 1 and years are full, unlike in tm; the weekday stays 0 for Sunday, which
    // is the order of kDayNames.
    return {tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_wday};
}

constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The run of `c` at `from` in the pattern: its length.
std::size_t RunLength(std::string_view pattern, std::size_t from) {
    std::size_t n = 1;
    while (from + n < pattern.size() && pattern[from + n] == pattern[from]) ++n;
    return n;
}

// The sign is written in front and does not count as a digit: -5 with two digits gives "-05". The
// value is widened before it is negated, as the smallest int has no positive counterpart.
void AppendPadded(std::string& out, int value, std::size_t digits) {
    std::string d = FormatInt(value < 0 ? -static_cast<long long>(value) : value);
    if (value < 0) out += '-';
    if (d.size() < digits) out.append(digits - d.size(), '0');
    out += d;
}

}  // namespace

// Only the weekday comes from the calendar. The date stays as the search gave it, even where
// mktime would have carried an impossible day into the next month.
StayDay CheckInDay(const SiteSearchContext& ctx) {
    StayDay day = DayAt(CheckInTime(ctx));
    day.month = ctx.nMonth;
    day.day = ctx.nDay;
    day.year = ctx.nYear;
    return day;
}

// The calendar carries over months and years: 30 December plus 3 nights is 2 January of the next
// year.
StayDay CheckOutDay(const SiteSearchContext& ctx) {
    return DayAt(CheckInTime(ctx) + static_cast<std::time_t>(ctx.nNights) * 86400);
}

// Night 0 is the check-in day, and a night equal to nNights gives the same day as CheckOutDay.
StayDay StayNight(const SiteSearchContext& ctx, int night) {
    return DayAt(CheckInTime(ctx) + static_cast<std::time_t>(night) * 86400);
}

// Spells a date by a pattern of letter runs. For Tuesday, 5 March 2024, "dd-MMM-yy" gives
// "05-MAR-24": two d's are a padded number, three M's the upper-case short name, two y's the year
// without its century.
std::string DayText(const StayDay& day, std::string_view pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            // Quoted text is copied as it stands, so that its letters are not taken for date
            // parts. Two quotes in a row give one quote, and a quote that is never closed runs to
            // the end of the pattern.
            std::size_t close = pattern.find('\'', i + 1);
            if (close == i + 1) {
                out += '\'';
            } else {
                out.append(pattern.substr(i + 1, (close == std::string_view::npos ? pattern.size() : close) - i - 1));
            }
            i = close == std::string_view::npos ? pattern.size() : close + 1;
            continue;
        }
        if (c != 'd' && c != 'm' && c != 'M' && c != 'y') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t n = RunLength(pattern, i);
        i += n;
        // A month out of range gives an empty name; kDayNames is guarded in the same way below.
        const std::string_view monthName = day.month >= 1 && day.month <= 12 ? MonthName(day.month) : "";
        if (c == 'd') {
            // One or two letters give the number, three the short name and more the full name.
            if (n <= 2) {
                AppendPadded(out, day.day, n);
            } else {
                std::string_view name = day.weekday >= 0 && day.weekday < 7 ? kDayNames[day.weekday] : "";
                out += n == 3 ? name.substr(0, 3) : name;
            }
        } else if (c == 'm' || c == 'M') {
            std::string text;
            // Only small m's can give a number. Capital M's always give a name in upper case, the
            // short one for exactly three and the full one for any other count.
            if (n <= 2 && c == 'm') {
                AppendPadded(text, day.month, n);
            } else {
                text = std::string(n == 3 ? monthName.substr(0, 3) : monthName);
                if (c == 'M') MakeUpper(text);
            }
            out += text;
        } else {  // y
            if (n == 2) {
                // The added 100 keeps the result from 0 to 99 even for a negative year; 2007 gives
                // "07".
                AppendPadded(out, ((day.year % 100) + 100) % 100, 2);
            } else {
                // Four or more y's pad the year to four digits; one or three write it in full
                // without padding.
                AppendPadded(out, day.year, n >= 4 ? 4 : 1);
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Debug logs

bool AppendToFile(const std::string& path, std::string_view text) {
    // O_APPEND puts each write at the file's current end, even when something else appends too. A
    // new file is readable and writable by its owner only, and the descriptor is not passed on to
    // programs started meanwhile.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    // write may take just part of the text, so the rest is offered again; an interruption by a
    // signal is no error. After a real error the part already written stays in the file.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok;
}

EngineDebugLog::EngineDebugLog(bool enabled, std::string word) : enabled_(enabled), word_(std::move(word)) {
    // The search number is read once, here, so a log keeps its file for its lifetime. A disabled
    // log has no path and writes nothing.
    if (enabled_) path_ = g_strProgramFolder + word_ + "Debug-" + FormatInt(g_nSearchID) + ".dbg";
}

// Built as disabled first, so the constructor does not make up a path of its own; the given one is
// set afterwards.
EngineDebugLog EngineDebugLog::AtPath(bool enabled, std::string path, std::string word) {
    EngineDebugLog log(false, std::move(word));
    log.enabled_ = enabled;
    log.path_ = std::move(path);
    return log;
}

// Entries are masked as they are written, so secrets have to be added before the first entry that
// may contain them. An empty one is left out, as it has nothing to replace.
void EngineDebugLog::Mask(std::string secret) {
    if (!secret.empty()) secrets_.push_back(std::move(secret));
}

// Takes the current values of the engine's settings that the table marks as secret.
void EngineDebugLog::MaskSettingsOf(std::string_view engine) {
    for (const SiteSettingEntry& s : SiteSettingTable())
        if (s.secret && EqualsNoCase(s.engine, engine)) Mask(SiteSetting(s.engine, s.setting));
}

std::string EngineDebugLog::Separator(std::string_view word, std::string_view detail) {
    std::string out = "\r\n\r\n<!-- ";
    out += word;
    out += " Debug ";
    if (!detail.empty()) {
        out += detail;
        out += ' ';
    }
    out += "Separator for Roomfinch -->\r\n\r\n";
    return out;
}

// Differs from Separator in where the extra text goes: behind the closing words and without a
// blank, so the tag has to bring its own.
std::string EngineDebugLog::TaggedSeparator(std::string_view word, std::string_view tag) {
    std::string out = "\r\n\r\n<!-- ";
    out += word;
    out += " Debug Separator for Roomfinch";
    out += tag;
    out += " -->\r\n\r\n";
    return out;
}

void EngineDebugLog::TaggedEntry(std::string_view text, std::string_view tag) const {
    if (!enabled_) return;
    std::string all = TaggedSeparator(word_, tag);
    all += text;
    Append(all);
}

// Builds separator and text as one piece, so they reach the file in a single Append and another
// log's entry cannot come between them while both share a lock.
void EngineDebugLog::Entry(std::string_view text, std::string_view detail) const {
    if (!enabled_) return;
    std::string all = Separator(word_, detail);
    all += text;
    Append(all);
}

void EngineDebugLog::Append(std::string_view text) const {
    if (!enabled_ || path_.empty()) return;
    // Replies are logged with their header blocks: the sites' cookies carry their sessions.
    std::string masked(text);
    MaskCookieValues(masked, "********");
    for (const std::string& s : secrets_) ReplaceAll(masked, s, "********");
    // The lock is optional, for logs that share a file with other threads. It is taken after the
    // masking, so others wait only for the write.
    std::unique_lock<std::mutex> lock;
    if (lock_) lock = std::unique_lock<std::mutex>(*lock_);
    AppendToFile(path_, masked);
}

}  // namespace rf

void WriteTraceLog(bool enabled, const std::string& site, const std::string& text) {
    if (!enabled) return;
    std::string line = "DEBUG: " + text + " (";
    // The heap is checked anew for each line written, so the trace shows between which two steps
    // it went bad. That cost arises only when tracing is on, thanks to the return above.
    switch (rf::CheckHeap()) {
        case rf::HeapState::kFine:
            line += "OK - heap is fine)";
            break;
        case rf::HeapState::kEmpty:
            line += "OK - heap is empty)";
            break;
        case rf::HeapState::kBadBegin:
            line += "ERROR - bad start of heap)";
            break;
        case rf::HeapState::kBadNode:
            line += "ERROR - bad node in heap)";
            break;
        case rf::HeapState::kUnknown:
            break;
    }
    line += "\r\n";
    // One mutex serves the trace files of all sites. The file is named after the site alone, so
    // several searches add to the same one.
    std::lock_guard<std::mutex> lock(g_hGalileoMutex2);
    rf::AppendToFile(g_strProgramFolder + site + "Debug.dbg", line);
}
