// The LasVegasHotel engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "tests/harness/EngineHarness.h"

// Runs SearchLasVegasHotel against small hand-built sites. A search posts the dates, follows forms
// that lead to the areas, and turns hotel forms into records with a booking page. HotelForm and
// AreaForm build those two sorts of form, FakeSite serves them by path and logs the requests, and
// Search supplies the context. Collect must run before ids and records are read.
int SearchLasVegasHotel(SiteSearchContext* ctx);

using namespace rf;

namespace {

// A hotel form posting to `script`: its name, the "$" amounts shown, a hidden rate field per amount.
std::string HotelForm(const std::string& script, const std::string& id, const std::string& name,
                      std::initializer_list<const char*> amounts) {
    std::string f = "<FORM ACTION=\"" + script + "\" METHOD=\"POST\" target=\"_top\"><INPUT TYPE=\"hidden\" NAME=\"h\" "
                    "VALUE=\"" + id + "\">\n<table><tr><td ><a href=hotelall.php3?hotelID=" + id + " target=x>" + name +
                    "</a></td>";
    std::string rates;
    int i = 0;
    for (const char* a : amounts) {
        // The shown amounts carry a dollar sign and the hidden fields do not. The fields go after
        // the table, so the booking page can keep them while the visible cells are dropped.
        f += "<td >$" + std::string(a) + "</td>";
        rates += "<INPUT TYPE=\"hidden\" NAME=\"rate" + std::to_string(++i) + "\" VALUE=\"" + a + "\">";
    }
    return f + "</tr></table>" + rates + "<INPUT TYPE=\"submit\" VALUE=\"Book\"></FORM>\n";
}

std::string AreaForm(const std::string& script) {
    return "<FORM ACTION=\"" + script + "\" METHOD=\"POST\"><INPUT TYPE=\"submit\"></FORM>\n";
}

// The default stay is used; the requests below show it as two nights from March 14, 2009.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("LasVegasHotel", 13) {
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nLocationID = 1;
    }
};

}  // namespace

