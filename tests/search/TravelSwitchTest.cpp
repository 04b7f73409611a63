// The TravelSwitch engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "tests/harness/EngineHarness.h"

// Plays the site's pages to the engine: two opening pages, the search, and then the result pages
// reached through "Next" links. Hotel and Page build the HTML, and FakeSite also answers a request
// that merely begins with a served target, which lets one entry cover several query strings.
// SearchTravelSwitch returns the number of hotels posted, and Collect must run before records and
// ids are read. The tests pin the records and messages, the end of paging, the rule for posting a
// hotel and the debug log.
int SearchTravelSwitch(SiteSearchContext* ctx);

using namespace rf;

namespace {

// The exact target of the first search for the context set up in Search: LAS, two adults, one
// child, and 14 to 16 March with two-digit years.
constexpr char kSearch[] =
    "/travel/arc_process.cfm?search=true&room1=true&area2=LAS&date1=3/14/09&adults=2&children=1&date2=3/16/09";

// A hotel: its anchor and name, its street, its booking form unless `form` is false, a cell a night.
std::string Hotel(const std::string& id, const std::string& name, std::initializer_list<const char*> nights,
                  bool form = true) {
    std::string b = "<table>\n<tr><td class=\"n\"><a name=\"anchor_" + id + "\"></a>" + name +
                    "</td></tr>\n<tr><td class=\"arc_hotel_address\" colspan=\"2\"> 1 Main St </td></tr>\n<tr><td>";
    // The form opens inside one cell and closes only after the night cells, so the price cells lie
    // within it. The engine's booking page must therefore cut the form off before the prices.
    if (form)
        b += "<form action=\"/travel/arc_process.cfm\" method=\"GET\" name=\"b" + id +
             "\"><input type=\"hidden\" name=\"book\" value=\"" + id + "\"></td>\n";
    // An empty string still gives a cell, but one without a price, which is how a test leaves a
    // gap between nights.
    for (const char* n : nights) b += "<td align=\"center\" style=\"font-size:7pt;\"> " + std::string(n) + " </td>";
    return b + "</form></tr>\n</table>\n";
}

// A result page; with `next`, its "Next" link, far enough from the link's text.
std::string Page(const std::string& hotels, const std::string& next = "") {
    // The title and the paragraph also serve as padding: they push a "Next" link past the first
    // 100 bytes, where the engine would ignore it.
    std::string p = "<html><head><title>TravelSwitch results for your search</title></head><body>\n"
                    "<p>Hotels in Las Vegas, sorted by the lowest price of the stay</p>\n" + hotels;
    if (!next.empty())
        p += "<p><a href=\"" + next + "\" class=\"arc_next_page_link_of_the_list\">Next &gt;&gt;</a></p>\n";
    return p + "</body></html>\n";
}

// The constructor clears the debug flag, so a test that wants the log has to set it after building
// the Search.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("TravelSwitch", 21) {
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.szSearchKey = "LAS";
        ctx.nChildren = 1;
        g_bDebugTravelSwitch = 0;
    }
};

}  // namespace

