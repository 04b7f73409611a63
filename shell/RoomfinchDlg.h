// CRoomfinchDlg: the main window's state and logic, without any widget. One instance lives for the
// whole run and owns the session: the user record, the site records, the location data, the hotel
// and alias maps, the result table, the search state and the options the dialogs set. It reaches
// its window only through rf::MainView; the main frame (shell/ui) owns one and forwards its
// commands, timers and messages to it.
//
// Member functions live in the shell folder of their subsystem (shell/search/RoomfinchDlgSearch.cpp,
// shell/results/RoomfinchDlgMerge.cpp, shell/RoomfinchDlgShell.cpp, ...). Members are grouped by
// subsystem below, one comment line per group; add new members to your own group, and new
// member functions in a block of your own, so that additions of different subsystems do not touch
// the same lines.
//
// Some members go by a second name in older texts; the names here are the ones to use:
// m_nOutstandingSites (m_nSitesOutstanding), m_strStatusText (m_strStatusLine), m_nColumnWidth
// (m_anColumnWidths), m_bShowProgress (m_bProgressDetails), m_bResultsView (m_bResultsPageView),
// m_bGalileoRD, m_nGalileoConcurrent, m_nGalileoRadius (m_bGalileoRoomDescriptions,
// m_nGalileoConcurrency, m_nGalileoSearchRadius), m_nIdleTimer, m_nIdleSeconds
// (m_nCendantIdleTimer, m_nCendantIdleCount), m_bAutomationRun, m_pAutomationDlg (m_bAutomation,
// m_pAutomationItem), m_CheckIn, m_CheckOut, m_SearchTime (m_stCheckIn, m_stCheckOut,
// m_stSearchStart), LocationList, HotelierHotelList, HotelWebsiteList, PointOfInterestList,
// AmenityList, SpecialEventList, CouponList, UnknownHotelList, PartnerKeyList (Locations,
// HotelierHotels, HotelWebsites, PointsOfInterest, Amenities, SpecialEvents, Coupons,
// UnknownHotels, the distribution-partner key list), SiteColumns (SiteColumnMap). The filters
// are ResultFilters' members (results/ResultFilters.h lists their older names).
//
// The template's controls (m_btnGo, m_edtAddress, the category buttons, m_Banner, m_TabSheet,
// m_ToolTip) belong to the main frame in shell/ui, which draws this state.
//
// Threads: everything here belongs to the main thread, except that site threads read HotelMap and
// AliasLookup (through g_pHotelMap and g_pAliasLookup) under HotelLookupLock, and the search's
// slot table under its lock.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/NameValue.h"
#include "platform/Process.h"
#include "platform/SystemTime.h"
#include "results/ExportLayouts.h"
#include "results/HotelLookup.h"
#include "results/MergeHotelIndex.h"
#include "results/MergeRecordValues.h"
#include "results/ResultTable.h"
#include "search/SearchRun.h"
#include "search/SiteSearch.h"
#include "shell/MainView.h"
#include "results/ResultFilters.h"
#include "shell/RoomfinchDlgShell.h"

// The wx-free models of the pages and dialogs the main dialog drives; each is defined with its
// page (the page owns its model and draws it). A null pointer means the page does not exist.
class HotelRatesModel;        // side-by-side page (CHotelRatesTab)
class HotelResultsModel;      // HTML results page (CHotelResultsTab)
class WebsiteModel;           // Website page (CWebsiteTab)
class MapModel;               // Map page (CMapTab)
class BookModel;              // Book page (CBookTab)
class WWWModel;               // Surf the Web page (CWWWTab)
class SmartSearchModel;       // Flexible Search page (CSmartSearchTab)
class SearchProgressModel;    // search progress dialog (CSearchProgressDlg)
class SearchAutomationModel;  // Search Automation window (CSearchAutomationDlg)
struct QueueItem;             // an entry of its queue
class EditHotelsModel;        // Edit Hotels dialog (CEditHotelsDlg)
class HotelMaintenanceModel;  // Hotel Maintenance dialog (CHotelMaintenanceDlg)

namespace rf {
class CommandTable;
}

namespace rf {
// The saved placement of the main window: show state, minimised and maximised positions and the
// normal rectangle (the settings file's layout).
struct WindowPlacement {
    std::int32_t length = 44;
    std::int32_t flags = 0;
    std::int32_t showCmd = 0;
    std::int32_t minX = 0, minY = 0;
    std::int32_t maxX = 0, maxY = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
}  // namespace rf

class CRoomfinchDlg : public ResultFilters {
public:
    // Builds the members with their initial values; opens no window. The view may be given later
    // (SetView), but before any member function that reaches the window runs.
    explicit CRoomfinchDlg(rf::MainView* pView = nullptr);
    ~CRoomfinchDlg();
    CRoomfinchDlg(const CRoomfinchDlg&) = delete;
    CRoomfinchDlg& operator=(const CRoomfinchDlg&) = delete;

