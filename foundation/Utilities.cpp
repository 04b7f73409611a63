/*
 * Turns loosely written text into usable values and back: dates, state names and codes, street
 * numbers, URL parts and pieces of XML. The functions keep no state and rest on constant tables
 * searched in order, with letter case folded by the helpers in rf. Input that cannot be understood
 * gives an empty result, 0 or the text unchanged, depending on the function. ParseDate passes its
 * checked fields on to CTime::FromLocal, and StateNameToCode and StateCodeToName use the same set
 * of codes.
 */
#include "foundation/Utilities.h"

#include <climits>
#include <cstring>

#include "foundation/TextUtil.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct MonthName {
    const char* full;
    const char* abbreviation;
};
// The position carries the month number: entry 0 is month 1, so the order must stay that of the
// calendar.
constexpr MonthName kMonths[12] = {
    {"January", "Jan"},   {"February", "Feb"}, {"March", "Mar"},    {"April", "Apr"},
    {"May", "May"},       {"June", "Jun"},     {"July", "Jul"},     {"August", "Aug"},
    {"September", "Sep"}, {"October", "Oct"},  {"November", "Nov"}, {"December", "Dec"},
};

// A part of a date: the leading number of text[from, to).
long long DatePart(std::string_view text, std::size_t from, std::size_t to) {
    return rf::LeadingInt(text.substr(from, to - from));
}

// Names that match whatever the LocationID, in the order they are tried.
constexpr const char* kStatesA[][2] = {
    {"Alabama", "AL"},          {"Alaska", "AK"},     {"Alberta", "AB"},  {"Arizona", "AZ"},     {"Arkansas", "AR"},
    {"British Columbia", "BC"}, {"California", "CA"}, {"Colorado", "CO"}, {"Connecticut", "CT"}, {"Delaware", "DE"},
};
// Searched only after the District of Columbia test in StateNameToCode has found nothing.
constexpr const char* kStatesB[][2] = {
    {"Florida", "FL"},   {"Georgia", "GA"},       {"Guam", "GU"},     {"Hawaii", "HI"},        {"Idaho", "ID"},
    {"Illinois", "IL"},  {"Indiana", "IN"},       {"Iowa", "IA"},     {"Kansas", "KS"},        {"Kentucky", "KY"},
    {"Louisiana", "LA"}, {"Maine", "ME"},         {"Maryland", "MD"}, {"Massachusetts", "MA"}, {"Michigan", "MI"},
    {"Minnesota", "MN"}, {"Mississippi", "MS"},   {"Missouri", "MO"}, {"Montana", "MT"},       {"Nebraska", "NE"},
    {"Nevada", "NV"},    {"New Hampshire", "NH"},
};
// Has "Washington" as WA, so it must be searched after the test that may turn that name into DC.
// The rows "Puerto", "Rhode" and "West" accept the first word alone; as whole names are compared,
// they do not interfere with the longer ones.
constexpr const char* kStatesC[][2] = {
    {"North Carolina", "NC"}, {"North Dakota", "ND"}, {"Nunavut", "NU"},        {"Ohio", "OH"},
    {"Oklahoma", "OK"},       {"Ontario", "ON"},      {"Oregon", "OR"},         {"Pennsylvania", "PA"},
    {"Puerto Rico", "PR"},    {"Puerto", "PR"},       {"Quebec", "PQ"},         {"Rhode Island", "RI"},
    {"Rhode", "RI"},          {"Saskatchewan", "SK"}, {"South Carolina", "SC"}, {"South Dakota", "SD"},
    {"Tennessee", "TN"},      {"Texas", "TX"},        {"Utah", "UT"},           {"Vermont", "VT"},
    {"Virginia", "VA"},       {"Washington", "WA"},   {"West Virginia", "WV"},  {"West", "WV"},
    {"Wisconsin", "WI"},      {"Wyoming", "WY"},      {"Yukon", "YT"},
};

// Taking the table by reference lets the compiler supply its row count. The pointer returned
// refers to the constant table and not to name; null means no row matched.
template <std::size_t N>
const char* FindState(const char* const (&table)[N][2], std::string_view name) {
    for (const auto& row : table)
        if (rf::EqualsNoCase(name, row[0])) return row[1];
    return nullptr;
}

