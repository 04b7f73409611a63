// The HotelDiscounts engine on the engine harness, with hand-written pages of the site.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteSearchThread.h"
#include "search/engines/HotelDiscounts.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;

namespace {

std::string Fixture(const std::string& name) {
    return ReadFileText(std::string(RF_FIXTURES_DIR) + "/hoteldiscounts/" + name);
}

// Compared byte for byte with the posted search, so the order of the fields counts and the city
// goes out with its blank and comma unencoded. The harness's default stay starts on March 14,
// which HotelQuest sends as month 03; here months count from zero, so the same day becomes
// arrivalMonth=2 and arrivalDay=14, and two nights later is day 16.
const std::string kConsumerBody =
    "locale=en_US&fc=list&pageName=hotSearch&currencyCode=USD&cid=10001&additionalDataString=vrBookingSource|null"
    "&submitted=true&validateCity=true&passThrough=true&mode=2&propertyType=A&includeSurrounding=true&showPopUp=true"
    "&city=Las Vegas, NV&arrivalMonth=2&arrivalDay=14&departureMonth=2&departureDay=16&numberOfRooms=1"
    "&numberOfAdults=2&numberOfChildren=0";

// The site from memory: "/index.jsp" answers the search, the chooser's answer and the detail
// requests by what their bodies hold; its next pages by their query.
class FakeHotelDiscounts : public test::FakeSite {
public:
    // The handlers read these members at the moment of a request, so a test may replace or clear a
    // page after building the site, as long as it does so before the search runs. results1.html
    // yields three posted hotels and a link to page 2; results2.html yields one more and doubles
    // as the result of a chooser's answer.
    std::string firstPage = Fixture("results1.html");
    std::string secondPage = Fixture("results2.html");
    std::string chosenPage = Fixture("results2.html");
    std::string detailPage = Fixture("detail.html");

    FakeHotelDiscounts() {
        // The handler captures this, so the object must stay where it was built. searchLocation=
        // marks a chooser's answer and hotelId= a detail request; a body with neither, such as the
        // search itself, gets firstPage.
        ServeWith("/index.jsp", [this](const test::FakeRequest& r) {
            if (r.body.find("searchLocation=") != std::string::npos) return chosenPage;
            if (r.body.find("hotelId=") != std::string::npos) return detailPage;
            return firstPage;
        });
        ServeWith("/index.jsp?pageName=hotSearch&page=2", [this](const test::FakeRequest&) { return secondPage; });
    }
};

// Known to the alias list: only "Known Inn".
bool KnowsOnlyKnownInn(const char* name, int site, int) { return site == 2 && std::string_view(name) == "Known Inn"; }

// A run for site 2 with a tax rate of 10 percent and taxes switched on. A test that needs
// g_bTaxIncluded off must clear it after building this object, because the constructor overwrites
// what was set before.
struct Search : test::EngineRun {
    Search() : EngineRun("HotelDiscounts", 2) {
        ctx.szSearchKey = "Las Vegas, NV";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nLocationID = 1;
        g_bTaxIncluded = 1;
        // The lookup outlives this object unless it is taken out, so the destructor sets it back
        // to null; otherwise later tests in the same program would still see this alias list.
        SetSiteHotelLookup(KnowsOnlyKnownInn);
    }
    ~Search() { SetSiteHotelLookup(nullptr); }
};

// Must match the first form of results1.html to the byte, CRLF line ends included, because the
// engine copies the form into pszBooking and the record is compared as one exact string.
const std::string kBookingForm1 =
    "<form name=\"hotSearch1\" method=\"post\" action=\"http://www.hoteldiscounts.test/index.jsp\">\r\n"
    "<input type=\"hidden\" name=\"pageName\" value=\"hotInfo\">\r\n"
    "<input type=\"hidden\" name=\"hotelId\" value=\"1001\">\r\n</form>\r\n";

}  // namespace

