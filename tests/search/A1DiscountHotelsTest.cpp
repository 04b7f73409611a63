// The A1-Discount-Hotels engine on hand-written pages of the site: results pages with their
// continuation form, and the information and booking pages of partner and alias-mode searches.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Runs the search against a fake site that answers by address: a results page, the page its
// continuation form leads to, and the information and booking pages of single hotels. Search
// prepares a context with a proxy, a 10% tax rate and taxes switched on; a test changes what it
// needs after that, calls the engine, and calls Collect before it reads records. The plain search
// checks records and requests exactly, while partner and alias searches check the details taken
// from the extra pages. The bad-input tests bound the count and, for hand-made cases, the number
// of requests, so that a form pointing back to its own page cannot loop.
int SearchA1DiscountHotels(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Must stay above kPage1 and kPage2: they are built from it at start-up, and the strings of one
// source file are initialised in the order they are defined.
const std::string kMarker = "<font face=\"helvetica,arial\" COLOR=\"#802868\" size=\"3\" weight=\"200\"><B>";
// The price may itself be markup, as in the struck night of kPage1, where the cell holds both the
// old price and the green one.
std::string Cell(const std::string& price) {
    return "<td valign=\"MIDDLE\" align=\"RIGHT\" bgcolor=\"#FFFFCC\"><font size=\"2\">" + price + "</font></td>\n";
}

// Page 1: a hotel with a struck second night and a struck total; one with a single cell for two
// nights; one without a booking link; one whose total shows no figure. Then the continuation form.
const std::string kPage1 =
    "<html><table>\n<tr><td><img src=\"/IMAGES/Ratings/4.5stars.gif\"></td><td><a href=\"/cgi-bin/hotelinfo?h=1\">"
    "Hotel information</a><br>\n" + kMarker + " Grand &amp; Co &#38; Sons </B></font><a href=\"/cgi-bin/bookit?h=1&x=2\">"
    "Book</a></td>\n" + Cell(" 1,100.00 ") + Cell("<S>150.00</S> <font color=green>120.00</font>") +
    "<td>Total: <s>$1,400.00</s> $1,356.00 </td></tr>\n"
    "<tr><td><img src=\"/images/ratings/2.0stars.gif\"></td><td><a href=\"/cgi-bin/hotelinfo?h=2\">Hotel information"
    "</a><br>\n" + kMarker + "Short Stay</B></font><a href=\"/cgi-bin/bookit?h=2\">Book</a></td>\n" + Cell("80.00") +
    "<td>Total: $90.00</td></tr>\n<tr><td>" + kMarker + "No Book</B></font>" + Cell("70.00") + Cell("70.00") +
    "<td>$150.00</td></tr>\n<tr><td><a href=\"/cgi-bin/hotelinfo?h=4\">Hotel information</a><br>\n" + kMarker +
    "Figure Free</B></font><a href=\"/cgi-bin/bookit?h=4\">Book</a></td>\n" + Cell("50.00") + Cell("60.00") +
    "<td>Total: $TBA</td></tr>\n</table>\n<form method=\"post\" action=\"/cgi-bin/chkrates?SID=a1b&Dest=LAS&pg=2\">"
    "\n<input type=\"hidden\" name=\"Start\" value=\"11\">\n<input type=\"submit\" name=\"more\" value=\"More hotels\">"
    "\n</form></html>\n";
// It has no form, so the search ends here, and no rating image, so its hotel must come out with 0
// stars.
const std::string kPage2 = "<html><table>\n<tr><td>" + kMarker + "Page Two Inn</B></font><a href=\"/cgi-bin/bookit?h=9\">"
                           "Book</a></td>\n" + Cell("99.00") + Cell("99.00") + "<td>$220.00</td></tr></table></html>\n";

// The address is in capitals and split by non-breaking spaces; the partner test expects it in
// title case, cut into street, city, state and zip. The asterisks after the policy must not reach
// the record.
const std::string kInfoUsa =
    "<html><font face=\"HELVETICA, ARIAL\" size=\"2\"> 3570 LAS VEGAS BLVD S &amp; X <br> LAS VEGAS ,&nbsp;NV&nbsp;"
    "89109 </font><br>Cancellation Policy: 72 hours**<br></html>";

struct FakeA1 : rf::test::FakeSite {
    // The handlers below read these members when a request comes in, so a test can replace a page
    // after construction. They hold this object's address, so a FakeA1 must not be copied or
    // moved.
    std::string page1 = kPage1, page2 = kPage2;
    FakeA1() {
        // An address matches by its beginning: the real request goes on with &PROD=HOTEL after
        // this text.
        ServeWith("/cgi-bin/chkrates?SID=a1b&Dest=LAS&LKF=A1B", [this](const rf::test::FakeRequest&) { return page1; });
        ServeWith("/cgi-bin/chkrates?SID=a1b&Dest=LAS&pg=2", [this](const rf::test::FakeRequest&) { return page2; });
        Serve("/cgi-bin/hotelinfo?h=1", kInfoUsa);
        Serve("/cgi-bin/hotelinfo?h=4", "<html>Cancellation Policy: </html>");
        Serve("/cgi-bin/bookit?h=1", "<input type=radio name=r CHECKED > &nbsp; <font size=\"3\" face=\"HELVETICA, "
                                     "ARIAL\"> Deluxe King </font>");
        // Answers for the hotels without a booking page of their own. The longer address above
        // still wins for h=1, as the partner test's Deluxe King shows.
        Serve("/cgi-bin/bookit", "<html>no room type</html>");
    }
};

struct Search : rf::test::EngineRun {
    Search() : EngineRun("A1-Discount-Hotels", 1) {
        ctx.szSearchKey = "LAS";
        ctx.nChildren = 1;
        ctx.nBeds = 1;
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.bUseProxy = 1;
        ctx.szProxyHost = "proxy.test";
        ctx.nProxyPort = 8080;
        // This is a global shared by the whole process, and one test sets it to 0, so each new
        // Search puts it back to 1.
        g_bTaxIncluded = 1;
    }
};

}  // namespace