    void SetView(rf::MainView* pView) { m_pView = pView; }
    rf::MainView* View() const { return m_pView; }

    // The start-up dates: check-in 14 days after now, check-out one day later, as local dates.
    void SetDefaultDates(std::time_t now);

    // ==== shell: settings file and auto-login file (shell/SettingsFile.cpp) ====
    // Writes "Roomfinch.dat" of the program folder; false when it cannot be created. The view's
    // StoreSettingsValues runs first.
    bool SaveSettings();
    // SaveSettings for the start-up, a search start and the close: the first save of the session
    // that fails is told to the user (else the change would be lost without a word); `mayTell`
    // false (a close that cannot wait) tells nothing.
    bool SaveSettingsOrTell(bool mayTell = true);
    std::uint8_t m_bSettingsSaveFailureTold = 0;
    // Reads it into the members; true exactly when the whole fixed head was there (the window
    // placement is then valid).
    bool LoadSettings();
    // Writes "RoomfinchAutoLogin.dat" (the password goes to the secret store's one-shot entry).
    bool SaveAutoLogin();
    // Reads and deletes it; true when it held all 321 bytes.
    bool LoadAutoLogin();
    // Gives every hotel of HotelMap its "UseHotel" from SavedUseHotel (TRUE without a saved flag).
    void ApplyHotelUseFlags();
    // Copies the "UseHotel" flags of the loaded hotels into SavedUseHotel, so that they survive
    // the hotels' removal (SaveSettings calls it; so may code that drops hotels).
    void KeepHotelUseFlags();

    // ==== shell: window and session state ====
    rf::MainView* m_pView = nullptr;
    std::uint8_t m_bInitializing = 1;  // until the start-up has made the tooltips
    std::string m_strStatusText;       // text of the status line
    std::uint8_t m_bUseProxy = 0;      // proxy settings (settings file; handed to login and sites)
    std::string m_strProxyHost;
    int m_nProxyPort = 80;
    int m_nBookingID = 0;  // id of the last booking log
    int m_nSearchID = 0;   // SearchID of the current search
    int m_nLocationID = 1;
    std::string m_strCity;
    std::uint8_t m_bAutomationRun = 0;  // an automated search runs
    double m_dRefLongitude = 0;         // reference point of the distance figures (the map centre)
    double m_dRefLatitude = 0;
    std::uint8_t m_bClosing = 0;  // set by the close sequence; the merge takes no further offers
    std::string m_strSmartSearchHelpURL;
    int m_nRatesMerged = 0;           // offers merged in the current search
    std::uint8_t m_bResultsView = 0;  // the HTML results page (1) or the side-by-side page (0) was shown last
    int m_hIcon = 128;                // resource id of the program icon
    std::string m_strFolder;          // the program folder, with a trailing "/"
    std::string m_strEmail;           // credentials handed to the login dialog
    std::string m_strPassword;
    std::uint8_t m_bRememberPassword = 0;
    std::string m_strAirfareURL;  // targets of the category buttons
    std::string m_strRentalCarsURL;
    std::string m_strVacationsURL;
    std::string m_strGroupsURL;
    std::string m_strCruisesURL;
    std::string m_strPackagesURL;
    std::string m_strBooksURL;
    CNameValue ShownMessages;  // ids of service messages already shown

    // ==== shell: timers (ids as rf::TimerId; -1 = no timer) ====
    int m_nHeartbeatTimer = -1;   // 3
    int m_nSearchLogTimer = -1;   // 5
    int m_nAutomationTimer = -1;  // 6
    int m_nIdleTimer = -1;        // 12
    int m_nMapStartupTimer = -1;  // 13
    int m_nIdleSeconds = 0;       // seconds without a new offer (CendantUser)

    // ==== shell: pages and tabs ====
    HotelRatesModel* m_pRatesTab = nullptr;
    HotelResultsModel* m_pResultsTab = nullptr;
    WebsiteModel* m_pWebsiteTab = nullptr;
    MapModel* m_pMapTab = nullptr;
    BookModel* m_pBookTab = nullptr;
    WWWModel* m_pWWWTab = nullptr;
    SmartSearchModel* m_pSmartSearchTab = nullptr;
    std::string m_strWebsiteTip;  // tooltip texts of the dynamic tabs
    std::string m_strMapTip;
    std::string m_strBookTip;

