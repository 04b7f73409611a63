// The TurboTrip engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Runs the TurboTrip engine on HTML pages built from small pieces: offers inside hotels, hotels
// inside a results page, and a link or form to a further page behind them. The engine reads the
// first page, may price an offer again by posting its form, posts what passes its rules, and
// follows further pages until none is left or one repeats. The tests check the requests, the
// records and the order of messages. Pages must be served and the context set before the call;
// quick search is on by default, which leaves out the second pricing.
int SearchTurboTrip(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Offers and addresses use this font with its size attribute, while a hotel's name is set in the
// same face without it.
constexpr char kFont[] = "<font face=\"arial,helvetica,sans-serif\" size=\"2\">";
// Wrapped in a link, this picture leads to the next net-rate page. On its own it leads nowhere,
// which the damaged pages check.
constexpr char kNetRateImage[] = "<img src=\"/images/clickhere4.gif\" BORDER=0 ALT=\"Book Other Travel Sources\">";

// One room offer: its form (posting to the site), the room's description and the night cells.
std::string Offer(const std::string& code, const std::string& description, std::initializer_list<const char*> nights,
                  bool netRate = false) {
    std::string o = "<TR><TD><FORM METHOD=\"POST\" ACTION=\"http://www.turbotrip.test/res/rfp/rate.detail\" "
                    "target=\"_top\">\n<input type=\"hidden\" name=\"p_room\" value=\"" + code +
                    "\">\n<input type=\"image\" src=\"/b.gif\">";
    // A net-rate page has the description in the same cell as the form's button; an ordinary page
    // gives it a cell and font of its own.
    if (netRate)
        o += description + "</TD>";
    else
        o += std::string("</TD><TD VALIGN=\"TOP\" ALIGN=LEFT>") + kFont + description + "</font></TD>";
    for (const char* n : nights)
        o += std::string("<TD BGCOLOR=\"#ffffff\" ALIGN=CENTER VALIGN=MIDDLE NOWRAP>") + kFont + n + "</font></TD>";
    // The price field comes after the night cells but still inside the form. That place matters:
    // the booking page carries it, while the request for details does not.
    return o + "<input type=\"hidden\" name=\"p_price\" value=\"" + code + "\"></FORM></TD></TR>\n";
}

// The cell colour is a parameter because pages write it in either case; the net-rate page below
// uses "#6699cc" and its hotel must still be found.
std::string Hotel(const std::string& name, const std::string& offers, const char* cell = "#6699CC") {
    return std::string("<TABLE><TR><TD><font face=\"arial,helvetica,sans-serif\"><B>") + name +
           "</B></font></TD></TR>\n<TR><TD ALIGN=LEFT BGCOLOR=\"" + cell + "\">" + kFont +
           "3570 Las Vegas Blvd S &amp; Flamingo<BR>\n Las Vegas, NV 89109</font></TD></TR>\n" + offers + "</TABLE>\n";
}

// What leads to a further page goes behind the end marker, after the last hotel.
std::string Results(const std::string& hotels, const std::string& after = "") {
    return "<HTML><BODY>\n" + hotels + "<!--PEGASUS SEARCH END-->\n" + after + "</BODY></HTML>\n";
}

// The value with a blank shows that form fields are encoded when posted: "las vegas" goes out as
// "las%20vegas".
constexpr char kFurtherForm[] =
    "<FORM method=\"post\" action=\"http://www.turbotrip.test/res/rfp/more.page\"><input type=\"hidden\" name=\"p_page\" "
    "value=\"2\"><input type=\"hidden\" name=\"p_what\" value=\"las vegas\">"
    "<input type=\"image\" src=\"http://www.turbotrip.test/images/clickhere4.gif\" border=0></form>";

// One cell a night, in the order of the stay. The line break before each td is part of the markup
// that the shorter hand-written detail replies below also keep.
std::string Detail(std::initializer_list<const char*> cells) {
    std::string d = "<table>";
    for (const char* c : cells) d += std::string("<tr>\n<td align=center>") + c + "</td></tr>";
    return d + "</table>";
}

// The debug switch is a global, so building a Search turns logging off; a test that wants the log
// must set it afterwards.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("TurboTrip", 24) {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.szSearchKey = "p_city=Las Vegas";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.bQuickSearch = 1;
        g_bDebugTravelSwitch = 0;
    }
};

}  // namespace

