// The Travelweb Processing dialog (template 167, caption "Travelweb Processing") without its
// widgets. It prices a partner's hotel stays for the TravelwebAutomation role: each stay is a row
// (a TravelwebTransaction of batch/BatchRows.h) that goes U -> P (the service is asked which hotel
// the property is, and under which names the four sites list it) -> one search per site that lists
// it (Expedia, HotelDiscounts, Travelocity, Orbitz) -> F, or P -> H when the service does not know
// the property. Each site keeps the offer of the row's hotel (the cheapest total on three sites,
// the latest offer on Orbitz); a row finished by its searches is uploaded to the service, and the
// finished rows go to a results file (batch/TravelwebFiles.h). At most 15 rows are in flight.
// CTravelwebProcessingDlg (batch/ui) draws it and hands it the user's commands and the workers'
// messages; tests drive it headless with a view of their own.
//
// The list runs in totals mode: a row's item data is its row number, and the cells of columns 16,
// 22 and 27 whose total is the row's CheapestPrice are yellow. Rows are found by that number in
// constant time, and starting the next row walks on from a cursor, so a run over many rows does no
// work per row that grows with the list.
//
// How a run is counted: every Start opens a new run, and the rows between their start and their
// end in it are a set (inFlight). A lookup reply counts only for the row's latest lookup while the
// row is still processing (a reply for a row Stop returned to U, or one a new Start replaced, is
// dropped). A failed lookup (no reply, or a reply without "HotelID=") returns its row to U; it
// leaves the run and is not started again in it, so a run always ends. A site's done message
// counts only when it is the row's current search of that site (its pIDTS key): after Stop no
// stale search finishes a row.
//
// Main thread only. The workers post to the view's target: WM_TRAVELWEB_DATA_REPLY (the lookups),
// WM_HOTEL_RATE (the engines' offers), WM_SITE_SEARCH_DONE (the site searches' ends).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "batch/BatchDialog.h"
#include "batch/BatchFileChoice.h"
#include "batch/BatchRows.h"
#include "batch/BatchSiteSearch.h"
#include "foundation/NameValue.h"
#include "platform/Messages.h"
#include "platform/Scheduler.h"
#include "results/ListModel.h"
#include "search/SiteSearch.h"

// The lookup's reply: wParam 0, a HotelDataReply.
inline constexpr unsigned WM_TRAVELWEB_DATA_REPLY = rf::WM_USER + 11;

namespace rf::travelweb {
// Control ids of template 167.
enum : int {
    kLoadInput = 1109,
    kLoadTopHotels = 1112,
    kSave = 1110,
    kStart = 1111,
    kStop = 1115,
    kGetPrices = 1223,
    kStatusLine = 1118,
    kList = 1113,
    kLegend = 1117,
    kIdCancel = 2,  // IDCANCEL: posted at the end of an automated run, it ends the dialog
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
    kColTAverage,
    kColTExtras,
    kColTTotal,
    kColOSaver,
    kColORegular,
    kColORank,
    kColEAverage,
    kColEExtras,
    kColETotal,
    kColESpecialRate,
    kColERank,
    kColHAverage,
    kColHExtras,
    kColHTotal,
    kColTravelocityAverage,
    kColTravelocityTotal,
    kColHotelID,
    kColumnCount
};
inline constexpr int kInFlightLimit = 15;
inline constexpr char kLegendText[] = "Status: U = Unprocessed, P = Processing, F = Finished, H = Unknown Hotel";
}  // namespace rf::travelweb

