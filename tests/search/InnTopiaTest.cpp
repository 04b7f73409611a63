// The InnTopia engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

int SearchInnTopia(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kSearchPage[] = "<a href=\"/start.html?cart=CX9&origin=1\">Search</a>";

std::string Hotel(const std::string& id, const std::string& name, const std::string& amounts) {
    return "<tr><td><a href=\"../lodging/hotel.html?hotel=" + id + "&x=1\" target=\"_blank\">" + name +
           "</a></td><td><form action=\"../reservations/myitinerary.html\" method=post><table><tr>"
           "<td align=\"center\" rowspan=\"2\"><input type=\"hidden\" name=\"h\" value=\"" + id +
           "\"><input type=\"image\" src=\"../images/reserve_button.gif\" alt=\"Reserve\" width=\"72\" height=\"18\" "
           "border=\"0\"></td><td>" + amounts + "</td></tr></table></form></td></tr>\n";
}

std::string Page(const std::string& hotels, const std::string& next = "") {
    return "<html><table>" + hotels + "</table>" + (next.empty() ? "" : "<a href=\"" + next + "\">Next &gt;</a>") +
           "</html>";
}

struct Search : rf::test::EngineRun {
    Search() : EngineRun("InnTopia", 19, rf::test::TestStay{2009, 3, 30, 3, 2}) {
        setenv("TZ", "America/Denver", 1);
        tzset();
        ctx.szSearchKey = "Park City";
        ctx.dTaxRate = 0.5;  // not used: the site states its taxes
        ctx.szCountry = "USA";
        ctx.nChildren = 1;
    }
};

}  // namespace

TEST(InnTopia, CartSearchPagesAndReservationFormsExactRecords) {
    rf::test::FakeSite site;
    site.Serve("/search/index.html?Origin=004726", kSearchPage);
    site.Serve("/roomsearch/roomsearch.html",
               Page(Hotel("1", "Deer Valley Lodge &amp; Spa ", "$300.00 ... taxes $36.50") +
                        Hotel("2", "Silver Star", "$1,200.00"),
                    "/roomsearch/results.html?cart=CX9&page=2"));
    site.Serve("/roomsearch/results.html?cart=CX9&page=2", Page(Hotel("3", "Stein Lodge", "$450.00 $45.00")));
    Search s;
    EXPECT_EQ(SearchInnTopia(&s.ctx), 3);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].host, "www.inntopia.test");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/roomsearch/roomsearch.html");
    EXPECT_EQ(requests[1].body,
              "cart=CX9&origin=004726&City=[City]&State=[State]&Region=Park City&Country=[Country]"
              "&hotelsearch=[hotelsearch]&fromMonth=03&fromDay=30&fromYear=2009&People0=2&toMonth=04&toDay=02"
              "&toYear=2009&People1=1&Product=Lodging");
    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_EQ(requests[2].target, "/roomsearch/results.html?cart=CX9&page=2");

    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& lodge = *s.records[0];
    EXPECT_EQ(lodge.szHotelName, "Deer Valley Lodge & Spa");
    EXPECT_EQ(lodge.pNightlyRates, (std::vector<double>{100, 100, 100}));
    EXPECT_DOUBLE_EQ(lodge.dSubtotal, 300.0);
    EXPECT_DOUBLE_EQ(lodge.dTaxes, 36.5);  // the site's, whatever the location's rate
    EXPECT_DOUBLE_EQ(lodge.dTotal, 336.5);
    EXPECT_EQ(lodge.szState, "n/a");
    EXPECT_EQ(lodge.BookingKind, 1);
    EXPECT_EQ(lodge.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<form action=\"http://www.inntopia.test/reservations/myitinerary.html\" method=post><table><tr>"
              "<input type=\"hidden\" name=\"h\" value=\"1\"><td>$300.00 ... taxes $36.50</tr></table></form></FORM>\n"
              "\n<CENTER><BR><BR><BR><H2>Contacting reservation system...<BR><BR>Please wait...</H2></CENTER>\n"
              "</BODY>\n</HTML>");
    EXPECT_DOUBLE_EQ(s.records[1]->dTaxes, 0.0);  // no second amount: no taxes
    EXPECT_DOUBLE_EQ(s.records[1]->dTotal, 1200.0);
    EXPECT_DOUBLE_EQ(s.records[2]->dTotal, 495.0);
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE,
                                            WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
}

TEST(InnTopia, PostingRuleAndFormsWithoutPrices) {
    rf::test::FakeSite site;
    site.Serve("/search/index.html", kSearchPage);
    site.Serve("/roomsearch/roomsearch.html",
               Page(Hotel("1", "Twelve", "$12.00") + Hotel("2", "Fifteen01", "$15.03") + Hotel("3", "NoAmount", "call us") +
                    Hotel("4", "Zero", "$0.00")));
    Search s;
    EXPECT_EQ(SearchInnTopia(&s.ctx), 1);  // 4.00 a night fails; 5.01 passes
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->szHotelName, "Fifteen01");
    EXPECT_DOUBLE_EQ(s.records[0]->pNightlyRates[0], 5.01);
}

