/*
 * Lets the user choose a stay and a set of locations, then searches those locations one after
 * another. The dialog model works on row marks and record indexes, and its OnLoad leaves the
 * chosen locations as flags on the shared records, where the walk finds them. Each turn of the
 * walk runs from ProcessNextTopLocation through a site-map request to OnRflMapReply, which either
 * starts a search or moves straight on. After a started search, the next turn comes through a hook
 * the walk sets on the Travelweb dialog. topHotelMode on that dialog gates every turn, and
 * EndTopHotels closes the walk for Stop and for the last location alike.
 */
#include "batch/TopHotels.h"

#include <cstdio>

#include "batch/BatchSiteSearch.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"

namespace rf {

std::unique_ptr<TopHotelsProgressView> TravelwebProcessingView::OpenTopHotelsProgress(int range,
                                                                                      std::function<void()> stop) {
    (void)range;
    (void)stop;
    // Null is a valid answer: the walk tests m_pProgress before each use and runs the same without
    // a window.
    return nullptr;
}

// ---- days ----

CTime NoonOf(CTime t) {
    // When FromLocal yields no value the time comes back unchanged, so it is then not at 12:00.
    return CTime::FromLocal(t.GetYear(), t.GetMonth(), t.GetDay(), 12).value_or(t);
}

// n may push the day past the month's end: 30 January plus 7 asks for day 37, and the code relies
// on FromLocal carrying that over to 6 February. If FromLocal yields nothing, n times 86400
// seconds are added to the time as given.
CTime NoonDaysAfter(CTime day, int n) {
    // Built from the calendar day, not by adding seconds, so a change of daylight saving between
    // the two days moves nothing.
    return CTime::FromLocal(day.GetYear(), day.GetMonth(), day.GetDay() + n, 12).value_or(day + 86400LL * n);
}

CTime NoonYearAfter(CTime day) {
    return CTime::FromLocal(day.GetYear() + 1, day.GetMonth(), day.GetDay(), 12).value_or(day + 365LL * 86400);
}

// ---- the dialog ----

namespace {

struct LocationColumn {
    const char* caption;
    int width;
    const char* tip;
};
// The position here is the column number. AddRow fills cells 0 to 2 in this order and
// OnColumnClick picks its sort keys by it, so all three must change together. The City column
// shows the record's "Name".
constexpr LocationColumn kLocationColumns[] = {
    {"City", 140, "City Name"}, {"State", 50, "State Name"}, {"Country", 90, "Country Name"}};

}  // namespace

LoadTopHotelsModel::LoadTopHotelsModel(CNameValueList* locations, CTime today)
    : m_today(NoonOf(today)), m_pLocations(locations) {}

// The row carries its index into m_records as item data, so it still finds its location after a
// sort or after other rows are deleted. The index is not checked here and must be valid.
void LoadTopHotelsModel::AddRow(ListModel& list, std::int64_t index) {
    const CNameValue* loc = m_records[static_cast<std::size_t>(index)];
    const int row = list.AppendRow(loc->Get("Name"), index);
    list.SetCellText(row, 1, loc->Get("State"));
    list.SetCellText(row, 2, loc->Get("Country"));
}

CNameValue* LoadTopHotelsModel::RecordOf(const ListModel& list, int row) const {
    // A row outside the list, or item data outside m_records, gives null instead of an
    // out-of-range access.
    if (row < 0 || row >= list.RowCount()) return nullptr;
    const std::int64_t index = list.ItemData(row);
    return index >= 0 && index < static_cast<std::int64_t>(m_records.size()) ? m_records[static_cast<std::size_t>(index)]
                                                                              : nullptr;
}

// Order matters: the columns exist before any row is added, and m_records is filled before AddRow
// looks a record up by index.
void LoadTopHotelsModel::OnInitDialog() {
    m_strCount = "25";
    for (ListModel* list : {&m_Master, &m_Active}) {
        for (int c = 0; c < 3; ++c)
            list->InsertColumn(c, kLocationColumns[c].caption, 0, kLocationColumns[c].width, kLocationColumns[c].tip);
        // No column sorted yet: the first click on any header sorts ascending.
        list->m_nSortColumn = -1;
    }
    m_records.clear();
    if (m_pLocations)
        for (CNameValue* loc : *m_pLocations) m_records.push_back(loc);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        AddRow(m_Master, index);
        if (m_records[i]->GetBool("TActive")) {
            AddRow(m_Active, index);
            // The row just added is the last one, hence RowCount() - 1. OnSelectionChanged at the
            // end reads these restored marks to enable Remove and Load.
            if (m_records[i]->GetBool("TSelected")) m_Active.SetRowMarked(m_Active.RowCount() - 1, true);
        }
    }
    // Opened on 1 March, the arrival starts at 8 March and may run from 1 March to 1 March next
    // year. The departure starts at 9 March and may go to 2 March next year, one day past the last
    // arrival.
    m_arrivalFirst = m_today;
    m_arrivalLast = NoonYearAfter(m_today);
    m_arrival = NoonDaysAfter(m_today, 7);
    m_departureFirst = NoonDaysAfter(m_arrival, 1);
    m_departureLast = NoonDaysAfter(m_arrivalLast, 1);
    m_departure = m_departureFirst;
    OnSelectionChanged();
}

