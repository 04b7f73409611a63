/*
 * Holds the state of a dialog that queues searches by location and date and runs them one at a
 * time, with the window behind m_pView and the searching behind m_Host. The handlers mostly pull
 * typed values with Read, change members and push them back with Show. OnAdd, LoadQueueFile and
 * LoadTop10Locations fill m_Queue; OnStartStop checks the output and calls RunNextQueueItem, which
 * gives a waiting item to the host and marks it running. SetItemStatus and CountSiteResults act on
 * the search in progress. m_pCurrentItem points into m_Queue without owning anything, so it is set
 * to null before the queue is cleared.
 */
#include "batch/SearchAutomationModel.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "platform/SystemTime.h"
#include "results/DateDialog.h"
#include "search/SearchRun.h"

namespace rf::automation {
namespace {

// Both ends of the range are included and the extra numbers follow in the order given: 1 to 30
// with four extras makes 34 entries.
std::vector<std::string> Numbers(int first, int last, std::initializer_list<int> more) {
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n) out.push_back(FormatInt(n));
    for (int n : more) out.push_back(FormatInt(n));
    return out;
}

}  // namespace

// The list starts at 0 without gaps, so an entry's index equals its number of days. OnCalendar
// relies on this in both directions and would select wrong days if the list began elsewhere or
// skipped a number.
const std::vector<std::string>& AdvanceDaysEntries() {
    static const std::vector<std::string> entries = Numbers(0, 300, {});
    return entries;
}
const std::vector<std::string>& NightsEntries() {
    static const std::vector<std::string> entries = Numbers(1, 30, {45, 60, 90, 120});
    return entries;
}
const std::vector<std::string>& AdultsEntries() {
    static const std::vector<std::string> entries = Numbers(1, 4, {});
    return entries;
}
const std::vector<std::string>& CountEntries() {
    static const std::vector<std::string> entries = Numbers(1, 31, {45, 60, 90, 120});
    return entries;
}

// The run's limit is later read from the front of the chosen text by LeadingNumber, so an entry
// must begin with its number. "none" has no digits and gives 0, and "-1 (15 seconds)" gives -1.
std::vector<std::string> TimeoutEntries(bool editAliases) {
    std::vector<std::string> out = {"none"};
    if (editAliases) out.push_back("-1 (15 seconds)");
    out.push_back("1 minute");
    for (int n : {2, 3, 4, 5, 10, 15, 20, 25, 30, 45, 60}) out.push_back(FormatInt(n) + " minutes");
    return out;
}

// The number beside each caption is the export format, which differs from the list position: the
// third entry, index 2, stands for format 5. OnStartStop translates the selection through this
// table.
const std::array<FormatEntry, 7> kFormats = {{{"Group by Hotel", 0},
                                              {"Group by Website", 1},
                                              {"Group by Date: Websites Across", 5},
                                              {"Group by Date: Hotels Across", 6},
                                              {"Condensed Data Export", 2},
                                              {"Raw Data Export (averages)", 3},
                                              {"Raw Data Export (nightly rates)", 4}}};

// The column order is shared with the texts AppendRow builds, and the status column is also
// written by its number, 5. Moving a column means changing those places, the tips and the widths
// together.
const std::array<const char*, kQueueColumns> kQueueCaptions = {
    "City", "State", "Country", "Advance Days", "Length of Stay", "Status", "Mode", "AAA", "AARP", "Amex", "Corp."};
const std::array<const char*, kQueueColumns> kQueueTips = {"City",
                                                           "State",
                                                           "Country",
                                                           "Advance Days",
                                                           "Length of Stay",
                                                           "Status",
                                                           "Search Mode",
                                                           "Include AAA Rates",
                                                           "Include AARP Rates",
                                                           "Include Amex Rates",
                                                           "Include Corporate Rates"};
const std::array<int, kQueueColumns> kQueueWidths = {135, 45, 80, 40, 40, 48, 30, 30, 30, 30, 30};
const std::array<const char*, 3> kLocationCaptions = {"City", "State", "Country"};
const std::array<const char*, 3> kLocationTips = {"City Name", "State Name", "Country Name"};
const std::array<int, 3> kLocationWidths = {140, 50, 90};

// Reads an optional sign and the digits after it, and stops at the first other character; text
// without leading digits gives 0. The bound is tested before a digit is added, so the value stays
// at or below 999999999 and fits an int.
int LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000) v = v * 10 + (text[i++] - '0');
    return static_cast<int>(negative ? -v : v);
}

// Weekdays count from Sunday as 0. Friday plus 25, Saturday plus 24 and Sunday plus 23 days all
// land on a Tuesday; on Monday to Thursday 21 days keep the same weekday.
int Top10AdvanceDays(int weekday) {
    switch (weekday) {
        case 5: return 25;
        case 6: return 24;
        case 0: return 23;
        default: return 21;
    }
}

