// The OctopusTravel engine on hand-written pages of the site: its session, search, redirect and
// price-list pages.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Drives SearchOctopusTravel through a fake site that plays the whole dialogue: a session page
// yields an id, a POST with that id starts the search, a script redirect leads to the price list,
// and further lists are fetched by row number. FakeOctopus keeps the first three replies in fields
// that a test may change before it searches. Search supplies the stay, and Collect comes before
// ids and records are read. The tests check records, messages, request targets and headers, the
// failure code when no session is found, the address lookups of alias mode, the debug log, and
// damaged or huge lists.
int SearchOctopusTravel(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Serves as the prefix the fake answers to and as the exact target expected, so x has no value in
// the session request. On the later list pages x carries the time.
constexpr char kSessionPath[] = "/us/GetSiteServlet?lang=E&country=US&x=";
const std::string kListPage =
    "<html><p>Search Result: 45 hotels</p>\n"
    "<tr><td><SPAN DIR=LTR>Grand &amp; Co &#38; Sons  </SPAN><img src=\"/us/img/4star.gif\"> AVAILABLE <a href=\""
    "javascript:pb('/us/HHPriceBreakdown.jsp?i=1')\">330.00</a></td></tr>\n"
    "<tr><td><SPAN DIR=LTR>On Request Hotel</SPAN><img src=\"/us/img/2star.gif\"> ON REQUEST</td></tr>\n"
    "<tr><td><SPAN DIR=LTR>Thousand Towers</SPAN> AVAILABLE <a href=\"/us/HHPriceBreakdown.jsp\">1,100.00</a></td>"
    "</tr>\n</html>\n";
// A further list page with one hotel. It has no star image and no blanks around AVAILABLE, and it
// repeats the total of 45.
std::string RowPage(const std::string& name, const std::string& price) {
    return "<html>Result: 45 <SPAN DIR=LTR>" + name + "</SPAN>AVAILABLE HHPriceBreakdown.jsp\">" + price + "</a></html>";
}

// The steps are tied together by the session id AB12: the search, list and row addresses are
// served only with it, so an engine that lost the id would get no answer.
struct FakeOctopus : rf::test::FakeSite {
    std::string session = "<html><a href=\"/us/Home.jsp;jsessionid=AB12\">Hotels</a></html>";
    std::string searchReply = "<script>location.replace('/us/HotelPriceList.jsp;jsessionid=AB12?row=0')</script>";
    std::string list = kListPage;
    FakeOctopus() {
        ServeWith(kSessionPath, [this](const rf::test::FakeRequest&) { return session; });
        ServeWith("/us/HotelSearchServlet;jsessionid=AB12", [this](const rf::test::FakeRequest&) { return searchReply; });
        // Prefixes decide the reply. "?row=0" is not the start of "?row=20" or "?row=40", so the
        // three list pages stay apart.
        ServeWith("/us/HotelPriceList.jsp;jsessionid=AB12?row=0", [this](const rf::test::FakeRequest&) { return list; });
        Serve("/us/HotelPriceList.jsp;jsessionid=AB12?row=20&x=", RowPage("Twenty Inn", "200.00"));
        Serve("/us/HotelPriceList.jsp;jsessionid=AB12?row=40&x=", RowPage("Forty Inn", "400.00"));
    }
};

struct Search : rf::test::EngineRun {
    // Three nights from 14 March 2009. Three adults and two children are asked for on purpose: the
    // POST body must still say two adults and no children.
    Search() : EngineRun("OctopusTravel", 41, rf::test::TestStay{2009, 3, 14, 3, 3}) {
        ctx.szSearchKey = "Paris, France";
        ctx.nChildren = 2;
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "France";
        ctx.bUseProxy = 1;
        ctx.szProxyHost = "proxy.test";
        ctx.nProxyPort = 3128;
    }
};

bool HasHeader(const rf::test::FakeRequest& r, const std::string& line) {
    // Compares the whole header line, case included, so a Referer with anything added after the
    // session id does not count as found.
    for (const std::string& h : r.headers)
        if (h == line) return true;
    return false;
}

}  // namespace

