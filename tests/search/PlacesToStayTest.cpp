// The PlacesToStay engine on hand-written pages of the site's two hosts, through the transport test
// seam.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/HttpClient.h"
#include "foundation/TextUtil.h"
#include "search/SiteNames.h"
#include "tests/search/SiteThreadRun.h"
#include "tests/harness/EngineHarness.h"

// Feeds SearchWorldRes hand-made list pages and rate calendars and checks what it requests,
// returns and posts. Hotel writes the list rows and Calendar the rate pages; a FakeSite, or in the
// proxy test a transport lambda, answers with them. Search supplies a context that is ready for
// the engine, and a test adjusts its fields before the call. The return value counts the posted
// hotels, while records and message ids are read after Collect. Pages must be served before the
// search starts, because the engine fetches them during the call.
int SearchWorldRes(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Serves both as the start of a hotel's cell and as the context's separator, so the two stay in
// step. EmptyMarkerAndRepeatedListsEnd spells the same text out and has to change with it.
constexpr char kMarker[] = "<td class=\"hotel\">";

// Name and address go in unescaped, so a caller writes entities such as &amp; itself. The id
// appears in two links, but the calendar request takes it from hotel_id in the Rates link.
std::string Hotel(int id, const std::string& name, const std::string& address, int stars = 3) {
    // The "&x=1" after the id shows that the engine cuts the id out and builds its own query: the
    // request expected for 1001 has no x.
    return "<tr>" + std::string(kMarker) + "<a href=\"/h.php?id=" + FormatInt(id) + "\">" + name + "</a> <img src=\"rating_" +
           FormatInt(stars) + ".gif\"></td><td class=\"WRTXT_09px_grey\">" + address +
           "</td><td><a href=\"http://reservations.placestostay.test/cgi-bin/roomlist/rooms_available.cgi?hotel_id=" +
           FormatInt(id) + "&x=1\">Rates</a></td></tr>\n";
}

// A calendar of months, each "Month Year" with a rate for each listed day.
std::string Calendar(std::initializer_list<std::pair<const char*, std::initializer_list<std::pair<int, const char*>>>>
                         months,
                     bool dollars = true) {
    // The currency line decides about conversion: under the Canadian one a rate of 100 with an
    // exchange rate of 0.8 is posted as 80.
    std::string c = dollars ? "<p>Currency in US Dollar</p>" : "<p>Currency in Canadian Dollar</p>";
    // A month becomes a table of its own under its heading; a day that is not listed gets no cell,
    // which is how the tests leave a night without a rate.
    for (const auto& [month, days] : months) {
        c += std::string("<table><tr><th>") + month + "</th></tr><tr>";
        // Rates stay text so that a page can hold forms such as "1,129.50", comma included.
        for (const auto& [day, rate] : days)
            c += "<td><b>" + FormatInt(day) + "</b><br><font size=-2>" + rate + "</font></td>";
        c += "</tr></table>";
    }
    return c;
}

// Served as it stands, this answers for any hotel id. With "1001&" added it answers for that hotel
// alone, since the "&" ends the id.
constexpr char kCalendarPrefix[] = "/cgi-bin/roomlist/rooms_available.cgi?hotel_id=";

// The stay reads year, month, day, nights and adults, so the default is two nights from 14 March
// 2009, and a calendar needs rates for the 14th and the 15th.
struct Search : rf::test::EngineRun {
    explicit Search(rf::test::TestStay stay = {2009, 3, 14, 2, 2}) : EngineRun(kSiteNamePlacesToStay, 29, stay) {
        // Fixes the zone whatever the machine uses, so local dates come out the same everywhere;
        // tzset makes the C library take up the new value.
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        // City, state and country in this order; they come back in the list request as
        // CN=Las+Vegas, STN=Nevada and CON=USA.
        ctx.szSearchKey = "Las Vegas,Nevada,USA";
        ctx.szSearchSeparator = kMarker;
        ctx.dTaxRate = 0.12;
        ctx.szCountry = "USA";
        ctx.nLocationID = 1;
    }
};

}  // namespace

