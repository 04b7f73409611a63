// The Hotel Maintenance dialog itself: opening, the two lists, the alias rows, Find, Set Alias,
// Update Aliases, Clear List, the sorts and closing.
#include "maintenance/HotelMaintenanceModel.h"

#include <algorithm>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "maintenance/EditHotelsModel.h"

using namespace rf::hotelmaint;

namespace {

constexpr int kEndCancel = 2;

// Site first, then hotel: site 12 and hotel 3456 give "12-3456". Every access to AliasMap in this
// code goes through this key.
std::string AliasMapKey(int travelSiteId, int hotelId) {
    return rf::FormatInt(travelSiteId) + "-" + rf::FormatInt(hotelId);
}

// A value of a record as it was, so that a change can be taken back.
struct SavedValue {
    std::string key;
    bool existed;
    std::string value;
};

void Restore(CNameValue& record, const std::vector<SavedValue>& saved) {
    // Runs backwards so that a key saved twice ends with its oldest value. If it was first absent
    // and then saved as "7", the walk sets "7" and then removes the key, as it was at the start.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->existed)
            record.Set(it->key, it->value);
        else
            record.RemoveKey(it->key);
    }
}

}  // namespace

// Orders two rows by the list's current sort column and direction. A missing list or record
// compares as equal, and so does a column without a rule here, such as the cost.
int CompareAliasRows(const UnknownHotelRecord* a, const UnknownHotelRecord* b, const ListModel* list) {
    if (!list || !a || !b) return 0;
    static const char* const kTextKeys[] = {"Alias", "Address", "City", "State"};
    const int column = list->m_nSortColumn;
    int result = 0;
    if (column >= kColAlias && column <= kColState) {
        // The column number indexes kTextKeys directly, so the column constants from kColAlias to
        // kColState must stay 0 to 3 in the order of the keys.
        result = rf::CompareNoCase(a->Get(kTextKeys[column]), b->Get(kTextKeys[column]));
    } else if (column == kColTravelSite) {
        // The ids are compared as text, so "10" comes before "9"; rows of one site still end up
        // together.
        result = a->Get("TravelSiteID").compare(b->Get("TravelSiteID"));
    }
    // Reduced to -1, 0 or 1 before the sign is turned, because negating the smallest int would
    // overflow.
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return list->m_bSortAscending ? result : -result;
}

HotelMaintenanceModel::HotelMaintenanceModel(HotelMaintenanceContext context) : ctx_(std::move(context)) {
    // Read from ctx_ and not from the parameter, which has been moved from by now. m_nLocationID
    // then follows the user's choice, while ctx_.LocationID keeps the opening value.
    m_nLocationID = ctx_.LocationID;
    m_bAutomatic = ctx_.automatic;
    m_bAlsoLoad = ctx_.alsoLoad;
}

HotelMaintenanceModel::~HotelMaintenanceModel() = default;

// ---- helpers ----

void HotelMaintenanceModel::Show() {
    // While a run is open (m_nQuiet above 0) nothing is drawn; EndRun shows the values once when
    // the outermost run closes.
    if (m_pView && m_nQuiet == 0) m_pView->ShowValues();
}

void HotelMaintenanceModel::Tell(const std::string& text, const std::string& caption) {
    // An automated run goes on unattended: nothing waits for a press.
    if (m_pView && !m_bAutomatic) m_pView->Tell(text, caption);
}

bool HotelMaintenanceModel::Ask(const std::string& text, const std::string& caption) {
    // Without a view the answer counts as yes. Unlike Tell, this also asks in an automated run, so
    // a caller that must not wait has to test m_bAutomatic first, as OnCancel does.
    return !m_pView || m_pView->Ask(text, caption);
}

std::unique_lock<std::recursive_mutex> HotelMaintenanceModel::LockHotels() const {
    // With no mutex in the context the returned lock owns nothing, and callers can hold it in the
    // same way.
    if (!ctx_.HotelLookupLock) return std::unique_lock<std::recursive_mutex>();
    return std::unique_lock<std::recursive_mutex>(*ctx_.HotelLookupLock);
}

const CNameValueList& HotelMaintenanceModel::Sites() const {
    // Static, because the function returns a reference that has to outlive the call.
    static const CNameValueList kNoSites;
    return ctx_.TravelSites ? *ctx_.TravelSites : kNoSites;
}

int HotelMaintenanceModel::UserID() const { return ctx_.UserInfo ? ctx_.UserInfo->GetInt("UserID") : 0; }