TEST(A1DiscountHotels, TwoPagesExactRecords) {
    FakeA1 site;
    Search s;
    // Two hotels from page 1 and one from page 2. Short Stay has one price for two nights and No
    // Book has no booking link, so neither is posted.
    EXPECT_EQ(SearchA1DiscountHotels(&s.ctx), 3);
    s.Collect();
    // Unlike the records, the page-done message comes once for each results page: after two rates,
    // then after one. The first-rate message here precedes the first record.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE,
                                            WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 3u);

    const HOTEL_ROOM_INFO& a = *s.records[0];
    // The name is trimmed, and both the named and the numeric form of the ampersand are decoded.
    EXPECT_EQ(a.szHotelName, "Grand & Co & Sons");
    EXPECT_DOUBLE_EQ(a.dStars, 4.5);  // the rating image before the marker, found whatever its case
    EXPECT_EQ(a.pNightlyRates, (std::vector<double>{1100.0, 120.0}));  // the green price of the struck night
    EXPECT_EQ(a.bA1Promotion, 1);
    EXPECT_DOUBLE_EQ(a.dSubtotal, 1220.0);
    EXPECT_DOUBLE_EQ(a.dTotal, 1356.0);  // the site's total after the struck one
    // The taxes are what the site's total leaves over the nights: 1,356 - 1,220 = 136. The 10%
    // rate is not used when the site shows a total.
    EXPECT_DOUBLE_EQ(a.dTaxes, 136.0);
    EXPECT_EQ(a.BookingKind, 0);
    EXPECT_EQ(a.pszBooking, "http://www.a1discounthotels.test/cgi-bin/bookit?h=1&x=2");
    EXPECT_EQ(a.nHotelsComRank, 1);
    EXPECT_EQ(a.szState, "n/a");
    EXPECT_EQ(a.szCountry, "USA");
    EXPECT_TRUE(a.szStreet.empty());  // no information page outside alias mode and partner searches
    EXPECT_TRUE(a.szCancellationPolicy.empty());

    // A total without a figure: the location's taxes, not a total of 0 with taxes of minus the subtotal.
    const HOTEL_ROOM_INFO& b = *s.records[1];
    EXPECT_EQ(b.szHotelName, "Figure Free");
    EXPECT_DOUBLE_EQ(b.dSubtotal, 110.0);
    // The nights are 50 + 60 = 110, and the 10% rate gives 11.
    EXPECT_DOUBLE_EQ(b.dTaxes, 11.0);
    EXPECT_DOUBLE_EQ(b.dTotal, 121.0);
    EXPECT_DOUBLE_EQ(b.dStars, 2.0);  // the nearest image before it is the previous hotel's
    // The rank counts posted hotels, not places on the page: this is the fourth hotel of page 1
    // but the second posted. The count runs on to page 2, where the next one is 3.
    EXPECT_EQ(b.nHotelsComRank, 2);

    const HOTEL_ROOM_INFO& c = *s.records[2];
    EXPECT_EQ(c.szHotelName, "Page Two Inn");
    EXPECT_DOUBLE_EQ(c.dStars, 0.0);
    EXPECT_DOUBLE_EQ(c.dTotal, 220.0);
    EXPECT_EQ(c.nHotelsComRank, 3);

    const auto rq = site.Requests();
    ASSERT_EQ(rq.size(), 2u);
    EXPECT_EQ(rq[0].method, "POST");
    EXPECT_EQ(rq[0].host, "www.a1discounthotels.test");
    EXPECT_EQ(rq[0].target, "/cgi-bin/chkrates?SID=a1b&Dest=LAS&LKF=A1B&PROD=HOTEL");
    // Numbers are padded to two digits and the year is cut to its last two, but the beds are sent
    // as a single digit.
    EXPECT_EQ(rq[0].body, "Month=03&Day=14&Year=09&Nights=02&Adults=02&Children=01&Smoking=N&Beds=1");
    EXPECT_FALSE(rq[0].http11);
    EXPECT_EQ(rq[0].proxy, "proxy.test:8080");
    EXPECT_EQ(rq[1].target, "/cgi-bin/chkrates?SID=a1b&Dest=LAS&pg=2");
    // The body is made of the form's inputs in page order, the submit button included, and the
    // space in its value is sent as it stands.
    EXPECT_EQ(rq[1].body, "Start=11&more=More hotels");
}

