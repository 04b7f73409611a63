// The Hotel Maintenance dialog (template 163) without its widgets: in the upper list the site
// hotels no database hotel matches (the unknown hotels of the last search, or a partner's hotel
// list), in the lower list the database hotels of one location, and for the selected hotel one
// alias box per travel site that serves the location. The administrator sets a site hotel's name
// as a hotel's alias, saves a hotel's aliases, finds candidates by house number, matches every row
// automatically, loads the partners' lists and creates database hotels from site hotels.
// CHotelMaintenanceDlg (maintenance/ui) draws it and forwards its commands and its timer; tests
// drive it headless.
//
// The upper list's item data is a row id of the model's own (RowRecord gives the row's record of
// UnknownHotelList), the lower list's the hotel's HotelID: rows hold numbers, never pointers.
// Changes go to the service through the admin scripts (maintenance/AdminScripts.h); closing raises
// the location's version.
//
// The member functions are grouped by what they do: the dialog itself (HotelMaintenanceModel.cpp),
// the matcher (AliasMatching.cpp), the partner lists (PartnerHotelLists.cpp) and the hotels created
// from site hotels (CreatedHotels.cpp). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "maintenance/AdminScripts.h"
#include "platform/Scheduler.h"
#include "results/HotelLookup.h"
#include "results/ListModel.h"

class CNameValue;
class CNameValueList;
class CNameValueMap;

// A site hotel of the upper list: a record of UnknownHotelList ("HotelName", "Alias", "Address",
// "City", "State", "Zip", "Country", "Class", "TravelSiteID", "Total").
using UnknownHotelRecord = CNameValue;

namespace rf::hotelmaint {
// Control ids of template 163.
enum : int {
    kRowList = 1078,
    kHotelList = 1079,
    kLocation = 1025,
    kCreateAll = 1089,
    kClearList = 1090,
    kLoadTravelweb = 1084,
    kLoadTravelwebByState = 1085,
    kLoadOneTravel = 1093,
    kLoadOneTravelByState = 1094,
    kLoadOrbitz = 1095,
    kSetAlias = 1082,
    kFind = 1083,
    kFindNextMatch = 1092,
    kCreateNewHotel = 1081,
    kMatchAllAliases = 1091,
    kUpdateAliases = 1086,
    kHotelName = 1080,
    kHotelNameLabel = 1087,
    kAddress = 1044,
    kCity = 1045,
    kState = 1046,
    kZip = 1047,
    kCountry = 1048,
    kRating = 1049,
    kListFilter = 1169,
    kModified = 1088,
    kCurrentRate = 1122,
    kAliasLabelBase = 2000,  // + k: the label of alias row k
    kAliasEditBase = 3000,   // + k: the edit box of alias row k
};
// The upper list's columns.
enum RowColumn : int { kColAlias, kColAddress, kColCity, kColState, kColTravelSite, kColCost, kRowColumnCount };
// The lower list's columns (the order CompareHotelRecords knows).
enum HotelColumn : int { kColName, kColHotelAddress, kColHotelCity, kColHotelState, kColZip, kColHotelID };
// The automatic run's timer.
inline constexpr int kMatchTimer = 1;
inline constexpr int kMatchTimerPeriodMs = 3000;
// The partner sites.
inline constexpr int kTravelwebPartnerSiteID = 27;
inline constexpr int kOrbitzInternalSiteID = 11;
inline constexpr int kOneTravelSiteID = 20;
}  // namespace rf::hotelmaint

