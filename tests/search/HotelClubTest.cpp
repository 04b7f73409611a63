// The HotelClub engines on hand-written pages and rows of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/engines/EngineKit.h"
#include "tests/harness/EngineHarness.h"

// Runs the HotelClub engine against pages and rows built here and checks both ways it can search.
// With four days or more to check-in it reads result pages and follows their page links; with less
// it asks the XML interface. Search fixes the engines' clock to choose between the two, and Hotel
// and Page build input for the first, Row for the second. Each test prepares the site before it
// searches, and calls Collect before it reads ids or records. The return value is the number of
// hotels posted.
int SearchHotelClub(SiteSearchContext* ctx);

using namespace rf;

namespace {

// The fake site answers each target that begins with a served address, so this one stands for the
// result page whatever query follows. It also answers a request for page 2 unless a longer address
// is served for that.
constexpr char kResults[] = "/SearchResults.asp?";
constexpr char kXml[] = "/xml/SearchResultsRoomType.asp?";

// Only the c-r cells are nights. The c-s cell holds a number as well, the 4, which must not be
// taken for a price.
std::string Hotel(const std::string& id, const std::string& name, std::initializer_list<const char*> nights) {
    std::string b = "<tr><td><a href=/DirectHotel.asp?hotelID=" + id + ">" + name +
                    "</a></td><th class=c-s>4</th><th class=c-h>Rates</th>";
    for (const char* n : nights) b += std::string("<th class=c-r>") + n + "</th>";
    return b + "</tr>\n";
}

// A `next` of 0 leaves the link out. The link is a script call that holds a bare page number, so
// the engine has to build the address of the next page itself.
std::string Page(const std::string& hotels, int next = 0) {
    return "<html><body><table>\n" + hotels + "</table>" +
           (next ? "<a href=\"javascript:Reload('page'," + FormatInt(next) + ")\">Next</a>" : std::string()) +
           "</body></html>\n";
}

// One hotel of the XML interface. The address is a single text: the street, a line break, then
// "City,ST zip". An availability other than "1" lets the posting rules be tested.
std::string Row(const std::string& id, const std::string& name, const std::string& address, const std::string& total,
                const std::string& availability = "1") {
    return "<z:row HotelID='" + id + "' Hotel='" + name + "' Address='" + address + "' Rating='3' Availability='" +
           availability + "' DisplayCurrencyTotal='" + total + "'/>\n";
}

// A search whose check-in (14 March 2009 at 12:00) lies `ahead` seconds after the engines' clock.
struct Search : rf::test::EngineRun {
    // Ten days ahead by default, which is well on the side of the result pages.
    explicit Search(long long ahead = 10 * 86400, int nights = 2) : EngineRun("HotelClub", 42, {2009, 3, 14, nights, 2}) {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.szSearchKey = "Las Vegas, United States";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        const std::time_t checkIn = CheckInTime(ctx);
        // Both values are captured by copy, so the clock stands still: each reading gives check-in
        // minus `ahead`, however long the test runs and whatever it changes in the context later.
        SetEngineClock([checkIn, ahead] { return checkIn - static_cast<std::time_t>(ahead); });
    }
    // The clock lives outside this object, so it is taken out again here; otherwise a later test
    // would go by this one's date.
    ~Search() { SetEngineClock(nullptr); }
};

}  // namespace

