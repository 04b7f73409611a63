// The Travelweb engine on hand-written pages of the site: the start page, the result list with its
// numbered pages, and the hotels' detail pages.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteNames.h"
#include "tests/harness/EngineHarness.h"

// Follows SearchTravelweb from the start page to the last result page on a small site in memory.
// The start page gives the form's address and a token, the posted form brings the first list, each
// hotel block gives a name and a price or a link to a detail page, and numbered links lead on to
// further lists. The engine returns the number of rates posted, or -1 when no usable form is
// found. Tests change the start page or the first list on the fake site before calling the engine,
// then compare the records and the requests.
int SearchTravelweb(SiteSearchContext* ctx);

namespace {

// Two values are taken from here: the action, which becomes the target of the POST with its
// session part and query unchanged, and the token JK1, which becomes the first field of the body.
constexpr char kStart[] =
    "<html><form name=\"f\" method=\"post\" action=\"/tweb/searchHotels.do;jsessionid=Z9?x=1\">"
    "<input type=\"hidden\" name=\"jsk\" value=\"JK1\"></form></html>";
std::string Block(const std::string& inner) { return "<div class=\"hotelInfoBlock_a\">" + inner + "</div>\n"; }

// Page 1: a dollar price, a price in the location's currency, a hotel priced by its detail page, the
// site's own offer and a night of 5.00; a link to page 2.
const std::string kPage1 =
    "<html>\n" +
    Block("<span> Smith#039;s &amp; Co </span> <a href=\"/tweb/hotelOverviewGuide.do?id=1\">Details</a>"
          "<span class=\"hotelPrice\">$89.00</span> <a href=\"/tweb/rateSelection.do?id=1&amp;s=2\">Select</a>") +
    Block("<span>Local Price</span><span class=\"hotelPrice\">120.00</span><a href=\"/tweb/rateSelection.do?id=2\">x</a>") +
    Block("<span>Detail Priced</span><a href=\"/tweb/hotelOverviewGuide.do?id=3\">Details</a> Call us "
          "<a href=\"/tweb/rateSelection.do?id=3\">Select</a>") +
    Block("<span>NAME YOUR OWN price hotels</span><span class=\"hotelPrice\">$50.00</span>") +
    Block("<span>Five Dollar Inn</span><span class=\"hotelPrice\">$5.00</span>") +
    "<p>Pages: <b>1</b> <a href=\"hotelListings.do?city=LV&pn=2\">2</a></p></html>\n";

// The address is untidy on purpose: capitals, an encoded ampersand, blanks before commas and a
// line break ahead of the zip code. In alias mode it has to come out as "7 Elm St And 2nd", Reno,
// NV, 89501.
const std::string kDetail3 =
    "<html><td width=\"60%\"><b>Detail Priced</b><br> 7 ELM ST &amp; 2ND <br>Reno , NV \n 89501 , USA</td>"
    "<td class=\"rrt_cellB\">$75.00</td></html>";

struct FakeTravelweb : rf::test::FakeSite {
    // Both pages are read when a request arrives and not when the paths are set up, so a test may
    // replace them after construction, as long as it does so before the search.
    std::string start = kStart, page1 = kPage1;
    FakeTravelweb() {
        // The callbacks hold this pointer, so the object has to stay where it was built; a copy
        // would go on serving the pages of the first one.
        ServeWith("/tweb/searchHotels.do;jsessionid=Z9?x=1", [this](const rf::test::FakeRequest&) { return page1; });
        // The start page is given for exactly "/tweb/"; for a longer target the callback returns
        // "?", a reply without a form or hotels.
        ServeWith("/tweb/", [this](const rf::test::FakeRequest& r) { return r.target == "/tweb/" ? start : "?"; });
        Serve("/tweb/hotelOverviewGuide.do?id=1", "<td width=\"60%\">Smith<br>1 Main<br>Las Vegas, NV\n89109, USA");
        Serve("/tweb/hotelOverviewGuide.do?id=3", kDetail3);
        // The links test two things: page 3 is written in capitals and must still be found, and
        // the link back to page 1 must not be followed. Page 3 in turn links back to page 2.
        Serve("/tweb/hotelListings.do?city=LV&pn=2",
              Block("<span>Second Page Inn</span><span class=\"hotelPrice\">$1,050.00</span>") +
                  "<a href=\"HOTELLISTINGS.do?city=LV&pn=3\">3</a> <a href=\"hotelListings.do?city=LV&pn=1\">1</a>");
        Serve("/tweb/HOTELLISTINGS.do?city=LV&pn=3", Block("<span>Third Page Inn</span><span class=\"hotelPrice\">"
                                                           "$70.00</span>") + "<a href=\"hotelListings.do?pn=2\">2</a>");
    }
};

// Three nights for two adults. The exchange rate of 0.5 makes a converted price easy to tell from
// an unconverted one, and a proxy is set so that the requests can show it is not used.
struct Search : rf::test::EngineRun {
    Search() : EngineRun(kSiteNameTravelweb, 43, rf::test::TestStay{2009, 3, 14, 3, 2}) {
        ctx.szSearchKey = "Las Vegas";
        ctx.dTaxRate = 0.1;
        ctx.dCurrencyExchangeRate = 0.5;
        ctx.szCountry = "USA";
        ctx.bUseProxy = 1;
        ctx.szProxyHost = "proxy.test";
        ctx.nProxyPort = 3128;
    }
    // Collects first, since the records are filled by Collect; a test that calls this needs no
    // Collect of its own.
    std::vector<std::string> Names() {
        Collect();
        std::vector<std::string> names;
        for (const auto& r : records) names.push_back(r->szHotelName.str());
        return names;
    }
};

}  // namespace