// What the dialog needs of its window. The model keeps the exchanged values; the window copies them
// to and from its controls.
class HotelMaintenanceView {
public:
    virtual ~HotelMaintenanceView() = default;
    // The controls' values into the model: the new-hotel texts and rating, the location combo's
    // selection, the list filter and the alias boxes. False when a field holds what cannot be
    // taken (the field has told the user); the command then stops.
    virtual bool ReadValues() = 0;
    // The model onto the controls: texts, markers, enabled states, the lists and the alias rows
    // (made again when the model's rows changed).
    virtual void ShowValues() = 0;
    // A message with an OK button.
    virtual void Tell(const std::string& text, const std::string& caption) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Ask(const std::string& text, const std::string& caption) = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Ends the modal dialog.
    virtual void EndDialog(int result) = 0;
    // Posts a command to the dialog: it runs once the current one has ended.
    virtual void PostCommand(int id) = 0;
    // Gives the upper list the focus.
    virtual void FocusRowList() {}
    virtual rf::Scheduler& Timers() = 0;
};

// What the main dialog gives the dialog.
struct HotelMaintenanceContext {
    int LocationID = 0;  // the current location
    CNameValueList* LocationList = nullptr;
    CNameValueMap* HotelMap = nullptr;
    CNameValueList* UnknownHotelList = nullptr;
    CNameValueList* TravelSites = nullptr;
    CNameValueList* SiteLocationMap = nullptr;
    CNameValue* AliasMap = nullptr;
    CNameValue* UserInfo = nullptr;
    CNameValue* AliasLookup = nullptr;
    std::recursive_mutex* HotelLookupLock = nullptr;  // held for every change of HotelMap and AliasLookup
    PostedLocationVersions* PostedVersions = nullptr;
    std::uint8_t automatic = 0;  // an automated run: match, load the partner lists when asked, close
    std::uint8_t alsoLoad = 0;   // the automated run loads and matches the Orbitz and Travelweb lists
    // The main dialog: the site's total of the hotel in the last search (-1 when none), its text
    // for the current-rate line, and whether a site's hotel name is a known alias of the location.
    std::function<double(int hotelId, int travelSiteId)> currentRate;
    std::function<std::string(int hotelId, int travelSiteId)> currentRateText;
    std::function<bool(std::string_view siteHotelName, int travelSiteId, int locationId)> knowsSiteHotel;
};

// One item of the location combo.
struct HotelMaintenanceLocation {
    std::string text;  // the location's "Name"
    int LocationID = 0;
};

// One alias row: the label and edit box of a site that serves the location.
struct SiteAliasRow {
    int TravelSiteID = 0;
    std::string label;  // the site's "DisplayName" ("Name" when that is empty)
    std::string text;   // the edit box
};

class HotelMaintenanceModel {
public:
    explicit HotelMaintenanceModel(HotelMaintenanceContext context);
    ~HotelMaintenanceModel();
    HotelMaintenanceModel(const HotelMaintenanceModel&) = delete;
    HotelMaintenanceModel& operator=(const HotelMaintenanceModel&) = delete;

    // The window, before OnInitDialog.
    void SetView(HotelMaintenanceView* view) { m_pView = view; }

    // ---- the dialog (HotelMaintenanceModel.cpp) ----
    void OnInitDialog();
    void OnOK() {}  // Enter does not close the dialog
    void OnCancel();
    void OnTimer(int id);
    // A button of the dialog (or a command posted to it).
    void OnCommand(int id);
    void FillHotelList();
    void CreateSiteAliasRows();
    void DestroySiteAliasRows();
    // The location combo's selection changed (ReadValues takes it).
    void OnLocationSelChange();
    // A list's selection changed (the window has set the list's selected row).
    void OnHotelSelChanged();
    void OnAliasSelChanged();
    void FindByHouseNumber();
    void OnFindNextMatch();
    void OnSetAlias() { SetAlias(true, true); }
    // Puts the selected row's alias into its site's box of the selected hotel and saves the hotel's
    // aliases; removeRow: the row then leaves the list (when the save succeeded). True when the
    // alias was put.
    bool SetAlias(bool removeRow, bool overwrite);
    // Saves the selected hotel's aliases; true when the service took them.
    bool UpdateAliases();
    void OnClearList();
    void ClearUnknownHotelList();
    void OnHotelColumnClick(int column);
    void OnAliasColumnClick(int column);
    void BumpLocationVersion(int locationId);