TEST(TravelSwitch, OpeningPagesThenTwoResultPagesExactRecords) {
    rf::test::FakeSite site;
    site.Serve("/travel/arc.cfm", "<html>welcome</html>");
    // Three hotels, of which the third has prices but no booking form, so this page yields two
    // records. The link to the second page carries an extra stay parameter that must be kept in
    // the next request.
    site.Serve(kSearch, Page(Hotel("1", "Four Queens", {"100.00", "100.00"}) +
                                 Hotel("2", "Desert Rose &amp; Spa", {"1,080.00", "95.50"}) +
                                 Hotel("3", "No Form Inn", {"80.00", "80.00"}, false),
                             "/travel/arc_process.cfm?search=true&page=2&stay=W1"));
    // Served without the stay parameter, as the beginning of the target is enough to match the
    // request.
    site.Serve("/travel/arc_process.cfm?search=true&page=2", Page(Hotel("4", "Lady Luck Casino  Hotel", {"50.00", "50.00"})));
    Search s;
    EXPECT_EQ(SearchTravelSwitch(&s.ctx), 3);
    s.Collect();

    const auto requests = site.Requests();
    // Two opening pages, the search and one further result page.
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.host, "www.travelswitch.test");
    }
    EXPECT_EQ(requests[0].target, "/travel/arc.cfm?track=1637");
    EXPECT_EQ(requests[1].target, "/travel/arc.cfm?tab=r");
    EXPECT_EQ(requests[2].target, kSearch);
    EXPECT_EQ(requests[3].target, "/travel/arc_process.cfm?search=true&page=2&stay=W1");

    // The page-done message comes once for a result page, after that page's rates, and not for the
    // opening pages. The first-rate message is sent once in the whole search, not again on the
    // second page.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE,
                                            WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& queens = *s.records[0];
    EXPECT_EQ(queens.szHotelName, "Four Queens");
    EXPECT_EQ(queens.szStreet, "1 Main St");
    EXPECT_EQ(queens.pNightlyRates, (std::vector<double>{100, 100}));
    // The subtotal is 200, and 200 × (0.10 + 0.02) = 24. The addition depends on the hotel: the
    // other two records get different ones.
    EXPECT_DOUBLE_EQ(queens.dTaxes, 24);  // the tax rate and its 2%
    EXPECT_DOUBLE_EQ(queens.dTotal, 224);
    EXPECT_EQ(queens.BookingKind, 1);
    // The form is copied up to the first price cell, its relative action gains the host, and a
    // closing tag is added because the original one lies beyond the cut. The page submits the form
    // as soon as it loads.
    EXPECT_EQ(queens.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<form action=\"http://www.travelswitch.test/travel/arc_process.cfm\" method=\"GET\" name=\"b1\"><input "
              "type=\"hidden\" name=\"book\" value=\"1\"></td>\n\r\n</form>\r\n"
              "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>TravelSwitch</u></b> website to "
              "complete your reservation.<BR><BR>Please wait...</font></CENTER>\n</BODY>\n</HTML>");

    // "&amp;" read as "&": not one of the names with two blanks.
    const HOTEL_ROOM_INFO& rose = *s.records[1];
    EXPECT_EQ(rose.szHotelName, "Desert Rose & Spa");
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{1080, 95.5}));
    // No addition for this hotel: (1080 + 95.50) × 0.10 = 117.55. The comma in "1,080.00" must not
    // end the number.
    EXPECT_DOUBLE_EQ(rose.dTaxes, 117.55);
    // Without its booking form the No Form Inn has no rates.
    EXPECT_EQ(s.records[2]->szHotelName, "Lady Luck Casino  Hotel");
    // The subtotal is 100 and the taxes 11, so this hotel has one percent on top of the rate of
    // 0.10. The two blanks in its name are kept, not merged into one.
    EXPECT_DOUBLE_EQ(s.records[2]->dTaxes, 11);
}

