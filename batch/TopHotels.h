// Load Top Hotels: the Travelweb Processing dialog's rows made from the hotels one site (Expedia or
// Orbitz) lists first for each of a set of locations, without a transaction file.
//
// LoadTopHotelsModel is the dialog of that name (template 170) without its widgets: the stay, the
// number of hotels, the site and the locations. Its master list shows every location of the
// session; the active list the ones the walk may take, and its selected rows the ones it takes. Load
// keeps the choice on the session's location records ("TActive", "TSelected"), so the next opening
// shows it again.
//
// TopHotelsWalk then takes the chosen locations one at a time, in list order: it asks the service
// for the location's site map (RF_GetRFLMapEx.asp, answered to the Travelweb dialog), starts one
// search of the chosen site when the map lists the location for it, and goes on with the next
// location when that search is done (the dialog's done handler calls the walk's hooks), or at once
// when the map has no entry. Its offers become the dialog's rows. A small progress window counts
// the searched locations; its Stop ends the walk, and a reply that comes after the end starts
// nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/TravelwebProcessingModel.h"
#include "foundation/NameValue.h"
#include "foundation/TimeValue.h"
#include "platform/Messages.h"
#include "results/ListModel.h"

namespace rf::tophotels {
// Control ids of template 170 (Load Top Hotels) and 171 (Top Hotels Progress).
enum : int {
    kArrival = 1126,
    kDeparture = 1127,
    kCount = 1128,
    kExpedia = 1218,
    kOrbitz = 1102,
    kMaster = 1129,
    kActive = 1130,
    kAdd = 1131,
    kRemove = 1132,
    kLoad = 1133,
    kCancel = 2,
    kHeading = 1051,
    kLocation = 1136,
    kBar = 1053,
    kStop = 1134,
};
inline constexpr const char* kHotelCounts[] = {"5",   "10",  "15",  "20",  "25",  "30",  "35",  "40",
                                               "45",  "50",  "60",  "75",  "80",  "100", "120", "125",
                                               "140", "150", "160", "175", "180", "200"};
inline constexpr const char kCountTip[] = "Select the number of hotels to get from each location";
}  // namespace rf::tophotels

namespace rf {

// The Load Top Hotels dialog. Dates are local days at 12:00.
class LoadTopHotelsModel {
public:
    // locations: the session's list, whose records carry the flags. today: the current time.
    LoadTopHotelsModel(CNameValueList* locations, CTime today);

    // Fills the count, the lists and the calendars.
    void OnInitDialog();
    // The calendars' rules: a picked arrival before today becomes today, the departure's range
    // follows it and a departure on or before it moves to the day after; a picked departure on or
    // before the arrival moves to the day after it.
    void OnArrivalChanged(CTime picked);
    void OnDepartureChanged(CTime picked);
    // The lists' selections changed (their rows' marks): the buttons follow.
    void OnSelectionChanged();
    // Add: every selected master row the active list lacks; Remove: the selected active rows.
    void OnAdd();
    void OnRemove();
    // A header click: sorts that list by the column (ascending for a new column, else the other way).
    void OnColumnClick(ListModel& list, int column);
    // Load: the flags onto the location records, the stay and its nights taken.
    void OnLoad();

    // The location record of a list row; null for none.
    CNameValue* RecordOf(const ListModel& list, int row) const;

    ListModel m_Master, m_Active;
    std::string m_strCount = "25";
    int m_nSite = 0;  // 0 Expedia, 1 Orbitz
    CTime m_today;    // today at 12:00
    CTime m_arrivalFirst, m_arrivalLast, m_departureFirst, m_departureLast;
    CTime m_arrival, m_departure;
    bool m_bAddEnabled = false, m_bRemoveEnabled = false, m_bLoadEnabled = false;

    // After Load: the stay's days (time parts zero) and its nights.
    int arrivalYear = 0, arrivalMonth = 0, arrivalDay = 0;
    int departureYear = 0, departureMonth = 0, departureDay = 0;
    int nights = 0;

private:
    CNameValueList* m_pLocations;
    std::vector<CNameValue*> m_records;  // by a row's item data
    void AddRow(ListModel& list, std::int64_t index);
};

// The day of a time at 12:00 local; days later or earlier (n negative) at 12:00.
CTime NoonOf(CTime t);
CTime NoonDaysAfter(CTime day, int n);
// The same day one year later at 12:00 (29 February runs on into March).
CTime NoonYearAfter(CTime day);

// What the walk needs of its progress window (template 171).
class TopHotelsProgressView {
public:
    virtual ~TopHotelsProgressView() = default;  // the window goes with it
    virtual void SetHeading(const std::string& text) = 0;
    virtual void SetLocation(const std::string& text) = 0;
    virtual void Step() = 0;
};

// The session the walk reads and changes; it outlives the walk.
struct TopHotelsSession {
    CNameValueList* locationList = nullptr;     // the flags "TActive", "TSelected", "TProcessed"
    CNameValueList* siteLocationMap = nullptr;  // replaced by each site-map reply
    const CNameValue* userInfo = nullptr;       // UserID, Hotelier
};

// Sends a site-map request: the script and its query (below the service's script folder), the
// window the reply goes to, the location, and the request's number (the reply carries it back).
using SiteMapStarter =
    std::function<void(const std::string& scriptAndQuery, MessageTarget window, int locationId, std::uint64_t request)>;

class TopHotelsWalk {
public:
    // Connects itself to the dialog (its Load Top Hotels button and hooks); the dialog outlives it.
    TopHotelsWalk(TravelwebProcessingModel& dialog, TopHotelsSession session);
    ~TopHotelsWalk();
    TopHotelsWalk(const TopHotelsWalk&) = delete;
    TopHotelsWalk& operator=(const TopHotelsWalk&) = delete;

    void OnLoadTopHotels();
    void ProcessNextTopLocation();
    // The site map's reply; success: the reply said "Success=1" and has a body. A reply of an
    // earlier request, or one after the walk ended, is dropped.
    void OnRflMapReply(std::uint64_t request, bool success, std::string_view body);
    void EndTopHotels();

    // The site-map request (the main dialog's service call; tests keep the requests).
    SiteMapStarter m_fnStartSiteMap;
    // The hotel count the walk asks for (set by Load Top Hotels).
    int hotelCount = 0;

private:
    TravelwebProcessingModel& m_dialog;
    TopHotelsSession m_session;
    std::unique_ptr<TopHotelsProgressView> m_pProgress;
    std::uint64_t m_nRequest = 0;   // the latest site-map request's number
    bool m_bAwaitingMap = false;    // that request is out
    CNameValueList::iterator m_next;  // locations before it are taken
};

}  // namespace rf