// Only the host of the setting is used: a scheme in front and anything from the first slash on are
// cut, and https is put before it whatever scheme was configured. The scheme must go first, as its
// own slashes would otherwise end the host.
std::string Top10Url(const std::string& serviceWebSite, bool downloadImages) {
    std::string host = serviceWebSite;
    const std::size_t scheme = host.find("://");
    if (scheme != std::string::npos) host.erase(0, scheme + 3);
    const std::size_t slash = host.find('/');
    if (slash != std::string::npos) host.resize(slash);
    return "https://" + host + "/Roomfinch/Scripts/License/" +
           (downloadImages ? "RF_GetTop10UpdateImageLocations.asp" : "RF_GetTop10UpdateLocations.asp");
}

}  // namespace rf::automation

using namespace rf::automation;

namespace {

// The entry's index in the combo's list; -1 when the list does not hold it.
int IndexOf(const std::vector<std::string>& entries, const std::string& text) {
    // The whole text must match, so "7" finds the entry "7" and not "17" or "70".
    const auto it = std::find(entries.begin(), entries.end(), text);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

// The selected entry's number; 0 for a selection outside the list.
int NumberAt(const std::vector<std::string>& entries, int index) {
    return index >= 0 && index < static_cast<int>(entries.size()) ? LeadingNumber(entries[static_cast<std::size_t>(index)]) : 0;
}

std::string TextAt(const std::vector<std::string>& entries, int index) {
    return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(index)] : std::string();
}

// Fills in only the place. Dates, nights and adults are for the caller to set, and the rate and
// mode flags keep the defaults of a new item.
std::unique_ptr<QueueItem> ItemOf(const CNameValue& location) {
    auto item = std::make_unique<QueueItem>();
    item->LocationID = location.GetInt("LocationID");
    item->name = rf::CutToField(location.Get("Name"), 128);
    item->state = rf::CutToField(location.Get("State"), 64);
    item->country = rf::CutToField(location.Get("Country"), 64);
    return item;
}

}  // namespace

SearchAutomationModel::SearchAutomationModel(rf::AutomationHost& host, SearchAutomationSession session)
    : m_fnHttpGet(HttpGetUrl), m_Host(host), m_Session(std::move(session)) {
    // The entries are fixed here from the global's value at construction; a later change of
    // g_bEditAliases does not add or drop the 15 second entry, so indexes into the list stay good.
    m_TimeoutEntries = TimeoutEntries(g_bEditAliases != 0);
}

SearchAutomationModel::~SearchAutomationModel() = default;

bool SearchAutomationModel::Shown(int id) const {
    // A control that was never hidden has no entry in the map and counts as shown.
    const auto it = m_Hidden.find(id);
    return it == m_Hidden.end() || !it->second;
}

bool SearchAutomationModel::Enabled(int id) const {
    // As with Shown, no entry means the normal state, here enabled.
    const auto it = m_Disabled.find(id);
    return it == m_Disabled.end() || !it->second;
}

bool SearchAutomationModel::HasRole(const char* role) const {
    // Without user information nobody has a role, and a value other than 1 does not count. A true
    // answer therefore also means that m_Session.userInfo is set.
    return m_Session.userInfo && m_Session.userInfo->GetInt(role) == 1;
}

void SearchAutomationModel::Read() {
    // Members that mirror typed input may be stale until this has run, so handlers call it before
    // they use them. Without a view the members stay as they are.
    if (m_pView) m_pView->ReadValues();
}

void SearchAutomationModel::Show() {
    if (m_pView) m_pView->ShowValues();
}

void SearchAutomationModel::Message(const std::string& text, const std::string& title) {
    if (m_pView) m_pView->ShowMessage(text, title, false);
}

bool SearchAutomationModel::Ask(const std::string& text, const std::string& title) {
    // No view counts as a No, so a question that cannot be shown never leads to a reset or a save.
    return m_pView && m_pView->ShowMessage(text, title, true) == rf::AutomationAnswer::Yes;
}

std::string SearchAutomationModel::TodayName(const char* extension) const {
    const SYSTEMTIME today = rf::LocalDate(m_Host.Now());
    char buf[64];
    std::snprintf(buf, sizeof buf, "Roomfinch Pricing Data %02d-%02d-%02d%s", today.wMonth, today.wDay, today.wYear, extension);
    // The folder is put in front as it is, so it has to end with its slash. For 9 March 2025 and
    // ".txt" the name is "Roomfinch Pricing Data 03-09-2025.txt".
    return m_Session.programFolder + buf;
}

