/*
 * Runs SearchOrbitzBatch as a whole against a fake site that serves prepared pages, and checks the
 * requests it sends as well as the records and messages it posts. The fixture sets up a row search
 * whose normal path is the search form, the result page and, at depth 1, a details page and a
 * rates page for a hotel that links them. Search() runs the engine and collects what it posted
 * into the run's records and ids. A test that needs other pages creates its own FakeSite, which
 * then answers in place of the fixture's. Such tests clear the records before they search again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "search/engines/EngineKit.h"
#include "search/engines/OrbitzBatch.h"
#include "search/engines/OrbitzBatchParts.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;
using namespace rf::orbitzbatch;
using namespace std::chrono_literals;

namespace {

const std::string kPages = std::string(RF_FIXTURES_DIR) + "/orbitzbatch/";

std::string Page(const std::string& name) { return test::ReadFixtureFile(kPages + name); }

// A row search of the batch pipelines (row number 2) for one hotel of the demo city, stay of two
// nights from 14 March 2009, this year 2009.
class OrbitzBatchTest : public ::testing::Test {
protected:
    OrbitzBatchTest() : run_("Orbitz", 30) {
        // The current year is pinned because it decides whether the month texts in requests and
        // links carry a year. With 2009 the stay of the fixture is written as plain "Mar".
        SetCurrentYearForTests([] { return 2009; });
        run_.ctx.nPartnerTag = 2;
        run_.ctx.szSearchKey = "Las Vegas, NV";
        run_.ctx.szCurrentHotelName = "Desert Rose Hotel & Casino";
        run_.ctx.szCountry = "USA";
        run_.ctx.szSearchSeparator = "-";
        run_.ctx.szOrbitzHost = "search.orbitz.test";
        run_.ctx.dTaxRate = 0.10;
        run_.ctx.dCurrencyExchangeRate = 1.5;
        run_.ctx.nAdults = 1;
        // The tax switch is a global and not part of the context, so the tests that need it off
        // change it before they search.
        g_bTaxIncluded = 1;
        site_.Serve("/App/ValidateHotelSearch", Page("validate.html"));
        site_.Serve("/App/ViewHotelResultSet", Page("results.html"));
        // A page answers for every target that begins with this text. The engine's request goes on
        // with "&tok=..." and is still served.
        site_.Serve("/App/ViewHotelDetails?hotel=1001", Page("detail.html"));
        site_.Serve("/App/ViewHotelRates?hotel=1001", Page("rates.html"));
    }
    // The pinned year is a hook outside the fixture, so it has to be taken back or it would hold
    // for later tests.
    ~OrbitzBatchTest() override { SetCurrentYearForTests(nullptr); }

    int Search() {
        // The count comes from the engine itself and is kept apart from the collected records, so
        // a test can compare the two.
        const int n = SearchOrbitzBatch(&run_.ctx);
        run_.Collect();
        return n;
    }
    // These are the six fields that receive a result code when a hotel or a whole search has no
    // rates. The highest regular price is not one of them. An index without a record throws, so a
    // missing record fails the test.
    std::vector<double> Codes(std::size_t i) const {
        const HOTEL_ROOM_INFO& r = *run_.records.at(i);
        return {r.dOrbitzSaverTotal,  r.dOrbitzRegularTotal,   r.dOrbitzSaverExtras,
                r.dOrbitzRegularExtras, r.dOrbitzSaverAverage, r.dOrbitzRegularAverage};
    }

    // Declared before the run so that it is built first and destroyed last.
    test::FakeSite site_;
    test::EngineRun run_;
};

// The body expected for the fixture's row. The check-out day is the 14th plus two nights, and the
// '&' in the hotel name is coded so that it does not start a new field.
const std::string kSearchBody =
    "origin=home.hoteldefault&postingPage=search&keywordPIB=Las+Vegas,+NV&monthInPIB=Mar&dayInPIB=14&monthOutPIB=Mar"
    "&dayOutPIB=16&numberOfRoomsPIB=1&adults=1&nameContainsPIB=Desert+Rose+Hotel+%26+Casino&hotelRating=any"
    "&chooseAmenitiesPIB=Any+amenities&Search.x=24&Search.y=17";

}  // namespace

TEST_F(OrbitzBatchTest, RowSearchPostsEveryHotelOfThePageWithItsRates) {
    // All three hotels of the page are posted, and not only the one the row names.
    EXPECT_EQ(Search(), 3);
    // The first-rate message is sent once, right behind the first record.
    EXPECT_EQ(run_.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE}));

    const std::vector<test::FakeRequest> requests = site_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "search.orbitz.test");
    EXPECT_EQ(requests[0].target, "/App/ValidateHotelSearch?z=itnu&r=i6");
    EXPECT_EQ(requests[0].body, kSearchBody);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/App/ViewHotelResultSet?tok=W20090314N2&amp;key=LV");

    // The saver of 100.00 a night with its taxes; the regular rate of the first box that is neither
    // the saver's nor a discount; the highest of the accepted boxes.
    const HOTEL_ROOM_INFO& a = *run_.records[0];
    EXPECT_EQ(a.szHotelName, "Desert Rose Hotel & Casino");
    EXPECT_EQ(a.szStreet, "3570 Las Vegas Blvd S and Flamingo Rd");
    EXPECT_EQ(a.szCity, "Las Vegas");
    EXPECT_EQ(a.szState, "NV");
    EXPECT_EQ(a.szZip, "89109");
    EXPECT_EQ(a.szCountry, "USA");
    EXPECT_EQ(a.nTravelSiteID, 30);
    EXPECT_EQ(a.nPartnerTag, 2);
    EXPECT_EQ(a.nOrbitzRank, 1);
    EXPECT_EQ(a.nOrbitzStars, 4);
    EXPECT_EQ(a.bOrbitzPromotion, 1);
    EXPECT_EQ(a.szRateSource, "PEGS");
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{100, 100}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 200);
    EXPECT_DOUBLE_EQ(a.dTaxes, 25);
    EXPECT_DOUBLE_EQ(a.dTotal, 225);
    EXPECT_DOUBLE_EQ(a.dOrbitzSaverTotal, 225);
    EXPECT_DOUBLE_EQ(a.dOrbitzSaverExtras, 25);
    EXPECT_DOUBLE_EQ(a.dOrbitzSaverAverage, 100);
    // Two nights at 120 with 10% tax: 240 + 24. The average below stays at the nightly 120.
    EXPECT_DOUBLE_EQ(a.dOrbitzRegularTotal, 264);
    EXPECT_DOUBLE_EQ(a.dOrbitzRegularExtras, 24);
    EXPECT_DOUBLE_EQ(a.dOrbitzRegularAverage, 120);
    // The dearest accepted box is 1150 a night, so the stay comes to 2300 and with tax to 2530.
    EXPECT_DOUBLE_EQ(a.dOrbitzHighestRegularTotal, 2 * 1150 * 1.1);
    EXPECT_EQ(a.szOrbitzSaverDescription, "OrbitzSaver rate, 1 king bed");
    EXPECT_EQ(a.szOrbitzRegularDescription, "Deluxe suite");  // each accepted box writes its own
    EXPECT_EQ(a.szRoomType, "Deluxe suite");
    EXPECT_EQ(a.BookingKind, 1);
    // The link carries the name as the page writes it, so its entity appears as "%26amp;". The
    // expected text goes through RefreshBookingPage as well, so that it is compared in its final
    // form.
    EXPECT_EQ(a.pszBooking,
              RefreshBookingPage("http://www.orbitz.test/App/OffsiteHotelSearch?siteID=10000&placementID=1&pageID=12"
                                 "&city=Las+Vegas,+NV&nameContainsPIB=Desert+Rose+Hotel+%26amp;+Casino&inMonth=Mar"
                                 "&inDay=14&outMonth=Mar&outDay=16&adults=1",
                                 1, "Orbitz"));

    // No rooms: the code in the six fields, posted all the same.
    const HOTEL_ROOM_INFO& b = *run_.records[1];
    EXPECT_EQ(b.szHotelName, "Silver Mesa Resort");
    EXPECT_EQ(b.nOrbitzRank, 2);
    EXPECT_EQ(Codes(1), std::vector<double>(6, kNoRooms));
    // The codes go into the Orbitz fields only. The general total stays 0, so it can't be mistaken
    // for a price.
    EXPECT_DOUBLE_EQ(b.dTotal, 0);
    EXPECT_FALSE(b.pszBooking.empty());

    // A saver of 999.99 is none; a regular price without '$' is in the location's currency.
    const HOTEL_ROOM_INFO& c = *run_.records[2];
    EXPECT_EQ(c.szHotelName, "Golden Palm Inn");
    EXPECT_EQ(c.szState, "n/a");  // no address
    EXPECT_EQ(c.szRateSource, "HDS");
    // Without a saver the subtotal, taxes and total further down come from the regular rate: 120 x
    // 2 = 240, plus 24, is 264.
    EXPECT_DOUBLE_EQ(c.dOrbitzSaverTotal, kNoRate);
    EXPECT_DOUBLE_EQ(c.dOrbitzSaverAverage, kNoRate);
    EXPECT_DOUBLE_EQ(c.dOrbitzSaverExtras, kNoRate);
    EXPECT_EQ(c.szOrbitzSaverDescription, "Garden view");
    EXPECT_DOUBLE_EQ(c.dOrbitzRegularAverage, 120);  // 80.00 x 1.5
    EXPECT_DOUBLE_EQ(c.dSubtotal, 240);
    EXPECT_DOUBLE_EQ(c.dTaxes, 24);
    EXPECT_DOUBLE_EQ(c.dTotal, 264);
    EXPECT_DOUBLE_EQ(c.dOrbitzRegularTotal, 264);
    EXPECT_DOUBLE_EQ(c.dOrbitzHighestRegularTotal, 264);
    for (const auto& r : run_.records) EXPECT_EQ(r->bOrbitzDetailFailed, 0);
}

TEST_F(OrbitzBatchTest, TaxesOffLeaveTheExtrasAtNoRate) {
    // With taxes off the totals are the plain price of the two nights. The extras keep kNoRate
    // instead of 0, which tells "not worked out" from "no taxes".
    g_bTaxIncluded = 0;
    ASSERT_EQ(Search(), 3);
    const HOTEL_ROOM_INFO& a = *run_.records[0];
    EXPECT_DOUBLE_EQ(a.dTaxes, 0);
    EXPECT_DOUBLE_EQ(a.dOrbitzSaverTotal, 200);
    EXPECT_DOUBLE_EQ(a.dOrbitzSaverExtras, kNoRate);
    EXPECT_DOUBLE_EQ(a.dOrbitzRegularTotal, 240);
    EXPECT_DOUBLE_EQ(a.dOrbitzRegularExtras, kNoRate);
    EXPECT_DOUBLE_EQ(a.dOrbitzHighestRegularTotal, 2 * 1150 * 1.1);  // taxed whatever the switch says
}

TEST_F(OrbitzBatchTest, AtDepthOneTheRatesComeFromTheDetailPages) {
    run_.ctx.nOrbitzDepth = 1;
    ASSERT_EQ(Search(), 3);
    const std::vector<test::FakeRequest> requests = site_.Requests();
    // Two requests for the search and two for the one hotel whose detail pages are read. The other
    // hotels cost none.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].target, "/App/ViewHotelDetails?hotel=1001&tok=W20090314N2");
    EXPECT_EQ(requests[3].target, "/App/ViewHotelRates?hotel=1001&tok=W20090314N2");
    const HOTEL_ROOM_INFO& a = *run_.records[0];
    EXPECT_EQ(a.szRateSource, "OMH");
    // The result page offers 100 and 120 for this hotel, so 110 and 130 can only have come from
    // the rates page.
    EXPECT_DOUBLE_EQ(a.dOrbitzSaverAverage, 110);
    EXPECT_DOUBLE_EQ(a.dOrbitzRegularAverage, 130);
    EXPECT_EQ(a.szOrbitzSaverDescription, "Saver king room");
    EXPECT_EQ(a.szOrbitzRegularDescription, "Standard king");
    // The hotel without a details link is read from its block.
    EXPECT_DOUBLE_EQ(run_.records[2]->dOrbitzRegularAverage, 120);
}

TEST_F(OrbitzBatchTest, DetailPagesThatFailGiveSevenAndThoseWithoutRatesZero) {
    run_.ctx.nOrbitzDepth = 1;
    // A request that fails at either step puts kDetailFailed into the record and sets its flag. A
    // page that arrives counts as an answer even when it has no rates, so the flag stays 0 for
    // zero prices and for "No rooms".
    struct Case {
        const char* detail;  // the first detail page, or null for a failed request
        const char* rates;   // the rates page, or null for a failed request
        double code;
        std::uint8_t failed;
    } cases[] = {
        {nullptr, nullptr, kDetailFailed, 1},
        {"detail.html", nullptr, kDetailFailed, 1},
        {"validate.html", nullptr, 0, 0},  // no refresh to the rates: zero prices
        {"detail.html", "no-rooms", kNoRooms, 0},
    };
    for (const Case& c : cases) {
        test::FakeSite site;
        site.Serve("/App/ValidateHotelSearch", Page("validate.html"));
        site.Serve("/App/ViewHotelResultSet", Page("results.html"));
        // A path that is not served is how a case makes the request for it fail.
        if (c.detail) site.Serve("/App/ViewHotelDetails", Page(c.detail));
        if (c.rates) site.Serve("/App/ViewHotelRates", "<html>No rooms available</html>");
        run_.records.clear();
        run_.ids.clear();
        // A failing detail page takes nothing away from the count: the hotel is posted with its
        // code and the other two follow.
        ASSERT_EQ(Search(), 3);
        EXPECT_EQ(Codes(0), std::vector<double>(6, c.code));
        EXPECT_EQ(run_.records[0]->bOrbitzDetailFailed, c.failed);
        EXPECT_EQ(run_.records[0]->dTotal, 0);
    }
}

TEST_F(OrbitzBatchTest, APageThatAnswersWithAMessagePostsOneCode) {
    // Rewrites the one option that would match, so that the chooser still lists locations but none
    // of them is the row's search key.
    const std::string chooserNoMatch = [] {
        std::string p = Page("chooser.html");
        ReplaceAll(p, " las vegas, nv", "Las Vegas, New Mexico");
        return p;
    }();
    struct Case {
        std::string page;
        double code;
    } cases[] = {
        {"<p>Sorry, we can't find the following destination: Xyz.</p>", kNoDestination},
        {"<p>Sorry, we don't currently list any hotels in your requested destination.</p>", kNoHotelsThere},
        {"<p>Sorry, we couldn't find the exact hotels that matched your request.</p>", kNoMatch},
        {"<p>System busy (Message 503) please try again</p>", -503},
        // The page lists hotels, but not the one searched.
        {"<td bgcolor=\"#FFFF33\"><span class=\"t5\"><b>Other Hotel</b></span>", kNoMatch},
        {chooserNoMatch, kNoLocationMatch},  // none of the locations is the search key
    };
    for (const Case& c : cases) {
        test::FakeSite site;
        site.Serve("/App/ValidateHotelSearch", c.page);
        run_.records.clear();
        run_.ids.clear();
        EXPECT_EQ(Search(), 1) << c.page;
        // A code counts as the first answer too, so the first-rate message follows it just as it
        // follows a rate.
        ASSERT_EQ(run_.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE}));
        EXPECT_EQ(Codes(0), std::vector<double>(6, c.code)) << c.page;
        // No hotel was read from the page, so the name and the partner tag come from the search
        // itself.
        EXPECT_EQ(run_.records[0]->szHotelName, "Desert Rose Hotel & Casino");
        EXPECT_EQ(run_.records[0]->nPartnerTag, 2);
        EXPECT_EQ(run_.records[0]->szState, "n/a");
        EXPECT_EQ(run_.records[0]->pNightlyRates, (std::vector<double>{0, 0}));
        // The code ends the search on the first page, with no further request.
        EXPECT_EQ(site.RequestCount(), 1u);
    }
    // "(Message " without a number and ')' is no code: the page is read on.
    test::FakeSite site;
    site.Serve("/App/ValidateHotelSearch", "<p>(Message abc)</p>");
    run_.records.clear();
    // No code and no hotels: nothing is posted, not even a record for the row.
    EXPECT_EQ(Search(), 0);
    EXPECT_TRUE(run_.records.empty());
}

TEST_F(OrbitzBatchTest, TheChosenLocationIsPostedAndItsPageRead) {
    test::FakeSite site;
    site.Serve("/App/ValidateHotelSearch", Page("chooser.html"));
    site.Serve("/App/ValidateHotelLocation", Page("validate.html"));
    site.Serve("/App/ViewHotelResultSet", Page("results.html"));
    EXPECT_EQ(Search(), 3);
    const std::vector<test::FakeRequest> requests = site.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].method, "POST");
    // The target comes from the action of the chooser's form, so its query goes along with it.
    EXPECT_EQ(requests[1].target, "/App/ValidateHotelLocation?z=itnu&r=i6");
    EXPECT_EQ(requests[1].body,
              "origin=hotel.search.selectdestinationmultiple&postingPage=resolveLocation&selectedLocationPIB=2");

    // A search without a row posts the form without a choice.
    test::FakeSite topSite;
    std::string page = Page("chooser.html");
    ReplaceAll(page, " las vegas, nv", "Las Vegas, New Mexico");
    topSite.Serve("/App/ValidateHotelSearch", page);
    topSite.Serve("/App/ValidateHotelLocation", "<html>nothing</html>");
    // A partner tag of 0 marks a search without a row. Where a row search would stop with
    // kNoLocationMatch, this one sends the form with an empty choice and reads on.
    run_.ctx.nPartnerTag = 0;
    run_.ctx.nTopHotelCount = 5;
    EXPECT_EQ(Search(), 0);
    ASSERT_EQ(topSite.RequestCount(), 2u);
    EXPECT_EQ(topSite.Requests()[1].body,
              "origin=hotel.search.selectdestinationmultiple&postingPage=resolveLocation&selectedLocationPIB=");
}

namespace {

// A result page of hotels `first` to `last` of a city, linking the next page unless it is the last.
std::string TopPage(int first, int last, bool more) {
    // The markup holds no more than the engine needs to see a hotel: the marker, the name and the
    // star image. With `last` below `first` the page lists no hotel but can still link a next one.
    std::string p = "<html><body><table>\n";
    for (int i = first; i <= last; ++i)
        p += "<tr><td bgcolor=\"#FFFF33\"><span class=\"t5\"><b>Hotel " + std::to_string(i) +
             "</b></span></td></tr><tr><td><img src=\"/img/hotel/results/star3.gif\"></td></tr>\n";
    p += "</table>\n";
    // Pages hold three hotels, so a page ending with hotel 3 links page 2 and one ending with
    // hotel 6 links page 3. The long query is needed, since the engine looks for the link only
    // from fifty bytes before the "Next" on.
    if (more)
        p += "<a href=\"/App/PerformHotelSort?page=" + std::to_string(last / 3 + 1) +
             "&sortBy=recommended&hotelsPerPage=3&tok=W20090314N2\">Next</a>\n";
    return p + "</body></html>\n";
}

}  // namespace

TEST_F(OrbitzBatchTest, TopHotelSearchPagesOnUntilItHasTheHotels) {
    run_.ctx.nPartnerTag = 0;
    run_.ctx.nTopHotelCount = 5;
    run_.ctx.szCurrentHotelName.clear();
    test::FakeSite site;
    site.Serve("/App/ValidateHotelSearch", Page("validate.html"));
    site.Serve("/App/ViewHotelResultSet", TopPage(1, 3, true));
    site.Serve("/App/PerformHotelSort?page=2", TopPage(4, 6, true));
    site.Serve("/App/PerformHotelSort?page=3", TopPage(7, 9, false));
    // Three hotels come from the first page and two from the second. The count is then reached,
    // and the third page is not asked for.
    EXPECT_EQ(Search(), 5);
    EXPECT_EQ(run_.ids, std::vector<unsigned>(5, WM_HOTEL_RATE));  // no first-rate signal
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(run_.records[i]->szHotelName, "Hotel " + std::to_string(i + 1));
        // The rank runs on across the pages and does not start again on each one.
        EXPECT_EQ(run_.records[i]->nOrbitzRank, i + 1);
        EXPECT_EQ(run_.records[i]->nOrbitzStars, 3);
        EXPECT_DOUBLE_EQ(run_.records[i]->dTotal, 0);
        EXPECT_TRUE(run_.records[i]->pszBooking.empty());
    }
    const std::vector<test::FakeRequest> requests = site.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body.substr(0, 19), "source=hotels_tab&b");  // the search without a name
    EXPECT_EQ(requests[2].target, "/App/PerformHotelSort?page=2&sortBy=recommended&hotelsPerPage=3&tok=W20090314N2");

    // Fewer hotels than asked: the pages run out.
    run_.ctx.nTopHotelCount = 20;
    run_.records.clear();
    // Three pages of three hotels. The last has no link to follow, so the search ends below the 20
    // it was asked for.
    EXPECT_EQ(Search(), 9);
}

TEST_F(OrbitzBatchTest, RowSearchesDoNotPage) {
    test::FakeSite site;
    site.Serve("/App/ValidateHotelSearch", Page("validate.html"));
    std::string page = Page("results.html");
    // The link is long enough to be found as a next page, so the two requests below show that it
    // is the kind of search that keeps the engine from following it.
    ReplaceAll(page, "</table>", "</table><a href=\"/App/PerformHotelSort?page=2&sortBy=recommended&tok=x123456789\">Next</a>");
    site.Serve("/App/ViewHotelResultSet", page);
    EXPECT_EQ(Search(), 3);
    EXPECT_EQ(site.RequestCount(), 2u);
}

TEST_F(OrbitzBatchTest, APageThatSendsTheEngineOnForeverIsLeft) {
    test::FakeSite site;
    site.Serve("/App/ValidateHotelSearch", Page("validate.html"));
    // The page refreshes to an address that serves the same page again, which would never end by
    // itself.
    site.Serve("/App/ViewHotelResultSet", "<meta http-equiv=\"refresh\" content=\"0;url=ViewHotelResultSet?again\">");
    EXPECT_EQ(Search(), 0);
    // The limit is ten requests, the search form included.
    EXPECT_EQ(site.RequestCount(), 10u);

    // Top-hotel pages that keep linking a next page that lists nothing.
    test::FakeSite paging;
    run_.ctx.nPartnerTag = 0;
    run_.ctx.nTopHotelCount = 50;
    paging.Serve("/App/ValidateHotelSearch", TopPage(1, 3, true));
    // Every page after the first lists nothing but links a next one, so neither the hotel count
    // nor a missing link ends the search.
    paging.Serve("/App/PerformHotelSort", TopPage(1, 0, true));
    EXPECT_EQ(Search(), 3);
    // The first page with its three hotels, and then ten more that bring nothing.
    EXPECT_EQ(paging.RequestCount(), 11u);
}

TEST_F(OrbitzBatchTest, ACancelledSearchSendsAndPostsNothingMore) {
    // The cancel arrives while the second request is being answered. That page does contain
    // hotels, so an empty list of messages proves that the flag is checked again before anything
    // is posted.
    site_.onRequest = [&](const test::FakeRequest& r) {
        if (r.target.rfind("/App/ViewHotelResultSet", 0) == 0) run_.ctx.bCancel = 1;
    };
    EXPECT_EQ(Search(), 0);
    EXPECT_TRUE(run_.ids.empty());
    EXPECT_EQ(site_.RequestCount(), 2u);
}

TEST_F(OrbitzBatchTest, ACheckInOfAnotherYearNamesTheYear) {
    // Two nights from 31 December end on 2 January of the next year. Both years differ from the
    // pinned 2009, so both month texts carry their own.
    run_.ctx.nYear = 2010;
    run_.ctx.nMonth = 12;
    run_.ctx.nDay = 31;
    Search();
    ASSERT_FALSE(site_.Requests().empty());
    const std::string body = site_.Requests()[0].body;
    EXPECT_NE(body.find("&monthInPIB=Dec+2010&dayInPIB=31&monthOutPIB=Jan+2011&dayOutPIB=2&"), std::string::npos)
        << body;
}

TEST_F(OrbitzBatchTest, DebugLogAndHeapTraceShareOneFileEntryByEntry) {
    const std::string folder = run_.UseDataFolder();
    g_bDebugOrbitz = 1;
    g_bDebugHeap = 1;
    ASSERT_EQ(Search(), 3);
    const std::string log = ReadFileText(folder + "OrbitzDebug.dbg");
    // An entry holds the separator, the address, the post data and the request type, and then the
    // body once more. The whole text is compared, as the order of these parts is fixed.
    const std::string first = "\r\n\r\n<!-- Orbitz Debug Separator for Roomfinch -->\r\n\r\nURL=/App/ValidateHotelSearch?z=itnu&r=i6"
                              "\r\nPostData=" + kSearchBody + "\r\nType=POST\r\n\r\n" + kSearchBody + "\r\n\r\n";
    // Compared at position 0, so nothing may be written to the log before the first request.
    EXPECT_EQ(log.compare(0, first.size(), first), 0);
    EXPECT_NE(log.find("\r\nType=GET\r\n\r\n\r\n\r\n"), std::string::npos);  // a GET has no body
    EXPECT_NE(log.find("DEBUG: Before main while loop (OK - heap is fine)\r\n"), std::string::npos);
    // The heap trace writes one line before it creates a record and one at the end of the loop, so
    // three hotels have to leave three of each.
    std::size_t allocated = 0, ended = 0;
    for (std::size_t p = log.find("DEBUG: About to allocate HOTEL_ROOM_INFO"); p != std::string::npos;
         p = log.find("DEBUG: About to allocate HOTEL_ROOM_INFO", p + 1))
        ++allocated;
    for (std::size_t p = log.find("DEBUG: End of main loop"); p != std::string::npos;
         p = log.find("DEBUG: End of main loop", p + 1))
        ++ended;
    EXPECT_EQ(allocated, 3u);
    EXPECT_EQ(ended, 3u);

    // Several searches at once: every entry stays whole.
    std::remove((folder + "OrbitzDebug.dbg").c_str());
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<test::EngineRun>> runs;
    for (int t = 0; t < 4; ++t) {
        // Each thread gets a run and a context of its own. What they share is the fake site and
        // the log file.
        runs.push_back(std::make_unique<test::EngineRun>("Orbitz", 30));
        runs.back()->ctx.nPartnerTag = 2;
        runs.back()->ctx.szCurrentHotelName = "Desert Rose Hotel & Casino";
    }
    // The lambda refers to an element of `runs`, so the vector has to be complete before the first
    // thread starts and must not grow while they run.
    for (auto& r : runs) threads.emplace_back([&r] { SearchOrbitzBatch(&r->ctx); });
    // The log is read only when all the writers have ended.
    for (std::thread& t : threads) t.join();
    const std::string all = ReadFileText(folder + "OrbitzDebug.dbg");
    const std::string results = Page("results.html");
    std::size_t whole = 0;
    // The result page is looked up as one piece. If another thread had written into the middle of
    // an entry, that copy would not be found and the count would fall below four.
    for (std::size_t p = all.find(results); p != std::string::npos; p = all.find(results, p + 1)) ++whole;
    EXPECT_EQ(whole, 4u);
    g_strProgramFolder = "";
}

TEST_F(OrbitzBatchTest, DamagedPagesEndTheSearchQuietly) {
    // Every cut of the result page, every third byte.
    const std::string page = Page("results.html");
    // Cutting at every third byte lets the page end inside tags, names and prices, and the cut at
    // 0 gives an empty page.
    for (std::size_t cut = 0; cut <= page.size(); cut += 3) {
        test::FakeSite site;
        site.Serve("/App/ValidateHotelSearch", Page("validate.html"));
        site.Serve("/App/ViewHotelResultSet", page.substr(0, cut));
        // Drops what the previous turn posted, so that records do not pile up over the many
        // searches.
        run_.Discard();
        const int n = SearchOrbitzBatch(&run_.ctx);
        EXPECT_GE(n, 0);
        // A cut page may lose hotels, but it can never yield more than the three of the whole
        // page.
        EXPECT_LE(n, 3);
    }
    // The same for the chooser, the detail pages and binary bytes.
    const std::string chooser = Page("chooser.html");
    for (std::size_t cut = 0; cut <= chooser.size(); cut += 3) {
        test::FakeSite site;
        site.Serve("/App/ValidateHotelSearch", chooser.substr(0, cut));
        site.Serve("/App/ValidateHotelLocation", Page("validate.html"));
        site.Serve("/App/ViewHotelResultSet", page);
        run_.Discard();
        EXPECT_LE(SearchOrbitzBatch(&run_.ctx), 3);
    }
    run_.ctx.nOrbitzDepth = 1;
    const std::string rates = Page("rates.html");
    for (std::size_t cut = 0; cut <= rates.size(); cut += 3) {
        test::FakeSite site;
        site.Serve("/App/ValidateHotelSearch", Page("validate.html"));
        site.Serve("/App/ViewHotelResultSet", page);
        site.Serve("/App/ViewHotelDetails", Page("detail.html"));
        site.Serve("/App/ViewHotelRates", rates.substr(0, cut));
        run_.Discard();
        // Here the list of hotels is whole and only the rates of one are damaged, so the count has
        // to stay at three for every cut.
        EXPECT_EQ(SearchOrbitzBatch(&run_.ctx), 3);
    }
    std::string binary(4096, '\0');
    // 7919 is odd, so 256 steps in a row give each byte value once, zero bytes included. The first
    // two are 0 and 239.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7919 % 256);
    test::FakeSite site;
    site.Serve("/App/ValidateHotelSearch", Page("validate.html"));
    site.Serve("/App/ViewHotelResultSet", binary);
    run_.Discard();
    EXPECT_EQ(SearchOrbitzBatch(&run_.ctx), 0);
}

// Guards against a search whose time grows with the square of the page size, such as looking for a
// missing marker through to the end of the page again for every hotel.
TEST_F(OrbitzBatchTest, AFiveMegabytePageTakesWellUnderFiveSeconds) {
    // Hotel blocks, each with a saver and four regular boxes, and pages of markup with few markers
    // between them; the name searched is on the page.
    const std::string results = Page("results.html");
    // Takes the rows from the first hotel up to the end of the table, so that the three hotels can
    // be repeated within a single table.
    const std::size_t from = results.find("<tr><td bgcolor"), to = results.find("</table>");
    const std::string blocks = results.substr(from, to - from);
    std::string page = "<html><body>Desert Rose Hotel & Casino<table>\n";
    // The long stretch without markers makes every search for the next one cross 20,000 bytes.
    const std::string filler(20000, 'x');
    while (page.size() < 5u << 20) page += blocks + "<tr><td>" + filler + "</td></tr>\n";
    page += "</table></body></html>";
    site_.Serve("/App/ViewHotelResultSet", page);
    // The steady clock is used because a change of the system time cannot disturb it.
    const auto start = std::chrono::steady_clock::now();
    const int n = SearchOrbitzBatch(&run_.ctx);
    const auto spent = std::chrono::steady_clock::now() - start;
    // With three hotels in each copy, more than 600 means that over 200 copies were read. A search
    // that gave up early would be fast, but would fail here.
    EXPECT_GT(n, 600);
    EXPECT_LT(spent, 5s);
    run_.Discard();
}
