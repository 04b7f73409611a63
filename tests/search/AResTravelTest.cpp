// The AResTravel engine on hand-written pages of the site: its hotel list, map pages and cart.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Runs the search against a site of linked pages: a hotel list that may lead to a next page, a map
// page that gives each hotel's address, and a cart post for each room whose reply holds the
// reservation address. FakeAResTravel serves them and Search prepares three nights from 14 March
// 2009, with a proxy. The main test checks the five records and the ten requests in order; the
// others change one page or reply, cancel midway, or read the debug log. Throughout, a missing
// map, cart or price must leave a gap in the record rather than lose the room.
int SearchAResTravel(SiteSearchContext* ctx);

using namespace rf;

namespace {

// A room's cart form: its id and twelve fields f1..f12 = <id>-1..<id>-12.
std::string Cart(const std::string& id) {
    // The values repeat the room's id, so a post built from another room's form would show at once
    // in the body.
    std::string f = "<form method=\"post\" action=\"/342_cart-update.html\" id=\"" + id + "\">";
    for (int i = 1; i <= 12; ++i)
        f += "<input type=\"hidden\" name=\"f" + FormatInt(i) + "\" value=\"" + id + "-" + FormatInt(i) + "\">";
    return f + "</form>";
}
// The body the search must post for Cart(id): the form's id first, then its fields in page order,
// such as id=C5&f1=C5-1 and so on up to f12=C5-12.
std::string CartBody(const std::string& id) {
    std::string b = "id=" + id;
    for (int i = 1; i <= 12; ++i) b += "&f" + FormatInt(i) + "=" + id + "-" + FormatInt(i);
    return b;
}

// The number in the link also names the map page: hotel-info_77 leads to /342_map_77.html.
std::string HotelHead(const std::string& id, const std::string& name) {
    return "<h2 class=\"hotel-header\"><a href=\"http://www.arestravel.test/342_hotel-info_" + id + ".html\">" + name +
           "</a></h2>\n";
}

// Page 1: a hotel of the "Room Description" layout ("Room" stands earlier in its block) with two rooms,
// the first showing two prices for three nights, the second written as a link in capitals; a hotel of
// the older "Room" layout whose first room shows no price of its own.
const std::string kPage1 =
    "<html><body>\n" + HotelHead("77", "Smith&#039;s Inn &amp; Suites ") +
    "<table><tr><th>Room</th><th>Room Description</th></tr>\n"
    "<tr><td class=\"desc\">DOUBLE QUEEN &amp; SOFA</td><td>$100.00</td><td>$110.00</td><td>" + Cart("C77-1") +
    "</td></tr>\n<tr><td class=\"desc\"><A HREF=\"/room?x=1\">Deluxe King</A></td><td>$1,200.00</td><td>$1,250.50</td>"
    "<td>$1,300.00</td><td>" + Cart("C77-2") + "</td></tr></table>\n" + HotelHead("88", "Plain Motel") +
    "<table><tr><th>Room</th></tr>\n<tr><td class=\"first\">economy</td><td>Sold out</td><td>" + Cart("C88-1") +
    "</td></tr>\n<tr><td class=\"first\">king</td><td>$80.00</td><td>$5.00</td><td>$5.01</td><td>" + Cart("C88-2") +
    "</td></tr></table>\n<p>Page 1 of 2 <a href=\"/342_hotel-list.html?pg=2&s=W\">Next &gt;</a></p></body></html>\n";
const std::string kPage2 = "<html><body>\n" + HotelHead("99", "Last Lodge") +
                           "<table><tr><th>Room Description</th></tr>\n<tr><td class=\"desc\">suite</td><td>$90.00</td>"
                           "<td>$91.00</td><td>$92.00</td><td>" + Cart("C99-1") + "</td></tr></table>\n</body></html>\n";

// Written with a plain space in the location, whereas the request is sent with %20. The repeat
// test uses it as a next link, so the search must see the two as the same page.
constexpr char kListPath[] =
    "/342_hotel-list.html?sortBy=&locationSearch=&checkInDate=03/14/2009&locationID=LAS 1&checkOutDate=03/17/2009"
    "&numberOfRooms=1&numberOfAdults=2&numberOfChildren=1&hotelName=";

// The site from memory: the list pages, the maps and a cart that leads to each room's reservation
// (or, withCart false, a cart that does not answer).
struct FakeAResTravel : rf::test::FakeSite {
    std::string page1 = kPage1, page2 = kPage2;
    // ID is a placeholder that the cart handler fills with the id of the room posted, so each room
    // gets a reservation address of its own.
    std::string cartReply = "<script>location.replace(\"http://www.arestravel.test/342_reservation.html?c=ID&x=1\")";
    explicit FakeAResTravel(bool withCart = true) {
        // The handlers read page1 and page2 when they are asked, so a test can change them after
        // construction. They hold this object's address, so it must not be copied or moved.
        ServeWith("/342_hotel-list.html?sortBy=", [this](const rf::test::FakeRequest&) { return page1; });
        ServeWith("/342_hotel-list.html?pg=2", [this](const rf::test::FakeRequest&) { return page2; });
        Serve("/342_map_77.html", "<td><strong>Smith's</strong><br>  1 Main St &amp; 2nd &#039;A&#039; <br>"
                                  "Springfield , IL 62701</td>");
        // A map page with a name but no address: the hotel's street and city must stay empty.
        Serve("/342_map_88.html", "<td><strong>Plain</strong>no address here");
        // Covers the other hotels, such as 99, with an empty map.
        Serve("/342_map_", "");
        if (!withCart) return;
        ServeWith("/342_cart-update.html", [this](const rf::test::FakeRequest& r) {
            std::string reply = cartReply;
            // The body opens with id=, so the id starts at 3 and ends before the first ampersand:
            // in id=C77-1&f1=... the ampersand is at 8, which leaves five characters, C77-1.
            ReplaceAll(reply, "ID", r.body.substr(3, r.body.find('&') - 3));
            return reply;
        });
    }
};

struct Search : rf::test::EngineRun {
    explicit Search(int nights = 3) : EngineRun("AResTravel", 33, rf::test::TestStay{2009, 3, 14, nights, 2}) {
        // Date arithmetic in local time must not depend on the machine; tzset makes the C library
        // use the zone just set.
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.szSearchKey = "LAS 1";
        ctx.nChildren = 1;
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.bUseProxy = 1;
        ctx.szProxyHost = "proxy.test";
        ctx.nProxyPort = 3128;
    }
};

// The address appears twice, in the refresh after two seconds and in the link for a page that does
// not load. It must be passed in with its ampersands already escaped.
std::string BookingPage(const std::string& url) {
    return "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"2; URL='" + url +
           "'\">\r\n</head>\r\n<body>\r\n\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the "
           "<b><u>AResTravel</u></b> website to complete your reservation.<BR><BR>Please wait...</font><br><br>\r\n"
           "If the reservation page doesn't load within 30 seconds, <a href=\"" + url +
           "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>";
}

}  // namespace

