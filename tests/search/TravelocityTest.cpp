// The Travelocity engine on the engine harness, with hand-written pages of the site.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/engines/Travelocity.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;

namespace {

// Runs SearchTravelocity against a site held in memory and checks both ends of it: the rates it
// posts and the requests it sends. A test first sets up the site, because the engine starts asking
// for pages as soon as it is called, then builds a Search with its context and calls the engine,
// whose result is the number of rates posted. Collect then fills the message ids and records that
// the checks read, while the site keeps the requests for comparison. Tests that need another page
// serve it under the same path before the call. Some settings are process-wide globals, set after
// the Search is built, since its constructor writes one of them itself.
std::string Fixture(const std::string& name) {
    return ReadFileText(std::string(RF_FIXTURES_DIR) + "/travelocity/" + name);
}

// The site from memory, by request target.
class FakeTravelocity : public test::FakeSite {
public:
    // A key also answers a target that goes on after it: the search is posted to
    // HotelAdvancedSearch.do?sid=77 and still gets results1.html. The paths form a chain: request
    // page, search, then page 2, with the detail, clarify and result paths for the side ways.
    // HotelResults.do gives the same page as page 2, so a search that ends there posts that page's
    // single rate.
    FakeTravelocity() {
        Serve("/hotel/HotelAdvancedRequest.do", Fixture("request.html"));
        Serve("/hotel/HotelAdvancedSearch.do", Fixture("results1.html"));
        Serve("/hotel/HotelBreadCrumb.do?page=2", Fixture("results2.html"));
        Serve("/hotel/HotelDetailExtended.do", Fixture("detail.html"));
        Serve("/hotel/HotelClarifyLocation.do", Fixture("redirect.html"));
        Serve("/hotel/HotelResults.do", Fixture("results2.html"));
    }
};

struct Search : test::EngineRun {
    // The 15 comes back as nTravelSiteID in the records. g_bTaxIncluded is a global and not part
    // of ctx, so a test that wants taxes off has to clear it after this constructor has run. The
    // default stay is 14 to 16 March for two adults, as the posted form in the first test shows.
    explicit Search(const test::TestStay& stay = test::TestStay()) : EngineRun("Travelocity", 15, stay) {
        ctx.szSearchKey = "Las Vegas,NV";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nBeds = 2;
        ctx.bQuickSearch = 1;
        ctx.dCurrencyExchangeRate = 1.3;
        g_bTaxIncluded = 1;
    }
};

// Compares whole lines, name and value, with case and blanks. A false result therefore means that
// this exact line is absent; the same header with another value would give false too.
bool HasHeader(const test::FakeRequest& r, const std::string& line) {
    return std::find(r.headers.begin(), r.headers.end(), line) != r.headers.end();
}

// The pieces join into one header line, and the blank at the end of each piece is part of it.
// Because HasHeader looks for an exact match, a lost blank would make the check on the search
// request fail.
const std::string kAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-powerpoint, "
    "application/vnd.ms-excel, application/msword, application/x-shockwave-flash, */*";

}  // namespace

