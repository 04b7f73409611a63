// The Skoosh engine on hand-written replies of the site's search API.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Declared at global scope on purpose: inside the unnamed namespace below it would name a
// different function, local to this file, and the link would fail.
int SearchSkoosh(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kPath[] = "/s/twibo/api/search.html";

// Builds one room element. Prices are passed as text so that tests can send commas, missing digits
// or zero amounts.
std::string Room(const std::string& name, const std::string& total, const std::string& night) {
    return "<Room><Name>" + name + "</Name><TotalRate>" + total + "</TotalRate><AverageNightRate>" + night +
           "</AverageNightRate></Room>";
}

// The default link is written with an escaped ampersand, as XML requires, so a record holding a
// plain one proves that the engine decoded it.
std::string Hotel(const std::string& name, const std::string& rooms,
                  const std::string& url = "http://www.skoosh.test/book?h=7&amp;s=1") {
    return "<Hotel><Name>" + name + "</Name><Address>1 Main St</Address><StarRating>3.5</StarRating><City>Las Vegas"
           "</City><Country>United States</Country><BookingURL>" + url + "</BookingURL><Rooms>" + rooms +
           "</Rooms></Hotel>\n";
}

// The stated total is 2 however many hotels are passed in. Tests with a single hotel still expect
// a count of 1, so the result comes from the records posted and not from this number.
std::string Reply(const std::string& hotels) {
    return "<SearchResponse><TotalHotelsFound>2</TotalHotelsFound><Hotels>" + hotels + "</Hotels></SearchResponse>";
}

// A run of site 40 with a tax and an exchange rate that would visibly change the prices if the
// engine used them.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("Skoosh", 40) {
        ctx.szSearchKey = "Las Vegas, United States";
        ctx.dTaxRate = 0.5;              // never applied
        ctx.dCurrencyExchangeRate = 2;  // never applied: dollars are asked for
    }
};

}  // namespace

// Follows one reply from request to records. The engine fetches a single page, posts a record per
// hotel from its first room, and returns the number posted.
TEST(Skoosh, TheRequestAndExactRecords) {
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(Hotel("Desert Rose", Room("Double", "250.00", "125.00") + Room("Suite", "400", "200")) +
                            Hotel("Mesa", Room("Twin", "1,100.50", "550.25"))));
    Search s;
    EXPECT_EQ(SearchSkoosh(&s.ctx), 2);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& q = requests[0];
    EXPECT_EQ(q.method, "GET");
    EXPECT_EQ(q.host, "api.skoosh.test");
    EXPECT_EQ(q.port, 80);
    EXPECT_FALSE(q.secure);
    EXPECT_TRUE(q.http11);
    EXPECT_FALSE(q.useCookies);
    // The dates are written day first and span two nights. The search key is split at its comma
    // and sent with the country ahead of the city.
    EXPECT_EQ(q.target,
              "/s/twibo/api/search.html?adults_1=2&check_in=14/03/2009&check_out=16/03/2009&country=United+States"
              "&city=Las+Vegas&currency=USD&api_key=RoomfinchDemoKey00000000000000");

    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.nTravelSiteID, 40);
    EXPECT_EQ(a.szHotelName, "Desert Rose");
    EXPECT_EQ(a.szStreet, "1 Main St");
    EXPECT_EQ(a.szCity, "Las Vegas");
    EXPECT_EQ(a.szCountry, "United States");
    // The reply has no state or zip element, and the engine fills both fields with this text
    // instead of leaving them empty.
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.szZip, "n/a");
    EXPECT_DOUBLE_EQ(a.dSkooshRating, 3.5);
    EXPECT_EQ(a.szRoomType, "Double");  // the first room only
    // The site gives only an average, so it is repeated for each of the two nights.
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{125, 125}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 250.0);
    EXPECT_DOUBLE_EQ(a.dTaxes, 0.0);
    // The total equals the subtotal: with the tax rate of 0.5 applied it would be 375, and with
    // the exchange rate of 2 it would be 500 or 125.
    EXPECT_DOUBLE_EQ(a.dTotal, 250.0);
    EXPECT_EQ(a.BookingKind, 0);
    EXPECT_EQ(a.pszBooking, "http://www.skoosh.test/book?h=7&s=1");
    const HOTEL_ROOM_INFO& b = *s.records[1];
    EXPECT_EQ(b.szRoomType, "Twin");
    // The comma in "1,100.50" is a thousands separator and has to be skipped, or the price would
    // end at 1.
    EXPECT_DOUBLE_EQ(b.dTotal, 1100.5);
    EXPECT_EQ(b.pNightlyRates, (std::vector<double>{550.25, 550.25}));
    // The first-rate notice goes out once, straight after the first record, and is not repeated
    // for the second hotel.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE}));
}

