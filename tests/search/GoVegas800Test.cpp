// The 800GoVegas engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "tests/harness/EngineHarness.h"

// Returns how many hotels were posted, not how many the page lists: the tests below expect 3 from
// a page of four, and 0 when a night's price is too low.
int Search800GoVegas(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Property puts this tag before every hotel name. Its face and size set names apart from prices,
// whose font tag carries only a colour.
constexpr char kName[] = "<font face=\"verdana, arial, helvetica, sans-serif\" size=\"4\">";

// A property: its name, a price per night in the given colour, and its checkout link when given.
std::string Property(const std::string& name, std::initializer_list<const char*> prices, const std::string& link,
                     const char* colour = "#000000") {
    // The name goes in raw, so a test can pass stray spaces or an entity such as &amp; and check
    // how the engine cleans them.
    std::string p = "<tr><td>" + std::string(kName) + name + "</font><br>\n<table><tr>";
    for (const char* price : prices) p += "<td><font color=\"" + std::string(colour) + "\">$" + price + "</font></td>";
    p += "</tr></table>\n";
    // An empty link leaves the whole anchor out. Otherwise the text is appended unescaped, so
    // "1001&stay=W1" adds a second query parameter.
    if (!link.empty()) p += "<a href=\"https://www.800govegas.test/Checkout/index.cfm?property=" + link + "\">Book</a>\n";
    return p + "</td></tr>\n";
}

std::string Page(const std::string& properties) {
    return "<html><body><table>\n" + properties + "</table></body></html>\n";
}

// A run for a stay starting 14 March 2009. The number of nights should match the prices given per
// property, unless a test wants a mismatch.
struct Search : rf::test::EngineRun {
    explicit Search(int nights = 3) : EngineRun("800GoVegas", 10, rf::test::TestStay{2009, 3, 14, nights, 2}) {
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nChildren = 1;
        // This is a global outside ctx, so it is set for each run instead of relying on what an
        // earlier test left.
        g_bTaxIncluded = 1;
    }
};

}  // namespace

TEST(GoVegas800, OnePageOfPropertiesExactRecords) {
    rf::test::FakeSite site;
    site.Serve("/main/display_rates.cfm",
               Page(Property("  Desert Rose Hotel &amp; Casino ", {"80.00", "85.00", "90.00"}, "1001&stay=W1") +
                    Property("Golden Palm Inn", {"99.00", "99.00", "1,109.50"}, "") +  // no link of its own
                    Property("Neon Canyon Hotel", {"70.00", "70.00", "70.00"}, "1004", "#CC0000") +
                    Property("Silver Mesa Resort", {"120.00", "120.00", "120.00"}, "1002")));
    Search s;
    EXPECT_EQ(Search800GoVegas(&s.ctx), 3);
    // Collect has to come before ids and records are read. Tests that check only the return value
    // do without it.
    s.Collect();

    const auto requests = site.Requests();
    // ASSERT stops the test here on a wrong count, so requests[0] is never read from an empty
    // list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "www.800govegas.test");
    EXPECT_EQ(requests[0].target, "/main/display_rates.cfm");
    // guests=3 is the stay's 2 plus the one child set in Search.
    EXPECT_EQ(requests[0].body,
              "startdate=14&startmonthandyear=03/2009&nights_total=3&guests=3&selection=property&property=any");

    // The first-rate message follows the first posted hotel and comes once. The page-done message
    // closes the run.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    EXPECT_EQ(rose.szHotelName, "Desert Rose Hotel & Casino");
    EXPECT_EQ(rose.nTravelSiteID, 10);
    EXPECT_EQ(rose.nNights, 3);
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{80, 85, 90}));
    // 80 + 85 + 90 = 255; tax at 0.1 is 25.5, which gives the total of 280.5.
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 255);
    EXPECT_DOUBLE_EQ(rose.dTaxes, 25.5);
    EXPECT_DOUBLE_EQ(rose.dTotal, 280.5);
    EXPECT_EQ(rose.szState, "n/a");
    EXPECT_EQ(rose.szCountry, "USA");
    EXPECT_EQ(rose.BookingKind, 0);
    EXPECT_EQ(rose.pszBooking, "https://www.800govegas.test/Checkout/index.cfm?property=1001&stay=W1");

    // Without a link of its own it is posted without booking data, never with the next property's.
    const HOTEL_ROOM_INFO& palm = *s.records[1];
    EXPECT_EQ(palm.szHotelName, "Golden Palm Inn");
    // The comma in "1,109.50" is a thousands separator and must not cut the number short at 1.
    EXPECT_EQ(palm.pNightlyRates, (std::vector<double>{99, 99, 1109.5}));
    EXPECT_TRUE(palm.pszBooking.empty());

    // Neon Canyon's prices are not in black: not posted.
    EXPECT_EQ(s.records[2]->szHotelName, "Silver Mesa Resort");
    EXPECT_EQ(s.records[2]->pszBooking, "https://www.800govegas.test/Checkout/index.cfm?property=1002");
}

TEST(GoVegas800, PostingRuleAtFiveDollars) {
    struct Case {
        // Price of the second night; the first is always 80.00. One low night rejects the hotel
        // although 80.00 + 5.00 is well above five, and the limit itself is excluded: 5.00 fails,
        // 5.01 passes. An empty string leaves a bare "$" in the cell.
        const char* night;
        int posted;
    } cases[] = {{"5.00", 0}, {"5.01", 1}, {"0.00", 0}, {"", 0}};
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/main/display_rates.cfm", Page(Property("Golden Palm Inn", {"80.00", c.night}, "1003")));
        Search s(2);
        EXPECT_EQ(Search800GoVegas(&s.ctx), c.posted) << c.night;
    }
}

TEST(GoVegas800, PricesRunOnAcrossThePage) {
    // The page is not cut into blocks: a property with fewer prices than nights takes the next
    // property's, which is then passed over; the link of neither books it.
    rf::test::FakeSite site;
    // With two nights, Golden Palm takes its own 80 and then Silver Mesa's 90. The 95 is left
    // unused, and the next hotel posted is Neon Canyon with its own prices and link.
    site.Serve("/main/display_rates.cfm", Page(Property("Golden Palm Inn", {"80.00"}, "1003") +
                                               Property("Silver Mesa Resort", {"90.00", "95.00"}, "1002") +
                                               Property("Neon Canyon Hotel", {"70.00", "75.00"}, "1004")));
    Search s(2);
    EXPECT_EQ(Search800GoVegas(&s.ctx), 2);
    s.Collect();
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.records[0]->szHotelName, "Golden Palm Inn");
    EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{80, 90}));
    EXPECT_TRUE(s.records[0]->pszBooking.empty());
    EXPECT_EQ(s.records[1]->szHotelName, "Neon Canyon Hotel");
    EXPECT_EQ(s.records[1]->pszBooking, "https://www.800govegas.test/Checkout/index.cfm?property=1004");
}
