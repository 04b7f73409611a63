// The HotelKingdom engine on hand-written results pages of the site.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/ConfFile.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Declared by hand ahead of the using directive, so it names a function at global scope. If the
// engine's parameters change, this line has to follow, or the program no longer links.
int SearchHotelKingdom(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kPath[] = "/robotsearchresults.asp";

// The engine reads offer lines after "<pre>", so lines without this wrapper would give no records.
std::string Page(const std::string& lines) { return "<html><body>\n<pre>\n" + lines + "</pre>\n</body></html>\n"; }

// Two nights from March 31 cross the end of a month, so the engine has to work out April 2 as the
// departure and cannot just add to the day.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("HotelKingdom", 25, rf::test::TestStay{2009, 3, 31, 2, 2}) {
        // A fixed zone keeps the date arithmetic independent of the machine; tzset makes the C
        // library take up the changed variable.
        setenv("TZ", "America/New_York", 1);
        tzset();
        ctx.szSearchKey = "Las Vegas";
        ctx.nChildren = 1;
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
    }
};

}  // namespace

// An offer is one line of fields split by "|": hotel id, name, street, city, state, zip, room type
// id, room type, then one field a night. The first line has blanks around its fields, entities and
// a thousands comma, the second has empty fields, and the third has free nights.
TEST(HotelKingdom, OfferLinesExactRecordsAndTheRequest) {
    rf::test::FakeSite site;
    site.Serve(kPath, Page(" 1001 | Rose &amp; Palm | 3570 Blvd S & Main | Las Vegas | NV | 89109 | 77 | Deluxe King |"
                           " $89.00 | $1,099.00 \n"
                           "1002|Empty Fields|1 Main St|Las Vegas|||78|Queen|$100|$100\n"
                           "1003|Free|2 Main St|Las Vegas|NV|89101|79|Promo|F|F\n"));
    Search s;
    EXPECT_EQ(SearchHotelKingdom(&s.ctx), 3);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].host, "www.hotelkingdom.test");
    EXPECT_EQ(requests[0].port, 80);
    EXPECT_FALSE(requests[0].http11);
    EXPECT_EQ(requests[0].target,
              "/robotsearchresults.asp?referralID=1&year_start=2009&month_start=3&day_start=31&year_end=2009"
              "&month_end=4&day_end=2&city=Las+Vegas");
    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Rose & Palm");
    // An ampersand in a street becomes "and", while the one in the hotel name is kept as a
    // character.
    EXPECT_EQ(a.szStreet, "3570 Blvd S and Main");
    EXPECT_EQ(a.szCity, "Las Vegas");
    EXPECT_EQ(a.szState, "NV");
    EXPECT_EQ(a.szZip, "89109");
    EXPECT_EQ(a.szRoomType, "Deluxe King");
    EXPECT_EQ(a.szCountry, "USA");
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{89, 1099}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 1188.0);
    // The context's rate applies unchanged here, without HotelDiscounts' addition: 0.1 * 1188 =
    // 118.8.
    EXPECT_DOUBLE_EQ(a.dTaxes, 118.8);
    EXPECT_DOUBLE_EQ(a.dTotal, 1306.8);
    EXPECT_EQ(a.BookingKind, 1);
    // Field 1 of the line becomes hotelid and field 7 roomtypeid. The address stands inside HTML
    // attributes, hence &amp; between its parameters.
    const std::string url =
        "https://www.hotelkingdom.test/book.aspx?chkin=3/31/2009&amp;chkout=4/2/2009&amp;adults=2&amp;children=1"
        "&amp;hotelid=1001&amp;roomtypeid=77&amp;referralID=1";
    EXPECT_EQ(a.pszBooking,
              "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"2; URL='" + url + "'\">\r\n</head>\r\n<body>\r\n"
              "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>HotelKindgom</u></b> website to "
              "complete your reservation.<BR><BR>Please wait...</font><br><br>\r\n"
              "If the reservation page doesn't load within 30 seconds, <a href=\"" + url + "\">click here</a>.\r\n"
              "</CENTER>\n</BODY>\n</HTML>");
    EXPECT_EQ(s.records[1]->szState, "n/a");  // two empty fields in a row
    EXPECT_EQ(s.records[1]->szZip, "n/a");
    EXPECT_EQ(s.records[1]->szRoomType, "Queen");
    EXPECT_DOUBLE_EQ(s.records[2]->dTotal, 0.0);  // free nights are posted too
    // The first-rate message follows the first record here, the reverse of HotelDiscounts, and no
    // page-done message is sent.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE}));
}