// Follows three hotels over two list pages. Silver Mesa has no rate for the 15th and is dropped,
// which leaves two records.
TEST(PlacesToStay, ListPagesAndCalendarsExactRecords) {
    rf::test::FakeSite site;
    // The first name carries blanks, asterisks and an entity on purpose: the record must hold only
    // "Desert Rose & Casino".
    site.Serve("/script/hotel_search.php?CN=Las+Vegas&CON=USA&STN=Nevada&FE=27841&DC=1",
               "<table>" + Hotel(1001, " **Desert Rose &amp; Casino** ", "3570 LAS VEGAS BLVD S &amp; SANDS, LAS VEGAS, Nevada 89109, USA", 4) +
                   Hotel(1002, "Silver Mesa", "3799 LAS VEGAS BLVD S, LAS VEGAS, Nevada 89109, USA") +
                   "</table><a href=\"/SCRIPT/hotel_search.php?page=2\">Next</a>");
    // The capitals in the path matter: the next link must be followed exactly as the page writes
    // it. This page has no next link, so the search ends here.
    site.Serve("/SCRIPT/hotel_search.php?page=2", Hotel(1003, "Golden Palm", "1 Main St, Las Vegas, Nevada 89101, USA"));
    // The 13th lies before the stay and must not be picked up; the 14th and 15th give 109 and
    // 1129.5.
    site.Serve(std::string(kCalendarPrefix) + "1001&", Calendar({{"March 2009", {{13, "90.00"}, {14, "109.00"}, {15, "1,129.50"}}}}));
    site.Serve(std::string(kCalendarPrefix) + "1002&", Calendar({{"March 2009", {{14, "80"}}}}));  // a night without its rate
    site.Serve(std::string(kCalendarPrefix) + "1003&", Calendar({{"March 2009", {{14, "3.00"}, {15, "4.00"}}}}));
    Search s;
    EXPECT_EQ(SearchWorldRes(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    // The order is list, calendars 1001 and 1002, second list, calendar 1003: a page's calendars
    // are fetched before its next link is followed. The assertion stops the test before the
    // indexing below could run past the end.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].host, "www.placestostay.test");
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[1].host, "reservations.placestostay.test");
    // The load date is the first of the check-in month, 3/1/2009 for a stay from the 14th, not the
    // check-in day itself.
    EXPECT_EQ(requests[1].target,
              "/cgi-bin/roomlist/rooms_available.cgi?hotel_id=1001&front_end_id=27841&STN=Nevada&site_id=112&lang_id=1"
              "&front_end_id=27841&price_id=1&capacity_type=1&ac_loaddate=3/1/2009");
    EXPECT_EQ(requests[3].host, "www.placestostay.test");
    EXPECT_EQ(requests[3].target, "/SCRIPT/hotel_search.php?page=2");

    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    EXPECT_EQ(rose.szHotelName, "Desert Rose & Casino");
    EXPECT_EQ(rose.nWorldResStars, 4);
    // Capitals become title case and the "&amp;" of the page becomes "And".
    EXPECT_EQ(rose.szStreet, "3570 Las Vegas Blvd S And Sands");
    EXPECT_EQ(rose.szCity, "Las Vegas");
    // "Nevada 89109" is one comma part on the page: the state name turns into its short form and
    // the digits go to the zip.
    EXPECT_EQ(rose.szState, "NV");
    EXPECT_EQ(rose.szZip, "89109");
    EXPECT_EQ(rose.szCountry, "USA");
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{109.0, 1129.5}));
    // 109 + 1129.5 = 1238.5; at a tax rate of 0.12 the taxes are 148.62 and the total 1387.12.
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 1238.5);
    EXPECT_DOUBLE_EQ(rose.dTaxes, 0.12 * 1238.5);
    EXPECT_DOUBLE_EQ(rose.dTotal, 1.12 * 1238.5);
    EXPECT_EQ(rose.BookingKind, 1);
    // The booking is a page that submits its own form on load, with the hotel id, the check-in
    // date in three fields and the nights. It is compared byte for byte, CRLF line ends included.
    EXPECT_EQ(rose.pszBooking,
              "<HTML>\r\n<BODY OnLoad=\"document.forms[0].submit()\">\r\n\r\n"
              "<FORM METHOD=post NAME=Fsearch ACTION=\"http://reservations.placestostay.test/cgi-bin/roomlist/"
              "rooms_available.cgi\">\r\n"
              "<INPUT TYPE=HIDDEN NAME=\"site_id\" VALUE=\"112\">\r\n<INPUT TYPE=HIDDEN NAME=\"front_end_id\" VALUE=\"27841\">\r\n"
              "<INPUT TYPE=HIDDEN NAME=\"lang_id\" VALUE=\"1\">\r\n<INPUT TYPE=HIDDEN NAME=\"userid\" VALUE=\"0\">\r\n"
              "<INPUT TYPE=HIDDEN NAME=\"misc_id\" VALUE=\"\">\r\n<INPUT TYPE=HIDDEN NAME=\"node_struct_id\" VALUE=\"1\">\r\n"
              "<INPUT TYPE=HIDDEN NAME=\"node_id\" VALUE=\"0\">\r\n<INPUT TYPE=HIDDEN NAME=\"hotel_id\" VALUE=\"1001\">\r\n"
              "<INPUT TYPE=HIDDEN NAME=\"capacity_type\" VALUE=\"1\">\r\n<INPUT TYPE=HIDDEN NAME=\"price_id\" VALUE=\"1\">\r\n"
              "<INPUT TYPE=HIDDEN NAME=\"checkinday\" VALUE=\"14\">\r\n<INPUT TYPE=HIDDEN NAME=\"checkinmonth\" VALUE=\"3\">\r\n"
              "<INPUT TYPE=HIDDEN NAME=\"checkinyear\" VALUE=\"2009\">\r\n<INPUT TYPE=HIDDEN NAME=\"numofnights\" VALUE=\"2\">\r\n"
              "</FORM>\r\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>WorldRes</u></b> website "
              "to complete your reservation.<BR><BR>Please wait...</font></CENTER>\r\n</BODY>\r\n</HTML>");
    // No lower bound a night: 3.00 and 4.00 are posted.
    EXPECT_EQ(s.records[1]->szHotelName, "Golden Palm");
    EXPECT_EQ(s.records[1]->pNightlyRates, (std::vector<double>{3.0, 4.0}));
    // The first-rate message follows the first record only; the second hotel brings just its own
    // rate message.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE}));
}

