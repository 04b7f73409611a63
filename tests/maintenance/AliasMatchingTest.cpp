// The matcher's text rules: normalised addresses and names, acceptance of a candidate and the rule
// that decides whether an alias replaces one the hotel already has.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/NameValue.h"
#include "maintenance/HotelMaintenanceModel.h"

namespace {

struct Normalised {
    std::string address, name;
};

// One text normalised as a row's (the row name's '&' becomes "and") or as a hotel's.
Normalised Normalise(std::string address, std::string name, bool row) {
    std::string other, otherName, city, otherCity;
    if (row)
        HotelMaintenanceModel::NormalizeForMatch(address, other, name, otherName, city, otherCity);
    else
        HotelMaintenanceModel::NormalizeForMatch(other, address, otherName, name, otherCity, city);
    return {address, name};
}

TEST(AliasMatching, AddressesLoseTheirStreetWordsDirectionsAndBlanks) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"100 North Main Street", "100main"},
        {"100 Main St", "100main"},
        {"1 First Avenue", "11st"},
        {"1 1st Ave.", "11st"},
        {"Nine Nineth Street", "99th"},     // the number word and the ordinal as written
        {"9 Ninth Street", "9ninth"},       // the usual spelling is left alone
        {"12 Twelveth Court", "1212thct"},  // " court" to " crt" to " ct", an ending not cut
        {"3570 Las Vegas Blvd S", "3570lasvegas"},
        {"3570 Las Vegas Boulevard South", "3570lasvegasblvd"},  // the compass word leaves a blank behind
        {"325 E. Flamingo Road", "325flamingo"},
        {"4100 Paradise Rd NW", "4100paradise"},
        {"#5 O'Hare Drive-Way", "5oharedrway"},  // a street word inside a word too
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Normalise(c.in, "x", true).address, c.out) << c.in;
}

TEST(AliasMatching, NamesTakeTheirBrandAndLoseMarksAndBlanks) {
    struct Case {
        const char* in;
        bool row;
        const char* out;
    } cases[] = {
        {"BW Airport Inn", true, "bestwestern"},
        {"Best Western Airport", false, "bestwestern"},
        {"Holiday Inn Express", true, "holidayinn"},
        {"Holiday Inn Downtown", false, "holidayinn"},
        {"Courtyard by Marriott", false, "courtyard"},  // the earlier brand of the table wins
        {"Residence Inn Marriott", false, "residence"},
        {"Comfort Inn & Days Inn", true, "daysinn"},
        {"ESA Henderson", false, "extendedstay"},
        {"Extended Stay America", false, "extendedstay"},
        {"Regency Suites", false, "courtyard"},  // "cy " stands for the brand
        {"Cntry Inn & Suites", false, "countryinn"},
        {"Encore at Wynn", false, "wynn"},
        {"The Desert Rose Hotel & Casino", true, "desertrosehotelandcasino"},
        {"The Desert Rose Hotel & Casino", false, "desertrosehotel&casino"},
        {"Athens Inn", false, "ansinn"},  // "the" goes wherever it stands
    };
    for (const Case& c : cases) EXPECT_EQ(Normalise("1 A St", c.in, c.row).name, c.out) << c.in;
}

TEST(AliasMatching, CitiesLoseBlanksAndTheRowsNetrate) {
    std::string a, b, n, m, rowCity = "Las Vegas Netrate", hotelCity = "North Las Vegas";
    HotelMaintenanceModel::NormalizeForMatch(a, b, n, m, rowCity, hotelCity);
    EXPECT_EQ(rowCity, "LasVegas");
    EXPECT_EQ(hotelCity, "NorthLasVegas");
}

TEST(AliasMatching, ACandidateNeedsToBeEnabledAndAgreeOnAddressAndName) {
    struct Case {
        const char* rowAddress;
        const char* rowName;
        const char* hotelAddress;
        const char* hotelName;
        int enabled;
        bool accepted;
    } cases[] = {
        {"100 North Main Street", "Silver Mesa Hotel", "100 Main St", "Silver Mesa Resort", 1, true},
        {"100 North Main Street", "Silver Mesa Hotel", "100 Main St", "Silver Mesa Resort", 0, false},
        {"100 Main St", "Silver Mesa", "100 Mainland Way", "Silver Mesa", 1, true},  // seven characters agree
        {"100 Main St", "Silver Mesa", "100 Elm St", "Silver Mesa", 1, false},
        {"", "Silver Mesa", "100 Elm St", "Silver Mesa", 1, true},                         // an empty address agrees
        {"100 Main", "Silverado", "100 Main", "SILVER Mesa", 1, true},                     // six characters, any case
        {"100 Main", "Omni", "100 Main", "Omni Hotel", 1, true},                           // both become the brand
        {"100 Main", "Aria", "100 Main", "Arian Inn", 1, false},                           // a short name agrees only
        {"100 Main", "Aria", "100 Main", "ARIA", 1, true},                                 //   with itself
        {"100 Main", "Holiday Inn Express", "100 Main", "Holiday Inn Downtown", 1, true},  // the address decides
        {"100 Main", "Holiday Inn Express", "200 Elm", "Holiday Inn Downtown", 1, false},
    };
    for (const Case& c : cases) {
        CNameValue row, hotel;
        row.Set("Address", c.rowAddress);
        row.Set("HotelName", c.rowName);
        hotel.Set("Address", c.hotelAddress);
        hotel.Set("Name", c.hotelName);
        hotel.SetInt("Enabled", c.enabled);
        EXPECT_EQ(HotelMaintenanceModel::AcceptsCandidate(row, hotel), c.accepted)
            << c.rowAddress << " / " << c.rowName;
    }
}

TEST(AliasMatching, TheOverwriteRule) {
    struct Case {
        int site;
        const char* alias;
        double total, current;
        bool overwrite;
    } cases[] = {
        {6, "A", 120, 100, false},      {6, "A", 120, 150, true},     {6, "A", 120, -1, true},
        {6, "A", 120, 0.5, true},       {6, "A", -1, -1, false},      {2, "A", 120, 100, true},
        {17, "A", 120, 100, true},      {27, "LM:1", 50, 100, false}, {27, "lm:1", 50, 100, false},
        {27, "C3:9", 0, -1, false},     {27, "UZ:9", 0, -1, false},   {27, "XX:1", 500, 100, true},
        {27, "HI:LM:", 500, 100, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HotelMaintenanceModel::OverwriteRule(c.site, c.alias, c.total, c.current), c.overwrite)
            << c.site << " " << c.alias << " " << c.total << " " << c.current;
}

}  // namespace
