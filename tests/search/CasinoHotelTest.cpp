// The casino group's booking engine (the " Direct" site's keys of the group's hotels) on
// hand-written pages of the booking engine.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/ConfFile.h"
#include "foundation/TextUtil.h"
#include "search/engines/DirectHotels.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;

namespace {

// Runs the casino group's hotel searches against a fake site that plays the booking engine's two
// steps: a GET that returns a calendar form, then a POST to the same path whose answer lists rooms
// and nightly prices. kCalendar and Room build the two pages, Serve puts them behind one path, and
// Search supplies the stay. A test sets up its pages before it calls an engine, and calls Collect
// before it reads records or message ids. Later tests send error pages, cancelled searches,
// truncated pages and pages of several megabytes along the same route.
const std::string kCalendar =
    "<form name=\"_ctl0\" method=\"post\">\n"
    "<input type=\"hidden\" name=\"__EVENTTARGET\" value=\"old\" />\n"
    "<input type=\"hidden\" name=\"__LASTFOCUS\" value=\"x\" />\n"
    "<input type=\"hidden\" name=\"__EventArgument\" value=\"\" />\n"
    "<input type=\"hidden\" name=\"__VIEWSTATE\" value=\"dDw+a/b=c&d\" />\n</form>";

// Each price follows two non-breaking spaces and a dollar sign, the same lead-in the hand-damaged
// pages repeat. An empty list gives a named room without any price.
std::string Room(const std::string& name, std::initializer_list<const char*> nights) {
    std::string r = "<tr><td><span id=\"rpt__ctl1_lblName\">" + name + "</span></td>";
    for (const char* n : nights) r += "<td>&nbsp;&nbsp;$" + std::string(n) + "</td>";
    return r + "</tr>\n";
}

// The booking engine at `path`: the calendar to a GET, `rooms` to the postback.
void Serve(rf::test::FakeSite& site, const std::string& path, const std::string& calendar, const std::string& rooms) {
    // Both pages are captured by copy, because callers pass temporaries that are gone by the time
    // an engine sends its requests.
    site.ServeWith(path, [calendar, rooms](const rf::test::FakeRequest& q) { return q.method == "GET" ? calendar : rooms; });
}

// The stay behind the expected numbers: two nights and three adults come back as cbNights=2 and
// cbGuests=3 in the postback, and the 0.1 rate gives the taxes. The arrival date is not set here,
// so March 14, 2009 comes from EngineRun.
struct Search : rf::test::EngineRun {
    Search() : EngineRun(" Direct", 22) {
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nNights = 2;
        ctx.nAdults = 3;
    }
};

// The part of the postback that does not depend on the page's hidden fields. It begins with an
// ampersand so that it can be appended to whatever fields were found. Control names are
// percent-encoded, %3A standing for a colon.
const char kCalendarPart[] =
    "&_ctl0%3AdchStep%3A_ctl0%3ACal%3AcbMonth=3&_ctl0%3AdchStep%3A_ctl0%3ACal%3AcbDay=14"
    "&_ctl0%3AdchStep%3A_ctl0%3ACal%3AcbYear=2009&_ctl0%3AdchStep%3A_ctl0%3ACal%3AcbNights=2"
    "&_ctl0%3AdchStep%3A_ctl0%3ACal%3AcbGuests=3&_ctl0%3AdchStep%3A_ctl0%3AtxtPromo="
    "&_ctl0%3AdchStepDC=%7E%2FHost_Hotel%2FHotel_Step1.ascx";

}  // namespace

