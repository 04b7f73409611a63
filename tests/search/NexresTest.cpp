// The engine of WorldChoiceTravel and Premiere Travel Company on hand-written pages of their
// reservation engine's search results.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Runs SearchNexres against a fake site that serves HTML built here, and checks the returned
// count, the posted messages, the records and the requests. Search fills the context and some
// process-wide settings; FakeNexres picks its reply by the start of the request target. A test
// makes the fake and a Search, adjusts them, runs the engine, and calls Collect before it reads
// ids or records. The later tests feed in odd search keys, cut-off pages and a page of over four
// megabytes, where the count, the number of requests or the time must stay within bounds.
int SearchNexres(SiteSearchContext* ctx);

namespace {

// The whole target expected for the stay in Search: arrival 12/30 and departure 01/02 are three
// nights across New Year, sent as month and day without a year. The city goes into both city and
// t1_city, and the country into country, t1_country and t3_country.
constexpr char kFirstPath[] =
    "/nexres/search/search_results.cgi?interstitial=done&ses=&src=10000001&clear_cache=&nps=Y&tab=tab0&unps="
    "&city=Las+Vegas&search_city_vicinity=1&state=NV&country=US&t1_addr=&t1_city=Las+Vegas&t1_state=&t1_zip="
    "&t1_country=US&t1_distance=15&airport=&t3_landmark=&t3_state=&t3_country=US&t3_distance=15&avail=Y&doa_mm=12"
    "&doa_dd=30&dod_mm=01&dod_dd=02&num_rooms=1&num_adults=2&num_children=0&currency_id=USD&name=&brand="
    "&star_rating=&reset=Reset+Fields&search=Search";

std::string Night(const std::string& text) { return "<TD class=\"small\" NOWRAP >" + text + "</TD>"; }
// Opens the table row that Book closes, so a room without a booking link has to bring its own
// "</tr>", as Suite and Ghost do in kPage1.
std::string Room(const std::string& type) { return "<tr><td class=\"currtext\"  >" + type + "</td>"; }
std::string Book(const std::string& query) {
    return "<td><a href=\"/nexres/reservations/verify.cgi?" + query + "\">Book</a></td></tr>\n";
}

// Page 1: a hotel with its address, stars and logo, a room with a struck-out night and a night of
// 3.00, a room without a type, a room without a booking link (which ends the hotel's rooms); a hotel
// without the address cell; a block without a hotel name. "More Available" leads to page 2.
const std::string kPage1 =
    "<html>\n<table CLASS=\"hotrate\"><tr><td><b style=\"text-transform:uppercase\"> Smith#039;s &amp; Co </b>"
    "<img src=\"http://images.nexres.test/images-logos/77.gif\"> <img src=\"/i/star_diamond_legend_3.gif\"></td></tr>\n"
    "<tr><td valign=\"top\" class=\"rate2\" width=\"100%\"><table><tr><td> 12 MAIN ST &amp; 2ND <br>Las Vegas , NV "
    "89109 USA</td></tr></table></td></tr>\n" +
    Room(" KING &amp; SOFA ") + Night(" $100.00 ") + Night("<STRIKE>$150.00</STRIKE><br> $110.00 ") + Night("$3.00") +
    Book("h=77&amp;r=K&amp;x=/nexres") + Room("") + Night("$90.00") + Book("h=77&amp;r=E") + Room("Suite") +
    Night("$200.00") + "</tr>\n" + Room("Ghost") + "</tr>\n</table>\n<table CLASS=\"hotrate\"><tr><td><b style=\"text-transform:uppercase\">Bare Inn</b></td></tr>\n" +
    Room("double") + Night("$80.00") + Night("$80.00") + Night("$80.00") + Book("h=78") +
    "</table>\n<table CLASS=\"hotrate\"><tr><td>No name here</td></tr>" + Room("x") + Night("$9.00") + Book("h=79") +
    "</table>\n<p><a href=\"search_results.cgi?a=1&amp;page=2\" CLASS=\"rate2\">More Available</a></p></html>\n";

struct FakeNexres : rf::test::FakeSite {
    std::string page1 = kPage1;
    FakeNexres() {
        // The handler reads page1 when a request arrives, so a test may replace the text after
        // construction, up to the search. It holds this: a copied FakeNexres would go on serving
        // the original's page.
        ServeWith("/nexres/search/search_results.cgi?interstitial=done",
                  [this](const rf::test::FakeRequest&) { return page1; });
        // The link on this page names the page itself, with other letter case in the file name. An
        // engine that followed it would fetch the same page again and count its room twice.
        Serve("/nexres/search/search_results.cgi?a=1&page=2",
              "<table CLASS=\"hotrate\"><b style=\"text-transform:uppercase\">Page Two</b>" + Room("twin") +
                  Night("$50") + Night("$50") + Night("$50") + Book("h=80") +
                  "<a href=\"Search_Results.cgi?a=1&amp;page=2\" CLASS=\"rate2\">More Available</a>");
    }
};

// A stay of three nights from 30 December 2004 for two adults. Besides ctx, the constructor writes
// TZ and g_bTaxIncluded, which belong to the whole process, so a test that needs another value
// must set it after making its Search.
struct Search : rf::test::EngineRun {
    explicit Search(const char* site = "WorldChoiceTravel")
        : EngineRun(site, 36, rf::test::TestStay{2004, 12, 30, 3, 2}) {
        // The last argument lets setenv replace a TZ that is already set, and tzset makes the C
        // library take it up. Without the pair, local times would follow the zone of the machine.
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.szSearchKey = "city=Las Vegas&state=NV&country=US";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        // A proxy is offered in the context so that the empty proxy in the logged request means
        // something: the engine connects directly although it was given one.
        ctx.bUseProxy = 1;
        ctx.szProxyHost = "proxy.test";
        ctx.nProxyPort = 3128;
        g_bTaxIncluded = 1;
    }
};

}  // namespace

