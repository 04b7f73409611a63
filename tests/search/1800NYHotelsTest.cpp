// The 1800NYHotels engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/TextUtil.h"
#include "search/SiteNames.h"
#include "tests/harness/EngineHarness.h"

// Runs the search on pages built from Hotel and Room, then checks its return value, the records
// posted, the order of messages and the request sent. A test serves a page from a FakeSite, makes
// a Search whose stay is two nights from 14 March 2009 unless told otherwise, calls the engine,
// and calls Collect before it reads records or ids. Tests that need just the return value or the
// request skip Collect. Unreadable pages must give a count of 0, and a page of 4 MB must be read
// within a time limit.
int Search1800NYHotels(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kMarker[] = "<tr><td width=\"15%\" valign=\"top\">";

std::string Room(std::initializer_list<const char*> prices, const char* link) {
    std::string r = "<tr><td><a href=# onclick=\"show(1);\" class=\"size8\">Room</a></td>";
    for (const char* p : prices) r += std::string("<td>$") + p + "</td>";
    if (link) r += std::string("<td><a href=https://www.1800nyhotels.test/book?") + link + ">Book</a></td>";
    return r + "</tr>\n";
}

// The name is padded with spaces that the expected records do not have. The street is the text
// between the first two line breaks.
std::string Hotel(const std::string& name, const std::string& rooms) {
    return std::string(kMarker) + "<img></td><td><b> " + name + " </b><br>12 W 44th St<br>New York<br><table><tr><td>Room Type</td></tr>\n" +
           rooms + "</table></td></tr>\n";
}

struct Search : rf::test::EngineRun {
    explicit Search(int nights = 2) : EngineRun(kSiteName1800NYHotels, 35, rf::test::TestStay{2009, 3, 14, nights, 2}) {
        // A fixed zone keeps any local-time date arithmetic the same on every machine; tzset makes
        // the C library take up the changed variable.
        setenv("TZ", "America/New_York", 1);
        tzset();
        ctx.szSearchKey = "New York";
        ctx.dTaxRate = 0.15;
        ctx.szCountry = "USA";
    }
};

}  // namespace

TEST(NYHotels1800, RoomsOfEachHotelExactRecords) {
    rf::test::FakeSite site;
    site.Serve("/cgi/Hotel.exe/HotelList",
               "<html><table>" + Hotel("Algonquin", Room({"199.00", "1,209.00"}, "a=1") + Room({"99", "99"}, "a=2")) +
                   Hotel("Roger Smith", Room({"150", "150"}, "b=1")) + "</table></html>");
    Search s;
    EXPECT_EQ(Search1800NYHotels(&s.ctx), 3);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "www.1800nyhotels.test");
    // The last day is the arrival day plus the nights, 14 + 2 = 16. Without a partner key the
    // account is 100200.
    EXPECT_EQ(requests[0].body,
              "ACCT=100200&BuyersId=&bid=N/AProfileId=&mid=N/A&City=New%20York&City2=&Month1=Mar&Day1=14&Month2=Mar"
              "&Day2=16&GuestCount=2&ChildrenCount=0");
    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Algonquin");
    EXPECT_EQ(a.szStreet, "12 W 44th St");
    EXPECT_EQ(a.szCity, "");
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{199.0, 1209.0}));
    // 199 + 1,209, so the comma is read as a thousands separator; the tax is then 211.20 and the
    // total 1,619.20.
    EXPECT_DOUBLE_EQ(a.dSubtotal, 1408.0);
    EXPECT_DOUBLE_EQ(a.dTaxes, 0.15 * 1408.0);
    EXPECT_DOUBLE_EQ(a.dTotal, 1.15 * 1408.0);
    EXPECT_EQ(a.BookingKind, 0);
    EXPECT_EQ(a.pszBooking, "https://www.1800nyhotels.test/book?a=1");
    EXPECT_EQ(s.records[1]->pszBooking, "https://www.1800nyhotels.test/book?a=2");
    EXPECT_EQ(s.records[1]->szHotelName, "Algonquin");
    EXPECT_EQ(s.records[2]->szHotelName, "Roger Smith");
    // The first-rate message comes once, right after the first record's own message.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE}));
}

TEST(NYHotels1800, DatesAcrossTheMonthAndThePartnersAccount) {
    rf::test::FakeSite site;
    site.Serve("/cgi/Hotel.exe/HotelList", "");
    Search s(3);
    s.ctx.nYear = 2004;
    s.ctx.nMonth = 3;
    s.ctx.nDay = 30;
    s.ctx.pszPartnerKey = "654321";
    EXPECT_EQ(Search1800NYHotels(&s.ctx), 0);
    const std::string body = site.Requests().at(0).body;
    EXPECT_EQ(body.rfind("ACCT=654321&", 0), 0u);
    // 30 March plus three nights is 2 April. The ampersand after 02 pins the day to exactly two
    // digits.
    EXPECT_NE(body.find("&Month1=Mar&Day1=30&Month2=Apr&Day2=02&"), std::string::npos);
}

