/*
 * Picks single values, dates and numbered tables out of a service reply, and splits text into
 * tokens. Values are located by plain text search over the whole reply, through FindKey and
 * ValueAt. Table and list readers first take the row count, cap it by the number of lines, then
 * let FirstRowPositions locate the rows in one pass. The readers keep no state between calls,
 * whereas CTokenizer advances a position with each token.
 */
#include "foundation/ServiceReply.h"

#include <algorithm>
#include <vector>

#include "foundation/TextUtil.h"

// ---------------------------------------------------------------------------------------------
// CTokenizer

std::string CTokenizer::NextToken(char sep) {
    // The trailing skip below lets HasMoreTokens() turn false after the last token even when
    // separators follow it. For "a||b|" and '|', the first call returns "a" and stops at 3, the
    // second returns "b" and stops at 5, the end.
    SkipSeparators(sep);
    std::size_t span = static_cast<std::size_t>(SpanToSeparator(sep));
    std::string token = text_.substr(position_, span);
    position_ += span;
    SkipSeparators(sep);
    return token;
}

std::string CTokenizer::Rest() {
    // The position does not pass the end of the text, so a second call returns "".
    std::string rest = position_ < text_.size() ? text_.substr(position_) : std::string();
    position_ = text_.size();
    return rest;
}

int CTokenizer::SpanToSeparator(char sep) const {
    if (position_ >= text_.size()) return 0;
    std::size_t hit = text_.find(sep, position_);
    return static_cast<int>((hit == std::string::npos ? text_.size() : hit) - position_);
}

void CTokenizer::SkipSeparators(char sep) {
    while (position_ < text_.size() && text_[position_] == sep) ++position_;
}

// ---------------------------------------------------------------------------------------------
// Reply readers

bool FailedStatus(std::string_view reply) {
    if (reply.substr(0, 5) != "HTTP/") return false;
    // The line may end in CR LF or a bare LF. npos is the largest value, so min() picks whichever
    // ending exists, and with neither the whole text is the line.
    const std::size_t end = std::min(reply.find("\r\n"), reply.find('\n'));
    const std::string_view line = reply.substr(0, end);
    const std::size_t blank = line.find(' ');
    // A status line without a code counts as failed. In "HTTP/1.1 200 OK" the blank is at 8 and
    // the code is "200"; other success codes such as 204 also count as failed.
    if (blank == std::string_view::npos) return true;
    std::string_view code = line.substr(blank + 1);
    code = code.substr(0, code.find(' '));
    return code != "200";
}