// Follows one search across two pages: the POST brings three hotels, the next link found in that
// page is fetched with GET and brings a fourth. Messages, records and requests are then compared
// exactly.
TEST(HotelDiscounts, ConsumerPagesExactRecordsAndRequests) {
    FakeHotelDiscounts site;
    Search s;
    g_bDownloadImages = 1;
    EXPECT_EQ(SearchHotelDiscounts(&s.ctx), 4);
    // Has to run after the search and before ids and records are read, since the posted messages
    // reach those two vectors through it.
    s.Collect();
    // The first-rate message comes ahead of the first record, and a page-done message closes each
    // page: three rates and a page, then one rate and a page.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    // ASSERT rather than EXPECT, because the indexing below would run past the vector if a record
    // were missing.
    ASSERT_EQ(s.records.size(), 4u);

    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Desert Rose Hotel & Casino");
    EXPECT_EQ(a.nTravelSiteID, 2);
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{120.0, 1130.0}));  // the thousands comma read
    EXPECT_DOUBLE_EQ(a.dSubtotal, 1250.0);
    // The engine adds 0.0395 to the context's rate of 0.1, so the tax is 0.1395 * 1250 = 174.375
    // and the total 1424.375.
    EXPECT_DOUBLE_EQ(a.dTaxes, (0.1 + 0.0395) * 1250.0);
    EXPECT_DOUBLE_EQ(a.dTotal, 1250.0 + (0.1 + 0.0395) * 1250.0);
    EXPECT_DOUBLE_EQ(a.dStars, 4.5);
    EXPECT_EQ(a.nHotelsComRank, 1);
    EXPECT_EQ(a.szThumbnailURL, "http://images.hoteldiscounts.test/hotels/thumbs/1001.jpg");
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.szCountry, "USA");
    EXPECT_EQ(a.nPartnerTag, 0);
    // Kind 1 goes with a complete HTML page in pszBooking, whereas HotelQuest's records have kind
    // 0 and a plain address there. The page submits document.forms[0] on load, so the copied form
    // has to be the first one in it.
    EXPECT_EQ(a.BookingKind, 1);
    EXPECT_EQ(a.pszBooking, "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n" + kBookingForm1 +
                                "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>HotelsCom"
                                "</u></b> website to complete your reservation.<BR><BR>Please wait...</font></CENTER>"
                                "\n</BODY>\n</HTML>");

    const HOTEL_ROOM_INFO& b = *s.records[1];  // its promotional cells replace the list rates
    EXPECT_EQ(b.szHotelName, "Silver Mesa & Spa");
    EXPECT_EQ(b.pNightlyRates, (std::vector<double>{90.0, 85.5}));
    EXPECT_DOUBLE_EQ(b.dStars, 3.0);
    EXPECT_EQ(b.nHotelsComRank, 2);
    EXPECT_TRUE(b.szThumbnailURL.empty());

    // "Check Rates" and a night without a rate give nothing; a night of exactly 5.00 passes, the
    // site's rule has no lower bound.
    const HOTEL_ROOM_INFO& c = *s.records[2];
    EXPECT_EQ(c.szHotelName, "Hacienda Del Sol Inn");
    EXPECT_EQ(c.pNightlyRates, (std::vector<double>{5.0, 80.0}));
    // Ranks count posted hotels, not blocks: the first page also holds a block that posts nothing,
    // yet the four records carry 1, 2, 3 and 4 without a gap.
    EXPECT_EQ(c.nHotelsComRank, 3);
    EXPECT_EQ(s.records[3]->szHotelName, "Lucky Horseshoe Hotel");
    EXPECT_EQ(s.records[3]->nHotelsComRank, 4);  // ranks go on across pages

    auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 2u);
    EXPECT_EQ(rq[0].method, "POST");
    EXPECT_EQ(rq[0].host, "www.hoteldiscounts.test");
    EXPECT_EQ(rq[0].port, 80);
    EXPECT_EQ(rq[0].target, "/index.jsp");
    EXPECT_EQ(rq[0].body, kConsumerBody);
    EXPECT_FALSE(rq[0].http11);
    EXPECT_EQ(rq[1].method, "GET");
    // The target is the link as it stands in results1.html; a following page needs no form data,
    // hence GET and an empty body.
    EXPECT_EQ(rq[1].target, "/index.jsp?pageName=hotSearch&page=2");
    EXPECT_EQ(rq[1].body, "");
}