// Has a row for each code that StateNameToCode can assign, DC included. A code added to the name
// tables needs a row here too, or it will be shown as the bare code.
constexpr const char* kCodeNames[][2] = {
    {"AB", "Alberta"},
    {"AL", "Alabama"},
    {"AK", "Alaska"},
    {"AZ", "Arizona"},
    {"AR", "Arkansas"},
    {"BC", "British Columbia"},
    {"CA", "California"},
    {"CO", "Colorado"},
    {"CT", "Connecticut"},
    {"DE", "Delaware"},
    {"DC", "District of Columbia"},
    {"FL", "Florida"},
    {"GA", "Georgia"},
    {"GU", "Guam"},
    {"HI", "Hawaii"},
    {"ID", "Idaho"},
    {"IL", "Illinois"},
    {"IN", "Indiana"},
    {"IA", "Iowa"},
    {"KS", "Kansas"},
    {"KY", "Kentucky"},
    {"LA", "Louisiana"},
    {"ME", "Maine"},
    {"MD", "Maryland"},
    {"MA", "Massachusetts"},
    {"MI", "Michigan"},
    {"MN", "Minnesota"},
    {"MS", "Mississippi"},
    {"MO", "Missouri"},
    {"MT", "Montana"},
    {"NE", "Nebraska"},
    {"NV", "Nevada"},
    {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},
    {"NY", "New York"},
    {"NM", "New Mexico"},
    {"NC", "North Carolina"},
    {"ND", "North Dakota"},
    {"NU", "Nunavut"},
    {"OH", "Ohio"},
    {"OK", "Oklahoma"},
    {"ON", "Ontario"},
    {"OR", "Oregon"},
    {"PA", "Pennsylvania"},
    {"PQ", "Quebec"},
    {"PR", "Puerto Rico"},
    {"RI", "Rhode Island"},
    {"SC", "South Carolina"},
    {"SD", "South Dakota"},
    {"SK", "Saskatchewan"},
    {"TN", "Tennessee"},
    {"TX", "Texas"},
    {"UT", "Utah"},
    {"VT", "Vermont"},
    {"VA", "Virginia"},
    {"WA", "Washington"},
    {"WV", "West Virginia"},
    {"WI", "Wisconsin"},
    {"WY", "Wyoming"},
    {"YT", "Yukon"},
    {"Q. Roo", "Quintana Roo"},
};

// The blank at the end makes a word match only when it stands alone: "one " is not found at the
// start of "Onesta Road".
constexpr const char* kNumberWords[10] = {"one ", "two ",   "three ", "four ", "five ",
                                          "six ", "seven ", "eight ", "nine ", "ten "};

constexpr const char* kOrdinals[][2] = {
    {"first", "1st"},        {"second", "2nd"},      {"third", "3rd"},       {"fourth", "4th"},
    {"fifth", "5th"},        {"sixth", "6th"},       {"seventh", "7th"},     {"eighth", "8th"},
    {"nineth", "9th"},       {"tenth", "10th"},      {"eleventh", "11th"},   {"twelveth", "12th"},
    {"thirteenth", "13th"},  {"fourteenth", "14th"}, {"fifteenth", "15th"},  {"sixteenth", "16th"},
    {"seventeenth", "17th"}, {"eighteenth", "18th"}, {"nineteenth", "19th"},
};

}  // namespace

// A month outside 1..12 gives an empty string and not null, so the result can be used as text
// unchecked.
const char* MonthName(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1].full : ""; }

int MonthFromName(std::string_view name) {
    // Full name and abbreviation must match as a whole, so "Janu" gives 0.
    for (int i = 0; i < 12; ++i)
        if (rf::EqualsNoCase(name, kMonths[i].full) || rf::EqualsNoCase(name, kMonths[i].abbreviation)) return i + 1;
    return 0;
}

std::optional<CTime> ParseDate(std::string_view text, int hour) {
    // The shortest date taken is like "1/1/05", six characters. The test also has to come before
    // text[4] is read.
    if (text.size() < 6) return std::nullopt;
    // Three parts: up to the first separator, up to the next one, up to the next blank or the end.
    const char sep = text[4] == '-' ? '-' : '/';
    // The fifth character has chosen the layout: "2024-03-05" has '-' there and is read as year,
    // month, day. Any other text is split at '/' as month, day, year.
    std::size_t first = text.find(sep);
    if (first == std::string_view::npos) return std::nullopt;
    std::size_t second = text.find(sep, first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::size_t end = text.find(' ', second + 1);
    if (end == std::string_view::npos) end = text.size();
    long long part1 = DatePart(text, 0, first);
    long long part2 = DatePart(text, first + 1, second);
    long long part3 = DatePart(text, second + 1, end);
    long long year = sep == '-' ? part1 : part3;
    long long month = sep == '-' ? part2 : part1;
    long long day = sep == '-' ? part3 : part2;
    // Two-digit years are split at 90: 24 becomes 2024 and 95 becomes 1995. A year from 1900 up
    // stays as written.
    if (year < 90)
        year += 2000;
    else if (year < 1900)
        year += 1900;
    if (month == 0 || day == 0) return std::nullopt;
    // The parts are long long and may be saturated values, so they must be checked before they are
    // narrowed to int.
    if (year < 0 || year > 9999 || month < 0 || month > 12 || day < 0 || day > 31) return std::nullopt;
    // FromLocal has the last word on the hour and on years before 1900. A day past the end of its
    // month is carried over: "2/31/2024" gives March 2.
    return CTime::FromLocal(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), hour, 0, 0);
}