// One bad night refuses the whole line: "$60|X" posts nothing although its first night is good.
// "F" counts as a night at 0, so "F|$60" posts with a subtotal of 60, but "$0" is refused.
TEST(HotelKingdom, NightFields) {
    struct Case {
        const char* nights;
        bool posted;
        double subtotal;
    };
    const Case cases[] = {
        {"$5.00|$60", true, 65},  // no lower bound a night
        {"F|$60", true, 60},
        {"$60|F", true, 60},
        {"$0|$60", false, 0},      // a price of 0
        {"$abc|$60", false, 0},    // a price without digits
        {"60|$60", false, 0},      // neither "$" nor "F"
        {"$60|X", false, 0},
        {"$60", false, 0},         // a night missing
        {"$60|$70|$80", true, 130},  // the last night takes the rest of the line: "$70|$80" reads 70
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPath, Page(std::string("1|Hotel|1 Main|Las Vegas|NV|89109|7|Room|") + c.nights + "\n"));
        Search s;
        EXPECT_EQ(SearchHotelKingdom(&s.ctx), c.posted ? 1 : 0) << c.nights;
        s.Collect();
        if (c.posted) {
            EXPECT_DOUBLE_EQ(s.records.at(0)->dSubtotal, c.subtotal) << c.nights;
        }
    }
}

TEST(HotelKingdom, ReferralIdIsASetting) {
    rf::test::FakeSite site;
    site.Serve(kPath, Page("1|Hotel|1 Main|Las Vegas|NV|89109|7|Room|$60|$60\n"));
    Search s;
    // Set before the search runs, which reads it for both the request and the booking page.
    // Without the setting the id is 1, as the exact request above shows.
    Settings().Set("HotelKingdom.ReferralID", "42");
    EXPECT_EQ(SearchHotelKingdom(&s.ctx), 1);
    s.Collect();
    // The ampersand after 42 makes sure that the value ends there; the quote in the next check
    // does the same for the booking address.
    EXPECT_EQ(site.Requests().at(0).target.rfind("/robotsearchresults.asp?referralID=42&", 0), 0u);
    EXPECT_NE(s.records.at(0)->pszBooking.find("&amp;referralID=42'"), std::string::npos);
}

TEST(HotelKingdomBadInput, DamagedPagesAndAHugeOne) {
    const std::string full = Page("1|Alpha|1 Main|Las Vegas|NV|89109|7|Room|$60|$61\n2|Beta|2 Main|Las Vegas|NV|89109|8|Room|$70|$71\n");
    for (std::size_t n = 0; n < full.size(); n += 3) {
        rf::test::FakeSite site;
        site.Serve(kPath, full.substr(0, n));
        Search s;
        const int count = SearchHotelKingdom(&s.ctx);
        EXPECT_GE(count, 0);
        // The whole page holds two offers, so a cut may lose some of them but must not produce
        // more.
        EXPECT_LE(count, 2);
    }
    for (const char* reply : {"", "1|Hotel|1 Main|Las Vegas|NV|89109|7|Room|$60|$60\n", "<pre>||||||\n", "<pre>|\n|"}) {
        rf::test::FakeSite site;
        site.Serve(kPath, reply);
        Search s;
        EXPECT_EQ(SearchHotelKingdom(&s.ctx), 0) << reply;  // nothing without "<pre>"; lines without nights
        s.Collect();
        // A reply without offers leaves no message at all, not even one for the site.
        EXPECT_TRUE(s.ids.empty());
    }
    std::string lines;
    int count = 0;
    // The loop adds a line before it counts it, so count equals the number of lines. Street, state
    // and zip are empty, which keeps runs of separators in play.
    for (; lines.size() < 2 * 1024 * 1024; ++count) lines += FormatInt(count) + "|Hotel||Las Vegas|||7|Room|$60|$61\n";
    rf::test::FakeSite site;
    site.Serve(kPath, Page(lines));
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchHotelKingdom(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    rf::test::FakeSite failing;
    Search f;
    EXPECT_EQ(SearchHotelKingdom(&f.ctx), 0);
    // A fake site with nothing to serve fails the request, and the engine gives up after three
    // tries with 0.
    EXPECT_EQ(failing.RequestCount(), 3u);
}
