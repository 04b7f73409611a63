// The Silver Legacy engine (the " Direct" site's key "SilverLegacy") on hand-written pages of the
// hotel's reservation site.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/ConfFile.h"
#include "foundation/TextUtil.h"
#include "search/engines/DirectHotels.h"
#include "tests/harness/EngineHarness.h"

using namespace rf;

namespace {

// Runs SearchSilverLegacy through its two requests: a GET of kEntry that returns a form, then a
// POST to the form's action whose reply lists the offers. Serve sets up both replies, kForm and
// Offer supply their HTML, and Search holds the stay. The form's fields go into the postback ahead
// of the stay's own, and both sets return in the booking page of each offer. Tests call Collect
// before they read records. The agency code inside kEntry can be replaced through the settings.
constexpr char kEntry[] = "/cgi-bin/lansaweb?procfun+rn+resnet+res+funcparms+UP(A2560):;qhvtnar;?";
// A path without a host: the engine posts to it on the reservation host and writes the full https
// address into the booking page.
constexpr char kAction[] = "/cgi-bin/lansaweb?webevent+L01+RESNET";

// The oddities are deliberate test input. "_PROC ESS" must come out as _PROCESS and "RES&amp;NET"
// as RESNET, tags and attributes come in both letter cases, and _SID stands before _LANG here but
// after it in the expected postback.
const std::string kForm = std::string("<FORM METHOD=\"POST\" ACTION=\"") + kAction +
                          "\">\n<input name=\"_PROC ESS\" value=\"RES&amp;NET\">\n<INPUT NAME=\"_SID\" VALUE=\"S1\">\n"
                          "<input name=\"_LANG\" value=\"ENG\"></FORM>";

// The room stands in a font of size 2 and its amounts after the "Rates" heading in a font of size
// 4. Amounts without that second part are not an offer.
std::string Offer(const std::string& room, std::initializer_list<const char*> nights) {
    std::string o = "<font size=\"2\"> " + room + "</font><font size =\"4\">\t<b>Rates</b>";
    for (const char* n : nights) o += " $" + std::string(n) + "<br>";
    return o + "</font>\n";
}

// By default 14 March 2009, three nights and two adults, so an offer needs three amounts.
struct Search : rf::test::EngineRun {
    explicit Search(int nights = 3) : EngineRun(" Direct", 22, rf::test::TestStay{2009, 3, 14, nights, 2}) {
        setenv("TZ", "America/Los_Angeles", 1);
        // Makes the C library take up the changed TZ at once.
        tzset();
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        // One bed asks for the king room; the cases with 2 and 0 beds below both get two queens.
        ctx.nBeds = 1;
        ctx.nChildren = 0;
    }
};

void Serve(rf::test::FakeSite& site, const std::string& form, const std::string& offers) {
    site.Serve(kEntry, form);
    site.Serve(kAction, offers);
}

}  // namespace