TEST(PlacesToStay, NightsAcrossTheMonthAndCurrency) {
    const std::string list = Hotel(7, "Inn", "1 Main, Toronto, Ontario M5V 2T6, Canada");
    // A stay is posted only when both nights have a rate above zero: a missing July and a July
    // rate of 0 each drop the hotel.
    struct Case {
        std::string calendar;
        std::vector<double> nights;  // empty: not posted
    } cases[] = {
        {Calendar({{"June 2009", {{30, "100"}}}, {"July 2009", {{1, "120"}}}}), {100, 120}},
        {Calendar({{"June 2009", {{30, "100"}}}}), {}},                              // no July on the page
        {Calendar({{"June 2009", {{30, "100"}}}, {"July 2009", {{1, "120"}}}}, false), {80, 96}},  // converted
        {Calendar({{"June 2009", {{30, "100"}}}, {"July 2009", {{1, "0"}}}}), {}},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/script/", list);
        site.Serve(kCalendarPrefix, c.calendar);
        // Two nights from 30 June need 30 June and 1 July, so the rates come from two month
        // tables.
        Search s({2009, 6, 30, 2, 2});
        // Set for all four cases but applied only under the Canadian line: 100 and 120 become 80
        // and 96 there and stay as they are under US dollars.
        s.ctx.dCurrencyExchangeRate = 0.8;
        s.ctx.szCountry = "Canada";
        SearchWorldRes(&s.ctx);
        s.Collect();
        // at(1) throws if no calendar was requested, which fails the test. The load date stays in
        // June although the second night is in July.
        EXPECT_EQ(site.Requests().at(1).target.substr(site.Requests()[1].target.find("ac_loaddate")),
                  "ac_loaddate=6/1/2009");
        // Leaves the case before the checks below, which index the first record.
        if (c.nights.empty()) {
            EXPECT_TRUE(s.records.empty());
            continue;
        }
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0]->pNightlyRates, c.nights);
        EXPECT_EQ(s.records[0]->szCity, "Toronto");
        EXPECT_EQ(s.records[0]->szState, "n/a");  // no such state name
        EXPECT_EQ(s.records[0]->szZip, "6");        // the trailing digits
    }
}

