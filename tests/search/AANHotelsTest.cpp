// The AANHotels engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "tests/harness/EngineHarness.h"

// Plays the site's transaction from memory and checks what the search makes of it. The steps share
// one address: a GET gives the transaction id, then posts ask for the hotel list, the adults page
// and the quote, each told apart by the PageType that opens its body. Serve answers them in one
// handler, and Search prepares a two-night stay in location 1 with a 10% tax rate. The tests
// follow the name posted for each hotel and the taxes, which come from the site's quote or,
// failing that, from the rate.
int SearchAANHotels(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kCgi[] = "/bin/webcgi.exe?agentid=417";
constexpr char kName[] = "<font face=\"Arial,Helvetica\" color=\"#000000\" size=-1><b>";

// The hidden values carry the hotel's key, so a later post can be traced to its form: H1 must come
// back as HotelParam=H1 and CompInvParam=INVH1. The submit button is there to be cut out of the
// booking page.
std::string QuoteForm(const std::string& hotel) {
    return "<form method=\"post\" action=\"/bin/webcgi.exe?agentid=417\"><input type=\"hidden\" name=\"PageType\" "
           "value=\"Adult\"><input type=\"hidden\" name=\"HotelParam\" value=\"" + hotel +
           "\"><input type=\"hidden\" name=\"CompInvParam\" value=\"INV" + hotel +
           "\"><table><tr><td><input type=\"submit\" value=\"Get a quote\"></td></tr></table></form>";
}

// A hotel block: its name, street, an amount a night, then its forms.
std::string Hotel(const std::string& name, std::initializer_list<const char*> amounts, const std::string& forms) {
    // The dash before the street and the non-breaking space after it must be gone from the record,
    // where the street reads 1 MAIN ST and 2ND.
    std::string b = "<tr><td>" + std::string(kName) + name + "</b></font><font size=-1> - 1 MAIN ST &amp; 2ND&nbsp;</font></td>";
    for (const char* a : amounts) b += "<td>$" + std::string(a) + "</td>";
    return b + "<td>" + forms + "</td></tr>\n";
}

std::string Quote(const std::string& subTotal, const std::string& tax) {
    return "<html><table><tr><td>Sub Total</td><td>" + subTotal + "</td></tr><tr><td>Tax</td><td>" + tax +
           "</td></tr></table></html>";
}

// The site's answers by page type.
void Serve(rf::test::FakeSite& site, const std::string& hotels, const std::string& quote = Quote("$200.00", "$20.00")) {
    // The strings are captured by copy, because the handler runs after this function has returned
    // and its reference parameters may then refer to temporaries that are gone.
    site.ServeWith(kCgi, [=](const rf::test::FakeRequest& r) -> std::string {
        if (r.method == "GET") return "<html><input type=\"hidden\" name=\"TransID\" value=\"T77\"></html>";
        if (r.body.rfind("PageType=Hotel", 0) == 0) return "<html><table>\n" + hotels + "</table></html>";
        if (r.body.rfind("PageType=Adult", 0) == 0) return "<html>adults</html>";
        // Any other post counts as the quote step.
        return quote;
    });
}

struct Search : rf::test::EngineRun {
    Search() : EngineRun("AANHotels", 9) {
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.szSearchKey = "LAS";
        // Selects the Las Vegas name table; the name test overrides it for other locations.
        ctx.nLocationID = 1;
    }
};

}  // namespace