const CNameValue* HotelMaintenanceModel::CurrentLocation() const {
    return ctx_.LocationList ? ctx_.LocationList->FindByInt("LocationID", m_nLocationID) : nullptr;
}

UnknownHotelRecord* HotelMaintenanceModel::RowRecord(int row) const {
    // Rows are tied to records by an id and not by position, since sorting and deleting move rows.
    // The range check lets callers pass SelectedRow() unchecked: -1 gives null.
    if (row < 0 || row >= m_Rows.RowCount()) return nullptr;
    auto it = m_RowRecords.find(m_Rows.ItemData(row));
    return it == m_RowRecords.end() ? nullptr : it->second;
}

HotelRecord* HotelMaintenanceModel::HotelRecordOf(int row) const {
    if (row < 0 || row >= m_Hotels.RowCount() || !ctx_.HotelMap) return nullptr;
    // A hotel row's item data is its HotelID, looked up afresh on each call, so a hotel that has
    // left the map gives null and no stale pointer.
    return ctx_.HotelMap->FindByInt("HotelID", static_cast<int>(m_Hotels.ItemData(row)));
}

bool HotelMaintenanceModel::ServesLocation(int travelSiteId) const {
    if (!ctx_.SiteLocationMap) return false;
    // Here the location comes first and the site second, unlike AliasMapKey, which starts with the
    // site.
    const std::string key = rf::FormatInt(m_nLocationID) + "-" + rf::FormatInt(travelSiteId);
    for (const CNameValue* entry : *ctx_.SiteLocationMap)
        if (entry->Get("LocationID-TravelSiteID") == key) return true;
    return false;
}

double HotelMaintenanceModel::RowTotal(const UnknownHotelRecord& row) const {
    // The row keeps the site's price in dollars; the result table holds it in the user's currency.
    const double total = row.GetDouble("Total");
    const double rate = ctx_.UserInfo ? ctx_.UserInfo->GetDouble("CurrencyRate") : 0.0;
    // A total of 120 at a rate of 1.2 gives 100. A rate of 0, as when there is no user record,
    // leaves the total alone instead of dividing by zero.
    return rate > 0 && rate != 1 ? total / rate : total;
}

int HotelMaintenanceModel::AppendRow(UnknownHotelRecord* record, const std::string (&cells)[kRowColumnCount]) {
    // The counter goes up with each row, so the id of a removed row is not handed to the next one.
    // The map borrows the record, which belongs to UnknownHotelList.
    const std::int64_t id = m_nNextRowId++;
    m_RowRecords[id] = record;
    const int row = m_Rows.AppendRow(cells[0], id);
    for (int c = 1; c < kRowColumnCount; ++c) m_Rows.SetCellText(row, c, cells[c]);
    return row;
}

void HotelMaintenanceModel::SortRowsByFirstText() {
    // The comparison receives ids and not row numbers, so the texts are collected by id before the
    // sort starts moving rows.
    std::unordered_map<std::int64_t, std::string> texts;
    texts.reserve(static_cast<std::size_t>(m_Rows.RowCount()));
    for (int row = 0; row < m_Rows.RowCount(); ++row) texts[m_Rows.ItemData(row)] = m_Rows.CellText(row, 0);
    m_Rows.SortByItemData([&](std::int64_t a, std::int64_t b) { return rf::CompareNoCase(texts[a], texts[b]); });
}

void HotelMaintenanceModel::SortRows() {
    m_Rows.SortByItemData([&](std::int64_t a, std::int64_t b) {
        auto x = m_RowRecords.find(a), y = m_RowRecords.find(b);
        return CompareAliasRows(x == m_RowRecords.end() ? nullptr : x->second,
                                y == m_RowRecords.end() ? nullptr : y->second, &m_Rows);
    });
}

void HotelMaintenanceModel::SortHotels() {
    std::unordered_map<std::int64_t, const HotelRecord*> records;
    records.reserve(static_cast<std::size_t>(m_Hotels.RowCount()));
    // Each hotel is looked up once here, so the comparisons need no further search of HotelMap.
    // CompareHotelRecords may receive null for a hotel the map no longer has.
    for (int row = 0; row < m_Hotels.RowCount(); ++row) records[m_Hotels.ItemData(row)] = HotelRecordOf(row);
    m_Hotels.SortByItemData(
        [&](std::int64_t a, std::int64_t b) { return CompareHotelRecords(records[a], records[b], &m_Hotels); });
}