TEST(HotelClub, ResultPagesExactRecords) {
    rf::test::FakeSite site;
    site.Serve(kResults, Page(Hotel("11", " Desert Rose Hotel ", {"109.00", "1,129.50"}) +
                                  Hotel("12", "Golden Palm", {"80", "96"}),
                              2));
    // The address of page 2 is the whole first query with &page=2 at its end. Being spelled out in
    // full, it also checks what the engine sends.
    site.Serve(std::string(kResults) + "inDay=14&inMonth=3&inYear=2009&outDay=16&outMonth=3&outYear=2009&searchBy="
                                       "Criteria&country=United+States&star5=ON&star4=ON&star3=ON&city=Las+Vegas"
                                       "&hotelName=&suburb=&page=2",
               Page(Hotel("13", "Neon Canyon", {"70.25", "70.25"}), 0));
    Search s;
    EXPECT_EQ(SearchHotelClub(&s.ctx), 3);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].host, "www.hotelclub.test");
    EXPECT_EQ(requests[0].port, 80);
    EXPECT_FALSE(requests[0].http11);
    // The key is parted at its comma into city and country, blanks become "+", and check-out is 14
    // + 2 = 16.
    EXPECT_EQ(requests[0].target,
              "/SearchResults.asp?inDay=14&inMonth=3&inYear=2009&outDay=16&outMonth=3&outYear=2009&searchBy=Criteria"
              "&country=United+States&star5=ON&star4=ON&star3=ON&city=Las+Vegas&hotelName=&suburb=");

    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    EXPECT_EQ(rose.szHotelName, "Desert Rose Hotel");
    EXPECT_EQ(rose.nTravelSiteID, 42);
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{109.0, 1129.5}));
    // 109.00 + 1129.50 = 1238.50, plus a tenth of it in taxes, 123.85, gives 1362.35.
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 1238.5);
    EXPECT_DOUBLE_EQ(rose.dTaxes, 123.85);
    EXPECT_DOUBLE_EQ(rose.dTotal, 1362.35);
    EXPECT_EQ(rose.szState, "n/a");
    EXPECT_EQ(rose.szCountry, "USA");
    // With kind 1, pszBooking holds a whole HTML page that leads on to the address, not the
    // address itself.
    EXPECT_EQ(rose.BookingKind, 1);
    const std::string url = "http://www.hotelclub.test/DirectHotel.asp?hotelID=11";
    EXPECT_EQ(rose.pszBooking,
              "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"2; URL='" + url +
                  "'\">\r\n</head>\r\n<body>\r\n\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the "
                  "<b><u>HotelClub</u></b> website to complete your reservation.<BR><BR>Please wait...</font><br><br>"
                  "\r\nIf the reservation page doesn't load within 30 seconds, <a href=\"" +
                  url + "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>");
    EXPECT_EQ(s.records[2]->szHotelName, "Neon Canyon");
    // One first-rate message in all, and no page-done message although two pages were read.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE}));
}

TEST(HotelClub, KeysAndPostingRuleOfTheResultPages) {
    {  // no comma: the whole key is the city, in the United States; commas and blanks coded
        rf::test::FakeSite site;
        // The first night must be above 5, so 5.00 is dropped and 5.01 is posted. One price for
        // two nights, an empty name, and a link whose text starts with a tag and has no prices are
        // dropped too.
        site.Serve(kResults, Page(Hotel("1", "Five", {"5.00", "90"}) + Hotel("2", "Five01", {"5.01", "90"}) +
                                  Hotel("3", "OneCell", {"90"}) + Hotel("4", "", {"90", "90"}) +
                                  "<a href=/DirectHotel.asp?hotelID=5><b>Tagged</b></a>"));
        Search s;
        s.ctx.szSearchKey = "St. George";
        EXPECT_EQ(SearchHotelClub(&s.ctx), 1);
        s.Collect();
        EXPECT_NE(site.Requests()[0].target.find("&country=United+States&star5=ON&star4=ON&star3=ON&city=St.+George&"),
                  std::string::npos);
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0]->szHotelName, "Five01");
    }
    {  // the last comma parts city from country; a comma in the city is coded
        rf::test::FakeSite site;
        site.Serve(kResults, Page(""));
        Search s;
        // Blanks around the city and the country are cut off. The comma that stays inside the city
        // is sent as %2C, so it cannot be mistaken for the one that parts the two.
        s.ctx.szSearchKey = "Paris, Ile de France , France ";
        SearchHotelClub(&s.ctx);
        EXPECT_NE(site.Requests()[0].target.find("&country=France&star5=ON&star4=ON&star3=ON&city=Paris%2C+Ile+de+France&"),
                  std::string::npos);
    }
}