TEST(SilverLegacy, FormCopiedIntoThePostbackExactRecords) {
    rf::test::FakeSite site;
    // The second offer mixes "1,049.00" with amounts that have no decimals; both forms must be
    // read.
    Serve(site, kForm, "<TABLE>" + Offer("Deluxe", {"89.00", "89.00", "109.00"}) + Offer("Suite", {"1,049.00", "199", "199"}));
    Search s;
    EXPECT_EQ(SearchSilverLegacy(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& q : requests) {
        EXPECT_EQ(q.host, "reservations.silverlegacy.test");
        EXPECT_EQ(q.port, 443);
        EXPECT_TRUE(q.secure);
        EXPECT_TRUE(q.useCookies);
    }
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, kEntry);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, kAction);
    // Nights, adults and children are sent as two digits each, so 3 becomes 03. The month goes as
    // year and English name, apart from the day.
    EXPECT_EQ(requests[1].body, "_PROCESS=RESNET&_LANG=ENG&_SID=S1&LRESYRMTH=2009+March&LRESDDX=14&LRESNNC=03"
                                "&LRESNAC=02&LRESNCC=00&LWRK_ROOM=1+King+Bed+-+Non+Smoking");

    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& deluxe = *s.records[0];
    EXPECT_EQ(deluxe.szHotelName, "Silver Legacy");
    // The state is filled in although the served pages give no address; the street stays empty.
    EXPECT_EQ(deluxe.szState, "NV");
    EXPECT_EQ(deluxe.szCountry, "USA");
    EXPECT_EQ(deluxe.szStreet, "");
    EXPECT_EQ(deluxe.szRoomType, "");  // room names are not kept
    EXPECT_EQ(deluxe.pNightlyRates, (std::vector<double>{89.0, 89.0, 109.0}));
    EXPECT_DOUBLE_EQ(deluxe.dSubtotal, 287.0);
    // 89 + 89 + 109 = 287, and a tenth of that is 28.7.
    EXPECT_DOUBLE_EQ(deluxe.dTaxes, 28.7);
    EXPECT_DOUBLE_EQ(deluxe.dTotal, 315.7);
    EXPECT_EQ(deluxe.BookingKind, 1);
    // The action has its host in front, because a page opened outside the site could not resolve
    // the bare path. The fields keep the order of the postback.
    EXPECT_EQ(deluxe.pszBooking,
              std::string("<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
                          "<form action=\"https://reservations.silverlegacy.test") + kAction + "\" method=\"post\">\r\n"
              "<input type=\"hidden\" name=\"_PROCESS\" value=\"RESNET\">\r\n"
              "<input type=\"hidden\" name=\"_LANG\" value=\"ENG\">\r\n"
              "<input type=\"hidden\" name=\"_SID\" value=\"S1\">\r\n"
              "<input type=\"hidden\" name=\"LRESYRMTH\" value=\"2009+March\">\r\n"
              "<input type=\"hidden\" name=\"LRESDDX\" value=\"14\">\r\n"
              "<input type=\"hidden\" name=\"LRESNNC\" value=\"03\">\r\n"
              "<input type=\"hidden\" name=\"LRESNAC\" value=\"02\">\r\n"
              "<input type=\"hidden\" name=\"LRESNCC\" value=\"00\">\r\n"
              "<input type=\"hidden\" name=\"LWRK_ROOM\" value=\"1 King Bed - Non Smoking\">\r\n</form>\r\n"
              "\r\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>Silver Legacy</u></b> "
              "website to complete your reservation.<BR><BR>Please wait...</font></CENTER>\n</BODY>\n</HTML>");
    EXPECT_EQ(s.records[1]->pNightlyRates, (std::vector<double>{1049.0, 199.0, 199.0}));
    // Unlike the engines that read result pages, this one posts no WM_SITE_PAGE_DONE.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE}));
}

TEST(SilverLegacy, AdultsBedsAndTheRuleAtItsEdge) {
    struct Case {
        // Each adult above two adds 10 to every night: four adults turn 5.00 into 25.00, three
        // turn it into 15.00.
        int adults, beds, children;
        const char* room;
        std::vector<double> nights;
    };
    // Four adults: every amount raised by 20; a night of 5.00 fails the rule unless raised.
    const Case cases[] = {
        {4, 2, 1, "LRESNAC=04&LRESNCC=01&LWRK_ROOM=2+Queen+Beds+-+Non+Smoking", {25.0, 25.5, 110.0}},
        {3, 0, 0, "LRESNAC=03&LRESNCC=00&LWRK_ROOM=2+Queen+Beds+-+Non+Smoking", {15.0, 15.5, 100.0}},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        // With two adults the 5.00 would sink this offer. That it is posted shows that the raise
        // comes before the price rule.
        Serve(site, kForm, Offer("A", {"5.00", "5.50", "90"}));
        Search s;
        s.ctx.nAdults = c.adults;
        s.ctx.nBeds = c.beds;
        s.ctx.nChildren = c.children;
        EXPECT_EQ(SearchSilverLegacy(&s.ctx), 1);
        s.Collect();
        EXPECT_NE(site.Requests()[1].body.find(c.room), std::string::npos) << c.adults;
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0]->pNightlyRates, c.nights);
    }
    rf::test::FakeSite site;
    // Only Edge passes. Five has a night of exactly 5.00, Short has two amounts for three nights,
    // NoDigits has a night without a number, and the fourth lacks the rates heading.
    Serve(site, kForm, Offer("Five", {"5.00", "90", "90"}) + Offer("Short", {"90", "90"}) + Offer("NoDigits", {"90", "x", "90"}) +
                           "<font size=\"2\"> NoAmountsMark $90< $90< $90<" + Offer("Edge", {"5.01", "90", "90"}));
    Search s;
    EXPECT_EQ(SearchSilverLegacy(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->pNightlyRates[0], 5.01);
}