TEST(LasVegasHotel, TheAreasPagesExactRecords) {
    rf::test::FakeSite site;
    // The first page offers only the areas: the strip's form is followed first.
    site.Serve("/reslvhs.php3", "<html>" + AreaForm("downtown.php3") + AreaForm("strip.php3") + "</html>");
    site.Serve("/strip.php3",
               "<html>" + HotelForm("ressys1.php3", "3", "Mesa Inn", {"70.00", "70.00", "140.00"}) +
                   HotelForm("reslvhs1.php3", "1", "Bally's Casino &amp; Resort (Strip)", {"99.00", "1,099.00", "1,198.00"}) +
                   HotelForm("reslvhs1.php3", "2", "Golden Nugget", {"99.00", "99.00"}) +
                   HotelForm("reslvhs1.php3", "4", "Golden Nugget", {"100.00", "100.00", "200.00"}) + "</html>");
    // Without an area form, the strip's hotel forms ("<FORM ACTION=\"reslvhs1.php3") stand for the
    // date form ("<FORM ACTION=\"reslvhs"): the site's reservation script is posted the dates.
    site.Serve("/reslvhs1.php3", "<html>Please choose a hotel.</html>");
    Search s;
    EXPECT_EQ(SearchLasVegasHotel(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "www.lasvegashotel.test");
    EXPECT_EQ(requests[0].target, "/reslvhs.php3");
    EXPECT_EQ(requests[0].body, "amonth=03&aday=14&ayear=2009&nights=02");
    EXPECT_EQ(requests[1].target, "/strip.php3");
    // The area's form gets the same padded dates as the first post, but with the year in front.
    EXPECT_EQ(requests[1].body, "ayear=2009&amonth=03&aday=14&nights=02");
    EXPECT_EQ(requests[2].target, "/reslvhs1.php3");

    // The first page has no hotels and reports just that it is done. The last page, the reply of
    // the reservation script, does the same.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE, WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 2u);
    // The preferred kind of form goes first: the ressys1 form after them is not read.
    const HOTEL_ROOM_INFO& ballys = *s.records[0];
    // The apostrophe is dropped, the entity is decoded and the part in parentheses is cut off.
    EXPECT_EQ(ballys.szHotelName, "Ballys Casino & Resort");
    EXPECT_EQ(ballys.pNightlyRates, (std::vector<double>{99, 1099}));
    // 10% of 99 + 1099 = 1198, with no surcharge for this hotel. The third amount shown equals
    // that sum and is not taken as a night.
    EXPECT_DOUBLE_EQ(ballys.dTaxes, 119.8);
    EXPECT_EQ(ballys.BookingKind, 1);
    // The form's action becomes absolute and its target is removed. The name, the shown amounts
    // and the submit button are left out, while the hidden fields stay as they were, commas
    // included.
    EXPECT_EQ(ballys.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<FORM ACTION=\"http://www.lasvegashotel.test/reslvhs1.php3\" METHOD=\"POST\" ><INPUT TYPE=\"hidden\" "
              "NAME=\"h\" VALUE=\"1\">\n<table><tr>"
              "<INPUT TYPE=\"hidden\" NAME=\"rate1\" VALUE=\"99.00\"><INPUT TYPE=\"hidden\" NAME=\"rate2\" "
              "VALUE=\"1,099.00\"><INPUT TYPE=\"hidden\" NAME=\"rate3\" VALUE=\"1,198.00\"></FORM>\n"
              "\n<CENTER><BR><BR><BR><H2>Contacting reservation system...<BR><BR>Please wait...</H2></CENTER>\n"
              "</BODY>\n</HTML>");
    // Two amounts for two nights: no total, not priced. The next Golden Nugget pays 2% in Las Vegas.
    EXPECT_EQ(s.records[1]->szHotelName, "Golden Nugget");
    EXPECT_DOUBLE_EQ(s.records[1]->dTaxes, 24);
}

// The strip links to downtown and downtown back to the strip. The three requests are the date post
// and one for each area. The hotel forms post to reslv1.php3, which does not begin like the date
// form's script, so no further date post follows.
TEST(LasVegasHotel, AreasThatLeadBackToEachOtherEndTheSearch) {
    rf::test::FakeSite site;
    site.Serve("/reslvhs.php3", "<html>" + AreaForm("strip.php3") + "</html>");
    site.Serve("/strip.php3", "<html>" + HotelForm("reslv1.php3", "1", "A", {"99.00", "99.00", "198.00"}) +
                                  AreaForm("downtown.php3") + "</html>");
    site.Serve("/downtown.php3", "<html>" + HotelForm("reslv1.php3", "2", "B", {"99.00", "99.00", "198.00"}) +
                                     AreaForm("strip.php3") + "</html>");
    Search s;
    EXPECT_EQ(SearchLasVegasHotel(&s.ctx), 2);
    EXPECT_EQ(site.RequestCount(), 3u);  // the strip's page is not asked for again
}

// Each form is served as the whole first page, so hotels are read there without an area in
// between. For two nights a third amount must be present, but it need not be a number or equal the
// sum: "x" and "1" both pass. A fourth amount is ignored.
TEST(LasVegasHotel, NamesSurchargesAndThePostingRule) {
    struct Case {
        const char* what;
        std::string form;
        int location;
        const char* name;  // nullptr: not posted
        double taxes;
    } cases[] = {
        {"Golden Nugget elsewhere", HotelForm("reslv1.php3", "1", "Golden Nugget", {"100.00", "100.00", "200.00"}), 2,
         "Golden Nugget", 20},
        {"the site's other names", HotelForm("reslv1.php3", "1", "Four Queens Downtown", {"100.00", "100.00", "x"}), 1,
         "Four Queens", 24},
        {"New Frontier", HotelForm("ressys1s.php3", "1", "New Frontier  (Tower) x", {"100.00", "100.00", "1"}), 2,
         "Frontier", 20},
        {"a night of 5.00", HotelForm("reslv1.php3", "1", "A", {"5.00", "100.00", "105.00"}), 1, nullptr, 0},
        {"5.01", HotelForm("reslv1.php3", "1", "A", {"5.01", "100.00", "105.01"}), 1, "A", 10.501},
        {"too many amounts", HotelForm("reslv1.php3", "1", "A", {"100.00", "100.00", "200.00", "1.00"}), 1, "A", 20},
        {"no name", "<FORM ACTION=\"reslv1.php3\"><td >$100.00 $100.00 $200.00</FORM>", 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/reslvhs.php3", "<html>" + c.form + "</html>");
        Search s;
        s.ctx.nLocationID = c.location;
        EXPECT_EQ(SearchLasVegasHotel(&s.ctx), c.name ? 1 : 0) << c.what;
        s.Collect();
        // Cases with a null name post nothing and end here, before the name is compared.
        if (s.records.empty()) continue;
        EXPECT_EQ(s.records[0]->szHotelName, c.name) << c.what;
        EXPECT_NEAR(s.records[0]->dTaxes, c.taxes, 1e-9) << c.what;
    }
}