TEST(Travelweb, ExactRecordsAcrossThreePages) {
    FakeTravelweb site;
    Search s;
    // Three of the five blocks on page 1 count, at 89.00, 60.00 and 75.00. The site's own offer
    // and the night of 5.00 drop out, and pages 2 and 3 add one hotel each.
    EXPECT_EQ(SearchTravelweb(&s.ctx), 5);
    s.Collect();
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_HOTEL_RATE, WM_HOTEL_RATE}));  // no page signal
    ASSERT_EQ(s.records.size(), 5u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    // The page writes the apostrophe as "#039;" without its ampersand, and it is decoded all the
    // same.
    EXPECT_EQ(a.szHotelName, "Smith's & Co");
    // The list has one price for the stay, and it stands for each night: 3 * 89 = 267, plus 10
    // percent, 26.70, makes 293.70.
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{89.0, 89.0, 89.0}));
    EXPECT_DOUBLE_EQ(a.dSubtotal, 267.0);
    EXPECT_NEAR(a.dTaxes, 26.7, 1e-9);
    EXPECT_NEAR(a.dTotal, 293.7, 1e-9);
    EXPECT_EQ(a.BookingKind, 0);
    // The link is relative and has an encoded ampersand on the page; the record needs the full
    // address with a plain one.
    EXPECT_EQ(a.pszBooking, "http://www.travelweb.test/tweb/rateSelection.do?id=1&s=2");
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_TRUE(a.szStreet.empty());
    // A price without "$" is in the location's currency.
    EXPECT_EQ(s.records[1]->pNightlyRates, (std::vector<double>{60.0, 60.0, 60.0}));
    // Without a list price, the detail page's.
    EXPECT_EQ(s.records[2]->szHotelName, "Detail Priced");
    EXPECT_EQ(s.records[2]->pNightlyRates, (std::vector<double>{75.0, 75.0, 75.0}));
    EXPECT_EQ(s.records[2]->pszBooking, "http://www.travelweb.test/tweb/rateSelection.do?id=3");
    EXPECT_TRUE(s.records[2]->szStreet.empty());  // the address is read in alias mode only
    EXPECT_EQ(s.records[3]->szHotelName, "Second Page Inn");
    EXPECT_EQ(s.records[3]->pNightlyRates[0], 1050.0);
    EXPECT_TRUE(s.records[3]->pszBooking.empty());  // no booking link of its own
    EXPECT_EQ(s.records[4]->szHotelName, "Third Page Inn");

    const auto rq = site.Requests();
    // Start page, search, one detail page, then lists 2 and 3. The first hotel links to a detail
    // page too, but it has a list price, so that page is not requested.
    ASSERT_EQ(rq.size(), 5u);
    EXPECT_EQ(rq[0].method, "GET");
    EXPECT_EQ(rq[0].target, "/tweb/");
    EXPECT_TRUE(rq[0].http11);
    EXPECT_FALSE(rq[0].useCookies);
    for (const auto& r : rq) EXPECT_EQ(r.proxy, "");  // never the proxy
    EXPECT_EQ(rq[1].method, "POST");
    EXPECT_EQ(rq[1].target, "/tweb/searchHotels.do;jsessionid=Z9?x=1");
    // Unlike a usual form body, the city keeps its blank and the dates keep their slashes. The
    // departure is the 14th plus three nights.
    EXPECT_EQ(rq[1].body, "jsk=JK1&advBasicFilter=&cityID=0&cityName=Las Vegas&starRating=-1&checkInDate=03/14/2009"
                          "&checkOutDate=03/17/2009&searchHotelName=");
    // The version differs by kind of page: 1.1 for the start and detail pages, not for the search
    // and the numbered lists.
    EXPECT_FALSE(rq[1].http11);
    EXPECT_TRUE(rq[1].useCookies);
    EXPECT_EQ(rq[2].target, "/tweb/hotelOverviewGuide.do?id=3");
    EXPECT_TRUE(rq[2].http11);
    EXPECT_EQ(rq[3].method, "GET");
    EXPECT_EQ(rq[3].target, "/tweb/hotelListings.do?city=LV&pn=2");
    EXPECT_FALSE(rq[3].http11);
    EXPECT_EQ(rq[4].target, "/tweb/HOTELLISTINGS.do?city=LV&pn=3");  // found back whatever its case
}

