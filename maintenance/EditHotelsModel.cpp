/*
 * Edits the hotels of one location: records from a shared hotel map become list rows carrying a
 * HotelID, and the selected row's record is copied into the detail fields. Commands that use typed
 * values first take them in through Read, and a successful admin post marks the touched locations
 * in m_Changes, which BumpLocationVersion passes on when the location is left or the dialog
 * closes. Geocoding runs one lookup at a time, guarded by m_bLookupRunning: GeocodeSelectedHotel
 * starts it and OnGeocodeReply stores the coordinates through UpdateSelectedHotel. A sweep over
 * all rows uses the same path, each accepted reply moving m_nSweepIndex on and calling
 * ContinueSweep.
 */
#include "maintenance/EditHotelsModel.h"

#include <unordered_map>

#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "results/ResultFigures.h"

using namespace rf::edithotels;

namespace {

constexpr int kEndCancel = 2;

// Keeps fractions that a cast to int would lose: a difference of -0.4 gives -1, not 0.
int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// The record fields an update stores besides the detail texts, so a failed post can put them back.
constexpr const char* kUpdatedNumbers[] = {"Class", "Latitude", "Longitude", "Enabled", "LocationID"};

}  // namespace

int CompareHotelRecords(const HotelRecord* a, const HotelRecord* b, const ListModel* list) {
    if (!list || !a || !b) return 0;
    // Indexed by the column number, so the keys must stay in the order of kColName to kColZip.
    static const char* const kTextKeys[] = {"Name", "Address", "City", "State", "Zip"};
    const int column = list->m_nSortColumn;
    int result = 0;
    if (column >= kColName && column <= kColZip) {
        result = rf::CompareNoCase(a->Get(kTextKeys[column]), b->Get(kTextKeys[column]));
        result = Sign(result);
    } else if (column >= kColHotelID && column <= kColDistance) {
        if (column == kColHotelID) {
            const int x = a->GetInt("HotelID"), y = b->GetInt("HotelID");
            result = x < y ? -1 : (x > y ? 1 : 0);
        } else if (column == kColLatitude) {
            result = Sign(a->GetDouble("Latitude") - b->GetDouble("Latitude"));
        } else if (column == kColLongitude) {
            result = Sign(a->GetDouble("Longitude") - b->GetDouble("Longitude"));
        } else {
            // A negative distance means unknown. With x = -1 and y = 5 the signs differ and the
            // result is 1, so a goes after b; with both negative the result stays 0 and the name
            // decides.
            const double x = a->GetDouble("Distance"), y = b->GetDouble("Distance");
            if ((x < 0) != (y < 0))
                result = x < 0 ? 1 : -1;  // an unknown distance after a known one
            else if (x >= 0)
                result = Sign(x - y);
        }
        // Only the numeric columns fall back to the name; equal texts in columns 0 to 4 stay
        // equal.
        if (result == 0) result = Sign(rf::CompareNoCase(a->Get("Name"), b->Get("Name")));
    }
    // The direction is applied once, to the finished result, so descending order also turns round
    // the name order of ties and puts unknown distances first.
    return list->m_bSortAscending ? result : -result;
}

std::string LocationComboText(const CNameValue& location) {
    const std::string name = location.Get("Name");
    const std::string country = location.Get("Country");
    if (rf::EqualsNoCase(country, "USA") || rf::EqualsNoCase(country, "Canada")) {
        // A comma is taken to mean that the name already carries its state: "Austin" with State
        // "TX" becomes "Austin, TX", while "Austin, TX" is left as it is.
        if (name.find(',') != std::string::npos) return name;
        return name + ", " + location.Get("State");
    }
    return name + ", " + country;
}

// Clearing, loading, saving and restoring the details all walk this table, and PostUpdate restores
// by position in it. A new entry needs kDetailTextCount raised, and TypedFields, which names the
// members one by one, has to be extended separately.
const EditHotelsModel::DetailText EditHotelsModel::kDetailTexts[kDetailTextCount] = {
    {"Name", &EditHotelsModel::m_strName},
    {"Address", &EditHotelsModel::m_strAddress},
    {"City", &EditHotelsModel::m_strCity},
    {"State", &EditHotelsModel::m_strState},
    {"Zip", &EditHotelsModel::m_strZip},
    {"Country", &EditHotelsModel::m_strCountry},
    {"LocalPhone", &EditHotelsModel::m_strLocalPhone},
    {"TollFreePhone", &EditHotelsModel::m_strTollFreePhone},
    {"Fax", &EditHotelsModel::m_strFax},
    {"URL", &EditHotelsModel::m_strWebsite},
};