TEST(HotelDiscounts, TaxesOffAndTheContextsProxy) {
    FakeHotelDiscounts site;
    // An empty reply for page 2 adds no record and does not spoil the count, so the three hotels
    // of the first page remain.
    site.secondPage.clear();
    Search s;
    // Set after Search is built, whose constructor switches taxes on. With it off the engine
    // leaves the tax at 0 even though dTaxRate is still 0.1.
    g_bTaxIncluded = 0;
    s.ctx.bUseProxy = 1;
    s.ctx.szProxyHost = "proxy.test";
    s.ctx.nProxyPort = 8080;
    EXPECT_EQ(SearchHotelDiscounts(&s.ctx), 3);
    s.Collect();
    for (const auto& r : s.records) {
        EXPECT_DOUBLE_EQ(r->dTaxes, 0.0);
        EXPECT_DOUBLE_EQ(r->dTotal, r->dSubtotal);
    }
    EXPECT_EQ(site.Requests()[0].proxy, "proxy.test:8080");
}

// The first reply is a list of locations instead of hotels. The engine answers it with a second
// POST that repeats the page's hidden fields and adds the value of the option whose text is the
// search key: "Las Vegas, NV" gives searchLocation=LAS. The one hotel of chosenPage is then
// posted.
TEST(HotelDiscounts, LocationChooserSendsTheHiddenFieldsAndTheMatchingOption) {
    FakeHotelDiscounts site;
    site.firstPage = Fixture("chooser.html");
    Search s;
    EXPECT_EQ(SearchHotelDiscounts(&s.ctx), 1);
    auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 2u);
    EXPECT_EQ(rq[1].method, "POST");
    EXPECT_EQ(rq[1].target, "/index.jsp");
    EXPECT_EQ(rq[1].body,
              "pageName=hotSearch&arrivalMonth=2&city=Las Vegas, NV&token=W20090314N2&searchLocation=LAS");
    // A chooser that was answered must not mark the site as finished for good; the next test
    // covers the cases that do end it.
    EXPECT_EQ(s.ctx.bNoRetry, 0);
}

// A chooser without the searched location, or whose answer fails, ends the site for good: the site
// thread makes no further attempt and reports it done with 0 (the site's search used to set the
// cancel byte, which kept the done message back and left the search waiting for ever).
TEST(HotelDiscounts, ChooserWithoutTheLocationEndsTheSiteAndIsReportedDone) {
    for (bool failedAnswer : {false, true}) {
        FakeHotelDiscounts site;
        site.firstPage = Fixture("chooser.html");
        if (failedAnswer) {
            // Returning null makes the request fail, so the chooser page itself arrives but its
            // answer gets no reply. The returned pointer refers to a member of site, which
            // outlives the call.
            site.SetResponder([&](const test::FakeRequest& r) -> const std::string* {
                return r.body.find("searchLocation=") != std::string::npos ? nullptr : &site.firstPage;
            });
        }
        test::EngineRun run("HotelDiscounts", 2);
        run.ctx.szSearchKey = failedAnswer ? "Las Vegas, NV" : "Reno, NV";
        // The context is a member of run, which lives on the stack, so the shared pointer gets a
        // deleter that does nothing; the default one would delete memory that was not allocated
        // with new.
        auto ctx = std::shared_ptr<SiteSearchContext>(&run.ctx, [](SiteSearchContext*) {});
        auto slots = std::make_shared<SiteSlotTable>();
        slots->Replace({ctx});
        // Called directly and not on a thread of its own, so the site has ended when it returns
        // and the counts below need no waiting.
        SiteSearchThread(ctx, slots);
        EXPECT_EQ(site.RequestCount(), failedAnswer ? 1u + 3u : 1u);  // one attempt only (of 3 tries per request)
        // A further attempt would be preceded by a pause, so an empty list confirms that the site
        // was given up after the first one.
        EXPECT_TRUE(site.Pauses().empty());
        EXPECT_EQ(run.ctx.bCancel.load(), 0);
        run.Collect();
        ASSERT_EQ(run.ids, std::vector<unsigned>{WM_SITE_SEARCH_DONE});
    }
}

