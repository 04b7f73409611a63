// The DestinationLasVegas engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "tests/harness/EngineHarness.h"

// Checks how the DestinationLasVegas engine turns one page of hotel forms into room records,
// messages and a booking page that submits itself. Form builds a hotel's form, a FakeSite answers
// the single POST with it, and Search holds the request's settings. The first test compares
// complete results; the second removes or alters one piece of a form at a time to show which
// pieces a record depends on. Records and message ids are read only after Collect.
int SearchDestinationLasVegas(SiteSearchContext* ctx);

using namespace rf;

namespace {

// One hotel's form: its name, a line per night ("<price>" or "<price> + $<fee>"), the site's tax.
std::string Form(const std::string& id, const std::string& name, std::initializer_list<const char*> nights,
                 const char* tax, const char* callStatus = "") {
    // The form's action is relative and carries the hotel's id, which lets the test see the engine
    // make it absolute for the booking page.
    std::string f = "<form name=\"Form" + id + "\" method=\"post\" action=\"check_outcc.asp?hotel=" + id +
                    "\" target=\"main\">\n<input type=\"hidden\" name=\"stay\" value=\"S1\">\n"
                    "<p align=\"center\"><font FACE=\"Verdana, Arial, Helvetica\" SIZE=\"4\" color=\"#000000\">" +
                    name + "</font></p>\n<input type=\"hidden\" name=\"ID\" value=\"" + id +
                    "\">\n<p>Rates Subject to Availability.</p>\n<table>\n";
    // The dollar sign is added here, so a night is passed without it, while a fee inside the same
    // text brings its own.
    for (const char* n : nights) f += "<tr><td>1 Room(s) = $" + std::string(n) + " per night</td></tr>\n";
    // The room total of 1.00 matches no hotel's nights, so a record that used it would stand out.
    // The tax is the second dollar amount after the table. The price field is the id with two
    // zeros, 700 for hotel 7.
    f += "</table>\n<p>Room total $1.00<br>Tax $" + std::string(tax) + "</p>\n<input type=\"hidden\" name=\"Price\" value=\"" +
         id + "00\">\n<input type=\"hidden\" name=\"callstatus\" value=\"" + callStatus + "\">\n</form>\n";
    return f;
}

// The rate of 0.1 would put 121.30 of tax on the first hotel's 1213, so any use of it shows
// against the expected 25.95.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("DestinationLasVegas", 12) {
        ctx.dTaxRate = 0.1;  // not used by this site
        ctx.szCountry = "USA";
        ctx.nBeds = 1;
    }
};

}  // namespace

