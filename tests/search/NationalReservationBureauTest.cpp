// The National Reservation Bureau engine on hand-written replies of the bureau's availability
// servlet.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Runs the engine's search against canned servlet replies and checks the request it sends, its
// return value and the records it posts. Small builders nest rooms in hotels and hotels in a
// reply, which a fake site serves under the servlet's path. A search object then supplies the
// context, and its records and message ids are read after Collect. The return value counts posted
// rooms, not hotels, and is -1 when the reply holds no hotel at all. A room's subtotal is its
// total less its tax, whatever its nightly rates add up to.
int SearchNRB(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kPath[] = "/servlets/NRBHotels.NRBAvailabilityRoomfinchRec";

// The rates go in as raw markup, so a test can give fewer rates than nights, none, or an unclosed
// tag. Despite its tag, TAXRATE carries an amount of money, not a percentage: 25.00 is taken off
// the total as it stands. The default link holds an escaped ampersand, which the record must show
// decoded.
std::string Room(const std::string& type, const std::string& rates, const std::string& tax, const std::string& total,
                 const std::string& url = "http://www.nrb.test/book?h=1&amp;r=2") {
    return "<room><type>" + type + "</type><bookUrl>" + url + "</bookUrl><rates>" + rates + "</rates><TAXRATE>" + tax +
           "</TAXRATE><TOTALCHARGE>" + total + "</TOTALCHARGE></room>\n";
}

// The base rate is fixed at $80.00 and stands in for each night a room has no rate of its own for.
// The zip is eleven characters long, so the cut to nine shows in the record.
std::string Hotel(const std::string& name, const std::string& rooms, const std::string& currency = "USD",
                  const std::string& stars = "3ST") {
    return "<hotel><hotelName>" + name + "</hotelName><streetAddress1>1 Main St</streetAddress1><city>Las Vegas</city>"
           "<state_province>NV</state_province><zipcode>89109-12345</zipcode><country>USA</country><stars>" + stars +
           "</stars><baseRate>$80.00</baseRate><currencyCode>" + currency + "</currencyCode>\n" + rooms + "</hotel>\n";
}

std::string Reply(const std::string& hotels) { return "<?xml version=\"1.0\"?>\n<availability>\n" + hotels + "</availability>\n"; }

struct Search : rf::test::EngineRun {
    explicit Search(int nights = 3) : EngineRun("National Reservation Bureau", 42, Stay(nights)) {
        ctx.szSearchKey = "Las Vegas";
        ctx.dTaxRate = 0.5;  // never applied: the bureau's tax amount is used
        // Applies to replies in a foreign currency only: with the default USD a rate of 90 stays
        // 90, while in Canadian dollars 100 becomes 80.
        ctx.dCurrencyExchangeRate = 0.8;
    }
    // Static because it is called to build the base class's argument, before the Search object
    // itself exists.
    static rf::test::TestStay Stay(int nights) {
        rf::test::TestStay stay;
        stay.nights = nights;
        return stay;
    }
};

}  // namespace

TEST(NationalReservationBureau, TheRequestAndExactRecords) {
    rf::test::FakeSite site;
    // The first room prices two of its three nights itself: the third keeps the base rate, and the
    // second room's rates are never taken for it.
    site.Serve(kPath, Reply(Hotel("Desert Rose", Room("King", "<RATE>$90.00</RATE><RATE>95</RATE>", "25.00", "250.00") +
                                                     Room("Suite", "<RATE>$1,200.00</RATE><RATE>1</RATE><RATE>2</RATE>",
                                                          "0", "1203"))));
    Search s;
    s.ctx.nChildren = 1;
    // These changes to the context must come before the search, since they show up in the request
    // body as child, roomNum and the city with its space sent as a plus.
    s.ctx.nRooms = 2;
    s.ctx.szSearchKey = "New York";
    EXPECT_EQ(SearchNRB(&s.ctx), 2);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& q = requests[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.host, "www.nrb.test");
    EXPECT_EQ(q.port, 80);
    EXPECT_FALSE(q.secure);
    EXPECT_TRUE(q.http11);
    EXPECT_FALSE(q.useCookies);
    EXPECT_EQ(q.target, kPath);
    EXPECT_NE(std::find(q.headers.begin(), q.headers.end(), "Content-Type: application/x-www-form-urlencoded"),
              q.headers.end());
    EXPECT_EQ(q.body,
              "InDate=14-03-2009&checkOutDate=17-03-2009&city=New+York&adults=2&child=1&roomNum=2&HotelName=ALL&Star=ALL");

    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.nTravelSiteID, 42);
    EXPECT_EQ(a.szHotelName, "Desert Rose");
    EXPECT_EQ(a.szStreet, "1 Main St");
    EXPECT_EQ(a.szCity, "Las Vegas");
    EXPECT_EQ(a.szState, "NV");
    EXPECT_EQ(a.szZip, "89109-123");  // at most nine characters
    EXPECT_EQ(a.szCountry, "USA");
    EXPECT_DOUBLE_EQ(a.dNrbRating, 3.0);
    EXPECT_EQ(a.szRoomType, "King");
    // Two rates of its own, then the base rate for the third night. The nights add up to 265, yet
    // the subtotal is 225, because it comes from 250 total less 25 tax.
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{90, 95, 80}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 225.0);
    EXPECT_DOUBLE_EQ(a.dTaxes, 25.0);
    EXPECT_DOUBLE_EQ(a.dTotal, 250.0);
    EXPECT_EQ(a.BookingKind, 0);
    EXPECT_EQ(a.pszBooking, "http://www.nrb.test/book?h=1&r=2");
    const HOTEL_ROOM_INFO& b = *s.records[1];
    EXPECT_EQ(b.szHotelName, "Desert Rose");
    EXPECT_EQ(b.szRoomType, "Suite");
    EXPECT_EQ(b.pNightlyRates, (std::vector<double>{1200, 1, 2}));
    EXPECT_DOUBLE_EQ(b.dSubtotal, 1203.0);
    EXPECT_DOUBLE_EQ(b.dTaxes, 0.0);
    // The first-rate message follows the first record and is not repeated: the second room sends
    // its rate message alone.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE}));
}