namespace {

// The value that starts at `start`: up to the next CR LF or the end.
std::string ValueAt(std::string_view reply, std::size_t start) {
    // Only CR LF ends a value; a lone LF stays part of it.
    std::size_t end = reply.find("\r\n", start);
    if (end == std::string_view::npos) end = reply.size();
    return std::string(reply.substr(start, end - start));
}

// Position of the first key + "=" in the reply, or npos.
std::size_t FindKey(std::string_view reply, std::string_view key) {
    std::string needle(key);
    needle += '=';
    return reply.find(needle);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first position of rowPrefix + "<i>=" for every row i below n (npos when absent): the same
// positions as n searches from the start of the reply, found in one walk over the occurrences of
// the prefix. A match of prefix + "<i>=" starts with an occurrence of the prefix that is followed
// by exactly the decimal digits of i and then "=".
std::vector<std::size_t> FirstRowPositions(std::string_view reply, std::string_view rowPrefix, std::size_t n) {
    std::vector<std::size_t> first(n, std::string_view::npos);
    if (n == 0) return first;
    std::size_t found = 0;
    for (std::size_t p = reply.find(rowPrefix); p != std::string_view::npos && found < n;
         p = reply.find(rowPrefix, p + 1)) {
        std::size_t d = p + rowPrefix.size();
        std::size_t e = d;
        while (e < reply.size() && IsDigit(reply[e])) ++e;
        // Needs at least one digit followed directly by "=". With prefix "Row", the text "Row12=x"
        // gives index 12 and a value position just after the "=", while "Row=" and "Row12a=" are
        // passed over.
        if (e == d || e >= reply.size() || reply[e] != '=') continue;
        if (reply[d] == '0' && e - d > 1) continue;  // "07" is no row number
        // Nineteen digits are at most 9999999999999999999, which fits a 64-bit size_t; a twentieth
        // could overflow the sum below.
        if (e - d > 19) continue;
        std::size_t index = 0;
        for (std::size_t k = d; k < e; ++k) index = index * 10 + static_cast<std::size_t>(reply[k] - '0');
        // The first occurrence of a row wins, as in GetReplyValue. `found` counts distinct rows,
        // so a duplicate cannot end the walk early.
        if (index < n && first[index] == std::string_view::npos) {
            first[index] = e + 1;
            ++found;
        }
    }
    return first;
}

// An upper bound for the rows: the last line may lack a line end, hence the 1 added.
std::size_t LineCount(std::string_view reply) {
    return static_cast<std::size_t>(std::count(reply.begin(), reply.end(), '\n')) + 1;
}

template <class Add>
void ParseReplyTable(std::string_view reply, std::string_view headerKey, std::string_view countKey,
                     std::string_view rowPrefix, Add&& add) {
    std::string header = GetReplyValue(headerKey, reply);
    long long count = rf::LeadingInt(GetReplyValue(countKey, reply));
    if (count <= 0) return;
    // A count far above the rows there can be gives no more records than the reply has lines.
    std::size_t n = std::min(static_cast<std::size_t>(count), LineCount(reply));
    std::vector<std::size_t> rows = FirstRowPositions(reply, rowPrefix, n);
    // `add` receives ownership of each record, in row order. A missing row is still passed on, so
    // a record's place in the list matches its row number.
    for (std::size_t i = 0; i < n; ++i) {
        auto rec = std::make_unique<CNameValue>();
        if (rows[i] != std::string_view::npos) rec->ParseParallel(header, ValueAt(reply, rows[i]), '|');
        add(std::move(rec));
    }
}

}  // namespace

std::string GetReplyValue(std::string_view key, std::string_view reply) {
    std::size_t at = FindKey(reply, key);
    if (at == std::string_view::npos) return std::string();
    return ValueAt(reply, at + key.size() + 1);
}

std::optional<CTime> ParseReplyDate(std::string_view key, std::string_view reply) {
    std::size_t at = reply.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    // Skips the key and one character without checking that it is "=". The test below keeps the
    // position within the text when the key ends the reply.
    std::size_t pos = at + key.size() + 1;
    if (pos > reply.size()) return std::nullopt;
    std::size_t slash1 = reply.find('/', pos);
    if (slash1 == std::string_view::npos) return std::nullopt;
    std::size_t slash2 = reply.find('/', slash1 + 1);
    if (slash2 == std::string_view::npos) return std::nullopt;
    std::size_t blank = reply.find(' ', slash2 + 1);
    if (blank == std::string_view::npos) return std::nullopt;
    // For "3/14/2025 " the parts are 3, 14 and 2025. The year stops at the blank, which is why
    // that blank is required.
    long long month = rf::LeadingInt(reply.substr(pos, slash1 - pos));
    long long day = rf::LeadingInt(reply.substr(slash1 + 1, slash2 - slash1 - 1));
    long long year = rf::LeadingInt(reply.substr(slash2 + 1, blank - slash2 - 1));
    if (year == 0 || month == 0 || day == 0) return std::nullopt;
    if (year > 9999 || month > 12 || day > 31 || year < 0 || month < 0 || day < 0) return std::nullopt;
    return CTime::FromLocal(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 12, 0, 0);
}

std::vector<std::string> GetReplyRowValues(std::string_view reply, std::string_view countKey,
                                           std::string_view rowPrefix) {
    std::vector<std::string> values;
    const long long count = rf::LeadingInt(GetReplyValue(countKey, reply));
    if (count <= 0) return values;
    const std::size_t n = std::min(static_cast<std::size_t>(count), LineCount(reply));
    const std::vector<std::size_t> rows = FirstRowPositions(reply, rowPrefix, n);
    values.reserve(n);
    // Rows without a key become "", so the index in the result equals the row number.
    for (std::size_t at : rows) values.push_back(at == std::string_view::npos ? std::string() : ValueAt(reply, at));
    return values;
}

void ParseReplyTableToList(CNameValueList* list, std::string_view reply, std::string_view headerKey,
                           std::string_view countKey, std::string_view rowPrefix) {
    // With no list to fill, the reply is not parsed at all.
    if (!list) return;
    ParseReplyTable(reply, headerKey, countKey, rowPrefix,
                    [list](std::unique_ptr<CNameValue> rec) { list->Add(std::move(rec)); });
}

void ParseReplyTableToMap(CNameValueMap* map, std::string_view reply, std::string_view headerKey,
                          std::string_view countKey, std::string_view rowPrefix) {
    if (!map) return;
    ParseReplyTable(reply, headerKey, countKey, rowPrefix,
                    [map](std::unique_ptr<CNameValue> rec) { map->Add(std::move(rec)); });
}
