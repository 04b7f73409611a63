// The HotelQuest engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

int SearchHotelQuest(SiteSearchContext* ctx);

using namespace rf;

namespace {

// The exact markup in front of a hotel name, by which the engine finds the hotels of a results
// page.
constexpr char kMarker[] = "<font color=\"#ffffcc\" face=\"arial\" size=\"2\"><b>";
// The engine takes the address for its search and the two hidden values from this page. The blank
// in "S 1" shows that they are encoded when sent on: the search carries sid=S+1.
constexpr char kStartPage[] =
    "<form action=\"http://www.hotelquest.test/hotel/results.html\" method=post>"
    "<input type=hidden name=\"sid\" value=\"S 1\"><input type=hidden name=\"wt.ls\" value=\"W2\"></form>";

// Builds one hotel of the results page: the name behind the marker, the information link, the
// purchase link unless it is left out, an average price, and one cell a night. The average stands
// before the cells to show that it is not taken for a night.
std::string Hotel(const std::string& id, const std::string& name, std::initializer_list<const char*> nights,
                  bool purchase = true) {
    std::string b = std::string("<tr><td>") + kMarker + name + "</b></font></td></tr><tr><td><a href=\"/hotel/view_info.html?h=" +
                    id + "\">Info</a>";
    if (purchase) b += " <a href=\"/hotel/purchase.html?h=" + id + "\">Book</a>";
    b += " from $55.00<table><tr>";
    for (const char* n : nights) b += std::string("<td>$") + n + "</td>";
    return b + "</tr></table></td></tr>\n";
}

// The $1.00 ahead of the label is a decoy: the amount has to be read after "TOTAL(USD):".
std::string Purchase(const char* total) {
    return std::string("<table><tr><td>Rooms</td><td>$1.00</td></tr><tr><td>TOTAL(USD):</td><td><b>$") + total +
           "</b></td></tr></table>";
}

struct Search : rf::test::EngineRun {
    Search() : EngineRun("HotelQuest", 8) {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        // For this site the search key is already a piece of a form body. The engine encodes the
        // blank in it but leaves its "=" and "&" as they are.
        ctx.szSearchKey = "hot_city=Las Vegas&hot_state=NV";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
    }
};

}  // namespace

// Walks the whole path: a GET of the start page, a POST of the search with the values found there,
// then one GET of the purchase page for each of the three hotels, five requests in all.
TEST(HotelQuest, StartPageSearchAndPurchasePagesExactRecords) {
    rf::test::FakeSite site;
    site.Serve("/index.html?af_id=", kStartPage);
    site.Serve("/hotel/results.html",
               Hotel("1", "**Hot Deal** Golden Palm Inn &amp; Spa", {"100.00", "1,100.00"}) +
                   Hotel("2", "A Very Long Hotel Name Of The Strip Resort", {"80", "90"}) +
                   Hotel("3", "No Total Inn", {"60", "70"}));
    // The nights add up to 1200, so a total of 1210 lies above the subtotal and is taken over, and
    // the tax is the difference, 10.
    site.Serve("/hotel/purchase.html?h=1", Purchase("1,210.00"));
    site.Serve("/hotel/purchase.html?h=2", Purchase("150.00"));  // not above the subtotal: the tax rate
    site.Serve("/hotel/purchase.html?h=3", "<html>sold out</html>");
    Search s;
    EXPECT_EQ(SearchHotelQuest(&s.ctx), 3);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/index.html?af_id=314159");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/hotel/results.html");
    EXPECT_EQ(requests[1].body,
              "sid=S+1&wt.ls=W2&hot_city=Las+Vegas&hot_state=NV&cat_id=4&af_id=314159&hot_arrmonth=03&hot_arrday=14"
              "&hot_duration=2&hot_rooms=1");
    EXPECT_EQ(requests[2].target, "/hotel/purchase.html?h=1");
    EXPECT_EQ(requests[2].method, "GET");

    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& palm = *s.records[0];
    // The starred lead-in "**Hot Deal**" is cut from the name and the entity decoded.
    EXPECT_EQ(palm.szHotelName, "Golden Palm Inn & Spa");
    EXPECT_EQ(palm.pNightlyRates, (std::vector<double>{100.0, 1100.0}));  // the average before them is passed over
    EXPECT_DOUBLE_EQ(palm.dSubtotal, 1200.0);
    EXPECT_DOUBLE_EQ(palm.dTotal, 1210.0);
    EXPECT_DOUBLE_EQ(palm.dTaxes, 10.0);
    EXPECT_EQ(palm.BookingKind, 0);
    EXPECT_EQ(palm.pszBooking, "http://www.hotelquest.test/hotel/purchase.html?h=1");
    EXPECT_EQ(s.records[1]->szHotelName, "A Very Long Hotel Name Of The ");  // 30 characters
    // The page's total of 150 is below the subtotal of 80 + 90 = 170, so the rate applies: 17 tax
    // and 187 in total. The third hotel has no total and gets 0.1 * 130 = 13 the same way.
    EXPECT_DOUBLE_EQ(s.records[1]->dTaxes, 17.0);
    EXPECT_DOUBLE_EQ(s.records[1]->dTotal, 187.0);
    EXPECT_DOUBLE_EQ(s.records[2]->dTaxes, 13.0);
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE}));
}