// A key with p_locale is posted as a form, one with c_country goes to the country search and a
// plain p_city to the city search. The form sends the date whole and padded, 03/14/2009, while the
// two GET addresses split it into month 3, day 14 and year 2009.
TEST(TurboTrip, TheSearchKeysShapeChoosesTheRequest) {
    struct Case {
        const char* key;
        const char* method;
        const char* target;
        const char* body;
    } cases[] = {
        {"p_locale=LAS&p_city=Las Vegas", "POST", "/res/rfp/rfqa2.csearch",
         "p_locale=LAS&p_city=Las%20Vegas&p_agent=39057&p_srchord=0&p_form=1&p_altdate=03/14/2009&p_nights=2&p_people=2"
         "&p_rooms=1&p_name=&p_chain=&p_ltaonly="},
        {"c_country=US&c_city=Las Vegas", "GET",
         "/res/rfp/idcpg_burst.propsrch?p_agent=39057&c_country=US&c_city=Las%20Vegas&n_month=3&n_day=14&n_year=2009"
         "&n_nights=2&n_rooms=1&n_people=2",
         ""},
        {"p_city=Las Vegas", "GET",
         "/res/rfp/citysrch.prosrch?p_agent=39057&p_city=Las%20Vegas&n_month=3&n_day=14&n_year=2009&n_nights=2"
         "&n_rooms=1&n_people=2",
         ""},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        Search s;
        s.ctx.szSearchKey = c.key;
        // No page is served, so the count is 0, but the fake site still records the request that
        // was tried.
        EXPECT_EQ(SearchTurboTrip(&s.ctx), 0);
        const auto requests = site.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].host, "www.turbotrip.test");
        EXPECT_EQ(requests[0].method, c.method) << c.key;
        EXPECT_EQ(requests[0].target, c.target) << c.key;
        EXPECT_EQ(requests[0].body, c.body) << c.key;
    }
}

