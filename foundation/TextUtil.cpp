/*
 * Folds, compares, searches, replaces, trims, escapes and converts text without consulting the
 * process's locale. Case work goes through one constant table, so comparing, searching and
 * lowering agree on which bytes are the same letter. Formatting a double tries integer arithmetic
 * first and leaves the difficult values to std::to_chars; the string versions all end in
 * FormatDoubleTo. Parsing takes the longest usable number at the start of the text and ignores
 * what follows it. The trimming functions return views into the caller's text, while most others
 * build a new string or change the one they are given.
 */
#include "foundation/TextUtil.h"

#include <locale.h>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace rf {
namespace {

// Two maps over all 256 byte values, built at compile time. They start out mapping each byte to
// itself, so a byte that is given no pair is left alone by folding in either direction.
struct CaseTables {
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> upper{};

    constexpr CaseTables() {
        for (int i = 0; i < 256; ++i) lower[i] = upper[i] = static_cast<unsigned char>(i);
        // Sets both directions at once, which keeps the two tables inverse to each other for
        // paired letters.
        auto pair = [this](int cap, int small) {
            lower[cap] = static_cast<unsigned char>(small);
            upper[small] = static_cast<unsigned char>(cap);
        };
        for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
        pair(0x8A, 0x9A);  // S caron
        pair(0x8C, 0x9C);  // OE
        pair(0x8E, 0x9E);  // Z caron
        pair(0x9F, 0xFF);  // Y diaeresis
        // The accented letters lie 32 apart just as the ASCII ones do: 0xC9 pairs with 0xE9.
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7) pair(c, c + 32);  // 0xD7 and 0xF7 are the multiplication and division signs
    }
};

constexpr CaseTables kCase;

// The cast matters where char is signed: a byte such as 0xC9 would otherwise be a negative index.
inline unsigned char Lo(char c) { return kCase.lower[static_cast<unsigned char>(c)]; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

char FoldLower(char c) { return static_cast<char>(Lo(c)); }
char FoldUpper(char c) { return static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]); }

void MakeLower(std::string& text) {
    for (char& c : text) c = static_cast<char>(Lo(c));
}

void CopyLower(std::string_view text, char* out) {
    // Eight bytes at a time while they are ASCII, whose capitals are A-Z alone: each byte gets 0x20
    // where it lies in 'A'..'Z' (bytes below 0x80 cannot carry into their neighbours here).
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // Copying through memcpy avoids any alignment demand on the text. Byte order does not
        // matter, since each byte is changed on its own and stored back in the same place.
        std::memcpy(&word, text.data() + i, 8);
        // The first block with a byte from 0x80 up ends the fast path for the rest of the text. i
        // then still points at that block, and the loop below folds it and everything after it
        // through the table.
        if (word & (kOnes * 0x80)) break;
        // For 'C' (0x43) this sum is 0x43 + 0x3F = 0x82, high bit set, and the next is 0x43 + 0x25
        // = 0x68, high bit clear. The byte is therefore a capital; 0x80 >> 2 is 0x20, and 0x43 |
        // 0x20 is 'c'.
        const std::uint64_t aboveA = word + kOnes * (0x80 - 'A');      // high bit: byte >= 'A'
        const std::uint64_t aboveZ = word + kOnes * (0x80 - 'Z' - 1);  // high bit: byte > 'Z'
        const std::uint64_t capitals = (aboveA & ~aboveZ) & (kOnes * 0x80);
        word |= capitals >> 2;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < text.size(); ++i) out[i] = static_cast<char>(Lo(text[i]));
}

void MakeUpper(std::string& text) {
    for (char& c : text) c = FoldUpper(c);
}

std::string ToLower(std::string_view text) {
    std::string out(text.size(), '\0');
    CopyLower(text, out.data());
    return out;
}

std::string ToUpper(std::string_view text) {
    std::string out(text);
    MakeUpper(out);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Folding maps one byte to one byte, so texts of different length cannot be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lo(a[i]) != Lo(b[i])) return false;
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Only the sign of the result has a meaning. When one text is the start of the other, the
        // shorter sorts first: "abc" against "ABCD" gives -1.
        int d = static_cast<int>(Lo(a[i])) - static_cast<int>(Lo(b[i]));
        if (d != 0) return d;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (from > haystack.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    // The test above guarantees from <= size, so this subtraction cannot wrap. Passing this test
    // in turn keeps `last` valid: with 10 bytes and a needle of 3, the last start is 7.
    if (needle.size() > haystack.size() - from) return std::string_view::npos;
    const unsigned char first = Lo(needle[0]);
    const std::size_t last = haystack.size() - needle.size();
    for (std::size_t i = from; i <= last; ++i) {
        if (Lo(haystack[i]) != first) continue;
        std::size_t k = 1;
        while (k < needle.size() && Lo(haystack[i + k]) == Lo(needle[k])) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

// The result is built apart from text, so inserted bytes are not searched again: replacing "a" by
// "aa" in "aa" gives "aaaa" and 2. As text changes only at the final swap, from and to may be
// views into it.
int ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty() || text.find(from) == std::string::npos) return 0;
    std::string out;
    out.reserve(text.size());
    int count = 0;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
        ++count;
    }
    out.append(text, pos, std::string::npos);
    text.swap(out);
    return count;
}