void LoadTopHotelsModel::OnArrivalChanged(CTime picked) {
    m_arrival = NoonOf(picked) < m_today ? m_today : NoonOf(picked);
    m_departureFirst = NoonDaysAfter(m_arrival, 1);
    m_departureLast = NoonDaysAfter(m_arrivalLast, 1);
    // A departure that is still later is kept, so the length of the stay can change. With a
    // departure on the 12th, an arrival moved to the 11th leaves it alone, and one moved to the
    // 12th pushes it to the 13th.
    if (m_departure <= m_arrival) m_departure = m_departureFirst;
}

void LoadTopHotelsModel::OnDepartureChanged(CTime picked) {
    m_departure = NoonOf(picked);
    // Both times are at 12:00, so this compares days, and the stay cannot drop below one night.
    if (m_departure <= m_arrival) m_departure = NoonDaysAfter(m_arrival, 1);
}

namespace {
bool AnyMarked(const ListModel& list) {
    for (int row = 0; row < list.RowCount(); ++row)
        if (list.IsRowMarked(row)) return true;
    return false;
}
}  // namespace

void LoadTopHotelsModel::OnSelectionChanged() {
    m_bAddEnabled = AnyMarked(m_Master);
    // Load needs a marked active row, not just a row in the active list, because the marked ones
    // become the locations to search.
    m_bRemoveEnabled = m_bLoadEnabled = AnyMarked(m_Active);
}

void LoadTopHotelsModel::OnAdd() {
    for (int row = 0; row < m_Master.RowCount(); ++row) {
        if (!m_Master.IsRowMarked(row)) continue;
        const std::int64_t index = m_Master.ItemData(row);
        // The lookup goes by record index, so two locations of the same name stay distinct and
        // adding one twice leaves a single row.
        if (m_Active.FindRowByItemData(index) < 0) AddRow(m_Active, index);
    }
    OnSelectionChanged();
}

// The table is indexed by record, not by row number, so it stays right while rows are being
// deleted. The records' flags do not change until OnLoad.
void LoadTopHotelsModel::OnRemove() {
    // The locations of the selected rows, then those rows in one pass.
    std::vector<char> gone(m_records.size());
    for (int row = 0; row < m_Active.RowCount(); ++row)
        if (m_Active.IsRowMarked(row)) gone[static_cast<std::size_t>(m_Active.ItemData(row))] = 1;
    m_Active.DeleteRowsIf([&gone](std::int64_t index) { return gone[static_cast<std::size_t>(index)] != 0; });
    OnSelectionChanged();
}