// The starting location is copied because m_nLocationID follows the top combo afterwards, while
// the context keeps the value it was given.
EditHotelsModel::EditHotelsModel(EditHotelsContext context) : ctx_(std::move(context)) {
    m_nLocationID = ctx_.LocationID;
    m_bAutomatic = ctx_.automatic;
    m_fnOpenWebsite = [](const std::string& url) {
        return OpenInDefaultBrowser(url.c_str(), SW_SHOWNORMAL, ".htm") != 0;
    };
}

EditHotelsModel::~EditHotelsModel() = default;

// Without a mutex in the context this returns a lock that owns nothing, so callers can scope it
// the same way in both cases. The mutex is recursive, so a thread that already holds it may lock
// again.
std::unique_lock<std::recursive_mutex> EditHotelsModel::LockHotels() const {
    if (!ctx_.HotelLookupLock) return std::unique_lock<std::recursive_mutex>();
    return std::unique_lock<std::recursive_mutex>(*ctx_.HotelLookupLock);
}

// Goes from the row to its HotelID and from there to the map on each call, so no record pointer is
// kept in the list. Row -1, which stands for no selection, gives null like any other row out of
// range; callers must test for it.
HotelRecord* EditHotelsModel::RowRecord(int row) const {
    if (row < 0 || row >= m_List.RowCount() || !ctx_.HotelMap) return nullptr;
    return ctx_.HotelMap->FindByInt("HotelID", static_cast<int>(m_List.ItemData(row)));
}

void EditHotelsModel::Tell(const std::string& text, const std::string& caption) {
    // An automated run goes on unattended: nothing waits for a press.
    if (m_pView && !m_bAutomatic) m_pView->Tell(text, caption);
}

// ---- opening, the list and the details ----

void EditHotelsModel::OnInitDialog() {
    FillLocationCombos();
    // The opening location is the first one whose changes OnLocationSelChange has to announce when
    // another is chosen.
    m_nPrevLocationID = m_nLocationID;
    m_nRating = 0;
    static const std::pair<const char*, int> kColumns[] = {{"Name", 150},    {"Address", 100},  {"City", 50},
                                                           {"State", 40},    {"Zip", 40},       {"HotelID", 40},
                                                           {"Latitude", 70}, {"Longitude", 70}, {"Distance", 30}};
    while (m_List.ColumnCount() > 0) m_List.DeleteColumn(0);
    // Columns are appended in array order, so the captions must follow the Column enumeration that
    // sorting and WriteRow index by.
    for (const auto& [caption, width] : kColumns) m_List.InsertColumn(m_List.ColumnCount(), caption, 0, width);
    // The sort state has to be set before FillHotelList, which ends by sorting with it.
    m_List.m_nSortColumn = 0;
    m_List.m_bSortAscending = true;
    FillHotelList();
    // An automatic run does not start its sweep here but at the first timer tick, 3000 ms later.
    if (m_bAutomatic && m_pView) m_nTimerID = m_pView->Timers().SetTimer(kGeocodeTimer, kGeocodeTimerPeriodMs);
}

void EditHotelsModel::FillLocationCombos() {
    m_Locations.clear();
    if (ctx_.LocationList)
        for (const CNameValue* location : *ctx_.LocationList)
            m_Locations.push_back({LocationComboText(*location), location->GetInt("LocationID")});
    // Both combos start on the current location, or on -1 when the location list does not hold it.
    m_nLocationIndex = m_nDetailsLocationIndex = LocationIndexOf(m_nLocationID);
}

int EditHotelsModel::LocationIndexOf(int locationId) const {
    for (std::size_t i = 0; i < m_Locations.size(); ++i)
        if (m_Locations[i].LocationID == locationId) return static_cast<int>(i);
    return -1;
}