    // ==== shell: options the dialogs set (kept in the settings file) ====
    int m_nOrbitzDepth = 0;
    std::string m_strOrbitzHost;           // the Orbitz site's host (setting Orbitz.SearchHost)
    std::uint8_t m_bTravelwebOption1 = 0;  // Get Cancellation Policy
    std::uint8_t m_bTravelwebOption2 = 0;  // Get Room Type
    std::uint8_t m_bShowProgress = 1;      // the progress dialog shows its details
    int m_nMaxSiteThreads = 6;             // Network Connections: 2, 4, 6 or 8
    int m_nTipIndex = 0;
    int m_bShowTips = 1;
    int m_nCondensedColumns = 16;   // night columns per section of the condensed exports
    std::uint8_t m_bGalileoRD = 0;  // include room descriptions
    std::uint8_t m_bGalileoCUX = 0;
    std::uint8_t m_bGalileoAAA = 0;
    std::uint8_t m_bGalileoTHR = 0;
    std::uint8_t m_bGalileoWEBHTL = 0;
    std::uint8_t m_bGalileoOption6 = 1;  // not shown in the Galileo dialog; handed to CendantUser searches
    int m_nGalileoConcurrent = 5;        // 1..10
    int m_nGalileoRadius = 25;           // 5..25

    // ==== shell: settings file values ====
    int m_nSavedSiteCount = 0;  // site pairs read from the settings file
    int m_nSortColumn = 0;      // sort of the side-by-side list
    std::uint8_t m_bSortAscending = 1;
    std::array<int, 12> m_nColumnWidth{150, 80, 50, 50, 45, 50, 55, 60, 40, 105, 80, 55};
    int m_nAdultsIndex = 0;  // party choices handed to the side-by-side page
    int m_nChildrenIndex = 0;
    int m_nBedsIndex = 0;
    int m_nRooms = 0;
    CNameValue SavedColumnWidths;  // per site (TravelSiteID as decimal text)
    CNameValue SavedUseWebsite;    // per site
    CNameValue SavedUseHotel;      // per hotel (HotelID as decimal text)
    rf::WindowPlacement m_Placement;
    SYSTEMTIME m_CheckIn{};  // dates handed to the side-by-side page
    SYSTEMTIME m_CheckOut{};
    int m_bShellIconsRefreshed = 0;

    // ==== shell: session containers (login reply and location data) ====
    CNameValue UserInfo;             // the user record
    CNameValue VersionInfo;          // version values of the login reply
    CNameValueList TravelSites;      // site records
    CNameValueList SiteLocationMap;  // "LocationID-TravelSiteID" records of the current search
    CNameValue AliasLookup;          // site's hotel name -> HotelID
    CNameValueList FavoriteList;     // Name, URL and the client's MenuID
    CNameValueList SpecialEventList;
    CNameValueList AmenityList;
    CNameValueList UnknownHotelList;  // offers of hotels the alias map does not know
    // TravelSiteID and lower-cased HotelName of each UnknownHotelList record, so the merge finds an
    // offer's hotel among them at once; derived again when the list has changed.
    struct {
        std::uint64_t listRevision = UINT64_MAX;
        std::unordered_set<std::string> keys;
    } UnknownHotelKeys;
    CNameValueList HotelierHotelList;  // the hotelier's watch list
    CNameValueList HotelWebsiteList;
    CNameValueList PartnerKeyList;  // TravelSiteID and Key
    CNameValueList CurrencyList;    // CurrencyName, CurrencyCode, ConversionRate, MenuID
    CNameValueList PointOfInterestList;
    CNameValueList LocationList;
    CNameValueMap HotelMap;  // hotel records keyed by "HotelID"
    CNameValue AliasMap;     // "TravelSiteID-HotelID" -> the site's hotel name
    CNameValueList CouponList;
    // Guards AliasLookup and HotelMap against change while site threads look hotels up.
    std::recursive_mutex HotelLookupLock;
    // The merge's compact view of AliasLookup and HotelMap (results/MergeHotelIndex.h). Main thread.
    MergeHotelIndex MergeHotels;
    // The values of UserInfo, SiteColumns, TravelSites and CouponList that every merge reads
    // (results/MergeRecordValues.h), derived again when they change. Main thread.
    mutable MergeRecordValues MergeValues;

    // ==== search: state of the search run ====
    SearchProgressModel* m_pProgressDlg = nullptr;  // progress dialog of a running search
    int m_nOutstandingSites = 0;                    // site searches not yet finished; closing is refused while above 0
    int m_nNextSite = 0;                            // slot of the next context to start
    int m_nSitesRunning = 0;                        // threads started and not yet reported
    int m_nSite30Count = 0;
    SearchAutomationModel* m_pAutomationDlg = nullptr;
    // search: the slot table of the search's SiteSearchContexts: slot k is site slot k; its count
    // (m_ppSiteContexts->Count()) and its slots are read and written under its own lock, and each
    // site thread clears its own slot at its end (search/SiteSearch.h).
    std::shared_ptr<SiteSlotTable> m_ppSiteContexts = std::make_shared<SiteSlotTable>();

    // ==== search: search log (the request that timer 5 repeats) ====
    std::string m_strSearchLogPath;
    double m_dSearchLogVersion = 0;
    std::uint8_t m_bSearchLogForce = 0;
    std::uint8_t m_bSearchIdSeen = 0;  // the first search-log reply with a SearchID has come

