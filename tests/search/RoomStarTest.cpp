// The RoomStar engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Runs SearchRoomStar on canned result pages and checks how it finds hotels, follows numbered
// pages, builds booking links and copes with broken HTML. Hotel builds one block that opens with
// kMarker, and Footer builds the "Result Page:" links that lead from one page to the next. Tests
// serve the pages, run the engine on a Search context and call Collect before they read records.
// The first request is a POST with the stay; later result pages are fetched with GET.
int SearchRoomStar(SiteSearchContext* ctx);

using namespace rf;

namespace {

// The text that opens a hotel unless ctx.szSearchSeparator names another.
constexpr char kMarker[] = "<td align=center valign=middle bgcolor=003399> <center>";

// The stars fill the first font element and the name the second, so the engine must not take the
// first one for the name. The link has no quotes around it.
std::string Hotel(const std::string& link, const std::string& name, std::initializer_list<const char*> nights) {
    std::string b = std::string("<tr>") + kMarker + "<a href=" + link + "><img src=x></a></center></td><td><font >3 stars" +
                    "</font><br><font >" + name + "</font><br><table><tr>";
    for (const char* n : nights) b += std::string("<td>$") + n + "</td>";
    return b + "</tr></table></td></tr>\n";
}

// The page links count only with a path before the number; the current page is shown in bold
// without a link.
std::string Footer(const std::string& links) { return "<p>Result Page: " + links + "</p></body></html>\n"; }

struct Search : rf::test::EngineRun {
    // No stay is passed, so the harness default applies; the body checked below shows it as 14
    // March 2009, two nights, two adults.
    Search() : EngineRun("RoomStar", 25) {
        setenv("TZ", "America/Los_Angeles", 1);
        // Makes the C library take up the changed TZ at once.
        tzset();
        ctx.szSearchKey = "lasvegas";
        ctx.dTaxRate = 0.12;
        ctx.szCountry = "USA";
    }
};

}  // namespace

TEST(RoomStar, NumberedPagesExactRecords) {
    rf::test::FakeSite site;
    site.Serve("/servlet/search/lasvegas/search.html",
               "<html><body><table>" + Hotel("/servlet/hotel/1/info.html", " Desert Rose &#38; Casino ", {" 109.00", "1,129.50"}) +
                   Hotel("http://www.roomstar.test/servlet/hotel/2/info.html", "Golden Palm", {"80", "96"}) + "</table>" +
                   Footer("<b>1</b> <a href=/servlet/search/lasvegas/page.html?p=2>2</a> "
                          "<a href=/SERVLET/search/lasvegas/page.html?p=3><font color=red>3</font></a>"));
    // This page links back to page 1 as well as on to page 3. Going back would show up as an extra
    // request below.
    site.Serve("/servlet/search/lasvegas/page.html?p=2",
               Hotel("javascript:go('www.roomstar.test')", "Scripted", {"70", "70"}) +
                   Footer("<a href=/servlet/search/lasvegas/page.html?p=1>1</a> <b>2</b> "
                          "<a href=/SERVLET/search/lasvegas/page.html?p=3><font color=red>3</font></a>"));
    // With no further link in the footer the search ends here.
    site.Serve("/SERVLET/search/lasvegas/page.html?p=3", Hotel("/h4", "Last", {"60", "61"}) + Footer("<b>3</b>"));
    Search s;
    // Two offers on page 1 and one on each of the other two.
    EXPECT_EQ(SearchRoomStar(&s.ctx), 4);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "www.roomstar.test");
    EXPECT_EQ(requests[0].body, "admm=2&addd=14&adyy=2009&nn=2&nr=1&na=2&nc=0");  // March counted from 0
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/servlet/search/lasvegas/page.html?p=2");
    EXPECT_EQ(requests[2].target, "/SERVLET/search/lasvegas/page.html?p=3");  // the link text's other form

    ASSERT_EQ(s.records.size(), 4u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    // The entity "&#38;" is decoded and the outer blanks are trimmed.
    EXPECT_EQ(rose.szHotelName, "Desert Rose & Casino");
    // The blank before 109.00 and the comma in 1,129.50 must not upset the reading of the amount.
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{109.0, 1129.5}));
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 1238.5);
    // 0.12 * 1238.5 = 148.62, which brings the total to 1387.12.
    EXPECT_DOUBLE_EQ(rose.dTaxes, 0.12 * 1238.5);
    EXPECT_DOUBLE_EQ(rose.dTotal, 1.12 * 1238.5);
    EXPECT_EQ(rose.BookingKind, 0);
    EXPECT_EQ(rose.pszBooking, "http://www.roomstar.test/servlet/hotel/1/info.html");  // a relative link made whole
    EXPECT_EQ(s.records[1]->pszBooking, "http://www.roomstar.test/servlet/hotel/2/info.html");
    EXPECT_EQ(s.records[2]->szHotelName, "Scripted");
    EXPECT_EQ(s.records[2]->pszBooking, "");  // a script link is no booking link
    EXPECT_EQ(s.records[3]->pszBooking, "http://www.roomstar.test/h4");
    // The first-rate message comes once for the whole search, the page-done message once for each
    // of the three pages.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE,
                                            WM_HOTEL_RATE, WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
}

