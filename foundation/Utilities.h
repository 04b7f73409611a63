// Text, date and place utilities that the engines, the merge, the result pages, the exports and the
// hotel maintenance share for reading and normalising what travel sites send. They hold no state
// and may be called from any thread. Letter case goes through the Windows-1252 table of
// foundation/TextUtil.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/TimeValue.h"

// 1..12 for an English month name or its three-letter abbreviation, the whole text compared
// ignoring case; 0 otherwise.
int MonthFromName(std::string_view name);
// The full English month name of 1..12 ("January"); "" otherwise.
const char* MonthName(int month);

// A date as year-month-day (when the fifth character is "-") or month/day/year, the year ending at
// the next blank or the end. A year below 90 gets 2000 added, another below 1900 gets 1900 added.
// The value is that date at `hour`:00:00 local time. Nothing when the text is shorter than 6
// characters, a separator is missing, the month or day is 0, or the date is out of range.
std::optional<CTime> ParseDate(std::string_view text, int hour);

// Replaces a US state or Canadian province name with its two-letter code, or empties it when the
// name is not known. locationId is the LocationID of the running search (it decides "Washington"
// and the bare "New").
void StateNameToCode(std::string& name, int locationId);
// The name for a code (compared ignoring case); an unknown code comes back unchanged.
std::string StateCodeToName(std::string_view code);

// Lower-cases the text, then upper-cases its first character and every character after a blank.
void TitleCase(std::string& text);
// A leading "one " .. "ten " (ignoring case) becomes "1 " .. "10 ".
void NumberWordToDigits(std::string& text);
// Number of equal leading characters (case-sensitive); 0 when either text is empty.
int CommonPrefixLength(std::string_view a, std::string_view b);
// The house number of a street address (ordinal words "first" .. "nineteenth" read as "1st" ..
// "19th"); 0 when there is none.
int OrdinalNumber(std::string_view address);
// The text without every run from "<" to the next ">"; an unclosed "<" drops the rest.
std::string StripTags(std::string_view text);
// The text in double quotes when it holds a comma, else unchanged (inner quotes are not doubled:
// the partner files read them so).
std::string CsvQuote(std::string_view text);
// In place: a blank becomes "+", each of # $ % & + , / : ; < = > ? @ [ \ ] ^ { | } ~ becomes "%XX"
// (upper-case hexadecimal); every other byte stays.
void UrlEncode(std::string& text);
// The text as a value of an application/x-www-form-urlencoded body: a blank becomes "+", letters,
// digits and - . _ ~ stay, every other byte becomes "%XX" (upper-case hexadecimal).
std::string FormEncode(std::string_view text);
// A value put into a query of the service or of a site, where the rest of the query is written as
// it stands: each of & # % + =, the control bytes (below 0x20, and 0x7F) and the bytes from 0x80 up
// become "%XX" (upper-case hexadecimal); every other byte stays ("HI:58093" stays, "A&B" is
// "A%26B", a blank stays a blank).
std::string QueryEncode(std::string_view text);

// The value of attribute attr of the first tag "<tag " at or after start: the text after
// " attr=" and one more character (the opening quote) up to the next endChar inside the tag; ""
// when absent.
std::string GetXmlAttribute(std::string_view xml, int start, std::string_view tag, std::string_view attr, char endChar);
// The content of the first element "<tag" at or after start, up to "</tag>" (or the next "<" when
// there is no closing tag), with every "<![CDATA[" and "]]>" removed; "" when absent.
std::string GetXmlElementText(std::string_view text, int start, std::string_view tag);

// A NUL-terminated copy of the text.
std::unique_ptr<char[]> NewCharCopy(std::string_view text);