// The distance is always reset to "n/a", because the coordinates being written may differ from
// those it was measured with. Callers store -1 in the record as well, so that sorting agrees with
// what the cell shows.
void EditHotelsModel::WriteRow(int row, const HotelRecord& hotel) {
    static const char* const kKeys[] = {"Name", "Address", "City", "State", "Zip", "HotelID", "Latitude", "Longitude"};
    for (int c = kColName; c <= kColLongitude; ++c) m_List.SetCellText(row, c, hotel.Get(kKeys[c]));
    m_List.SetCellText(row, kColDistance, "n/a");
}

// Rebuilds the rows from the map and leaves nothing selected. Without a map the list simply ends
// up empty, and the details and buttons are still reset.
void EditHotelsModel::FillHotelList() {
    m_List.DeleteAllRows();
    if (ctx_.HotelMap) {
        std::unique_lock<std::recursive_mutex> lock = LockHotels();
        for (HotelRecord* hotel : *ctx_.HotelMap) {
            if (hotel->GetInt("LocationID") != m_nLocationID) continue;
            const int row = m_List.AppendRow(hotel->Get("Name"), hotel->GetInt("HotelID"));
            WriteRow(row, *hotel);
            // Distances belong to the centre of one location, so a refill makes them unknown until
            // GetDistances runs again.
            hotel->SetDouble("Distance", -1.0);
        }
    }
    SortList();
    m_List.SetSelectedRow(-1);  // a refilled list has no selection
    ClearDetails();
    m_nDetailsLocationIndex = LocationIndexOf(m_nLocationID);
    m_bTestWebsiteEnabled = false;
    m_bDeleteEnabled = m_bGetLongLatEnabled = false;  // no row is selected
    Show();
}

void EditHotelsModel::SortList() {
    // The comparator is given item data, not rows, and rows move during the sort, so the records
    // are looked up beforehand and keyed by HotelID.
    std::unordered_map<std::int64_t, const HotelRecord*> records;
    records.reserve(static_cast<std::size_t>(m_List.RowCount()));
    for (int row = 0; row < m_List.RowCount(); ++row) records[m_List.ItemData(row)] = RowRecord(row);
    m_List.SortByItemData(
        [&](std::int64_t a, std::int64_t b) { return CompareHotelRecords(records[a], records[b], &m_List); });
}

void EditHotelsModel::ClearDetails() {
    for (const DetailText& t : kDetailTexts) (this->*t.member).clear();
    m_nRating = 0;
    m_dLatitude = m_dLongitude = 0.0;
}

void EditHotelsModel::OnColumnClick(int column) {
    // The first click on a column sorts ascending and a further click on it flips the direction;
    // going to another column starts ascending again.
    if (column == m_List.m_nSortColumn)
        m_List.m_bSortAscending = !m_List.m_bSortAscending;
    else
        m_List.m_bSortAscending = true;
    m_List.m_nSortColumn = column;
    SortList();
    Show();
}

void EditHotelsModel::OnHotelSelChanged() {
    const int row = m_List.SelectedRow();
    // Also taken as no hotel when a row is selected but its record has left the map; the details
    // are then cleared.
    if (const HotelRecord* hotel = RowRecord(row)) {
        for (const DetailText& t : kDetailTexts) this->*t.member = hotel->Get(t.key);
        m_nRating = hotel->GetInt("Class");
        m_dLatitude = hotel->GetDouble("Latitude");
        m_dLongitude = hotel->GetDouble("Longitude");
        // Only a stored 1 counts as enabled; a missing key or another number shows as disabled.
        m_bEnabled = hotel->GetInt("Enabled") == 1 ? 1 : 0;
        m_nDetailsLocationIndex = LocationIndexOf(hotel->GetInt("LocationID"));
        m_bTestWebsiteEnabled = true;
    } else {
        ClearDetails();
        m_bEnabled = 0;
        m_nDetailsLocationIndex = LocationIndexOf(m_nLocationID);
        m_bTestWebsiteEnabled = false;
    }
    // These two follow the row and not the record, so the commands behind them test for a missing
    // record themselves.
    m_bDeleteEnabled = m_bGetLongLatEnabled = row >= 0;
    Show();
}