void LoadTopHotelsModel::OnColumnClick(ListModel& list, int column) {
    if (column < 0 || column > 2) return;
    if (column == list.m_nSortColumn) {
        list.m_bSortAscending = !list.m_bSortAscending;
    } else {
        list.m_nSortColumn = column;
        list.m_bSortAscending = true;
    }
    const bool ascending = list.m_bSortAscending;
    list.SortByItemData([this, column, ascending](std::int64_t a, std::int64_t b) {
        const CNameValue& x = *m_records[static_cast<std::size_t>(a)];
        const CNameValue& y = *m_records[static_cast<std::size_t>(b)];
        // Ties fall through to the next key: a click on Country sorts by country, then state, then
        // name. A null ends the list of keys.
        static constexpr const char* kOrder[3][3] = {
            {"Name", nullptr, nullptr}, {"State", "Name", nullptr}, {"Country", "State", "Name"}};
        int result = 0;
        for (const char* key : kOrder[column]) {
            if (!key || result != 0) break;
            result = CompareNoCase(x.Get(key), y.Get(key));
        }
        // The sign is turned on the final result, so a descending sort reverses the tie-breaking
        // keys as well.
        return ascending ? result : -result;
    });
}

void LoadTopHotelsModel::OnLoad() {
    // Every flag is cleared first, so a location removed from the active list, or no longer
    // marked, loses what an earlier Load had set.
    for (CNameValue* loc : m_records) {
        loc->SetBool("TActive", 0);
        loc->SetBool("TSelected", 0);
    }
    for (int row = 0; row < m_Active.RowCount(); ++row) {
        CNameValue* loc = RecordOf(m_Active, row);
        if (!loc) continue;
        loc->SetBool("TActive", 1);
        if (m_Active.IsRowMarked(row)) loc->SetBool("TSelected", 1);
    }
    arrivalYear = m_arrival.GetYear(), arrivalMonth = m_arrival.GetMonth(), arrivalDay = m_arrival.GetDay();
    departureYear = m_departure.GetYear(), departureMonth = m_departure.GetMonth(), departureDay = m_departure.GetDay();
    // Departure at 12:00 less arrival at 11:00, in whole days.
    const std::optional<CTime> in = CTime::FromLocal(arrivalYear, arrivalMonth, arrivalDay, 11);
    // The extra hour absorbs the spring clock change. One night across it lasts 24 hours here and
    // still divides to 1, where 11:00 to 11:00 would be 23 hours and give 0. An ordinary night is
    // 25 hours, also 1.
    const std::optional<CTime> out = CTime::FromLocal(departureYear, departureMonth, departureDay, 12);
    nights = in && out ? static_cast<int>((*out - *in) / 86400) : 0;
}

// ---- the walk ----

TopHotelsWalk::TopHotelsWalk(TravelwebProcessingModel& dialog, TopHotelsSession session)
    : m_dialog(dialog), m_session(session) {
    // The hooks capture this, so the destructor must clear them before the walk is gone.
    m_dialog.m_fnLoadTopHotels = [this] { OnLoadTopHotels(); };
    m_dialog.m_fnStepTopHotelProgress = [this] {
        if (m_pProgress) m_pProgress->Step();
    };
    m_dialog.m_fnProcessNextTopLocation = [this] { ProcessNextTopLocation(); };
    m_dialog.m_bLoadTopHotelsEnabled = !m_dialog.running;
}

// The running search was handed the context too, so bCancel is set before this reference is
// dropped.
TopHotelsWalk::~TopHotelsWalk() {
    if (m_dialog.topHotelContext) m_dialog.topHotelContext->bCancel = 1;
    m_dialog.topHotelContext.reset();
    m_dialog.topHotelMode = false;
    m_dialog.m_fnLoadTopHotels = nullptr;
    m_dialog.m_fnStepTopHotelProgress = nullptr;
    m_dialog.m_fnProcessNextTopLocation = nullptr;
    m_dialog.m_bLoadTopHotelsEnabled = false;
}