TEST(TurboTrip, PagesOffersDetailsAndBookingExactRecords) {
    rf::test::FakeSite site;
    // The first page holds an offer that is posted and a senior rate that is refused because the
    // context does not ask for one. The further form leads on to the second page.
    site.Serve("/res/rfp/citysrch.prosrch",
               Results(Hotel("DESERT ROSE &amp; CASINO  ", Offer("K1", "Deluxe King", {"$100.00", "$1,100.00"}) +
                                                              Offer("SR", "Senior rate, king", {"$90", "$90"})),
                       kFurtherForm));
    // The further page: a net-rate page, whose hotels are priced as listed, with its own further link.
    site.Serve("/res/rfp/more.page",
               Results(Hotel("NET INN", Offer("N1", "Net room", {"80", "81"}, true), "#6699cc"),
                       std::string("<a href=\"http://www.turbotrip.test/res/rfp/net.page?p=3\">") + kNetRateImage + "</a>"));
    // A third page without hotels or a further link ends the chain.
    site.Serve("/res/rfp/net.page?p=3", Results(""));
    site.Serve("/res/rfp/rate.detail", Detail({"$110.00", "1,050.00 CAD"}));
    Search s;
    // With quick search off, the two-night offer is priced again through its details.
    s.ctx.bQuickSearch = 0;
    s.ctx.dCurrencyExchangeRate = 0.8;
    EXPECT_EQ(SearchTurboTrip(&s.ctx), 2);
    s.Collect();

    const auto requests = site.Requests();
    // The search, one detail request and two further pages make four. The net-rate offer gets no
    // detail request, although quick search is off.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].method, "POST");  // the first offer priced again through its form
    EXPECT_EQ(requests[1].target, "/res/rfp/rate.detail");
    // Only the field before the image button is sent; p_price, which stands after the night cells,
    // is left out.
    EXPECT_EQ(requests[1].body, "p_room=K1");
    EXPECT_EQ(requests[2].method, "POST");  // the further page's form
    EXPECT_EQ(requests[2].target, "/res/rfp/more.page");
    EXPECT_EQ(requests[2].body, "p_page=2&p_what=las%20vegas");
    EXPECT_EQ(requests[3].method, "GET");  // the net-rate page's link
    EXPECT_EQ(requests[3].target, "/res/rfp/net.page?p=3");

    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    EXPECT_EQ(rose.szHotelName, "DESERT ROSE & CASINO");
    // The same entity is treated in two ways: it becomes "&" in the hotel's name but "and" in the
    // street.
    EXPECT_EQ(rose.szStreet, "3570 Las Vegas Blvd S and Flamingo");
    EXPECT_EQ(rose.szCity, "Las Vegas");
    EXPECT_EQ(rose.szState, "NV");
    EXPECT_EQ(rose.szZip, "89109");
    EXPECT_EQ(rose.szCountry, "USA");
    // The details replace the listed rates: dollars as they stand, Canadian dollars converted.
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{110.0, 1050.0 * 0.8}));
    // The thousands comma is read over and the second night converted: 1,050.00 * 0.8 = 840, and
    // 110 + 840 = 950. Here the context's tax rate of 0.1 does apply, giving 95 and a total of
    // 1045.
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 950.0);
    EXPECT_DOUBLE_EQ(rose.dTaxes, 95.0);
    EXPECT_DOUBLE_EQ(rose.dTotal, 1045.0);
    // Kind 1 goes with a booking text that is a whole HTML page submitting itself on load, not an
    // address to open.
    EXPECT_EQ(rose.BookingKind, 1);
    // The offer's form is rebuilt with its hidden fields alone: the image button, the target
    // attribute and the table cells between the fields are gone.
    EXPECT_EQ(rose.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<FORM METHOD=\"POST\" ACTION=\"http://www.turbotrip.test/res/rfp/rate.detail\">\n"
              "<input type=\"hidden\" name=\"p_room\" value=\"K1\">\n<input type=\"hidden\" name=\"p_price\" value=\"K1\">"
              "\r\n</form>\r\n\n<CENTER><BR><BR><BR><H2>Contacting reservation system...<BR><BR>Please wait...</H2>"
              "</CENTER>\n</BODY>\n</HTML>");
    const HOTEL_ROOM_INFO& net = *s.records[1];
    // Records of a net-rate page are marked by "Netrate " in front of the city.
    EXPECT_EQ(net.szCity, "Netrate Las Vegas");
    EXPECT_EQ(net.pNightlyRates, (std::vector<double>{80 * 0.8, 81 * 0.8}));  // listed rates always converted
    // Page-done comes once for each of the three pages, the empty last one included, but the
    // first-rate message comes once for the whole search.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_SITE_PAGE_DONE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE, WM_SITE_PAGE_DONE}));
}

// With one bed wanted, descriptions of two beds are refused, and with two wanted a single king is;
// 0 sets no wish. The AARP offer passes because its case asks for senior rates. Numbers of beds
// are understood as digits and as words.
TEST(TurboTrip, OffersByDiscountAndBeds) {
    struct Case {
        const char* description;
        int beds;
        bool senior, posted;
    } cases[] = {
        {"Standard, 1 King", 0, false, true},        {"Senior rate, 1 king", 0, false, false},
        {"AARP rate", 0, true, true},                {"AAA members", 0, false, false},
        {"Amex rate", 0, false, false},              {"Corporate king", 0, false, false},
        {"Business traveller", 0, false, false},     {"2 Double beds", 1, false, false},
        {"Two queens", 1, false, false},             {"One king", 1, false, true},
        {"One king", 2, false, false},               {"2 queens", 2, false, true},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        // The short path answers whichever search address the engine picks.
        site.Serve("/res/rfp/", Results(Hotel("H", Offer("A", c.description, {"$90", "$90"}))));
        Search s;
        s.ctx.nBeds = c.beds;
        s.ctx.bSeniorRate = c.senior;
        EXPECT_EQ(SearchTurboTrip(&s.ctx), c.posted ? 1 : 0) << c.description << " beds " << c.beds;
    }
}