// With a hotel named in the context the engine posts that hotel and stops: partner.html yields two
// hotels to the full-market search below, but one here. The name is matched without regard to
// case, and the room type, the policy and the address come from an extra request for the detail
// page.
TEST(HotelDiscounts, PartnerLayoutForABatchRowWithADetailRequest) {
    FakeHotelDiscounts site;
    site.firstPage = Fixture("partner.html");
    Search s;
    s.ctx.nPartnerTag = 7;
    s.ctx.szCurrentHotelName = "silver mesa resort";
    s.ctx.bGetCancelPolicy = 1;
    s.ctx.bGetRoomType = 1;
    EXPECT_EQ(SearchHotelDiscounts(&s.ctx), 1);  // the named hotel, then at once the end
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    const HOTEL_ROOM_INFO& r = *s.records[0];
    EXPECT_EQ(r.szHotelName, "Silver Mesa Resort");
    EXPECT_EQ(r.pNightlyRates, (std::vector<double>{120.0, 125.0}));  // the promotional cells
    // Partner records carry rank 0, unlike the consumer layout, which numbers them from 1.
    EXPECT_EQ(r.nHotelsComRank, 0);
    EXPECT_EQ(r.nPartnerTag, 7);
    EXPECT_EQ(r.szStreet, "3570 Las Vegas Blvd S");  // the partner layout's address markers
    EXPECT_EQ(r.szCity, "");
    EXPECT_EQ(r.szState, "n/a");
    EXPECT_EQ(r.szRoomType, "Deluxe King Room");
    EXPECT_EQ(r.szCancellationPolicy, "Standard $25 fee/72 hours cancellation window");

    auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 2u);
    // A partner search sends cid=1 where the consumer search sends cid=10001; the ampersands on
    // both sides keep 10001 from matching.
    EXPECT_NE(rq[0].body.find("&cid=1&"), std::string::npos);
    // The detail request: the form's names and values as the form pairs them (the form's own name
    // takes the first input's value), HTTP/1.1, without the context's proxy.
    EXPECT_EQ(rq[1].body, "hotSearch2=hotInfo&hotelId=1002");
    EXPECT_TRUE(rq[1].http11);
    EXPECT_EQ(rq[1].proxy, "");

    // A full-market search pages with the partner layout's own query.
    FakeHotelDiscounts site2;
    // Both fake sites are alive here, and the second search must reach the later one, as the
    // request count on site2 confirms.
    site2.firstPage = Fixture("partner.html");
    site2.secondPage.clear();
    // This page holds no hotel, so the count stays at the two of partner.html while the request
    // for it still shows up in the list.
    site2.ServeWith("/index.jsp?pageName=hotSearch&page=2&isCondos=false&isHotels=true",
                    [](const test::FakeRequest&) { return std::string("<html></html>"); });
    Search full;
    full.ctx.bFullMarketSearch = 1;
    EXPECT_EQ(SearchHotelDiscounts(&full.ctx), 2);
    ASSERT_EQ(site2.RequestCount(), 2u);
    EXPECT_EQ(site2.Requests()[1].target, "/index.jsp?pageName=hotSearch&page=2&isCondos=false&isHotels=true");
}