void HotelMaintenanceModel::RemoveRow(int row) {
    if (row < 0 || row >= m_Rows.RowCount()) return;
    // The id is read before the row goes, as it is the one link to the record. Deleting the record
    // leaves any pointer to it dangling, so callers must not use one afterwards. Selection and
    // buttons are left to the caller.
    const std::int64_t id = m_Rows.ItemData(row);
    if (auto it = m_RowRecords.find(id); it != m_RowRecords.end()) {
        if (ctx_.UnknownHotelList) ctx_.UnknownHotelList->RemoveAndDelete(it->second);
        m_RowRecords.erase(it);
    }
    m_Rows.DeleteRow(row);
}

void HotelMaintenanceModel::RemoveRows(const std::unordered_set<std::int64_t>& rowIds) {
    if (rowIds.empty()) return;
    // Collects the doomed records first, so that the list and the rows are each passed over once
    // however many ids are given. The pointers serve for comparison by address and are not
    // followed.
    std::unordered_set<const CNameValue*> records;
    for (std::int64_t id : rowIds) {
        if (auto it = m_RowRecords.find(id); it != m_RowRecords.end()) {
            records.insert(it->second);
            m_RowRecords.erase(it);
        }
    }
    if (ctx_.UnknownHotelList)
        ctx_.UnknownHotelList->RemoveAndDeleteIf([&](const CNameValue& r) { return records.count(&r) != 0; });
    m_Rows.DeleteRowsIf([&](std::int64_t id) { return rowIds.count(id) != 0; });
}

void HotelMaintenanceModel::SelectRow(int row) {
    // Selecting the row that is already selected does nothing, so OnAliasSelChanged does not run.
    // A caller that needs it to run must first set the selection to -1, as SetAlias does.
    if (row == m_Rows.SelectedRow()) return;
    m_Rows.SetSelectedRow(row);
    m_Rows.EnsureRowVisible(row);
    OnAliasSelChanged();
}

void HotelMaintenanceModel::SelectHotel(int row) {
    m_Hotels.EnsureRowVisible(row);
    // OnHotelSelChanged would reload the alias boxes and drop unsaved text, so it runs only when
    // the selection really moves.
    if (row == m_Hotels.SelectedRow()) return;
    m_Hotels.SetSelectedRow(row);
    OnHotelSelChanged();
}

void HotelMaintenanceModel::FocusRowList() {
    if (m_pView && m_nQuiet == 0) m_pView->FocusRowList();
}

void HotelMaintenanceModel::UpdateRowListButtons() {
    m_bCreateAllEnabled = m_bClearListEnabled = m_Rows.RowCount() > 0;
}

void HotelMaintenanceModel::NoteFailure(const std::string& what, const std::string& error) {
    if (m_nQuiet > 0) {
        // In a run just the first failure keeps its text and later ones are counted, so that
        // EndRun gives one message for the whole run.
        if (m_nRunFailures++ == 0) m_strRunFailure = what + ": " + error;
        return;
    }
    Tell(what + ": " + error, "Hotel Maintenance");
}

void HotelMaintenanceModel::BeginRun() {
    // Runs can nest; only the outermost clears the failures and sets the wait cursor. Each
    // BeginRun needs its EndRun, or the dialog stays undrawn.
    if (m_nQuiet++ == 0) {
        m_nRunFailures = 0;
        m_strRunFailure.clear();
        if (m_pView) m_pView->BeginWaitCursor();
    }
}

void HotelMaintenanceModel::EndRun(const std::string& caption) {
    // The count drops before Show, which draws nothing while it is above 0. An inner run returns
    // here and leaves the failures to the outer one, whose caption is then used.
    if (--m_nQuiet > 0) return;
    if (m_pView) m_pView->EndWaitCursor();
    Show();
    if (m_nRunFailures == 1)
        Tell(m_strRunFailure, caption);
    else if (m_nRunFailures > 1)
        Tell(rf::FormatInt(m_nRunFailures) + " changes could not be saved. The first: " + m_strRunFailure, caption);
    m_nRunFailures = 0;
}

// ---- opening ----