TEST(A1DiscountHotels, AffiliateIdsAreSettingsAndTaxesOff) {
    FakeA1 site;
    // FakeA1 knows just the default SID for the first page, so the changed one needs its own
    // handler. The continuation still works because its address comes from the form, not from the
    // settings.
    site.ServeWith("/cgi-bin/chkrates?SID=zz9", [&](const rf::test::FakeRequest&) { return site.page1; });
    Search s;
    Settings().Set("A1-Discount-Hotels.SID", "zz9");
    Settings().Set("A1-Discount-Hotels.LKF", "Q7");
    // Has to follow the making of the Search, which sets the flag to 1.
    g_bTaxIncluded = 0;
    EXPECT_EQ(SearchA1DiscountHotels(&s.ctx), 3);
    EXPECT_EQ(site.Requests()[0].target, "/cgi-bin/chkrates?SID=zz9&Dest=LAS&LKF=Q7&PROD=HOTEL");
    s.Collect();
    for (const auto& r : s.records) {
        // With taxes off the site's own total is ignored too: the first hotel shows 1,356 on the
        // page but must total 1,220.
        EXPECT_DOUBLE_EQ(r->dTotal, r->dSubtotal);
        EXPECT_DOUBLE_EQ(r->dTaxes, 0.0);
    }
}

TEST(A1DiscountHotels, PartnerSearchesReadInformationAndRoomType) {
    FakeA1 site;
    Search s;
    s.ctx.nPartnerTag = 1;
    s.ctx.bGetCancelPolicy = 1;
    s.ctx.bGetRoomType = 1;
    EXPECT_EQ(SearchA1DiscountHotels(&s.ctx), 3);  // tag 1 follows the continuation
    s.Collect();
    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& a = *s.records[0];
    EXPECT_EQ(a.szStreet, "3570 Las Vegas Blvd S And X");
    EXPECT_EQ(a.szCity, "Las Vegas");
    EXPECT_EQ(a.szState, "NV");
    EXPECT_EQ(a.szZip, "89109");
    EXPECT_EQ(a.szCancellationPolicy, "Standard $25 fee/72 hours cancellation window");
    EXPECT_EQ(a.szRoomType, "Deluxe King");
    // The rank is left at 0 in a partner search, where the plain search gives 1.
    EXPECT_EQ(a.nHotelsComRank, 0);
    EXPECT_EQ(a.nPartnerTag, 1);
    // An information page without a policy text, and a hotel without an information link.
    EXPECT_EQ(s.records[1]->szCancellationPolicy, "Standard $25 fee/ cancellation window");
    // 48 hours stands in when there is no information page to read. A page that was read but has
    // an empty policy, as in the record before, leaves the hours out instead.
    EXPECT_EQ(s.records[2]->szCancellationPolicy, "Standard $25 fee/48 hours cancellation window");
    EXPECT_TRUE(s.records[2]->szStreet.empty());

    bool infoHost = false;
    for (const auto& r : site.Requests()) {
        // Leaves out the results pages, which use another host and the older protocol; rfind at
        // position 0 tests how the target begins.
        if (r.target.rfind("/cgi-bin/hotelinfo", 0) != 0 && r.target.rfind("/cgi-bin/bookit", 0) != 0) continue;
        EXPECT_EQ(r.host, "info.a1discounthotels.test");
        EXPECT_TRUE(r.http11);
        EXPECT_EQ(r.method, "GET");
        infoHost = true;
    }
    // Without this the checks in the loop would pass even if no information or booking page had
    // been asked for.
    EXPECT_TRUE(infoHost);

    // A batch row reads the first page only; outside the USA the zip starts at the first digit.
    FakeA1 batch;
    // Replaces the first hotel's information page. The text W1A 1AA has its first digit after the
    // W, and the blank is dropped, so the zip expected below is 1A1AA.
    batch.Serve("/cgi-bin/hotelinfo?h=1", "<font face=\"HELVETICA, ARIAL\" size=\"2\">1 High St<br>London,&nbsp;&nbsp;"
                                          "W1A 1AA<br>");
    Search b;
    b.ctx.nPartnerTag = 7;
    b.ctx.bGetCancelPolicy = 1;
    b.ctx.szCountry = "United Kingdom";
    EXPECT_EQ(SearchA1DiscountHotels(&b.ctx), 2);
    b.Collect();
    EXPECT_EQ(b.records[0]->szZip, "1A1AA");
    EXPECT_EQ(b.records[0]->szState, "n/a");
    for (const auto& r : batch.Requests()) EXPECT_EQ(r.target.find("pg=2"), std::string::npos);
}

