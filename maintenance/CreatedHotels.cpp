// Database hotels created in Hotel Maintenance from site hotels: one from the new-hotel boxes
// ("&Create New Hotel"), or one from each row's record ("Create All"). Each carries its site hotel's
// alias for that site; the service's answer names the new HotelID, and the hotel joins the loaded
// hotel data at once.
#include <algorithm>
#include <string>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "maintenance/HotelMaintenanceModel.h"

using namespace rf::hotelmaint;

namespace {

std::string OrNotAvailable(std::string text) { return text.empty() ? std::string("n/a") : text; }

// The address as it is created: the ampersand entities become "and", and so does a bare '&' when
// asked (otherwise it goes as it is).
std::string CreatedAddress(std::string address, bool bareAmpersandToAnd) {
    rf::ReplaceAll(address, "&amp;", "and");
    rf::ReplaceAll(address, "&#38;", "and");
    if (bareAmpersandToAnd) rf::ReplaceAll(address, "&", "and");
    TitleCase(address);
    return OrNotAvailable(std::move(address));
}

std::string CreatedCity(std::string city) {
    rf::ReplaceAll(city, "Netrate ", "");
    TitleCase(city);
    return OrNotAvailable(std::move(city));
}

// A star class the service knows (0 to 5); any other is 0.
int CreatedClass(int hotelClass) { return hotelClass >= 0 && hotelClass <= 5 ? hotelClass : 0; }

// The HotelID of a create reply: the digits after "HotelID=" up to the next '.' (or the line's end);
// 0 when there is none or it is no number.
int CreatedHotelID(std::string_view reply) {
    const std::size_t at = reply.find("HotelID=");
    if (at == std::string_view::npos) return 0;
    std::string_view digits = reply.substr(at + 8);
    digits = digits.substr(0, digits.find_first_of(".\r\n"));
    digits = rf::TrimText(digits);
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return static_cast<int>(rf::LeadingInt(digits));
}

}  // namespace

int HotelMaintenanceModel::PostCreate(const UnknownHotelRecord& row, const AdminHotelFields& prepared,
                                      std::string* error) {
    AdminHotelFields f = prepared;
    f.LocationID = m_nLocationID;
    f.localPhone = f.tollFreePhone = f.fax = f.url = "n/a";
    f.UserID = UserID();
    const AdminResult result = PostAdminScript(
        AdminScript::CreateHotel, HotelCreateBody(f, Sites(), row.GetInt("TravelSiteID"), row.Get("Alias")));
    if (!result.succeeded) {
        *error = result.error;
        return 0;
    }
    const int hotelId =
        AddCreatedHotel(result.reply, row, f.name, f.address, f.city, f.state, f.zip, f.country, f.hotelClass);
    if (hotelId == 0) *error = "the service's answer names no new HotelID.";
    return hotelId;
}

int HotelMaintenanceModel::AddCreatedHotel(std::string_view reply, const UnknownHotelRecord& row,
                                           const std::string& name, const std::string& address, const std::string& city,
                                           const std::string& state, const std::string& zip, const std::string& country,
                                           int hotelClass) {
    const int hotelId = CreatedHotelID(reply);
    if (hotelId == 0 || !ctx_.HotelMap) return 0;
    auto hotel = std::make_unique<HotelRecord>();
    hotel->SetInt("HotelID", hotelId);
    hotel->SetInt("LocationID", m_nLocationID);
    hotel->Set("Name", name);
    hotel->Set("Address", address);
    hotel->Set("City", city);
    hotel->Set("State", state);
    hotel->Set("Zip", zip);
    hotel->Set("Country", country);
    for (const char* key : {"LocalPhone", "TollFreePhone", "Fax", "URL"}) hotel->Set(key, "n/a");
    hotel->SetInt("Class", hotelClass);
    hotel->SetBool("UseHotel", 1);
    const int siteId = row.GetInt("TravelSiteID");
    {
        std::unique_lock<std::recursive_mutex> lock = LockHotels();
        // A record the map held under that HotelID is kept alive until the dialog ends.
        if (std::unique_ptr<HotelRecord> displaced = ctx_.HotelMap->Add(std::move(hotel)))
            m_DisplacedHotels.push_back(std::move(displaced));
        if (ctx_.AliasMap && Sites().FindByInt("TravelSiteID", siteId))
            ctx_.AliasMap->Set(rf::FormatInt(siteId) + "-" + rf::FormatInt(hotelId), row.Get("Alias"));
    }
    if (m_bDeferPlacing)
        m_PendingHotels.push_back(hotelId);
    else
        PlaceHotelRows({hotelId});
    return hotelId;
}