TEST(NationalReservationBureau, ForeignCurrencyStarsAndPostingRule) {
    {  // Canadian dollars: the base rate, every night, the tax and the total at the exchange rate
        rf::test::FakeSite site;
        // The currency code is in lower case and must still count as foreign. At 0.8 the room's
        // 100 becomes 80, the base 80 for the second night becomes 64, the tax 20 and the total
        // 200, which leaves a subtotal of 180.
        site.Serve(kPath, Reply(Hotel("Maple", Room("Q", "<RATE>100</RATE>", "25", "250"), "cad", "4.5ST")));
        Search s(2);
        EXPECT_EQ(SearchNRB(&s.ctx), 1);
        s.Collect();
        ASSERT_EQ(s.records.size(), 1u);
        const HOTEL_ROOM_INFO& r = *s.records[0];
        EXPECT_DOUBLE_EQ(r.dNrbRating, 4.5);
        EXPECT_EQ(r.pNightlyRates, (std::vector<double>{80, 64}));
        EXPECT_DOUBLE_EQ(r.dTaxes, 20.0);
        EXPECT_DOUBLE_EQ(r.dTotal, 200.0);
        EXPECT_DOUBLE_EQ(r.dSubtotal, 180.0);
    }
    struct Case {
        std::string tax, total;
        bool alias;
        int count;
    };
    // None of these rooms has a rate, so only total less tax decides: 10.01 less 10 leaves 0.01,
    // which is enough to post. The base rate of 80 a night does not rescue a subtotal of 0.
    const Case cases[] = {
        {"10", "10.01", false, 1},
        {"10", "10", false, 0},  // a subtotal of 0 is not posted
        {"", "", false, 0},
        {"10", "10", true, 1},  // in alias mode it is
        {"", "", true, 1},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPath, Reply(Hotel("H", Room("R", "", c.tax, c.total))));
        Search s;
        s.ctx.bAliasMode = c.alias;
        EXPECT_EQ(SearchNRB(&s.ctx), c.count) << c.tax << " " << c.total;
    }
}

TEST(NationalReservationBureau, NoHotelFailedCancelledAndDebugLog) {
    {
        rf::test::FakeSite site;
        site.Serve(kPath, Reply(""));
        Search s;
        EXPECT_EQ(SearchNRB(&s.ctx), -1);  // an empty result: the dispatcher tries no more
    }
    {
        // No reply is served here, so the search fails after three requests and returns 0,
        // distinct from the -1 of a reply without hotels.
        rf::test::FakeSite failing;
        Search s;
        EXPECT_EQ(SearchNRB(&s.ctx), 0);
        EXPECT_EQ(failing.RequestCount(), 3u);
    }
    {
        rf::test::FakeSite site;
        site.Serve(kPath, Reply(Hotel("H", Room("R", "", "1", "100"))));
        Search s;
        // Cancelled before the start: not even the first request may go out.
        s.ctx.bCancel = 1;
        EXPECT_EQ(SearchNRB(&s.ctx), 0);
        EXPECT_EQ(site.RequestCount(), 0u);
    }
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(Hotel("Desert Rose", Room("King", "<RATE>90</RATE>", "25.00", "250.00"))));
    Search s;
    const std::string folder = s.UseDataFolder();
    // The search number becomes part of the log's file name, so it is set before the search, as is
    // the switch that turns the log on.
    g_nSearchID = 7;
    g_bDebugNrb = 1;
    EXPECT_EQ(SearchNRB(&s.ctx), 1);
    const std::string log = rf::test::ReadFixtureFile(folder + "NRBDebug-7.dbg");
    const std::string separator = "\r\n\r\n<!-- NRB Debug Separator for Roomfinch -->\r\n\r\n";
    // The log opens with two separators followed by the raw reply from its status line on; the
    // line for the hotel comes after the reply's end. Its subtotal is again 250 less 25.
    EXPECT_EQ(log.rfind(separator + separator + "HTTP/1.", 0), 0u);
    EXPECT_NE(log.find("</availability>\n\r\nDebug: Hotel[Desert Rose], Address[1 Main St], Rating[3], BaseRate[80.00], "
                       "Subtotal[225.00]\r\n"),
              std::string::npos)
        << log;
}