void SearchAutomationModel::SelectTimeoutFor(int minutes) {
    const std::string number = rf::FormatInt(minutes);
    for (std::size_t i = 0; i < m_TimeoutEntries.size(); ++i)
        if (rf::StartsWithNoCase(m_TimeoutEntries[i], number)) {
            m_nTimeoutIndex = static_cast<int>(i);
            // The selected entry now carries the limit. A flag left over from an earlier call
            // would make OnStartStop pass over the selection.
            m_bCmdTimeoutAsGiven = false;
            return;
        }
    // No entry stands for it: the run takes the limit as given all the same.
    m_bCmdTimeoutAsGiven = true;
}

// ---- opening ----

void SearchAutomationModel::OnInitDialog() {
    // The global only seeds the choice here; RunNextQueueItem writes the choice back to it before
    // each search.
    m_bIncludeTaxes = g_bTaxIncluded != 0;
    for (int id : {kAddSingle, kIncludeAAA, kIncludeAARP, kIncludeAmex, kIncludeCorp, kQuickSearch, kFullSearch})
        Hide(id, true);
    // The defaults are looked up by text, so they survive changes to the lists: one night is index
    // 0, two adults index 1 and a count of six index 5.
    m_nAdvanceIndex = IndexOf(AdvanceDaysEntries(), "7");
    m_nNightsIndex = IndexOf(NightsEntries(), "1");
    m_nAdultsIndex = IndexOf(AdultsEntries(), "2");
    m_nCountIndex = IndexOf(CountEntries(), "6");
    m_nTimeoutIndex = 0;
    Hide(kMatchAliases, !g_bEditAliases);
    Hide(kMatchOrbitz, !g_bEditAliases);
    Hide(kGetLongLat, !g_bEditHotels);
    Hide(kGetStars, !HasRole("OrbitzUser"));
    // Only these roles get a proposed file name, and not while aliases are edited. The order
    // decides for a user with several roles: Orbitz or Travelweb together with Cendant still gets
    // the text file.
    if (!g_bEditAliases) {
        if (HasRole("OrbitzUser") || HasRole("TravelwebAutomation") || HasRole("CendantUser") || HasRole("VegasComUser")) {
            if (HasRole("OrbitzUser") || HasRole("TravelwebAutomation")) {
                m_strOutputFile = TodayName(".txt");
                m_strOutputLabel = "Text file (.txt):";
            } else if (HasRole("CendantUser")) {
                m_strOutputFile = TodayName(".csv");
                m_strOutputLabel = "Delimited file (.csv):";
            } else {
                m_strOutputFile = TodayName(".txt");
                m_strOutputLabel = "Text file (.txt):";
            }
        }
    }
    m_Locations.clear();
    if (m_Session.locationList) {
        // A hotelier is shown only the location named in the user's own record; everyone else gets
        // the full list. The pointers refer to the session's list, which has to outlive them.
        const bool hotelier = HasRole("Hotelier");
        const int own = m_Session.userInfo ? m_Session.userInfo->GetInt("HotelierLocationID") : 0;
        for (const CNameValue* location : *m_Session.locationList)
            if (!hotelier || location->GetInt("LocationID") == own) m_Locations.push_back(location);
    }
    // With no column remembered, the click on column 2 starts ascending. If 2 were still
    // remembered from before, the same call would turn the order round.
    m_nSortColumn = -1;
    OnLocationHeaderClick(2);
    const bool roleOutput =
        HasRole("OrbitzUser") || HasRole("TravelwebAutomation") || HasRole("CendantUser") || HasRole("VegasComUser");
    for (int id : {kFormatLabel, kFormat, kWebLabel, kWebEdit, kWebBrowse}) Hide(id, roleOutput);
    // Index 3 is "Group by Date: Hotels Across", export format 6. The roles with their own output
    // have the format controls hidden and keep the index they had.
    if (!roleOutput) m_nFormatIndex = 3;
    // Nothing is queued or selected yet. AppendRow turns Start on with the first row, and the
    // selection and change handlers turn on the others.
    for (int id : {kStart, kRemove, kReset, kSave}) Enable(id, false);
    Show();

    // The command line's start: a queue with an output, or the Top-10 list.
    const bool anyOutput = !m_strCmdOutput.empty() || !m_strCmdWebOutput.empty() || !m_strCmdTextOutput.empty();
    // A queue name without any output path starts nothing here; control then goes on to the Top-10
    // test.
    if (!m_strCmdQueueName.empty() && anyOutput) {
        SelectTimeoutFor(m_nCmdTimeout);
        if (LoadQueueFile(m_strCmdQueueName)) {
            if (m_nCmdFormatIndex >= 0 && m_nCmdFormatIndex < static_cast<int>(kFormats.size()))
                m_nFormatIndex = m_nCmdFormatIndex;
            // For these roles a path from the command line replaces the field only when it was
            // given, so one of the two files may be left out.
            if (HasRole("Hotelier") || HasRole("AllowFullMarketSearches")) {
                if (!m_strCmdOutput.empty()) m_strOutputFile = m_strCmdOutput;
                if (!m_strCmdWebOutput.empty()) m_strWebFile = m_strCmdWebOutput;
            }
            // These roles take the command line's path unconditionally, over the dated name
            // proposed earlier. The tests run in sequence, so for a user with several roles the
            // last matching line wins.
            if (HasRole("OrbitzUser") || HasRole("CendantUser")) m_strOutputFile = m_strCmdOutput;
            if (HasRole("TravelwebAutomation") || HasRole("VegasComUser")) m_strOutputFile = m_strCmdTextOutput;
            // The loaded queue and paths must reach the view before the start click, because
            // OnStartStop begins a run by reading the view's values back.
            Show();
            if (m_pView) m_pView->PostStartClick();
        }
        // While a queue name is set, OnStartStop takes the command line's limit instead of the
        // selected one. Clearing it, after a failed load too, ends that for later starts by hand.
        m_strCmdQueueName.clear();
        m_strCmdOutput.clear();
        m_strCmdWebOutput.clear();
        m_strCmdTextOutput.clear();
    } else if (m_bCmdMatchTop10 && (g_bEditAliases || g_bDownloadImages)) {
        m_bMatchAliases = true;
        SelectTimeoutFor(m_nCmdTimeout);
        // Start is clicked only when the list was fetched; after a failure the dialog stays open
        // with an empty queue.
        if (LoadTop10Locations()) {
            Show();
            if (m_pView) m_pView->PostStartClick();
        }
        m_strCmdQueueName.clear();
        m_strCmdOutput.clear();
        m_strCmdWebOutput.clear();
        m_strCmdTextOutput.clear();
    }
    // The timeout is left out of this reset on purpose of order: SelectTimeoutFor may have chosen
    // it for the start click just posted.
    m_nAdvanceIndex = IndexOf(AdvanceDaysEntries(), "7");
    m_nNightsIndex = IndexOf(NightsEntries(), "1");
    m_nAdultsIndex = IndexOf(AdultsEntries(), "2");
    Show();
}