TEST(RoomStar, PostingRuleAndTheSiteMapMarker) {
    rf::test::FakeSite site;
    // The short path also answers the engine's longer one under it. By the default marker three
    // hotels are seen, and only Five01 passes: 5.00 is not above the limit, and OneNight has one
    // amount for a stay of two nights.
    site.Serve("/servlet/search/", "<hr><a href=/d><font >x</font><font >Own Marker</font>$70<$71<" +
                                       Hotel("/a", "Five", {"5.00", "90"}) + Hotel("/b", "Five01", {"5.01", "90"}) +
                                       Hotel("/c", "OneNight", {"90"}));
    {
        Search s;
        EXPECT_EQ(SearchRoomStar(&s.ctx), 1);
        s.Collect();
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0]->szHotelName, "Five01");
    }
    {
        Search s;
        // "<hr>" occurs once, so the page holds a single hotel, which takes the first link, the
        // second font's text as its name and the amounts 70 and 71.
        s.ctx.szSearchSeparator = "<hr>";
        EXPECT_EQ(SearchRoomStar(&s.ctx), 1);
        s.Collect();
        EXPECT_EQ(s.records[0]->szHotelName, "Own Marker");
    }
}

TEST(RoomStar, AliasModeReadsTheHotelPage) {
    rf::test::FakeSite site;
    site.Serve("/servlet/search/", Hotel("http://www.roomstar.test/servlet/hotel/7/info.html", "Fremont", {"60", "61"}) +
                                       Hotel("/servlet/hotel/8/info.html", "Broken", {"60", "61"}));
    site.Serve("/servlet/hotel/7/info.html",
               "<tr><td nowrap align=center colspan=3> 200 Fremont &amp; Main St <br> Las Vegas, NV 89101</td></tr>");
    // Neither a line break nor the end of the cell follows the street, so no address can be read
    // from this page.
    site.Serve("/servlet/hotel/8/info.html", "<tr><td nowrap align=center colspan=3>1 Main St");
    Search s;
    s.ctx.bAliasMode = 1;
    // The broken address page does not cost its hotel the offer.
    EXPECT_EQ(SearchRoomStar(&s.ctx), 2);
    s.Collect();
    // The hotel's page is asked for right after the result page that names it.
    EXPECT_EQ(site.Requests()[1].target, "/servlet/hotel/7/info.html");
    EXPECT_EQ(s.records[0]->szStreet, "200 Fremont and Main St");
    EXPECT_EQ(s.records[0]->szCity, "Las Vegas");
    EXPECT_EQ(s.records[0]->szState, "NV");
    // The 89101 on the page is not taken over.
    EXPECT_EQ(s.records[0]->szZip, "n/a");
    EXPECT_EQ(s.records[1]->szStreet, "");
    EXPECT_EQ(s.records[1]->szState, "n/a");
}

TEST(RoomStar, APageThatLinksToAnEarlierPageEndsTheSearch) {
    rf::test::FakeSite site;
    // Page 1 leads to p2 as usual; the repeat comes only on the second page.
    site.Serve("/servlet/search/lasvegas/search.html",
               Hotel("/a", "First", {"60", "60"}) + Footer("<a href=/servlet/search/lasvegas/p2>2</a>"));
    // Page 2 links its own address as page 3.
    site.Serve("/servlet/search/lasvegas/p2", Hotel("/b", "Second", {"70", "70"}) +
                                                  Footer("<a href=/servlet/search/lasvegas/p2>3</a>"));
    Search s;
    EXPECT_EQ(SearchRoomStar(&s.ctx), 2);
    // Following the link again would make a third request, and the same page would then lead to
    // itself without end.
    EXPECT_EQ(site.RequestCount(), 2u);
}

TEST(RoomStarBadInput, DamagedPages) {
    const std::string full = Hotel("/a", "Alpha", {"60", "61"}) + Hotel("/b", "Beta", {"70", "71"}) +
                             Footer("<a href=/servlet/x>2</a>");
    // Cuts the page at every fifth byte, so the break falls inside tags, names, amounts and the
    // page link. How many hotels survive depends on the cut, hence only the bounds 0 and 2 are
    // checked.
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve("/servlet/search/", full.substr(0, n));
        Search s;
        const int count = SearchRoomStar(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    const std::string damaged[] = {
        "",
        kMarker,                                                   // a marker and nothing else
        std::string(kMarker) + "<a href=/x",                      // a link without its end
        std::string(kMarker) + "<a href=/x><font >only one font", // a name without its second font
        std::string(kMarker) + "<a href=/x><font >a<font >Name",  // a name without its end
        Hotel("/a", "NoDigits", {"x", "y"}),
        "Result Page: >2</a>",  // a page link without a path before it
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        site.Serve("/servlet/search/", page);
        Search s;
        EXPECT_EQ(SearchRoomStar(&s.ctx), 0);
        // One request means that an answered page, even an empty one, is not asked for again and
        // that no broken page link is followed.
        EXPECT_EQ(site.RequestCount(), 1u) << page;
    }
}

TEST(RoomStarBadInput, HugePageInOnePass) {
    std::string page;
    int count = 0;
    // Builds at least 4 MB of hotels, each with its own link, and counts them, so the engine has
    // to find every one.
    for (; page.size() < 4 * 1024 * 1024; ++count) page += Hotel("/h" + FormatInt(count), "Hotel", {"60", "61"});
    rf::test::FakeSite site;
    site.Serve("/servlet/search/", page);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchRoomStar(&s.ctx), count);
    // A scan that went back over the page for each hotel would grow with the square of its size
    // and overrun this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