// Alias mode here posts hotels that the normal rule would drop: one with zero rates, and one with
// a single price for two nights. For each of them the map page is fetched to fill in the address.
TEST(HotelClub, AliasModeReadsTheMapPage) {
    rf::test::FakeSite site;
    site.Serve(kResults, Page(Hotel("77", "Fremont Star", {"0", "0"}) + Hotel("78", "Other", {"60"})));
    // The street stands after the first <br />, the city on the next line and state and postal
    // code on the third, each with stray blanks.
    site.Serve("/Advantage/files/map.asp?id=77&sa=1&sai=1&HasMap=False",
               "<div>Fremont Star<br /> 200 FREMONT ST & ANNEX \r\n LAS VEGAS \nNV 89101-1234567 <br /></div>");
    site.Serve("/Advantage/files/map.asp?id=78", "Other<br />1 MAIN ST");  // a street without its line's end
    Search s;
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchHotelClub(&s.ctx), 2);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The map page is asked for with HTTP/1.1, while the result pages are not.
    EXPECT_TRUE(requests[1].http11);
    ASSERT_EQ(s.records.size(), 2u);
    // Capitals become mixed case, and "&" is written out as "And".
    EXPECT_EQ(s.records[0]->szStreet, "200 Fremont St And Annex");
    EXPECT_EQ(s.records[0]->szCity, "Las Vegas");
    EXPECT_EQ(s.records[0]->szState, "NV");
    EXPECT_EQ(s.records[0]->szZip, "89101-1234");  // at most 10 characters
    EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{0, 0}));
    EXPECT_EQ(s.records[1]->szStreet, "");
    // The missing second night is filled with 0, so there is still one rate for each night of the
    // stay.
    EXPECT_EQ(s.records[1]->pNightlyRates, (std::vector<double>{60, 0}));
}

TEST(HotelClub, HandOverToTheXmlInterfaceUnderFourDays) {
    // Four days are 345600 seconds. An hour less still goes to the XML interface, and exactly four
    // days already goes to the result pages.
    for (const auto& [ahead, xml] : {std::pair<long long, bool>{4 * 86400 - 3600, true}, {4 * 86400, false}}) {
        rf::test::FakeSite site;
        site.Serve(kResults, Page(""));
        site.Serve(kXml, "<!--ok-->");
        Search s(ahead);
        SearchHotelClub(&s.ctx);
        ASSERT_FALSE(site.Requests().empty());
        // Both addresses are served, so either way gets an answer, and the start of the first
        // target shows which one was taken.
        EXPECT_EQ(site.Requests()[0].target.rfind(kXml, 0) == 0, xml) << ahead;
    }
}