// ---- Start and Stop ----

void SearchAutomationModel::OnStartStop() {
    // While running the same button stops. This only clears the flag: the search in progress is
    // not cancelled here, its item stays current and can still get its status, and
    // RunNextQueueItem then begins no further one.
    if (m_bRunning) {
        m_bRunning = false;
        m_strStartCaption = "&Start";
        Enable(kExit, true);
        Enable(kLoad, true);
        Show();
        return;
    }
    // After a stop, sites of the last search may still be outstanding. A new start is ignored
    // without a message until their number is down to zero.
    if (m_Host.OutstandingSites() > 0) return;
    Read();
    // A selection outside the table leaves the export format of the previous run in force.
    if (m_nFormatIndex >= 0 && m_nFormatIndex < static_cast<int>(kFormats.size()))
        m_nExportFormat = kFormats[static_cast<std::size_t>(m_nFormatIndex)].exportFormat;
    const bool noOutput = m_strOutputFile.empty();
    const char* refusal = nullptr;
    // The first matching case gives the message. An HTML file alone is enough only for this first
    // case; the other roles need the main output file. A user with none of these roles is not
    // refused.
    if (noOutput && m_strWebFile.empty() && (HasRole("Hotelier") || HasRole("AllowFullMarketSearches")))
        refusal = "Please specify an Excel and/or HTML file for the output.";
    else if (HasRole("OrbitzUser") && noOutput)
        refusal = "Please specify an Excel file for the output.";
    else if (HasRole("CendantUser") && noOutput)
        refusal = "Please specify an delimited file for the output.";
    else if ((HasRole("TravelwebAutomation") || HasRole("VegasComUser")) && noOutput && !g_bEditHotels && !g_bEditAliases)
        refusal = "Please specify a text file for the output.";
    if (refusal) {
        Message(refusal, "Output File Needed");
        if (m_pView) m_pView->FocusControl(kOutputEdit);
        return;
    }
    // "10 minutes" gives 10, "none" gives 0 and "-1 (15 seconds)" gives -1.
    m_nTimeLimit = NumberAt(m_TimeoutEntries, m_nTimeoutIndex);
    if (!m_strCmdQueueName.empty() || m_bCmdTimeoutAsGiven) m_nTimeLimit = m_nCmdTimeout;
    // The limit taken as given holds for one run; the next start goes by the selected entry again.
    m_bCmdTimeoutAsGiven = false;
    m_bRunning = true;
    m_strStartCaption = "&Stop";
    Enable(kExit, false);
    Enable(kLoad, false);
    // Existing output files are deleted so that a run begins with fresh ones. Travelweb users keep
    // them when appending was asked for, Orbitz and Vegas.com users keep them in every case. This
    // must come before the first search starts, or its results could be deleted.
    bool remove = true;
    if (HasRole("TravelwebAutomation"))
        remove = !g_bAppendOutput;
    else if (HasRole("OrbitzUser") || HasRole("VegasComUser"))
        remove = false;
    if (remove)
        for (const std::string* path : {&m_strOutputFile, &m_strWebFile})
            if (!path->empty()) std::remove(path->c_str());
    Show();
    RunNextQueueItem();
}

