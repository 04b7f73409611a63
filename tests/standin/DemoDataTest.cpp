#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/Folders.h"
#include "tools/standin/DemoData.h"

using namespace rf::standin;

namespace {

TEST(DemoData, TheDataSetIsComplete) {
    DemoData d;
    std::string error;
    ASSERT_TRUE(LoadDemoData(RF_STANDIN_DATA_DIR, d, &error)) << error;
    EXPECT_EQ(d.location.name, "Las Vegas");
    EXPECT_EQ(d.location.state, "NV");
    EXPECT_EQ(d.location.country, "USA");
    ASSERT_GE(d.hotels.size(), 20u);
    std::set<std::string> names;
    for (const DemoHotel& h : d.hotels) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(h.locationId, d.location.locationId);
        EXPECT_FALSE(h.address.empty());
        EXPECT_FALSE(h.zip.empty());
        EXPECT_NEAR(h.latitude, d.location.latitude, 0.3);
        EXPECT_NEAR(h.longitude, d.location.longitude, 0.3);
        EXPECT_TRUE(names.insert(h.name).second);
        EXPECT_LE(h.name.size(), 63u);  // the merge matches names cut to 63 bytes
    }
    // Several sites spell every hotel, and differently from the database for at least some.
    std::set<std::string> sites;
    for (const DemoSpelling& s : d.spellings) {
        sites.insert(s.site);
        EXPECT_LE(s.name.size(), 63u);
    }
    EXPECT_GE(sites.size(), 3u);
    for (const std::string& site : sites) {
        int differs = 0;
        // Each comparison adds 0 or 1. A hotel without a spelling row for this site falls back to
        // its database name and adds 0, so the site needs at least one spelling that really
        // differs.
        for (const DemoHotel& h : d.hotels) differs += d.SpellingOf(site, h.hotelId).name != h.name;
        EXPECT_GT(differs, 0) << site;
    }
    EXPECT_EQ(Demo().hotels.size(), d.hotels.size());
}

TEST(DemoData, SpellingFallsBackToTheDatabase) {
    const DemoData& d = Demo();
    ASSERT_FALSE(d.hotels.empty());
    const DemoHotel& h = d.hotels.front();
    DemoSpelling own = d.SpellingOf("NoSuchSite", h.hotelId);
    EXPECT_EQ(own.name, h.name);
    EXPECT_EQ(own.street, h.address);
    EXPECT_EQ(own.zip, h.zip);
    EXPECT_EQ(d.SpellingOf("expedia", h.hotelId).name, d.SpellingOf("Expedia", h.hotelId).name);
    // An unknown hotel has no record to fall back to and gives an empty spelling.
    EXPECT_EQ(d.SpellingOf("Expedia", 999999).name, "");
}

TEST(DemoData, MalformedFilesAreReported) {
    std::string dir = rf::MakePrivateTempFolder();
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir + name) << text; };
    write("t.txt", "# comment\nA|B\n1|2\n\n3\n");
    DataTable t;
    std::string error;
    EXPECT_FALSE(ReadDataTable(dir + "t.txt", t, &error));
    EXPECT_NE(error.find("t.txt:5"), std::string::npos) << error;

    // With CR LF line ends the empty last field must come back as "", not as a stray CR. Column
    // names match in any case, and an unknown column or a row past the end reads as "".
    write("t.txt", "A|B\r\n1|\r\n");
    ASSERT_TRUE(ReadDataTable(dir + "t.txt", t, &error)) << error;
    EXPECT_EQ(t.Get(0, "a"), "1");
    EXPECT_EQ(t.Get(0, "B"), "");
    EXPECT_EQ(t.Get(0, "C"), "");
    EXPECT_EQ(t.Get(5, "A"), "");

    DemoData d;
    EXPECT_FALSE(LoadDemoData(dir, d, &error));  // location.txt missing
    write("location.txt",
          "LocationID|Name|State|StateName|Country|CountryName|Latitude|Longitude|TaxRate|Version\n"
          "1|City|ST|State|USA|United States|1,5|2|0.1|1.0\n");
    write("hotels.txt", "HotelID\n");
    write("spellings.txt", "Site\n");
    EXPECT_FALSE(LoadDemoData(dir, d, &error));
    EXPECT_NE(error.find("hotels.txt"), std::string::npos) << error;
    rf::RemoveTree(dir);
}

}  // namespace