// A page without a form and a form whose address is cut before its closing quote both give -1,
// which tells a failed site from one without hotels, 0. Since the start page did arrive, it is not
// requested again.
TEST(Travelweb, WithoutTheSearchFormTheSiteFails) {
    for (const char* start : {"<html>Maintenance</html>", "<form action=\"/tweb/searchHotels.do"}) {
        FakeTravelweb site;
        site.start = start;
        Search s;
        EXPECT_EQ(SearchTravelweb(&s.ctx), -1) << start;
        EXPECT_EQ(site.RequestCount(), 1u);
    }
    rf::test::FakeSite down;
    Search s;
    EXPECT_EQ(SearchTravelweb(&s.ctx), -1);
    // Without a token the search still goes, with an empty one.
    FakeTravelweb noToken;
    noToken.start = "<form action=\"/tweb/searchHotels.do;jsessionid=Z9?x=1\">";
    Search t;
    EXPECT_EQ(SearchTravelweb(&t.ctx), 5);
    // Matches only at position 0: the body begins with an empty jsk field directly followed by the
    // next one.
    EXPECT_EQ(noToken.Requests()[1].body.rfind("jsk=&advBasicFilter=", 0), 0u);
}

TEST(Travelweb, ACancelledSearchSendsNothing) {
    FakeTravelweb site;
    Search s;
    s.ctx.bCancel = 1;
    EXPECT_EQ(SearchTravelweb(&s.ctx), 0);  // not a failure of the site
    EXPECT_EQ(site.RequestCount(), 0u);
}

// "Detail Priced" has no price in the list, so without its detail page there is nothing to post
// and 4 of the 5 usual hotels remain.
TEST(Travelweb, CendantUsersGetNoDetailRequest) {
    FakeTravelweb site;
    Search s;
    s.ctx.bCendantUser = 1;
    EXPECT_EQ(SearchTravelweb(&s.ctx), 4);
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"Smith's & Co", "Local Price", "Second Page Inn", "Third Page Inn"}));
    for (const auto& r : site.Requests()) EXPECT_EQ(r.target.find("hotelOverviewGuide"), std::string::npos);
}