void HotelMaintenanceModel::OnInitDialog() {
    m_Locations.clear();
    m_nLocationIndex = -1;
    if (ctx_.LocationList) {
        for (const CNameValue* location : *ctx_.LocationList) {
            // The size before push_back is the index this location is about to get. If the
            // location is not in the list, the index stays -1.
            if (location->GetInt("LocationID") == m_nLocationID)
                m_nLocationIndex = static_cast<int>(m_Locations.size());
            m_Locations.push_back({location->Get("Name"), location->GetInt("LocationID")});
        }
    }
    // Set to the opening location so that the first change of location bumps the version of the
    // one being left.
    m_nPrevLocationID = m_nLocationID;
    CreateSiteAliasRows();

    // "Cost" is wide enough for a partner's key ("UZ:10023"), which partner rows show there.
    static const std::pair<const char*, int> kRowColumns[] = {{"Alias", 140}, {"Address", 120},   {"City", 75},
                                                              {"State", 35},  {"TravelSite", 90}, {"Cost", 62}};
    static const std::pair<const char*, int> kHotelColumns[] = {{"Name", 180}, {"Address", 130}, {"City", 75},
                                                                {"State", 35}, {"Zip", 40},      {"HotelID", 50}};
    while (m_Rows.ColumnCount() > 0) m_Rows.DeleteColumn(0);
    while (m_Hotels.ColumnCount() > 0) m_Hotels.DeleteColumn(0);
    // The captions stand in the order of the column constants, and the cells filled in below
    // follow the same order.
    for (const auto& [caption, width] : kRowColumns) m_Rows.InsertColumn(m_Rows.ColumnCount(), caption, 0, width);
    for (const auto& [caption, width] : kHotelColumns) m_Hotels.InsertColumn(m_Hotels.ColumnCount(), caption, 0, width);

    // The unknown hotels of sites the list knows (their TravelSiteID compared as text); the others
    // stay in the list for a later run.
    m_Rows.DeleteAllRows();
    m_RowRecords.clear();
    std::unordered_map<std::string, const CNameValue*> sites;
    if (ctx_.TravelSites)
        for (const CNameValue* site : *ctx_.TravelSites) sites.emplace(site->Get("TravelSiteID"), site);
    if (ctx_.UnknownHotelList) {
        for (UnknownHotelRecord* record : *ctx_.UnknownHotelList) {
            auto site = sites.find(record->Get("TravelSiteID"));
            if (site == sites.end()) continue;
            // The last cell takes the total with two decimals, so 89.5 shows as "89.50".
            const std::string cells[kRowColumnCount] = {record->Get("Alias"),
                                                        record->Get("Address"),
                                                        record->Get("City"),
                                                        record->Get("State"),
                                                        site->second->Get("DisplayName"),
                                                        rf::FormatDouble(record->GetDouble("Total"), 2)};
            AppendRow(record, cells);
        }
    }
    SortRowsByFirstText();
    m_Rows.m_nSortColumn = 0;
    m_Rows.m_bSortAscending = true;
    // SortRows takes column and direction from m_Rows, so both are set before it. The same holds
    // for m_Hotels and FillHotelList, which ends with its own sort.
    SortRows();
    m_Hotels.m_nSortColumn = 0;
    m_Hotels.m_bSortAscending = true;
    FillHotelList();

    UpdateRowListButtons();
    m_bCreateNewHotelEnabled = m_bFindEnabled = m_bSetAliasEnabled = m_bUpdateAliasesEnabled = false;
    if (m_Rows.RowCount() > 0) {
        // Selecting the first row fills the hotel fields and turns on Find and Create New Hotel
        // through OnAliasSelChanged, so it has to come after the buttons are turned off.
        SelectRow(0);
        if (m_pView) m_pView->PostCommand(kFind);
    }
    // An automated run starts from this timer, once the dialog is set up; OnTimer does the work
    // and closes the dialog.
    if (m_bAutomatic && m_pView) m_nTimerID = m_pView->Timers().SetTimer(kMatchTimer, kMatchTimerPeriodMs);
    m_strListFilter.clear();
    Show();
}

void HotelMaintenanceModel::FillHotelList() {
    m_Hotels.DeleteAllRows();
    if (ctx_.HotelMap) {
        for (const HotelRecord* hotel : *ctx_.HotelMap) {
            if (hotel->GetInt("LocationID") != m_nLocationID) continue;
            const int row = m_Hotels.AppendRow(hotel->Get("Name"), hotel->GetInt("HotelID"));
            static const char* const kKeys[] = {"Address", "City", "State", "Zip", "HotelID"};
            // The name is already in column 0 from AppendRow, so the keys start one column later:
            // column 1 takes kKeys[0], the address.
            for (int c = kColHotelAddress; c <= kColHotelID; ++c)
                m_Hotels.SetCellText(row, c, hotel->Get(kKeys[c - 1]));
        }
    }
    // The list keeps its rows in the order of their names as they come, then sorts by its column.
    std::unordered_map<std::int64_t, std::string> names;
    for (int row = 0; row < m_Hotels.RowCount(); ++row) names[m_Hotels.ItemData(row)] = m_Hotels.CellText(row, 0);
    m_Hotels.SortByItemData([&](std::int64_t a, std::int64_t b) { return rf::CompareNoCase(names[a], names[b]); });
    SortHotels();
    // No hotel is selected after a refill, and OnHotelSelChanged is not called here. A caller
    // whose alias boxes must follow calls it, as OnLocationSelChange does.
    m_Hotels.SetSelectedRow(-1);
    Show();
}

