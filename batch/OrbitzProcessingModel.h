// The Orbitz Processing dialog (template 200, caption "Orbitz Processing") without its widgets. It
// prices partner hotel stays for the OrbitzUser role: each stay is a row (an OrbitzTransaction of
// batch/BatchRows.h) that goes U -> R (the service is asked which hotel the property is) -> P (one
// search per site that lists it: Expedia, HotelDiscounts, Travelocity, Orbitz) -> F, or R -> H when
// the service does not know the property. Each site keeps its cheapest nightly rate in the row; a
// finished row is uploaded to the service, and the finished rows go to a results file.
// COrbitzProcessingDlg (batch/ui) draws it and hands it the user's commands, its timers and the
// workers' messages; tests drive it headless with a view of their own.
//
// The list runs in averages mode: a row's item data is its row number, and the cell of the row's
// cheapest price is yellow. Rows are found by that number in constant time. Starting the next row
// walks from a cursor, and an earlier row of the same property is found through an index of the
// finished and processing rows, so a run over many rows does no work that grows with the list per
// row; a sort, a Stop and an import reset both.
//
// How a run is counted: the rows between their start and their end are a set (inFlight). A lookup
// reply that arrives after Stop is still applied, and its row then searches its sites, but it
// never counts in a later run; a reply of a lookup that a later start of the row has replaced is
// dropped. A site's done message counts only when it is the row's current search of that site
// (its pIDTS key); a stale one (after Stop or a relaunch) is dropped, while the offers that search
// posted before still merge.
//
// Main thread only. The workers post to the view's target: WM_HOTEL_DATA_REPLY (the lookups and the
// reuse of an earlier row's hotel), WM_HOTEL_RATE (the engines' offers), WM_SITE_SEARCH_DONE (the
// site searches' ends).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "batch/BatchDialog.h"
#include "batch/BatchFileChoice.h"
#include "batch/BatchRows.h"
#include "batch/BatchSiteSearch.h"
#include "batch/OrbitzFeeds.h"
#include "foundation/NameValue.h"
#include "foundation/TimeValue.h"
#include "platform/Messages.h"
#include "platform/Scheduler.h"
#include "results/ListModel.h"
#include "search/SiteSearch.h"

// The lookup's reply (and the reuse of an earlier row's hotel): wParam 0, a HotelDataReply.
inline constexpr unsigned WM_HOTEL_DATA_REPLY = rf::WM_USER + 15;

namespace rf::orbitz {
// Control ids of template 200.
enum : int {
    kIdleText = 1245,
    kElapsedText = 1244,
    kStartAnother = 1184,
    kOutputLabel = 1179,
    kOutputEdit = 1243,
    kCloseWhenDone = 1183,
    kNextTravelweb = 1086,
    kNextOmh = 1085,
    kProps = 1084,
    kOmh = 1112,
    kThreads = 1209,
    kStop = 1115,
    kLegend = 1117,
    kStatusLine = 1118,
    kSave = 1110,
    kStart = 1111,
    kFile = 1109,
    kList = 1113,
};
// The list's columns.
enum Column : int {
    kColStatus,
    kColChainCode,
    kColPropertyID,
    kColHotel,
    kColAddress,
    kColCity,
    kColState,
    kColZip,
    kColCountry,
    kColRegion,
    kColGuests,
    kColCheckin,
    kColCheckout,
    kColSearchDate,
    kColOrbitz,  // the saver rate
    kColExpedia,
    kColHRN,
    kColTravelocity,
    kColGDS,  // Orbitz's regular rate
    kColHotelID,
    kColumnCount
};
// Timers: elapsed time and idle limit (9), stalled searches (10), the wait before the next service
// batch (11).
inline constexpr int kElapsedTimer = 9;
inline constexpr int kRelaunchTimer = 10;
inline constexpr int kBatchWaitTimer = 11;
inline constexpr int kElapsedPeriodMs = 1000;
inline constexpr int kRelaunchPeriodMs = 5000;
// An Expedia or Travelocity search still running after this many seconds is run again.
inline constexpr int kRelaunchSeconds = 90;
// Seconds without a site end before an idle stop (and, under -LoadNextOMH or -LoadNextTravelweb,
// without a site end or a rate).
inline constexpr int kIdleSeconds = 600;
inline constexpr int kIdleSecondsLoadNext = 120;
// Rows in flight a row that finishes during its lookup refills up to.
inline constexpr int kRefillCeiling = 15;
inline constexpr char kLegendText[] =
    "Status: U = Unprocessed, P = Processing, F = Finished, H = Unknown Hotel, R = Retrieving Hotel Information";
}  // namespace rf::orbitz