TEST(CasinoHotel, PostbackOfTheCalendarExactRecords) {
    rf::test::FakeSite site;
    Serve(site, "/bookingengine.aspx?pid=001", kCalendar,
          "<table>" + Room("Grand King", {"1,049.00", "99.50"}) + Room("Grand Queen", {"89", "89"}) + "</table>");
    Search s;
    EXPECT_EQ(SearchMGMGrand(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Checked for both requests, since the postback must go to the same address, query included,
    // and with cookies on like the GET.
    for (const auto& q : requests) {
        EXPECT_EQ(q.host, "booking.casinogroup.test");
        EXPECT_EQ(q.port, 443);
        EXPECT_TRUE(q.secure);
        EXPECT_TRUE(q.useCookies);
        EXPECT_EQ(q.target, "/bookingengine.aspx?pid=001");
    }
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].method, "POST");
    // The form's old event target is replaced by the calendar's Next button, __LASTFOCUS is left
    // out, and the empty __EventArgument is still sent. The view state must be encoded: its plus,
    // slash, equals sign and ampersand become %2B, %2F, %3D and %26, or the form body would be
    // split or changed when decoded.
    EXPECT_EQ(requests[1].body, "__EVENTTARGET=_ctl0%24dchStep%24_ctl0%24Cal%24btnCalNext&__EventArgument="
                                "&__VIEWSTATE=dDw%2Ba%2Fb%3Dc%26d" + std::string(kCalendarPart));

    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& king = *s.records[0];
    EXPECT_EQ(king.szHotelName, "MGM Grand");
    EXPECT_EQ(king.szRoomType, "Grand King");
    EXPECT_EQ(king.szState, "n/a");
    EXPECT_EQ(king.szCountry, "USA");
    EXPECT_EQ(king.nTravelSiteID, 22);
    EXPECT_EQ(king.pNightlyRates, (std::vector<double>{1049.0, 99.5}));  // the thousands comma read
    // 1049.00 + 99.50 = 1148.50; a tenth of that is 114.85 tax, which makes the total 1263.35.
    EXPECT_DOUBLE_EQ(king.dSubtotal, 1148.5);
    EXPECT_DOUBLE_EQ(king.dTaxes, 114.85);
    EXPECT_DOUBLE_EQ(king.dTotal, 1263.35);
    EXPECT_EQ(king.BookingKind, 1);
    // The ampersand stays written as an entity because the address is placed inside HTML
    // attributes, once in the refresh tag and once in the link.
    const std::string click = "http://click.casinogroup-ads.test/MGM/go/yxgfsuzg7787484048ohd/direct/01/?kbid=415263&amp;m=586";
    EXPECT_EQ(king.pszBooking,
              "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"1; URL='" + click +
                  "'\">\r\n</head>\r\n<body>\r\n\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the "
                  "<b><u>MGM Grand</u></b> website to complete your reservation.<BR><BR>Please wait...</font><br><br>"
                  "\r\nIf the reservation page doesn't load within 30 seconds, <a href=\"" + click +
                  "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>");
    EXPECT_EQ(s.records[1]->szRoomType, "Grand Queen");
    // The first-rate message comes once, right after the first room's own message; the second room
    // adds only its rate.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE}));
}