TEST(DestinationLasVegas, OneFormPerHotelExactRecords) {
    rf::test::FakeSite site;
    site.Serve("/hotels.asp?",
               "<html><body>\n" + Form("7", "Casaers Palace - Tower &amp; Spa", {"99.00 + $15 (Extra Person Fee)", "1,099.00"}, "20.00") +
                   Form("8", "Golden Palm Inn", {"80.00", "80.00"}, "19.20", "Call for rates") +
                   Form("9", "Neon Canyon Emerald Tower Hotel", {"70.00", "75.00"}, "no tax") + "</body></html>\n");
    Search s;
    // Three forms are served but two are counted, because the hotel with a call status is not
    // posted.
    EXPECT_EQ(SearchDestinationLasVegas(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "www.destinationlasvegas.test");
    EXPECT_EQ(requests[0].target, "/hotels.asp?");
    // Month, day and nights are padded to two digits.
    EXPECT_EQ(requests[0].body,
              "RESMO=03&RESDAY=14&RESYEAR=2009&Nights=02&rooms=1&people=2&children=0&age=&beds=1&smoking=NonSmoking");

    // The page-done message closes the sequence, after the last rate.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& palace = *s.records[0];
    // Three changes to the listed name: the misspelled Casaers is corrected, the tower part is
    // dropped and the entity is decoded to a plain ampersand.
    EXPECT_EQ(palace.szHotelName, "Caesars Palace & Spa");
    // The extra-person fee: the 2 bytes after the last "$" before the note that follows the night.
    EXPECT_EQ(palace.pNightlyRates, (std::vector<double>{114, 1099}));
    EXPECT_DOUBLE_EQ(palace.dSubtotal, 1213);
    // The booking fee is 5.95, so 20.00 + 5.95 = 25.95, and 1213 + 25.95 gives the total of
    // 1238.95.
    EXPECT_DOUBLE_EQ(palace.dTaxes, 25.95);  // the site's 20.00 and the booking fee
    EXPECT_DOUBLE_EQ(palace.dTotal, 1238.95);
    EXPECT_EQ(palace.BookingKind, 1);
    // Only the form tag and its hidden fields are carried over; the name, rates and tax lines are
    // not. The action gains the site's host, since the page is opened outside the site, and the
    // target attribute is gone.
    EXPECT_EQ(palace.pszBooking,
              "<HTML>\n<BODY OnLoad=\"window.name='main'; document.forms[0].submit()\">\n\n"
              "<form name=\"Form7\" method=\"post\" action=\"http://www.destinationlasvegas.test/check_outcc.asp?hotel=7\">\n"
              "<input type=\"hidden\" name=\"stay\" value=\"S1\">\n"
              "<input type=\"hidden\" name=\"ID\" value=\"7\">"
              "<input type=\"hidden\" name=\"Price\" value=\"700\">"
              "\n<input type=\"hidden\" name=\"callstatus\" value=\"\">"
              "\n<CENTER><BR><BR><BR><H2>Contacting reservation system...<BR><BR>Please wait...</H2></CENTER>\n"
              "</BODY>\n</HTML>");

    // The telephone-only hotel is passed over; a tax line without an amount leaves the booking fee.
    const HOTEL_ROOM_INFO& canyon = *s.records[1];
    // Removing the tower's name leaves the spaces on both sides of it, hence the double space.
    EXPECT_EQ(canyon.szHotelName, "Neon Canyon  Hotel");
    EXPECT_DOUBLE_EQ(canyon.dTaxes, 5.95);
    // 70 + 75 + 5.95 = 150.95.
    EXPECT_DOUBLE_EQ(canyon.dTotal, 150.95);
}

TEST(DestinationLasVegas, NightsTaxesAndTheBookingPageNeedTheirLines) {
    // Each case gives the expected count, taxes and whether a booking page is made. A night must
    // be above 5.00, and the name, the rates line and a price for both nights are needed for a
    // record. A missing price field costs only the booking page: the room is still posted, with
    // 2.00 + 5.95 = 7.95 in taxes.
    struct Case {
        const char* what;
        std::string page;
        int posted;
        double taxes;
        bool booking;
    } cases[] = {
        {"a night of 5.00", Form("1", "A", {"5.00", "80.00"}, "1.00"), 0, 0, false},
        {"5.01", Form("1", "A", {"5.01", "80.00"}, "1.00"), 1, 6.95, true},
        {"a missing night line", Form("1", "A", {"80.00"}, "1.00"), 0, 0, false},
        {"no price field", "<form name=\"Form1\"><p align=\"center\"><font FACE=\"Verdana, Arial, Helvetica\" SIZE=\"4\" "
                           "color=\"#000000\">A</font>Rates Subject to Availability. 1 Room(s) = $80.00 x 1 Room(s) = "
                           "$80.00 x</table>$ $2.00<", 1, 7.95, false},
        {"no rates line", "<form name=\"Form1\"><font FACE=\"Verdana, Arial, Helvetica\" SIZE=\"4\" color=\"#000000\">A"
                          "</font> 1 Room(s) = $80.00 x 1 Room(s) = $80.00 x", 0, 0, false},
        {"no name", "<form name=\"Form1\">Rates Subject to Availability. 1 Room(s) = $80.00 x", 0, 0, false},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve("/hotels.asp?", "<html>" + c.page + "</html>");
        Search s;
        EXPECT_EQ(SearchDestinationLasVegas(&s.ctx), c.posted) << c.what;
        s.Collect();
        // Cases that post nothing have no first record to read, so the remaining checks are
        // skipped.
        if (s.records.empty()) continue;
        // Compared with a tolerance because the fee is added in floating point, as in 1.00 + 5.95.
        EXPECT_NEAR(s.records[0]->dTaxes, c.taxes, 1e-9) << c.what;
        EXPECT_EQ(s.records[0]->pszBooking.empty(), !c.booking) << c.what;
    }
}