namespace rf {

// A file dialog the model asks for (the batch dialogs' one kind, batch/BatchFileChoice.h).
using OrbitzFileChoice = BatchFileChoice;

// What the dialog needs of its window.
class OrbitzProcessingView {
public:
    virtual ~OrbitzProcessingView() = default;
    // The controls' values into the model: the threads choice (threadsIndex) and the two checks.
    virtual void ReadValues() = 0;
    // The model's state onto the controls: enabled and shown states, the status line, the title,
    // the threads choice, the texts; and the list brought up to date with its model.
    virtual void ShowValues() = 0;
    // A cell whose look changed without a change of its text (the cheapest price's cell).
    virtual void RedrawListCell(int row, int column) {
        (void)row;
        (void)column;
    }
    // A file dialog; the chosen path, or "" when the user cancelled.
    virtual std::string ChooseFile(const OrbitzFileChoice& choice) = 0;
    // A command posted to the dialog, handled once the current handler has returned (OnCommand).
    virtual void PostCommand(int id) = 0;
    // WM_CLOSE posted to the dialog: it closes once the current handler has returned, unless a run
    // is going on by then.
    virtual void PostClose() = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Where the workers post their messages.
    virtual MessageTarget Target() const = 0;
    virtual Scheduler& Timers() = 0;
};

// The session the main dialog hands over (OnImportOrbitzFile); it outlives the dialog.
struct OrbitzProcessingSession {
    std::string programFolder;
    const CNameValue* userInfo = nullptr;
    const CNameValueList* locationList = nullptr;     // TaxRate and CurrencyExchangeRate by LocationID
    const CNameValueList* siteLocationMap = nullptr;
    const CNameValueList* travelSites = nullptr;      // UseWebsite by TravelSiteID
};

// The lowest price above zero among a row's five averages (ExpediaAverage, HRNAverage,
// TravelocityAverage, OrbitzSaverAve, OrbitzRegularAve, in that order, a strictly lower one
// replacing the best so far) and its list column; -1.0 and column -1 when none is above zero.
struct OrbitzCheapest {
    double price = -1.0;
    int column = -1;
};
OrbitzCheapest CheapestPrice(const CNameValue& row);

// The list's sort callback: 0 when a row or the list is null; otherwise by the list's sort column
// and direction. Dates that do not read, and prices and HotelIDs not above zero, come after the
// others in both directions; ties go by OrbitzInternalAlias.
int CompareOrbitzRows(const CNameValue* row1, const CNameValue* row2, const ListModel* list);

// The results upload of a row: RF_UpdateOrbitzSearchDataResults.asp with its 29 keys (values
// encoded for the query), dated `today`; "" when the row's OrbitzSearchID is not above 0.
// ShopStatus is "U" for every Orbitz saver value that is not a price and not -1 (also those that
// give no OSearchCode text), and for an H row.
std::string OrbitzResultsUploadQuery(const CNameValue& row, const CTime& today);

class OrbitzProcessingModel final : public BatchDialogModel {
public:
    explicit OrbitzProcessingModel(OrbitzProcessingSession session);
    ~OrbitzProcessingModel() override;
    OrbitzProcessingModel(const OrbitzProcessingModel&) = delete;
    OrbitzProcessingModel& operator=(const OrbitzProcessingModel&) = delete;

    BatchDialogKind Kind() const override { return BatchDialogKind::kOrbitzProcessing; }
    // The window, before OnInitDialog (null when it goes).
    void SetView(OrbitzProcessingView* view) { m_pView = view; }