// Loads the details at once instead of waiting for a selection event. PostUpdate writes all
// details into the selected record, so they must belong to the same hotel before a reply is
// stored.
void EditHotelsModel::SelectRow(int row) {
    m_List.SetSelectedRow(row);
    m_List.EnsureRowVisible(row);
    OnHotelSelChanged();
}

void EditHotelsModel::OnLocationSelChange() {
    if (!Read()) return;
    // During a lookup, or without a valid choice, the combo is put back to the current location
    // and the list stays, so the reply still finds its row.
    if (m_bLookupRunning || m_nLocationIndex < 0 || m_nLocationIndex >= static_cast<int>(m_Locations.size())) {
        m_nLocationIndex = LocationIndexOf(m_nLocationID);
        Show();
        return;
    }
    const int locationId = m_Locations[static_cast<std::size_t>(m_nLocationIndex)].LocationID;
    // Announced before the switch, while the old location is still known. Choosing the same
    // location again announces nothing but still refills the list.
    if (m_nPrevLocationID > 0 && m_nPrevLocationID != locationId) BumpLocationVersion(m_nPrevLocationID);
    m_nPrevLocationID = m_nLocationID = locationId;
    FillHotelList();
}

void EditHotelsModel::OnTestWebsite() {
    if (!Read()) return;
    std::string url(rf::TrimText(m_strWebsite));
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos && !url.empty()) url.insert(0, "http://");
    const bool web = rf::StartsWithNoCase(url, "http://") || rf::StartsWithNoCase(url, "https://");
    if (!web || url.find_first_of(" \t\r\n") != std::string::npos || url.size() <= url.find("://") + 3) {
        Tell("\"" + m_strWebsite + "\" is not a web address: only http:// and https:// addresses are opened.",
             "Test Website");
        return;
    }
    if (!m_fnOpenWebsite || !m_fnOpenWebsite(url)) Tell("The website " + url + " could not be opened.", "Test Website");
}

// ---- changes through the admin scripts ----

int EditHotelsModel::DetailsLocationID(int fallback) const {
    // The fallback differs by command: a create uses the current location, an update the one the
    // record already has.
    if (m_nDetailsLocationIndex < 0 || m_nDetailsLocationIndex >= static_cast<int>(m_Locations.size())) return fallback;
    return m_Locations[static_cast<std::size_t>(m_nDetailsLocationIndex)].LocationID;
}

// LocationID is left to both callers; PostUpdate also fills in HotelID, the coordinates and the
// enabled state. Without user information the UserID is 0.
AdminHotelFields EditHotelsModel::TypedFields() const {
    AdminHotelFields f;
    f.name = m_strName;
    f.address = m_strAddress;
    f.city = m_strCity;
    f.state = m_strState;
    f.zip = m_strZip;
    f.country = m_strCountry;
    f.localPhone = m_strLocalPhone;
    f.tollFreePhone = m_strTollFreePhone;
    f.fax = m_strFax;
    f.url = m_strWebsite;
    f.hotelClass = m_nRating;
    f.UserID = ctx_.UserInfo ? ctx_.UserInfo->GetInt("UserID") : 0;
    return f;
}

void EditHotelsModel::OnCreateHotel() {
    if (!Read()) return;
    AdminHotelFields f = TypedFields();
    // Only the copy being posted is recased; the detail fields keep what was typed. An update
    // posts its texts without this step.
    TitleCase(f.name);
    TitleCase(f.address);
    TitleCase(f.city);
    TitleCase(f.country);
    f.LocationID = DetailsLocationID(m_nLocationID);
    // An empty list takes the place of missing travel sites, since the body needs a list to refer
    // to.
    static const CNameValueList kNoSites;
    const AdminResult result =
        PostAdminScript(AdminScript::CreateHotel, HotelCreateBody(f, ctx_.TravelSites ? *ctx_.TravelSites : kNoSites));
    if (result.succeeded) {
        // The new hotel gets no row or record here; its location is only marked as changed.
        m_Changes.Touch(f.LocationID);
        return;
    }
    Tell("Hotel " + f.name + " could not be created: " + result.error, "Could not create hotel");
}