TEST(HotelClub, XmlRowsExactRecords) {
    rf::test::FakeSite site;
    // Only the first row may be posted: the second has an availability of 2, and the third a total
    // of 0. The first name holds coded characters, which must come out as "&" and apostrophes.
    const std::string reply = "<xml>\n<!--OK-->\n" +
                              Row("501", "Desert Rose &#x26; Casino &#x27;Strip&#x27;",
                                  "3570 Las Vegas Blvd S\r\nLas Vegas,NV 89109", "250.00") +
                              Row("502", "Sold Out Inn", "1 Main St\r\nLas Vegas,NV 89109", "250.00", "2") +
                              Row("503", "No Address", "somewhere", "0") + "</xml>";
    site.Serve(kXml, reply);
    Search s(86400, 3);
    // The leading commas are dropped and the last comma still parts off the country. Brackets and
    // the slash in the city are sent in percent form.
    s.ctx.szSearchKey = ",,Las Vegas (Strip)/North,United States";
    s.ctx.nAdults = 3;
    EXPECT_EQ(SearchHotelClub(&s.ctx), 1);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].host, "xml.hotelclub.test");
    EXPECT_EQ(requests[0].port, 443);
    EXPECT_TRUE(requests[0].secure);
    EXPECT_FALSE(requests[0].useCookies);
    // Three adults give RoomType=3, and the dates are written without leading zeros, unlike in the
    // booking address below.
    EXPECT_EQ(requests[0].target,
              "/xml/SearchResultsRoomType.asp?pid=7341&pwd=qeltronia&star5=ON&star4=ON&star3=ON"
              "&city=Las+Vegas+%28Strip%29%2FNorth&Checkin=2009-3-14&Checkout=2009-3-17&RoomType=3&DisplayCurrency=USD");
    ASSERT_EQ(s.records.size(), 1u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    EXPECT_EQ(rose.szHotelName, "Desert Rose & Casino 'Strip'");
    EXPECT_EQ(rose.nHotelClubStars, 3);
    // In the United States the total is kept: 250 / 3 is cut to 83, and the last night takes what
    // is left, 250 - 166 = 84.
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{83, 83, 84}));
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 250);
    EXPECT_DOUBLE_EQ(rose.dTaxes, 25);
    EXPECT_DOUBLE_EQ(rose.dTotal, 275);
    EXPECT_EQ(rose.szStreet, "3570 Las Vegas Blvd S");
    EXPECT_EQ(rose.szCity, "Las Vegas");
    EXPECT_EQ(rose.szState, "NV");
    EXPECT_EQ(rose.szZip, "89109");
    // The address stands inside HTML, so each "&" in it is written as &amp;.
    EXPECT_NE(rose.pszBooking.find("URL='http://booking.hotelclub.test/ExternalSEL.asp?affid=7341&amp;redirfile="
                                   "SearchResults.asp&amp;hotelID=501&amp;inDay=14&amp;inMonth=03&amp;inYear=2009"
                                   "&amp;outDay=17&amp;outMonth=03&amp;outYear=2009'"),
              std::string::npos);
    EXPECT_NE(rose.pszBooking.find("content=\"2; URL="), std::string::npos);
}

