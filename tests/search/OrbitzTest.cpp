// The Orbitz engine of the interactive search on the engine harness, with hand-written pages.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/engines/Orbitz.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;

namespace {

// Reads a page from the orbitz folder under RF_FIXTURES_DIR, a path the build has to define. The
// result is returned by value, so a test can cut or alter it without touching the file.
std::string Fixture(const std::string& name) { return ReadFileText(std::string(RF_FIXTURES_DIR) + "/orbitz/" + name); }

// The site from memory, by request target.
class FakeOrbitz : public test::FakeSite {
public:
    // Fills the site with one complete run: search form, quick search, two frames with their
    // result sets, then the booking and detail pages. The tests never hand the site to
    // SearchOrbitz; constructing it before the search is enough. Targets also stand for longer
    // requests, so "/App/ViewHotelRates" answers "/App/ViewHotelRates?hotelId=1001&s=1". A test
    // that needs a different page calls Serve again with the same target, and that page replaces
    // the fixture.
    FakeOrbitz() {
        for (auto [target, file] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"/App/ViewHotelSearch", "form.html"},
                 {"/App/SubmitQuickSearch?", "submit.html"},
                 {"/App/ViewHotelSearchResults?ws=1&page=1", "frame1.html"},
                 {"/App/ViewHotelSearchResults?ws=1&nextPage=2", "frame2.html"},
                 {"/App/ViewHotelResultSet?rs=1&page=1", "results1.html"},
                 {"/App/ViewHotelResultSet?rs=1&page=2", "results2.html"},
                 {"/App/ViewHotelRates", "rates.html"},
                 {"/Secure/ViewHotelGuestInformation", "guest.html"},
                 {"/App/ViewHotelDetails", "details.html"},
                 {"/App/shared/pagedef/results/hotelDetails", "address.html"}})
            Serve(target, Fixture(file));
    }
};

// Stands in for the lookup of hotels already known at a site. The name must match exactly, and the
// third argument has no influence. In alias mode a hotel for which this returns true costs no
// detail requests.
bool KnowsOnlyEuroInn(const char* name, int site, int) { return site == 30 && std::string_view(name) == "Euro Inn"; }

// One run of the engine as site 30 with a fixed context, so that the expected amounts can be
// worked out by hand: a tax rate of 0.1 and an exchange rate of 1.3. Flags such as alias mode or
// drill-down are set by the tests after construction and before SearchOrbitz.
struct Search : test::EngineRun {
    explicit Search(const test::TestStay& stay = test::TestStay()) : EngineRun("Orbitz", 30, stay) {
        ctx.szSearchKey = "Las Vegas";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nLocationID = 1;
        ctx.dCurrencyExchangeRate = 1.3;
        SetSiteHotelLookup(KnowsOnlyEuroInn);
    }
    // The lookup is registered outside this object, so it is taken back here; otherwise the
    // function would stay in force for tests that run later and expect no lookup.
    ~Search() { SetSiteHotelLookup(nullptr); }
};

// The affiliate link of entry E1001 for 14 to 16 March, two guests, one room.
const std::string kDesertRoseLink =
    "http://click.affiliates.test/fs-bin/click?id=roomfinch01&offerid=10001&type=4&hid=2001&catid=0&subid=0&u1="
    "&tmpid=3001&RD_PARM1=http%253A%252F%252Fwww.orbitz.test%252FApp%252FOSAHotelPrepare?entryId=E1001"
    "%2526clientId=null%2526inMonth=Mar%2526outMonth=Mar%2526inDay=14%2526outDay=16%2526numberOfGuests=2"
    "%2526numberOfRooms=1%2526mode=searchBook";

}  // namespace