// Writes the details into the record first, then posts numbers read back from it, and undoes the
// writes if the post fails. The caller must have the right hotel's details in the fields, because
// all of them are stored.
bool EditHotelsModel::PostUpdate(HotelRecord& hotel, std::string* error) {
    struct Saved {
        bool had;
        std::string value;
    };
    std::vector<Saved> saved;
    const int oldLocation = hotel.GetInt("LocationID");
    {
        std::unique_lock<std::recursive_mutex> lock = LockHotels();
        // Saved in a fixed order, the ten detail texts and then kUpdatedNumbers; the restore below
        // relies on it. The flag remembers whether the key existed at all.
        for (const DetailText& t : kDetailTexts) saved.push_back({hotel.Exists(t.key), hotel.Get(t.key)});
        for (const char* key : kUpdatedNumbers) saved.push_back({hotel.Exists(key), hotel.Get(key)});
        for (const DetailText& t : kDetailTexts) hotel.Set(t.key, this->*t.member);
        hotel.SetInt("Class", m_nRating);
        hotel.SetDouble("Latitude", m_dLatitude);
        hotel.SetDouble("Longitude", m_dLongitude);
        hotel.SetInt("Enabled", m_bEnabled ? 1 : 0);
        // The details combo can move the hotel to another location; without a valid choice it
        // stays where it was.
        hotel.SetInt("LocationID", DetailsLocationID(oldLocation));
    }
    AdminHotelFields f = TypedFields();
    f.LocationID = hotel.GetInt("LocationID");
    f.HotelID = hotel.GetInt("HotelID");
    f.latitude = hotel.GetDouble("Latitude");
    f.longitude = hotel.GetDouble("Longitude");
    f.enabled = hotel.GetInt("Enabled");

    // Posted with the lock released, so other users of the hotel map are not held up for the
    // length of a request. It is taken again for the restore or the row update.
    const AdminResult result = PostAdminScript(AdminScript::ModifyHotel, HotelModifyBody(f));
    std::unique_lock<std::recursive_mutex> lock = LockHotels();
    if (!result.succeeded) {
        // Positions from 10 up belong to the numbers: i = 12 gives kUpdatedNumbers[2],
        // "Longitude". A key that was absent before is removed and not set to an empty text, so
        // Exists answers as it did before the update.
        for (std::size_t i = 0; i < saved.size(); ++i) {
            const char* key = i < kDetailTextCount ? kDetailTexts[i].key : kUpdatedNumbers[i - kDetailTextCount];
            if (saved[i].had)
                hotel.Set(key, saved[i].value);
            else
                hotel.RemoveKey(key);
        }
        if (error) *error = result.error;
        return false;
    }
    // The coordinates may have changed, so a distance measured earlier no longer holds.
    hotel.SetDouble("Distance", -1.0);
    // The row is rewritten where it stands: it is not sorted again, and a hotel moved to another
    // location stays listed until the next refill.
    const int row = m_List.FindRowByItemData(f.HotelID);
    if (row >= 0) WriteRow(row, hotel);
    // A move changes two locations: from 12 to 15, both 12 and 15 are marked. Without a move both
    // calls name the same one.
    m_Changes.Touch(oldLocation);
    m_Changes.Touch(f.LocationID);
    return true;
}

void EditHotelsModel::UpdateSelectedHotel() {
    HotelRecord* hotel = RowRecord(m_List.SelectedRow());
    if (!hotel) return;
    // Takes the controls' values over the members, so code that sets members itself must call Show
    // before it comes here.
    if (!Read()) return;
    std::string error;
    if (PostUpdate(*hotel, &error)) {
        Show();
        return;
    }
    if (m_bGeocodeAll) {
        // A sweep tells its failures once, at its end.
        if (m_nSweepFailures++ == 0) m_strSweepFailure = error;
        return;
    }
    // The fields keep what was typed, so the update can be tried again.
    Tell("Hotel " + m_strName + " could not be updated: " + error, "Could not update hotel");
}

