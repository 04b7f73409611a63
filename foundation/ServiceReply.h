// Readers of the service's replies, and the tokenizer.
//
// A reply (KeyValueReply) is text of lines Key=Value, each ended by CR LF (the HTTP client gives the response
// headers, an empty line and the body; the readers search all of it). A value is found at the
// first occurrence of the key followed by "=" anywhere in the text (not anchored at a line start)
// and runs to the next CR LF or the end. Tables (ReplyTable): a header key holding '|'-separated column names,
// a count key, and one row per key made of a prefix and the row number counted from 0.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/TimeValue.h"

// Splits a text at a separator; runs of separators count as one.
class CTokenizer {
public:
    explicit CTokenizer(std::string_view text) : text_(text) {}

    // Skips a run of sep, takes the text up to the next sep or the end, then skips the run of sep
    // after it. An empty token comes back only when nothing but separators remained.
    std::string NextToken(char sep);
    std::string GetNextToken(char sep) { return NextToken(sep); }
    // The text from the position to the end; the position moves to the end.
    std::string Rest();
    // Number of characters from the position to the next sep or the end.
    int SpanToSeparator(char sep) const;
    // Advances the position over a run of sep.
    void SkipSeparators(char sep);

    // True while the position is before the end of the text (callers loop on it).
    bool HasMoreTokens() const { return position_ < text_.size(); }
    int GetPosition() const { return static_cast<int>(position_); }
    const std::string& GetText() const { return text_; }

private:
    std::string text_;
    std::size_t position_ = 0;
};

// A reply that carries its status line ("HTTP/1.1 500 ...") with a status other than 200: the
// service failed, whatever the body says. A reply without a status line is judged by its content.
bool FailedStatus(std::string_view reply);

// The text after the first occurrence of key + "=" up to the next CR LF or the end; "" when the
// key is absent.
std::string GetReplyValue(std::string_view key, std::string_view reply);

// The values of a list of numbered keys: rowPrefix + "<i>" for i from 0 below the leading number of
// the count key's value (at most the reply's number of lines), each "" when its key is absent; the
// same values as GetReplyValue of each key, found in one walk over the reply.
std::vector<std::string> GetReplyRowValues(std::string_view reply, std::string_view countKey,
                                           std::string_view rowPrefix);

// The month/day/year date after the first occurrence of key (and one more character, the "="),
// at 12:00:00 local time; the year is taken as written. Nothing when the key is absent, a "/" or
// the blank after the year is missing, a part is 0, or the date is out of range.
std::optional<CTime> ParseReplyDate(std::string_view key, std::string_view reply);

// Read the table named by the three keys: one new record per row, in row order, pairing the
// column names with the row's fields (an empty field stays empty). The row count is the leading
// number of the count key's value (0 when absent, negative or missing) and at most the number of
// lines of the reply; a row key that is missing gives an empty record, which is still added.
void ParseReplyTableToList(CNameValueList* list, std::string_view reply, std::string_view headerKey,
                           std::string_view countKey, std::string_view rowPrefix);
// The same, each record added to the map by its key field (set the key field first).
void ParseReplyTableToMap(CNameValueMap* map, std::string_view reply, std::string_view headerKey,
                          std::string_view countKey, std::string_view rowPrefix);