TEST(AResTravel, TwoPagesOfHotelsWithTheirMapsAndCarts) {
    FakeAResTravel site;
    Search s;
    EXPECT_EQ(SearchAResTravel(&s.ctx), 5);
    s.Collect();
    // No page-done message is expected from this engine, even though it reads two pages.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_HOTEL_RATE, WM_HOTEL_RATE}));
    ASSERT_EQ(s.records.size(), 5u);

    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Smith's Inn & Suites ");  // not trimmed
    EXPECT_EQ(a.szStreet, "1 Main St and 2nd 'A'");
    EXPECT_EQ(a.szCity, "Springfield");
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.szCountry, "USA");
    EXPECT_TRUE(a.szZip.empty());
    EXPECT_EQ(a.nTravelSiteID, 33);
    EXPECT_EQ(a.szRoomType, "Double Queen And Sofa");
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{100.0, 110.0, 110.0}));  // the last price for the third night
    // 100 + 110 + 110 = 320, and the 10% rate adds 32.
    EXPECT_DOUBLE_EQ(a.dSubtotal, 320.0);
    EXPECT_DOUBLE_EQ(a.dTaxes, 32.0);
    EXPECT_DOUBLE_EQ(a.dTotal, 352.0);
    EXPECT_EQ(a.BookingKind, 1);
    // The cart's reply has a bare ampersand before x=1, which must be escaped because the address
    // goes into HTML.
    EXPECT_EQ(a.pszBooking, BookingPage("http://www.arestravel.test/342_reservation.html?c=C77-1&amp;x=1"));

    const HOTEL_ROOM_INFO& b = *s.records[1];
    EXPECT_EQ(b.szRoomType, "Deluxe King");  // the text of the link
    EXPECT_EQ(b.pNightlyRates, (std::vector<double>{1200.0, 1250.5, 1300.0}));

    // A room without a price of its own has none: it takes neither the next room's price nor the
    // last one read; it is posted all the same, unpriced.
    const HOTEL_ROOM_INFO& c = *s.records[2];
    EXPECT_EQ(c.szHotelName, "Plain Motel");
    EXPECT_TRUE(c.szStreet.empty());
    EXPECT_TRUE(c.szCity.empty());
    EXPECT_EQ(c.szRoomType, "Economy");
    // One zero for each night, so the list still has the length of the stay.
    EXPECT_EQ(c.pNightlyRates, (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_DOUBLE_EQ(c.dTotal, 0.0);
    EXPECT_NE(c.pszBooking.find("c=C88-1&amp;"), std::string::npos);  // its own cart

    // No test of the nights: a night of 5.00 is posted.
    EXPECT_EQ(s.records[3]->pNightlyRates, (std::vector<double>{80.0, 5.0, 5.01}));
    EXPECT_EQ(s.records[4]->szHotelName, "Last Lodge");

    const auto rq = site.Requests();
    // Two list pages, three maps and five carts. Each hotel's map comes before its rooms' carts,
    // and the next list page comes after all the rooms of the first.
    ASSERT_EQ(rq.size(), 10u);
    EXPECT_EQ(rq[0].method, "GET");
    EXPECT_EQ(rq[0].host, "www.arestravel.test");
    EXPECT_EQ(rq[0].target, "/342_hotel-list.html?sortBy=&locationSearch=&checkInDate=03/14/2009&locationID=LAS%201"
                            "&checkOutDate=03/17/2009&numberOfRooms=1&numberOfAdults=2&numberOfChildren=1&hotelName=");
    EXPECT_EQ(rq[0].port, 80);
    EXPECT_FALSE(rq[0].http11);
    EXPECT_EQ(rq[0].proxy, "proxy.test:3128");
    EXPECT_EQ(rq[1].target, "/342_map_77.html?prod=hotel&w=400&h=300");
    EXPECT_EQ(rq[1].proxy, "");  // the map pages go direct
    EXPECT_EQ(rq[2].method, "POST");
    EXPECT_EQ(rq[2].target, "/342_cart-update.html");
    EXPECT_EQ(rq[2].body, CartBody("C77-1"));
    EXPECT_EQ(rq[2].proxy, "proxy.test:3128");
    EXPECT_EQ(rq[3].body, CartBody("C77-2"));
    EXPECT_EQ(rq[4].target, "/342_map_88.html?prod=hotel&w=400&h=300");
    EXPECT_EQ(rq[5].body, CartBody("C88-1"));
    EXPECT_EQ(rq[6].body, CartBody("C88-2"));
    EXPECT_EQ(rq[7].target, "/342_hotel-list.html?pg=2&s=W");
    EXPECT_EQ(rq[8].target, "/342_map_99.html?prod=hotel&w=400&h=300");
    EXPECT_EQ(rq[9].body, CartBody("C99-1"));
}

TEST(AResTravel, RoomsWithoutAReservationAddressCarryNoBookingPage) {
    struct Case {
        const char* what;
        std::string reply;
    } cases[] = {
        {"no script", "<html>The cart is empty</html>"},
        {"a script that is no web address", "location.replace(\"javascript:alert(document.cookie)\")"},
        {"an address without its end", "location.replace(\"http://www.arestravel.test/res"},
    };
    for (const Case& c : cases) {
        FakeAResTravel site;
        site.cartReply = c.reply;
        // Takes page 2's hotel away, which leaves the four rooms of page 1.
        site.page2 = "<html></html>";
        Search s;
        EXPECT_EQ(SearchAResTravel(&s.ctx), 4) << c.what;
        s.Collect();
        // An unusable cart reply costs a room its booking page but not its place: the count above
        // stays at four.
        for (const auto& r : s.records) EXPECT_TRUE(r->pszBooking.empty()) << c.what;
    }
    // Here the cart address is not served at all, so the post itself fails. The prices were read
    // from the list page and must be kept.
    FakeAResTravel failing(false);  // the cart does not answer
    failing.page2 = "<html></html>";
    Search s;
    EXPECT_EQ(SearchAResTravel(&s.ctx), 4);
    s.Collect();
    EXPECT_TRUE(s.records[0]->pszBooking.empty());
    EXPECT_DOUBLE_EQ(s.records[0]->dSubtotal, 320.0);
}

TEST(AResTravel, SiteMapMarkerAndTheNextPageThatRepeats) {
    FakeAResTravel site;
    // The built-in marker stands after the hotel's link on purpose: a search that still used it
    // would start past the name and find no hotel.
    site.page1 = "<div class=hotel><a href=\"http://www.arestravel.test/342_hotel-info_5.html\">Marked Inn</a>"
                 "<h2 class=\"hotel-header\">Room Description<td class=\"desc\">twin</td>$60.00<br>" +
                 Cart("C5") + "<a href=\"" + std::string(kListPath) + "\">Next</a>";
    Search s;
    s.ctx.szSearchSeparator = "<div class=hotel>";  // the site map's marker; the built-in one is ignored
    EXPECT_EQ(SearchAResTravel(&s.ctx), 1);  // the page's "Next" is the page itself: it is read once
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->szHotelName, "Marked Inn");
    // One price shown for three nights is used for all three.
    EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{60.0, 60.0, 60.0}));
    // The list, one map and one cart; a second reading of the list would add to this.
    EXPECT_EQ(site.RequestCount(), 3u);
}