TEST(PlacesToStay, AddressesOutsideNorthAmerica) {
    rf::test::FakeSite site;
    // This address has the postcode as a comma part of its own and no state, unlike the "Nevada
    // 89109" form.
    site.Serve("/script/", Hotel(9, "Savoy", "STRAND, LONDON, WC2R 0EU, United Kingdom"));
    site.Serve(kCalendarPrefix, Calendar({{"March 2009", {{14, "200"}, {15, "210"}}}}));
    Search s;
    s.ctx.szCountry = "United Kingdom";
    // The "0" in the state's place means no state: the request carries an empty STN.
    s.ctx.szSearchKey = "London,0,United Kingdom";
    EXPECT_EQ(SearchWorldRes(&s.ctx), 1);
    s.Collect();
    EXPECT_EQ(site.Requests()[0].target, "/script/hotel_search.php?CN=London&CON=United+Kingdom&STN=&FE=27841&DC=1");
    EXPECT_EQ(s.records[0]->szStreet, "Strand");
    EXPECT_EQ(s.records[0]->szCity, "London");
    EXPECT_EQ(s.records[0]->szState, "n/a");
    EXPECT_EQ(s.records[0]->szZip, "WC2R 0EU");
}

// In this mode the list page alone is enough for a record, so no calendar is served here.
TEST(PlacesToStay, AliasModePostsEveryHotelWithoutCalendars) {
    rf::test::FakeSite site;
    // B is posted in spite of its empty address. The row with id 0 and the row without a Rates
    // link are left out, hence two records from four rows.
    site.Serve("/script/", Hotel(1, "A", "1 Main, Las Vegas, Nevada 89101, USA") + Hotel(2, "B", "") +
                               Hotel(0, "NoId", "") + std::string(kMarker) + "<a>NoLink</a>");
    Search s;
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchWorldRes(&s.ctx), 2);
    s.Collect();
    EXPECT_EQ(site.RequestCount(), 1u);
    ASSERT_EQ(s.records.size(), 2u);
    // The rates hold a zero for each night of the stay, not an empty list.
    EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{0, 0}));
    EXPECT_DOUBLE_EQ(s.records[0]->dTotal, 0.0);
    EXPECT_EQ(s.records[0]->szState, "NV");
    EXPECT_EQ(s.records[0]->BookingKind, 1);
}

TEST(PlacesToStay, EmptyMarkerAndRepeatedListsEnd) {
    // An empty separator matches everywhere, so the engine must give up with 0 after fetching the
    // list. With the real marker the hotel is posted once and the link back to the same list is
    // not followed: one list and one calendar make two requests.
    for (const char* separator : {"", "<td class=\"hotel\">"}) {
        rf::test::FakeSite site;
        // The list links to itself.
        site.Serve("/script/", Hotel(1, "A", "x") + "<a href=\"/script/hotel_search.php?CN=Las+Vegas&CON=USA&STN=Nevada"
                                                    "&FE=27841&DC=1\">Next</a>");
        site.Serve(kCalendarPrefix, Calendar({{"March 2009", {{14, "90"}, {15, "90"}}}}));
        Search s;
        s.ctx.szSearchSeparator = separator;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SearchWorldRes(&s.ctx), *separator ? 1 : 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(site.RequestCount(), *separator ? 2u : 1u);
    }
}

