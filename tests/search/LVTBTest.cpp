// The LVTB engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "tests/harness/EngineHarness.h"

// Runs SearchLVTB against hand-built pages and checks its requests, messages and records. The
// string builders make a page out of hotel blocks, FakeSite serves it by path, and Search holds
// the stay and the tax settings in the context handed to the engine. The return value is compared
// with the number of hotels posted. Collect has to run after the engine and before ids and records
// are read.
int SearchLVTB(SiteSearchContext* ctx);

using namespace rf;

namespace {

// This button sits inside the reservation form but does not appear in the expected booking page,
// so it shows that the form is reduced to its hidden fields.
constexpr char kCart[] =
    "<input type=\"image\" src=\"/images/rooms/add_to_cart.gif\" width=\"96\" height=\"33\" alt=\"[ Add To Cart ]\" "
    "border=\"0\" vspace=\"2\">";

// A hotel block: its name, the grid's amounts, and its reservation form unless `form` is empty.
std::string Hotel(const std::string& name, std::initializer_list<const char*> amounts, const std::string& form) {
    std::string b = "<tr><td valign=\"top\"><span class=\"bodyhead\">" + name + "</span></td>\n<td><table><tr>";
    // The closing cell gives each amount a tag after it, which the engine needs: amounts with no
    // tag behind them are passed over in the surcharge test.
    for (const char* a : amounts) b += "<td>$" + std::string(a) + "</td>";
    return b + "</tr></table></td>\n" + form + "</tr>\n";
}

std::string ReservationForm(const std::string& id) {
    // The action is relative. The booking page must carry it as an absolute address under /rooms/,
    // the folder of the page it came from.
    return "<td valign=\"top\"><form method=\"post\" action=\"special_request.asp\"><input type=\"hidden\" name=\"h\" "
           "value=\"" + id + "\"><div align=\"right\"><span class=\"bodycopy\">" + kCart +
           "</span></div><b>Call us at 1-800-555-0142</b></form></td>";
}

// A page; with `next`, the right arrow links to it.
std::string Page(const std::string& hotels, const std::string& next = "") {
    std::string p = "<html><body><table>\n" + hotels + "</table>\n";
    if (!next.empty())
        p += "<p align=\"right\"><a href=\"" + next + "\"><img src=\"/images/rooms/arrow_right.gif\" border=\"0\"></a>";
    return p + "</body></html>\n";
}

// Location 1 is where the tests expect a further 2% on the 10% tax rate; with location 2 the
// Golden Nugget pays 10% alone.
struct Search : rf::test::EngineRun {
    explicit Search(int nights = 2) : EngineRun("LVTB", 5, rf::test::TestStay{2009, 3, 4, nights, 2}) {
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nLocationID = 1;
    }
};

}  // namespace