TEST(Nexres, ExactRecordsOfTwoPages) {
    FakeNexres site;
    Search s;
    g_bDownloadImages = 1;
    // The four are King And Sofa, Suite, Bare Inn's double and Page Two's twin. The room without a
    // type, Ghost after the unlinked Suite, and the block without a hotel name add nothing.
    EXPECT_EQ(SearchNexres(&s.ctx), 4);
    s.Collect();
    // One first-rate message precedes the rates, one rate message goes with each record, and a
    // page-done message closes each of the two pages.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    // ASSERT leaves the test here on a wrong size; the lines below index up to records[3] and
    // would read past the end.
    ASSERT_EQ(s.records.size(), 4u);

    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Smith's & Co");
    // Street and room type are put in title case and their "&" becomes "And", while the hotel name
    // keeps its "&".
    EXPECT_EQ(a.szStreet, "12 Main St And 2nd");
    EXPECT_EQ(a.szCity, "Las Vegas");
    EXPECT_EQ(a.szState, "NV");
    EXPECT_EQ(a.szZip, "89109");
    EXPECT_EQ(a.szCountry, "USA");
    EXPECT_EQ(a.nNexresStars, 3);
    EXPECT_EQ(a.szThumbnailURL, "http://images.nexres.test/images-logos/77.gif");
    EXPECT_EQ(a.szRoomType, "King And Sofa");
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{100.0, 110.0, 3.0}));  // the price after the struck-out one
    EXPECT_DOUBLE_EQ(a.dSubtotal, 213.0);  // a night of 3.00 is no reason to drop the room
    // The engine adds 0.055 to the context's rate of 0.1: 0.155 * 213.00 = 33.015. The tolerance
    // absorbs binary rounding.
    EXPECT_NEAR(a.dTaxes, (0.055 + 0.1) * 213.0, 1e-9);
    EXPECT_EQ(a.BookingKind, 0);
    // "&amp;" is decoded, and the host goes in front of each "/nexres" in the link, including the
    // one inside the x parameter.
    EXPECT_EQ(a.pszBooking, "https://www.nexres.test/nexres/reservations/verify.cgi?h=77&r=K&x=https://www.nexres.test/nexres");

    // The room without a booking link: its one night, and the taxes of the example (200 -> 31).
    const HOTEL_ROOM_INFO& b = *s.records[1];
    EXPECT_EQ(b.szRoomType, "Suite");
    // The list has one entry for each night of the stay; nights without a price cell stay 0.0, so
    // the subtotal is 200.00.
    EXPECT_EQ(b.pNightlyRates, (std::vector<double>{200.0, 0.0, 0.0}));
    EXPECT_DOUBLE_EQ(b.dTaxes, 31.0);
    EXPECT_DOUBLE_EQ(b.dTotal, 231.0);
    EXPECT_TRUE(b.pszBooking.empty());

    // A block without the address cell: no address at all.
    const HOTEL_ROOM_INFO& c = *s.records[2];
    EXPECT_EQ(c.szHotelName, "Bare Inn");
    EXPECT_TRUE(c.szStreet.empty());
    EXPECT_TRUE(c.szCity.empty());
    EXPECT_TRUE(c.szState.empty());
    EXPECT_TRUE(c.szZip.empty());
    EXPECT_EQ(c.nNexresStars, 0);
    EXPECT_TRUE(c.szThumbnailURL.empty());
    EXPECT_EQ(s.records[3]->szHotelName, "Page Two");

    const auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 2u);  // page 2's "More Available" leads to itself
    EXPECT_EQ(rq[0].method, "GET");
    EXPECT_EQ(rq[0].host, "www.nexres.test");
    EXPECT_EQ(rq[0].target, kFirstPath);
    EXPECT_FALSE(rq[0].http11);
    EXPECT_EQ(rq[0].proxy, "");
    EXPECT_EQ(rq[1].target, "/nexres/search/search_results.cgi?a=1&page=2");
}