// Covers the plain list mode, without drill-down or alias mode: each record comes straight from
// the result sets, and the booking pages are not requested.
TEST(Orbitz, ListPricesExactRecordsAndRequests) {
    FakeOrbitz site;
    Search s;
    g_bDownloadImages = 1;
    EXPECT_EQ(SearchOrbitz(&s.ctx), 4);
    s.Collect();
    // The order matters as well as the number. The first-rate message comes once, before the first
    // record, and carries no record of its own: four WM_HOTEL_RATE messages make the four records.
    // Three belong to the first page and one to the second, each page closed by its own page-done
    // message.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    // A fatal check, because the lines below index the records directly and would read past the
    // end of a shorter list.
    ASSERT_EQ(s.records.size(), 4u);

    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Desert Rose Hotel & Casino");
    EXPECT_EQ(a.nTravelSiteID, 30);
    // "$1,234" is read with its comma (the site's reading stopped at it and posted $1 a night).
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{1234.0, 1234.0}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 2468.0);
    // The list mode arrives at 0.13 of the subtotal, here 320.84 on 2468, although the context's
    // tax rate is 0.1. The drill-down's default taxes below are 0.1 of the subtotal instead, 20 on
    // 200, so the two expectations are not interchangeable.
    EXPECT_DOUBLE_EQ(a.dTaxes, 0.13 * 2468.0);
    EXPECT_DOUBLE_EQ(a.dTotal, 2468.0 + 0.13 * 2468.0);
    EXPECT_EQ(a.nOrbitzStars, 4);
    EXPECT_EQ(a.szThumbnailURL, "http://www.orbitz.test/hotelimages/1001.jpg");
    // The result list yields no address, so the state holds the placeholder "n/a" while ZIP and
    // room type stay empty. Only alias mode, tested further down, fills in the address.
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.szZip, "");
    EXPECT_EQ(a.szRoomType, "");
    EXPECT_EQ(a.BookingKind, 0);
    // With BookingKind 0 this field is a plain link. The Orbitz address inside it is escaped
    // twice, since it travels as a parameter of another link: %2526 becomes %26 after one decoding
    // and & after the second.
    EXPECT_EQ(a.pszBooking, kDesertRoseLink);

    const HOTEL_ROOM_INFO& b = *s.records[1];  // a price in another currency, no entry key
    EXPECT_EQ(b.szHotelName, "Euro Inn");
    // The expected value is written as the same product the engine should form, 123 times 1.3,
    // about 159.9 a night, because the vectors are compared exactly and a rounded literal could
    // differ in the last bit.
    EXPECT_EQ(b.pNightlyRates, (std::vector<double>{123.0 * 1.3, 123.0 * 1.3}));
    EXPECT_EQ(b.szThumbnailURL, "http://www.orbitz.test/public/pegsimages/1002.jpg");
    EXPECT_EQ(b.nOrbitzStars, 0);
    EXPECT_EQ(b.pszBooking, "");

    // The site's rule is a stay above 0: a night of 5.00 passes, 0.00 does not.
    EXPECT_EQ(s.records[2]->pNightlyRates, (std::vector<double>{5.0, 5.0}));
    // The only record of the second page, so it also shows that the link to the next page was
    // followed. Its name contains quotes, which must come through as plain characters.
    EXPECT_EQ(s.records[3]->szHotelName, "Lucky Horseshoe 'Casino' Hotel");
    EXPECT_EQ(s.records[3]->nOrbitzStars, 3);

    // Six requests make up the list run: form, quick search, then a frame and its result set for
    // each of the two pages. The frame comes first because it holds the link to the set.
    auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 6u);
    EXPECT_EQ(rq[0].method, "GET");
    EXPECT_EQ(rq[0].target, "/App/ViewHotelSearch");
    EXPECT_EQ(rq[0].host, "www.orbitz.test");
    EXPECT_EQ(rq[1].method, "POST");
    EXPECT_EQ(rq[1].target, "/App/SubmitQuickSearch?z=abcd&r=e1");
    // The whole body is compared, so field order, empty fields and encoding all count. The stay is
    // 14 March 2009 for two nights, which gives tripLength=2 and an end date of 03/16/09; the
    // space in the search key turns into a plus sign.
    EXPECT_EQ(rq[1].body,
              "searchType=hotel&source=hotels_tab&searchMethodHidden=find&dpHidden=&orbotHotelSearchTypeKey=+"
              "&previousBot=&currentBot=&isBot=true&tripLength=2&WebLogicSession=WLS-123&locationType=std"
              "&target=Las+Vegas&addressOrIntersection=&city=&stateProvince=&postalCode=&startDate=03/14/09"
              "&useStartCal=true&endDate=03/16/09&useEndCal=true&guests=2&rooms=1&bemSearchType=&postingPage=search"
              "&formState=&expandSearchOptions=false&hotelChain1=&nameContainsPIB=Hotel+name+contains..."
              "&hotelRating=any&promoCodeCoupon=");
    // Starts at 1, so these connection checks apply to the quick search and everything after it,
    // not to the request for the form.
    for (std::size_t i = 1; i < rq.size(); ++i) {
        EXPECT_FALSE(rq[i].http11) << i;
        EXPECT_EQ(rq[i].proxy, "") << i;
        EXPECT_EQ(rq[i].port, 80) << i;
    }
    EXPECT_EQ(rq[2].target, "/App/ViewHotelSearchResults?ws=1&page=1");
    EXPECT_EQ(rq[3].target, "/App/ViewHotelResultSet?rs=1&page=1");
    EXPECT_EQ(rq[4].target, "/App/ViewHotelSearchResults?ws=1&nextPage=2");
    EXPECT_EQ(rq[5].target, "/App/ViewHotelResultSet?rs=1&page=2");
}

