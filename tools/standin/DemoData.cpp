/*
 * Loads a folder of '|' tables into one data set in memory and answers lookups in it. Loading goes
 * in stages: every table is read, then the columns are checked, then the rows are converted, with
 * hotels before spellings because a spelling must name a loaded hotel. The first failure ends the
 * load with a message. Lookups scan in load order and return the first match, so the order in
 * which files and rows are added decides between duplicates.
 */
#include "tools/standin/DemoData.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/TextUtil.h"

namespace rf::standin {
namespace {

// Empty fields are kept, also at the end, so a line with n bars gives n + 1 fields: "a||b|" gives
// "a", "", "b", "". The field count can therefore be held against the header's.
std::vector<std::string> SplitBars(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = line.find('|', start);
        out.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

// Returns false so that a caller can report and leave in one statement; with a null error the
// message is dropped.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// The whole text must be the number: "", " 12", "+5" and "12a" fail, as does a value out of the
// type's range. For an int "3.5" fails too, since reading stops at the point.
template <class T>
bool Number(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Checks the columns a file must have.
bool Require(const DataTable& t, const std::string& file, std::initializer_list<const char*> columns,
             std::string* error) {
    for (const char* c : columns)
        if (t.Column(c) < 0) return Fail(error, file + ": no column " + c);
    return true;
}

}  // namespace

int DataTable::Column(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (EqualsNoCase(columns[i], name)) return static_cast<int>(i);
    return -1;
}

// The result is a reference: into the table, valid while its rows stay unchanged, or to a static
// empty string when the row or column does not exist. Indexing by the column is in range because
// ReadDataTable accepts only rows as wide as the header.
const std::string& DataTable::Get(std::size_t row, std::string_view column) const {
    static const std::string empty;
    int c = Column(column);
    return (c < 0 || row >= rows.size()) ? empty : rows[row][static_cast<std::size_t>(c)];
}

bool ReadDataTable(const std::string& path, DataTable& out, std::string* error) {
    out = DataTable();
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(error, path + ": cannot be read");
    std::string line;
    int number = 0;
    while (std::getline(f, line)) {
        // Skipped lines count too, so the number in a message is the line's place in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields = SplitBars(line);
        if (out.columns.empty()) {
            out.columns = std::move(fields);
            continue;
        }
        if (fields.size() != out.columns.size())
            return Fail(error, path + ":" + std::to_string(number) + ": " + std::to_string(fields.size()) +
                                   " fields, the header has " + std::to_string(out.columns.size()));
        out.rows.push_back(std::move(fields));
    }
    // A header with no rows below it is accepted; only a file without a header fails.
    if (out.columns.empty()) return Fail(error, path + ": no header line");
    return true;
}

const DemoHotel* DemoData::Hotel(int hotelId) const {
    for (const DemoHotel& h : hotels)
        if (h.hotelId == hotelId) return &h;
    return nullptr;
}

// Returned by value, since the fallback is built here. For an unknown hotel it carries just the
// site and the id, with the other fields empty.
DemoSpelling DemoData::SpellingOf(std::string_view site, int hotelId) const {
    for (const DemoSpelling& s : spellings)
        if (s.hotelId == hotelId && EqualsNoCase(s.site, site)) return s;
    DemoSpelling own;
    own.site = std::string(site);
    own.hotelId = hotelId;
    if (const DemoHotel* h = Hotel(hotelId)) {
        own.name = h->name;
        own.street = h->address;
        own.city = h->city;
        own.state = h->state;
        own.zip = h->zip;
    }
    return own;
}

bool LoadDemoData(const std::string& folder, DemoData& out, std::string* error) {
    out = DemoData();
    std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    DataTable loc, hot;
    if (!ReadDataTable(dir + "location.txt", loc, error) || !ReadDataTable(dir + "hotels.txt", hot, error))
        return false;
    // The sites' spellings: spellings.txt when there is one, then every file of spellings/ in name order.
    std::vector<std::string> spellingFiles;
    if (std::filesystem::exists(dir + "spellings.txt")) spellingFiles.push_back("spellings.txt");
    // With the error code a missing spellings folder gives an empty iteration instead of an
    // exception.
    std::error_code ec;
    std::vector<std::string> perSite;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "spellings", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            perSite.push_back("spellings/" + entry.path().filename().string());
    // A directory is listed in no fixed order; sorting makes the load repeatable. Rows of
    // spellings.txt come before these, so they win in SpellingOf when both spell the same hotel
    // for a site.
    std::sort(perSite.begin(), perSite.end());
    spellingFiles.insert(spellingFiles.end(), perSite.begin(), perSite.end());
    if (std::filesystem::exists(dir + "prices.txt") && !ReadDataTable(dir + "prices.txt", out.prices, error))
        return false;
    std::vector<DataTable> spellingTables(spellingFiles.size());
    for (std::size_t i = 0; i < spellingFiles.size(); ++i)
        if (!ReadDataTable(dir + spellingFiles[i], spellingTables[i], error)) return false;
    // Get gives "" for a missing column, so without this check a misspelt header would load as
    // empty names. The prices table is not checked here; it stays as text in out.prices.
    if (!Require(loc, "location.txt",
                 {"LocationID", "Name", "State", "StateName", "Country", "CountryName", "Latitude", "Longitude",
                  "TaxRate", "Version"},
                 error) ||
        !Require(hot, "hotels.txt",
                 {"HotelID", "LocationID", "Name", "Address", "City", "State", "Zip", "Country", "LocalPhone",
                  "TollFreePhone", "Fax", "Class", "Latitude", "Longitude", "Enabled"},
                 error))
        return false;
    for (std::size_t i = 0; i < spellingFiles.size(); ++i)
        if (!Require(spellingTables[i], spellingFiles[i], {"Site", "HotelID", "Name", "Street", "City", "State", "Zip"},
                     error))
            return false;
    if (loc.rows.size() != 1) return Fail(error, "location.txt: exactly one location expected");

    DemoLocation& l = out.location;
    l.name = loc.Get(0, "Name");
    l.state = loc.Get(0, "State");
    l.stateName = loc.Get(0, "StateName");
    l.country = loc.Get(0, "Country");
    l.countryName = loc.Get(0, "CountryName");
    l.version = loc.Get(0, "Version");
    if (!Number(loc.Get(0, "LocationID"), l.locationId) || !Number(loc.Get(0, "Latitude"), l.latitude) ||
        !Number(loc.Get(0, "Longitude"), l.longitude) || !Number(loc.Get(0, "TaxRate"), l.taxRate))
        return Fail(error, "location.txt: a number does not read");

    for (std::size_t r = 0; r < hot.rows.size(); ++r) {
        DemoHotel h;
        h.name = hot.Get(r, "Name");
        h.address = hot.Get(r, "Address");
        h.city = hot.Get(r, "City");
        h.state = hot.Get(r, "State");
        h.zip = hot.Get(r, "Zip");
        h.country = hot.Get(r, "Country");
        h.localPhone = hot.Get(r, "LocalPhone");
        h.tollFreePhone = hot.Get(r, "TollFreePhone");
        h.fax = hot.Get(r, "Fax");
        // Only the exact text "FALSE" disables a hotel; "false" or an empty field leaves it
        // enabled.
        h.enabled = hot.Get(r, "Enabled") != "FALSE";
        // The row in the message counts data rows from 1, without header, comments and empty
        // lines, unlike the line number that ReadDataTable reports.
        if (!Number(hot.Get(r, "HotelID"), h.hotelId) || !Number(hot.Get(r, "LocationID"), h.locationId) ||
            !Number(hot.Get(r, "Class"), h.stars) || !Number(hot.Get(r, "Latitude"), h.latitude) ||
            !Number(hot.Get(r, "Longitude"), h.longitude))
            return Fail(error, "hotels.txt: row " + std::to_string(r + 1) + ": a number does not read");
        // Checked before the hotel is added, so the lookup sees earlier rows only and cannot find
        // the hotel itself.
        if (out.Hotel(h.hotelId)) return Fail(error, "hotels.txt: HotelID " + std::to_string(h.hotelId) + " twice");
        out.hotels.push_back(std::move(h));
    }
    for (std::size_t i = 0; i < spellingFiles.size(); ++i) {
        const DataTable& spl = spellingTables[i];
        for (std::size_t r = 0; r < spl.rows.size(); ++r) {
            DemoSpelling s;
            s.site = spl.Get(r, "Site");
            s.name = spl.Get(r, "Name");
            s.street = spl.Get(r, "Street");
            s.city = spl.Get(r, "City");
            s.state = spl.Get(r, "State");
            s.zip = spl.Get(r, "Zip");
            // An id that does not read and an id of no loaded hotel end in the same message.
            if (!Number(spl.Get(r, "HotelID"), s.hotelId) || !out.Hotel(s.hotelId))
                return Fail(error, spellingFiles[i] + ": row " + std::to_string(r + 1) + ": no such hotel");
            out.spellings.push_back(std::move(s));
        }
    }
    return true;
}

const DemoData& Demo() {
    // The initialiser runs once, even when threads make the first call together, and a failed load
    // is not tried again.
    static const DemoData data = [] {
        DemoData d;
        std::string error;
        if (!LoadDemoData(RF_STANDIN_DATA_DIR, d, &error)) std::fprintf(stderr, "stand-in data: %s\n", error.c_str());
        return d;
    }();
    return data;
}

}  // namespace rf::standin