// Follows one quick search over two result pages and checks everything that leaves the engine:
// message order, record fields, then each request. The fixture rows are chosen so that some rooms
// are refused, and the count of 4 holds only if both the accepting and the refusing rules work.
TEST(Travelocity, RoomRowsExactRecordsAndRequests) {
    FakeTravelocity site;
    Search s;
    EXPECT_EQ(SearchTravelocity(&s.ctx), 4);
    s.Collect();
    // The first-rate signal comes once, straight after the first rate, and a page signal closes
    // each page: three rates on page 1, one on page 2. The signals carry no record, so seven ids
    // stand against four records.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 4u);

    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Desert Rose Hotel & Casino's");
    EXPECT_EQ(a.nTravelSiteID, 15);
    EXPECT_EQ(a.szRoomType, "Standard 2 Double Beds");
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{120.0, 1130.0}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 1250.0);
    // The engine adds 0.026 to the context's rate of 0.1. Here that gives 1250.00 * 0.126 = 157.50
    // in taxes and a total of 1407.50.
    EXPECT_DOUBLE_EQ(a.dTaxes, (0.1 + 0.026) * 1250.0);
    EXPECT_DOUBLE_EQ(a.dTotal, 1250.0 * 1.126);
    EXPECT_EQ(a.szStreet, "3570 LAS VEGAS BLVD S");
    EXPECT_EQ(a.szCity, "Las Vegas");
    EXPECT_EQ(a.szState, "NV");
    EXPECT_EQ(a.szZip, "89109");
    EXPECT_EQ(a.szCountry, "USA");
    EXPECT_EQ(a.nTravelocityDiamonds, 4);
    EXPECT_EQ(a.nTravelocityStars, 3);
    EXPECT_EQ(a.bTravelocitySpecialRate, 1);
    // The rank follows the order of posting: the first two records have 1 and 2, and the first one
    // of page 2 has 4, so the count runs on over the page break.
    EXPECT_EQ(a.nTravelocityRank, 1);
    EXPECT_EQ(a.BookingKind, 0);
    EXPECT_EQ(a.pszBooking, "http://www.travelocity.test/Hotels/");

    // The king room fails the bed rule, the senior room the discount rule, the double queen its
    // night of exactly 5.00; a price with a currency code goes through the exchange rate.
    const HOTEL_ROOM_INFO& b = *s.records[1];
    EXPECT_EQ(b.szRoomType, "Twin Room, Euro rate");
    // The exchange is decided night by night: the first night becomes 150 * 1.3 = 195, while the
    // second stays at 150.
    EXPECT_EQ(b.pNightlyRates, (std::vector<double>{150.0 * 1.3, 150.0}));
    EXPECT_EQ(b.nTravelocityRank, 2);

    // Golden Palm: the row short of a night gives nothing, and its block's later rows are not read.
    EXPECT_EQ(s.records[2]->szHotelName, "Golden Palm Inn");
    EXPECT_EQ(s.records[2]->szRoomType, "Twin Suite");
    EXPECT_EQ(s.records[2]->szState, "");  // a block without its address table
    EXPECT_EQ(s.records[3]->szHotelName, "Lucky Horseshoe Casino Hotel");
    EXPECT_EQ(s.records[3]->nTravelocityRank, 4);

    auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 3u);  // the quick search reads no detail page
    EXPECT_EQ(rq[0].method, "GET");
    EXPECT_EQ(rq[0].host, "travel.travelocity.test");
    EXPECT_EQ(rq[0].target, "/hotel/HotelAdvancedRequest.do");
    // The opening request uses neither the cookies nor the long Accept line; both come in with the
    // search request below.
    EXPECT_FALSE(rq[0].useCookies);
    EXPECT_TRUE(rq[0].http11);
    EXPECT_FALSE(HasHeader(rq[0], kAccept));

    EXPECT_EQ(rq[1].method, "POST");
    // The sid=77 goes along on the search, on page 2 and inside the Referer, so losing it at one
    // step shows up in several checks.
    EXPECT_EQ(rq[1].target, "/hotel/HotelAdvancedSearch.do?sid=77");
    // The whole body is compared, so the order of the fields and the empty ones count as well. The
    // key "Las Vegas,NV" is split at the comma into city and state, a blank is sent as a plus
    // sign, months count from 1, and the return date is the arrival plus two nights.
    EXPECT_EQ(rq[1].body,
              "sortOrder=3&hotelQKey=0&startIndex=0&showMap=0&resolvedSearchMode=&resolvedAirportCode="
              "&countrySearch=UsCan&searchMode=city&city=Las+Vegas&state=NV&zipCode=&addressLine1=&airport=&poiName="
              "&poiState=+&intlAirport=&dateLeavingMonth=3&dateLeavingDay=14&dateReturningMonth=3&dateReturningDay=16"
              "&pax_cnt=2&hotelName=&hotelChain=&hotelRating=&distance=&x=71&y=17");
    EXPECT_TRUE(rq[1].useCookies);
    // The literals are wrapped in std::string because all elements of a braced list in a range-for
    // must have one type; next to kAccept a bare literal would not compile.
    for (const std::string& line :
         {kAccept, std::string("Referer: http://travel.travelocity.test/hotel/HotelAdvancedRequest.do"),
          std::string("Accept-Language: en-us"), std::string("Host: travel.travelocity.test"),
          std::string("Cache-Control: no-cache")})
        EXPECT_TRUE(HasHeader(rq[1], line)) << line;

    EXPECT_EQ(rq[2].method, "GET");
    EXPECT_EQ(rq[2].target, "/hotel/HotelBreadCrumb.do?page=2&sid=77");
    EXPECT_TRUE(HasHeader(rq[2], "Referer: http://travel.travelocity.test/hotel/HotelAdvancedSearch.do?sid=77"));
    // The page request brings its cookies in a header line of its own while useCookies is off, so
    // the two checks belong together. The search request above does it the other way round.
    EXPECT_TRUE(HasHeader(rq[2], "Cookie: JSESSIONID=abc123; TLY=xyz"));
    EXPECT_FALSE(rq[2].useCookies);
}

