// The engines of TheReservationCompany and BookVegas on hand-written pages of their site, through
// the transport test seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "tests/harness/EngineHarness.h"

// Runs SearchReservationCompany and SearchBookVegas on canned pricing pages and checks the request
// they send, the messages they post and the offers they record. Row and Page build the HTML, and
// Search holds a context for a two-night stay. A test serves its pages, calls an engine, whose
// return value is compared with the number of offers, and calls Collect before it reads the
// records or message ids. An offer depends on a plausible amount for each night; the booking form
// and the hotel's address can be absent without losing it.
int SearchReservationCompany(SiteSearchContext* ctx);
int SearchBookVegas(SiteSearchContext* ctx);

using namespace rf;

namespace {

// The amid value is the affiliate number: 10427 is expected until the setting
// TheReservationCompany.AffiliateId replaces it.
constexpr char kPricing[] = "/trcrmshowpricing.cfm?cscheme=1&amid=10427&mc=1&auth_user=public";

// A hotel row: the link to its page, its bold name, an amount a night and its reserve button.
std::string Row(const std::string& id, const std::string& name, std::initializer_list<const char*> amounts,
                const std::string& vendor = "71") {
    // The id and vendor go in unescaped, so a test can pass a quote to see how the engine copes
    // with it.
    std::string r = "<tr><td><a href=\"http://pages.trc.test/hotel.cfm?id=" + id +
                    "\">Hotel information for this one</a></td>\n<td><a href=\"#\" class=\"n\"><b>" + name +
                    "</b></a></td>\n";
    // Each amount gets its own cell, so an empty list gives a row without rates.
    for (const char* a : amounts) r += "<TD class=\"rate\">$" + std::string(a) + "&nbsp;</TD>";
    return r + "<TD><input type=\"button\" onclick=\"document.reserveform.hotelid.value=" + id +
           ";document.reserveform.vendorid.value=" + vendor + ";\"></TD></TR>\n";
}

// The form comes before the rows with both values empty. The booking page expected below is this
// form with one row's hotelid and vendorid filled in.
std::string Page(const std::string& rows) {
    return "<html><body>\n<form name=\"reserveform\" action=\"http://www.trc.test/book.cfm\"><input name=\"hotelid\" "
           "value=\"\"><input name=\"vendorid\" value=\"\"></form>\n<table>\n" +
           rows + "</table></body></html>\n";
}

// The stay is 30 December 2009 for two nights and two adults; the one child added below makes it
// guests=3 in the request.
struct Search : rf::test::EngineRun {
    explicit Search(const char* site = "TheReservationCompany")
        : EngineRun(site, 4, rf::test::TestStay{2009, 12, 30, 2, 2}) {
        ctx.dTaxRate = 0.09;
        ctx.szCountry = "USA";
        ctx.szSearchKey = "12";
        ctx.nChildren = 1;
        // The location decides the site name in the waiting text: 3 gives TheReservationCompany,
        // while 1 gives BookVegas from both engines.
        ctx.nLocationID = 3;
    }
};

}  // namespace