bool SearchAutomationModel::RunNextQueueItem() {
    if (!m_bRunning) return false;
    // The scan starts at the top on each call, so rows added or reset during the run's life are
    // found. A row the host declines stays waiting, the scan moves on, and the next call tries
    // that row again.
    for (QueueRow& row : m_Queue) {
        if (row.item->status != kQueueWaiting) continue;
        g_bTaxIncluded = m_bIncludeTaxes ? 1 : 0;
        if (m_Host.BeginAutomatedSearch(row.item.get(), m_nTimeLimit)) {
            // The item lives on the heap and the row only owns it, so this pointer stays good when
            // OnAdd makes the vector grow during a run.
            m_pCurrentItem = row.item.get();
            // Starts from zero for each item, or a search without a count would be judged by the
            // count of the one before.
            m_nOrbitzCount = 0;
            SetItemStatus(kQueueRunning);
            return true;
        }
    }
    // No waiting row could be started, so the run is over and the controls return to the state
    // they have after a stop.
    m_pCurrentItem = nullptr;
    m_bRunning = false;
    m_strStartCaption = "&Start";
    Enable(kExit, true);
    Enable(kLoad, true);
    Show();
    Read();
    if (m_bCloseWhenDone) m_Host.EndAutomation(true);  // the model is gone after this
    return false;
}

void SearchAutomationModel::SetItemStatus(int status) {
    for (QueueRow& row : m_Queue) {
        // Only the row that owns the current item is changed. With no current item, as after the
        // queue was replaced, the call does nothing.
        if (row.item.get() != m_pCurrentItem || !m_pCurrentItem) continue;
        row.item->status = status;
        std::string text = rf::QueueStatusText(status);
        // For Orbitz users a finished item with a count of 0, or of 1000 and more, shows this text
        // instead, while 1 to 999 keeps the normal one. Only the text differs; the item's status
        // is still finished.
        if (status == kQueueFinished && HasRole("OrbitzUser") && (m_nOrbitzCount < 1 || m_nOrbitzCount >= 1000))
            text = "No Orbitz results";
        row.texts[5] = text;
        Show();
        return;
    }
}

void SearchAutomationModel::CountSiteResults(int travelSiteId, int count) {
    // Counts of other sites are ignored. The count has to arrive before the item is set to
    // finished, since SetItemStatus reads it at that moment.
    if (travelSiteId == 30) m_nOrbitzCount = count;
}

// ---- the queue ----

void SearchAutomationModel::AppendRow(std::unique_ptr<QueueItem> item, const std::string& nightsText) {
    QueueRow row;
    const QueueItem& q = *item;
    // The texts follow the order of kQueueCaptions. The status text is "waiting" whatever status
    // the item brings, and the nights text comes from the caller: the combo's entry for an added
    // row, the plain number for a loaded one.
    row.texts = {q.name,
                 q.state,
                 q.country,
                 rf::FormatInt(q.advanceDays),
                 nightsText,
                 "waiting",
                 q.fullSearch ? "Full" : "Quick",
                 q.aaa ? "Y" : "N",
                 q.aarp ? "Y" : "N",
                 q.amex ? "Y" : "N",
                 q.corp ? "Y" : "N"};
    row.item = std::move(item);
    m_Queue.push_back(std::move(row));
    // During a run this button is Stop, and its state is left alone.
    if (!m_bRunning) Enable(kStart, true);
}

void SearchAutomationModel::OnAdd() {
    Read();
    // A selection outside its list gives 0, and a count of 0 adds no rows.
    const int advance = NumberAt(AdvanceDaysEntries(), m_nAdvanceIndex);
    const int count = NumberAt(CountEntries(), m_nCountIndex);
    const int nights = NumberAt(NightsEntries(), m_nNightsIndex);
    const int adults = NumberAt(AdultsEntries(), m_nAdultsIndex);
    const std::string nightsText = TextAt(NightsEntries(), m_nNightsIndex);
    std::vector<const CNameValue*> sources;
    if (HasRole("Hotelier")) {
        // HasRole was true, so the user information is present. The selection in the list plays no
        // part for a hotelier.
        const int own = m_Session.userInfo->GetInt("HotelierLocationID");
        if (m_Session.locationList)
            for (const CNameValue* location : *m_Session.locationList)
                if (location->GetInt("LocationID") == own) {
                    sources.push_back(location);
                    // One match is enough; a location listed twice would otherwise be queued twice
                    // for each day.
                    break;
                }
    } else {
        for (int row : m_LocationSelection)
            if (row >= 0 && row < static_cast<int>(m_Locations.size())) sources.push_back(m_Locations[static_cast<std::size_t>(row)]);
    }
    // Days are the outer loop. Advance 7, count 3 and locations A and B give six rows: A7, B7, A8,
    // B8, A9, B9. The day may pass the combo's last entry: 300 with a count of 6 goes up to 305.
    for (int i = 0; i < count; ++i)
        for (const CNameValue* location : sources) {
            std::unique_ptr<QueueItem> item = ItemOf(*location);
            item->advanceDays = advance + i;
            item->nights = nights;
            item->adults = adults;
            AppendRow(std::move(item), nightsText);
        }
    m_bQueueChanged = true;
    Enable(kSave, true);
    if (!m_bRunning) Enable(kStart, true);
    Show();
}