// Three parts: how the search key becomes form fields, how taxes change a total, and which room
// names fit the wanted number of beds. Each case has its own site, so request 1 is the posted form
// of that case.
TEST(Travelocity, SearchKeysTaxesAndTheBedRule) {
    // A key with a comma searches by city, and its state is cut to two letters as written, so
    // "Nevada" gives "Ne" and not the postal code. A third part such as ",2" leaves these fields
    // unchanged. A key without a comma goes whole into intlAirport, with searchMode=airport and
    // countrySearch=allOther.
    struct Case {
        const char* key;
        std::string inBody;
    } cases[] = {
        {"Las Vegas,NV", "&countrySearch=UsCan&searchMode=city&city=Las+Vegas&state=NV&"},
        {"Las Vegas,Nevada", "&city=Las+Vegas&state=Ne&"},  // the state cut to two letters
        {"Las Vegas,NV,2", "&city=Las+Vegas&state=NV&"},
        {"London Heathrow", "&countrySearch=allOther&searchMode=airport&city=&state=+&zipCode=&addressLine1=&airport="
                            "&poiName=&poiState=+&intlAirport=London+Heathrow&"},
    };
    for (const Case& c : cases) {
        FakeTravelocity site;
        Search s;
        s.ctx.szSearchKey = c.key;
        // The ampersand in the name has to arrive as %26; sent bare it would end the hotelName
        // field and begin another one.
        s.ctx.szCurrentHotelName = "Tom & Jerry";
        SearchTravelocity(&s.ctx);
        const std::string body = site.Requests().at(1).body;
        EXPECT_NE(body.find(c.inBody), std::string::npos) << c.key << "\n" << body;
        EXPECT_NE(body.find("&hotelName=Tom+%26+Jerry&"), std::string::npos) << body;
    }

    // Three nights at 100.00 with taxes on and off; one adult takes any bed.
    const std::string row = "<td class=\"hsHotelName\"><span class=content-lg>Inn</span><td class=rmtype rowspan=\"1\">"
                            "&nbsp;King</td><td class=\"rateprice\">$100.00</td><td class=\"rateprice\">$100.00</td>"
                            "<td class=\"rateprice\">$100.00</td>";
    // Three nights of 100.00 make 300.00. With taxes on, 300 * 0.126 adds 37.80 for a total of
    // 337.80; with taxes off the tax is 0 and the total stays 300.00. The check allows 1e-9
    // because these decimal fractions have no exact binary form.
    for (bool taxes : {true, false}) {
        FakeTravelocity site;
        site.Serve("/hotel/HotelAdvancedSearch.do", row);
        // The fields are year, month, day, nights and adults. With one adult the King room is
        // accepted although the context asks for two beds; the bed table below repeats the stay
        // with two adults, where the room name decides.
        Search s(test::TestStay{2009, 3, 14, 3, 1});
        g_bTaxIncluded = taxes;
        EXPECT_EQ(SearchTravelocity(&s.ctx), 1);
        s.Collect();
        EXPECT_NEAR(s.records[0]->dTaxes, taxes ? 37.80 : 0.0, 1e-9);
        EXPECT_NEAR(s.records[0]->dTotal, taxes ? 337.80 : 300.0, 1e-9);
    }
    // Two adults in each case. The name may give the number as a word or a digit and in either
    // case of letters, so "DOUBLE room" and "2 kings" both fit two beds. "Two Queens" is refused
    // for two beds, and "Double" is too few for three.
    struct Bed {
        int beds;
        const char* room;
        bool accepted;
    } beds[] = {{2, "Two Queens", false}, {2, "DOUBLE room", true}, {2, "Twin", true}, {2, "2 kings", true},
                {3, "Triple", true},      {3, "Double", false},     {4, "Quad", true}, {4, "4 beds", true},
                {1, "King", true}};
    for (const Bed& b : beds) {
        FakeTravelocity site;
        // A copy is needed for each case, because ReplaceAll changes its argument and the next
        // case has to find "King" in the row again.
        std::string page = row;
        ReplaceAll(page, "King", b.room);
        site.Serve("/hotel/HotelAdvancedSearch.do", page);
        Search s(test::TestStay{2009, 3, 14, 3, 2});
        s.ctx.nBeds = b.beds;
        EXPECT_EQ(SearchTravelocity(&s.ctx), b.accepted ? 1 : 0) << b.room << " " << b.beds;
    }
}