void EditHotelsModel::OnDeleteHotel() {
    if (m_pView && !m_pView->Ask("Are you sure you want to delete this hotel?", "Delete Hotel?")) return;
    const int row = m_List.SelectedRow();
    HotelRecord* hotel = RowRecord(row);
    if (!hotel) return;
    const std::string name = hotel->Get("Name");
    const AdminResult result =
        PostAdminScript(AdminScript::DeleteHotel,
                        HotelDeleteBody(hotel->GetInt("HotelID"), ctx_.UserInfo ? ctx_.UserInfo->GetInt("UserID") : 0));
    if (!result.succeeded) {
        // The service's answer without "Deleted hotel" gets the plain message; other failures say why.
        Tell("Hotel " + name + " could not be deleted" + (result.answered ? std::string() : ": " + result.error),
             "Could not delete hotel");
        return;
    }
    // Read while the record is still in the map; the location is marked only after the removal.
    const int locationId = hotel->GetInt("LocationID");
    {
        std::unique_lock<std::recursive_mutex> lock = LockHotels();
        if (std::unique_ptr<HotelRecord> kept = ctx_.HotelMap->Remove(hotel, false))
            m_RemovedHotels.push_back(std::move(kept));
    }
    m_List.DeleteRow(row);
    m_List.SetSelectedRow(-1);
    m_Changes.Touch(locationId);
    // With the selection gone this empties the details and switches off the buttons that need a
    // row.
    OnHotelSelChanged();
}

void EditHotelsModel::ReloadLocation() {
    // A reload may replace the records a pending lookup will be stored in, so it waits until none
    // is running.
    if (m_bLookupRunning) return;
    if (ctx_.siteThreadsRunning && ctx_.siteThreadsRunning()) {
        Tell("The location cannot be reloaded while a search is running.", "Reload Location");
        return;
    }
    if (!ctx_.fetchLocation || !ctx_.applyLocationBody) return;
    if (m_pView) m_pView->BeginWaitCursor();
    std::string reply;
    if (ctx_.fetchLocation(m_nLocationID, &reply) == 0) {
        const CNameValue* location =
            ctx_.LocationList ? ctx_.LocationList->FindByInt("LocationID", m_nLocationID) : nullptr;
        // A location that is not in the list is applied with version 1.
        const double version = location ? location->GetDouble("Version") : 1.0;
        // The list is rebuilt only when the reply was applied; a failed fetch or a refused reply
        // leaves the rows as they are.
        if (ctx_.applyLocationBody(m_nLocationID, version, reply)) FillHotelList();
    }
    if (m_pView) m_pView->EndWaitCursor();
}

void EditHotelsModel::BumpLocationVersion(int locationId) {
    static const CNameValueList kNoLocations;
    // Used when the context has no record of posted versions; it lasts for this call only. The
    // leading :: below picks the free function, which this method of the same name would otherwise
    // hide.
    PostedLocationVersions own;
    ::BumpLocationVersion(ctx_.LocationList ? *ctx_.LocationList : kNoLocations, m_Changes,
                          ctx_.PostedVersions ? *ctx_.PostedVersions : own, locationId);
}

// Reached from the user's close and from the end of an automatic sweep. Changes are announced
// before the dialog ends, and a timer that has not fired yet is stopped so it cannot start a sweep
// afterwards.
void EditHotelsModel::OnCancel() {
    BumpLocationVersion(m_nLocationID);
    if (m_nTimerID != -1 && m_pView) m_pView->Timers().KillTimer(m_nTimerID);
    m_nTimerID = -1;
    if (m_pView) m_pView->EndDialog(kEndCancel);
}

void EditHotelsModel::OnTimer(int id) {
    if (id != kGeocodeTimer || m_nTimerID != id) return;
    // The timer repeats, so it is stopped at its first tick; otherwise each further period would
    // call for another sweep.
    if (m_pView) m_pView->Timers().KillTimer(m_nTimerID);
    m_nTimerID = -1;
    m_bGeocodeAll = 1;
    StartGeocodeSweep();
}

// ---- geocoding ----

void EditHotelsModel::OnGetLongLat() {
    // With the flag clear, OnGeocodeReply stops after this hotel and a failed update is told at
    // once.
    m_bGeocodeAll = 0;
    GeocodeSelectedHotel();
}

void EditHotelsModel::OnGetAllLongLat() {
    if (m_pView && !m_pView->Ask("Are you sure you want to retrieve all long/lat values?", "Retrieve All Long/Lat?"))
        return;
    m_bGeocodeAll = 1;
    StartGeocodeSweep();
}