// A listed night must be above 5.00, so 5.00 fails and 5.01 passes, and one failing night drops
// the whole offer. 999.99 is refused as a value and not as a ceiling, since 1,000.00 is posted.
// The same value in the details also drops the offer.
TEST(TurboTrip, RatesAtTheEdgeAndDetailPricing) {
    struct Case {
        std::vector<const char*> listed;
        int quick;        // bQuickSearch
        const char* detail;  // the rate-detail reply; null: the request fails
        std::vector<double> nights;  // the record's, empty when nothing is posted
    } cases[] = {
        {{"$5.00", "$90"}, 1, "", {}},
        {{"$5.01", "$90"}, 1, "", {5.01, 90}},
        {{"$999.99", "$90"}, 1, "", {}},       // the site's no-rate value
        {{"$90", "$1,000.00"}, 1, "", {90, 1000}},
        {{"$90", "$90"}, 0, "<table>no cells</table>", {}},  // the details refuse the offer
        {{"$90", "$90"}, 0, nullptr, {90, 90}},               // a failed detail keeps the listed rates
        {{"$90", "$90"}, 0, "\n<td align=center>$120.00<", {120, 90}},  // a night without its cell keeps its rate
        {{"$90", "$90"}, 0, "\n<td align=center>999.99<\n<td align=center>95<", {}},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        std::string offer = Offer("A", "Room", {});
        // The night cells are put in front of the price field, where Offer would have placed them,
        // but without the font tags, so rates must be found in bare cells too.
        offer.insert(offer.find("<input type=\"hidden\" name=\"p_price\""),
                     std::string("<TD>") + c.listed[0] + "</TD><TD>" + c.listed[1] + "</TD>");
        site.Serve("/res/rfp/citysrch", Results(Hotel("H", offer)));
        // An empty text is still served; a null pointer leaves the path unserved, so the detail
        // request fails and the listed rates stand.
        if (c.detail) site.Serve("/res/rfp/rate.detail", c.detail);
        Search s;
        s.ctx.bQuickSearch = static_cast<std::uint8_t>(c.quick);
        SearchTurboTrip(&s.ctx);
        s.Collect();
        if (c.nights.empty()) {
            EXPECT_TRUE(s.records.empty()) << c.listed[0] << " " << c.listed[1];
        } else {
            ASSERT_EQ(s.records.size(), 1u) << c.listed[0] << " " << c.listed[1];
            EXPECT_EQ(s.records[0]->pNightlyRates, c.nights);
        }
    }
    // One night: never priced again.
    rf::test::FakeSite site;
    site.Serve("/res/rfp/citysrch", Results(Hotel("H", Offer("A", "Room", {"$90"}))));
    Search s;
    s.ctx.nNights = 1;
    s.ctx.bQuickSearch = 0;
    EXPECT_EQ(SearchTurboTrip(&s.ctx), 1);
    // A single request proves that no details were asked for, although quick search is off.
    EXPECT_EQ(site.RequestCount(), 1u);
}