// Two ways off the straight path: a search answered by a question about the location, and a
// request page that does not come. The first takes four requests: request page, search, the chosen
// location, and the page its redirect leads to.
TEST(Travelocity, LocationQuestionRedirectAndTheChoiceOfTheSearchKey) {
    FakeTravelocity site;
    site.Serve("/hotel/HotelAdvancedSearch.do", Fixture("chooser.html"));
    Search s;
    // With 2 as the third part of the key, the question is answered by the link with loc=NLV.
    s.ctx.szSearchKey = "Las Vegas,NV,2";
    EXPECT_EQ(SearchTravelocity(&s.ctx), 1);
    auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 4u);
    EXPECT_EQ(rq[2].target, "/hotel/HotelClarifyLocation.do?loc=NLV&sid=77");
    EXPECT_EQ(rq[2].method, "GET");
    EXPECT_TRUE(HasHeader(rq[2], "Cookie: JSESSIONID=abc123; TLY=xyz"));
    // The choice carries the cookies, as the page 2 request does, but not the search address as
    // its Referer.
    EXPECT_FALSE(HasHeader(rq[2], "Referer: http://travel.travelocity.test/hotel/HotelAdvancedSearch.do?sid=77"));
    EXPECT_EQ(rq[3].target, "/hotel/HotelResults.do?r=1&sid=77");  // the redirect, after its pause
    // One pause of 100 in the whole run, belonging to the redirect; following the choice adds
    // none.
    EXPECT_EQ(site.Pauses(), std::vector<long long>{100});

    // A search page that cannot be had: on without cookies, to the request page's own path.
    const std::string results = Fixture("results2.html");
    test::FakeSite bare;
    // The responder answers POST and gives null for everything else, so the request page fails
    // while the search works. It returns a pointer to results, which it holds by reference, so
    // that string must live as long as the site is in use.
    bare.SetResponder(
        [&](const test::FakeRequest& r) -> const std::string* { return r.method == "POST" ? &results : nullptr; });
    Search s2;
    EXPECT_EQ(SearchTravelocity(&s2.ctx), 1);
    // The form went to the plain path without a sid. Nothing was requested after it, so it is the
    // last entry.
    EXPECT_EQ(bare.Requests().back().target, "/hotel/HotelAdvancedRequest.do");
}

