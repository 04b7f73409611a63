// The Search Automation window without its widgets (CSearchAutomationDlg draws it): a queue of
// location searches that runs unattended through the main window's own search, one entry at a
// time, and the output files the user's roles call for after each search.
//
// The model reaches the main dialog only through rf::AutomationHost (start one entry, the number of
// site searches still running, close the window) and its window through rf::SearchAutomationView.
// The main dialog calls back into it when a search ends: CountSiteResults for every finished site,
// SetItemStatus and RunNextQueueItem at the end (the search run's hooks).
//
// Control values live here under the window's names; the window pushes them to its controls
// (ShowValues) and reads them back (ReadValues) where the model asks.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchFileChoice.h"
#include "batch/QueueFile.h"

class CNameValue;
class CNameValueList;
class SelectDateModel;

namespace rf {

// What the window needs of the main dialog.
class AutomationHost {
public:
    virtual ~AutomationHost() = default;
    // Site searches of the main window still running (m_nOutstandingSites).
    virtual int OutstandingSites() const = 0;
    // Starts the entry's search with its time limit in minutes (-1: 15 seconds, 0: none).
    virtual bool BeginAutomatedSearch(QueueItem* item, int minutes) = 0;
    // Closes the window (the model goes with it: the caller returns at once).
    virtual int EndAutomation(bool closeAfter) = 0;
    // Now, by the main window's clock.
    virtual std::time_t Now() const = 0;
};

enum class AutomationAnswer { Ok, Yes, No };

// What the model needs of its window.
class SearchAutomationView {
public:
    virtual ~SearchAutomationView() = default;
    // The controls' values into the model (UpdateData(TRUE)).
    virtual void ReadValues() = 0;
    // The model's values, shown and enabled states and both lists onto the controls.
    virtual void ShowValues() = 0;
    // A message box over the window: a warning with OK, or a question with Yes and No.
    virtual AutomationAnswer ShowMessage(const std::string& text, const std::string& title, bool question) = 0;
    virtual void FocusControl(int id) = 0;
    // A file dialog; the chosen path, or "" when cancelled.
    virtual std::string ChooseFile(const BatchFileChoice& choice) = 0;
    // The Select Date dialog over its model; true on OK.
    virtual bool RunSelectDate(SelectDateModel& model) = 0;
    // A click of Start posted to the window, handled once the current handler has returned.
    virtual void PostStartClick() = 0;
};

namespace automation {
// Control ids of the window (template 186).
enum ControlId : int {
    kStart = 1, kExit = 2, kGetLongLat = 1084, kIncludeNearby = 1120, kLocations = 1129, kRemove = 1132, kReset = 1133,
    kLoad = 1134, kSave = 1135, kAdd = 1136, kAdults = 1156, kTimeout = 1157, kAdvanceDays = 1160, kNights = 1161,
    kOutputEdit = 1162, kOutputBrowse = 1163, kMatchAliases = 1164, kQueue = 1165, kQueueName = 1166,
    kQueueBrowse = 1167, kWebEdit = 1168, kWebBrowse = 1169, kMatchOrbitz = 1170, kGetStars = 1171,
    kIncludeTaxes = 1172, kWebLabel = 1176, kFormatLabel = 1179, kCloseRoomfinch = 1183, kCount = 1185,
    kOutputLabel = 1186, kFormat = 1188, kCalendar = 1215,
    // The template's controls that never show.
    kAddSingle = 1137, kIncludeAAA = 1138, kIncludeAARP = 1139, kIncludeAmex = 1140, kIncludeCorp = 1141,
    kQuickSearch = 1142, kFullSearch = 1143,
};
// The combos' entries.
const std::vector<std::string>& AdvanceDaysEntries();  // "0" .. "300"
const std::vector<std::string>& NightsEntries();       // "1" .. "30", "45", "60", "90", "120"
const std::vector<std::string>& AdultsEntries();       // "1" .. "4"
const std::vector<std::string>& CountEntries();        // "1" .. "31", "45", "60", "90", "120"
std::vector<std::string> TimeoutEntries(bool editAliases);  // "-1 (15 seconds)" only under -editaliases
// The output formats: the entry's text and the export layout it stands for.
struct FormatEntry {
    const char* text;
    int exportFormat;
};
extern const std::array<FormatEntry, 7> kFormats;
// The queue list's columns.
constexpr int kQueueColumns = 11;
extern const std::array<const char*, kQueueColumns> kQueueCaptions;
extern const std::array<const char*, kQueueColumns> kQueueTips;
extern const std::array<int, kQueueColumns> kQueueWidths;
extern const std::array<const char*, 3> kLocationCaptions;
extern const std::array<const char*, 3> kLocationTips;
extern const std::array<int, 3> kLocationWidths;
// The leading number of an entry's text ("none" 0, "-1 (15 seconds)" -1, "10 minutes" 10).
int LeadingNumber(const std::string& text);
// Advance days of the Top-10 list by the weekday (0 Sunday .. 6 Saturday): Friday 25, Saturday
// 24, Sunday 23, any other day 21.
int Top10AdvanceDays(int weekday);
// The Top-10 list's address: https:// and the host of the service's web site, then the script.
std::string Top10Url(const std::string& serviceWebSite, bool downloadImages);
}  // namespace automation

}  // namespace rf

