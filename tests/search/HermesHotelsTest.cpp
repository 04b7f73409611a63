// The Hermes Hotels engine on hand-written replies of the booking service's XML interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Runs the Hermes Hotels engine against XML replies built here and checks its one request, the
// records it posts and its debug log. HotelData, Rates and Reply nest into a full answer, which a
// FakeSite returns for kPath, while Search holds the stay and the context. The engine returns the
// number of hotels posted, or -1 when the answer lacks the word "Success"; a request that fails or
// is cancelled gives 0. As with the other engines, the site is prepared before the search, and
// Collect comes before ids or records are read.
int SearchHermes(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kPath[] = "/Seamless/Roomfinch/xmlrequest.jsp";

// Address, city and rating are fixed, so that tests vary only the name, the price and the link. An
// empty `rates` makes a hotel without a price. The link is written as it stands in XML, with
// &amp;, and must come out with a plain "&".
std::string HotelData(const std::string& name, const std::string& rates,
                      const std::string& url = "https://book.hermes.test/b?h=1&amp;s=2") {
    return "<HotelData HotelCode=\"H1\" HotelName=\"" + name +
           "\" Address=\"1 Main St\" City=\"Las Vegas\" Country=\"US\" Rating=\"3.6\">\r\n" + rates +
           "\r\n<HotelUrl>" + url + "</HotelUrl>\r\n</HotelData>\r\n";
}

// The amount is for the whole stay, not for a night: 300.00 over three nights becomes 100 a night.
std::string Rates(const std::string& amount, const std::string& currency) {
    return "<Rates><Rate Amount=\"" + amount + "\" CurrencyCode=\"" + currency + "\" /></Rates>";
}

// Carries the "Success" that the engine asks for before it reads a hotel.
std::string Reply(const std::string& hotels) { return "<OTA_HotelAvailRS><Success />\r\n" + hotels + "</OTA_HotelAvailRS>"; }

// The exchange rate of 1.8 is there for prices in pounds, and 41 comes back as nTravelSiteID.
struct Search : rf::test::EngineRun {
    explicit Search(int nights = 3) : EngineRun("Hermes Hotels", 41, Stay(nights)) {
        ctx.szSearchKey = "Las Vegas";
        ctx.dTaxRate = 0.5;  // never applied: the service's price is the whole price
        ctx.dCurrencyExchangeRate = 1.8;
    }
    // Static because it is called to make an argument for the base class, before this object
    // exists. It changes the nights alone and leaves the rest of the default stay, which begins on
    // 14 March 2009.
    static rf::test::TestStay Stay(int nights) {
        rf::test::TestStay stay;
        stay.nights = nights;
        return stay;
    }
};

}  // namespace

TEST(HermesHotels, TheRequestAndExactRecords) {
    rf::test::FakeSite site;
    // The second hotel has its currency in small letters and a plain http link; both must be
    // accepted.
    site.Serve(kPath, Reply(HotelData("Desert Rose", Rates("300.00", "USD")) +
                            HotelData("Thames View", Rates("250.00", "gbp"), "http://b.test/x?a=1&amp;b=2")));
    Search s;
    EXPECT_EQ(SearchHermes(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    // Both hotels come in one answer, so there is no further page to ask for.
    ASSERT_EQ(requests.size(), 1u);
    const auto& q = requests[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.host, "xml.hermes-hotels.test");
    EXPECT_EQ(q.port, 443);
    EXPECT_TRUE(q.secure);
    EXPECT_TRUE(q.http11);
    EXPECT_FALSE(q.useCookies);
    EXPECT_EQ(q.target, kPath);
    // The form content type, although the body is XML.
    EXPECT_NE(std::find(q.headers.begin(), q.headers.end(), "Content-Type: application/x-www-form-urlencoded"),
              q.headers.end());
    // The end date is the start plus the nights, 14 + 3 = 17. Quantity goes with the adults, 2
    // here; in the next test, with one adult and two children, it is 1. The body is compared as a
    // whole, so blanks and line ends count too.
    EXPECT_EQ(q.body,
              "<OTA_HotelAvailRQ Target=\"Production\" PrimaryLangID=\"EN\">\r\n"
              " <AvailRequestSegments>\r\n"
              "  <AvailRequestSegment>\r\n"
              "   <StayDateRange Start=\"2009-03-14\" End=\"2009-03-17\" />\r\n"
              "   <RoomStayCandidates>\r\n"
              "    <RoomStayCandidate Quantity=\"2\" >\r\n"
              "     <GuestCounts>\r\n"
              "      <GuestCount AgeQualifyingCode=\"Adult\" Count=\"2\" />\r\n"
              "      <GuestCount AgeQualifyingCode=\"Child\" Count=\"0\" />\r\n"
              "     </GuestCounts>\r\n"
              "    </RoomStayCandidate>\r\n"
              "   </RoomStayCandidates>\r\n"
              "   <HotelSearchCriteria>\r\n"
              "    <Criterion>\r\n"
              "     <HotelRef CityName=\"Las Vegas\" />\r\n"
              "    </Criterion>\r\n"
              "   </HotelSearchCriteria>\r\n"
              "  </AvailRequestSegment>\r\n"
              " </AvailRequestSegments>\r\n"
              "</OTA_HotelAvailRQ>\r\n");

    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.nTravelSiteID, 41);
    EXPECT_EQ(a.szHotelName, "Desert Rose");
    EXPECT_EQ(a.szStreet, "1 Main St");
    EXPECT_EQ(a.szCity, "Las Vegas");
    EXPECT_EQ(a.szCountry, "US");
    // The reply holds neither state nor postal code, so both get the "n/a" filler.
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.szZip, "n/a");
    // The record keeps the fraction of the rating; only the debug log rounds it, to 4.
    EXPECT_DOUBLE_EQ(a.dHermesRating, 3.6);
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{100, 100, 100}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 300.0);
    // The tax rate of 0.5 would have made this 150.
    EXPECT_DOUBLE_EQ(a.dTaxes, 0.0);
    EXPECT_DOUBLE_EQ(a.dTotal, 300.0);
    EXPECT_EQ(a.BookingKind, 0);
    EXPECT_EQ(a.pszBooking, "https://book.hermes.test/b?h=1&s=2");
    // Pounds, whatever their case, at the exchange rate.
    const HOTEL_ROOM_INFO& b = *s.records[1];
    // 250 pounds at 1.8 are 450, and over three nights 150 each.
    EXPECT_DOUBLE_EQ(b.dTotal, 450.0);
    EXPECT_DOUBLE_EQ(b.dSubtotal, 450.0);
    EXPECT_DOUBLE_EQ(b.pNightlyRates[0], 150.0);
    EXPECT_EQ(b.pszBooking, "http://b.test/x?a=1&b=2");
    // The first-rate message follows the first hotel only. There is no page-done message, unlike
    // in an engine that reads page after page.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE}));
}