TEST(A1DiscountHotels, AliasModeReadsTheInformationPage) {
    FakeA1 site;
    Search s;
    // No partner tag is set, so the address read below can come from alias mode alone.
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchA1DiscountHotels(&s.ctx), 3);
    s.Collect();
    EXPECT_EQ(s.records[0]->szCity, "Las Vegas");
    EXPECT_TRUE(s.records[0]->szRoomType.empty());  // the room type is for partner searches only
}

TEST(A1DiscountHotelsBadInput, DamagedPagesAndAContinuationThatRepeats) {
    struct Case {
        const char* what;
        std::string page;
        int count;
    } cases[] = {
        {"empty", "", 0},
        {"a marker alone", kMarker, 0},
        {"a name without its end", kMarker + "Name", 0},
        {"a booking link without its end", kMarker + "A</B><a href=\"/cgi-bin/bookit?h", 0},
        {"a cell cut short", kMarker + "A</B>/cgi-bin/bookit\" <td valign=\"MIDDLE\" align=\"RIGHT\" bgcolor=\"#F>", 0},
        {"a struck price without the green one", kMarker + "A</B>/cgi-bin/bookit\" " + Cell("<s>9</s>") + Cell("1"), 0},
        {"prices without digits", kMarker + "A</B>/cgi-bin/bookit\" " + Cell("n/a") + Cell("n/a") + "$5<", 0},
        {"a total without its end", kMarker + "A</B>/cgi-bin/bookit\" " + Cell("10") + Cell("20") + "$30", 1},
        {"a form without its action's end", "action=\"/cgi-bin/chkrates", 0},
        {"a form whose input has no value", "action=\"/cgi-bin/chkrates\"><input name=\"a\">", 0},
        {"a continuation to the same request", "action=\"/cgi-bin/chkrates?SID=a1b&Dest=LAS&LKF=A1B&PROD=HOTEL\">"
                                               "<input name=\"Month\" value=\"03\"><input name=\"Day\" value=\"14\">"
                                               "<input name=\"Year\" value=\"09\"><input name=\"Nights\" value=\"02\">"
                                               "<input name=\"Adults\" value=\"02\"><input name=\"Children\" value=\"01\">"
                                               "<input name=\"Smoking\" value=\"N\"><input name=\"Beds\" value=\"1\">",
         0},
    };
    // The page is served for any address beginning with chkrates, so a continuation gets the same
    // page again. Two requests are the most allowed: the search and one continuation. The last
    // case repeats the search's own target and body.
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/cgi-bin/chkrates", c.page);
        Search s;
        EXPECT_EQ(SearchA1DiscountHotels(&s.ctx), c.count) << c.what;
        EXPECT_LE(site.RequestCount(), 2u) << c.what;
    }
    // Page 2 stays whole while page 1 is cut every five bytes, so cuts near the end also test a
    // form that is only partly there.
    for (std::size_t n = 0; n < kPage1.size(); n += 5) {
        FakeA1 site;
        site.page1 = kPage1.substr(0, n);
        Search s;
        const int count = SearchA1DiscountHotels(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 3);  // the page's two, and the next page's once the form's action is whole
    }
}

TEST(A1DiscountHotelsBadInput, HugePageInOnePass) {
    std::string page;
    int count = 0;
    // Each hotel has a link, two nights and a total, so all of them must be posted, and count ends
    // as the number of hotels written. There is no form, so one request reads everything.
    for (; page.size() < 4 * 1024 * 1024; ++count)
        page += kMarker + "Hotel " + FormatInt(count) + "</B></font><a href=\"/cgi-bin/bookit?h=" + FormatInt(count) +
                "\">Book</a>" + Cell("99.00") + Cell("99.00") + "<td>$220.00</td>\n";
    rf::test::FakeSite site;
    site.Serve("/cgi-bin/chkrates", page);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchA1DiscountHotels(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