// A night must cost more than 5 on this site: 5.00 refuses the hotel and 5.01 passes, whereas the
// other two engines here accept 5.00. A hotel without a purchase link is not posted either, which
// leaves three of five.
TEST(HotelQuest, PostingRuleNamesAndMissingPurchaseLinks) {
    rf::test::FakeSite site;
    site.Serve("/index.html?af_id=", kStartPage);
    site.Serve("/hotel/results.html", Hotel("1", "Five", {"5.00", "90"}) + Hotel("2", "*Sale* Five01", {"5.01", "90"}) +
                                          Hotel("3", "Unbookable", {"90", "90"}, false) +
                                          Hotel("4", "***", {"90", "90"}) + Hotel("5", "*Open", {"90", "90"}));
    // Empty purchase pages give no total, so they show that a hotel is posted without one.
    site.Serve("/hotel/purchase.html", "");
    Search s;
    // The context's partner key takes the place of the default af_id, 314159.
    s.ctx.pszPartnerKey = "777777";
    EXPECT_EQ(SearchHotelQuest(&s.ctx), 3);
    s.Collect();
    ASSERT_EQ(s.records.size(), 3u);
    EXPECT_EQ(s.records[0]->szHotelName, "Five01");
    EXPECT_EQ(s.records[1]->szHotelName, "");      // nothing but stars
    EXPECT_EQ(s.records[2]->szHotelName, "Open");  // a leading run without a further star
    EXPECT_EQ(site.Requests()[0].target, "/index.html?af_id=777777");
    // The hotel without a purchase link must not cause a request of its own. The ids are single
    // digits, so "h=3" can match no other hotel.
    for (const auto& r : site.Requests()) EXPECT_EQ(r.target.find("h=3"), std::string::npos);
}

TEST(HotelQuest, AliasModeReadsTheInformationPage) {
    rf::test::FakeSite site;
    site.Serve("/index.html?af_id=", kStartPage);
    site.Serve("/hotel/results.html", Hotel("7", "Fremont", {"60", "61"}));
    site.Serve("/hotel/purchase.html", "");
    // The street is in the first font block, and city, state and zip are in the second. The state
    // follows the comma, and the zip ends at the hyphen, so 89101-22 gives 89101.
    site.Serve("/hotel/view_info.html?h=7",
               "<font size=\"2\" face=\"arial\"><b>&nbsp;200 Fremont &amp; Main</b></font><br>"
               "<font size=\"2\" face=\"arial\"><b>&nbsp;Las&nbsp;Vegas, NV zip 89101-22</b>");
    Search s;
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchHotelQuest(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->szStreet, "200 Fremont and Main");
    EXPECT_EQ(s.records[0]->szCity, "LasVegas");
    EXPECT_EQ(s.records[0]->szState, "NV");
    EXPECT_EQ(s.records[0]->szZip, "89101");
}

TEST(HotelQuest, AStartPageWithoutTheSearchFormIsFatal) {
    // The start page must have a form whose action is on the site's own host, and both sid and
    // wt.ls with a value. The rows break these in turn: nothing at all, no sid, a foreign host, an
    // empty wt.ls.
    const std::string pages[] = {
        "",
        "<form action=\"http://www.hotelquest.test/s\"><input name=\"wt.ls\" value=\"W\">",  // no sid
        "<form action=\"http://elsewhere.test/s\"><input name=\"sid\" value=\"S\"><input name=\"wt.ls\" value=\"W\">",
        "<form action=\"http://www.hotelquest.test\"><input name=\"sid\" value=\"S\"><input name=\"wt.ls\" value=\"\">",
    };
    for (const std::string& start : pages) {
        rf::test::FakeSite site;
        site.Serve("/index.html?af_id=", start);
        Search s;
        // -1 tells a site that could not be searched from one that was searched and had no hotels,
        // which returns 0 in the damaged pages below.
        EXPECT_EQ(SearchHotelQuest(&s.ctx), -1) << start;
        EXPECT_EQ(site.RequestCount(), 1u);
    }
    rf::test::FakeSite site;  // the start page fails
    Search s;
    EXPECT_EQ(SearchHotelQuest(&s.ctx), -1);
    Search cancelled;
    // Cancelled before it begins, a search also ends with -1.
    cancelled.ctx.bCancel = 1;
    EXPECT_EQ(SearchHotelQuest(&cancelled.ctx), -1);
}

TEST(HotelQuestBadInput, DamagedPages) {
    const std::string full = Hotel("1", "Alpha", {"60", "61"}) + Hotel("2", "Beta", {"70", "71"});
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve("/index.html?af_id=", kStartPage);
        site.Serve("/hotel/results.html", full.substr(0, n));
        // The same length cuts both pages. substr stops at the end of the text, so the shorter
        // purchase page is whole again in the later rounds.
        site.Serve("/hotel/purchase.html", Purchase("500.00").substr(0, n));
        Search s;
        const int count = SearchHotelQuest(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    const std::string damaged[] = {
        "",
        kMarker,
        std::string(kMarker) + "No end",
        std::string(kMarker) + "Name<a href=\"/hotel/purchase.html?h=1",  // a link without its end
        Hotel("1", "NoDigits", {"x", "y"}),
        Hotel("1", "OneNight", {"60"}),
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        site.Serve("/index.html?af_id=", kStartPage);
        site.Serve("/hotel/results.html", page);
        Search s;
        EXPECT_EQ(SearchHotelQuest(&s.ctx), 0) << page;
    }
}

TEST(HotelQuestBadInput, HugePageInOnePass) {
    std::string page;
    int count = 0;
    for (; page.size() < 2 * 1024 * 1024; ++count) page += Hotel(FormatInt(count), "Hotel", {"60", "61"});
    rf::test::FakeSite site;
    site.Serve("/index.html?af_id=", kStartPage);
    site.Serve("/hotel/results.html", page);
    site.Serve("/hotel/purchase.html", Purchase("130.00"));
    // The run makes a purchase request for each hotel, thousands in all, and nothing here looks at
    // them afterwards.
    site.KeepNoRecord(true);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchHotelQuest(&s.ctx), count);
    // The limit covers the parsing and the purchase requests together, so it also fails if the
    // work per hotel grows with the size of the page.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