// The session the main dialog hands over; it outlives the window.
struct SearchAutomationSession {
    std::string programFolder;
    const CNameValueList* locationList = nullptr;
    const CNameValue* userInfo = nullptr;
};

class SearchAutomationModel {
public:
    SearchAutomationModel(rf::AutomationHost& host, SearchAutomationSession session);
    ~SearchAutomationModel();
    SearchAutomationModel(const SearchAutomationModel&) = delete;
    SearchAutomationModel& operator=(const SearchAutomationModel&) = delete;

    void SetView(rf::SearchAutomationView* view) { m_pView = view; }

    // ---- the values taken at opening (the one-shot command-line values) ----
    bool m_bCloseWhenDone = false;
    bool m_bIncludeNearby = true;
    std::string m_strCmdQueueName, m_strCmdOutput, m_strCmdWebOutput, m_strCmdTextOutput;
    int m_nCmdFormatIndex = 3;
    int m_nCmdTimeout = 0;
    bool m_bCmdMatchTop10 = false;

    // ---- the controls' values ----
    int m_nAdvanceIndex = 7, m_nNightsIndex = 0, m_nAdultsIndex = 1, m_nCountIndex = 5;
    int m_nTimeoutIndex = 0, m_nFormatIndex = 3;
    bool m_bMatchAliases = false, m_bMatchOrbitz = false, m_bGetStars = false, m_bGetLongLat = false;
    bool m_bIncludeTaxes = true;
    std::string m_strOutputFile, m_strQueueName, m_strWebFile;
    std::string m_strOutputLabel = "Excel file (.csv):";
    std::string m_strStartCaption = "&Start";
    std::vector<std::string> m_TimeoutEntries;
    int m_nExportFormat = 6;
    bool Shown(int id) const;
    bool Enabled(int id) const;

    // ---- the lists ----
    // The location list's rows (the session's location records) in their shown order, its sort and
    // its selection.
    std::vector<const CNameValue*> m_Locations;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    std::vector<int> m_LocationSelection;
    struct QueueRow {
        std::unique_ptr<QueueItem> item;
        std::array<std::string, rf::automation::kQueueColumns> texts;
        bool selected = false;
    };
    std::vector<QueueRow> m_Queue;

    // ---- run state ----
    bool m_bRunning = false;
    QueueItem* m_pCurrentItem = nullptr;
    int m_nTimeLimit = 0;     // minutes; -1: 15 seconds
    int m_nOrbitzCount = 0;   // the Orbitz site's result count of the current entry
    bool m_bQueueChanged = false;

    // ---- what the window's controls do ----
    void OnInitDialog();
    void OnStartStop();
    void OnAdd();
    void OnCalendar();
    void OnRemove();
    void OnReset();
    void OnSave();
    void OnLoad();
    void OnBrowseOutput();
    void OnBrowseWeb();
    void OnBrowseQueue();
    void OnIncludeNearby();
    // Exit and the close box; false while the window stays open.
    bool OnClose();
    void OnLocationHeaderClick(int column);
    void OnLocationSelectionChanged(std::vector<int> rows);
    void OnQueueSelectionChanged(const std::vector<int>& rows);

    // ---- what the main dialog calls ----
    bool RunNextQueueItem();
    void SetItemStatus(int status);
    void CountSiteResults(int travelSiteId, int count);
    bool SaveQueueFile();
    bool LoadQueueFile(const std::string& path);
    bool LoadTop10Locations();
    // Frees every entry and its row (EndAutomation).
    void FreeQueue();

    // The GET of the Top-10 list (HttpGetUrl; tests give their own): 0 on success.
    std::function<int(const std::string& url, std::string* body)> m_fnHttpGet;

private:
    bool HasRole(const char* role) const;
    void Read();
    void Show();
    void Message(const std::string& text, const std::string& title);
    bool Ask(const std::string& text, const std::string& title);
    void Enable(int id, bool on) { m_Disabled[id] = !on; }
    void Hide(int id, bool hidden) { m_Hidden[id] = hidden; }
    void SelectTimeoutFor(int minutes);
    // A command-line time limit that no timeout entry begins with: the posted Start takes it as given.
    bool m_bCmdTimeoutAsGiven = false;
    void AppendRow(std::unique_ptr<QueueItem> item, const std::string& nightsText);
    void SortLocations();
    std::string TodayName(const char* extension) const;
    bool SaveUnderCurrentName(const char* question);
    void BrowseFile(std::string& field, rf::BatchFileChoice choice, const std::string& defaultPath);

    rf::AutomationHost& m_Host;
    SearchAutomationSession m_Session;
    rf::SearchAutomationView* m_pView = nullptr;
    std::map<int, bool> m_Hidden, m_Disabled;
};
