// The service's feeds of the Orbitz Processing dialog: the OMH property list, the property list
// chosen by chain codes and keywords, and the numbered search batches the service hands out one
// after another. Here are what the three worker threads send and post, the rows their replies make,
// and the models of the two small input dialogs (Load Orbitz OMH Properties, Load Hotels) and of the
// Orbitz Search Options dialog. The threads themselves call the service from the shell
// (shell/batch/OrbitzFeedCalls.h); OrbitzProcessingModel drives the feeds and the chaining of
// batches (its timer 11).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/TimeValue.h"
#include "platform/Messages.h"

namespace rf {

// Replies of the list threads and of the batch thread: wParam 0, an OrbitzFeedReply.
inline constexpr unsigned WM_ORBITZ_LIST_REPLY = WM_USER + 17;
inline constexpr unsigned WM_ORBITZ_BATCH_REPLY = WM_USER + 20;

// What a feed thread posts; the dialog owns it.
struct OrbitzFeedReply {
    std::string body;  // the whole reply (headers, an empty line and the body); empty on failure
    int length = 0;    // bytes of body; 0 on failure
    bool ok = false;   // the request succeeded
};
// Posts the reply as the threads do; false when the dialog is gone (the reply is freed).
bool PostOrbitzFeedReply(const MessageTarget& window, unsigned messageId, std::unique_ptr<OrbitzFeedReply> reply);

// The property list chosen by chain codes and keywords ("&Props"); its thread owns it.
struct ChainCodeListRequest {
    std::string chainCodes;                 // the selected codes as 'A','B'
    std::array<std::string, 3> keywords;    // at most kMaxKeywordLength characters each
    MessageTarget window;
    bool omh = true;                        // OMH properties; false: Travelweb properties
};
// A numbered search batch ("&Next O", "Next &T"); its thread owns it.
struct SearchBatchRequest {
    MessageTarget window;
    int travelwebData = 0;  // 0 for "Next O", 1 for "Next T"
    int appKey = 0;
    int properties = 250;   // g_nOrbitzProperties
};

inline constexpr std::size_t kMaxKeywordLength = 255;
inline constexpr std::size_t kMaxOrbitzServerLength = 128;

// The requests' paths on the service host. The two list scripts live under "scripts" in lower
// case, the batch script under "Scripts": the service answers both spellings.
inline constexpr char kOmhListPath[] = "/Roomfinch/scripts/License/RF_GetOrbitzOMH.asp";
// RF_GetOrbitzOMHEx.asp (OMH) or RF_GetOrbitzTravelweb.asp with ChainCodes and Keyword1..3, each
// value UrlEncode'd: the quoted code list goes as one value, a keyword cannot add keys.
std::string ChainCodeListPath(const ChainCodeListRequest& request);
// RF_GetOrbitzSearchData.asp?Properties=%d&TravelwebData=%d&AppKey=%d.
std::string SearchBatchPath(const SearchBatchRequest& request);

// The rows of a property list reply ("Hotels" and "Hotel%d" = "CC|PID"): `searches` passes over the
// listed properties, the first checking in on startDate (ParseDate, 11:00), each pass's stays
// `lengthOfStay` nights long and back to back, so the rows come grouped by stay. Empty lines are
// skipped; no rows when the date does not read or searches is below 1. The length of stay is held
// to 1..kMaxLengthOfStay.
std::vector<std::unique_ptr<CNameValue>> OmhListRows(std::string_view reply, std::string_view startDate, int searches,
                                                     int lengthOfStay);
// The rows of a search batch reply ("Hotel%d" = "SearchID|CC|PID|check-in|check-out"), each with its
// OrbitzSearchID and the whole days between its dates as Nights. A line that is empty, whose date
// does not read, or whose check-out is not after its check-in is skipped.
std::vector<std::unique_ptr<CNameValue>> SearchBatchRows(std::string_view reply);

// ---- the input dialogs ----

inline constexpr int kMaxOmhSearches = 120;
inline constexpr int kMaxChainSearches = 90;
inline constexpr int kMaxLengthOfStay = 90;

// The calendar of both input dialogs: from today 12:00 to the same date a year later, today + 7
// days chosen.
struct FeedCalendar {
    CTime first, last, selected;
};
FeedCalendar FeedCalendarOf(const CTime& now);

// A number field that does not read or lies outside its range: the class library's message and
// the field to focus.
struct FeedFieldError {
    int controlId = 0;
    std::string text;
};
// Reads a whole number in [low, high]; the message when it does not.
std::optional<FeedFieldError> ReadFeedNumber(int controlId, std::string_view text, int low, int high, int& out);

// "Load Orbitz OMH Properties" (template 202).
struct LoadOrbitzOmhModel {
    enum : int { IDC_CALENDAR = 1126, IDC_SEARCHES = 1212, IDC_LENGTH = 1213 };
    FeedCalendar calendar;
    CTime date;  // the calendar's selection as OK takes it
    std::string searchesText = "1", lengthText = "1";
    int searches = 1, lengthOfStay = 1;

    void OnInitDialog(const CTime& now);
    // "&Load": the two numbers from their texts; a message when one is out of range (the dialog stays).
    std::optional<FeedFieldError> OnOK();
};

// "Load Hotels" (template 211).
struct LoadHotelsModel {
    enum : int {
        IDC_OMH = 1221,
        IDC_TRAVELWEB = 1222,
        IDC_CHAIN_CODES = 1219,
        IDC_KEYWORD1 = 1193,
        IDC_KEYWORD2 = 1194,
        IDC_KEYWORD3 = 1195,
        IDC_CALENDAR = 1126,
        IDC_SEARCHES = 1212,
        IDC_LENGTH = 1213,
    };
    const CNameValue* userInfo = nullptr;
    int properties = 0;  // the radio: 0 OMH, 1 Travelweb
    std::vector<std::string> chainCodes;  // the list box's items
    std::vector<int> selected;            // the selected items (list positions)
    std::array<std::string, 3> keywords;
    FeedCalendar calendar;
    CTime date;
    std::string searchesText = "1", lengthText = "1";
    int searches = 1, lengthOfStay = 1;
    std::string chainCodeText;  // built by OK: 'A','B'

    void OnInitDialog(const CTime& now);
    // The radio changed: the list holds the user's codes of that kind (selection cleared).
    void OnPropertiesChanged(int value);
    // "&Load": the numbers read (the length held to the OMH dialog's range), the code text built.
    std::optional<FeedFieldError> OnOK();
    // Something to ask for: a code or a keyword.
    bool HasCriteria() const;
};

// The user record's chain codes of a kind ("OrbitzOMHChainCodes", "OrbitzTravelwebChainCodes")
// split at commas, empty items dropped.
std::vector<std::string> UserChainCodes(const CNameValue* userInfo, bool omh);
// The selected codes in list order as 'A','B'.
std::string ChainCodeText(const std::vector<std::string>& codes, const std::vector<int>& selected);

// "Orbitz Search Options" (template 216).
struct OrbitzSearchOptionsModel {
    enum : int { IDC_SUMMARY_PAGES = 1238, IDC_DETAIL_PAGES = 1239, IDC_SERVER = 1240, IDC_TAXES = 1172 };
    int pageMode = 0;  // 0 search results summary pages, 1 property detail pages
    std::string server;
    bool taxes = true;
};

}  // namespace rf