TEST(CasinoHotel, PostingRuleAtItsEdge) {
    rf::test::FakeSite site;
    // A single unusable night drops the whole room, even beside a 90 night: 5.00 fails and 5.01
    // passes, so a price must be above 5. The last room stands outside any table and has one price
    // for two nights, so it fails too.
    Serve(site, "/bookingengine.aspx?pid=160", kCalendar,
          Room("Five", {"5.00", "90"}) + Room("Five01", {"5.01", "90"}) + Room("NoPrices", {}) +
              Room("NoDigits", {"-", "90"}) + "<span id=\"a_lblName\">Short</span>&nbsp;&nbsp;$90<br>");
    Search s;
    EXPECT_EQ(SearchMirage(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->szRoomType, "Five01");

    // Three nights with two prices: the third night stays 0, so the room is not posted.
    rf::test::FakeSite three;
    Serve(three, "/bookingengine.aspx?pid=160", kCalendar, Room("TwoOfThree", {"90", "90"}));
    Search t;
    t.ctx.nNights = 3;
    EXPECT_EQ(SearchMirage(&t.ctx), 0);
}

TEST(CasinoHotel, EachHotelsPathAndTrackingSettings) {
    struct Case {
        int (*engine)(SiteSearchContext*);
        const char *path, *name, *tracking;
    };
    // The three hotels with built-in tracking values come first and expect kbid=415263. Beau
    // Rivage must stay last, because its run changes the affiliate id that the others would then
    // pick up.
    const Case cases[] = {
        {SearchCircusCircus, "/bookingengine.aspx?host=hotel&pid=CCC", "Circus Circus",
         "/MGM/go/svnadbwo3174825623umc/direct/01/?kbid=415263&amp;m=454"},
        {SearchCircusCircusReno, "/bookingengine.aspx?pid=CCR", "Circus Circus Reno",
         "/MGM/go/tvwariku7264208041niu/direct/01/?kbid=415263&amp;m=1261"},
        {SearchGoldStrikeMississippi, "/bookingengine.aspx?pid=GST", "Gold Strike Tunica",
         "/MGM/go/uinwvjfy1301179100yzp/direct/01/?kbid=415263&amp;m=1289"},
        {SearchBeauRivage, "/bookingengine.aspx?pid=180", "Beau Rivage", "/MGM/go/AFFCODE/direct/01/?kbid=999999&amp;m=77"},
    };
    // A page without an event target: the postback holds the fields found and the calendar part.
    const std::string calendar = "<input type=\"hidden\" name=\"__VIEWSTATE\" value=\"v1\" />";
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        Serve(site, c.path, calendar, Room("Room", {"80", "81"}));
        Search s;
        // The settings have to be in place before the engine runs, as they end up in the booking
        // link it builds.
        if (c.engine == SearchBeauRivage) {  // the hotel's values and the affiliate id are settings
            Settings().Set("CasinoHotel.AffiliateId", "999999");
            Settings().Set("CasinoHotel.BeauRivageCode", "AFFCODE");
            Settings().Set("CasinoHotel.BeauRivageM", "77");
        }
        EXPECT_EQ(c.engine(&s.ctx), 1) << c.name;
        s.Collect();
        ASSERT_EQ(site.RequestCount(), 2u) << c.name;
        EXPECT_EQ(site.Requests()[1].target, c.path);
        // With no event target on the page none is made up: the body goes straight from the view
        // state to the calendar part.
        EXPECT_EQ(site.Requests()[1].body, "__VIEWSTATE=v1" + std::string(kCalendarPart));
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0]->szHotelName, c.name);
        // Only the path and query are compared, as the link sits inside a whole redirect page.
        EXPECT_NE(s.records[0]->pszBooking.find(c.tracking), std::string::npos) << c.name;
    }
}

TEST(CasinoHotel, ErrorPagesFailuresAndCancel) {
    {  // "Error" on the calendar page: no postback
        rf::test::FakeSite site;
        // The word occurs only inside an element's id, with no visible message, and that is enough
        // to stop the search after the GET.
        Serve(site, "/bookingengine.aspx?pid=190", kCalendar + "<span id=\"lblError\"></span>", Room("R", {"80", "80"}));
        Search s;
        EXPECT_EQ(SearchBellagio(&s.ctx), 0);
        EXPECT_EQ(site.RequestCount(), 1u);
    }
    {  // "Error" on the result
        rf::test::FakeSite site;
        // The room would be posted by its prices alone, so the count of 0 shows that the error
        // text discards the whole result.
        Serve(site, "/bookingengine.aspx?pid=190", kCalendar, Room("R", {"80", "80"}) + "Error");
        Search s;
        EXPECT_EQ(SearchBellagio(&s.ctx), 0);
    }
    {  // nothing answers
        rf::test::FakeSite site;
        Search s;
        EXPECT_EQ(SearchLuxor(&s.ctx), 0);
        // With no page served, the engine ends with 0 after three requests rather than one.
        EXPECT_EQ(site.RequestCount(), 3u);
    }
    {  // cancelled before: nothing sent; cancelled during the postback: nothing posted
        rf::test::FakeSite site;
        Serve(site, "/bookingengine.aspx?pid=lux", kCalendar, Room("R", {"80", "80"}));
        Search s;
        s.ctx.bCancel = 1;
        EXPECT_EQ(SearchLuxor(&s.ctx), 0);
        EXPECT_EQ(site.RequestCount(), 0u);
        Search t;
        // Sets the flag while the postback is under way, so the GET has already succeeded and the
        // engine must check for cancelling again before it posts rooms.
        site.onRequest = [&](const rf::test::FakeRequest& q) {
            if (q.method == "POST") t.ctx.bCancel = 1;
        };
        EXPECT_EQ(SearchLuxor(&t.ctx), 0);
        t.Collect();
        EXPECT_TRUE(t.ids.empty());
    }
}

