// The WorryFreeVacations engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "tests/harness/EngineHarness.h"

// Serves a home page and a result page from a FakeSite, runs the engine on them, and checks the
// requests it sent, the messages it posted and the hotel records behind them. Form writes one
// hotel's booking form and Search supplies the context, so a test varies little more than the
// pages. The pages have to be served before the engine runs, and Collect is called before ids or
// records are read. The tests cover one full search, then the posting rules, then the session
// cookie.
int SearchWorryFreeVacations(SiteSearchContext* ctx);

using namespace rf;

namespace {

// One hotel's booking form: its name and its room options ("BK<code>", price text).
std::string Form(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> options,
                 bool hotelChoice = true) {
    // The action is relative here, while the booking page expected below has it with the host.
    // That page also keeps the form's text only up to the table tag: the row with the hotel's name
    // and the room rows are dropped.
    std::string f = "<form name=\"HotelBookingForm\" method=\"post\" action=\"/wf_bkHotelItin\">\n"
                    "<input type=\"hidden\" name=\"s\" value=\"1\">\n<table>\n"
                    "<tr><td><a href=\"/wf_bkHotelInfo?h=1\">" + name + "</a></td></tr>\n";
    // The price text goes in as it stands after the dollar sign, so a case can pass "call" or "-"
    // to make a room whose price has no digits.
    for (const auto& [code, price] : options)
        f += "<tr><td><input type=\"radio\" name=\"RoomChoice\" value=\"BK" + std::string(code) + "\">$" + price +
             " a room</td></tr>\n";
    f += "</table>\n";
    // Without this field the hotel is still posted with its price, but its booking stays empty.
    if (hotelChoice) f += "<input type=\"hidden\" name=\"HotelChoice\" value=\"H1\">\n";
    return f + "</form>\n";
}

struct Search : rf::test::EngineRun {
    Search() : EngineRun("WorryFreeVacations", 16) {
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        // The slash shows that the key is encoded: the request must carry bkdest=LAS%2FV.
        ctx.szSearchKey = "LAS/V";
    }
};

}  // namespace

TEST(WorryFreeVacations, TheCheapestRoomSplitByTheTaxRateExactRecords) {
    rf::test::FakeSite site;
    // The served text starts with a header line, which is where the engine finds the session. Only
    // the part before the semicolon goes back, without the path.
    site.Serve("/", "Set-Cookie: WFSESSION=abc123; path=/\r\n\r\n<html>Welcome</html>");
    // The names carry what the engine must clean: an entity, a free-night remark, an asterisk,
    // trailing spaces and " USA". The third form has no room, so three forms give a count of 2.
    site.Serve("/wf_bkGeneralInfo",
               "<html>\n" + Form("Desert Rose &amp; Casino 3rd Nt Free*  ", {{"1A", "250.00"}, {"1B", "220.00"}, {"1C", "220.00"}}) +
                   Form("Golden Palm Inn USA*", {{"2A", "1,100.00"}}) + Form("No Rooms Inn", {}) + "</html>\n");
    Search s;
    EXPECT_EQ(SearchWorryFreeVacations(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].host, "www.worryfreevacations.test");
    EXPECT_EQ(requests[1].target, "/wf_bkGeneralInfo");
    EXPECT_EQ(requests[1].body,
              "reqsuffix=&hotel=&bkahpind=ho&bkdest=LAS%2FV&bkddt=03%2F14%2F09&bkrdt=03%2F16%2F09&bknon=2&bknoa=2"
              "&bkcan=&bkcan=&bkcan=&bkcan=&aid=Continue+%3E%3E");
    bool cookie = false;
    for (const std::string& h : requests[1].headers) cookie = cookie || h == "Cookie: WFSESSION=abc123";
    EXPECT_TRUE(cookie);

    // The first-rate signal follows the first record only, and the page signal comes after the
    // last one.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    EXPECT_EQ(rose.szHotelName, "Desert Rose & Casino");
    EXPECT_DOUBLE_EQ(rose.dTotal, 220);
    EXPECT_NEAR(rose.dSubtotal, 200, 1e-9);  // 220 / 1.1
    EXPECT_NEAR(rose.dTaxes, 20, 1e-9);
    // The page gives one price for the stay, so the nights are equal shares of the subtotal: 200 /
    // 2 = 100.
    ASSERT_EQ(rose.pNightlyRates.size(), 2u);
    EXPECT_NEAR(rose.pNightlyRates[0], 100, 1e-9);
    EXPECT_EQ(rose.pNightlyRates[1], rose.pNightlyRates[0]);
    EXPECT_EQ(rose.BookingKind, 1);
    // The first of the two cheapest rooms.
    EXPECT_EQ(rose.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<form name=\"HotelBookingForm\" method=\"post\" action=\"http://www.worryfreevacations.test/wf_bkHotelItin\">\n"
              "<input type=\"hidden\" name=\"s\" value=\"1\">\n<table>\n"
              "<input type=\"hidden\" name=\"RoomChoice\" value=\"BK1B\">"
              "<input type=\"hidden\" name=\"HotelChoice\" value=\"H1\">"
              "</FORM>\n<CENTER><BR><BR><BR><H2>Contacting reservation system...<BR><BR>Please wait...</H2></CENTER>\n"
              "</BODY>\n</HTML>");

    EXPECT_EQ(s.records[1]->szHotelName, "Golden Palm Inn");
    // The comma in "1,100.00" is a thousands separator; reading must not stop at it.
    EXPECT_DOUBLE_EQ(s.records[1]->dTotal, 1100);
}