    // ---- the dialog's operations ----
    void OnInitDialog();
    void OnImportFile();
    void OnSaveResults();
    // Close box, Escape and Enter: false (nothing done) while a run is going on.
    bool MayClose() const { return !running; }
    // Start (button and posted command 1111) and Stop.
    void StartTransactions();
    void StopTransactions();
    // Starts the lookup of the first U row; false when there is none.
    bool StartNextTransaction();
    void OnTimer(int id);
    void OnListColumnClick(int column);
    // The threads choice changed (its value is read from the window).
    void OnThreadsChanged();
    // The two checks of a batch run: g_bCloseWhenDone and g_bLaunchAnother take their states.
    void OnCloseWhenDone();
    void OnStartAnotherSession();
    // A command of the dialog (a button, or one posted with PostCommand); false for one it does not know.
    bool OnCommand(int id);
    // WM_HOTEL_DATA_REPLY, WM_HOTEL_RATE and WM_SITE_SEARCH_DONE; false for another message.
    bool OnMessage(Message& msg);
    int OnHotelDataReply(Message& msg);
    int OnHotelRate(Message& msg);
    int OnSiteSearchDone(Message& msg);

    // The stays file (&File, and -textinput at the start): the list shows its rows in place of the
    // ones shown before (those stay, but are no longer listed or processed).
    void ReadOrbitzInputFile(const std::string& path, bool autoStart);
    // Appends the finished rows of the list to the results file.
    void WriteOrbitzResults(const std::string& path);
    // Sends a finished or unknown-hotel row to the service (only a row with an OrbitzSearchID).
    void UploadOrbitzResults(const CNameValue& row);

    // The row of a row number; null for none.
    CNameValue* Row(int rowId) const { return rows.Find(rowId); }
    // The list position of a row; -1 when it is not listed.
    int ListRowOf(int rowId) const { return m_List.FindRowByItemData(rowId); }

    // ---- state the window draws ----
    ListModel m_List;
    std::string m_strTitle = "Orbitz Processing";
    std::string m_strStatusText = "Waiting for input...";
    bool m_bFileEnabled = true, m_bOmhEnabled = true, m_bPropsEnabled = true, m_bNextOEnabled = true,
         m_bNextTEnabled = true, m_bSaveEnabled = false, m_bStartEnabled = false, m_bStopEnabled = false;
    // The second row of controls (Next O, Next T, the output box and its label, the two checks, the
    // elapsed time) shows only under -LoadNextOMH or -LoadNextTravelweb.
    bool m_bBatchRowShown = false;

    // ---- the dialog's members ----
    int threadsIndex = 4;  // the threads choice (its entry "5")
    int closeWhenDone = 0;
    std::string outputText;
    int startAnother = 0;
    std::string elapsedText = "10 seconds";
    std::string idleText = "idle: ";
    bool running = false;
    bool initialising = true;
    std::string programFolder;
    const CNameValue* userInfo = nullptr;
    const CNameValueList* locationList = nullptr;
    const CNameValueList* siteLocationMap = nullptr;
    const CNameValueList* travelSites = nullptr;
    BatchRows rows;
    // The rows between their start and their end in the current run (the count the refills keep).
    std::unordered_set<int> inFlight;
    int refillCeiling = orbitz::kRefillCeiling;
    std::string inputPath, outputPath;
    std::string omhStartDate;
    int omhSearches = 0, omhLengthOfStay = 0, threads = 0;
    bool autoStart = false;
    int idleCountdown = orbitz::kIdleSeconds;
    int timer9Id = -1, timer10Id = -1, timer11Id = -1;
    int orbitzPageMode = 0;
    std::string orbitzHost;
    int appKey = 0;
    int elapsedSeconds = 0;
    // The running site searches, by the context ids the rows' pIDTS keys hold.
    BatchContexts contexts;

    // ---- seams (the main dialog sets the service's; tests give their own) ----
    HotelLookupStarter m_fnStartLookup;
    BatchUploadStarter m_fnUpload;
    std::function<void(std::shared_ptr<SiteSearchContext>)> m_fnStartSiteThread;
    // The batch feeds' continuation at the end of a run under -LoadNextOMH or -LoadNextTravelweb
    // (stopped: the run was stopped); ContinueSession unless replaced, nothing while it is empty.
    std::function<void(bool stopped)> m_fnContinueSession;