TEST(Travelweb, AliasModePostsWhateverTheRatesAndReadsAddresses) {
    FakeTravelweb site;
    Search s;
    // Alias mode reads a detail page for each hotel that links to one, here numbers 1 and 3. The
    // second hotel has no such link and is posted without an address request.
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchTravelweb(&s.ctx), 6);  // the night of 5.00 too, never the site's own offer
    s.Collect();
    EXPECT_EQ(s.records[0]->szStreet, "1 Main");
    EXPECT_EQ(s.records[0]->szCity, "Las Vegas");
    EXPECT_EQ(s.records[0]->szState, "NV");
    EXPECT_EQ(s.records[0]->szZip, "89109");
    const HOTEL_ROOM_INFO& d = *s.records[2];
    EXPECT_EQ(d.szStreet, "7 Elm St And 2nd");
    EXPECT_EQ(d.szCity, "Reno");
    EXPECT_EQ(d.szState, "NV");
    EXPECT_EQ(d.szZip, "89501");
    EXPECT_EQ(d.pNightlyRates[0], 75.0);  // the detail page already read for the address
    EXPECT_EQ(s.records[3]->szHotelName, "Five Dollar Inn");
    int details = 0;
    // The comparison counts as 0 or 1. Hotel 3 needs its page for both address and price, so a
    // total of 2 shows that it was fetched once.
    for (const auto& r : site.Requests()) details += r.target.find("hotelOverviewGuide") != std::string::npos;
    EXPECT_EQ(details, 2);
}

// Each damaged page stands for a list that breaks off or lacks a part: no block end, no digits, no
// end of the price, no usable detail page. None may give a rate, and the limit on requests keeps a
// bad link from setting off a long run.
TEST(TravelwebBadInput, DamagedListPages) {
    const std::string damaged[] = {
        "",
        "<div class=\"hotelInfoBlock_a\">",
        "<div class=\"hotelInfoBlock_a\"><span>No end",
        Block("<span>A</span><span class=\"hotelPrice\">$no price</span>"),
        "<div class=\"hotelInfoBlock_a\"><span>A</span><span class=\"hotelPrice\">$89.00",  // no end of the price
        Block("<span>A</span><a href=\"/tweb/hotelOverviewGuide.do?id=9\">missing detail</a>"),
        Block("<span>A</span><a href=\"/tweb/hotelOverviewGuide.do?id=1"),
        "&pn=2 without its listing",
        "hotelListings.do?x=1&pn=2\" leads back to the search",
    };
    for (const std::string& page : damaged) {
        FakeTravelweb site;
        site.page1 = page;
        Search s;
        EXPECT_EQ(SearchTravelweb(&s.ctx), 0) << page;
        EXPECT_LE(site.RequestCount(), 5u) << page;
    }
    // Cuts at every fourth character fall inside tags, links, entities and prices alike. What is
    // fixed for all of them is the range: at least 0, which also rules out the -1 of a failed
    // site, and at most the 5 of the whole page.
    for (std::size_t n = 0; n < kPage1.size(); n += 4) {
        FakeTravelweb site;
        site.page1 = kPage1.substr(0, n);
        Search s;
        const int count = SearchTravelweb(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 5);  // the page's three, and the later pages' once the link to page 2 is whole
    }
}

// Each block has its own price and booking link and no detail link, so the count must match the
// blocks written and no further page is needed. The time limit would catch a search that starts
// over from the top of the page for each block.
TEST(TravelwebBadInput, HugePageInOnePass) {
    FakeTravelweb site;
    site.page1.clear();
    int count = 0;
    for (; site.page1.size() < 4 * 1024 * 1024; ++count)
        site.page1 += Block("<span>Hotel " + rf::FormatInt(count) + "</span><span class=\"hotelPrice\">$89.00</span>"
                            "<a href=\"/tweb/rateSelection.do?id=" + rf::FormatInt(count) + "\">Select</a>");
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchTravelweb(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