TEST(OctopusTravel, SessionSearchRedirectAndPriceListPages) {
    FakeOctopus site;
    Search s;
    // Grand and Thousand Towers come from the first list, Twenty Inn and Forty Inn from the rows.
    // The hotel on request has no price and is left out.
    EXPECT_EQ(SearchOctopusTravel(&s.ctx), 4);
    s.Collect();
    // One page-done message comes before any rate; the other three close the first list and the
    // two row pages. The first-rate message follows the first rate here.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 4u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szHotelName, "Grand & Co & Sons");
    EXPECT_EQ(a.nOctopusTravelStars, 4);
    EXPECT_DOUBLE_EQ(a.dTotal, 330.0);  // the stay's total, taxes included
    // The tax is taken out of the total: 330.00 / 1.1 = 300.00, which leaves 30.00 of taxes and
    // 100.00 for each of the three nights.
    EXPECT_NEAR(a.dSubtotal, 300.0, 1e-9);
    EXPECT_NEAR(a.dTaxes, 30.0, 1e-9);
    for (double night : a.pNightlyRates) EXPECT_NEAR(night, 100.0, 1e-9);
    EXPECT_EQ(a.pNightlyRates.size(), 3u);
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.szCountry, "France");
    EXPECT_TRUE(a.pszBooking.empty());
    EXPECT_EQ(s.records[1]->szHotelName, "Thousand Towers");
    EXPECT_DOUBLE_EQ(s.records[1]->dTotal, 1100.0);
    EXPECT_EQ(s.records[1]->nOctopusTravelStars, 0);
    EXPECT_EQ(s.records[2]->szHotelName, "Twenty Inn");
    EXPECT_EQ(s.records[3]->szHotelName, "Forty Inn");

    const auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 5u);  // "Result: 45": rows 20 and 40, no row 60
    EXPECT_EQ(rq[0].method, "GET");
    EXPECT_EQ(rq[0].host, "www.octopustravel.test");
    EXPECT_EQ(rq[0].target, kSessionPath);
    EXPECT_EQ(rq[0].proxy, "");  // the session is opened directly
    EXPECT_TRUE(rq[0].http11);
    EXPECT_EQ(rq[1].method, "POST");
    EXPECT_EQ(rq[1].target, "/us/HotelSearchServlet;jsessionid=AB12");
    // The city opens the body without a field name, with its comma and blank escaped. The dates go
    // as an ISO arrival day and a number of nights.
    EXPECT_EQ(rq[1].body,
              "Paris%2C+France&arrival=2009-03-14&duration=3&category=+&loc=++&budget=0&rooms=210+00+00+00&ages="
              "&adults=2&children=0&hotelName=&order=&star=0");  // always two adults, whatever was asked
    // The search names SearchHotels.jsp as its referring page, while the list requests name
    // Home.jsp; both addresses carry the session id.
    EXPECT_TRUE(HasHeader(rq[1], "Referer: http://www.octopustravel.test/us/SearchHotels.jsp;jsessionid=AB12"));
    EXPECT_EQ(rq[1].proxy, "proxy.test:3128");
    EXPECT_EQ(rq[2].method, "GET");
    EXPECT_EQ(rq[2].target, "/us/HotelPriceList.jsp;jsessionid=AB12?row=0");
    EXPECT_TRUE(HasHeader(rq[2], "Referer: http://www.octopustravel.test/us/Home.jsp;jsessionid=AB12"));
    EXPECT_EQ(rq[3].target.rfind("/us/HotelPriceList.jsp;jsessionid=AB12?row=20&x=", 0), 0u);
    // The value counts seconds since 1970, and 1600000000 falls in September 2020, so the check
    // needs a machine clock set later than that.
    EXPECT_GT(LeadingInt(rq[3].target.substr(rq[3].target.find("&x=") + 3)), 1600000000);  // the time now
    EXPECT_TRUE(HasHeader(rq[3], "Referer: http://www.octopustravel.test/us/Home.jsp;jsessionid=AB12"));
    EXPECT_EQ(rq[4].target.rfind("/us/HotelPriceList.jsp;jsessionid=AB12?row=40&x=", 0), 0u);
}

TEST(OctopusTravel, NightsOfExactlyFiveDollarsAreNotPosted) {
    // Over three nights 15.00 is 5.00 a night and is dropped, while 15.03 is 5.01 and passes. The
    // limit itself is therefore excluded.
    for (auto [price, posted] : {std::pair<const char*, int>{"15.00", 0}, {"15.03", 1}}) {
        FakeOctopus site;
        site.list = "<SPAN DIR=LTR>Edge Inn</SPAN> AVAILABLE HHPriceBreakdown.jsp\">" + std::string(price) + "</a>";
        Search s;
        // With the rate of 0.1 from Search, 15.03 would shrink to about 4.55 a night before tax,
        // and the second case would be dropped too.
        s.ctx.dTaxRate = 0;
        EXPECT_EQ(SearchOctopusTravel(&s.ctx), posted) << price;
    }
}