TEST(Orbitz, AffiliateLinkMonthsAcrossTheYearsEnd) {
    FakeOrbitz site;
    // 31 December 2009 plus two nights ends on 2 January 2010, so day, month and year all roll
    // over. The affiliate link carries only months and days, which is why no year is looked for.
    Search s(test::TestStay{2009, 12, 31, 2, 2});
    SearchOrbitz(&s.ctx);
    s.Collect();
    ASSERT_FALSE(s.records.empty());
    const std::string& link = s.records[0]->pszBooking;
    EXPECT_NE(link.find("%2526inMonth=Dec%2526outMonth=Jan%2526inDay=31%2526outDay=2%2526"), std::string::npos) << link;
    EXPECT_EQ(MonthAbbrev(12), "Dec");
    // Months outside 1 to 12 give an empty string rather than an index beyond the names; 0 and 13
    // are the nearest values on either side.
    EXPECT_EQ(MonthAbbrev(0), "");
    EXPECT_EQ(MonthAbbrev(13), "");
}

// With drill-down on, the engine follows a hotel's select button to the rates page and on to the
// guest page, and takes the amounts from there. Desert Rose changes from two nights at 1234 to 110
// and 1120.50; with 95.25 taxes the total is 1325.75.
TEST(Orbitz, DrillDownReadsTheNightsTaxesAndRoomOfTheBookingPages) {
    FakeOrbitz site;
    Search s;
    g_bOrbitzDrillDown = 1;
    EXPECT_EQ(SearchOrbitz(&s.ctx), 1);  // only Desert Rose has a select button
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    const HOTEL_ROOM_INFO& r = *s.records[0];
    EXPECT_EQ(r.pNightlyRates, (std::vector<double>{110.0, 1120.5}));
    EXPECT_DOUBLE_EQ(r.dSubtotal, 1230.5);
    EXPECT_DOUBLE_EQ(r.dTaxes, 95.25);
    EXPECT_DOUBLE_EQ(r.dTotal, 1325.75);
    EXPECT_EQ(r.szRoomType, "Deluxe King And Sofa Bed");
    // Kind 1 means that pszBooking holds a complete HTML page that forwards the browser after a
    // second, not a bare link. The ampersands in its link are therefore written as &amp;, while
    // the one in the hotel's name is %26 so that it does not split the query.
    EXPECT_EQ(r.BookingKind, 1);
    const std::string link =
        "http://www.orbitz.test/App/OffsiteHotelSearch?siteID=10000&amp;placementID=1&amp;pageID=12&amp;city=Las+Vegas"
        "&amp;inMonth=Mar+2009&amp;inDay=14&amp;outMonth=Mar+2009&amp;outDay=16&amp;adults=2"
        "&amp;nameContainsPIB=Desert+Rose+Hotel+%26+Casino";
    EXPECT_EQ(r.pszBooking,
              "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"1; URL='" + link +
                  "'\">\r\n</head>\r\n<body>\r\n\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the "
                  "<b><u>Orbitz</u></b> website to complete your reservation.<BR><BR>Please wait...</font><br><br>\r\n"
                  "If the reservation page doesn't load within 30 seconds, <a href=\"" +
                  link + "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>");
    auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 8u);
    // The two booking requests follow directly on the first result set, before the second frame is
    // fetched: hotels are drilled into while their page is being read. They raise the six requests
    // of the list run to eight.
    EXPECT_EQ(rq[4].target, "/App/ViewHotelRates?hotelId=1001&s=1");
    EXPECT_EQ(rq[5].target, "/Secure/ViewHotelGuestInformation?hotelId=1001&k=1");

    // A one-night stay never drills down.
    FakeOrbitz site1;
    Search one(test::TestStay{2009, 3, 14, 1, 2});
    EXPECT_EQ(SearchOrbitz(&one.ctx), 4);
}