// In alias mode a hotel that the lookup does not know costs a detail request, from which the
// address is split. The country of the context picks the way of splitting: for the USA the last
// word is the zip and the one before it the state, while a Canadian zip keeps its inner blank and
// so takes the last two words.
TEST(HotelDiscounts, AliasModeReadsTheAddressOfUnknownHotels) {
    struct Case {
        const char* country;
        std::string address;  // after the street's end marker
        const char *city, *state, *zip;
    } cases[] = {
        {"USA", "LAS VEGAS NV 89109</span>", "Las Vegas", "NV", "89109"},
        {"Canada", "toronto ON M5V 2T6</span>", "Toronto", "ON", "M5V 2T6"},
        {"United Kingdom", "London W1 1AA</span>", "London", "n/a", "1AA"},
        {"United Kingdom", "Nowhere</span>", "", "n/a", ""},  // no such blank: left as they are
    };
    for (const Case& c : cases) {
        FakeHotelDiscounts site;
        site.secondPage.clear();
        // The street runs from the marker to the <br>, and the rest is left to the split by
        // country. Street and city are recased, so "1 main st" is expected as "1 Main St" and "LAS
        // VEGAS" as "Las Vegas".
        site.detailPage = "<span class=\"property-address\">1 main st<br>" + c.address;
        Search s;
        s.ctx.bAliasMode = 1;
        s.ctx.szCountry = c.country;
        SearchHotelDiscounts(&s.ctx);
        s.Collect();
        ASSERT_EQ(s.records.size(), 3u) << c.address;
        EXPECT_EQ(s.records[0]->szStreet, "1 Main St");
        EXPECT_EQ(s.records[0]->szCity, c.city) << c.address;
        EXPECT_EQ(s.records[0]->szState, c.state) << c.address;
        EXPECT_EQ(s.records[0]->szZip, c.zip) << c.address;
        EXPECT_TRUE(s.records[0]->szCancellationPolicy.empty());  // only partners ask for it
        // One more detail request than records: a block whose rates give nothing is still asked
        // for, so the request does not depend on the hotel being posted.
        EXPECT_EQ(site.RequestCount(), 2u + 4u);  // the pages, and a detail request per block with a booking form
    }

    // A hotel the alias list knows is not asked for.
    FakeHotelDiscounts site;
    site.secondPage.clear();
    site.firstPage = "<form name=\"hotSearch1\" action=\"/index.jsp\"><input type=\"hidden\" name=\"a\" value=\"1\">"
                     "<a class=\"property-name-link\">Known Inn</a><td align=\"center\" nowrap "
                     "class=\"content-rate\">$50</td><td align=\"center\" nowrap class=\"content-rate\">$50</td>";
    Search s;
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchHotelDiscounts(&s.ctx), 1);
    // The hotel is still posted; just the detail request is spared, which leaves the search itself
    // as the single request.
    EXPECT_EQ(site.RequestCount(), 1u);
}

TEST(HotelDiscountsBadInput, DamagedPagesPostWhatTheyCanAndEnd) {
    // The smallest block that posts a hotel: a form, a name and one rate cell for each of the two
    // nights. Cases built on it show what the damage after or before it costs.
    const std::string block =
        "<form name=\"hotSearch1\" action=\"/index.jsp\"><input type=\"hidden\" name=\"a\" value=\"1\">"
        "<a class=\"property-name-link\">Inn</a><td align=\"center\" nowrap class=\"content-rate\">$50.00</td>"
        "<td align=\"center\" nowrap class=\"content-rate\">$60.00</td>";
    struct Case {
        const char* what;
        std::string page;
        int posted;
    } cases[] = {
        {"empty reply", "", 0},
        {"a marker and nothing else", "<form name=\"hotSearch", 0},
        {"a name without its end", "<form name=\"hotSearch1\"><a class=\"property-name-link\">Inn", 0},
        {"a blank name", "<form name=\"hotSearch1\"><a class=\"property-name-link\">  </a>", 0},
        {"a form tag without its end", "<form name=\"hotSearch1\" <a class=\"property-name-link\">Inn</a>", 0},
        {"a price without digits",
         "<form name=\"hotSearch1\"><a class=\"property-name-link\">Inn</a><td align=\"center\" nowrap "
         "class=\"content-rate\">$n/a</td><td align=\"center\" nowrap class=\"content-rate\">$x</td>",
         0},
        {"a cell without its dollar",
         "<form name=\"hotSearch1\"><a class=\"property-name-link\">Inn</a><td align=\"center\" nowrap "
         "class=\"content-rate\">50</td>",
         0},
        {"a page that links to itself", block + "<a href=\"/index.jsp?page=1\">More Hotels</a>", 2},
        {"a next link without its end", block + "<a href=\"/index.jsp?page=2>More Hotels", 1},
        {"a next link without its path", block + "<a href=\"page=2\">More Hotels</a>", 2},
        {"a chooser without its list", "We found multiple locations for your search. Please choose one." + block, 1},
        {"a chooser cut short",
         "We found multiple locations for your search. Please choose one.<input type=\"hidden\" name=\"x\" "
         "value=\"1<select name=\"searchLocation\"><option value=\"LAS\">Las Vegas, NV",
         0},
    };
    for (const Case& c : cases) {
        FakeHotelDiscounts site;
        site.firstPage = c.page;
        site.ServeWith("/index.jsp?page=1", [&](const test::FakeRequest&) { return c.page; });
        Search s;
        EXPECT_EQ(SearchHotelDiscounts(&s.ctx), c.posted) << c.what;
        // Keeps a page that links to itself from being followed for ever: its block is posted from
        // the first page and once more from the linked copy, which gives 2, and then the paging
        // ends.
        EXPECT_LE(site.RequestCount(), 3u) << c.what;
    }

    // Pages cut every few bytes, and a site that answers nothing.
    const std::string full = Fixture("results1.html");
    for (std::size_t n = 0; n < full.size(); n += 7) {
        FakeHotelDiscounts site;
        site.firstPage = full.substr(0, n);
        Search s;
        const int count = SearchHotelDiscounts(&s.ctx);
        EXPECT_GE(count, 0);
        // Up to three hotels come from the cut page. Page 2 is served whole, so a cut that leaves
        // the next link intact can add the fourth.
        EXPECT_LE(count, 4);
    }
    test::FakeSite silent;
    Search s;
    EXPECT_EQ(SearchHotelDiscounts(&s.ctx), 0);
    EXPECT_EQ(silent.RequestCount(), 3u);  // the search's three tries
}