TEST(WorryFreeVacations, RoomOptionsAndThePostingRule) {
    struct Case {
        const char* what;
        std::string form;
        double total;  // 0: not posted
        bool booking;
    } cases[] = {
        {"nights of 5.00", Form("A", {{"1", "11.00"}}), 0, false},  // 11.00 / 1.1 = 10 for 2 nights
        {"nights of 5.01", Form("A", {{"1", "11.022"}}), 11.022, true},
        // A price without digits is passed over; read as 0 it would win and lose the hotel.
        {"a price without digits", Form("A", {{"1", "call"}, {"2", "300.00"}, {"3", "-"}}), 300, true},
        {"no hotel field", Form("A", {{"1", "300.00"}}, false), 300, false},
    };
    // The home page is not served here, so its request fails and the search must go on without a
    // cookie.
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/wf_bkGeneralInfo", "<html>" + c.form + "</html>");
        Search s;
        // A night must cost more than 5.00: 11.022 / 1.1 = 10.02, which is 5.01 a night and is
        // posted, while 11.00 gives exactly 5.00 and is not.
        EXPECT_EQ(SearchWorryFreeVacations(&s.ctx), c.total > 0 ? 1 : 0) << c.what;
        s.Collect();
        // No record, no page signal.
        EXPECT_EQ(s.ids.empty(), c.total == 0) << c.what;
        if (s.records.empty()) continue;
        EXPECT_NEAR(s.records[0]->dTotal, c.total, 1e-9) << c.what;
        EXPECT_EQ(s.records[0]->pszBooking.empty(), !c.booking) << c.what;
    }
}

TEST(WorryFreeVacations, TheSessionCookieFromTheHomePage) {
    struct Case {
        const char* home;
        const char* header;  // "" for none
    } cases[] = {
        {"Set-Cookie: A=1; path=/\r\n\r\nx", "Cookie: A=1"},
        {"Set-Cookie: A=1\r\nX-Other: 2; 3\r\n\r\nx", ""},  // its value ends with its line
        {"Set-Cookie: A=1", ""},
        {"no cookie; here", ""},
    };
    // A cookie counts only if a semicolon ends its value on the same line. In the second case the
    // first semicolon belongs to X-Other, so taking text up to it would carry a line break into
    // the request header.
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        if (*c.home) site.Serve("/", c.home);  // the empty home: the request fails
        site.Serve("/wf_bkGeneralInfo", "<html></html>");
        Search s;
        EXPECT_EQ(SearchWorryFreeVacations(&s.ctx), 0);
        const auto requests = site.Requests();
        // The search request goes out whatever the home page held, so there are two requests even
        // when no cookie was found.
        ASSERT_EQ(requests.size(), 2u) << c.home;
        std::string cookie;
        for (const std::string& h : requests[1].headers)
            if (h.rfind("Cookie:", 0) == 0) cookie = h;
        EXPECT_EQ(cookie, c.header) << c.home;
    }
}