namespace rf {

class LoadTopHotelsModel;
class TopHotelsProgressView;

// What the dialog needs of its window.
class TravelwebProcessingView {
public:
    virtual ~TravelwebProcessingView() = default;
    // The controls' values into the model (Get Prices).
    virtual void ReadValues() = 0;
    // The model's state onto the controls (enabled states, status line, title, the check) and the
    // list brought up to date with its model.
    virtual void ShowValues() = 0;
    // A cell whose look changed without a change of its text (the cheapest total's cell).
    virtual void RedrawListCell(int row, int column) {
        (void)row;
        (void)column;
    }
    // A file dialog; the chosen path, or "" when the user cancelled.
    virtual std::string ChooseFile(const BatchFileChoice& choice) = 0;
    // A command posted to the dialog, handled once the current handler has returned.
    virtual void PostCommand(int id) = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Where the workers post their messages.
    virtual MessageTarget Target() const = 0;
    virtual Scheduler& Timers() = 0;
    // Load Top Hotels (batch/TopHotels.h): its dialog run modally, true when it ended with Load;
    // and its progress window, opened beside this one with the bar's range (null: none shown).
    // stop is what the window's Stop does.
    virtual bool RunLoadTopHotels(LoadTopHotelsModel& dialog) {
        (void)dialog;
        return false;
    }
    virtual std::unique_ptr<TopHotelsProgressView> OpenTopHotelsProgress(int range, std::function<void()> stop);
};

// The session the main dialog hands over (OnImportTravelwebFile); it outlives the dialog.
struct TravelwebProcessingSession {
    std::string programFolder;                     // the default folder of both file dialogs
    const CNameValue* userInfo = nullptr;          // UserID, SessionID
    const CNameValueList* locationList = nullptr;  // TaxRate and CurrencyExchangeRate by LocationID
    const CNameValueList* siteLocationMap = nullptr;
    const CNameValueList* travelSites = nullptr;  // UseWebsite by TravelSiteID
    std::string inputPath, outputPath;            // -textinput, -textoutput
    bool getCancelPolicy = false, getRoomType = false;  // the main dialog's two Travelweb options
};

// The lowest total of a finished row: TravelwebTotal (when above 0), then ExpediaTotal, HRNTotal
// and TravelocityTotal, a total above 0 and below the lowest so far replacing it (ties keep the
// earlier). column is the list column of the lowest; price is TravelwebTotal and column -1 when
// nothing above 0 was found.
struct TravelwebCheapest {
    double price = 0.0;
    int column = -1;
};
TravelwebCheapest TravelwebCheapestPrice(const CNameValue& row);

// The list's sort callback: 0 when a row or the list is null; otherwise by the list's sort column
// and direction. Rows without a readable date, and numbers not above zero, come after the others in
// both directions; ties go by TravelwebAlias.
int CompareTransactionRows(const CNameValue* row1, const CNameValue* row2, const ListModel* list);

// The lookup of a row, below the service's script folder: RF_GetExpediaHotelData.asp for an
// Expedia top-hotel row, RF_GetOrbitzTopHotelData.asp for an Orbitz one (the alias with "'" doubled,
// then encoded for the query, and the LocationID), RF_GetTravelwebHotelData.asp with the encoded
// TravelwebAlias for any other; every blank then "+".
std::string TravelwebLookupPath(const CNameValue& row);

// The upload of a finished row, below the service's script folder: RF_TravelwebResultsWithOrbitz.asp
// with the user's UserID and SessionID and the row's 25 values. TravelwebAlias (as HotelName), City,
// Location (as Region) and Country with "'" doubled, every text encoded for the query; the dates
// cut at their first blank; the rates "%.2lf", or "%d" of their code when the deciding value is not
// above 0; every blank then "%20".
std::string TravelwebResultsUploadPath(const CNameValue& row, const CNameValue* userInfo);

class TravelwebProcessingModel final : public BatchDialogModel {
public:
    explicit TravelwebProcessingModel(TravelwebProcessingSession session);
    ~TravelwebProcessingModel() override;
    TravelwebProcessingModel(const TravelwebProcessingModel&) = delete;
    TravelwebProcessingModel& operator=(const TravelwebProcessingModel&) = delete;

    BatchDialogKind Kind() const override { return BatchDialogKind::kTravelwebProcessing; }
    // The window, before OnInitDialog (null when it goes).
    void SetView(TravelwebProcessingView* view) { m_pView = view; }

    // ---- the dialog's operations ----
    void OnInitDialog();
    void OnLoadInput();
    void OnSaveResults();
    // Close box, Escape and Enter: false (nothing done) while a run is going on.
    bool MayClose() const { return !running; }
    void StartTransactions();
    void StopTransactions();
    // Starts the lookup of the first U row; false when there is none.
    bool StartNextTransaction();
    void OnColumnClick(int column);
    // A command of the dialog (a button, or one posted with PostCommand); false for one it does not know.
    bool OnCommand(int id);
    // WM_TRAVELWEB_DATA_REPLY, WM_HOTEL_RATE and WM_SITE_SEARCH_DONE; false for another message.
    bool OnMessage(Message& msg);
    int OnHotelDataReply(Message& msg);
    int OnHotelRate(Message& msg);
    int OnSiteSearchDone(Message& msg);

    // The transaction file (Load Input, and -textinput at the start): the list shows its rows in
    // place of the ones shown before.
    void LoadTransactionFile(const std::string& path, bool startAfter);
    // Appends the result rows of the list to the file.
    void SaveTravelwebResults(const std::string& path);
    // Sends a row finished by its searches to the service.
    void PostTravelwebResults(const CNameValue* row);