// Guards the running time: a parser that searched the page again from its start for each block
// would take quadratic time on thousands of blocks. The page has no next link, so one reply holds
// everything.
TEST(HotelDiscountsBadInput, FiveMegabytePageInOnePass) {
    std::string page;
    int hotels = 0;
    while (page.size() < 5 * 1024 * 1024) {
        // The increment comes after the use, so ids start at 0 and hotels ends as the number of
        // blocks, which is the expected return value.
        const std::string id = FormatInt(hotels++);
        page += "<form name=\"hotSearch" + id + "\" method=\"post\" action=\"/index.jsp\">\n<input type=\"hidden\" "
                "name=\"hotelId\" value=\"" + id + "\">\n</form><img alt=\"star\" value=\"3-5\"><a href=\"/h\" "
                "class=\"property-name-link\">Hotel " + id + "</a><table><tr><td align=\"center\" nowrap "
                "class=\"content-rate\">$99.00</td><td align=\"center\" nowrap class=\"content-rate\">$109.00</td>"
                "</tr></table>\n";
    }
    FakeHotelDiscounts site;
    site.firstPage = page;
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchHotelDiscounts(&s.ctx), hotels);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(HotelDiscounts, DebugLogOfARun) {
    FakeHotelDiscounts site;
    site.secondPage.clear();
    Search s;
    const std::string folder = s.UseDataFolder();
    // The search number becomes part of the log's file name, here HotelsComDebug-12.dbg. The
    // folder is joined to it without a slash, so UseDataFolder must return one that ends in a
    // separator.
    g_nSearchID = 12;
    g_bDebugHotelDiscounts = 1;
    SearchHotelDiscounts(&s.ctx);
    const std::string text = ReadFileText(folder + "HotelsComDebug-12.dbg");
    // rfind with position 0 tests the start of the text: the log opens with the separator,
    // followed by the reply with its status line.
    EXPECT_EQ(text.rfind("\r\n\r\n<!-- HotelsCom Debug Separator for Roomfinch -->\r\n\r\nHTTP/1.1 200", 0), 0u);
    // The log keeps the page as received, so the name still has &amp; where the posted record has
    // a plain ampersand.
    EXPECT_NE(text.find("Desert Rose Hotel &amp; Casino"), std::string::npos);
}