void HotelMaintenanceModel::CreateSiteAliasRows() {
    m_AliasRows.clear();
    if (!ctx_.TravelSites) return;
    for (const CNameValue* site : *ctx_.TravelSites) {
        const int siteId = site->GetInt("TravelSiteID");
        // Only sites that serve the location get a box. The boxes keep the order of TravelSites,
        // and UpdateAliases depends on that when it matches them up.
        if (!ServesLocation(siteId)) continue;
        std::string label = site->Get("DisplayName");
        if (label.empty()) label = site->Get("Name");
        m_AliasRows.push_back({siteId, std::move(label), std::string()});
    }
    Show();
}

void HotelMaintenanceModel::DestroySiteAliasRows() {
    m_AliasRows.clear();
    Show();
}

// ---- selections ----

void HotelMaintenanceModel::OnLocationSelChange() {
    if (!Read()) return;
    if (m_nLocationIndex < 0 || m_nLocationIndex >= static_cast<int>(m_Locations.size())) return;
    m_nLocationID = m_Locations[static_cast<std::size_t>(m_nLocationIndex)].LocationID;
    m_strListFilter.clear();
    // The location being left gets its version bumped before m_nPrevLocationID is overwritten.
    // Choosing the same location again bumps nothing.
    if (m_nPrevLocationID > 0 && m_nPrevLocationID != m_nLocationID) BumpLocationVersion(m_nPrevLocationID);
    m_nPrevLocationID = m_nLocationID;
    // The hotel list is refilled and the alias boxes rebuilt for the new location before
    // OnHotelSelChanged, which then finds no hotel selected and turns off the buttons that need
    // one.
    FillHotelList();
    DestroySiteAliasRows();
    CreateSiteAliasRows();
    OnHotelSelChanged();
}

void HotelMaintenanceModel::OnHotelSelChanged() {
    const HotelRecord* hotel = HotelRecordOf(m_Hotels.SelectedRow());
    const UnknownHotelRecord* row = RowRecord(m_Rows.SelectedRow());
    if (hotel) {
        m_bUpdateAliasesEnabled = true;
        const int hotelId = hotel->GetInt("HotelID");
        // Each box shows the alias the selected hotel has at that box's site, replacing whatever
        // was typed there.
        for (SiteAliasRow& r : m_AliasRows)
            r.text = ctx_.AliasMap ? ctx_.AliasMap->Get(AliasMapKey(r.TravelSiteID, hotelId)) : std::string();
        if (row) {
            if (ctx_.currentRateText) m_strCurrentRate = ctx_.currentRateText(hotelId, row->GetInt("TravelSiteID"));
            m_bSetAliasEnabled = true;
        }
        m_strListFilter = hotel->Get("City") + "," + hotel->Get("State");
    }
    // Set Alias needs both sides: a hotel to receive the alias and an unknown row to give it.
    if (!hotel || !row) m_bSetAliasEnabled = false;
    if (!hotel) {
        m_bUpdateAliasesEnabled = false;
        for (SiteAliasRow& r : m_AliasRows) r.text.clear();
    }
    // The boxes now hold stored aliases or nothing, so the mark for unsaved changes no longer
    // applies.
    m_strModified.clear();
    Show();
}

void HotelMaintenanceModel::OnAliasSelChanged() {
    const UnknownHotelRecord* row = RowRecord(m_Rows.SelectedRow());
    if (row) {
        m_strHotelName = row->Get("HotelName");
        m_strAddress = row->Get("Address");
        m_strCity = row->Get("City");
        m_strState = row->Get("State");
        m_strZip = row->Get("Zip");
        m_strCountry = row->Get("Country");
        m_nRating = row->GetInt("Class");
        m_bCreateNewHotelEnabled = m_bFindEnabled = true;
        const HotelRecord* hotel = HotelRecordOf(m_Hotels.SelectedRow());
        // The current rate depends on the hotel and on the row's site, so it is worked out again
        // when either selection changes.
        if (hotel && ctx_.currentRateText)
            m_strCurrentRate = ctx_.currentRateText(hotel->GetInt("HotelID"), row->GetInt("TravelSiteID"));
        m_bSetAliasEnabled = hotel != nullptr;
    } else {
        m_bSetAliasEnabled = m_bFindEnabled = m_bCreateNewHotelEnabled = false;
        m_strHotelName.clear();
        m_strAddress.clear();
        m_strCity.clear();
        m_strState.clear();
        m_strZip.clear();
    }
    Show();
}