    // ==== session: service requests, timers and service messages (shell/SessionDlg.cpp) ====
    // WM_SERVICE_REPLY (the message's payload a ServiceReply): the answer to a search log, which
    // starts the search's sites, or to a heartbeat, whose service messages are shown. Returns 0.
    int OnServiceReply(rf::Message& msg);
    // WM_TIMER of the main window: heartbeat (3), search-log retry (5), automation limit (6),
    // CendantUser idle tick (12), map start-up limit (13).
    void OnTimer(int nIDEvent);
    // Sends the search log from m_strSearchLogPath, m_dSearchLogVersion, m_bSearchLogForce and
    // m_nLocationID on a service thread, tagged with m_nSearchLogGeneration (the search start after
    // storing them, and each retry).
    void SendSearchLog();
    // Sends the heartbeat when the user record has a SessionID above 0.
    void SendHeartbeat();
    // Timer 13: the map start-up did not end in time.
    void OnMapStartupTimeout();
    // Queues the result log of the search that ended (completed: 0, cancelled: 1).
    void SendSearchResultsLog(bool canceled);
    // The log-off, synchronous on the main thread, when there is a session.
    void SendLogoff();
    // Shows each message of the list once per installation through the Message dialog; false
    // when a message says the program is to end.
    bool ShowServiceMessages(CNameValueList* messages);
    // The session's worker messages: the service replies (WM_SERVICE_REPLY).
    static void RegisterSessionHandlers(rf::CommandTable& table);
    // The search that the search log belongs to: the search start sets it to the search's
    // generation before it sends the log; an answer of another search starts nothing.
    std::uint64_t m_nSearchLogGeneration = 0;

    // ==== shell: account and small dialogs (shell/account/RoomfinchDlgAccount.cpp,
    // shell/RoomfinchDlgSmallDialogs.cpp); each opens its dialog through rf::RunDialog ====
    // Tell Others with UserInfo (both menus, the Tell Others button, the banner's link).
    void OnTellOthers();
    // Nothing for the guest; otherwise the dialog, and on OK its results copied into UserInfo.
    void OnChangePassword();
    void OnChangeUserInfo();
    // The maximum of simultaneous site searches (2, 4, 6 or 8) through its dialog.
    void OnNetworkConnections();
    // The tips: always from the menu, at start-up (WM_SHOW_TIPS) only with the show-tips flag; both
    // keep the dialog's show-tips flag and its last tip index + 1.
    void OnTips();
    void OnShowTipsAtStartup();
    void OnAbout();

    // ==== search: the Galileo options (shell/search/RoomfinchDlgGalileo.cpp) ====
    // Options command 32833: the Galileo Settings dialog over the Galileo options; Ok copies its
    // seven values back (the flags as 0 or 1), Cancel changes nothing.
    void OnGalileoSettings();

    // ==== search: snapshot of the search's criteria (read by the exports) ====
    SYSTEMTIME m_SearchTime{};  // when the search started
    int m_nDaysToCheckIn = 0;
    int m_nSearchNights = 0;
    std::string m_strLocationName;
    std::uint8_t m_bSearchAAA = 0;
    std::uint8_t m_bSearchSenior = 0;
    std::uint8_t m_bSearchAmex = 0;
    std::uint8_t m_bSearchCorporate = 0;
    int m_nSearchAdults = 0;
    std::uint8_t m_bSearchQuickSearch = 0;
    std::uint8_t m_bWatchList = 0;  // the search is limited to the watch list

    // ==== search: search start and run (shell/search/RoomfinchDlgSearch.cpp, shell/search/RoomfinchDlgSearchRun.cpp) ====
    // The Search command of the side-by-side page: the previous search's pages go and the site map
    // of the chosen city is asked for on a worker thread.
    void StartSearch();
    // WM_SERVICE_GET_REPLY of the site map (the message's payload a ServiceReply): the search's
    // sites, columns, contexts and progress dialog, and the search log. Always 0.
    int OnLocationMapReply(rf::Message& msg);
    // The steps of that reply once its success flag and body are read.
    void OnLocationMap(bool success, const std::string& body);
    // The first search-log answer with a SearchID has come and the location download that came
    // with it is applied (the session's reply handler calls it then): the watch-list names go to
    // the contexts, and the first site threads start.
    void BeginSiteSearches();
    // The messages of the site threads (WM_HOTEL_RATE, WM_SITE_SEARCH_DONE, WM_SITE_FIRST_RATE,
    // WM_SITE_PAGE_DONE): those of an earlier search are dropped, the others handled. False for a
    // message of another kind (nothing done).
    bool OnSiteMessage(rf::Message& msg);
    // A message of the current search (its generation is the current search's).
    bool IsCurrentSearchMessage(const rf::Message& msg) const { return msg.generation == m_nSearchGeneration; }
    int OnSiteSearchDone(rf::Message& msg);
    int OnSiteReceiving(rf::Message& msg);
    int OnSiteActivity(rf::Message& msg);
    // The search's worker messages: the site map (WM_SERVICE_GET_REPLY) and the site threads'.
    static void RegisterSearchHandlers(rf::CommandTable& table);
    // Stop: every site is cancelled, those not started are dropped, the search ends at once.
    void EndSearch();
    // Refresh of site slot k: the running context is cancelled and a fresh copy searches again.
    void RestartSiteSearch(int k);
    // The number of context slots of the search.
    int SiteContextCount() const { return m_ppSiteContexts ? m_ppSiteContexts->Count() : 0; }