TEST(CasinoHotelBadInput, DamagedPages) {
    const std::string full = Room("Alpha", {"60", "61"}) + Room("Beta", {"70", "71"});
    // Cuts the 215-byte room page at every fourth byte, up to 212. The same n cuts the 270-byte
    // calendar, which must stay longer than the last n because substr throws for a start or page
    // it cannot hold only when the start is out of range, not the length.
    for (std::size_t n = 0; n < full.size(); n += 4) {
        // Each cut is tried with an equally cut calendar and with a whole one, so that damage to
        // the second page is also met after a normal first step.
        for (const std::string& calendar : {kCalendar.substr(0, n), kCalendar}) {
            rf::test::FakeSite site;
            Serve(site, "/bookingengine.aspx?pid=mbh", calendar, full.substr(0, n));
            Search s;
            const int count = SearchMandalayBay(&s.ctx);
            EXPECT_GE(count, 0);
            EXPECT_LE(count, 2);
        }
    }
    // The entry with the explicit length 12 needs it: the marker is 10 characters, then a NUL and
    // a '<', and a plain literal would end at the NUL.
    const std::string damaged[] = {
        "",
        "_lblName\">",                                  // a marker and nothing else
        "_lblName\">No end&nbsp;&nbsp;$60",              // no '<' anywhere
        "_lblName\">A</span>&nbsp;&nbsp;$x<&nbsp;&nbsp;$", // prices without digits
        std::string("_lblName\">\0<", 12) + "&nbsp;&nbsp;$60<&nbsp;&nbsp;$<",
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        // The calendar breaks off inside a field's name, yet the postback is still expected, hence
        // two requests for each page.
        Serve(site, "/bookingengine.aspx?pid=mch", "<input type=\"hidden\" name=\"__VIEWSTATE", page);
        Search s;
        EXPECT_EQ(SearchMonteCarlo(&s.ctx), 0);
        EXPECT_EQ(site.RequestCount(), 2u);
    }
}

TEST(CasinoHotelBadInput, HugePagesInOnePass) {
    std::string rooms, hidden;
    int count = 0;
    // The counter goes up once for each room added, so it ends as the exact number of rooms the
    // engine must post from 4 MB of page.
    for (; rooms.size() < 4 * 1024 * 1024; ++count) rooms += Room("Room " + FormatInt(count), {"60", "61"});
    // Hidden fields without values, each of which would otherwise look for one to the page's end.
    for (int i = 0; i < 100000; ++i) hidden += "<input type=\"hidden\" name=\"__VIEWSTATE\" >";
    rf::test::FakeSite site;
    Serve(site, "/bookingengine.aspx?pid=EXC", hidden, rooms);
    Search s;
    // The clock starts after the pages are built. The hidden fields take 41 bytes each, 4.1 MB in
    // all; searching from each one to the end would read about 200 billion bytes, far beyond the
    // three seconds allowed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchExcalibur(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