    // ---- the matcher (AliasMatching.cpp) ----
    void OnMatchAllAliases();
    void AutoMatchAliases();
    // Rewrites the six texts in place by the matcher's rules (addresses, cities, names, brands).
    static void NormalizeForMatch(std::string& rowAddress, std::string& hotelAddress, std::string& rowName,
                                  std::string& hotelName, std::string& rowCity, std::string& hotelCity);
    // Whether the candidate hotel takes the row: enabled, and the normalised addresses and names
    // agree.
    static bool AcceptsCandidate(const UnknownHotelRecord& row, const HotelRecord& hotel);
    // Whether a row's alias may replace an alias the hotel already has for the site: the row's
    // total and the site's current rate of the hotel in one currency (-1: none).
    static bool OverwriteRule(int travelSiteId, std::string_view alias, double total, double current);

    // ---- the partner lists (PartnerHotelLists.cpp) ----
    void OnLoadTravelweb();
    void OnLoadTravelwebByState();
    void OnLoadOrbitz();
    void OnLoadOneTravel();
    void OnLoadOneTravelByState();
    void LoadSiteHotelList(std::string_view reply, int travelSiteId, const std::string& siteLabel);
    void LoadOneTravelHotelList(std::string_view reply);

    // ---- hotels created from site hotels (CreatedHotels.cpp) ----
    void CreateHotelFromAlias();
    void CreateAllHotels();
    // Adds the hotel the create reply names ("HotelID=<digits>.") to the hotel map and the lower
    // list, and the row's alias to the alias map; its HotelID, or 0 (nothing added) when the reply
    // names none.
    int AddCreatedHotel(std::string_view reply, const UnknownHotelRecord& row, const std::string& name,
                        const std::string& address, const std::string& city, const std::string& state,
                        const std::string& zip, const std::string& country, int hotelClass);

    // ---- state the window draws ----
    ListModel m_Rows;    // the upper list (item data: row id)
    ListModel m_Hotels;  // the lower list (item data: HotelID)
    std::vector<HotelMaintenanceLocation> m_Locations;
    int m_nLocationIndex = -1;
    // The exchanged values.
    std::string m_strHotelName, m_strAddress, m_strCity, m_strState, m_strZip, m_strCountry;
    int m_nRating = 0;
    std::string m_strListFilter;  // "City,State", "State" or empty
    std::string m_strModified;    // "" or "(modified)"
    std::string m_strCurrentRate = "Current: ";
    std::vector<SiteAliasRow> m_AliasRows;  // in TravelSites order of the serving sites
    // Enabled states of the buttons that follow the lists.
    bool m_bCreateAllEnabled = false;
    bool m_bClearListEnabled = false;
    bool m_bCreateNewHotelEnabled = false;
    bool m_bFindEnabled = false;
    bool m_bSetAliasEnabled = false;
    bool m_bUpdateAliasesEnabled = false;

    int m_nLocationID = 0;
    int m_nPrevLocationID = 0;
    LocationChanges m_Changes;
    std::uint8_t m_bAutomatic = 0;
    std::uint8_t m_bAlsoLoad = 0;
    int m_nTimerID = -1;