// The key is split at commas into city and country. Empty pieces are skipped and outer blanks
// trimmed, but inner blanks are kept, so two blanks become two plus signs. A key without a comma
// is all city and leaves the country empty. Child parameters appear only when there are children,
// with the age 9 repeated for each child.
TEST(Skoosh, SearchKeysChildrenAndTheApiKeySetting) {
    struct Case {
        const char* key;
        int children;
        const char* expected;  // the query from "&country="
    };
    const Case cases[] = {
        {"Las Vegas, United States", 0, "&country=United+States&city=Las+Vegas&currency=USD&api_key=K"},
        {"  New York ,  United  States ", 2,
         "&country=United++States&city=New+York&currency=USD&api_key=K&children_1=2&child_age_1=9&child_age_1=9"},
        {"Paris", 1, "&country=&city=Paris&currency=USD&api_key=K&children_1=1&child_age_1=9"},
        {",,London,,UK", 0, "&country=UK&city=London&currency=USD&api_key=K"},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        // The empty reply makes the search end with -1, which is enough here because only the
        // request is examined.
        site.Serve(kPath, "");
        Search s;
        Settings().Set("Skoosh.ApiKey", "K");
        s.ctx.szSearchKey = c.key;
        s.ctx.nChildren = c.children;
        EXPECT_EQ(SearchSkoosh(&s.ctx), -1);
        const std::string target = site.Requests().at(0).target;
        const std::size_t country = target.find("&country=");
        ASSERT_NE(country, std::string::npos);
        EXPECT_EQ(target.substr(country), c.expected) << c.key;
    }
}

// Whether a hotel is posted depends on the room's total, not its nightly rate: 0.01 is enough,
// while a total of 0.00 with a rate of 5 is not. Alias mode needs the hotel's name rather than a
// price, so it posts a hotel without rooms too.
TEST(Skoosh, PostingRuleAliasModeAndDebugLog) {
    struct Case {
        std::string rooms;
        bool alias;
        int count;
    };
    const Case cases[] = {
        {Room("R", "0.01", "0.01"), false, 1},
        {Room("R", "0.00", "5"), false, 0},  // a subtotal of 0 is never posted outside alias mode
        {"", false, 0},                      // no room at all
        {"", true, 1},                       // alias mode: posted without a price
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPath, Reply(Hotel("H", c.rooms)));
        Search s;
        s.ctx.bAliasMode = c.alias;
        EXPECT_EQ(SearchSkoosh(&s.ctx), c.count) << c.rooms;
    }

    rf::test::FakeSite site;
    // The reply repeats the API key in a comment, so the log check below covers the logged page as
    // well as anything logged about the request.
    site.Serve(kPath, Reply(Hotel("Desert Rose", Room("Double", "250.00", "125.00"))) +
                          "<!-- RoomfinchDemoKey00000000000000 -->");
    Search s;
    const std::string folder = s.UseDataFolder();
    g_nSearchID = 6;
    g_bDebugSkoosh = 1;
    EXPECT_EQ(SearchSkoosh(&s.ctx), 1);
    const std::string log = rf::test::ReadFixtureFile(folder + "SkooshDebug-6.dbg");
    const std::string separator = "\r\n\r\n<!-- Skoosh Debug Separator for Roomfinch -->\r\n\r\n";
    // Calling rfind with position 0 tests for a prefix: the log has to begin with two separators
    // followed by the status line of the reply.
    EXPECT_EQ(log.rfind(separator + separator + "HTTP/1.", 0), 0u);
    EXPECT_EQ(log.find("RoomfinchDemoKey"), std::string::npos);  // the API key never reaches the log
    EXPECT_NE(log.find("\r\nDebug: Hotel[Desert Rose], Address[1 Main St], BaseRate[125.00], Subtotal[250.00]\r\n"),
              std::string::npos)
        << log;
}