TEST(AANHotels, TheTransactionsStepsExactRecords) {
    rf::test::FakeSite site;
    Serve(site, Hotel("RIO ALL SUITE HOTEL &amp; CASINO DELUXE", {"90.00", "100.00"},
                      "<form action=\"/bin/info.exe\"><input name=\"h\" value=\"1\"></form>" + QuoteForm("H1")) +
                    Hotel("FOUR QUEENS HOTEL & CASINO", {"80.00", "80.00"}, "no forms"));
    Search s;
    EXPECT_EQ(SearchAANHotels(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    // One GET and three posts. The second hotel has no quote form, so it adds no request.
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.host, "www.aanhotels.test");
        EXPECT_EQ(r.target, kCgi);
    }
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body,
              "PageType=Hotel&TransID=T77&HotelPref=&IataNo=&CityParam=LAS&MonthParam=03&DayParam=14&YearParam=2009"
              "&NightsParam=2&RoomsParam=1&Submit1=         Show Available Hotels        ");
    EXPECT_EQ(requests[2].body, "PageType=Adult&TransID=T77&HotelParam=H1&CompInvParam=INVH1&IataNo=");
    EXPECT_EQ(requests[3].body, "PageType=Quote&TransID=T77&IataNo=&Ad1Param=2");

    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
    ASSERT_EQ(s.records.size(), 2u);
    // The Las Vegas name table; the site's quote: its tax and its sub total less ours.
    const HOTEL_ROOM_INFO& rio = *s.records[0];
    EXPECT_EQ(rio.szHotelName, "RIO SUITES HOTEL");
    EXPECT_EQ(rio.pNightlyRates, (std::vector<double>{90, 100}));
    EXPECT_DOUBLE_EQ(rio.dSubtotal, 190);
    // The site's sub total is 200 against our 190, so its quote gives 20 of tax plus 10 of
    // difference, which makes 30 and a total of 220.
    EXPECT_DOUBLE_EQ(rio.dTaxes, 30);
    EXPECT_DOUBLE_EQ(rio.dTotal, 220);
    EXPECT_TRUE(rio.szStreet.empty());  // read in alias mode only
    EXPECT_EQ(rio.BookingKind, 1);
    // The second form: the first asks for no adults.
    EXPECT_EQ(rio.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<form method=\"post\" action=\"http://www.aanhotels.test/bin/webcgi.exe?agentid=417\"><input "
              "type=\"hidden\" name=\"PageType\" value=\"Adult\"><input type=\"hidden\" name=\"HotelParam\" "
              "value=\"H1\"><input type=\"hidden\" name=\"CompInvParam\" value=\"INVH1\"><table><tr><td></table></form>"
              "</FORM>\n"
              "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>AANHotels</u></b> website to "
              "complete your reservation.<BR><BR>Please wait...</font></CENTER>\n</BODY>\n</HTML>");

    // Without a quote form: the tax rate and the hotel's 2% in Las Vegas, no booking page.
    const HOTEL_ROOM_INFO& queens = *s.records[1];
    EXPECT_EQ(queens.szHotelName, "FOUR QUEENS HOTEL & CASINO");
    // Two nights of 80 make 160: the 10% rate gives 16 and the hotel's 2% another 3.20.
    EXPECT_DOUBLE_EQ(queens.dTaxes, 19.2);
    // The booking page is built from the hotel's form, so without a form there is none.
    EXPECT_TRUE(queens.pszBooking.empty());
}

TEST(AANHotels, NameTablesByLocation) {
    struct Case {
        int location;
        // The name as the site writes it and the name expected in the record. The RIO name is
        // listed under locations 1 and 2 to show that a table applies to its own location only.
        const char* site, *posted;
    } cases[] = {
        {1, "RIO ALL SUITE HOTEL &amp; CASINO DELUXE", "RIO SUITES HOTEL"},
        {1, "MANDALAY BAY RESORT & CASINO TOWER", "MANDALAY BAY RESORT  & CASINO"},
        {1, "BOARDWALK CASINO STD ROOM  (STUDIO)", "BOARDWALK CASINO"},
        {2, "RIO ALL SUITE HOTEL & CASINO DELUXE", "RIO ALL SUITE HOTEL & CASINO DELUXE"},
        {4, "ATLANTIS HOTEL (CONCIERGE)", "ATLANTIS HOTEL"},
        {4, "PEPPERMILL TOWER", "PEPPERMILL LODGE"},
        {5, "SUNDANCE MAIN (King Bed)", "SUNDANCE"},
        {16, "HOTEL LA JOLLA OCEAN VIEW", "HOTEL LA JOLLA"},
        {17, "DOLPHIN COVE (2 Bedroom)", "DOLPHIN COVE"},
        {17, "dolphin cove (2 Bedroom)", "dolphin cove (2 Bedroom)"},  // the tables match exactly
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        Serve(site, Hotel(c.site, {"90.00", "100.00"}, ""));
        Search s;
        s.ctx.nLocationID = c.location;
        EXPECT_EQ(SearchAANHotels(&s.ctx), 1) << c.site;
        s.Collect();
        ASSERT_EQ(s.records.size(), 1u) << c.site;
        EXPECT_EQ(s.records[0]->szHotelName, c.posted) << c.site;
    }
}