void SearchAutomationModel::OnCalendar() {
    if (!m_pView) return;
    const std::time_t now = m_Host.Now();
    SelectDateModel date(now);
    // The index serves as the number of days, as the list runs from 0 without gaps.
    date.m_nPresetDays = m_nAdvanceIndex;
    if (!m_pView->RunSelectDate(date)) return;
    // Noon of the chosen day is compared with 11 o'clock today. The spare hour absorbs a clock
    // change: three days ahead is 3 x 86400 + 3600 seconds, and an hour lost in between still
    // leaves exactly 3 x 86400, so the division gives 3. With equal hours it would give 2.
    const long long chosen = rf::LocalSeconds(date.m_stSelectedDate, 12);
    const long long today = rf::LocalSeconds(rf::LocalDate(now), 11);
    if (chosen < 0 || today < 0) return;
    const long long days = (chosen - today) / 86400;
    // A date past the combo's last entry has no entry to select.
    if (days >= 0 && days < static_cast<long long>(AdvanceDaysEntries().size())) m_nAdvanceIndex = static_cast<int>(days);
    Show();
}

void SearchAutomationModel::OnRemove() {
    // Going from the back, an erase moves only rows that were already looked at, so none is
    // skipped.
    for (std::size_t i = m_Queue.size(); i-- > 0;) {
        QueueRow& row = m_Queue[i];
        // A running row stays even when selected, because m_pCurrentItem points to its item and
        // would be left dangling.
        if (!row.selected || row.item->status == kQueueRunning) continue;
        m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
        m_bQueueChanged = true;
        Enable(kSave, true);
    }
    if (m_Queue.empty()) Enable(kStart, false);
    // A selected row can survive the loop, namely one that is running, so the buttons are set from
    // what is left.
    const bool anySelected = std::any_of(m_Queue.begin(), m_Queue.end(), [](const QueueRow& r) { return r.selected; });
    Enable(kRemove, anySelected);
    Enable(kReset, anySelected);
    Show();
}

void SearchAutomationModel::OnReset() {
    // Not during a run, where a row set back to waiting would be picked up again by the next scan.
    if (m_bRunning || m_Queue.empty()) return;
    if (!Ask("Are you sure you wish to reset the status of all selected items in the queue?", "Reset Queue Status?")) return;
    for (QueueRow& row : m_Queue)
        if (row.selected) {
            // Status and shown text are separate and have to change together: RunNextQueueItem
            // goes by the first, the list shows the second.
            row.item->status = kQueueWaiting;
            row.texts[5] = "waiting";
        }
    Show();
}

void SearchAutomationModel::OnSave() {
    if (m_Queue.empty()) return;
    Read();
    if (m_strQueueName.empty()) {
        Message("Please provide a name for the queue", "Queue Name Needed");
        if (m_pView) m_pView->FocusControl(kQueueName);
        return;
    }
    // The ending is tested without regard to case: "weekend" becomes "weekend.queue", while
    // "WEEKEND.QUEUE" stays as typed.
    if (!rf::EndsWithNoCase(m_strQueueName, ".queue")) {
        m_strQueueName += ".queue";
        Show();
    }
    SaveQueueFile();
}

bool SearchAutomationModel::SaveQueueFile() {
    if (m_strQueueName.empty()) return false;
    std::vector<rf::QueueFileRow> rows;
    rows.reserve(m_Queue.size());
    for (const QueueRow& row : m_Queue) rows.push_back({row.item.get(), row.texts[5]});
    // When writing fails the change mark and the Save button stay on, so the queue still counts as
    // unsaved. The shown status text is handed over beside each item, as it can differ from the
    // text for the item's status.
    if (!rf::SaveQueueFileBytes(m_strQueueName, rows, m_bIncludeNearby)) return false;
    m_bQueueChanged = false;
    Enable(kSave, false);
    Show();
    return true;
}