    // The row of a row number; null for none.
    CNameValue* Row(int rowId) const { return rows.Find(rowId); }
    // The list position of a row; -1 when it is not listed.
    int ListRowOf(int rowId) const { return m_List.FindRowByItemData(rowId); }

    // ---- state the window draws ----
    ListModel m_List;
    std::string m_strTitle = "Travelweb Processing";
    std::string m_strStatusText = "Waiting for input...";
    bool m_bLoadInputEnabled = true, m_bSaveEnabled = false, m_bStartEnabled = false, m_bStopEnabled = false;
    // Load Top Hotels: on where the button is, that is where the walk is connected (m_fnLoadTopHotels).
    bool m_bLoadTopHotelsEnabled = false;

    // ---- the dialog's members ----
    int getPrices = 1;
    bool running = false;
    bool layoutPending = true;
    std::string programFolder;
    const CNameValue* userInfo = nullptr;
    const CNameValueList* locationList = nullptr;
    const CNameValueList* siteLocationMap = nullptr;
    const CNameValueList* travelSites = nullptr;
    std::string inputPath, outputPath;
    bool getCancelPolicy = false, getRoomType = false;
    BatchRows rows;
    // The rows between their start and their end in the current run.
    std::unordered_set<int> inFlight;
    int inFlightLimit = travelweb::kInFlightLimit;
    // The running site searches, by the context ids the rows' pIDTS keys hold.
    BatchContexts contexts;

    // The top-hotel walk's members (its dialog fills them).
    bool topHotelMode = false;
    bool topHotelRows = false;
    int topHotelSite = 0;  // 0 Expedia, otherwise Orbitz
    int topLocationId = 0;
    int topArrivalMonth = 0, topArrivalDay = 0, topArrivalYear = 0;
    int topDepartureMonth = 0, topDepartureDay = 0, topDepartureYear = 0;
    int topNights = 0;

    // ---- seams (the main dialog sets the service's; tests give their own) ----
    HotelLookupStarter m_fnStartLookup;
    BatchUploadStarter m_fnUpload;
    std::function<void(std::shared_ptr<SiteSearchContext>)> m_fnStartSiteThread;
    // The top-hotel walk: a finished location search steps its progress window, then the walk takes
    // the next location (ProcessNextTopLocation). Nothing while empty.
    std::function<void()> m_fnStepTopHotelProgress;
    std::function<void()> m_fnProcessNextTopLocation;
    // The walk's start (Load Top Hotels), and the messages only the walk knows (the site map's
    // reply): true when it handled one.
    std::function<void()> m_fnLoadTopHotels;
    std::function<bool(Message&)> m_fnTopHotelMessage;
    // The running top-hotel search; only its done message goes on with the walk.
    std::shared_ptr<SiteSearchContext> topHotelContext;

    TravelwebProcessingView* View() const { return m_pView; }
    // The model's state onto the window.
    void ShowState() { Show(); }

private:
    TravelwebProcessingView* m_pView = nullptr;
    // Starting rows walks on from here: every listed row above it was past U when the walk passed.
    int m_nCursor = 0;
    // The run's number (each Start opens one) and, per row, the number of its latest lookup.
    std::uint64_t m_nRun = 0;
    int m_nLookups = 0;
    std::unordered_map<int, int> m_LookupOf;
    // The rows whose lookup failed in this run: they are not started again in it.
    std::unordered_set<int> m_LeftRun;

    std::time_t Now() const;
    std::string SearchDateNow() const;  // "%m/%d/%y %H:%M:%S"
    void Show();
    void SetCell(int item, int column, std::string text);
    void SetStatus(int rowId, CNameValue& row, std::string_view status);
    // Starts the next row; its number, or 0 when none is left.
    int StartNextRow();
    void StartSiteSearch(BatchSite site, int rowId, CNameValue& row, double taxRate, double exchangeRate);
    // A lookup that gave no answer: the row back to U and out of the run.
    void LookupFailed(int rowId, CNameValue& row);
    void AddTopHotelRow(const HOTEL_ROOM_INFO& rec);
    void FinishRow(int rowId, CNameValue& row, int item);
    // The row's end in its run: it leaves inFlight, further rows start while fewer than the limit
    // are in flight (with needRunning only while the run goes on), and the run ends when none is
    // left. Nothing for a row that was not counted.
    void CountOut(int rowId, bool needRunning);
    void ControlsIdle();
    void RunEnded();
    // With an output path: the results written to it (the file deleted first unless
    // g_bAppendOutput), the path emptied and IDCANCEL posted.
    void WriteOutputAndClose();
};

}  // namespace rf