TEST(TurboTrip, HotelsWithoutAnAddressOrRates) {
    rf::test::FakeSite site;
    // Both faulty hotels stand before the good one to show that nothing carries over: the offer
    // without an address is not credited to a later hotel, and the offers without nights do not
    // borrow the 70 of "Priced".
    site.Serve("/res/rfp/",
               Results("<font face=\"arial,helvetica,sans-serif\"><B>No Address</B></font>" + Offer("A", "Room", {"$90", "$90"}) +
                       Hotel("Rateless", Offer("B", "Room", {}) + Offer("C", "Room", {})) +
                       Hotel("Priced", Offer("D", "Room", {"$70", "$70"}))));
    Search s;
    EXPECT_EQ(SearchTurboTrip(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->szHotelName, "Priced");
}

TEST(TurboTrip, AFurtherPageAlreadyReadEndsTheSearch) {
    rf::test::FakeSite site;
    std::string again = kFurtherForm;
    // Points the further form back at the search page. The added "?again" makes it a new address
    // the first time, so it is fetched once; the page it returns names that same address again,
    // and the search stops.
    ReplaceAll(again, "more.page", "citysrch.prosrch?again");
    site.Serve("/res/rfp/citysrch.prosrch", Results(Hotel("H", Offer("A", "Room", {"$90", "$90"})), again));
    Search s;
    EXPECT_EQ(SearchTurboTrip(&s.ctx), 2);  // the first page and its further page, which repeats itself
    EXPECT_EQ(site.RequestCount(), 2u);
}

TEST(TurboTrip, DebugLogOfARun) {
    rf::test::FakeSite site;
    site.Serve("/res/rfp/", Results(Hotel("H", Offer("A", "Room", {"$90", "$90"}))));
    Search s;
    const std::string folder = s.UseDataFolder();
    g_nSearchID = 7;
    // Must come after the Search is built, since its constructor clears the switch.
    g_bDebugTravelSwitch = 1;
    SearchTurboTrip(&s.ctx);
    // Both globals outlive the test, so they are put back for the tests that follow.
    g_bDebugTravelSwitch = 0;
    g_nSearchID = 0;
    // rfind with position 0 can match only at the start, so a result of 0 means the log begins
    // with the separator and then the reply's status line.
    EXPECT_EQ(ReadFileText(folder + "TurboTripDebug-7.dbg")
                  .rfind("\r\n\r\n<!-- TurboTrip Debug Separator for Roomfinch -->\r\n\r\nHTTP/1.1 200", 0),
              0u);
}

TEST(TurboTripBadInput, DamagedPages) {
    const std::string full =
        Results(Hotel("Alpha", Offer("A", "Room", {"$60", "$61"}) + Offer("B", "Room", {"$70", "$71"})), kFurtherForm);
    // Every fifth byte is a cut. The further page is not served, so the count cannot exceed the
    // two offers of the first page.
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve("/res/rfp/citysrch", full.substr(0, n));
        Search s;
        const int count = SearchTurboTrip(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    // Each page here lacks something the engine needs to post an offer or to go on to another
    // page.
    const std::string damaged[] = {
        "",
        "<font face=\"arial,helvetica,sans-serif\"><B>No end",
        Hotel("A", "").substr(0, 200),                       // an address cut short
        Hotel("A", Offer("A", "Room", {"$x", "$y"})),        // rates without digits
        Hotel("A", "<FORM><input type=\"image\"><TD>$60"),  // a rate without its end
        std::string(kNetRateImage),                          // a further link without its quotes
        "<form><input type=\"image\" src=\"http://www.turbotrip.test/images/clickhere4.gif\" border=0>",  // no action
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        site.Serve("/res/rfp/citysrch", page);
        Search s;
        EXPECT_EQ(SearchTurboTrip(&s.ctx), 0) << page;
        // One request shows that an empty or broken page counts as an answer and is not asked for
        // again, and that a damaged further link is not followed.
        EXPECT_EQ(site.RequestCount(), 1u) << page;
    }
}

TEST(TurboTripBadInput, HugePageInOnePass) {
    std::string hotels;
    int count = 0;
    // Name, address and offer code repeat in every hotel and each one still counts, so equal
    // offers are not merged.
    for (; hotels.size() < 4 * 1024 * 1024; ++count) hotels += Hotel("Hotel", Offer("A", "Room", {"$60", "$61"}));
    rf::test::FakeSite site;
    site.Serve("/res/rfp/citysrch", Results(hotels));
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchTurboTrip(&s.ctx), count);
    // Three seconds leave room for one pass over 4 MiB, but not for searching the page from its
    // start for each hotel.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