void HotelMaintenanceModel::PlaceHotelRows(const std::vector<int>& hotelIds) {
    if (hotelIds.empty()) return;
    static const char* const kKeys[] = {"Name", "Address", "City", "State", "Zip", "HotelID"};
    struct Row {
        std::int64_t id;
        std::vector<std::string> cells;
    };
    auto rowOf = [&](const HotelRecord& hotel) {
        Row r{hotel.GetInt("HotelID"), {}};
        for (const char* key : kKeys) r.cells.push_back(hotel.Get(key));
        return r;
    };
    std::vector<Row> added;
    for (int id : hotelIds)
        if (const HotelRecord* hotel = ctx_.HotelMap ? ctx_.HotelMap->FindByInt("HotelID", id) : nullptr)
            added.push_back(rowOf(*hotel));
    std::stable_sort(added.begin(), added.end(),
                     [](const Row& a, const Row& b) { return rf::CompareNoCase(a.cells[0], b.cells[0]) < 0; });
    // Each new row goes before the first row whose name comes after its own, as the list places a
    // row it is given; the rows are put together again once, however many are new.
    const int selectedId =
        m_Hotels.SelectedRow() >= 0 ? static_cast<int>(m_Hotels.ItemData(m_Hotels.SelectedRow())) : 0;
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(m_Hotels.RowCount()) + added.size());
    std::size_t next = 0;
    for (int r = 0; r < m_Hotels.RowCount(); ++r) {
        while (next < added.size() && rf::CompareNoCase(m_Hotels.CellText(r, 0), added[next].cells[0]) > 0)
            rows.push_back(std::move(added[next++]));
        Row kept{m_Hotels.ItemData(r), {}};
        for (int c = 0; c < m_Hotels.ColumnCount(); ++c) kept.cells.push_back(m_Hotels.CellText(r, c));
        rows.push_back(std::move(kept));
    }
    while (next < added.size()) rows.push_back(std::move(added[next++]));
    m_Hotels.DeleteAllRows();
    int selected = -1;
    for (Row& r : rows) {
        const int row = m_Hotels.AppendRow(r.cells[0], r.id);
        for (std::size_t c = 1; c < r.cells.size(); ++c) m_Hotels.SetCellText(row, static_cast<int>(c), r.cells[c]);
        if (r.id == selectedId) selected = row;
    }
    m_Hotels.SetSelectedRow(selected);
}

void HotelMaintenanceModel::CreateHotelFromAlias() {
    const int rowIndex = m_Rows.SelectedRow();
    if (rowIndex < 0) {
        FocusRowList();
        return;
    }
    const UnknownHotelRecord* row = RowRecord(rowIndex);
    if (!row || !Read()) return;
    for (int r = 0; r < m_Hotels.RowCount(); ++r) {
        if (rf::EqualsNoCase(m_Hotels.CellText(r, kColName), m_strHotelName)) {
            Tell("The hotel \"" + m_strHotelName + "\" already exists.  Please change the name.",
                 "Hotel already exists");
            return;
        }
    }
    AdminHotelFields f;
    f.name = m_strHotelName;
    TitleCase(f.name);
    if (f.name.empty()) {
        Tell("Hotel name is missing.", "Error");
        return;
    }
    f.address = CreatedAddress(m_strAddress, true);
    f.city = CreatedCity(m_strCity);
    f.state = OrNotAvailable(m_strState);
    f.zip = OrNotAvailable(m_strZip);
    f.country = OrNotAvailable(m_strCountry);
    f.hotelClass = CreatedClass(m_nRating);

    std::string error;
    if (PostCreate(*row, f, &error) == 0) {
        Tell("The hotel " + f.name + " could not be created: " + error, "Create New Hotel");
        if (rowIndex + 1 < m_Rows.RowCount()) SelectRow(rowIndex + 1);
        FocusRowList();
        Show();
        return;
    }
    RemoveRow(rowIndex);
    UpdateRowListButtons();
    const int now = std::min(rowIndex, m_Rows.RowCount() - 1);
    m_Rows.SetSelectedRow(-1);
    SelectRow(now);
    FindByHouseNumber();
    m_Changes.Touch(m_nLocationID);
    FocusRowList();
    Show();
}

void HotelMaintenanceModel::CreateAllHotels() {
    if (!Ask("Are you sure you want to create all of these hotels in the database?", "Create all?")) return;
    BeginRun();
    SelectRow(0);
    // Created rows leave the list in one pass at the end, and the new hotels' rows are placed once.
    std::unordered_set<std::int64_t> created;
    m_bDeferPlacing = true;
    for (int i = 0; i < m_Rows.RowCount(); ++i) {
        const UnknownHotelRecord* row = RowRecord(i);
        if (!row) continue;
        AdminHotelFields f;
        f.name = row->Get("HotelName");
        TitleCase(f.name);
        if (f.name.empty()) continue;
        f.address = CreatedAddress(row->Get("Address"), false);
        f.city = CreatedCity(row->Get("City"));
        f.state = OrNotAvailable(row->Get("State"));
        f.zip = OrNotAvailable(row->Get("Zip"));
        f.country = OrNotAvailable(row->Get("Country"));
        f.hotelClass = CreatedClass(row->GetInt("Class"));
        std::string error;
        if (PostCreate(*row, f, &error) == 0) {
            NoteFailure("The hotel " + f.name + " could not be created", error);
            continue;
        }
        created.insert(m_Rows.ItemData(i));
        m_Changes.Touch(m_nLocationID);
    }
    m_bDeferPlacing = false;
    PlaceHotelRows(m_PendingHotels);
    m_PendingHotels.clear();
    RemoveRows(created);
    UpdateRowListButtons();
    OnAliasSelChanged();
    EndRun("Create all");
}