// Callers set m_bGeocodeAll first, because ContinueSweep does nothing without it.
void EditHotelsModel::StartGeocodeSweep() {
    if (m_bLookupRunning) return;
    if (m_pView) m_pView->BeginWaitCursor();
    m_SweepHotels.clear();
    // HotelIDs are kept instead of row numbers, so sorting the list between two replies neither
    // skips a hotel nor visits one twice.
    for (int row = 0; row < m_List.RowCount(); ++row) m_SweepHotels.push_back(static_cast<int>(m_List.ItemData(row)));
    m_nSweepIndex = 0;
    m_nSweepFailures = 0;
    m_strSweepFailure.clear();
    if (m_pView) m_pView->EndWaitCursor();
    ContinueSweep();
}

void EditHotelsModel::ContinueSweep() {
    // Rows whose lookup does not start are passed over here, so the sweep always comes to its end.
    while (m_bGeocodeAll && m_nSweepIndex < static_cast<int>(m_SweepHotels.size())) {
        // A hotel deleted since the sweep began has no row any more and is passed over.
        const int row = m_List.FindRowByItemData(m_SweepHotels[static_cast<std::size_t>(m_nSweepIndex)]);
        if (row >= 0) {
            SelectRow(row);
            // The index is not moved on here, since OnGeocodeReply does that. With three hotels,
            // the second lacking a city: 0 starts, its reply makes it 1, which cannot start, 2
            // starts, and its reply makes it 3 and ends the sweep.
            if (GeocodeSelectedHotel()) return;  // its reply goes on
        }
        ++m_nSweepIndex;
    }
    if (m_bGeocodeAll) EndSweep();
}

void EditHotelsModel::EndSweep() {
    // Cleared on both ways out, so a later single lookup is not taken for part of a sweep.
    m_bGeocodeAll = 0;
    if (m_bAutomatic) {
        OnCancel();
        return;
    }
    if (m_nSweepFailures > 0)
        Tell(rf::FormatInt(m_nSweepFailures) +
                 " of the hotels could not be updated with their coordinates: " + m_strSweepFailure,
             "Could not update hotel");
}

bool EditHotelsModel::GeocodeSelectedHotel() {
    if (m_bLookupRunning) return false;
    const int row = m_List.SelectedRow();
    const HotelRecord* hotel = RowRecord(row);
    if (!hotel) return false;
    const std::string address = hotel->Get("Address"), city = hotel->Get("City"), state = hotel->Get("State");
    const std::string zip = hotel->Get("Zip"), country = hotel->Get("Country");
    // Street, city and state are required, while zip and country may be empty. All are read from
    // the stored record, so unsaved typing does not affect the lookup.
    if (address.empty() || city.empty() || state.empty()) return false;

    auto request = std::make_unique<GeocodeRequest>();
    if (rf::EqualsNoCase(g_strMapSource, "Yahoo")) {
        std::optional<std::string> path = rf::geo::YahooHotelPath(address, city, state, zip, country);
        if (!path) return false;
        request->path = *path;
        request->host = rf::geo::YahooMapHost();
    } else if (rf::EqualsNoCase(g_strMapSource, "MSN")) {
        std::optional<std::string> body =
            rf::geo::MsnHotelBody(g_strMapSiteViewState, address, city, state, zip, country);
        if (!body || !rf::geo::MsnMapHost(request->host, request->port)) return false;
        request->path = rf::geo::MsnFormPath(g_strMapSiteFormAction, rf::geo::MsnMapServer());
        request->hasPostBody = true;
        request->postBody = std::move(*body);
    } else {
        return false;  // no other map source geocodes
    }
    if (m_pView) request->replyWindow = m_pView->Target();
    request->listIndex = row;
    request->HotelID = hotel->GetInt("HotelID");
    // Remembered so that a reply can be matched to the lookup now in flight.
    m_nPendingHotelID = request->HotelID;
    // Set before the start, so that even a reply arriving at once is accepted, and before Show, so
    // that the controls are drawn in their running state.
    m_bLookupRunning = true;
    Show();
    if (m_fnStartGeocode) m_fnStartGeocode(std::move(request));
    return true;
}

bool EditHotelsModel::OnMessage(rf::Message& msg) {
    if (msg.id != WM_GEOCODE_REPLY) return false;
    OnGeocodeReply(msg);
    return true;
}