    // The search's generation: every context, site message and search log of a search carries it.
    std::uint64_t m_nSearchGeneration = 0;
    // Per slot, the id of the context whose end counts (0 once the slot's end is handled, or when
    // the search has ended).
    std::vector<int> m_SlotContextIds;
    // The progress dialog's model while a search shows it (m_pProgressDlg points at it).
    std::shared_ptr<SearchProgressModel> m_ProgressModel;
    // Starts a site thread (StartSiteSearchThread; tests give their own).
    rf::SiteThreadStarter m_fnStartSiteThread;
    // The automation and maintenance steps of the search run (empty until those windows exist).
    rf::SearchRunHooks m_SearchRunHooks;

    // ==== results: column maps of a search (keyed records) ====
    CNameValue SiteGridColumns;  // TravelSiteID -> grid column (9 + k)
    CNameValue SiteColumns;      // TravelSiteID -> slot k
    CNameValue GridColumnSites;  // grid column -> TravelSiteID
    CNameValue SlotSites;        // slot k -> TravelSiteID
    // ==== results: the per-hotel result table (results/ResultTable.h). The filters are the
    // ResultFilters members this class derives.
    HotelResultTable ResultTable;

    // ==== results: member functions (shell/results/RoomfinchDlgMerge.cpp, RoomfinchDlgHotels.cpp,
    // RoomfinchDlgFigures.cpp) ====
    // WM_HOTEL_RATE: takes the message's HOTEL_ROOM_INFO and merges it. Always 0. (Messages of an
    // earlier search are told apart by their generation before they get here.)
    int OnHotelRate(rf::Message& msg);
    // The merge of one offer; the record is freed on every path.
    void MergeHotelRate(std::unique_ptr<HOTEL_ROOM_INFO> rec);
    // The HotelMap record of a site's hotel name through AliasLookup; null when none. Main thread.
    HotelRecord* FindHotelBySiteName(std::string_view siteHotelName, int travelSiteId, int locationId) const;
    void BuildAliasLookup();
    // The site's slot in this search (SiteColumns); -1 for a site without a column.
    int SiteColumnIndex(int travelSiteId) const;
    void FreeResults();
    // Replaces a location's hotels, aliases and coupons with those of a location reply and records
    // its version. False, and nothing changed, for a reply without the hotel table or while the
    // threads of a search run.
    bool ApplyLocationBody(int locationId, double version, std::string_view locationReply);
    void PurgeLocationHotels(int locationId, double version);
    void TrimStoreToLocation(int locationId);
    double CurrentRate(int hotelId, int travelSiteId) const;
    std::string CurrentRateText(int hotelId, int travelSiteId) const;
    int AverageStarRating(const HotelResult* result, int hotelClass) const;
    void UpdateHotelDistances();
    const std::string& CurrencySymbol() const;
    // Withdraws g_pAliasLookup, g_pHotelMap and the published lock when the dialog goes.
    HotelLookupPublication m_HotelLookupPublication{this};

    // ==== maintenance: the hotel database (shell/maintenance/RoomfinchDlgMaintenance.cpp) ====
    // Command 32791 "&Edit Hotels", and the end of an automated run that asks for coordinates: the
    // Edit Hotels dialog for the current location, for an administrator started with "-edithotels".
    void OnEditHotels();
    // Runs the Edit Hotels dialog modally over its model (the window sets it; tests give their own).
    std::function<void(EditHotelsModel&)> m_fnRunEditHotels;
    // The location versions the maintenance dialogs posted this run (LocationID -> version).
    std::map<int, double> PostedLocationVersions;
    // Command 32792 "Edit Hotel &Aliases": Hotel Maintenance for the current location, neither
    // automatic nor loading the partner lists, for an administrator started with "-editaliases".
    void OnEditHotelAliases();
    // After each search (the search run's hook; an automated run asks for the partner lists) for
    // that administrator: the status line's text again, then Hotel Maintenance with the partner
    // sites 27 and 11 serving the current location while it runs. The dialog runs through
    // rf::RunDialog (the window registers its runner; tests give their own).
    void RunEditAliases(bool alsoLoadPartnerLists);

    // ==== batch: Orbitz Processing (shell/batch/RoomfinchDlgOrbitz.cpp) ====
    // Command 32828 "Import &Orbitz File...": the Orbitz Processing dialog over the session's data
    // and the batch switches, run modally through the view; under -close the main window closes
    // afterwards.
    void OnImportOrbitzFile();
    // "&Orbitz Search Options..." (32834): the Orbitz page mode and server and the taxes switch,
    // stored back on OK only.
    void OnOrbitzSearchOptions();
    // The command's handler (for the OrbitzUser role).
    static void RegisterOrbitzHandlers(rf::CommandTable& table);