// A reply without the hotel total gives -1, even if it holds a priced hotel. Once the total is
// there, each hotel is judged alone and the count may be 0. A price may end at whatever tag comes
// next, so the cut hotel still posts 120. A booking link with a javascript or data scheme is
// replaced by an empty one, and its record is still posted.
TEST(SkooshBadInput, DamagedRepliesPostWhatTheyHold) {
    struct Case {
        std::string reply;
        int count;
        double firstTotal;
        const char* booking;
    };
    const Case cases[] = {
        {"", -1, 0, nullptr},
        {"<Hotel><Name>No count</Name>" + Room("R", "90", "45") + "</Hotel>", -1, 0, nullptr},
        {"<TotalHotelsFound>0</TotalHotelsFound>", 0, 0, nullptr},
        {"<TotalHotelsFound>1<Hotel>", 0, 0, nullptr},
        {Reply(Hotel("Odd", Room("R", "abc", "x"))), 0, 0, nullptr},  // prices without digits
        {Reply("<Hotel><Name>Cut</Name><Room><TotalRate>120"), 1, 120, ""},  // an element cut at the next tag
        {Reply(Hotel("Script", Room("R", "90", "45"), "javascript:alert(1)")), 1, 90, ""},
        {Reply(Hotel("Data", Room("R", "90", "45"), "data:text/html,x")), 1, 90, ""},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPath, c.reply);
        Search s;
        EXPECT_EQ(SearchSkoosh(&s.ctx), c.count) << c.reply;
        s.Collect();
        // Nothing was posted in these cases, so there is no first record to look at.
        if (c.count <= 0) continue;
        ASSERT_FALSE(s.records.empty()) << c.reply;
        EXPECT_DOUBLE_EQ(s.records[0]->dTotal, c.firstTotal) << c.reply;
        EXPECT_EQ(s.records[0]->pszBooking, c.booking) << c.reply;
    }
    const std::string full = Reply(Hotel("Alpha", Room("A", "120", "60")) + Hotel("Beta", Room("B", "90", "45")));
    // Cuts the reply at every third byte, which lands inside tags, names and numbers. The exact
    // count depends on the cut, so only the limits are checked: -1 for a missing total, and at
    // most the two hotels.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        rf::test::FakeSite site;
        site.Serve(kPath, full.substr(0, n));
        Search s;
        const int count = SearchSkoosh(&s.ctx);
        EXPECT_GE(count, -1);
        EXPECT_LE(count, 2);
    }
    // No page is served here, so the request itself fails. That gives 0, unlike the -1 for a reply
    // that arrived but could not be used.
    rf::test::FakeSite failing;
    Search s;
    EXPECT_EQ(SearchSkoosh(&s.ctx), 0);
    EXPECT_EQ(failing.RequestCount(), 3u);  // one request, its three attempts
}

// Guards against scanning that restarts or runs to the end of the text for each hotel. With over 4
// MB of hotels such work grows with the square of the size and would miss the time limit.
TEST(SkooshBadInput, HugeReplyInOnePass) {
    std::string hotels;
    int count = 0;
    for (; hotels.size() < 4 * 1024 * 1024; ++count) hotels += Hotel("Hotel " + FormatInt(count), Room("R", "90", "45"));
    hotels += "<Hotel><Name>Last" + std::string(1024 * 1024, 'x');  // a last hotel that never closes its name
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(hotels));
    Search s;
    const auto start = std::chrono::steady_clock::now();
    // The unfinished last hotel has no room and therefore no price, so it adds nothing to the
    // expected count.
    EXPECT_EQ(SearchSkoosh(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