TEST(TravelSwitch, NextLinksThatComeBackEndTheSearch) {
    constexpr char kSecond[] = "/travel/arc_process.cfm?search=true&page=2&stay=W1";
    // requests counts the two opening pages as well. With one hotel on a result page, the number
    // of posted hotels is therefore requests minus 2.
    struct Case {
        const char* what;
        const char* firstNext;
        const char* secondNext;
        std::size_t requests;
    } cases[] = {
        {"the second page repeats its own link", kSecond, kSecond, 4},
        {"the pages link to each other", kSecond, kSearch, 4},
        {"the first page links to itself", kSearch, "", 3},
        {"a link too near the page's start", "", "", 3},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/travel/arc.cfm", "<html>welcome</html>");
        site.Serve(kSearch, Page(Hotel("1", "A", {"100.00", "100.00"}), c.firstNext));
        site.Serve(kSecond, Page(Hotel("2", "B", {"100.00", "100.00"}), c.secondNext));
        Search s;
        EXPECT_EQ(SearchTravelSwitch(&s.ctx), static_cast<int>(c.requests) - 2) << c.what;
        EXPECT_EQ(site.RequestCount(), c.requests) << c.what;
    }

    // The link's path must lie more than 100 bytes into the page.
    rf::test::FakeSite site;
    site.Serve("/travel/arc.cfm", "<html>welcome</html>");
    // The path starts at byte 9 here, so the link is passed over, but the hotel after it is still
    // posted.
    site.Serve(kSearch, "<a href=\"/travel/arc_process.cfm?p=2\" class=\"arc_next_page_link_of_the_list\">Next &gt;&gt;</a>" +
                            Hotel("1", "A", {"100.00", "100.00"}));
    Search s;
    EXPECT_EQ(SearchTravelSwitch(&s.ctx), 1);
    EXPECT_EQ(site.RequestCount(), 3u);
}

TEST(TravelSwitch, NightsAndThePostingRule) {
    struct Case {
        const char* what;
        std::string hotel;
        int nights, posted;
    } cases[] = {
        {"a night of 5.00", Hotel("1", "A", {"5.00", "100.00"}), 2, 0},
        {"5.01", Hotel("1", "A", {"5.01", "100.00"}), 2, 1},
        {"3 nights with 2 cells", Hotel("1", "A", {"100.00", "100.00"}), 3, 0},
        {"a cell without a price", Hotel("1", "A", {"100.00", "", "100.00"}), 3, 0},
        {"a hotel cut off after its name", "<a name=\"anchor_1\"></a>A", 2, 0},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/travel/arc.cfm", "<html>welcome</html>");
        // Served without a query because the check-out date changes with the number of nights. One
        // entry then answers all the cases.
        site.Serve("/travel/arc_process.cfm", Page(c.hotel));
        // Uses EngineRun directly, as Search offers no way to choose the number of nights.
        rf::test::EngineRun s("TravelSwitch", 21, rf::test::TestStay{2009, 3, 14, c.nights, 2});
        s.ctx.szSearchKey = "LAS";
        EXPECT_EQ(SearchTravelSwitch(&s.ctx), c.posted) << c.what;
    }
}

TEST(TravelSwitch, AFailedOpeningPageLeavesTheSearchAndTheDebugLogRecordsThePages) {
    rf::test::FakeSite site;
    // The opening page is deliberately not served. The engine gives up on it after its attempts,
    // skips the second opening page and still runs the search.
    site.Serve(kSearch, Page(Hotel("1", "Four Queens", {"100.00", "100.00"})));
    Search s;
    const std::string folder = s.UseDataFolder();
    g_nSearchID = 42;
    // Comes after the Search is built, since its constructor sets the flag to 0.
    g_bDebugTravelSwitch = 1;
    EXPECT_EQ(SearchTravelSwitch(&s.ctx), 1);
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 4u);  // the first opening page in 3 attempts, then the search
    EXPECT_EQ(requests[3].target, kSearch);

    const std::string log = ReadFileText(folder + "TravelSwitchDebug-42.dbg");
    const std::string separator = "\r\n\r\n<!-- TravelSwitch Debug Separator for Roomfinch -->\r\n\r\n";
    // The log must start with the separator, so nothing is written for the failed opening
    // attempts.
    ASSERT_EQ(log.rfind(separator, 0), 0u);
    EXPECT_NE(log.find("Four Queens</td>"), std::string::npos);             // the page
    // The booking page gets a separator of its own directly in front of it.
    EXPECT_NE(log.find(separator + "<HTML>\n<BODY OnLoad="), std::string::npos);  // the booking page
    // Puts the global search number back so that the 42 doesn't carry over into later tests.
    g_nSearchID = 0;
}