    // ==== results: the Surf the Web and Website pages (shell/results/RoomfinchDlgSurf.cpp) ====
    // GO of the main window and Enter in its address box, with the box's text: a text of more than
    // 3 characters is shown in the Surf the Web page; shorter ones do nothing.
    void OnGo(const std::string& address);
    // Makes the Surf the Web page the active page and shows the address there (NavigateAndReport,
    // which reports it to the service).
    void ShowInSurfTab(const std::string& url);
    // The Website page, made when it does not exist, with the tab caption and tooltip, made active,
    // showing the address (an empty one only changes its caption line).
    void ShowWebsitePage(const std::string& url, const std::string& caption, const std::string& tooltip);
    // The side-by-side page's Search button shows its own faces again and is enabled (the map
    // start-up has ended).
    void ShowSearchReady();
    // The map start-up's time ran out (the window's MainView::EndMapStartup): the Surf the Web page
    // waits for the map site no longer, the Search button is ready, the tab sheet takes the focus
    // and the Surf the Web page shows firstPage.
    void OnMapStartupEnded(const std::string& firstPage);

    // ==== results: the exports of the search results (shell/results/RoomfinchDlgExports.cpp) ====
    // What every export reads, gathered from the grid, the search's slots and its criteria.
    rf::ExportInput MakeExportInput() const;
    // The layouts as comma-separated text or HTML, and the grid page, written to the path under
    // the Saving Results window (the grid page without). An automated run appends.
    rf::ExportOutcome WriteResultsCsv(const std::string& path, int exportFormat);
    rf::ExportOutcome WriteResultsHtml(const std::string& path, int exportFormat);
    rf::ExportOutcome WriteResultsGridHtml(const std::string& path);
    void OnExportExcel();        // 32818 (Hotelier, AllowFullMarketSearches; else OrbitzUser)
    void OnExportWebPage();      // 32789
    void OnViewPrintResults();   // 32820
    void OnViewExportedCsv();    // 32823
    void OnViewExportedHtml();   // 32824
    static void RegisterExportHandlers(rf::CommandTable& table);

    // ==== results: the role outputs (shell/results/RoomfinchDlgRoleExports.cpp) ====
    // The exports of the OrbitzUser, TravelwebAutomation, VegasComUser, AllowTextOutput and
    // CendantUser roles, written to the path (appended to in an automated run) from the grid, the
    // search's slots and its criteria. Nothing is written for a missing or nameless location.
    rf::ExportOutcome WriteOrbitzUserExport(const std::string& path);
    rf::ExportOutcome WriteTravelwebExport(const std::string& path);
    rf::ExportOutcome WriteVegasComExport(const std::string& path);
    rf::ExportOutcome WriteNightlyRateCsv(const std::string& path);
    rf::ExportOutcome WriteCendantExport(const std::string& path);
    // The OrbitzUser step of OnExportExcel: a save dialog, then WriteOrbitzUserExport.
    void OnExportOrbitzUser();
    void OnExportDelimitedText();  // 32821: the writer of the user's first role
    static void RegisterRoleExportHandlers(rf::CommandTable& table);

    // ==== results: the Map and Book pages (shell/results/RoomfinchDlgBookMap.cpp) ====
    // The Map page, made when it does not exist (its tab then takes the caption, when one is
    // given), with the tooltip, made active when asked, showing the address and the caption.
    void ShowMapPage(const std::string& url, const std::string& caption, const std::string& tip, bool activate);
    // The Book page, made when it does not exist, with the tab's caption and tooltip, made active,
    // loading the booking page with the site's confirmation texts and the values its report sends.
    void ShowBookPage(const std::string& url, const std::string& caption, const std::string& tip,
                      const std::string& bookingURL, const std::string& reservationString,
                      const std::string& bookingURL2, const std::string& reservationString2, int userId,
                      int bookingId, int rewardPoints);
    // The Book page's room list of the hotel (the page exists: a booking made it).
    void FillBookPageRooms(const HotelResult* result);
    // The Map page, when it exists, reads its map's centre (which may move the reference point).
    void RefreshMapCentre();
    // The search start's map of the location (its "HaveMap", the map switch and the map source).
    void ShowLocationMap(const CNameValue& location);