TEST(NationalReservationBureauBadInput, DamagedRepliesPostWhatTheyHold) {
    struct Case {
        std::string reply;
        int count;
        double firstTotal;
        const char* booking;
    };
    // An empty reply gives -1, but a lone opening hotel tag already gives 0: a hotel was seen and
    // nothing posted. Amounts without digits count as 0, so that room falls to the subtotal rule.
    // A refused link costs the record its booking address only; the room is still posted.
    const Case cases[] = {
        {"", -1, 0, nullptr},
        {"<hotel>", 0, 0, nullptr},
        {"<hotel><room>", 0, 0, nullptr},
        {Reply("<hotel><hotelName>No rooms</hotelName></hotel>"), 0, 0, nullptr},
        {Reply(Hotel("Odd", Room("R", "<RATE>$abc</RATE>", "x", "$y"))), 0, 0, nullptr},  // prices without digits
        {Reply(Hotel("Cut", Room("R", "<RATE>90", "10", "100"))), 1, 100, "http://www.nrb.test/book?h=1&r=2"},
        {Reply(Hotel("Script", Room("R", "", "0", "90", "javascript:alert(1)"))), 1, 90, ""},  // never a script link
        {Reply(Hotel("File", Room("R", "", "0", "90", "file:///etc/passwd"))), 1, 90, ""},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPath, c.reply);
        Search s;
        EXPECT_EQ(SearchNRB(&s.ctx), c.count) << c.reply;
        s.Collect();
        // Rows that post nothing have a null booking, which must not reach the string comparison
        // below.
        if (c.count <= 0) continue;
        ASSERT_FALSE(s.records.empty()) << c.reply;
        EXPECT_DOUBLE_EQ(s.records[0]->dTotal, c.firstTotal) << c.reply;
        EXPECT_EQ(s.records[0]->pszBooking, c.booking) << c.reply;
    }
    const std::string full = Reply(Hotel("Alpha", Room("A", "<RATE>60</RATE>", "5", "120") + Room("B", "", "1", "90")) +
                                   Hotel("Beta", Room("C", "<RATE>70</RATE>", "5", "140")));
    // Cuts the reply at every third length, so breaks fall inside tags, values and the gaps
    // between rooms. The exact count depends on the cut; the bounds are -1 for no hotel yet and 3
    // for the rooms of the whole reply.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        rf::test::FakeSite site;
        site.Serve(kPath, full.substr(0, n));
        Search s;
        const int count = SearchNRB(&s.ctx);
        EXPECT_GE(count, -1);
        EXPECT_LE(count, 3);
    }
}

TEST(NationalReservationBureauBadInput, HugeReplyInOnePass) {
    std::string hotels;
    int count = 0;
    // Both rooms of each hotel leave a positive subtotal, 115 and 85, so the count grows by two a
    // hotel until the text reaches 4 MB.
    for (; hotels.size() < 4 * 1024 * 1024; count += 2)
        hotels += Hotel("Hotel " + FormatInt(count), Room("A", "<RATE>60</RATE>", "5", "120") + Room("B", "", "5", "90"));
    // A last hotel of many rooms without a single rate: each room's search stays inside it.
    std::string rooms;
    // The rooms are never closed and have no total, so they add nothing to the count. At 20 bytes
    // each they span 400,000 bytes; looking for a missing tag to the hotel's end from every room
    // would read about 4 billion bytes, which the time limit is there to catch.
    for (int i = 0; i < 20000; ++i) rooms += "<room><type>T</type>";
    hotels += Hotel("Last", rooms);
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(hotels));
    Search s;
    // The clock starts after the reply is built and served, so the three seconds cover the search
    // alone.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchNRB(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
