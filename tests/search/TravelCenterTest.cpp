// The Travel-Center engine on hand-written replies of the site's rate interface.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/ConfFile.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Serves replies made of Key=[value] lines and checks the HTTPS request, the posted records and
// the booking pages. Hotel builds one hotel's block, Search prepares the context, and a test then
// calls SearchTravelCenter and, where it inspects records or messages, Collect. The engine returns
// the number of hotels posted, and a hotel counts even when prices or other keys are missing. The
// later tests cover a changed setting, damaged and truncated replies, a failing site and a reply
// of several megabytes.
int SearchTravelCenter(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kPath[] = "/members/roomfinch/rates.asp";

// Builds one hotel block. Rates are numbered from 1 in the order given, so {"60", "61"} gives
// Rate1=[60] and Rate2=[61]. Without a meal plan the key is left out altogether, not sent empty.
std::string Hotel(const std::string& name, std::initializer_list<const char*> rates, const char* tax = "0.17",
                  const char* mealPlan = nullptr, const char* url = "https://www.travel-center.test/r?h=1") {
    std::string t = "Hotel=[" + name + "]\r\n";
    if (mealPlan) t += std::string("MealPlan=[") + mealPlan + "]\r\n";
    // The postal code has ten characters, one more than the record keeps, and the street holds an
    // HTML entity that must be decoded.
    t += "Address=[Blvd Kukulcan Km 9 &amp; 10]\r\nCity=[Cancun]\r\nState=[QR]\r\nPostalCode=[77500-1234]\r\n";
    int i = 1;
    for (const char* r : rates) t += "Rate" + FormatInt(i++) + "=[" + r + "]\r\n";
    return t + "Tax=[" + tax + "]\r\nReservationURL=[" + url + "]\r\n\r\n";
}

// Relies on the harness's default stay, which the request shows as two nights from 14 March 2009
// for two adults. The country is set to USA on purpose: the records must still say Mexico.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("Travel-Center", 42) {
        ctx.szSearchKey = "Playa del Carmen";
        ctx.nChildren = 1;
        ctx.dTaxRate = 0.5;  // not the site's: never used
        ctx.szCountry = "USA";
    }
};

}  // namespace

TEST(TravelCenter, EveryHotelExactRecordsAndTheRequest) {
    rf::test::FakeSite site;
    // The first hotel writes the same price as "100.00" and "100", and both must read as 100. The
    // second has free nights, no meal plan and a URL with characters that need escaping.
    site.Serve(kPath, Hotel("Fiesta &#38; Spa", {"100.00", "100"}, "0.17", "All inclusive") +
                          Hotel("Sol &amp; Mar", {"0", "0"}, "0.1", nullptr, "http://b.test/x?a=1&b='2'"));
    Search s;
    EXPECT_EQ(SearchTravelCenter(&s.ctx), 2);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].secure);
    EXPECT_EQ(requests[0].port, 443);
    EXPECT_FALSE(requests[0].http11);
    EXPECT_EQ(requests[0].host, "members.travel-center.test");
    // The blanks of the search key become "+", the month has no leading zero, MP is sent empty,
    // and K carries the one child.
    EXPECT_EQ(requests[0].target,
              "/members/roomfinch/rates.asp?MBR_ID=8315&D=Playa+del+Carmen&MP=&AD=3/14/2009&N=2&A=2&K=1");
    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.nTravelSiteID, 42);
    EXPECT_EQ(a.szHotelName, "Fiesta & Spa");
    EXPECT_EQ(a.szMealPlan, "All inclusive");
    EXPECT_EQ(a.szStreet, "Blvd Kukulcan Km 9 & 10");
    EXPECT_EQ(a.szCity, "Cancun");
    EXPECT_EQ(a.szState, "QR");
    EXPECT_EQ(a.szZip, "77500-123");  // at most nine characters
    EXPECT_EQ(a.szCountry, "Mexico");
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{100, 100}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 200.0);
    // 0.17 × 200 = 34, where the context's rate of 0.5 would give 100.
    EXPECT_DOUBLE_EQ(a.dTaxes, 34.0);  // the site's rate times the subtotal
    EXPECT_DOUBLE_EQ(a.dTotal, 234.0);
    EXPECT_EQ(a.BookingKind, 1);
    EXPECT_EQ(a.pszBooking,
              "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"2; URL='https://www.travel-center.test/r?h=1'\">\r\n"
              "</head>\r\n<body>\r\n\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the "
              "<b><u>TravelCenter</u></b> website to complete your reservation.<BR><BR>Please wait...</font><br><br>\r\n"
              "If the reservation page doesn't load within 30 seconds, <a href=\"https://www.travel-center.test/r?h=1\">"
              "click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>");
    // Nights of 0 are posted too; no meal plan leaves it empty and the address is read as usual.
    const HOTEL_ROOM_INFO& b = *s.records[1];
    EXPECT_EQ(b.szHotelName, "Sol & Mar");
    EXPECT_EQ(b.szMealPlan, "");
    EXPECT_EQ(b.szCity, "Cancun");
    EXPECT_DOUBLE_EQ(b.dTotal, 0.0);
    // The site's URL goes into the page escaped.
    EXPECT_NE(b.pszBooking.find("URL='http://b.test/x?a=1&amp;b=&#39;2&#39;'"), std::string::npos) << b.pszBooking;
    // The first-rate message comes once, after the first hotel. This engine sends no page-done
    // message, so the list ends with the second rate.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE}));
}