// A reply that succeeds but lists no hotel gives 0, not -1. The single night makes the stay end on
// the 15th.
TEST(HermesHotels, ChildrenAndACityThatNeedsEscaping) {
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(""));
    Search s(1);
    s.ctx.nChildren = 2;
    s.ctx.nAdults = 1;
    s.ctx.szSearchKey = "Dunes & \"Sands\"";
    EXPECT_EQ(SearchHermes(&s.ctx), 0);
    // Unlike an index in brackets, at() throws if no request was made, so the test fails cleanly.
    const std::string body = site.Requests().at(0).body;
    EXPECT_NE(body.find("   <StayDateRange Start=\"2009-03-14\" End=\"2009-03-15\" />\r\n"), std::string::npos);
    EXPECT_NE(body.find("<RoomStayCandidate Quantity=\"1\" >"), std::string::npos);
    EXPECT_NE(body.find("<GuestCount AgeQualifyingCode=\"Child\" Count=\"2\" />"), std::string::npos);
    // A city name never breaks the document.
    EXPECT_NE(body.find("<HotelRef CityName=\"Dunes &amp; &quot;Sands&quot;\" />"), std::string::npos) << body;
}

// Without alias mode a price must be above zero: 0.01 is posted and 0.00 is not. Alias mode also
// posts a hotel with a zero price or none, and its total is then 0.
TEST(HermesHotels, PostingRuleAndAliasMode) {
    struct Case {
        std::string rates;
        bool alias;
        int count;
        double total;
    };
    const Case cases[] = {
        {Rates("0.01", "USD"), false, 1, 0.01},
        {Rates("0.00", "USD"), false, 0, 0},
        {"", false, 0, 0},   // no price
        {"", true, 1, 0},    // alias mode: the hotel without a price, zero rates
        {Rates("0", "USD"), true, 1, 0},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPath, Reply(HotelData("H", c.rates)));
        Search s;
        s.ctx.bAliasMode = c.alias;
        EXPECT_EQ(SearchHermes(&s.ctx), c.count) << c.rates;
        s.Collect();
        // With nothing posted there is no record to look at, and `total` has no meaning.
        if (c.count == 0) continue;
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_DOUBLE_EQ(s.records[0]->dTotal, c.total);
        EXPECT_EQ(s.records[0]->pszBooking, "https://book.hermes.test/b?h=1&s=2");  // read whether priced or not
    }
}