int EditHotelsModel::OnGeocodeReply(rf::Message& msg) {
    std::unique_ptr<GeocodeReply> reply = msg.Take<GeocodeReply>();
    // Drops a reply that is not awaited, such as a second one for the same lookup, which would
    // otherwise move the sweep on twice.
    if (!reply || !m_bLookupRunning || reply->HotelID != m_nPendingHotelID) return 0;
    // Cleared before anything else, since GeocodeSelectedHotel refuses to start the sweep's next
    // lookup while it is set.
    m_bLookupRunning = false;
    m_nPendingHotelID = 0;
    // The hotel's row, wherever it is now; a hotel no longer listed gets nothing.
    const int row = reply->succeeded ? m_List.FindRowByItemData(reply->HotelID) : -1;
    if (row >= 0) {
        // The user may have selected another row meanwhile. Going back loads this hotel's details;
        // without that, the update would write the other hotel's texts into the wrong record.
        if (m_List.SelectedRow() != row) SelectRow(row);
        std::optional<rf::geo::GeocodeResult> found;
        if (rf::EqualsNoCase(g_strMapSource, "Yahoo"))
            found = rf::geo::ReadYahooReply(reply->reply, m_strZip);
        else if (rf::EqualsNoCase(g_strMapSource, "MSN"))
            found = rf::geo::ReadMsnReply(reply->reply, m_strZip);
        // A coordinate of exactly 0 is treated as not found, and the hotel keeps what it had.
        if (found && found->latitude != 0.0 && found->longitude != 0.0) {
            m_dLatitude = found->latitude;
            m_dLongitude = found->longitude;
            m_strZip = found->zip;
            // Must come before the update, which reads the controls back into the members and
            // would otherwise replace the new coordinates with the old ones.
            Show();
            UpdateSelectedHotel();
        }
    }
    reply.reset();
    Show();
    // The sweep goes on whatever the outcome. A lookup that found nothing is not counted in
    // m_nSweepFailures; only failed updates are.
    if (m_bGeocodeAll) {
        ++m_nSweepIndex;
        ContinueSweep();
    }
    return 0;
}

// Measures each listed hotel from the centre of the current location, fetched with a blocking
// request. Until a usable centre has been read nothing is changed, so a failure leaves earlier
// distances standing. The results stay in the local records: nothing is posted and no location is
// marked.
void EditHotelsModel::GetDistances() {
    const CNameValue* location =
        ctx_.LocationList ? ctx_.LocationList->FindByInt("LocationID", m_nLocationID) : nullptr;
    if (!location) return;
    std::optional<std::string> path =
        rf::geo::YahooCentrePath(location->Get("Name"), location->Get("State"), location->Get("Country"));
    if (!path) return;
    const std::string host = rf::geo::YahooMapHost();
    std::string reply;
    if (m_pView) m_pView->BeginWaitCursor();
    const int rc = HttpRequest(host.c_str(), 80, "GET", path->c_str(), "", "", "", &reply, true, false, nullptr, 0,
                               nullptr, false, 3, false, false, false, false);
    if (m_pView) m_pView->EndWaitCursor();
    if (rc != 0) return;
    std::optional<rf::geo::GeocodeResult> centre = rf::geo::ReadCentre(reply);
    if (!centre || centre->latitude == 0.0 || centre->longitude == 0.0) return;
    {
        // Held over the whole loop, because each pass writes a Distance into a shared record.
        std::unique_lock<std::recursive_mutex> lock = LockHotels();
        for (int row = 0; row < m_List.RowCount(); ++row) {
            HotelRecord* hotel = RowRecord(row);
            if (!hotel) continue;
            const double miles = GreatCircleMiles(hotel->GetDouble("Latitude"), hotel->GetDouble("Longitude"),
                                                  centre->latitude, centre->longitude);
            // A negative result is stored as it is and shown as "n/a", which is also how the sort
            // recognises an unknown distance.
            hotel->SetDouble("Distance", miles);
            m_List.SetCellText(row, kColDistance, miles < 0 ? std::string("n/a") : rf::FormatDouble(miles, 3));
        }
    }
    Show();
}