// A search that gets no session returns -1, unlike an empty price list, which returns 0. A reply
// that arrives without a usable id is not asked for again, hence the single request. The id is
// pasted into the request line and the Referer header, so one with a line break has to be refused.
TEST(OctopusTravel, WithoutASessionTheSiteFails) {
    struct Case {
        const char* what;
        std::string page;
    } cases[] = {
        {"no session", "<html><a href=\"/us/Home.jsp\">Hotels</a></html>"},
        {"a session without its end", "<html><a href=\"/us/Home.jsp;jsessionid=AB12"},
        {"a session with a line break", "<a href=\"/us/Home.jsp;jsessionid=AB\r\nX-Evil: 1\">"},
    };
    for (const Case& c : cases) {
        FakeOctopus site;
        site.session = c.page;
        Search s;
        EXPECT_EQ(SearchOctopusTravel(&s.ctx), -1) << c.what;
        EXPECT_EQ(site.RequestCount(), 1u) << c.what;
    }
    rf::test::FakeSite down;  // the session request fails
    Search s;
    EXPECT_EQ(SearchOctopusTravel(&s.ctx), -1);
    Search cancelled;
    // Set before the call, so the search ends with the failure code and not with a count of 0.
    cancelled.ctx.bCancel = 1;
    EXPECT_EQ(SearchOctopusTravel(&cancelled.ctx), -1);
}

TEST(OctopusTravel, NoResultCountAndARedirectThatRepeats) {
    FakeOctopus site;
    site.list = "<SPAN DIR=LTR>Only Inn</SPAN> AVAILABLE HHPriceBreakdown.jsp\">99.00</a>";
    Search s;
    EXPECT_EQ(SearchOctopusTravel(&s.ctx), 1);
    EXPECT_EQ(site.RequestCount(), 3u);  // no price-list page without a total

    // Made while site still exists; the count on loop shows that the newer fake is the one that
    // answers. The three requests are the session, the search and the list, whose redirect to
    // itself is not followed.
    FakeOctopus loop;  // the list page sends the engine to itself
    loop.list = "<script>location.replace('/us/HotelPriceList.jsp;jsessionid=AB12?row=0')</script>";
    Search l;
    EXPECT_EQ(SearchOctopusTravel(&l.ctx), 0);
    EXPECT_EQ(loop.RequestCount(), 3u);
}

TEST(OctopusTravel, AliasModeReadsEachHotelsAddress) {
    FakeOctopus site;
    // The address request is put together from two calls: city and item from showItemBook, list
    // name and row from h. "PAR " loses its blank and "H77 &z=1" is cut to H77, or the target
    // served below would not match.
    site.list = "<a onclick=\"showItemBook(event,gShowInfoUrl,&quot;PAR &quot;,&quot;H77 &amp;z=1&quot;)\" "
                "onmouseover=\"h('HotelPriceList','12')\">Details</a> and some padding text before the name "
                "<SPAN DIR=LTR>Left Bank</SPAN> ON REQUEST";
    site.Serve("/us/HotelInfo.jsp;jsessionid=AB12?city=PAR&item=H77&lang=E&listName=HotelPriceList&row=12",
               "<td class=\"smBold\" colspan=2>12 Rue X<br>Paris, IDF 75001</td>");
    Search s;
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchOctopusTravel(&s.ctx), 0);  // unpriced: not posted, alias mode or not
    const auto rq = site.Requests();
    // Session, search, list and one address page: the address is fetched even though the hotel has
    // no price and is not posted.
    ASSERT_EQ(rq.size(), 4u);
    EXPECT_EQ(rq[3].target, "/us/HotelInfo.jsp;jsessionid=AB12?city=PAR&item=H77&lang=E&listName=HotelPriceList&row=12");

    // The fake reads list at request time, so the added hotel appears in the next search. It has
    // no call of its own, which is why it ends up with the first hotel's address.
    site.list += " <SPAN DIR=LTR>Priced</SPAN> AVAILABLE HHPriceBreakdown.jsp\">99.00</a>";
    site.ClearRequests();
    Search priced;
    priced.ctx.bAliasMode = 1;
    priced.ctx.dTaxRate = 0;
    EXPECT_EQ(SearchOctopusTravel(&priced.ctx), 1);
    priced.Collect();
    // The nearest call at least fifty bytes before the name is the first hotel's.
    EXPECT_EQ(priced.records[0]->szStreet, "12 Rue X");
    EXPECT_EQ(priced.records[0]->szCity, "Paris");
    EXPECT_EQ(priced.records[0]->szState, "IDF");
    EXPECT_EQ(priced.records[0]->szZip, "75001");
}