TEST(HermesHotels, RefusedFailedAndCancelled) {
    {  // no "Success": the service refused, and the dispatcher tries no more
        // The refusal comes with a complete, priced hotel, which shows that the missing "Success"
        // alone stops the engine from posting.
        rf::test::FakeSite site;
        site.Serve(kPath, "<OTA_HotelAvailRS><Errors><Error>No city</Error></Errors>" +
                              HotelData("H", Rates("100", "USD")) + "</OTA_HotelAvailRS>");
        Search s;
        EXPECT_EQ(SearchHermes(&s.ctx), -1);
        s.Collect();
        EXPECT_TRUE(s.ids.empty());
    }
    {
        rf::test::FakeSite failing;
        Search s;
        EXPECT_EQ(SearchHermes(&s.ctx), 0);
        EXPECT_EQ(failing.RequestCount(), 3u);  // one request, its three attempts
    }
    {
        rf::test::FakeSite site;
        site.Serve(kPath, Reply(HotelData("H", Rates("100", "USD"))));
        Search s;
        // Set before the search begins, so not even the first request goes out.
        s.ctx.bCancel = 1;
        EXPECT_EQ(SearchHermes(&s.ctx), 0);
        EXPECT_EQ(site.RequestCount(), 0u);
    }
}

TEST(HermesHotels, DebugLog) {
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(HotelData("Desert Rose", Rates("300.00", "USD"))));
    Search s;
    const std::string folder = s.UseDataFolder();
    // The search number becomes part of the log's file name, and the flag turns the log on; both
    // must be set before the search.
    g_nSearchID = 5;
    g_bDebugHermes = 1;
    EXPECT_EQ(SearchHermes(&s.ctx), 1);
    const std::string log = rf::test::ReadFixtureFile(folder + "HermesDebug-5.dbg");
    const std::string separator = "\r\n\r\n<!-- Hermes Debug Separator for Roomfinch -->\r\n\r\n";
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // log begins with the separator twice and then the reply's status line.
    EXPECT_EQ(log.rfind(separator + separator + "HTTP/1.", 0), 0u);
    EXPECT_NE(log.find("</OTA_HotelAvailRS>\r\nDebug: Hotel[Desert Rose], Address[1 Main St], Rating[4], "
                       "BaseRate[100.00], Subtotal[300.00]\r\n"),
              std::string::npos)
        << log;
}

TEST(HermesHotelsBadInput, DamagedRepliesPostWhatTheyHold) {
    // A row that posts nothing has a null `booking`, which must never be compared with a string.
    // The loop therefore leaves such rows once the count is checked.
    struct Case {
        std::string reply;
        int count;
        double firstTotal;
        const char* booking;
    };
    // The engine looks for text rather than parsing XML: the bare word "Success" is enough for 0
    // in place of -1. A hotel whose link is refused or unfinished is still posted, with an empty
    // booking address.
    const Case cases[] = {
        {"", -1, 0, nullptr},
        {"Success", 0, 0, nullptr},
        {"Success<HotelData", 0, 0, nullptr},
        {Reply(HotelData("Odd", Rates("abc", "USD"))), 0, 0, nullptr},               // a price without digits
        {Reply("<HotelData HotelName=\"Cut\"><Rates><Rate Amount=\"120"), 0, 0, nullptr},  // cut inside the price
        {Reply("<HotelData HotelName=\"NoCur\"><Rates><Rate Amount=\"120\">"), 0, 0, nullptr},
        {Reply(HotelData("Script", Rates("90", "USD"), "javascript:alert(1)")), 1, 90, ""},  // never a script link
        {Reply(HotelData("File", Rates("90", "USD"), "file:///etc/passwd")), 1, 90, ""},
        {"Success<HotelData HotelName=\"U\"><Rates><Rate Amount=\"90\" CurrencyCode=\"USD\"/></Rates><HotelUrl>https://x.test/",
         1, 90, ""},  // a booking address that never ends
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPath, c.reply);
        Search s;
        EXPECT_EQ(SearchHermes(&s.ctx), c.count) << c.reply;
        s.Collect();
        if (c.count <= 0) continue;
        ASSERT_FALSE(s.records.empty()) << c.reply;
        EXPECT_DOUBLE_EQ(s.records[0]->dTotal, c.firstTotal) << c.reply;
        EXPECT_EQ(s.records[0]->pszBooking, c.booking) << c.reply;
    }
    const std::string full = Reply(HotelData("Alpha", Rates("120", "USD")) + HotelData("Beta", Rates("90", "EUR")));
    // A cut below 26 bytes takes away part of "Success", so -1 is allowed as well as 0 to 2
    // hotels.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        rf::test::FakeSite site;
        site.Serve(kPath, full.substr(0, n));
        Search s;
        const int count = SearchHermes(&s.ctx);
        EXPECT_GE(count, -1);
        EXPECT_LE(count, 2);
    }
}

TEST(HermesHotelsBadInput, HugeReplyInOnePass) {
    std::string hotels;
    int count = 0;
    for (; hotels.size() < 4 * 1024 * 1024; ++count) hotels += HotelData("Hotel " + FormatInt(count), Rates("99", "USD"));
    hotels += "<HotelData HotelName=\"Last\" " + std::string(1024 * 1024, 'x');  // a tag that never closes
    rf::test::FakeSite site;
    site.Serve(kPath, Reply(hotels));
    Search s;
    // The last hotel has no price and is posted only in alias mode; it is the one added to `count`
    // below.
    s.ctx.bAliasMode = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchHermes(&s.ctx), count + 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
