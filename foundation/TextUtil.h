// Text helpers every module shares.
//
// Text is bytes as the peers send them (Windows-1252 era pages and replies). Letter case is folded
// through ONE table for Windows-1252: record keys, reply keys and every comparison made without
// regard to case go through these functions, never through std::tolower (which leaves the bytes
// from 0x80 up alone and depends on the locale).
//
// Numbers are formatted and parsed independently of the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rf {

// Windows-1252 letter case of one byte: A-Z, the accented capitals 0xC0-0xDE (but 0xD7), and
// 0x8A, 0x8C, 0x8E, 0x9F pair with their small letters; every other byte is its own case.
char FoldLower(char c);
char FoldUpper(char c);

void MakeLower(std::string& text);
void MakeUpper(std::string& text);
std::string ToLower(std::string_view text);
// Writes the lower case of text to out (text.size() bytes).
void CopyLower(std::string_view text, char* out);
std::string ToUpper(std::string_view text);

// Comparisons without regard to case.
bool EqualsNoCase(std::string_view a, std::string_view b);
// <0, 0, >0 by the folded (lower-case) bytes, compared as unsigned.
int CompareNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
// First position at or after `from` where `needle` occurs ignoring case; npos when none. An empty
// needle is found at `from` (when from <= size).
std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// Replaces every occurrence of `from` (left to right, not overlapping) by `to`, as the class
// library's Replace does; the number replaced. An empty `from` replaces nothing.
int ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// Fixed-size text fields of the records (char[N]): the text cut to N - 1 bytes.
std::string CutToField(std::string_view text, std::size_t fieldSize);
inline void AssignCut(std::string& field, std::string_view text, std::size_t fieldSize) {
    field = CutToField(text, fieldSize);
}

// Blanks, tabs, CR and LF: at both ends, at the end only, at the start only.
std::string_view TrimText(std::string_view text);
std::string_view TrimTextRight(std::string_view text);
std::string_view SkipWhitespace(std::string_view text);

// Text put into a generated page: & < > " ' written as entities ("&amp;", "&lt;", "&gt;", "&quot;",
// "&#39;").
std::string EscapeHtml(std::string_view text);
void AppendEscapedHtml(std::string& out, std::string_view text);

// "%d" of a number.
std::string FormatInt(long long value);
// "%.<decimals>f" of a number, always with "." (decimals 0..17). "%lf" is FormatDouble(v, 6).
std::string FormatDouble(double value, int decimals);
// The same text appended to `out`.
void AppendDouble(std::string& out, double value, int decimals);
// The same text written to `out`, which has room for kFixedTextRoom bytes (the longest such text,
// 309 digits before the point); its length.
constexpr std::size_t kFixedTextRoom = 400;
std::size_t FormatDoubleTo(char* out, double value, int decimals);

// atoi: blanks (and tabs, line ends) skipped, an optional sign and the decimal digits that follow;
// 0 when there are none. Saturates instead of overflowing.
long long LeadingInt(std::string_view text);
// atof: blanks skipped, the longest leading decimal number (sign, digits, ".", exponent); 0.0 when
// there is none.
double LeadingDouble(std::string_view text);

}  // namespace rf