// ---- Find ----

const std::vector<int>* HotelMaintenanceModel::HotelRowsWithNumber(int number) {
    // A cached index from house number to hotel rows. It is rebuilt when the list's rows or the
    // hotel map have a new revision, as it holds row positions and numbers taken from addresses.
    auto& index = m_HouseNumbers;
    const std::uint64_t mapRevision = ctx_.HotelMap ? ctx_.HotelMap->Revision() : 0;
    if (!index.valid || index.rowsRevision != m_Hotels.RowsRevision() || index.mapRevision != mapRevision) {
        index.rows.clear();
        for (int row = 0; row < m_Hotels.RowCount(); ++row) {
            const HotelRecord* hotel = HotelRecordOf(row);
            if (!hotel) continue;
            const int n = OrdinalNumber(hotel->Get("Address"));
            // A number of 0 stands for an address without one and is left out. Rows are added in
            // rising order, which the binary search in FindByHouseNumber needs.
            if (n != 0) index.rows[n].push_back(row);
        }
        index.rowsRevision = m_Hotels.RowsRevision();
        index.mapRevision = mapRevision;
        index.valid = true;
    }
    auto it = index.rows.find(number);
    return it == index.rows.end() ? nullptr : &it->second;
}

void HotelMaintenanceModel::FindByHouseNumber() {
    if (m_Hotels.RowCount() == 0 || m_Rows.SelectedRow() < 0) return;
    const UnknownHotelRecord* row = RowRecord(m_Rows.SelectedRow());
    const int number = row ? OrdinalNumber(row->Get("Address")) : 0;
    const std::vector<int>* rows = number != 0 ? HotelRowsWithNumber(number) : nullptr;
    // With no house number, or no hotel that has it, the hotel selection is cleared so that an
    // earlier match is not taken for this row's.
    if (!rows) {
        SelectHotel(-1);
        return;
    }
    // The next hotel with the number after the selected one, from the top again after the last.
    const int selected = m_Hotels.SelectedRow();
    // With matches in rows 3, 8 and 15, a selection of 8 moves on to 15, and 15 wraps round to 3.
    // Each stored list has at least one row, so front() has an element.
    auto next = selected < 0 ? rows->begin() : std::upper_bound(rows->begin(), rows->end(), selected);
    SelectHotel(next == rows->end() ? rows->front() : *next);
}

void HotelMaintenanceModel::OnFindNextMatch() {
    // Starts below the selected row; with none selected, -1 + 1 begins at the top. Rows without a
    // matching hotel are passed over, and the loop stops at the first that has one.
    for (int row = m_Rows.SelectedRow() + 1; row < m_Rows.RowCount(); ++row) {
        SelectRow(row);
        m_Rows.EnsureRowVisible(row);
        FindByHouseNumber();
        if (m_Hotels.SelectedRow() >= 0) {
            m_Hotels.EnsureRowVisible(m_Hotels.SelectedRow());
            Show();
            return;
        }
    }
    // No further row has a match, so both selections are cleared and the next call starts from the
    // top.
    SelectRow(-1);
    SelectHotel(-1);
    Show();
}

// ---- aliases ----

bool HotelMaintenanceModel::SetAlias(bool removeRow, bool overwrite) {
    const int rowIndex = m_Rows.SelectedRow();
    const UnknownHotelRecord* row = RowRecord(rowIndex);
    if (!row || !HotelRecordOf(m_Hotels.SelectedRow())) return false;
    const int siteId = row->GetInt("TravelSiteID");
    auto box = std::find_if(m_AliasRows.begin(), m_AliasRows.end(),
                            [siteId](const SiteAliasRow& r) { return r.TravelSiteID == siteId; });
    if (box == m_AliasRows.end()) return false;  // the site has no alias row here
    // Without overwrite an alias already in the box is kept, and nothing is sent.
    if (!overwrite && !box->text.empty()) return false;
    box->text = row->Get("Alias");
    m_strModified = "(modified)";
    Show();
    // This saves all boxes of the selected hotel and not only the one just filled, so other edits
    // in them are sent as well.
    const bool saved = UpdateAliases();
    // A row whose alias the service did not take stays, so that nothing is lost.
    if (removeRow && saved) {
        // row points to a deleted record from here on; only rowIndex may still be used.
        RemoveRow(rowIndex);
        UpdateRowListButtons();
        if (rowIndex < m_Rows.RowCount()) {
            // The row below has moved up to the same index: after row 4 goes, the old row 5 is row
            // 4. Clearing the selection first keeps SelectRow from taking it for unchanged and
            // skipping its update.
            m_Rows.SetSelectedRow(-1);
            SelectRow(rowIndex);
            FindByHouseNumber();
        } else {
            OnAliasSelChanged();
        }
        FocusRowList();
        Show();
    }
    // True means the alias was put in its box and sent, even when saving failed; m_bAliasesSaved
    // tells whether it was saved.
    return true;
}