TEST(OctopusTravel, DebugLogOfEveryRequest) {
    FakeOctopus site;
    site.list = "<p>Nothing</p>";
    Search s;
    const std::string folder = s.UseDataFolder();
    // The search number becomes part of the log's file name, so it has to be set before the
    // search, as does the flag below.
    g_nSearchID = 5;
    g_bDebugOctopusTravel = 1;
    SearchOctopusTravel(&s.ctx);
    const std::string log = ReadFileText(folder + "OctopusTravelDebug-5.dbg");
    const std::string sep = "\r\n\r\n<!-- OctopusTravel Debug Separator for Roomfinch -->\r\n\r\n";
    EXPECT_EQ(log.rfind(sep + "HTTP/1.1 200", 0), 0u);  // the session's reply
    // A request is logged as target, body and reply with a separator before each. The GET further
    // down has an empty body, which leaves two separators side by side.
    EXPECT_NE(log.find(sep + "/us/HotelSearchServlet;jsessionid=AB12" + sep + "Paris%2C+France&arrival="),
              std::string::npos);
    EXPECT_NE(log.find(sep + "/us/HotelPriceList.jsp;jsessionid=AB12?row=0" + sep + sep + "HTTP/1.1 200"),
              std::string::npos);
}

TEST(OctopusTravelBadInput, DamagedListPages) {
    struct Case {
        std::string page;
        int count;
    } cases[] = {
        {"", 0},
        {"<SPAN DIR=LTR>", 0},
        {"<SPAN DIR=LTR>No End", 0},
        {"<SPAN DIR=LTR>A</SPAN> AVAILABLE HHPriceBreakdown.jsp no price", 0},
        {"<SPAN DIR=LTR>A</SPAN> AVAILABLE HHPriceBreakdown.jsp\">n/a</a>", 0},
        {"<SPAN DIR=LTR>A</SPAN> HHPriceBreakdown.jsp\">50.00</a>", 0},  // no AVAILABLE
        {"Result: many <SPAN DIR=LTR>A</SPAN>", 0},
        {"Result: 99999999999999 ", 2},  // rows 20 and 40 answer, row 60 does not
        {std::string("<SPAN DIR=LTR>\0star.gif", 22), 0},
    };
    // A count of 0 means that the session worked and the list gave nothing. The oversized total
    // makes the engine ask for rows until one fails: three requests, rows 20 and 40, and three
    // tries at row 60 make the limit of eight.
    for (const Case& c : cases) {
        FakeOctopus site;
        site.list = c.page;
        Search s;
        EXPECT_EQ(SearchOctopusTravel(&s.ctx), c.count) << c.page;
        // The session, the search, the list and, for a total, its further pages until one fails.
        EXPECT_LE(site.RequestCount(), 8u) << c.page;
    }
    // Cuts the list after every third byte, which also splits the total, so "45" may be read as 4
    // and no further row is due. Four is the count of the whole list with both rows.
    for (std::size_t n = 0; n < kListPage.size(); n += 3) {
        FakeOctopus site;
        site.list = kListPage.substr(0, n);
        Search s;
        const int count = SearchOctopusTravel(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 4);
    }
}

TEST(OctopusTravelBadInput, HugePageInOnePass) {
    FakeOctopus site;
    site.list.clear();
    int count = 0;
    // The index makes the names distinct, and 330.00 comes to 100.00 a night, well above the limit
    // for posting.
    for (; site.list.size() < 4 * 1024 * 1024; ++count)
        site.list += "<tr><td><SPAN DIR=LTR>Hotel " + FormatInt(count) +
                     "</SPAN> AVAILABLE <a href=\"/us/HHPriceBreakdown.jsp\">330.00</a></td></tr>\n";
    Search s;
    // Building the page is not timed. Work that rescans the list for each hotel grows with the
    // square of its size and would not finish in three seconds.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchOctopusTravel(&s.ctx), count);  // no result count: no further page
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