TEST(SilverLegacy, FailuresAndCancel) {
    {  // no form on the first page: no second request
        rf::test::FakeSite site;
        // The offers are served too, so only the missing form can keep them from being found.
        Serve(site, "<HTML>Please sign in</HTML>", Offer("A", {"90", "90", "90"}));
        Search s;
        EXPECT_EQ(SearchSilverLegacy(&s.ctx), 0);
        EXPECT_EQ(site.RequestCount(), 1u);
    }
    {  // the postback fails
        rf::test::FakeSite site;
        site.Serve(kEntry, kForm);
        Search s;
        EXPECT_EQ(SearchSilverLegacy(&s.ctx), 0);
        // One request for the form and three tries of the postback.
        EXPECT_EQ(site.RequestCount(), 1u + 3u);
    }
    {  // the agency code is a setting; cancelled after the first page: no postback
        rf::test::FakeSite site;
        site.Serve("/cgi-bin/lansaweb?procfun+rn+resnet+res+funcparms+UP(A2560):;zyxwvut;?", kForm);
        Search s;
        Settings().Set("SilverLegacy.AgencyCode", "zyxwvut");
        // The flag is set during the first request. The form that comes back is whole, so it is
        // the flag that stops the postback.
        site.onRequest = [&](const rf::test::FakeRequest&) { s.ctx.bCancel = 1; };
        EXPECT_EQ(SearchSilverLegacy(&s.ctx), 0);
        EXPECT_EQ(site.RequestCount(), 1u);
    }
}

TEST(SilverLegacy, SiteValuesAreEscapedInTheBookingForm) {
    rf::test::FakeSite site;
    // The action ends at its closing quote, so "&x=<b>" belongs to it, and the field's value holds
    // an apostrophe and a tag.
    const std::string form = std::string("ACTION=\"") + kAction + "&x=<b>\">" + "<input name=\"a\" value=\"1'><script>\">";
    site.Serve(kEntry, form);
    // Served under the plain action, which also answers the longer address that the engine posts
    // to.
    site.Serve(kAction, Offer("A", {"90", "90", "90"}));
    Search s;
    EXPECT_EQ(SearchSilverLegacy(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    const std::string& page = s.records[0]->pszBooking;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    // The apostrophe is escaped along with the angle brackets, so the value cannot end its
    // attribute or open a tag.
    EXPECT_NE(page.find("name=\"a\" value=\"1&#39;&gt;&lt;script&gt;\""), std::string::npos) << page;
    EXPECT_NE(page.find("webevent+L01+RESNET&amp;x=&lt;b&gt;\" method"), std::string::npos) << page;
    // Searching backwards from position 0 can match only at the start, so this checks how the body
    // begins. Escaping is for the booking page alone.
    EXPECT_EQ(site.Requests()[1].body.rfind("a=1'><script>&LRESYRMTH", 0), 0u);  // the site gets its own bytes
}

TEST(SilverLegacyBadInput, DamagedPages) {
    const std::string full = Offer("A", {"60", "61", "62"}) + Offer("B", {"70", "71", "72"});
    for (std::size_t n = 0; n < full.size(); n += 4) {
        // Each cut runs twice: a cut form may stop the engine before the offers, while the whole
        // form takes it on to the cut offers page. substr throws when n lies past the end, so
        // kForm must stay at least as long as full.
        for (const std::string& form : {kForm.substr(0, n), kForm}) {
            rf::test::FakeSite site;
            Serve(site, form, full.substr(0, n));
            Search s;
            const int count = SearchSilverLegacy(&s.ctx);
            // The number of whole offers left depends on the cut, so only the bounds are checked.
            EXPECT_GE(count, 0);
            EXPECT_LE(count, 2);
        }
    }
}

TEST(SilverLegacyBadInput, HugePagesInOnePass) {
    std::string offers, fields;
    int count = 0;
    for (; offers.size() < 4 * 1024 * 1024; ++count) offers += Offer("Room", {"60", "61", "62"});
    // If the search for each missing value ran on to the end of the page, 100000 inputs would take
    // quadratic time.
    for (int i = 0; i < 100000; ++i) fields += "<input name=\"f\" >";  // inputs without values
    rf::test::FakeSite site;
    Serve(site, kForm + fields, offers);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    // Every offer must be found, so the engine cannot meet the time limit by stopping early.
    EXPECT_EQ(SearchSilverLegacy(&s.ctx), count);
    // The limit covers both pages; the steady clock keeps changes of the system time out of the
    // measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