// Each block changes the settings that decide what is read and posted. The counts compare with the
// 4 rates and 3 requests of the quick search in the first test.
TEST(Travelocity, SummaryHotelsAliasModeAndBatchRows) {
    {  // not a quick search, not a consumer: the detail page's first accepted average rate
        FakeTravelocity site;
        Search s;
        // Without the quick search one more request goes to the detail page and one more rate is
        // posted, 5 in place of 4. Oasis Suites comes third, ahead of the hotels listed after it,
        // and its average of 110 stands for each of the two nights.
        s.ctx.bQuickSearch = 0;
        EXPECT_EQ(SearchTravelocity(&s.ctx), 5);
        s.Collect();
        const HOTEL_ROOM_INFO& oasis = *s.records[2];
        EXPECT_EQ(oasis.szHotelName, "Oasis Suites");
        EXPECT_EQ(oasis.pNightlyRates, (std::vector<double>{110.0, 110.0}));  // the senior rate refused
        EXPECT_EQ(oasis.bTravelocitySpecialRate, 0);
        EXPECT_EQ(oasis.nTravelocityStars, 0);
        EXPECT_EQ(oasis.pszBooking, "http://www.travelocity.test/Hotels/");
        auto rq = site.Requests();
        ASSERT_EQ(rq.size(), 4u);
        EXPECT_EQ(rq[2].target, "/hotel/HotelDetailExtended.do?hid=9&s=1");
        EXPECT_FALSE(rq[2].http11);
        EXPECT_TRUE(HasHeader(rq[2], "Cookie: JSESSIONID=abc123; TLY=xyz"));
    }
    {  // alias mode: the placeholder without a request, and the rooms unfiltered
        FakeTravelocity site;
        Search s;
        // bQuickSearch stays 1 here. The placeholder has 10.0 for each night and no booking
        // address, and the three requests are the request page, the search and page 2.
        s.ctx.bAliasMode = 1;
        EXPECT_EQ(SearchTravelocity(&s.ctx), 7);
        s.Collect();
        EXPECT_EQ(s.records[4]->szHotelName, "Oasis Suites");
        EXPECT_EQ(s.records[4]->pNightlyRates, (std::vector<double>{10.0, 10.0}));
        EXPECT_EQ(s.records[4]->pszBooking, "");
        EXPECT_EQ(site.RequestCount(), 3u);
    }
    {  // a batch row: only its hotel's block, on the first page only; the consumer's link
        FakeTravelocity site;
        Search s;
        s.ctx.nPartnerTag = 9;
        // Written in lower case on purpose: the hotel is found although the page spells it "Desert
        // Rose Hotel & Casino's". Its two rooms are posted, and the search stops after two
        // requests.
        s.ctx.szCurrentHotelName = "desert rose hotel & casino's";
        g_bUseTravelocityLink = 1;
        g_strTravelocityURL = "http://link.test/t?aff=1";
        EXPECT_EQ(SearchTravelocity(&s.ctx), 2);
        s.Collect();
        for (const auto& r : s.records) {
            EXPECT_EQ(r->nPartnerTag, 9);
            EXPECT_EQ(r->pszBooking, "http://www.travelocity.test/Hotels/");  // the link is for consumers
        }
        // Counted before the consumer's search, because that one uses the same site and adds its
        // own requests.
        EXPECT_EQ(site.RequestCount(), 2u);
        Search consumer;
        // The link setting is on in both searches; bConsumer is what makes the records carry the
        // link as their booking address.
        consumer.ctx.bConsumer = 1;
        g_bUseTravelocityLink = 1;
        g_strTravelocityURL = "http://link.test/t?aff=1";
        SearchTravelocity(&consumer.ctx);
        consumer.Collect();
        EXPECT_EQ(consumer.records.at(0)->pszBooking, "http://link.test/t?aff=1");
    }
}

// Damaged input must still bring the search to an end, with the rates that can be read. The hotel
// string is one complete row with a price for both nights, so a page that holds it yields one rate
// each time it is read.
TEST(TravelocityBadInput, DamagedPagesPostWhatTheyCanAndEnd) {
    const std::string hotel = "<td class=\"hsHotelName\"><span class=content-lg>Inn</span><td class=rmtype "
                              "rowspan=\"1\">&nbsp;Twin</td><td class=\"rateprice\">$50</td><td class=\"rateprice\">$60</td>";
    // Two requests are the minimum, the request page and the search. Where a page leads to itself
    // there is a third: the address is fetched once more, giving a second rate, and its own link
    // back is not followed again. A link cut short is not followed at all, so the row's rate is
    // posted and the count stays at two.
    struct Case {
        const char* what;
        std::string page;
        int posted;
        std::size_t requests;
    } cases[] = {
        {"empty reply", "", 0, 2},
        {"a marker and nothing else", "class=\"hsHotelName\"><span class=content-lg>", 0, 2},
        {"a row without its text", "<td class=\"hsHotelName\"><span class=content-lg>Inn</span><td class=rmtype "
                                   "rowspan=\"1\">Twin", 0, 2},
        {"a price without its end", "<td class=\"hsHotelName\"><span class=content-lg>Inn</span><td class=rmtype "
                                    "rowspan=\"1\">&nbsp;Twin<td class=\"rateprice\">$50", 0, 2},
        {"prices without digits", "<td class=\"hsHotelName\"><span class=content-lg>Inn</span><td class=rmtype "
                                  "rowspan=\"1\">&nbsp;Twin<td class=\"rateprice\">n/a<td class=\"rateprice\">$x<", 0, 2},
        {"an address table cut short", "<td class=\"hsHotelName\"><span class=content-lg>Inn</span><table border=\"0\" "
                                       "cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><td>1 Main<br>Reno", 0, 2},
        {"a page that redirects to itself", hotel + "var finurl = '/hotel/HotelAdvancedSearch.do?sid=77';", 2, 3},
        {"a next link that leads to itself", hotel + "<a href=/hotel/HotelBreadCrumb.do?p=1><b>Next",
         2, 3},
        {"a next link without its end", hotel + "<a href=/hotel/HotelBreadCrumb.do?p=1", 1, 2},
        {"a location question without the choice's link", "Choose a Location <img src=\"/3_bullet_a.gif\">" + hotel,
         1, 2},
    };
    for (const Case& c : cases) {
        FakeTravelocity site;
        site.Serve("/hotel/HotelAdvancedSearch.do", c.page);
        // The same page under the next link's address makes the loop: page p=1 contains the link
        // to p=1.
        site.Serve("/hotel/HotelBreadCrumb.do?p=1", c.page);
        Search s;
        EXPECT_EQ(SearchTravelocity(&s.ctx), c.posted) << c.what;
        EXPECT_EQ(site.RequestCount(), c.requests) << c.what;
    }
    // Pages cut every few bytes; a site that answers nothing.
    const std::string full = Fixture("results1.html");
    // The step is odd, so n % 2 alternates and half of the cuts run with the detail pages switched
    // on. The upper limit of 5 is what the whole page yields in that mode.
    for (std::size_t n = 0; n < full.size(); n += 5) {
        FakeTravelocity site;
        site.Serve("/hotel/HotelAdvancedSearch.do", full.substr(0, n));
        Search s;
        s.ctx.bQuickSearch = n % 2;
        const int count = SearchTravelocity(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 5);
    }
    test::FakeSite silent;
    Search s;
    EXPECT_EQ(SearchTravelocity(&s.ctx), 0);
    // A request page that fails does not end the search: the form is still tried, and the result
    // is 0.
    EXPECT_EQ(silent.RequestCount(), 3u + 3u);  // the search page's tries, then the search's
}