TEST(ReservationCompany, OnePricingPageExactRecords) {
    rf::test::FakeSite site;
    // Five rows give two offers. SOLD has no amounts, and the last two rows each pair a good night
    // with one out of range, which shows that a single bad night drops the whole hotel.
    site.Serve(kPricing, Page(Row("1", "SOLD", {}) + Row("21", "Fairfield Inn", {"100.00", "100.00"}) +
                              Row("22", "Lady Luck Casino Hotel (Downtown)  ", {"89.00", "1,095.00"}, "7\"><x") +
                              Row("23", "Golden Palm", {"89.00", "35000.00"}) +
                              Row("24", "Tuscany Hotel &amp; Casino", {"4.99", "95.00"})));
    Search s;
    EXPECT_EQ(SearchReservationCompany(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "www.thereservationcompany.test");
    EXPECT_EQ(requests[0].target, kPricing);  // the site's path without its "/", which the client adds
    // Check-out crosses the year.
    EXPECT_EQ(requests[0].body, "cityid=12&orgid=-1&arrival=12/30/2009&departure=1/1/2010&nights=2&guests=3");

    // WM_SITE_FIRST_RATE follows the first rate only, and WM_SITE_PAGE_DONE closes the page after
    // its last offer.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& inn = *s.records[0];
    EXPECT_EQ(inn.szHotelName, "Fairfield Inn");
    EXPECT_EQ(inn.pNightlyRates, (std::vector<double>{100, 100}));
    // Two nights of 100 make 200, and 200 * (0.09 + 0.0025) = 18.5.
    EXPECT_DOUBLE_EQ(inn.dTaxes, 18.5);  // the tax rate and its 0.25%
    EXPECT_DOUBLE_EQ(inn.dTotal, 218.5);
    EXPECT_TRUE(inn.szStreet.empty());  // the hotel's page is read in alias mode only
    // Kind 1 goes with a whole HTML page in pszBooking that submits itself; a plain address, as in
    // the RoomStar tests, has kind 0.
    EXPECT_EQ(inn.BookingKind, 1);
    EXPECT_EQ(inn.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<form name=\"reserveform\" action=\"http://www.trc.test/book.cfm\"><input name=\"hotelid\" value=\"21\">"
              "<input name=\"vendorid\" value=\"71\"></form>"
              "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>TheReservationCompany</u></b>"
              " website to complete your reservation.<BR><BR>Please wait...</font></CENTER>\n</BODY>\n</HTML>");

    // Its remark cut off; an id that would leave its attribute goes in escaped.
    const HOTEL_ROOM_INFO& luck = *s.records[1];
    // The words "Casino Hotel" go as well as the bracketed remark and the trailing blanks.
    EXPECT_EQ(luck.szHotelName, "Lady Luck");
    // The comma in "1,095.00" is a thousands separator and must not end the number.
    EXPECT_EQ(luck.pNightlyRates, (std::vector<double>{89, 1095}));
    EXPECT_NE(luck.pszBooking.find("name=\"vendorid\" value=\"7&quot;&gt;&lt;x\">"), std::string::npos);
    // Golden Palm's 35000.00 and the Tuscany's 4.99 are not prices the site sells at.
}

TEST(ReservationCompany, BookVegasAsksForLasVegasAndNamesItselfThere) {
    rf::test::FakeSite site;
    site.Serve(kPricing, Page(Row("21", "Plaza Hotel Casino", {"100.00", "100.00"})));
    Search s("BookVegas");
    s.ctx.nLocationID = 1;
    EXPECT_EQ(SearchBookVegas(&s.ctx), 1);
    // The city is 1 although szSearchKey still holds "12": this engine does not send the search
    // key.
    EXPECT_EQ(site.Requests().at(0).body, "cityid=1&orgid=-1&arrival=12/30/2009&departure=1/1/2010&nights=2&guests=3");
    // Both engines run on the same context, so the Collect below yields one record from each.
    EXPECT_EQ(SearchReservationCompany(&s.ctx), 1);  // the same waiting text in Las Vegas
    s.Collect();
    ASSERT_EQ(s.records.size(), 2u);
    for (const auto& rec : s.records) {
        EXPECT_NE(rec->pszBooking.find("<b><u>BookVegas</u></b>"), std::string::npos);
        // 200 * (0.09 + 0.02) = 22, the same from either engine.
        EXPECT_DOUBLE_EQ(rec->dTaxes, 22);  // 9% and the Plaza's 2%
    }

    // Both read their affiliate number from the settings.
    Settings().Set("TheReservationCompany.AffiliateId", "55555");
    // Drops the two earlier requests, so that at(0) below is the one made with the new number.
    site.ClearRequests();
    // No offers, because the page is served only at the address with 10427; the request is
    // recorded all the same.
    EXPECT_EQ(SearchBookVegas(&s.ctx), 0);
    EXPECT_EQ(site.Requests().at(0).target, "/trcrmshowpricing.cfm?cscheme=1&amid=55555&mc=1&auth_user=public");
}

TEST(ReservationCompany, AmountsIdsAndThePostingRule) {
    struct Case {
        const char* what;
        std::string page;
        int posted;
        // Whether the offer carries a booking page. It matters only for cases that post something,
        // since the loop skips the rest. A missing form or vendor id costs the booking page but
        // not the offer.
        bool booking;
    } cases[] = {
        {"a night of 5.00", Page(Row("1", "A", {"5.00", "80.00"})), 0, true},
        {"5.01", Page(Row("1", "A", {"5.01", "80.00"})), 1, true},
        {"30000.00 sells", Page(Row("1", "A", {"30000.00", "80.00"})), 1, true},
        {"a night short", Page(Row("1", "A", {"80.00"})), 0, true},
        {"no reservation form", Row("1", "A", {"80.00", "80.00"}), 1, false},
        {"no vendor id", Page("<a href=\"#\"><b>A</b><TD class=r>$80.00&</TD><TD class=r>$80.00&</TD></TR> hotelid.value=1;"), 1, false},
        {"no rates row", Page("<a href=\"#\"><b>A</b></a>"), 0, false},
        {"sold in other letters", Page(Row("1", "sOlD ", {"80.00", "80.00"})), 0, false},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPricing, c.page);
        Search s;
        EXPECT_EQ(SearchReservationCompany(&s.ctx), c.posted) << c.what;
        s.Collect();
        // Also keeps records[0] below within range.
        if (s.records.empty()) continue;
        EXPECT_EQ(s.records[0]->pszBooking.empty(), !c.booking) << c.what;
    }
}

TEST(ReservationCompany, AliasModeReadsTheAddressFromTheHotelsOwnPage) {
    rf::test::FakeSite site;
    site.Serve(kPricing, Page(Row("21", "Fairfield Inn", {"100.00", "100.00"}) + Row("22", "Plaza", {"100.00", "100.00"})));
    site.Serve("/hotel.cfm?id=21",
               "<html><td class=\"pic\">\r\n  125 Main St &amp; 2nd <br>\n Las Vegas, NV 89109-1234</td></html>");
    Search s;
    s.ctx.bAliasMode = 1;
    // Both offers are posted although one address page is missing.
    EXPECT_EQ(SearchReservationCompany(&s.ctx), 2);
    s.Collect();
    const auto requests = site.Requests();
    // One pricing page, one page for the first hotel and three tries for the second: 1 + 1 + 3 =
    // 5.
    ASSERT_EQ(requests.size(), 5u);  // the second hotel's page in 3 attempts
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].host, "pages.trc.test");  // the host the page names
    EXPECT_EQ(requests[1].target, "/hotel.cfm?id=21");
    ASSERT_EQ(s.records.size(), 2u);
    // The entity "&amp;" turns into the word "and", and the line breaks and blanks around the
    // street are trimmed.
    EXPECT_EQ(s.records[0]->szStreet, "125 Main St and 2nd");
    EXPECT_EQ(s.records[0]->szCity, "Las Vegas");
    EXPECT_EQ(s.records[0]->szState, "NV");
    // Only the first five digits of "89109-1234" are kept.
    EXPECT_EQ(s.records[0]->szZip, "89109");
    // The second hotel's page did not answer: its address stays empty.
    EXPECT_TRUE(s.records[1]->szStreet.empty());
    // Without an address the state reads "n/a", while the street is an empty string.
    EXPECT_EQ(s.records[1]->szState, "n/a");
}