TEST(NYHotels1800, NightsBeyondTheSeventhRepeatIt) {
    rf::test::FakeSite site;
    site.Serve("/cgi/Hotel.exe/HotelList", Hotel("Nine", Room({"100", "101", "102", "103", "104", "105", "106"}, "n=9")));
    Search s(9);
    EXPECT_EQ(Search1800NYHotels(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    // Seven prices stand for nine nights, so nights eight and nine take the seventh, 106: 721 + 2
    // * 106 = 933.
    EXPECT_EQ(s.records[0]->pNightlyRates,
              (std::vector<double>{100, 101, 102, 103, 104, 105, 106, 106, 106}));
    EXPECT_DOUBLE_EQ(s.records[0]->dSubtotal, 933.0);
}

TEST(NYHotels1800, PostingRuleAndRoomsThatEndTheirHotel) {
    rf::test::FakeSite site;
    // A night must cost more than 5.00: room e=1 is dropped at exactly 5.00, while e=2 passes at
    // 5.01. The third room has no link and is not posted, yet the hotel after it must still be
    // found.
    site.Serve("/cgi/Hotel.exe/HotelList",
               Hotel("Edge", Room({"5.00", "90"}, "e=1") + Room({"5.01", "90"}, "e=2") + Room({"90", "90"}, nullptr)) +
                   Hotel("Next", Room({"80", "80"}, "n=1")));
    Search s;
    EXPECT_EQ(Search1800NYHotels(&s.ctx), 2);
    s.Collect();
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.records[0]->pszBooking, "https://www.1800nyhotels.test/book?e=2");
    EXPECT_EQ(s.records[1]->szHotelName, "Next");
}

TEST(NYHotels1800, SiteMapMarkerFromTwoCharacters) {
    const std::string page = "<li><b>Listed</b><br>1 Main<br>>Room Type<" + Room({"70", "70"}, "l=1") +
                             Hotel("Marked", Room({"80", "80"}, "m=1"));
    // An empty separator leaves the built-in marker in force, which passes over the hotel written
    // as a list item. The first pair spells out its type because the loop's list takes its element
    // type from it.
    for (const auto& [separator, first] :
         {std::pair<std::string, std::string>{"", "Marked"}, {"<li>", "Listed"}}) {
        rf::test::FakeSite site;
        site.Serve("/cgi/Hotel.exe/HotelList", page);
        Search s;
        s.ctx.szSearchSeparator = separator;
        Search1800NYHotels(&s.ctx);
        s.Collect();
        ASSERT_FALSE(s.records.empty()) << separator;
        EXPECT_EQ(s.records[0]->szHotelName, first) << separator;
    }
}

TEST(NYHotels1800BadInput, DamagedPages) {
    const std::string full = Hotel("Alpha", Room({"60", "61"}, "a") + Room({"70", "71"}, "b")) +
                             Hotel("Beta", Room({"80", "81"}, "c"));
    // Cuts the page every five bytes, so that it ends inside tags, names and prices. The whole
    // page has three rooms, hence the upper bound.
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve("/cgi/Hotel.exe/HotelList", full.substr(0, n));
        Search s;
        const int count = Search1800NYHotels(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 3);
    }
    const std::string damaged[] = {
        "",
        kMarker,
        std::string(kMarker) + "<b>No end",                                       // a name without "</b>"
        std::string(kMarker) + "<b>Name</b> no line" + Room({"60", "60"}, "x"),  // no "<br>"
        std::string(kMarker) + "<b>Name</b><br>1 Main<br>" + Room({"60", "60"}, "x"),  // no "Room Type"
        Hotel("Name", Room({"60"}, "x")),                                         // a night without its price
        Hotel("Name", Room({"x", "y"}, "z")),                                     // prices without digits
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        site.Serve("/cgi/Hotel.exe/HotelList", page);
        Search s;
        EXPECT_EQ(Search1800NYHotels(&s.ctx), 0) << page;
    }
    // Nothing is served here, so the request itself fails; that too must end as a count of 0.
    rf::test::FakeSite failing;
    Search s;
    EXPECT_EQ(Search1800NYHotels(&s.ctx), 0);
    EXPECT_EQ(failing.RequestCount(), 3u);  // one request, its three attempts
}

TEST(NYHotels1800BadInput, HugePageInOnePass) {
    std::string page;
    int count = 0;
    for (; page.size() < 4 * 1024 * 1024; ++count) page += Hotel("Hotel " + FormatInt(count), Room({"60", "61"}, "x"));
    rf::test::FakeSite site;
    site.Serve("/cgi/Hotel.exe/HotelList", page);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Search1800NYHotels(&s.ctx), count);
    // The limit is meant to catch a search that goes back over the page for each hotel, whose time
    // would grow with the square of the page size.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