TEST(AResTravel, CancelStopsAtTheNextRequest) {
    FakeAResTravel site;
    Search s;
    // The flag is raised while the first room's cart is being asked for, after the list and the
    // map. The room is posted only after its cart, so nothing may come out, and no fourth request
    // may follow.
    site.onRequest = [&](const rf::test::FakeRequest& r) {
        if (r.target == "/342_cart-update.html") s.ctx.bCancel = 1;
    };
    EXPECT_EQ(SearchAResTravel(&s.ctx), 0);
    s.Collect();
    EXPECT_TRUE(s.ids.empty());
    EXPECT_EQ(site.RequestCount(), 3u);
}

TEST(AResTravel, DebugLogOfTheListPagesOnly) {
    FakeAResTravel site;
    Search s;
    const std::string folder = s.UseDataFolder();
    // The search id becomes part of the log's file name, and both globals must be set before the
    // search runs.
    g_nSearchID = 12;
    g_bDebugAResTravel = 1;
    SearchAResTravel(&s.ctx);
    const std::string log = ReadFileText(folder + "AresTravelDebug-12.dbg");
    const std::string separator = "\r\n\r\n<!-- AResTravel Debug Separator for Roomfinch -->\r\n\r\n";
    EXPECT_EQ(log.rfind(separator, 0), 0u);
    // The response's status line follows the separator directly, so the headers are logged along
    // with the page.
    EXPECT_NE(log.find(separator + "HTTP/1."), std::string::npos);
    EXPECT_EQ(log.find("location.replace"), std::string::npos);  // no cart reply
    EXPECT_EQ(log.find("Springfield"), std::string::npos);       // no map page
    std::size_t entries = 0;
    // Moves on by one character after each match, so every separator is counted once.
    for (std::size_t p = log.find(separator); p != std::string::npos; p = log.find(separator, p + 1)) ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST(AResTravelBadInput, DamagedPagesPostWhatTheyCanAndEnd) {
    struct Case {
        const char* what;
        std::string page;
        // Rooms expected. A room whose price or cart is broken is still posted, but one without a
        // hotel name, a room heading or a complete description is not.
        int count;
    } cases[] = {
        {"empty", "", 0},
        {"a marker alone", "<h2 class=\"hotel-header\">", 0},
        {"no hotel-info link", "<h2 class=\"hotel-header\">Room Description class=\"desc\">x</td>$5<", 0},
        {"a name without its end", "<h2 class=\"hotel-header\"><a href=\"http://www.arestravel.test/342_hotel-info_1.html\">A", 0},
        {"no room heading", HotelHead("1", "A") + "<td class=\"desc\">x</td>$50.00<", 0},
        {"a room marker without '>'", HotelHead("1", "A") + "Room Description class=\"desc", 0},
        {"a description without its end", HotelHead("1", "A") + "Room Description class=\"desc\">x", 0},
        {"a price without '<'", HotelHead("1", "A") + "Room Description class=\"desc\">x</td>$50.00", 1},
        {"a price without digits", HotelHead("1", "A") + "Room Description class=\"desc\">x</td>$abc<td>", 1},
        {"a cart without its fields", HotelHead("1", "A") + "Room Description class=\"desc\">x</td>$5<id=\"C\">", 1},
        {"Next without a link", "<p>Next</p>", 0},
        {"Next after a link without its end", "<a href=\"/342_x>Next", 0},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/342_hotel-list.html", c.page);
        site.Serve("/342_cart-update.html", "");
        site.Serve("/342_map_", "");
        Search s(2);
        EXPECT_EQ(SearchAResTravel(&s.ctx), c.count) << c.what;
        // Keeps a broken next link or cart from setting off a run of requests.
        EXPECT_LE(site.RequestCount(), 4u) << c.what;
    }

    // Pages cut every few bytes.
    for (std::size_t n = 0; n < kPage1.size(); n += 7) {
        FakeAResTravel site;
        site.page1 = kPage1.substr(0, n);
        Search s;
        const int count = SearchAResTravel(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 5);  // the four rooms, and the next page's once its link is whole
        s.Collect();
        // Whatever the cut took away, each record posted must have a rate for each of the three
        // nights.
        for (const auto& r : s.records) EXPECT_EQ(r->pNightlyRates.size(), 3u);
    }
}

TEST(AResTravelBadInput, LargePageWithoutCartsInTime) {
    std::string page;
    int rooms = 0;
    while (page.size() < 4 * 1024 * 1024) {
        // The hotel's number is the count of rooms so far, so the ids run 0, 20, 40 and stay
        // distinct.
        page += HotelHead(FormatInt(rooms), "Hotel " + FormatInt(rooms)) + "<tr><th>Room Description</th></tr>";
        // The rooms have no cart form, so the time measured goes to reading the page and to one
        // empty map for each hotel.
        for (int i = 0; i < 20; ++i, ++rooms) page += "<tr><td class=\"desc\">room</td><td>$99.00</td></tr>\n";
    }
    rf::test::FakeSite site;
    site.Serve("/342_hotel-list.html", page);
    site.Serve("/342_map_", "");
    Search s(1);
    const auto start = std::chrono::steady_clock::now();
    // The return value counts rooms, not hotels: 20 for each heading written.
    EXPECT_EQ(SearchAResTravel(&s.ctx), rooms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