TEST(LVTB, TwoPagesByTheArrowExactRecords) {
    rf::test::FakeSite site;
    site.Serve("/rooms/rate_finder.asp",
               Page(Hotel("Golden Nugget", {"100.00", "1,100.00", "1,200.00"}, ReservationForm("1")) +
                        Hotel("Desert Inn &amp; Spa ", {"80.00", "85.00"}, "<td>Sold out</td>"),
                    "results.asp?page=2&stay=W1"));
    // Served without the stay parameter, while the request checked below carries it and still gets
    // this page.
    site.Serve("/rooms/results.asp?page=2", Page(Hotel("Plaza", {"60.00", "61.00"}, ReservationForm("2"))));
    Search s;
    EXPECT_EQ(SearchLVTB(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "www.lvtb.test");
    EXPECT_EQ(requests[0].target, "/rooms/rate_finder.asp");
    EXPECT_EQ(requests[0].body, "month=3&day=04&year=2009&nights=2");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/rooms/results.asp?page=2&stay=W1");
    EXPECT_EQ(requests[1].body, "");

    // The first-rate message comes once, after the first hotel of the whole search, while a
    // page-done message closes both pages.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_SITE_PAGE_DONE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& nugget = *s.records[0];
    EXPECT_EQ(nugget.szHotelName, "Golden Nugget");
    EXPECT_EQ(nugget.pNightlyRates, (std::vector<double>{100, 1100}));  // the third amount is not read
    EXPECT_DOUBLE_EQ(nugget.dSubtotal, 1200);
    // 1200 * 0.1 = 120, and 1200 * 0.02 = 24 on top.
    EXPECT_DOUBLE_EQ(nugget.dTaxes, 144);  // the tax rate and 2% in Las Vegas
    EXPECT_DOUBLE_EQ(nugget.dTotal, 1344);
    EXPECT_EQ(nugget.BookingKind, 1);
    // The expected page submits itself on loading. Of the site's form it keeps the opening tag and
    // the hidden field; the button and the telephone line are gone.
    EXPECT_EQ(nugget.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<form method=\"post\" action=\"http://www.lvtb.test/rooms/special_request.asp\"><input type=\"hidden\" "
              "name=\"h\" value=\"1\"></form>"
              "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>Las Vegas Tourist Bureau</u></b>"
              " website to complete your reservation.<BR><BR>Please wait...</font></CENTER>\n</BODY>\n</HTML>");
    // Without a reservation form after its prices the Desert Inn is not posted.
    EXPECT_EQ(s.records[1]->szHotelName, "Plaza");
    EXPECT_DOUBLE_EQ(s.records[1]->dTaxes, 0.12 * 121);
}

// The grid shows a total after seven nights, so the eighth amount is no night. For 8 nights the
// engine takes amounts 1 to 7 and then the ninth.
TEST(LVTB, TheWeeksTotalIsPassedOver) {
    struct Case {
        int nights;
        std::vector<double> expected;
    } cases[] = {
        {10, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11}},  // amounts 1 to 7 and 9 to 11; the 12th is not read
        {7, {1, 2, 3, 4, 5, 6, 7}},
        {8, {1, 2, 3, 4, 5, 6, 7, 9}},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/rooms/rate_finder.asp",
                   Page(Hotel("Plaza", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, ReservationForm("1"))));
        Search s(c.nights);
        EXPECT_EQ(SearchLVTB(&s.ctx), 0) << c.nights;  // nights of 5.00 and less fail the rule
        // The same path is served again with amounts 100 higher, and the same context is searched
        // a second time. The single record collected afterwards therefore comes from this run.
        site.Serve("/rooms/rate_finder.asp",
                   Page(Hotel("Plaza", {"101", "102", "103", "104", "105", "106", "107", "108", "109", "110", "111", "112"},
                              ReservationForm("1"))));
        EXPECT_EQ(SearchLVTB(&s.ctx), 1) << c.nights;
        s.Collect();
        ASSERT_EQ(s.records.size(), 1u);
        std::vector<double> expected = c.expected;
        for (double& e : expected) e += 100;
        EXPECT_EQ(s.records[0]->pNightlyRates, expected) << c.nights;
    }
}

// Each case is one page searched for two nights. The limit is strict: a night of 5.00 drops the
// hotel, 5.01 keeps it. A form that is opened but not closed still lets the hotel be posted, only
// with an empty booking page.
TEST(LVTB, SurchargesFormsAndThePostingRule) {
    struct Case {
        const char* what;
        std::string page;
        int location;
        double taxes;  // -1: not posted
        bool booking;
    } cases[] = {
        {"Golden Nugget elsewhere", Page(Hotel("Golden Nugget", {"100.00", "100.00"}, ReservationForm("1"))), 2, 20, true},
        {"a night of 5.00", Page(Hotel("Plaza", {"5.00", "100.00"}, ReservationForm("1"))), 1, -1, false},
        {"5.01", Page(Hotel("Plaza", {"5.01", "100.00"}, ReservationForm("1"))), 1, 0.12 * 105.01, true},
        {"a form without its end", Page(Hotel("Plaza", {"50.00", "50.00"}, "<form action=\"x\">")), 1, 12, false},
        {"a night short", Page(Hotel("Plaza", {"50.00"}, ReservationForm("1"))), 1, -1, false},
        // The reply ends without a tag after the amounts: both are passed over.
        {"amounts without a tag after them", "<span class=\"bodyhead\">Plaza</span>$50.00 $60.00", 1, -1, false},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/rooms/rate_finder.asp", c.page);
        Search s;
        s.ctx.nLocationID = c.location;
        EXPECT_EQ(SearchLVTB(&s.ctx), c.taxes < 0 ? 0 : 1) << c.what;
        s.Collect();
        // Cases that post nothing end here; their count was checked above.
        if (s.records.empty()) continue;
        EXPECT_NEAR(s.records[0]->dTaxes, c.taxes, 1e-9) << c.what;
        EXPECT_EQ(s.records[0]->pszBooking.empty(), !c.booking) << c.what;
    }
}

TEST(LVTB, APageThatLinksBackEndsTheSearch) {
    // Page 2 links to itself: the site would be read for ever.
    rf::test::FakeSite site;
    site.Serve("/rooms/rate_finder.asp",
               Page(Hotel("Plaza", {"60.00", "61.00"}, ReservationForm("1")), "results.asp?page=2&stay=W1"));
    site.Serve("/rooms/results.asp?page=2",
               Page(Hotel("Golden Nugget", {"60.00", "61.00"}, ReservationForm("2")), "results.asp?page=2&stay=W1"));
    Search s;
    EXPECT_EQ(SearchLVTB(&s.ctx), 2);
    // The first page and page 2 are read once each. Both hotels are still posted, so the repeated
    // link stops the paging and does not discard results.
    EXPECT_EQ(site.RequestCount(), 2u);
}