// The steps run in order, and the first to find a code wins; name is replaced only at the end.
// Full names are expected: apart from "DC", a name already given as a code, such as "FL", matches
// nothing and comes out empty, as does any unknown name.
void StateNameToCode(std::string& name, int locationId) {
    const char* code = FindState(kStatesA, name);
    // Must come before the search of kStatesC, where "Washington" means the state whatever the
    // location.
    if (!code && ((rf::EqualsNoCase(name, "Washington") && locationId == 15) || rf::EqualsNoCase(name, "D.C.") ||
                  rf::EqualsNoCase(name, "DC")))
        code = "DC";
    if (!code) code = FindState(kStatesB, name);
    if (!code) {
        // "New" alone could be any of four states, so locationId decides. With a location not
        // named here it stays unresolved.
        const bool bareNew = rf::EqualsNoCase(name, "New");
        if (bareNew && locationId == 15)
            code = "NH";
        else if (rf::EqualsNoCase(name, "New Jersey") || (bareNew && locationId == 23))
            code = "NJ";
        else if (rf::EqualsNoCase(name, "New York") || (bareNew && (locationId == 13 || locationId == 77)))
            code = "NY";
        else if (rf::EqualsNoCase(name, "New Mexico") || (bareNew && locationId == 75))
            code = "NM";
    }
    if (!code) code = FindState(kStatesC, name);
    name = code ? code : "";
}

std::string StateCodeToName(std::string_view code) {
    for (const auto& row : kCodeNames)
        if (rf::EqualsNoCase(code, row[0])) return row[1];
    // An unknown code is returned as given, so text that is already a full name passes through.
    return std::string(code);
}

// Everything is lowered first, so capitals inside a word disappear: "NEW YORK" becomes "New York".
// Only a blank starts a new word; "winston-salem" becomes "Winston-salem".
void TitleCase(std::string& text) {
    rf::MakeLower(text);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i == 0 || text[i - 1] == ' ') text[i] = rf::FoldUpper(text[i]);
}

void NumberWordToDigits(std::string& text) {
    for (int i = 0; i < 10; ++i) {
        std::string_view word = kNumberWords[i];
        if (rf::StartsWithNoCase(text, word)) {
            // The matched word includes its blank, so one is put back: "Two Main St" becomes "2
            // Main St". Only a word at the very start is replaced, and at most one.
            text = rf::FormatInt(i + 1) + " " + text.substr(word.size());
            return;
        }
    }
}

// Compares raw bytes, so unlike the lookups above it tells capitals from small letters.
int CommonPrefixLength(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// Ordinal words are first rewritten with digits, so "Fifth Ave" becomes "5th ave" and gives 5.
// Text before the first digit is passed over; without any digit the result is 0.
int OrdinalNumber(std::string_view address) {
    std::string text = rf::ToLower(address);
    for (const auto& row : kOrdinals) rf::ReplaceAll(text, row[0], row[1]);
    long long value = 0;
    bool seen = false;
    for (char c : text) {
        if (IsDigit(c)) {
            seen = true;
            value = value * 10 + (c - '0');
            // Clamping inside the loop also keeps the next value * 10 within long long, however
            // many digits follow.
            if (value > INT_MAX) value = INT_MAX;  // a run of digits too long for a house number
        } else if (seen && (c == ' ' || c == '.' || c == '-' || c == '/')) {
            continue;
        } else if (seen) {
            break;
        }
    }
    return static_cast<int>(value);
}

// A single flag follows the text through its tags: "a<b>c</b>" gives "ac". A '<' without a later
// '>' drops everything after it, and entities are left as they are.
std::string StripTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inTag = false;
    for (char c : text) {
        if (inTag) {
            if (c == '>') inTag = false;
        } else if (c == '<') {
            inTag = true;
        } else {
            out += c;
        }
    }
    return out;
}