bool SearchAutomationModel::SaveUnderCurrentName(const char* question) {
    // Nothing to save and a No both let the caller go on, the latter without the changes being
    // written. False is returned when the user wants to save but no name was entered, and the
    // caller then stops.
    if (!m_bQueueChanged || !Ask(question, "Save Queue?")) return true;
    Read();
    if (m_strQueueName.empty()) {
        Message("Please provide a name for the queue", "Queue Name Needed");
        if (m_pView) m_pView->FocusControl(kQueueName);
        return false;
    }
    SaveQueueFile();
    return true;
}

void SearchAutomationModel::OnLoad() {
    // A load would replace the items a running search works on, so it is ignored until the run has
    // ended.
    if (m_bRunning || !m_pView) return;
    if (!SaveUnderCurrentName("Your queue has changed.  Do you wish to save it now before loading a new one?")) return;
    rf::BatchFileChoice choice;
    choice.title = "Select a queue to load...";
    choice.filter = "Roomfinch queue files (*.queue)|*.queue||";
    choice.defaultExt = ".queue";
    choice.mustExist = true;
    choice.folder = m_Session.programFolder;
    const std::string path = m_pView->ChooseFile(choice);
    // An empty path means no file was chosen, and the present queue stays.
    if (!path.empty()) LoadQueueFile(path);
}

bool SearchAutomationModel::LoadQueueFile(const std::string& path) {
    rf::QueueFileContents contents;
    // The file is read completely before the queue is touched, so a failed read leaves the old
    // queue and its name in place.
    if (!rf::LoadQueueFileContents(path, contents)) return false;
    m_strQueueName = path;
    // Cleared before the items are destroyed. A late SetItemStatus for the old search then finds
    // no current item instead of a freed one.
    if (m_pCurrentItem) m_pCurrentItem = nullptr;
    m_Queue.clear();
    for (QueueItem& q : contents.items) {
        const std::string nights = rf::FormatInt(q.nights);
        AppendRow(std::make_unique<QueueItem>(std::move(q)), nights);
    }
    m_bIncludeNearby = contents.includeNearby != 0;
    Show();
    return true;
}

void SearchAutomationModel::FreeQueue() {
    // The pointer goes first, for the same reason as in LoadQueueFile.
    m_pCurrentItem = nullptr;
    m_Queue.clear();
}

bool SearchAutomationModel::LoadTop10Locations() {
    m_pCurrentItem = nullptr;
    // Emptied before the request, so a failed fetch leaves an empty queue and not the previous
    // one.
    m_Queue.clear();
    const std::string url = Top10Url(rf::ShellSetting(rf::setting::kServiceWebSite), g_bDownloadImages != 0);
    std::string body;
    // Any result other than 0 counts as failure, as does a missing fetch function.
    if (!m_fnHttpGet || m_fnHttpGet(url, &body) != 0) {
        Show();
        return false;
    }
    CNameValueList list;
    ParseReplyTableToList(&list, body, "Top10LocationsHeader", "Top10Locations", "Top10Location");
    // The weekday is taken from local time once, so all rows of the list get the same day: 21
    // ahead on a Wednesday, 25 on a Friday.
    const int advance = Top10AdvanceDays(rf::LocalTime(m_Host.Now()).wDayOfWeek);
    for (const CNameValue* location : list) {
        std::unique_ptr<QueueItem> item = ItemOf(*location);
        item->advanceDays = advance;
        item->nights = 1;
        item->adults = 1;
        AppendRow(std::move(item), "1");
    }
    Show();
    // A reply that holds no locations also counts as success, with nothing queued.
    return true;
}

// ---- Browse ----

void SearchAutomationModel::BrowseFile(std::string& field, rf::BatchFileChoice choice, const std::string& defaultPath) {
    if (!m_pView) return;
    // The path already in the field is offered again, and the default only when the field is
    // empty.
    const std::string& proposed = field.empty() ? defaultPath : field;
    const std::size_t slash = proposed.rfind('/');
    if (slash == std::string::npos) {
        choice.defaultName = proposed;
    } else {
        // The slash stays with the folder: "/data/rates.csv" gives "/data/" and "rates.csv". A
        // path that ends in a slash gives an empty name.
        choice.folder = proposed.substr(0, slash + 1);
        choice.defaultName = proposed.substr(slash + 1);
    }
    choice.save = true;
    choice.promptOverwrite = true;
    const std::string path = m_pView->ChooseFile(choice);
    // Cancelling leaves the field as it was.
    if (path.empty()) return;
    field = path;
    Show();
}

void SearchAutomationModel::OnBrowseOutput() {
    Read();
    rf::BatchFileChoice choice;
    choice.title = "Select file to export search results to...";
    // Follows the split OnInitDialog makes for the proposed names: a Cendant user without one of
    // these roles gets the .csv ending.
    const bool text = HasRole("TravelwebAutomation") || HasRole("OrbitzUser") || HasRole("VegasComUser");
    choice.filter = text ? "Text files (*.txt)|*.txt||" : "Excel files (*.csv)|*.csv||";
    choice.defaultExt = text ? ".txt" : ".csv";
    BrowseFile(m_strOutputFile, choice, TodayName(text ? ".txt" : ".csv"));
}