std::string CutToField(std::string_view text, std::size_t fieldSize) {
    // A field of size 0 has no room even for the NUL, and fieldSize - 1 would wrap to a huge
    // number. A size of 4 keeps 3 bytes.
    if (fieldSize == 0) return std::string();
    if (text.size() > fieldSize - 1) text = text.substr(0, fieldSize - 1);
    return std::string(text);
}

std::string FormatInt(long long value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    AppendEscapedHtml(out, text);
    return out;
}

// Bytes that need no entity are appended in runs. For "a<b" the '<' first flushes "a", then adds
// its entity and moves plain to 2, and the append after the loop writes "b". text must not be a
// view into out, because growing out may move its bytes.
void AppendEscapedHtml(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    std::size_t plain = 0;  // start of the bytes not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&#39;";
                break;
            default:
                continue;
        }
        out.append(text.data() + plain, i - plain);
        out += entity;
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

namespace {

// The digits of value rounded to `decimals` places, for the values where that is plain integer
// work: positive, scaled below 2^31 and not within a millionth of a half. The scaled product is
// then off the exact one by less than 2^-22, so it rounds to the same integer; anything else (a
// near tie, a large or negative number, NaN) is left to to_chars. Returns the end, or null.
char* FormatFixedFast(char* out, double value, int decimals) {
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    static constexpr std::uint32_t kPower[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    // The negated comparison also turns away NaN. The sign bit is tested separately because -0.0
    // passes value >= 0 but has to keep its minus sign.
    if (decimals > 8 || !(value >= 0) || std::signbit(value)) return nullptr;
    const double scaled = value * kScale[decimals];
    if (!(scaled < 2147483648.0)) return nullptr;
    const auto whole = static_cast<std::uint32_t>(scaled);  // the floor, for a number this size
    const double fraction = scaled - whole;                 // exact below 2^52
    if (std::fabs(fraction - 0.5) <= 1e-6) return nullptr;
    // Rounding may carry into the whole part: 0.996 with 2 decimals scales to 99.6, n becomes 100,
    // and the text is "1.00".
    const std::uint32_t n = whole + (fraction > 0.5 ? 1 : 0);  // at most 2^31
    out = std::to_chars(out, out + 16, n / kPower[decimals]).ptr;
    if (decimals == 0) return out;
    *out++ = '.';
    // Filling from the right keeps leading zeros: 1.05 with 2 decimals has n = 105 and rest = 5,
    // written as '5' and then '0' before it.
    std::uint32_t rest = n % kPower[decimals];
    for (int i = decimals - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    return out + decimals;
}

}  // namespace

std::size_t FormatDoubleTo(char* out, double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 17) decimals = 17;
    if (const char* end = FormatFixedFast(out, value, decimals)) return static_cast<std::size_t>(end - out);
    auto res = std::to_chars(out, out + kFixedTextRoom, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) {
        out[0] = '0';
        return 1;
    }
    return static_cast<std::size_t>(res.ptr - out);
}

void AppendDouble(std::string& out, double value, int decimals) {
    char buf[kFixedTextRoom];
    out.append(buf, FormatDoubleTo(buf, value, decimals));
}

std::string FormatDouble(double value, int decimals) {
    std::string out;
    AppendDouble(out, value, decimals);
    return out;
}

long long LeadingInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        int d = text[i] - '0';
        // Tested before multiplying, because signed overflow is undefined. With value
        // 922337203685477580 a next digit 7 still fits, and 8 saturates; for a negative number
        // that 8 gives LLONG_MIN, which is the exact value.
        if (value > (LLONG_MAX - d) / 10) return negative ? LLONG_MIN : LLONG_MAX;
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

double LeadingDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // A sign or a point without a digit on either side is not a number.
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent is taken only when a digit follows, which is why j looks ahead while i
        // stays: "2e" and "2e+x" both read as 2.
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    // Only a plain decimal number reaches strtod (no "inf", "nan" or hexadecimal forms), read in
    // the "C" locale whatever the process's locale is.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // A view need not end in a NUL, and strtod_l needs one, so the number is copied out first.
    std::string number(text.substr(start, i - start));
    return strtod_l(number.c_str(), nullptr, cLocale);
}

namespace {
// Narrower than IsBlank: vertical tab and form feed are skipped before a number but are not
// trimmed from text.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// The view refers to the caller's bytes and is valid only as long as they are. Text of nothing but
// whitespace becomes empty.
std::string_view TrimTextRight(std::string_view text) {
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view SkipWhitespace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view TrimText(std::string_view text) { return TrimTextRight(SkipWhitespace(text)); }

}  // namespace rf