// Uses a transport of its own because the proxy passed with each request is what counts here: the
// list goes through it, the calendar goes direct.
TEST(PlacesToStay, CalendarsGoWithoutTheProxy) {
    std::vector<std::pair<std::string, std::string>> seen;  // host, proxy
    SetHttpTransport([&](const HttpTransportRequest& rq, HttpTransportReply& reply) {
        seen.emplace_back(rq.host, rq.proxy);
        reply.status = 200;
        // The host alone decides which page is returned, as list and calendars live on different
        // hosts.
        reply.body = rq.host == "www.placestostay.test" ? Hotel(1, "A", "x")
                                                        : Calendar({{"March 2009", {{14, "90"}, {15, "90"}}}});
        return true;
    });
    Search s;
    s.ctx.bUseProxy = 1;
    s.ctx.szProxyHost = "proxy.test";
    s.ctx.nProxyPort = 8080;
    EXPECT_EQ(SearchWorldRes(&s.ctx), 1);
    // The lambda refers to the local vector, so it is taken out before the vector goes. It also
    // comes before the assertion, which could leave the test early.
    SetHttpTransport(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<std::string, std::string>{"www.placestostay.test", "proxy.test:8080"}));
    EXPECT_EQ(seen[1], (std::pair<std::string, std::string>{"reservations.placestostay.test", ""}));
}

TEST(PlacesToStay, EachNameOfTheWatchListReadsTheWholeList) {
    rf::test::FakeSite site;
    site.Serve("/script/", Hotel(1, "A", "x") + Hotel(2, "B", "y"));
    site.Serve(kCalendarPrefix, Calendar({{"March 2009", {{14, "90"}, {15, "90"}}}}));
    Search s;
    // The site thread takes a shared context, so one is filled by hand; Search lends only its
    // window and the time zone it sets.
    auto ctx = std::make_shared<SiteSearchContext>();
    ctx->hWndNotify = s.window.Target();
    ctx->szSiteName = kSiteNamePlacesToStay;
    ctx->nTravelSiteID = 29;
    ctx->nYear = 2009;
    ctx->nMonth = 3;
    ctx->nDay = 14;
    ctx->nNights = 2;
    ctx->szSearchKey = "Las Vegas,Nevada,USA";
    ctx->szSearchSeparator = kMarker;
    // Names do not filter the list: each of the two starts a pass that posts both hotels, 2 x 2 =
    // 4.
    ctx->ppHotelNames = {"A", "B"};
    const rf::test::SiteThreadResult run = rf::test::RunSiteThread(ctx, s.window);
    EXPECT_EQ(run.records.size(), 4u);
    EXPECT_EQ(run.count, 4);
}

TEST(PlacesToStayBadInput, DamagedPages) {
    const std::string full = Hotel(1, "Alpha", "1 Main, Las Vegas, Nevada 89101, USA") + Hotel(2, "Beta", "2 Main, X, Y 1, USA") +
                             "<a href=\"/script/p2\">Next</a>";
    const std::string calendar = Calendar({{"March 2009", {{14, "90"}, {15, "91"}}}});
    // Both pages are cut at the same length. Once n passes the end of the shorter calendar, substr
    // returns it whole, so later rounds damage only the list.
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve("/script/hotel", full.substr(0, n));
        site.Serve(kCalendarPrefix, calendar.substr(0, n));
        Search s;
        const int count = SearchWorldRes(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    // Each of these pages must give 0, not an error value.
    const std::string damaged[] = {
        "",
        kMarker,
        std::string(kMarker) + "<a>No end",
        Hotel(1, "A", "no commas at all"),  // an address without its parts, a calendar without its month
        "\">Next</a>",                      // a next link without its path
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        site.Serve("/script/", page);
        site.Serve(kCalendarPrefix, "<html>no month</html>");
        Search s;
        EXPECT_EQ(SearchWorldRes(&s.ctx), 0) << page;
    }
}

TEST(PlacesToStayBadInput, HugeListInOnePass) {
    std::string list;
    int count = 0;
    // Ids start at 1 because a row with id 0 would not count; after the loop count equals the
    // number of rows.
    for (; list.size() < 4 * 1024 * 1024; ++count) list += Hotel(1 + count, "Hotel", "1 Main, Las Vegas, Nevada 89101, USA");
    rf::test::FakeSite site;
    site.Serve("/script/", list);
    site.Serve(kCalendarPrefix, Calendar({{"March 2009", {{14, "90"}, {15, "91"}}}}));
    // One calendar is fetched for each row, over ten thousand in all, and a record of each request
    // would burden the test.
    site.KeepNoRecord(true);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchWorldRes(&s.ctx), count);
    // Rescanning the page from its start for each row would grow with the square of the list; this
    // limit is there to catch that.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