std::string CsvQuote(std::string_view text) {
    if (text.find(',') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out.append(text);
    out += '"';
    return out;
}

// Escapes a blank and the listed characters; every other byte passes through. "a&b c" becomes
// "a%26b+c". As '%' is in the list, encoding the same text twice escapes the escapes: "%26" turns
// into "%2526".
void UrlEncode(std::string& text) {
    static constexpr char kSpecial[] = "#$%&+,/:;<=>?@[\\]^{|}~";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        if (c == ' ') {
            out += '+';
        } else if (c != '\0' && std::strchr(kSpecial, c)) {
            auto u = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        } else {
            out += c;
        }
    }
    text.swap(out);
}

// Works the other way round from UrlEncode: it lists what may stay, so any byte not named is
// escaped, including those from 0x80 up. The byte 0xE9 becomes "%E9".
std::string FormEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char c : text) {
        // Without the unsigned form, a byte from 0x80 up could be negative, and its shifted value
        // would index before kHex.
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ') {
            out += '+';
        } else if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' ||
                   c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        }
    }
    return out;
}

std::string QueryEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Escapes the characters that separate or decode query parts, control bytes and everything
        // from 0x7F up. Others, such as '/' and '?', stay readable.
        if (u < 0x20 || u >= 0x7F || c == '&' || c == '#' || c == '%' || c == '+' || c == '=') {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string GetXmlAttribute(std::string_view xml, int start, std::string_view tag, std::string_view attr,
                            char endChar) {
    if (start < 0) start = 0;
    if (static_cast<std::size_t>(start) > xml.size()) return std::string();
    // The blank after the tag name keeps "item" from matching "<items ", and means that a tag
    // without attributes is not found.
    std::string open = "<" + std::string(tag) + " ";
    std::size_t at = xml.find(open, static_cast<std::size_t>(start));
    if (at == std::string_view::npos) return std::string();
    std::size_t close = xml.find('>', at);
    // The search is confined to this one start tag, so an attribute of a later element cannot be
    // taken for a missing one.
    std::string_view inside = xml.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
    // The blank in front keeps "id" from matching inside "grid=". In <a id="7"> the name is found
    // at 2, the value starts at 2 + 4 + 1 = 7, and the closing quote at 8 leaves "7".
    std::string name = " " + std::string(attr) + "=";
    std::size_t a = inside.find(name);
    if (a == std::string_view::npos) return std::string();
    std::size_t valueStart = a + name.size() + 1;  // past the opening quote, whatever it is
    if (valueStart > inside.size()) return std::string();
    std::size_t end = inside.find(endChar, valueStart);
    if (end == std::string_view::npos) return std::string();
    return std::string(inside.substr(valueStart, end - valueStart));
}

std::string GetXmlElementText(std::string_view text, int start, std::string_view tag) {
    if (start < 0) start = 0;
    if (static_cast<std::size_t>(start) > text.size()) return std::string();
    std::string open = "<" + std::string(tag);
    std::size_t at = text.find(open, static_cast<std::size_t>(start));
    if (at == std::string_view::npos) return std::string();
    // Skips any attributes, so the content begins right after the end of the start tag.
    std::size_t gt = text.find('>', at + open.size());
    if (gt == std::string_view::npos) return std::string();
    std::size_t from = gt + 1;
    std::size_t end = text.find("</" + std::string(tag) + ">", from);
    // Without the matching end tag the content stops at the next '<'. With it, markup nested in
    // the element stays in the result.
    if (end == std::string_view::npos) end = text.find('<', from);
    if (end == std::string_view::npos) return std::string();
    std::string content(text.substr(from, end - from));
    // Only the CDATA markers go; what they enclose is kept, so "<![CDATA[x & y]]>" gives "x & y".
    rf::ReplaceAll(content, "<![CDATA[", "");
    rf::ReplaceAll(content, "]]>", "");
    return content;
}

// The caller owns the array. Bytes are copied by length, so a NUL inside the text is kept, though
// C string functions will stop at it.
std::unique_ptr<char[]> NewCharCopy(std::string_view text) {
    auto out = std::make_unique<char[]>(text.size() + 1);
    // An empty view may hold a null pointer, which memcpy does not allow even for a length of 0.
    if (!text.empty()) std::memcpy(out.get(), text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}
