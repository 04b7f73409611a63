// The stand-in's demo data set (tools/standin/data/, described in its README.md): one country,
// state and city, its hotels with addresses and coordinates, and each travel site's spelling of
// them. The service and every stand-in site build their replies from it, so a demo search finds
// the same hotels on every site and the merge can match them.
//
// Files are '|' tables: lines starting with "#" and empty lines are skipped; the first other line
// names the columns; every further line is one row with exactly as many fields. Fields are bytes
// as they go on the wire (no quoting; a field cannot hold '|').
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rf::standin {

// One '|' table as read.
struct DataTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;

    // Index of a column (compared without regard to case), or -1.
    int Column(std::string_view name) const;
    // The field of a row under a column; "" when the column does not exist.
    const std::string& Get(std::size_t row, std::string_view column) const;
};

// Reads a table; false with a message naming the file and line when a row does not match the header.
bool ReadDataTable(const std::string& path, DataTable& out, std::string* error = nullptr);

struct DemoLocation {
    int locationId = 0;
    std::string name;         // the city, "Las Vegas"
    std::string state;        // two-letter code, "NV"
    std::string stateName;    // "Nevada"
    std::string country;      // "USA"
    std::string countryName;  // "United States"
    double latitude = 0.0;
    double longitude = 0.0;
    double taxRate = 0.0;  // a fraction
    std::string version;   // as the service writes it, "1.000000"
};

struct DemoHotel {
    int hotelId = 0;
    int locationId = 0;
    std::string name, address, city, state, zip, country;
    std::string localPhone, tollFreePhone, fax;
    int stars = 0;  // the "Class" column
    double latitude = 0.0;
    double longitude = 0.0;
    bool enabled = true;
};

// How one site spells one hotel.
struct DemoSpelling {
    std::string site;  // the site's name as in the dispatcher ("Expedia")
    int hotelId = 0;
    std::string name, street, city, state, zip;
};

struct DemoData {
    DemoLocation location;
    std::vector<DemoHotel> hotels;        // in file order
    std::vector<DemoSpelling> spellings;  // in file order
    DataTable prices;                     // prices.txt: each site's demo price rule (tools/standin/SiteKit.h)
    // The hotels a site lists on one result page; 0: each site's own page size. The engines'
    // benchmark sets it to list a whole city on one page where a site's pages allow.
    int hotelsPerPage = 0;

    const DemoHotel* Hotel(int hotelId) const;
    // The site's spelling of a hotel: its row in the spellings, or the hotel's own name and address
    // when the site has none. The site compares without regard to case.
    DemoSpelling SpellingOf(std::string_view site, int hotelId) const;
};

// Loads location.txt, hotels.txt, prices.txt (when there is one) and the spellings (spellings.txt
// when there is one, then every spellings/*.txt in name order, each a file of one site) from folder.
bool LoadDemoData(const std::string& folder, DemoData& out, std::string* error = nullptr);

// The data set of the build's tools/standin/data folder (RF_STANDIN_DATA_DIR), loaded on first use;
// an empty set (and a message on stderr) when it cannot be read.
const DemoData& Demo();

}  // namespace rf::standin