    // The record of an upper row, of a lower row (null when gone).
    UnknownHotelRecord* RowRecord(int row) const;
    HotelRecord* HotelRecordOf(int row) const;
    const HotelMaintenanceContext& Context() const { return ctx_; }
    // Whether the site serves the current location ("%d-%d" in the site map).
    bool ServesLocation(int travelSiteId) const;

private:
    // ---- HotelMaintenanceModel.cpp ----
    bool Read() { return !m_pView || m_pView->ReadValues(); }
    void Show();
    void Tell(const std::string& text, const std::string& caption);
    bool Ask(const std::string& text, const std::string& caption);
    std::unique_lock<std::recursive_mutex> LockHotels() const;
    int UserID() const;
    // The site records (an empty list when there are none).
    const CNameValueList& Sites() const;
    const CNameValue* CurrentLocation() const;
    // Appends a row for the record (texts of the six columns); its row index.
    int AppendRow(UnknownHotelRecord* record, const std::string (&cells)[rf::hotelmaint::kRowColumnCount]);
    // Orders the upper list by its first column's text, as the list keeps its rows.
    void SortRowsByFirstText();
    void SortRows();
    void SortHotels();
    // Removes one row and its record; many at once (in one pass over each list).
    void RemoveRow(int row);
    void RemoveRows(const std::unordered_set<std::int64_t>& rowIds);
    void SelectRow(int row);
    void SelectHotel(int row);
    void FocusRowList();
    void UpdateRowListButtons();
    // The lower rows whose hotel has the house number (ascending); null when none.
    const std::vector<int>* HotelRowsWithNumber(int number);
    // The row's total in the user's currency (the merge converts the site's dollars so).
    double RowTotal(const UnknownHotelRecord& row) const;
    // An alias save that failed while a run collects them; told once at the run's end.
    void NoteFailure(const std::string& what, const std::string& error);
    void BeginRun();
    void EndRun(const std::string& caption);
    // ---- PartnerHotelLists.cpp ----
    // The common start of a load: the question (unless asked is false), the lists emptied, the
    // current location's record (null: nothing more happens).
    const CNameValue* BeginLoad(bool ask, const char* partner);
    void LoadByCity(int travelSiteId, const char* siteLabel, const char* cityScript, const char* stateScript,
                    bool matchAfter);
    // One list: its reply loaded for the site; false when the request failed.
    bool RequestList(const std::string& scriptAndQuery, int travelSiteId, const char* siteLabel);
    void LoadPartnerList(std::string_view reply, int travelSiteId, const std::string& siteLabel);
    void AddPartnerRow(const CNameValue& partner, int travelSiteId, const std::string& alias,
                       const std::string& siteLabel, const std::string& costText,
                       std::unordered_set<std::string>& known);
    // ---- CreatedHotels.cpp ----
    // Posts the create of a hotel from prepared values; the new HotelID, or 0 when it failed.
    int PostCreate(const UnknownHotelRecord& row, const AdminHotelFields& fields, std::string* error);
    // Places the new hotels' rows in the lower list by their names.
    void PlaceHotelRows(const std::vector<int>& hotelIds);

    HotelMaintenanceContext ctx_;
    HotelMaintenanceView* m_pView = nullptr;
    std::unordered_map<std::int64_t, UnknownHotelRecord*> m_RowRecords;  // row id -> record
    std::int64_t m_nNextRowId = 1;
    int m_nQuiet = 0;              // inside a run over many rows: the window is drawn at its end
    bool m_bDeferPlacing = false;  // Create All places its new hotels' rows once, at its end
    std::vector<int> m_PendingHotels;
    std::vector<std::unique_ptr<HotelRecord>> m_DisplacedHotels;
    bool m_bAliasesSaved = false;  // the last UpdateAliases was taken by the service
    int m_nRunFailures = 0;
    std::string m_strRunFailure;
    struct {
        std::uint64_t rowsRevision = 0;
        std::uint64_t mapRevision = 0;
        bool valid = false;
        std::unordered_map<int, std::vector<int>> rows;
    } m_HouseNumbers;
};

// The order of two site-hotel rows by the list's sort column and direction (0 when the list or a
// record is missing): columns 0 to 3 "Alias", "Address", "City", "State" as text without regard to
// case, column 4 the TravelSiteID as text ("11" before "2"), any other column 0.
int CompareAliasRows(const UnknownHotelRecord* a, const UnknownHotelRecord* b, const ListModel* list);