void TopHotelsWalk::OnLoadTopHotels() {
    TravelwebProcessingView* view = m_dialog.View();
    if (!view || m_dialog.running || !m_session.locationList) return;
    LoadTopHotelsModel choice(m_session.locationList, CTime(view->Timers().Now()));
    // Nothing has been touched up to here, so a cancelled dialog leaves the rows and the previous
    // stay as they were.
    if (!view->RunLoadTopHotels(choice)) return;

    m_dialog.m_List.DeleteAllRows();
    hotelCount = static_cast<int>(LeadingInt(choice.m_strCount));
    m_dialog.topArrivalMonth = choice.arrivalMonth;
    m_dialog.topArrivalDay = choice.arrivalDay;
    m_dialog.topArrivalYear = choice.arrivalYear;
    m_dialog.topDepartureMonth = choice.departureMonth;
    m_dialog.topDepartureDay = choice.departureDay;
    m_dialog.topDepartureYear = choice.departureYear;
    m_dialog.topNights = choice.nights;
    m_dialog.topHotelSite = choice.m_nSite;

    // The count of chosen locations becomes the progress range. Clearing "TProcessed" lets a
    // location searched in an earlier walk be taken again.
    int selected = 0;
    for (CNameValue* loc : *m_session.locationList) {
        selected += loc->GetBool("TSelected") ? 1 : 0;
        loc->SetBool("TProcessed", 0);
    }
    m_pProgress = view->OpenTopHotelsProgress(selected, [this] { EndTopHotels(); });
    if (m_pProgress) {
        char heading[64];
        std::snprintf(heading, sizeof heading, "Retrieving top %d hotels from:", hotelCount);
        m_pProgress->SetHeading(heading);
    }
    m_dialog.m_bLoadInputEnabled = m_dialog.m_bLoadTopHotelsEnabled = false;
    // These flags and m_next must be set before the first ProcessNextTopLocation, which returns at
    // once while topHotelMode is false.
    m_dialog.running = true;
    m_dialog.topHotelMode = true;
    m_dialog.topHotelRows = true;
    m_next = m_session.locationList->begin();
    m_dialog.ShowState();
    ProcessNextTopLocation();
}

// Takes the next chosen location and requests its site map. While a request is out it does
// nothing, so a second call cannot skip a location.
void TopHotelsWalk::ProcessNextTopLocation() {
    if (!m_dialog.topHotelMode || m_bAwaitingMap) return;
    CNameValue* loc = nullptr;
    for (; m_next != m_session.locationList->end(); ++m_next) {
        if ((*m_next)->GetBool("TSelected") && !(*m_next)->GetBool("TProcessed")) {
            loc = *m_next;
            // Stepping past the location before leaving the loop makes the next call start behind
            // it.
            ++m_next;
            break;
        }
    }
    if (!loc) {
        // Dropped first, so that EndTopHotels finds no context and does not set bCancel on a
        // search that is already done.
        m_dialog.topHotelContext.reset();
        EndTopHotels();
        return;
    }
    loc->SetBool("TProcessed", 1);
    if (m_pProgress) m_pProgress->SetLocation(loc->Get("Name"));
    m_dialog.topLocationId = loc->GetInt("LocationID");
    const CNameValue* user = m_session.userInfo;
    const std::string path = "RF_GetRFLMapEx.asp?LocationID=" + FormatInt(m_dialog.topLocationId) +
                             "&UserID=" + FormatInt(user ? user->GetInt("UserID") : 0) +
                             "&Hotelier=" + FormatInt(user ? user->GetInt("Hotelier") : 0);
    // The flag and the new number are set before the request goes out, so a reply delivered during
    // the call itself would already be accepted.
    m_bAwaitingMap = true;
    ++m_nRequest;
    TravelwebProcessingView* view = m_dialog.View();
    if (m_fnStartSiteMap) m_fnStartSiteMap(path, view ? view->Target() : MessageTarget(), m_dialog.topLocationId, m_nRequest);
}