void SearchAutomationModel::OnBrowseWeb() {
    // Brings in a name typed but not yet taken over, so that BrowseFile proposes it.
    Read();
    rf::BatchFileChoice choice;
    choice.title = "Select file to export search results to...";
    choice.filter = "HTML files (*.html)|*.html||";
    choice.defaultExt = ".html";
    BrowseFile(m_strWebFile, choice, TodayName(".html"));
}

void SearchAutomationModel::OnBrowseQueue() {
    Read();
    rf::BatchFileChoice choice;
    choice.title = "Select file to save queue to...";
    choice.filter = "Roomfinch queue files (*.queue)|*.queue||";
    choice.defaultExt = ".queue";
    // The default here is a folder and not a file, so with its closing slash the dialog opens
    // there with no name proposed.
    BrowseFile(m_strQueueName, choice, m_Session.programFolder);
}

void SearchAutomationModel::OnIncludeNearby() {
    Read();
    // The choice is stored in the queue file, so changing it makes the queue unsaved even when no
    // row changed.
    m_bQueueChanged = true;
    Enable(kSave, true);
    Show();
}

bool SearchAutomationModel::OnClose() {
    // A run has to be stopped first. False tells the caller that the dialog stays open, here or
    // when a wanted save lacks a name.
    if (m_bRunning) return false;
    if (!SaveUnderCurrentName("Your queue has changed.  Do you wish to save it now before exiting?")) return false;
    m_Host.EndAutomation(false);  // the model is gone after this
    return true;
}

// ---- the lists ----

void SearchAutomationModel::OnLocationHeaderClick(int column) {
    if (column < 0 || column > 2) return;
    // The first click on a column sorts ascending, and each further click on the same one turns
    // the order round.
    m_bSortAscending = column == m_nSortColumn ? !m_bSortAscending : true;
    m_nSortColumn = column;
    SortLocations();
    Show();
}

void SearchAutomationModel::SortLocations() {
    // The selection is kept as row numbers, which mean other locations after the sort, so the
    // locations themselves are remembered meanwhile.
    std::unordered_set<const CNameValue*> selected;
    for (int row : m_LocationSelection)
        if (row >= 0 && row < static_cast<int>(m_Locations.size())) selected.insert(m_Locations[static_cast<std::size_t>(row)]);
    const int column = m_nSortColumn;
    const bool ascending = m_bSortAscending;
    auto compare = [column](const CNameValue* a, const CNameValue* b) {
        int c = 0;
        // Ties fall through to the narrower columns: country, then state, then name. Sorting by
        // state starts at the state, and sorting by name compares nothing else.
        if (column == 2) c = rf::CompareNoCase(a->Get("Country"), b->Get("Country"));
        if (c == 0 && column >= 1) c = rf::CompareNoCase(a->Get("State"), b->Get("State"));
        if (c == 0) c = rf::CompareNoCase(a->Get("Name"), b->Get("Name"));
        return c;
    };
    std::stable_sort(m_Locations.begin(), m_Locations.end(), [&](const CNameValue* a, const CNameValue* b) {
        const int c = compare(a, b);
        // Descending asks for greater and not for "not less", since equal elements must compare
        // false both ways for the sort to be valid. Full ties keep their present order.
        return ascending ? c < 0 : c > 0;
    });
    // The selection stays with its locations.
    m_LocationSelection.clear();
    // Walking the list from the top gives row numbers in ascending order, the same form
    // OnLocationSelectionChanged stores.
    for (std::size_t i = 0; i < m_Locations.size(); ++i)
        if (selected.count(m_Locations[i]) != 0)
            m_LocationSelection.push_back(static_cast<int>(i));
}

void SearchAutomationModel::OnLocationSelectionChanged(std::vector<int> rows) {
    // OnAdd queues locations in the order of these numbers, so they follow the list and not the
    // order of the clicks.
    std::sort(rows.begin(), rows.end());
    m_LocationSelection = std::move(rows);
    // A hotelier's Add works on the user's own location, so it does not depend on a selection.
    if (!HasRole("Hotelier")) Enable(kAdd, !m_LocationSelection.empty());
    Show();
}

void SearchAutomationModel::OnQueueSelectionChanged(const std::vector<int>& rows) {
    // The numbers passed in are the whole new selection, so earlier marks are dropped first. The
    // mark sits in the row itself and moves with it when OnRemove erases others.
    for (QueueRow& row : m_Queue) row.selected = false;
    for (int r : rows)
        if (r >= 0 && r < static_cast<int>(m_Queue.size())) m_Queue[static_cast<std::size_t>(r)].selected = true;
    Enable(kRemove, !rows.empty());
    Enable(kReset, !rows.empty());
    Show();
}