TEST(Orbitz, DrillDownPagesThatGiveNoRecordOrTheDefaultTaxes) {
    // A table with two nights of $100, deliberately left open after its row so that a case can
    // append a taxes row or go straight on to the room.
    const std::string breakdown =
        "<table class=\"rateBreakdown\"><tr><td class=\"leftCol dateRange\">d</td><td>$100.00</td><td>$100.00</td>"
        "</tr>";
    const std::string room = "Room description <span title=\"King\">";
    struct Case {
        const char* what;
        std::string guest;
        // An empty list means the hotel is dropped: when the guest page cannot be read, the list
        // price is not posted in its place. An average rate is repeated for every night, so $80.00
        // is expected as 80 and 80.
        std::vector<double> nights;  // empty: no record
        // Apart from the dropped hotels, these are default taxes of 0.1 times the subtotal: 16 on
        // two nights of 80. A taxes cell that merely repeats the $200 subtotal is not taken as
        // taxes and leads to the same default.
        double taxes;
    } cases[] = {
        {"taxes cell shows the subtotal", breakdown + "<tr class=\"lastBreakdownRow\"><td class=\"leftCol\">$200.00</td>" + room,
         {100, 100}, 20.0},
        {"no taxes row", breakdown + room, {100, 100}, 20.0},
        {"average rate by its label",
         "Average nightly rate <label for=\"featuredRate1\"> $80.00 </label>" + room, {80, 80}, 16.0},
        {"average rate in a div", "Average nightly rate <div>$75.00</div>" + room, {75, 75}, 15.0},
        {"a night without its cell", "<table class=\"rateBreakdown\"><tr><td class=\"leftCol dateRange\">d</td>"
                                     "<td>$100.00</td></tr>" + room, {}, 0},
        {"a night without an amount", "<table class=\"rateBreakdown\"><tr><td class=\"leftCol dateRange\">d</td>"
                                      "<td>$100.00</td><td>sold out</td></tr>" + room, {}, 0},
        {"no room description", breakdown, {}, 0},
        {"neither rates nor average", room, {}, 0},
    };
    for (const Case& c : cases) {
        FakeOrbitz site;
        site.Serve("/Secure/ViewHotelGuestInformation", c.guest);
        Search s;
        g_bOrbitzDrillDown = 1;
        SearchOrbitz(&s.ctx);
        s.Collect();
        if (c.nights.empty()) {
            EXPECT_TRUE(s.records.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(s.records.size(), 1u) << c.what;
        EXPECT_EQ(s.records[0]->pNightlyRates, c.nights) << c.what;
        EXPECT_DOUBLE_EQ(s.records[0]->dTaxes, c.taxes) << c.what;
    }
}

// The address is split at its commas: street first, state last, city between them, with the ZIP
// after &nbsp; left out. Words are capitalised and &amp; becomes "And". Without the closing span
// the city is not separated and stays in the state; with no comma at all nothing is taken and the
// state remains "n/a".
TEST(Orbitz, AliasModeReadsTheAddressOfUnknownHotels) {
    struct Case {
        std::string address;
        const char *street, *city, *state;
    } cases[] = {
        {"<div class=\"address\">3570 las vegas blvd s &amp; flamingo rd, Las Vegas, NV&nbsp;89109</div></span>",
         "3570 Las Vegas Blvd S And Flamingo Rd", "Las Vegas", "NV"},
        {"<div class=\"address\">1 main st, Las Vegas, NV&nbsp;89109</div>", "1 Main St", "", "Las Vegas, NV"},
        {"<div class=\"address\">1 main st, NV&nbsp;89109</div></span>", "1 Main St", "", "NV"},
        {"<div class=\"address\">1 main st</div>", "", "", "n/a"},
    };
    for (const Case& c : cases) {
        FakeOrbitz site;
        site.Serve("/App/shared/pagedef/results/hotelDetails", c.address);
        Search s;
        s.ctx.bAliasMode = 1;
        EXPECT_EQ(SearchOrbitz(&s.ctx), 4);
        s.Collect();
        EXPECT_EQ(s.records[0]->szStreet, c.street) << c.address;
        EXPECT_EQ(s.records[0]->szCity, c.city) << c.address;
        EXPECT_EQ(s.records[0]->szState, c.state) << c.address;
        EXPECT_EQ(s.records[1]->szStreet, "");  // Euro Inn is known: no detail requests
        // Two detail requests for each of the four unknown hotels.
        EXPECT_EQ(site.RequestCount(), 6u + 8u) << c.address;
    }
}

TEST(OrbitzBadInput, DamagedPagesPostWhatTheyCanAndEnd) {
    // The least that yields a record: a linked name and a price, both with their closing tags. It
    // has no entry key, stars or image.
    const std::string block =
        "<div class=\"hotelName \"><a href=\"/App/ViewHotelDetails?h=1\">Inn</a><span class=\"hotelPrice\">$50</span>";
    struct Case {
        const char* what;
        std::string target, page;
        int posted;
        // Shows how far the run got: 1 is the form alone, 2 adds the quick search, 3 the frame, 4
        // the result set. The set that names itself as its next page stops at 5 with its hotel
        // posted once, instead of circling.
        std::size_t requests;
    } cases[] = {
        {"a search form without its quick search", "/App/ViewHotelSearch", "<form action=\"/App/Other\">", 0, 1},
        {"a quick-search link without its end", "/App/ViewHotelSearch", "<a href=\"/App/SubmitQuickSearch?z=1", 0, 1},
        {"a quick search that finds no link", "/App/SubmitQuickSearch?", "<html>no results</html>", 0, 2},
        {"a result-set link without its end", "/App/ViewHotelSearchResults?ws=1&page=1", "'/App/ViewHotelResultSet?rs", 0,
         3},
        {"an empty result set", "/App/ViewHotelResultSet?rs=1&page=1", "", 0, 4},
        {"a result set that repeats its own next page",
         "/App/ViewHotelResultSet?rs=1&page=1", block + "<a href=\"/App/ViewHotelSearchResults?ws=1&page=1&nextPage\">", 1,
         5},
        {"a name without its end", "/App/ViewHotelResultSet?rs=1&page=1",
         "<div class=\"hotelName \"><a href=\"/App/ViewHotelDetails?h=1\">Inn", 0, 4},
        {"a price without digits", "/App/ViewHotelResultSet?rs=1&page=1",
         "<div class=\"hotelName \"><a href=\"/App/ViewHotelDetails?h=1\">Inn</a><span class=\"hotelPrice\">$n/a</span>",
         0, 4},
        {"a price cut short", "/App/ViewHotelResultSet?rs=1&page=1",
         "<div class=\"hotelName \"><a href=\"/App/ViewHotelDetails?h=1\">Inn</a><span class=\"hotelPrice\">$50", 0, 4},
    };
    for (const Case& c : cases) {
        FakeOrbitz site;
        site.Serve(c.target, c.page);
        Search s;
        EXPECT_EQ(SearchOrbitz(&s.ctx), c.posted) << c.what;
        EXPECT_EQ(site.RequestCount(), c.requests) << c.what;
    }

    // The frame that cannot be had: the quick search's own reply is read on.
    {
        const std::string form = Fixture("form.html");
        const std::string submit =
            "<a href=\"/App/ViewHotelSearchResults?ws=9\"></a><script>x('/App/ViewHotelResultSet?rs=1')</script>";
        test::FakeSite site;
        // Returning nullptr leaves a request unanswered, which is what happens to the frame ws=9.
        // The strings behind the returned pointers are declared before the site and so outlive it.
        site.SetResponder([&](const test::FakeRequest& r) -> const std::string* {
            if (r.target == "/App/ViewHotelSearch") return &form;
            if (r.target.rfind("/App/SubmitQuickSearch?", 0) == 0) return &submit;
            if (r.target == "/App/ViewHotelResultSet?rs=1") return &block;
            return nullptr;
        });
        Search s;
        EXPECT_EQ(SearchOrbitz(&s.ctx), 1);
    }
    // A site that answers nothing at all, and a quick search that fails: no request is repeated.
    {
        test::FakeSite silent;
        Search s;
        EXPECT_EQ(SearchOrbitz(&s.ctx), 0);
        EXPECT_EQ(silent.RequestCount(), 3u);  // the search form's three tries
        // The newest site takes over from the silent one, which is still alive. The form is
        // answered at the first try, and the quick search then uses up its three.
        test::FakeSite failing;
        failing.Serve("/App/ViewHotelSearch", Fixture("form.html"));
        Search s2;
        EXPECT_EQ(SearchOrbitz(&s2.ctx), 0);
        EXPECT_EQ(failing.RequestCount(), 1u + 3u);
    }
    // Result sets cut every few bytes.
    const std::string full = Fixture("results1.html");
    // Steps of five make n alternately even and odd, so the cuts alternate between list mode and
    // drill-down. The exact count depends on where the cut falls; it only has to stay between
    // nothing and the four hotels of the undamaged run.
    for (std::size_t n = 0; n < full.size(); n += 5) {
        FakeOrbitz site;
        site.Serve("/App/ViewHotelResultSet?rs=1&page=1", full.substr(0, n));
        Search s;
        g_bOrbitzDrillDown = n % 2;
        const int count = SearchOrbitz(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 4);
    }
}

TEST(OrbitzBadInput, FiveMegabyteResultSetInOnePass) {
    std::string page;
    int hotels = 0;
    // Each entry is some 260 bytes, so about twenty thousand hotels fit, numbered from 0 and
    // without a link to a further page. The counter doubles as the expected result.
    while (page.size() < 5 * 1024 * 1024) {
        const std::string id = FormatInt(hotels++);
        page += "<div class=\"hotelName \"><a href=\"/App/ViewHotelDetails?hotelId=" + id + "\">Hotel " + id +
                "</a></div><div class=\"price\"><span class=\"hotelPrice\">$99</span></div><a href=\"/App/"
                "PrepareDetailedRateInfo?hotelEntryKey=E" + id + "&amp;s=1\">Rates</a><img src=\"/stars/12px_3.gif\">\n";
    }
    FakeOrbitz site;
    site.Serve("/App/ViewHotelResultSet?rs=1&page=1", page);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchOrbitz(&s.ctx), hotels);
    // A generous limit for one pass over the page, but one that a search starting again from the
    // top for every hotel would be likely to exceed, as its cost grows with the square of the
    // size.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Orbitz, DebugLogOfARun) {
    FakeOrbitz site;
    Search s;
    const std::string folder = s.UseDataFolder();
    // The search ID becomes part of the log's file name, hence OrbitzDebug-5.dbg below, and must
    // be set before the run. Alias mode is on because the detail requests, whose entries are
    // checked too, are made only there.
    g_nSearchID = 5;
    g_bDebugOrbitz = 1;
    s.ctx.bAliasMode = 1;
    SearchOrbitz(&s.ctx);
    const std::string text = ReadFileText(folder + "OrbitzDebug-5.dbg");
    // Each part is searched for on its own, so order and repetition are not checked, but the
    // labels must match byte for byte, including their spelling and line ends. The last one shows
    // a request target logged between two separators.
    for (const char* part : {"\r\n\r\n<!-- Orbitz Debug Separator for Roomfinch [/App/SubmiteQuickSearch?] -->\r\n\r\n",
                             "\r\n\r\n<!-- Orbitz Debug Separator for Roomfinch [/App/shared/pagedef/results/hotel.jsp] "
                             "-->\r\n\r\n",
                             "\r\n\r\n<!-- Orbitz Debug Separator for Roomfinch [/App/ViewHotelResultSet?] -->\r\n\r\n",
                             "\r\n\r\n<!-- Orbitz Debug Separator for Roomfinch [HotelDetails] -->\r\n\r\n",
                             "\r\n\r\n<!-- Orbitz Debug Separator for Roomfinch -->\r\n\r\n/App/shared/pagedef/results/"
                             "hotelDetails.jsp?hotelId=1001&f=1\r\n\r\n<!-- Orbitz Debug Separator for Roomfinch -->"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}