    // ---- the service's feeds (batch/OrbitzFeeds.h) ----
    // &OMH, &Props: the input dialog, then the list request; Cancel sends nothing.
    void OnLoadOmhProperties();
    void OnLoadChainProperties();
    // &Next O, Next &T: the next numbered batch of the service.
    void OnNextOmhBatch();
    void OnNextTravelwebBatch();
    // WM_ORBITZ_LIST_REPLY and WM_ORBITZ_BATCH_REPLY: the rows replace the listed ones; the five
    // input buttons come back whatever the outcome.
    int OnOrbitzListReply(Message& msg);
    int OnOrbitzBatchReply(Message& msg);
    // The end of a run under -LoadNextOMH or -LoadNextTravelweb: the next batch when the run was not
    // stopped and "Start another session" is ticked, else the dialog closes.
    void ContinueSession(bool stopped);

    CTime omhStart;        // the start date omhStartDate holds as text
    int waitFactor = 1;    // the back-off of timer 11: 2 x this many seconds
    int timer11Countdown = 0;
    // The feed windows and threads (the main dialog sets them; tests give their own). A runner
    // returns 1 for "&Load".
    std::function<int(LoadOrbitzOmhModel&)> m_fnRunLoadOmh;
    std::function<int(LoadHotelsModel&)> m_fnRunLoadHotels;
    std::function<void(MessageTarget window)> m_fnStartOmhList;
    std::function<void(std::unique_ptr<ChainCodeListRequest>)> m_fnStartChainCodeList;
    std::function<void(std::unique_ptr<SearchBatchRequest>)> m_fnStartSearchBatch;

private:
    OrbitzProcessingView* m_pView = nullptr;
    // Starting rows walks on from here: every listed row above it is past U.
    int m_nCursor = 0;
    // Per property alias (folded), the list positions of its F and P rows.
    std::unordered_map<std::string, std::set<int>> m_ServedAliases;
    // The rows in P (timer 10 relaunches their stalled searches).
    std::unordered_set<int> m_Processing;
    // Per row, the number of its latest lookup.
    std::unordered_map<int, int> m_LookupOf;

    // Set while timer 9 stops a run to start it again at once: that Stop is no end of the run.
    bool m_bIdleRestart = false;

    // The feeds' part of OnInitDialog: the OMH start (-omhstartdate with -exceloutput), or the first
    // batch under -LoadNextOMH or -LoadNextTravelweb.
    void StartFeedsAtInit();
    void EnableInputButtons(bool enabled);
    // What timer 11 and ContinueSession do before asking for the next batch (command 1085 or 1086).
    void PrepareNextBatch(int command);
    void RequestBatch(int travelwebData);
    void StartOmhListRequest();
    void OnBatchWaitTick();
    // The list shows these rows in place of the ones shown before.
    void ListNewRows(std::vector<std::unique_ptr<CNameValue>> read);
    // After a list or batch reply made rows (any) or none.
    void ShowFeedOutcome(bool any);

    int IdleLimit() const;
    std::time_t Now() const;
    std::string Today() const;  // "%m/%d/%Y"
    void Show();
    void SetCell(int item, int column, std::string text);
    void SetStatus(int rowId, CNameValue& row, std::string_view status);
    void IndexServed(const CNameValue& row, int item, bool served);
    void RebuildIndexes();
    // Starts the next row (StartNextTransaction); its number, or 0 when none is left.
    int StartNextRow();
    void StartSiteSearch(BatchContextKind kind, BatchSite site, int rowId, CNameValue& row, double taxRate,
                         double exchangeRate);
    void ShowSitePrice(int item, BatchSite site, const CNameValue& row);
    void FinishRow(int rowId, CNameValue& row, int item);
    // The row's end in its run: it leaves inFlight, further rows start while fewer than `ceiling`
    // are in flight (and, with needRunning, while the run goes on), and the run ends when none is
    // left. Nothing for a row that was not counted.
    void CountOut(int rowId, int ceiling, bool needRunning);
    void RunEnded();
    void EndOfRun(bool stopped);
    void ControlsIdle();
    void KillRunTimers();
    void RelaunchStalled();
};

}  // namespace rf