TEST(Nexres, TaxesLogosAndTheTwoSites) {
    for (const char* site : {"WorldChoiceTravel", "Premiere Travel Company"}) {
        FakeNexres fake;
        Search s(site);
        // Must follow the construction of Search, which sets the flag to 1. With 0 the Suite's
        // total stays at its 200.00 and the taxes are 0, where the test above has 31.00 and
        // 231.00.
        g_bTaxIncluded = 0;
        EXPECT_EQ(SearchNexres(&s.ctx), 4) << site;
        s.Collect();
        EXPECT_DOUBLE_EQ(s.records[1]->dTotal, 200.0);
        EXPECT_DOUBLE_EQ(s.records[1]->dTaxes, 0.0);
        EXPECT_TRUE(s.records[0]->szThumbnailURL.empty());  // logos only when images are downloaded
    }
}

// The key is cut at "&" and the field names are taken out, leaving what stood around them: " city=
// New York " becomes "++New+York+". A city with no "&" after it is not found, and neither is a
// country when the state part is absent.
TEST(Nexres, SearchKeysAndPartnerId) {
    struct Case {
        const char* key;
        const char* city;
        const char* state;
        const char* country;
    } cases[] = {
        {"city=Las Vegas&state=NV&country=US", "Las+Vegas", "NV", "US"},
        {" city= New York & state=NY&country=US ", "++New+York+", "+NY", "US+"},  // blanks become "+" first
        {"city=Paris&country=FR", "Paris", "", ""},
        {"city=Paris", "", "", ""},
        {"&state=NV&country=US", "", "NV", "US"},
    };
    for (const Case& c : cases) {
        // Serves nothing, as only the target of the first request matters here; the result of the
        // search is ignored.
        rf::test::FakeSite site;
        Search s;
        s.ctx.szSearchKey = c.key;
        // Takes the place of the 10000001 that kFirstPath has as src.
        rf::Settings().Set("Nexres.PartnerId", "87654321");
        SearchNexres(&s.ctx);
        const std::string target = site.Requests().at(0).target;
        auto has = [&](const std::string& part) { return target.find(part) != std::string::npos; };
        EXPECT_TRUE(has("&src=87654321&")) << target;
        EXPECT_TRUE(has(std::string("&city=") + c.city + "&search_city_vicinity=1&state=" + c.state + "&country=" +
                        c.country + "&"))
            << c.key << " " << target;
        EXPECT_TRUE(has(std::string("&t1_city=") + c.city + "&")) << target;
        EXPECT_TRUE(has(std::string("&t3_country=") + c.country + "&")) << target;
    }
}

TEST(NexresBadInput, DamagedPages) {
    const std::string damaged[] = {
        "",
        "CLASS=\"hotrate\"",
        "CLASS=\"hotrate\"<b style=\"text-transform:uppercase\">No end",
        "CLASS=\"hotrate\"<b style=\"text-transform:uppercase\">A</b>" + Room("r") + "<TD class=\"small\" NOWRAP >$5",
        "CLASS=\"hotrate\"<b style=\"text-transform:uppercase\">A</b>" + Room("r") + Night("n/a") + Book("h=1"),
        "CLASS=\"hotrate\"<b style=\"text-transform:uppercase\">A</b><td valign=\"top\" class=\"rate2\" width=\"100%\">"
        "<td>1 Main",
        "CLASS=\"hotrate\"<b style=\"text-transform:uppercase\">A</b>star_diamond_legend",
        "\" CLASS=\"rate2\">More Available",
        "search_results.cgi?x=1\" CLASS=\"rate2\">More Available",  // a next page that fails
    };
    // Each page stops or goes wrong at another point: inside the name, a price, the address or the
    // star image. None holds a complete priced room, so the count is 0 and not a failure code.
    for (const std::string& page : damaged) {
        FakeNexres site;
        site.page1 = page;
        Search s;
        EXPECT_EQ(SearchNexres(&s.ctx), 0) << page;
        // Leaves room for the first page and three tries at a next page that nobody serves.
        EXPECT_LE(site.RequestCount(), 4u) << page;
    }
    // Cuts the page after every fifth byte, so that the end falls inside tags, entities and prices
    // alike. Four is the count of the undamaged page together with page 2.
    for (std::size_t n = 0; n < kPage1.size(); n += 5) {
        FakeNexres site;
        site.page1 = kPage1.substr(0, n);
        Search s;
        const int count = SearchNexres(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 4);
    }
}

TEST(NexresBadInput, HugePageInOnePass) {
    FakeNexres site;
    site.page1.clear();
    int count = 0;
    // Grows the page past 4 MiB and leaves the number of hotels in count. The hotels have distinct
    // names and booking links, and no link leads to a further page.
    for (; site.page1.size() < 4 * 1024 * 1024; ++count)
        site.page1 += "<table CLASS=\"hotrate\"><tr><td><b style=\"text-transform:uppercase\">Hotel " +
                      rf::FormatInt(count) + "</b></td></tr>\n" + Room("twin") + Night("$50.00") + Night("$50.00") +
                      Night("$50.00") + Book("h=" + rf::FormatInt(count)) + "</table>\n";
    Search s;
    // Timing begins after the page is built. A scan that went back to the top for each hotel would
    // grow with the square of the page size and overrun the limit.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchNexres(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