TEST(InnTopia, ExtraLinksBeforeTheFormAreNotHotels) {
    // A photo link opens in a new window too; the next hotel is looked for after the form's prices.
    rf::test::FakeSite site;
    site.Serve("/search/index.html", kSearchPage);
    std::string hotel = Hotel("1", "Lodge", "$300.00 $30.00");
    hotel.insert(hotel.find("<td><form"), "<a href=\"/photos/1.html\" target=\"_blank\">Photos</a>");
    site.Serve("/roomsearch/roomsearch.html", Page(hotel + Hotel("2", "Inn", "$150.00")));
    Search s;
    EXPECT_EQ(SearchInnTopia(&s.ctx), 2);
    s.Collect();
    EXPECT_EQ(s.records[0]->szHotelName, "Lodge");
    EXPECT_EQ(s.records[1]->szHotelName, "Inn");
}

TEST(InnTopia, AliasModeReadsEachHotelsPage) {
    rf::test::FakeSite site;
    site.Serve("/search/index.html", kSearchPage);
    site.Serve("/roomsearch/roomsearch.html", Page(Hotel("1", "Lodge", "$300.00")));
    site.Serve("/lodging/hotel.html?hotel=1&x=1",
               "<font face=\"Times New Roman, Times, Helvetica, Arial,sans-serif\" size=\"-1\">\n  2900 Deer Valley Dr &amp; "
               "Main<br>\n Park City, UT 84060\n</font>");
    Search s;
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchInnTopia(&s.ctx), 1);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].target, "/lodging/hotel.html?hotel=1&x=1");  // ".." removed
    EXPECT_EQ(s.records[0]->szStreet, "2900 Deer Valley Dr and Main");
    EXPECT_EQ(s.records[0]->szCity, "Park City");
    EXPECT_EQ(s.records[0]->szState, "UT");
    EXPECT_EQ(s.records[0]->szZip, "84060");
}

TEST(InnTopia, NoCartAndRepeatedPages) {
    for (const char* searchPage : {"", "<a href=\"/x?cart=&y\">", "<a href=\"/x?cart=C1\">"}) {
        rf::test::FakeSite site;
        site.Serve("/search/index.html", searchPage);
        Search s;
        EXPECT_EQ(SearchInnTopia(&s.ctx), 0) << searchPage;
        EXPECT_EQ(site.RequestCount(), 1u) << searchPage;
    }
    rf::test::FakeSite site;
    site.Serve("/search/index.html", kSearchPage);
    site.Serve("/roomsearch/roomsearch.html", Page(Hotel("1", "A", "$300.00"), "/r?page=2"));
    site.Serve("/r?page=2", Page(Hotel("2", "B", "$300.00"), "/r?page=2"));  // links to itself
    Search s;
    EXPECT_EQ(SearchInnTopia(&s.ctx), 2);
    EXPECT_EQ(site.RequestCount(), 3u);
}

TEST(InnTopiaBadInput, DamagedPages) {
    const std::string full = Page(Hotel("1", "Alpha", "$300.00 $30.00") + Hotel("2", "Beta", "$310.00"), "/r?p=2");
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve("/search/index.html", kSearchPage);
        site.Serve("/roomsearch/roomsearch.html", full.substr(0, n));
        Search s;
        const int count = SearchInnTopia(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    const std::string damaged[] = {
        "",
        "target=\"_blank\">",
        "target=\"_blank\">Name<form>$300.00",  // a form without its end
        Hotel("1", "X", "$abc"),
        ">Next ",  // a next link without its quotes
        "\">Next ",
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        site.Serve("/search/index.html", kSearchPage);
        site.Serve("/roomsearch/roomsearch.html", page);
        Search s;
        s.ctx.bAliasMode = 1;  // a link too short for its quote
        EXPECT_GE(SearchInnTopia(&s.ctx), 0) << page;
        EXPECT_LE(site.RequestCount(), 5u) << page;  // at most one hotel page, its three attempts
    }
}

TEST(InnTopiaBadInput, HugePageInOnePass) {
    std::string hotels;
    int count = 0;
    for (; hotels.size() < 4 * 1024 * 1024; ++count) hotels += Hotel(FormatInt(count), "Hotel", "$300.00 $30.00");
    rf::test::FakeSite site;
    site.Serve("/search/index.html", kSearchPage);
    site.Serve("/roomsearch/roomsearch.html", Page(hotels));
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchInnTopia(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