TEST(TravelCenter, MemberIdIsASetting) {
    rf::test::FakeSite site;
    site.Serve(kPath, "");
    Search s;
    // Has to be set before the engine is called, because the request is built during that call.
    Settings().Set("TravelCenter.MemberId", "4711");
    EXPECT_EQ(SearchTravelCenter(&s.ctx), 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // An empty reply is enough, as only the request matters here.
    EXPECT_EQ(site.Requests().at(0).target.rfind("/members/roomfinch/rates.asp?MBR_ID=4711&D=", 0), 0u);
}

TEST(TravelCenterBadInput, DamagedRepliesPostWhatTheyHold) {
    // firstName is null where no record is expected, which ends that case after the count. booking
    // tells whether the first record must carry a booking page.
    struct Case {
        std::string reply;
        int count;
        const char* firstName;
        double firstTotal;
        bool booking;
    };
    // Without its closing bracket a name gives no hotel. "$12" reads as 0, as "abc" does. The
    // javascript: address costs the hotel its booking page but not its total of 50 + 50 = 100.
    // "One" lacks Rate2 and must stay at 60: taking the rate of the next hotel would make it 130.
    const Case cases[] = {
        {"", 0, nullptr, 0, false},
        {"Hotel=[No end", 0, nullptr, 0, false},
        {"Hotel=[Bare]", 1, "Bare", 0, false},                                          // no other key
        {Hotel("Odd", {"abc", "$12"}), 1, "Odd", 0, true},                              // prices without digits
        {Hotel("Script", {"50", "50"}, "0", nullptr, "javascript:alert(1)"), 1, "Script", 100, false},
        {"Hotel=[One]\r\nRate1=[60]\r\nHotel=[Two]\r\nRate1=[70]\r\nRate2=[70]\r\n", 2, "One", 60, false},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPath, c.reply);
        Search s;
        EXPECT_EQ(SearchTravelCenter(&s.ctx), c.count) << c.reply;
        s.Collect();
        if (!c.firstName) continue;
        ASSERT_FALSE(s.records.empty()) << c.reply;
        EXPECT_EQ(s.records[0]->szHotelName, c.firstName);
        EXPECT_DOUBLE_EQ(s.records[0]->dTotal, c.firstTotal) << c.reply;
        EXPECT_EQ(!s.records[0]->pszBooking.empty(), c.booking) << c.reply;
    }
    const std::string full = Hotel("Alpha", {"60", "61"}, "0.1", "Breakfast") + Hotel("Beta", {"80", "81"});
    // Cuts the reply at every third byte, so it may end within a key, a value or a line break. Two
    // whole hotels are the most it can hold.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        rf::test::FakeSite site;
        site.Serve(kPath, full.substr(0, n));
        Search s;
        const int count = SearchTravelCenter(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    rf::test::FakeSite failing;
    Search s;
    EXPECT_EQ(SearchTravelCenter(&s.ctx), 0);
    EXPECT_EQ(failing.RequestCount(), 3u);  // one request, its three attempts
    s.Collect();
    // A failed request posts nothing and sends no messages.
    EXPECT_TRUE(s.ids.empty());
}

TEST(TravelCenterBadInput, HugeReplyInOnePass) {
    std::string reply;
    int count = 0;
    for (; reply.size() < 4 * 1024 * 1024; ++count) reply += Hotel("Hotel " + FormatInt(count), {"60", "61"});
    // The megabyte of filler after the last name has no further key, so looking for the missing
    // keys has to run to the end of the reply.
    reply += "Hotel=[Last]" + std::string(1024 * 1024, 'x');  // a last hotel without its keys
    rf::test::FakeSite site;
    site.Serve(kPath, reply);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    // The extra one is "Last", which is posted although it has no rates.
    EXPECT_EQ(SearchTravelCenter(&s.ctx), count + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
