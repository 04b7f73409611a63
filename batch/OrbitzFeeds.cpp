/*
 * Turns feed requests into service paths, feed replies into stay rows, and the text of the input
 * dialogs into checked numbers. The row readers split each entry of a reply at its bars and stop
 * at kMaxOrbitzRowsPerFile rows. In the dialog models OnInitDialog sets the calendar and the
 * proposed date, and OnOK either returns the first field error or leaves the parsed values in the
 * members. LoadHotelsModel also builds its chain-code text in OnOK, so HasCriteria is meant to be
 * asked after it.
 */
#include "batch/OrbitzFeeds.h"

#include <algorithm>
#include <cstdio>

#include "batch/OrbitzFiles.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"

namespace rf {
namespace {

constexpr long long kDay = 86400;

// Takes its own copy because UrlEncode changes the string in place.
std::string Encoded(std::string text) {
    UrlEncode(text);
    return text;
}

std::string Trimmed(std::string_view text) { return std::string(TrimText(text)); }

}  // namespace

bool PostOrbitzFeedReply(const MessageTarget& window, unsigned messageId, std::unique_ptr<OrbitzFeedReply> reply) {
    Message msg(messageId, 0, 0);
    msg.Attach(std::move(reply));
    return window.Post(std::move(msg));
}

std::string ChainCodeListPath(const ChainCodeListRequest& request) {
    std::string path = request.omh ? "/Roomfinch/scripts/License/RF_GetOrbitzOMHEx.asp"
                                   : "/Roomfinch/scripts/License/RF_GetOrbitzTravelweb.asp";
    path += "?ChainCodes=" + Encoded(request.chainCodes);
    // Keywords are numbered from 1, and an empty one still sends its parameter, so numbers and
    // positions agree. The cut comes before the encoding: the limit counts the typed bytes and
    // cannot split a percent escape.
    for (std::size_t i = 0; i < request.keywords.size(); ++i)
        path += "&Keyword" + std::to_string(i + 1) + "=" + Encoded(request.keywords[i].substr(0, kMaxKeywordLength));
    return path;
}

std::string SearchBatchPath(const SearchBatchRequest& request) {
    // The fixed text takes 88 characters and a 32-bit int prints as at most 11, so the longest
    // path is 121 characters plus the terminator.
    char path[160];
    std::snprintf(path, sizeof path,
                  "/Roomfinch/Scripts/License/RF_GetOrbitzSearchData.asp?Properties=%d&TravelwebData=%d&AppKey=%d",
                  request.properties, request.travelwebData, request.appKey);
    return path;
}

std::vector<std::unique_ptr<CNameValue>> OmhListRows(std::string_view reply, std::string_view startDate, int searches,
                                                     int lengthOfStay) {
    std::vector<std::unique_ptr<CNameValue>> rows;
    const std::optional<CTime> start = ParseDate(startDate, 11);
    if (!start || searches < 1) return rows;
    // An out-of-range length is pulled to the nearest limit, whereas a missing start date or fewer
    // than one search gives no rows.
    const int nights = std::clamp(lengthOfStay, 1, kMaxLengthOfStay);
    struct Property {
        std::string chain, id;
    };
    std::vector<Property> properties;
    for (const std::string& line : GetReplyRowValues(reply, "Hotels", "Hotel")) {
        if (line.empty()) continue;
        const std::size_t bar = line.find('|');
        // Without a bar, substr(0, npos) takes the whole line as the chain and the id stays empty.
        properties.push_back({Trimmed(std::string_view(line).substr(0, bar)),
                              bar == std::string::npos ? std::string() : Trimmed(std::string_view(line).substr(bar + 1))});
    }
    if (properties.empty()) return rows;
    CTime in = *start;
    // Each pass lists one stay for every property, and the next pass checks in on the day this one
    // checks out: from 1 March with 2 nights, three passes start on the 1st, 3rd and 5th.
    for (int pass = 0; pass < searches && rows.size() < kMaxOrbitzRowsPerFile; ++pass) {
        const CTime out = in + nights * kDay;
        for (const Property& p : properties) {
            // The limit is tested here too, since it can be reached in the middle of a pass.
            if (rows.size() >= kMaxOrbitzRowsPerFile) break;
            rows.push_back(NewOrbitzStay(p.chain, p.id, in, out, nights));
        }
        in = out;
    }
    return rows;
}

std::vector<std::unique_ptr<CNameValue>> SearchBatchRows(std::string_view reply) {
    std::vector<std::unique_ptr<CNameValue>> rows;
    for (const std::string& line : GetReplyRowValues(reply, "Hotels", "Hotel")) {
        if (line.empty()) continue;
        std::string parts[5];
        std::size_t from = 0;
        for (int i = 0; i < 5; ++i) {
            // The fifth part takes all that is left, further bars included. When bars run out
            // early, from moves to the end of the line and the remaining parts come out empty.
            const std::size_t bar = i < 4 ? line.find('|', from) : std::string::npos;
            parts[i] = Trimmed(std::string_view(line).substr(std::min(from, line.size()),
                                                             bar == std::string::npos ? std::string::npos : bar - from));
            from = bar == std::string::npos ? line.size() : bar + 1;
        }
        const std::optional<CTime> in = ParseDate(parts[3], 11), out = ParseDate(parts[4], 11);
        if (!in || !out) continue;
        // Whole days between the two dates: a change of the clocks between them moves the hours,
        // not the nights.
        const long long nights = (*out - *in + kDay / 2) / kDay;
        // Half a day is added before the division so that it rounds: dates 47 hours apart give (47
        // + 12) / 24 = 2 nights. A check-out on or before the check-in date is dropped here.
        if (nights < 1) continue;
        // Clamped while still 64 bits wide, so a negative id becomes 0 and an oversized one the
        // largest int, with no wrap in the cast.
        const int searchId = static_cast<int>(std::clamp<long long>(LeadingInt(parts[0]), 0, 0x7fffffff));
        rows.push_back(NewOrbitzStay(parts[1], parts[2], *in, *out, static_cast<int>(nights), searchId));
        if (rows.size() >= kMaxOrbitzRowsPerFile) break;
    }
    return rows;
}

// ---- the input dialogs ----

FeedCalendar FeedCalendarOf(const CTime& now) {
    const int y = now.GetYear(), m = now.GetMonth(), d = now.GetDay();
    FeedCalendar c;
    // At noon, a clock change of an hour cannot push a sum of whole days onto a neighbouring date.
    c.first = CTime::FromLocal(y, m, d, 12).value_or(now);
    c.last = CTime::FromLocal(y + 1, m, d, 12).value_or(c.first + 365 * kDay);
    // d + 7 can pass the end of the month, as 35 does on the 28th. If FromLocal gives no value for
    // that, seven days are added to first instead.
    c.selected = CTime::FromLocal(y, m, d + 7, 12).value_or(c.first + 7 * kDay);
    return c;
}

// Writes out only on success; after an error the caller's old value stands.
std::optional<FeedFieldError> ReadFeedNumber(int controlId, std::string_view text, int low, int high, int& out) {
    const std::string t = Trimmed(text);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    // The size test is needed because all_of is true for an empty range, which would let an empty
    // text or a lone sign through.
    const bool digits = i < t.size() && std::all_of(t.begin() + static_cast<long>(i), t.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
    // Nine digits at most, leading zeros included, keep the value within an int: 999999999 is
    // below 2147483647.
    if (!digits || t.size() - i > 9) return FeedFieldError{controlId, "Please enter an integer."};
    const long long v = LeadingInt(t);
    if (v < low || v > high)
        return FeedFieldError{controlId, "Please enter an integer between " + std::to_string(low) + " and " +
                                             std::to_string(high) + "."};
    out = static_cast<int>(v);
    return std::nullopt;
}

void LoadOrbitzOmhModel::OnInitDialog(const CTime& now) {
    calendar = FeedCalendarOf(now);
    date = calendar.selected;
}

std::optional<FeedFieldError> LoadOrbitzOmhModel::OnOK() {
    // A bad search count returns before the length is read, so the user sees one error at a time.
    if (auto e = ReadFeedNumber(IDC_SEARCHES, searchesText, 1, kMaxOmhSearches, searches)) return e;
    return ReadFeedNumber(IDC_LENGTH, lengthText, 1, kMaxLengthOfStay, lengthOfStay);
}

std::vector<std::string> UserChainCodes(const CNameValue* userInfo, bool omh) {
    std::vector<std::string> codes;
    if (!userInfo) return codes;
    const std::string list = userInfo->Get(omh ? "OrbitzOMHChainCodes" : "OrbitzTravelwebChainCodes");
    std::size_t from = 0;
    // The <= lets the last piece through, and from then steps past the end: for "A,B" it goes 0,
    // 2, 4 and the loop stops. Empty pieces, as after a trailing comma, are skipped.
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        std::string code = list.substr(from, comma - from);
        if (!code.empty()) codes.push_back(std::move(code));
        from = comma + 1;
    }
    return codes;
}

std::string ChainCodeText(const std::vector<std::string>& codes, const std::vector<int>& selected) {
    // unique removes only neighbouring duplicates, so the sort must come first; it also puts the
    // codes in list order. Selecting 2, 0, 2 from A, B, C gives 'A','C'.
    std::vector<int> order = selected;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    std::string text;
    for (int i : order) {
        // An index outside the list is passed over without leaving a stray comma.
        if (i < 0 || static_cast<std::size_t>(i) >= codes.size()) continue;
        if (!text.empty()) text += ',';
        text += "'" + codes[static_cast<std::size_t>(i)] + "'";
    }
    return text;
}

void LoadHotelsModel::OnInitDialog(const CTime& now) {
    // Run for its side effect: it loads the code list that fits the current properties value, so
    // userInfo has to be set before; a null one gives an empty list.
    OnPropertiesChanged(properties);
    calendar = FeedCalendarOf(now);
    date = calendar.selected;
}

void LoadHotelsModel::OnPropertiesChanged(int value) {
    // Any value but 1 counts as 0, the choice that shows the OMH codes.
    properties = value == 1 ? 1 : 0;
    chainCodes = UserChainCodes(userInfo, properties == 0);
    // The selection holds indexes into the replaced list, which would now point at other codes.
    selected.clear();
}

std::optional<FeedFieldError> LoadHotelsModel::OnOK() {
    if (auto e = ReadFeedNumber(IDC_SEARCHES, searchesText, 1, kMaxChainSearches, searches)) return e;
    // The length of stay is held to the OMH dialog's range: a stay of no nights prices nothing.
    if (auto e = ReadFeedNumber(IDC_LENGTH, lengthText, 1, kMaxLengthOfStay, lengthOfStay)) return e;
    for (std::string& k : keywords)
        if (k.size() > kMaxKeywordLength) k.resize(kMaxKeywordLength);
    // Built only once both numbers have passed, so after a field error the text of the previous
    // OnOK remains.
    chainCodeText = ChainCodeText(chainCodes, selected);
    return std::nullopt;
}

// Looks at chainCodeText, not at selected, so a code picked since the last successful OnOK does
// not count yet.
bool LoadHotelsModel::HasCriteria() const {
    return !chainCodeText.empty() || std::any_of(keywords.begin(), keywords.end(), [](const std::string& k) {
               return !k.empty();
           });
}

}  // namespace rf