    // ==== results: the filter commands (shell/results/RoomfinchDlgFilters.cpp); each runs its
    // dialog's model through the runner the window registers (rf::RunDialog) ====
    void OnPriceFilter();      // 32773
    void OnRatingFilter();     // 32822
    void OnNameFilter();       // 32825
    void OnDistanceFilter();   // 32829
    void OnAmenitiesFilter();  // 32836
    void OnHotelFilter();      // 32772
    void OnWebsiteFilter();    // 32827: nothing while site searches are outstanding
    // The filter buttons of every page that exists: the side-by-side page, then the Flexible
    // Search page, then the results page. Every filter, currency and search change ends with it.
    void UpdateFilterButtonsOfPages();
    // The side-by-side grid refilled through the filters (watch list, HotelierHotelList, no
    // re-pricing).
    void RefillHotelList();
    // The Hotel Filter's refresh of a location before it lists the hotels: its version asked of the
    // service unless it needs updating, and the location downloaded and applied when the service's
    // is newer or it needs updating; under the wait cursor, on the main thread. Nothing while site
    // searches are outstanding or for a location the list does not hold.
    void RefreshLocationForHotelFilter(int locationId);
    // The seven filter commands.
    static void RegisterFilterHandlers(rf::CommandTable& table);

    // ==== shell: start-up sequence, close sequence, pages and tabs (shell/RoomfinchDlgShell.cpp) ====
    // The start-up sequence; false after it has ended the window because the login was not
    // completed (the close sequence then does not run).
    bool OnInitDialog(rf::ShellWindow& window);
    // The close sequence. Refused (false, nothing done) while site searches are outstanding, unless
    // the close cannot be refused (the session ends). Before anything a worker thread reads is
    // freed, every worker is joined: given a short time to end by itself (not when the session
    // ends), then cancelled and joined within a limit.
    bool OnClose(rf::ShellWindow& window, bool canVeto = true);
    // Deletes every "*.dbg" file of the program folder.
    void DeleteDebugFiles();
    // Refreshes the desktop's icon cache (nothing to do on this platform).
    void RefreshShellIcons();
    // The start-up's steps that decide something, one function each.
    int ChooseStartupCommand() const;  // the command posted at the end of the start-up; 0: tips
    void ApplySiteColumnSettings();    // ColumnWidth and UseWebsite of each site from the settings
    void TakeCategoryLinks(const rf::LoginSession& login);
    std::vector<std::pair<int, std::string>> BuildCurrencyMenu(int& checkedId);
    std::vector<std::pair<int, std::string>> BuildFavoritesMenu();
    // What greys the menu entries now (ratesListRows: rows of the side-by-side list); without the
    // count, the rows of the side-by-side page's list when the page exists.
    rf::MenuState MenuStateNow(int ratesListRows) const;
    rf::MenuState MenuStateNow() const;
    // The shell's commands and messages: Exit, Update All Locations (no action), a command posted
    // to the window (WM_COMMAND) and Enter in the address box (WM_EDIT_ENTER, the GO command).
    static void RegisterShellHandlers(rf::CommandTable& table);
    // A worker message of the main window, handed to its handler in the command table
    // (rf::MainCommands()); a message without one is dropped with its payload.
    void DispatchMessage(rf::Message& msg);
    // The page's position in the tab sheet; -1 when it is not there.
    int GetPageIndex(rf::Page page) const;
    // A page became the active page of the sheet: the results page and the side-by-side page
    // note which of them was shown last (m_bResultsView).
    void OnPageActivated(rf::Page page);
    // The page has gone: its page pointer (m_pMapTab and the others) becomes null.
    void ClearPagePointer(rf::Page page);
    // The Website, Map and Book pages appear on first use and go when a search starts.
    void CreateWebsitePage();
    void CreateMapPage();
    void CreateBookPage();
    void RemoveWebsitePage();
    void RemoveMapPage();
    void RemoveBookPage();
    void RefreshTabTooltips();
    void FocusTabSheet();
    // The window's shell side, from the start-up on (null before).
    rf::ShellWindow* m_pShellWindow = nullptr;
    // This run's private folder of temporary pages ("booking.html", "Map.html"), ending with "/";
    // made at start-up, removed at the end of the run.
    std::string m_strTempFolder;

    // ==== results: the HTML results page (shell/results/ResultsPageWriter.cpp) ====
    // "%sRoomfinchResults%d.html" of the program folder with the user's SessionID.
    std::string ResultsPagePath() const;
    // The results page's browser shows the file (as its file:// address), or loads it again; only
    // while the page exists.
    void NavigateResultsPage(const std::string& path);
    void RefreshResultsPage();

    // ---- batch: further copies of the program (shell/batch/RoomfinchDlgRelaunch.cpp) ----
public:
    // Starts a further copy of this program (rf::ExecutablePath()) from an argument list, never
    // through a shell. Empty arguments start a plain copy that shows its login (command 32785);
    // otherwise the list begins "-Email", the address (rf::OrbitzRelaunchArguments,
    // rf::AdminRelaunchArguments, batch/Relaunch.h) and the account's password goes over by
    // rf::HandOffPassword: the one-shot entry of the secret store, or a pipe the copy reads once
    // ("-passwordfd N"). A copy that cannot start is not reported to the user, only traced; the
    // result says whether it started.
    bool LaunchAnotherInstance(const std::vector<std::string>& arguments);
    // What starts the copy (rf::StartDetachedProcess; tests give their own).
    std::function<bool(const std::vector<std::string>& argv, const rf::ProcessOptions& options)> m_fnStartCopy;
    // Command 32785 "&Start Another Roomfinch Pro Session".
    static void RegisterRelaunchHandlers(rf::CommandTable& table);