bool HotelMaintenanceModel::UpdateAliases() {
    // Cleared first, so that an early return does not leave the result of an earlier save
    // standing.
    m_bAliasesSaved = false;
    const HotelRecord* hotel = HotelRecordOf(m_Hotels.SelectedRow());
    if (!hotel || !ctx_.AliasMap) return false;
    const int hotelId = hotel->GetInt("HotelID");
    std::unordered_map<int, std::string> aliases;
    std::vector<SavedValue> savedMap, savedLookup;
    {
        // The lock covers the changes to the maps but not the request below, so other users of the
        // maps do not wait for the network.
        std::unique_lock<std::recursive_mutex> lock = LockHotels();
        std::size_t k = 0;
        for (const CNameValue* site : Sites()) {
            const int siteId = site->GetInt("TravelSiteID");
            const std::string key = AliasMapKey(siteId, hotelId);
            // Sites and boxes are walked together, and k moves on a match only. With sites 1, 2, 3
            // and boxes for 1 and 3, site 2 takes the other branch while k waits at the box for 3.
            if (k < m_AliasRows.size() && m_AliasRows[k].TravelSiteID == siteId) {
                const std::string& alias = m_AliasRows[k++].text;
                // The old value is saved before Set, so that a refused change can be undone
                // exactly, including keys that did not exist.
                savedMap.push_back({key, ctx_.AliasMap->Exists(key), ctx_.AliasMap->Get(key)});
                ctx_.AliasMap->Set(key, alias);
                if (ctx_.AliasLookup) {
                    const std::string lookupKey = AliasLookupKey(siteId, m_nLocationID, alias);
                    savedLookup.push_back(
                        {lookupKey, ctx_.AliasLookup->Exists(lookupKey), ctx_.AliasLookup->Get(lookupKey)});
                    // AliasLookup goes the opposite way from AliasMap: from site, location and
                    // alias to the hotel.
                    ctx_.AliasLookup->SetInt(lookupKey, hotelId);
                }
                aliases[siteId] = alias;
            } else {
                // A site without an alias row here keeps the alias the hotel has for it.
                aliases[siteId] = ctx_.AliasMap->Get(key);
            }
        }
    }
    // aliases has an entry for each site of the list by now, so the body covers sites without a
    // box too.
    const std::string body = AliasModifyBody(hotelId, UserID(), Sites(), [&](int siteId) { return aliases[siteId]; });
    const AdminResult result = PostAdminScript(AdminScript::ModifyAliases, body);
    m_bAliasesSaved = result.succeeded;
    if (result.succeeded) {
        // The saved change is noted in m_Changes, which OnCancel checks before it asks about the
        // timestamp.
        m_Changes.Touch(m_nLocationID);
        m_strModified.clear();
    } else {
        {
            // The lock is taken again for the undo, as it was released before the request. The
            // boxes keep their text, so the user can try again.
            std::unique_lock<std::recursive_mutex> lock = LockHotels();
            Restore(*ctx_.AliasMap, savedMap);
            if (ctx_.AliasLookup) Restore(*ctx_.AliasLookup, savedLookup);
        }
        NoteFailure("The aliases of " + hotel->Get("Name") + " could not be saved", result.error);
    }
    FocusRowList();
    Show();
    return result.succeeded;
}

// ---- the list ----

void HotelMaintenanceModel::OnClearList() {
    if (m_Rows.RowCount() == 0) return;
    if (!Ask("Are you sure you want to clear the unknown hotel list?", "Clear List?")) return;
    ClearUnknownHotelList();
    m_bCreateAllEnabled = m_bClearListEnabled = m_bFindEnabled = false;
    m_strHotelName.clear();
    m_strAddress.clear();
    m_strCity.clear();
    m_strState.clear();
    m_strZip.clear();
    m_strCountry.clear();
    Show();
}