TEST(AANHotels, QuotesFallbacksAndThePostingRule) {
    struct Case {
        const char* what;
        std::string hotels, quote;
        // From a quote the taxes are its tax plus its sub total less our nights: 1 + (110.01 -
        // 105.01) = 6. A missing part counts as nothing, so 15 of tax alone gives 15, and a sub
        // total of 210 against 200 gives 10. With no quote the 10% rate on 200 gives 20, and LADY
        // LUCK adds 1% of its own for 22.
        double taxes;  // -1: not posted
    } cases[] = {
        {"a night of 5.00", Hotel("A", {"5.00", "100.00"}, QuoteForm("1")), Quote("$1.00", "$1.00"), -1},
        {"5.01", Hotel("A", {"5.01", "100.00"}, QuoteForm("1")), Quote("$110.01", "$1.00"), 6},
        {"no sub total", Hotel("A", {"100.00", "100.00"}, QuoteForm("1")), "<td>Tax</td><td>$15.00<", 15},
        {"no tax amount", Hotel("A", {"100.00", "100.00"}, QuoteForm("1")), Quote("$210.00", "none"), 10},
        {"a night short", Hotel("A", {"100.00"}, QuoteForm("1")), Quote("$200.00", "$20.00"), -1},
        {"a form without its end", Hotel("A", {"100.00", "100.00"}, "<form Adult>"), "", 20},
        {"LADY LUCK in any letters", Hotel("Lady Luck Hotel & Casino", {"100.00", "100.00"}, ""), "", 22},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        Serve(site, c.hotels, c.quote);
        Search s;
        EXPECT_EQ(SearchAANHotels(&s.ctx), c.taxes < 0 ? 0 : 1) << c.what;
        s.Collect();
        // A case that is not posted has no record to look at; a record missing by mistake has
        // already failed the count above.
        if (s.records.empty()) continue;
        // A tolerance is needed because sums such as 110.01 - 105.01 are not exact in binary.
        EXPECT_NEAR(s.records[0]->dTaxes, c.taxes, 1e-9) << c.what;
    }
}

TEST(AANHotels, WithoutATransactionNothingIsAsked) {
    rf::test::FakeSite site;
    site.Serve(kCgi, "<html>The reservation system is closed.</html>");
    Search s;
    EXPECT_EQ(SearchAANHotels(&s.ctx), 0);
    // The page has no TransID, which the later posts must carry, so the search stops after the
    // first GET.
    EXPECT_EQ(site.RequestCount(), 1u);
}

TEST(AANHotels, AFailedQuoteFallsBackToTheTaxRate) {
    rf::test::FakeSite site;
    const std::string transaction = "TransID\" value=\"T1\"";
    const std::string hotels = "<html>" + Hotel("PLAZA HOTEL & CASINO", {"100.00", "100.00"}, QuoteForm("1")) + "</html>";
    const std::string adults = "<html>adults</html>";
    // Serve always returns a text, so a step that fails needs this responder, where a null pointer
    // means no answer. It hands out pointers, so the replies are named strings that live until the
    // test ends.
    site.SetResponder([&](const rf::test::FakeRequest& r) -> const std::string* {
        if (r.method == "GET") return &transaction;
        if (r.body.rfind("PageType=Hotel", 0) == 0) return &hotels;
        if (r.body.rfind("PageType=Adult", 0) == 0) return &adults;
        return nullptr;  // the quote does not come
    });
    Search s;
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchAANHotels(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    // 10% of 200 is 20, and 2% adds 4.
    EXPECT_DOUBLE_EQ(s.records[0]->dTaxes, 24);  // the tax rate and the Plaza's 2%
    // The booking page depends on the hotel's form, not on the quote, so it is there even though
    // the quote failed.
    EXPECT_FALSE(s.records[0]->pszBooking.empty());
    EXPECT_EQ(s.records[0]->szStreet, "1 MAIN ST and 2ND");
}