// Each case sends the same two rows and varies only the key and one flag. Any of the three flags
// lets the row with availability 2 through, which makes two hotels in place of one.
TEST(HotelClub, XmlPricesAvailabilityAndMarker) {
    const std::string rows = "<!--ok-->" + Row("1", "A", "x", "250.00") + Row("2", "B", "y", "100", "2");
    struct Case {
        const char* key;
        bool alias, cendant, fullMarket;
        std::vector<double> rates;
        double subtotal, taxes;
        int posted;
    };
    // Outside the United States each night goes up to a whole number: 250 / 3 becomes 84, so the
    // subtotal is 252, and no tax is added. The country is compared without regard to case. A key
    // without a comma counts as foreign here, although the result pages take it for a city in the
    // United States.
    const Case cases[] = {
        {"Las Vegas,United States", false, false, false, {83, 83, 84}, 250, 25, 1},
        {"London,United Kingdom", false, false, false, {84, 84, 84}, 252, 0, 1},
        {"Las Vegas", false, false, false, {84, 84, 84}, 252, 0, 1},  // no country part: the non-US rule
        {"Las Vegas,united states", false, true, false, {83, 83, 84}, 250, 25, 2},
        {"Las Vegas,United States", false, false, true, {83, 83, 84}, 250, 25, 2},
        {"Las Vegas,United States", true, false, false, {83, 83, 84}, 250, 25, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        rf::test::FakeSite site;
        site.Serve(kXml, rows);
        Search s(3600, 3);
        s.ctx.szSearchKey = c.key;
        s.ctx.bAliasMode = c.alias;
        s.ctx.bCendantUser = c.cendant;
        s.ctx.bFullMarketSearch = c.fullMarket;
        EXPECT_EQ(SearchHotelClub(&s.ctx), c.posted);
        s.Collect();
        ASSERT_FALSE(s.records.empty());
        EXPECT_EQ(s.records[0]->pNightlyRates, c.rates);
        EXPECT_DOUBLE_EQ(s.records[0]->dSubtotal, c.subtotal);
        EXPECT_DOUBLE_EQ(s.records[0]->dTaxes, c.taxes);
        // The address has no line break to part it at, so the state is left empty rather than
        // "n/a".
        EXPECT_EQ(s.records[0]->szState, "");
    }
    // A row with a price is not enough: without the OK comment nothing is read, and the result is
    // 0, as for an empty reply.
    for (const char* reply : {"<z:row Hotel='A' DisplayCurrencyTotal='90'/>", ""}) {  // without the OK marker
        rf::test::FakeSite site;
        site.Serve(kXml, reply);
        Search s(3600);
        EXPECT_EQ(SearchHotelClub(&s.ctx), 0);
    }
}

TEST(HotelClub, XmlDebugLogKeepsThePartnerPasswordOut) {
    rf::test::FakeSite site;
    // The reply repeats the password in a comment, so hiding it in the request alone would not be
    // enough.
    site.Serve(kXml, "<!--ok-->" + Row("1", "A", "St\r\nCity,ST 12345", "90") + "<!-- pwd=qeltronia -->");
    Search s(3600, 1);
    const std::string folder = s.UseDataFolder();
    g_nSearchID = 8;
    g_bDebugHotelClub = 1;
    EXPECT_EQ(SearchHotelClub(&s.ctx), 1);
    const std::string log = rf::test::ReadFixtureFile(folder + "HotelClubDebug-8.dbg");
    const std::string separator = "\r\n\r\n<!-- HotelClub Debug Separator for Roomfinch -->\r\n\r\n";
    EXPECT_EQ(log.rfind(separator + separator + "HTTP/1.", 0), 0u);
    // Looks through the whole log, the copied reply included.
    EXPECT_EQ(log.find("qeltronia"), std::string::npos);
    EXPECT_NE(log.find("\r\nDebug: Hotel[A], Address[St], BaseRate[90.00], Subtotal[90.00]\r\n"), std::string::npos);
}

// Cuts pages and rows at many places; what is left may hold fewer hotels, but never more than the
// uncut input could give.
TEST(HotelClubBadInput, DamagedPagesAndRows) {
    const std::string full = Page(Hotel("1", "Alpha", {"60", "61"}) + Hotel("2", "Beta", {"70", "71"}), 2);
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve(kResults, full.substr(0, n));
        Search s;
        const int count = SearchHotelClub(&s.ctx);
        EXPECT_GE(count, 0);
        // The served address also answers for page 2, so the two hotels can be posted twice, 2 + 2
        // = 4.
        EXPECT_LE(count, 4);  // the whole page offers itself as page 2
    }
    // The second address ends in the middle of its line break, so even a late cut leaves an
    // address that cannot be parted.
    const std::string rows = "<!--ok-->" + Row("1", "A", "Street\r\nCity,ST 12345", "90") + Row("2", "B", "S\r", "80");
    for (std::size_t n = 0; n < rows.size(); n += 3) {
        rf::test::FakeSite site;
        site.Serve(kXml, rows.substr(0, n));
        Search s(3600);
        const int count = SearchHotelClub(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    {  // no nights: nothing to share the total among
        rf::test::FakeSite site;
        site.Serve(kXml, rows);
        // The zero nights must be caught before the total is divided by them.
        Search s(3600, 0);
        EXPECT_EQ(SearchHotelClub(&s.ctx), 0);
    }
}

TEST(HotelClubBadInput, HugePageInOnePass) {
    std::string hotels;
    int count = 0;
    // The number goes into both the link and the name, so no two hotel blocks are alike.
    for (; hotels.size() < 4 * 1024 * 1024; ++count) hotels += Hotel(FormatInt(count), "Hotel " + FormatInt(count), {"60", "61"});
    rf::test::FakeSite site;
    site.Serve(kResults, Page(hotels));
    Search s;
    // Started after the text of over 4 MiB has been built, so that the three seconds are for the
    // search.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchHotelClub(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