    // ---- batch: search automation (shell/batch/RoomfinchDlgAutomation.cpp) ----
public:
    // Command 32819 "Search &Automation...", also posted at start-up for an automated run: the
    // modeless Search Automation window over its model (m_pAutomationDlg), with the session's
    // locations and user record and the one-shot command-line values, which are consumed; the
    // side-by-side page's criteria stay disabled while it exists. Nothing when it exists already.
    void OnSearchAutomation();
    // One queue entry: the automation flag, timer 6 for the entry's limit (-1: 15 seconds, 0:
    // none), the window's include-nearby flag as the page's all-cities flag, and the page's
    // queued search; false when it did not start.
    bool BeginAutomatedSearch(QueueItem* item, int minutes);
    // Closes the window: 0 when there is none. The flag cleared, the queue freed, the criteria
    // enabled, the search run's automation hooks cleared; under -LaunchAnother an administrator's
    // next copy starts; closeAfter closes the main window too.
    int EndAutomation(bool closeAfter);
    // After each automated search (the search run's hook): the maintenance steps the window asks
    // for, the output file by the writer of the user's roles, then the HTML output file.
    void WriteAutomationOutputs(rf::AutomationExport writer);
    static void RegisterAutomationHandlers(rf::CommandTable& table);
    // The window's model and the narrow side of this dialog it talks to. A model closed from one
    // of its own calls lives on (retired) until that call has returned.
    std::shared_ptr<SearchAutomationModel> m_AutomationModel, m_RetiredAutomationModel;
    std::shared_ptr<void> m_AutomationHost;
    rf::SearchRunHooks m_RetiredAutomationHooks;

    // ---- Travelweb Processing (shell/batch/RoomfinchDlgTravelweb.cpp) ----
public:
    // "&Import Travelweb File..." (32793, also posted at start-up for an unattended run): the
    // Travelweb Processing dialog over the session, modal; the program closes after it under -close.
    void OnImportTravelwebFile();
    // "&Travelweb Search Options" (32835): the two options, stored back on OK only.
    void OnTravelwebSearchOptions();
    static void RegisterTravelwebHandlers(rf::CommandTable& table);

    // ---- the main window's commands, the banner and the map form page (shell/RoomfinchDlgCommands.cpp,
    // shell/RoomfinchDlgBanner.cpp, shell/RoomfinchDlgMapPage.cpp) ----
public:
    // Currency submenu entry id (1224..1323): nothing for the entry already checked or an id
    // without a currency record; otherwise the check mark moves to it, the user record takes the
    // currency, the pages' filter buttons follow and, when both rates are above 0, the grid is
    // re-priced from the old rate to the new one.
    void OnCurrencyMenu(int id);
    // Favorites menu entry id (1124..1223): the favourite's URL in the Surf the Web page.
    void OnFavoritesMenu(int id);
    // A link that a command or the banner hands to the Surf the Web page: shown there
    // (ShowInSurfTab) when it is an http or https address; anything else is dropped.
    void ShowLinkInSurfTab(const std::string& url);
    // The Help menu's pages in the Surf the Web page.
    void OnOnlineHelp();
    void OnSendFeedback();
    void OnServiceWebsite();  // the home page of the service's web site (ServiceWebSite + "/")
    void OnTutorial();
    void OnViewLicenseAgreement();  // the commercial license for Hotelier 1
    void OnRegister();
    // The category buttons: HOTELS makes the side-by-side page active, the others show their link.
    void OnHotels();
    void OnAirfare();
    void OnRentalCars();
    void OnCruises();
    void OnVacations();
    void OnPackages();
    void OnGroups();
    void OnAmazon();
    static void RegisterCommandHandlers(rf::CommandTable& table);

    // The banner's navigation: true cancels it, after the link has been dispatched (the window's
    // hook defers the dispatch until the browser's event has returned: BannerKeeps, then
    // OnBannerLink). Pages of the advertising network and of the service's own site stay.
    bool OnBannerBeforeNavigate(const std::string& url);
    bool BannerKeeps(const std::string& url) const;
    // A link the banner does not keep (also its "roomfinch://" links and its new windows): the
    // command's page, the Tell Others command posted, or the Surf the Web page.
    void OnBannerLink(const std::string& url);

    // Writes "Map.html" of the temporary folder, a form that posts a place search (place not
    // empty) or an address search to the map site as it loads, and shows it in the Map page,
    // activated unless background. False (nothing written or shown) for a country outside the
    // search's table; true otherwise, also when the file could not be written (nothing shown).
    bool WriteMapPage(std::string street, std::string city, std::string state, std::string zip,
                      std::string country, std::string place, bool background);
};