void TopHotelsWalk::OnRflMapReply(std::uint64_t request, bool success, std::string_view body) {
    // After the end (Stop), or the reply of a request an earlier walk sent: nothing.
    if (!m_dialog.topHotelMode || !m_bAwaitingMap || request != m_nRequest) return;
    // Must be cleared before the ProcessNextTopLocation call below, which would otherwise return
    // at its guard and stall the walk.
    m_bAwaitingMap = false;
    bool started = false;
    if (success && !body.empty() && m_session.siteLocationMap) {
        // Each reply covers one location, so the old entries go before the new ones are parsed in.
        m_session.siteLocationMap->DeleteAll();
        ParseReplyTableToList(m_session.siteLocationMap, body, "RFLMapHeader", "RFLMapEntries", "RFLMap");
        const BatchSite site = m_dialog.topHotelSite == 0 ? BatchSite::kExpedia : BatchSite::kOrbitz;
        const int siteId = site == BatchSite::kExpedia ? 17 : 30;
        // Location 1234 on Expedia is looked up as "1234-17", on Orbitz as "1234-30".
        const std::string key = FormatInt(m_dialog.topLocationId) + "-" + FormatInt(siteId);
        if (const CNameValue* entry = m_session.siteLocationMap->FindByString("LocationID-TravelSiteID", key)) {
            TopHotelSearch search;
            TravelwebProcessingView* view = m_dialog.View();
            if (view) search.window = view->Target();
            search.site = site;
            search.arrivalMonth = m_dialog.topArrivalMonth;
            search.arrivalDay = m_dialog.topArrivalDay;
            search.arrivalYear = m_dialog.topArrivalYear;
            search.nights = m_dialog.topNights;
            search.locationId = m_dialog.topLocationId;
            search.searchKey = entry->Get("SearchKey");
            search.hotelCount = hotelCount;
            // Kept on the dialog before the search starts, so Stop can reach it through bCancel.
            m_dialog.topHotelContext = BuildTopHotelContext(search);
            if (m_dialog.m_fnStartSiteThread) m_dialog.m_fnStartSiteThread(m_dialog.topHotelContext);
            started = true;
        }
    }
    // A failed or empty reply, or a map without the site, skips this location. After a started
    // search the walk waits for the dialog's hook instead.
    if (!started) ProcessNextTopLocation();
}

// m_nRequest is left as it is, so numbers keep rising over several walks and a late reply from an
// ended one cannot match a newer request. Rows already gathered stay in the list.
void TopHotelsWalk::EndTopHotels() {
    if (m_dialog.topHotelContext) m_dialog.topHotelContext->bCancel = 1;
    m_dialog.topHotelContext.reset();
    m_dialog.m_bLoadInputEnabled = m_dialog.m_bSaveEnabled = true;
    m_dialog.m_bLoadTopHotelsEnabled = true;
    m_dialog.running = false;
    m_dialog.topHotelMode = false;
    m_bAwaitingMap = false;
    m_pProgress.reset();
    // Start is enabled only when the walk produced rows; with none, the dialog goes back to
    // waiting for input.
    if (m_dialog.m_List.RowCount() == 0) {
        m_dialog.m_strStatusText = "Waiting for input...";
    } else {
        char title[64];
        std::snprintf(title, sizeof title, "Travelweb Processing: top %d hotels", hotelCount);
        m_dialog.m_strTitle = title;
        m_dialog.m_bStartEnabled = true;
        m_dialog.m_strStatusText = "Waiting to process transactions...";
    }
    m_dialog.ShowState();
}

}  // namespace rf