void HotelMaintenanceModel::ClearUnknownHotelList() {
    // DeleteAll also takes the records that have no row because their site is unknown. The row map
    // holds pointers to deleted records after this, so it is cleared next.
    if (ctx_.UnknownHotelList) ctx_.UnknownHotelList->DeleteAll();
    m_RowRecords.clear();
    m_Rows.DeleteAllRows();
    Show();
}

void HotelMaintenanceModel::OnHotelColumnClick(int column) {
    // A second click on the same column turns the direction, and another column starts ascending.
    // The test needs the old column, so m_nSortColumn is set afterwards.
    m_Hotels.m_bSortAscending = column == m_Hotels.m_nSortColumn ? !m_Hotels.m_bSortAscending : true;
    m_Hotels.m_nSortColumn = column;
    SortHotels();
    Show();
}

void HotelMaintenanceModel::OnAliasColumnClick(int column) {
    m_Rows.m_bSortAscending = column == m_Rows.m_nSortColumn ? !m_Rows.m_bSortAscending : true;
    m_Rows.m_nSortColumn = column;
    SortRows();
    Show();
}

// ---- closing ----

void HotelMaintenanceModel::BumpLocationVersion(int locationId) {
    static const CNameValueList kNoLocations;
    // A stand-alone set for a context without one; it is gone when the call returns, so posted
    // versions are not remembered between calls in that case.
    PostedLocationVersions own;
    ::BumpLocationVersion(ctx_.LocationList ? *ctx_.LocationList : kNoLocations, m_Changes,
                          ctx_.PostedVersions ? *ctx_.PostedVersions : own, locationId);
}

void HotelMaintenanceModel::OnCancel() {
    if (!m_Changes.changed) {
        // An automated run skips the question and counts as yes, since nobody is there to answer.
        // The flag is set before the bump below, which is given m_Changes.
        if (m_bAutomatic || Ask("No aliases have been updated.  Do you want to update the timestamp for this location?",
                                "Update Location?"))
            m_Changes.changed = 1;
    }
    BumpLocationVersion(m_nLocationID);
    DestroySiteAliasRows();
    if (m_nTimerID != -1 && m_pView) m_pView->Timers().KillTimer(m_nTimerID);
    // -1 means that no timer is running. OnTimer sets it before it calls OnCancel, so the timer is
    // not killed twice.
    m_nTimerID = -1;
    if (m_pView) m_pView->EndDialog(kEndCancel);
}

void HotelMaintenanceModel::OnTimer(int id) {
    // A tick that arrives after the timer was ended no longer matches m_nTimerID and is dropped.
    if (id != kMatchTimer || m_nTimerID != id) return;
    // The timer is stopped before the work starts, so a run longer than its period is not started
    // a second time.
    if (m_pView) m_pView->Timers().KillTimer(m_nTimerID);
    m_nTimerID = -1;
    AutoMatchAliases();
    if (m_bAlsoLoad) {
        m_strListFilter.clear();
        Show();
        OnLoadOrbitz();
        m_strListFilter.clear();
        Show();
        OnLoadTravelweb();
    }
    // The automated run ends by closing the dialog, after the matching and, if asked for, both
    // loads.
    OnCancel();
}

void HotelMaintenanceModel::OnCommand(int id) {
    switch (id) {
        case kSetAlias:
            // The alias boxes can be edited in the view, so commands that save them first call
            // Read and do nothing if it fails.
            if (Read()) OnSetAlias();
            break;
        case kCreateNewHotel:
            CreateHotelFromAlias();
            break;
        case kUpdateAliases:
            if (Read()) UpdateAliases();
            break;
        case kCreateAll:
            CreateAllHotels();
            break;
        case kFind:
            FindByHouseNumber();
            break;
        case kFindNextMatch:
            OnFindNextMatch();
            break;
        case kClearList:
            OnClearList();
            break;
        case kMatchAllAliases:
            OnMatchAllAliases();
            break;
        case kLoadTravelweb:
            OnLoadTravelweb();
            break;
        case kLoadTravelwebByState:
            OnLoadTravelwebByState();
            break;
        case kLoadOrbitz:
            OnLoadOrbitz();
            break;
        case kLoadOneTravel:
            OnLoadOneTravel();
            break;
        case kLoadOneTravelByState:
            OnLoadOneTravelByState();
            break;
        default:
            break;
    }
}