// Checks that the time grows with the length of the page. Looking through the whole rest of the
// page again for each hotel would multiply the work by the number of hotels. Each row has two
// prices and a room for two beds, so every hotel gives one rate and the expected count is the
// number of rows written.
TEST(TravelocityBadInput, FiveMegabytePageInOnePass) {
    std::string page;
    int hotels = 0;
    while (page.size() < 5 * 1024 * 1024) {
        page += "<tr><td class=\"hsHotelName\"><span class=content-lg>Hotel " + FormatInt(hotels++) +
                "</span></td></tr><tr><td><table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><tr>"
                "<td>1 MAIN ST<br>Las Vegas, NV 89109</td></tr></table><img src=\"/graphics/hot_star3.gif\"></td></tr>"
                "<tr><td class=rmtype rowspan=\"1\">&nbsp;Two Double Beds</td><td class=\"rateprice\">$99.00</td><td "
                "class=\"rateprice\">$109.00</td></tr>\n";
    }
    FakeTravelocity site;
    site.Serve("/hotel/HotelAdvancedSearch.do", page);
    Search s;
    // The steady clock does not jump when the system time is set, so only the time that has passed
    // counts.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchTravelocity(&s.ctx), hotels);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The log's name is built from the search id, here 8, and both globals are set before the search
// runs. The folder text is joined directly to the file name, so it has to end in a separator.
TEST(Travelocity, DebugLogKeepsTheCookiesOut) {
    FakeTravelocity site;
    Search s;
    const std::string folder = s.UseDataFolder();
    g_nSearchID = 8;
    g_bDebugTravelocity = 1;
    SearchTravelocity(&s.ctx);
    const std::string text = ReadFileText(folder + "TravelocityDebug-8.dbg");
    // Searching backwards from position 0 can match only at the start, so this checks that the log
    // begins with the request page's entry.
    EXPECT_EQ(text.rfind("\r\n\r\n<!-- Travelocity Debug Separator for Roomfinch: Search Request page -->\r\n\r\n"
                         "/hotel/HotelAdvancedRequest.do\r\n\r\n",
                         0),
              0u);
    EXPECT_NE(text.find("\r\n\r\n<!-- Travelocity Debug Separator for Roomfinch: Result page -->\r\n\r\n"
                        "/hotel/HotelBreadCrumb.do?page=2&sid=77\r\n\r\n\r\n\r\n"),
              std::string::npos);
    // The cookie's value must appear nowhere in the log, although the page request sends it. The
    // next check shows that the name is kept and the value is replaced by stars.
    EXPECT_EQ(text.find("abc123"), std::string::npos);
    EXPECT_NE(text.find("Set-Cookie: JSESSIONID=********"), std::string::npos);
}
