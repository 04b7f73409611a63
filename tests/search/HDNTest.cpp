// The HDN engine on hand-written pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Runs the HDN engine against pages built here and checks the requests it sends, the records it
// posts and the order of its messages. Hotel and Page build the markup, a FakeSite answers with it
// by address, and Search holds the context handed to the engine. The engine posts the search form,
// follows the NEXT link, and returns the number of hotels posted. Each test prepares the site
// before it searches, and calls Collect before it reads ids or records.
int SearchHDN(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Marks a nightly price. It stands apart from Hotel because some tests put a price cell outside a
// hotel block or leave one unfinished.
constexpr char kCell[] = "<td width=\"47\" height=\"20\" align=center bgcolor=\"#D7E7F4\" class=\"text\">";

// One hotel block of a result page: its information link, name, a cell per night and a booking link.
std::string Hotel(const std::string& code, const std::string& name, std::initializer_list<const char*> nights,
                  bool booking = true) {
    std::string b = "<tr><td><font class=\"gray13bold\"><a href=\"hotelinfo.jsp?hotelCode=" + code + "\">" + name +
                    "</a></font><br>\n<table><tr>";
    for (const char* n : nights) b += std::string(kCell) + n + "</td>";
    b += "</tr></table>\n";
    if (booking) b += "<a href=\"https://www.hdn.test/HDN/booking.jsp?hotelCode=" + code + "&n=2\">Book</a>";
    return b + "</td></tr>\n";
}

// The NEXT link has one fixed target, so a page served at that target with `next` set links to
// itself.
std::string Page(const std::string& hotels, bool next) {
    return "<html><body><table>\n" + hotels + "</table>" +
           (next ? "<a href=\"SrchRslt.jsp?paging=NEXT\">Next</a>" : "") + "</body></html>\n";
}

// The site number 23 comes back in nTravelSiteID, and the 0.1 tax rate in dTaxes. tzset makes the
// C library take up the new TZ value, so dates do not depend on the machine's own zone.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("HDN", 23) {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.szSearchKey = "Las Vegas";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nChildren = 1;
    }
};

}  // namespace

TEST(HDN, TwoPagesThroughTheSessionExactRecords) {
    rf::test::FakeSite site;
    // The first name carries outer blanks and an entity, and its second price a thousands comma;
    // the records must come out without them. LV2 has no booking link, which must not keep it from
    // being posted.
    site.Serve("/HDN/HotelSearch.jsp",
               Page(Hotel("LV1", "  Desert Rose Hotel &amp; Casino ", {"109.00", "1,129.50"}) +
                        Hotel("LV2", "Golden Palm Inn", {"80.00", "96.00"}, false),
                    true));
    site.Serve("/HDN/SrchRslt.jsp?paging=NEXT", Page(Hotel("LV3", "Neon Canyon Hotel", {"70.25", "70.25"}), false));
    Search s;
    EXPECT_EQ(SearchHDN(&s.ctx), 3);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "www.hdn.test");
    EXPECT_EQ(requests[0].target, "/HDN/HotelSearch.jsp");
    // The city's blank is sent as %20, and nbrChildren comes from the context. Empty fields are
    // part of the expected form too, since the body is compared as a whole.
    EXPECT_EQ(requests[0].body,
              "s_hotelName=&s_hotelCode=&s_hotelRating=00&cityName=Las%20Vegas&stateName=&request=S&search=1"
              "&nextPage=SrchRslt.jsp&selectedDate2=&hotelName=&hotelRange=0&hotelNameSearch=&month=3&day=14"
              "&year=2009&nbrNights=2&nbrRooms=1&nbrAdults=2&nbrChildren=1&aff_Id=Roomfinch");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/HDN/SrchRslt.jsp?paging=NEXT");
    EXPECT_EQ(requests[1].body, "");

    // Stops the test on a wrong count, because the lines below index the records directly.
    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    EXPECT_EQ(rose.szHotelName, "Desert Rose Hotel & Casino");
    EXPECT_EQ(rose.nTravelSiteID, 23);
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{109.0, 1129.5}));
    // 109.00 + 1129.50 = 1238.50; a tenth of that is 123.85 in taxes, which makes 1362.35 in all.
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 1238.5);
    EXPECT_DOUBLE_EQ(rose.dTaxes, 123.85);
    EXPECT_DOUBLE_EQ(rose.dTotal, 1362.35);
    EXPECT_EQ(rose.BookingKind, 0);
    EXPECT_EQ(rose.pszBooking, "https://www.hdn.test/HDN/booking.jsp?hotelCode=LV1&n=2");
    EXPECT_EQ(rose.szState, "n/a");
    EXPECT_EQ(rose.szCountry, "USA");
    EXPECT_EQ(rose.szStreet, "");
    EXPECT_EQ(s.records[1]->szHotelName, "Golden Palm Inn");
    EXPECT_EQ(s.records[1]->pszBooking, "");  // no booking link: posted all the same
    EXPECT_EQ(s.records[2]->szHotelName, "Neon Canyon Hotel");
    // The first-rate message comes once, right after the first hotel. Each page closes with its
    // own page-done message, after its hotels: LV1, first rate, LV2, done, then LV3, done.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE,
                                            WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
}

// The first night must be above 5: 5.00 is dropped and 5.01 is posted. The second night is 90
// wherever there is one, so it cannot be what decides. A price without digits, or one cell for a
// stay of two nights, also drops the hotel.
TEST(HDN, PostingRuleAtItsEdge) {
    rf::test::FakeSite site;
    site.Serve("/HDN/HotelSearch.jsp", Page(Hotel("A", "Five", {"5.00", "90.00"}) + Hotel("B", "Five01", {"5.01", "90"}) +
                                                Hotel("C", "Zero", {"0", "90"}) + Hotel("D", "NoDigits", {"$", "90"}) +
                                                Hotel("E", "OneCell", {"90"}),
                                            false));
    Search s;
    EXPECT_EQ(SearchHDN(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->szHotelName, "Five01");
}

// A separator of one character is ignored and the engine's usual marker finds "Marked Inn". From
// two characters on it replaces that marker, so the hotel after "<b" is found first. No count is
// checked, as "<b" also begins <body> and <br>.
TEST(HDN, SeparatorOfTheSiteMapFromTwoCharacters) {
    const std::string page = Page("<b>Custom Inn</b>" + std::string(kCell) + "60</td>" + kCell + "61</td>" +
                                      Hotel("A", "Marked Inn", {"70", "71"}),
                                  false);
    for (const auto& [separator, name] : {std::pair<std::string, std::string>{"<", "Marked Inn"},
                                          {"<b", "Custom Inn"}}) {
        rf::test::FakeSite site;
        site.Serve("/HDN/HotelSearch.jsp", page);
        Search s;
        s.ctx.szSearchSeparator = separator;
        SearchHDN(&s.ctx);
        s.Collect();
        ASSERT_FALSE(s.records.empty()) << separator;
        EXPECT_EQ(s.records[0]->szHotelName, name) << separator;
    }
}

// In alias mode the engine fetches a hotel's information page before it decides on posting: LV7
// has zero rates and is not posted, yet its page is requested. The second half gives LV7 real
// rates, so that its address reaches a record.
TEST(HDN, AliasModeReadsTheInformationPage) {
    rf::test::FakeSite site;
    site.Serve("/HDN/HotelSearch.jsp", Page(Hotel("LV7", "Fremont Star", {"0", "0"}) + Hotel("LV8", "Other", {"60", "60"}),
                                            false));
    site.Serve("/HDN/hotelinfo.jsp?hotelCode=LV7",
               "ADDR_DESTINATION= 200 Fremont St &CITY_DESTINATION=LAS VEGAS&STATE_DESTINATION=NV&ZD=89101-1234567&");
    site.Serve("/HDN/hotelinfo.jsp?hotelCode=LV8", "ADDR_DESTINATION=1 Main St");  // values without their ends
    Search s;
    s.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchHDN(&s.ctx), 1);  // alias mode does not post hotels without rates here
    s.Collect();
    const auto requests = site.Requests();
    // One search and one information page for each of the two hotels.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].target, "/HDN/hotelinfo.jsp?hotelCode=LV7");
    EXPECT_EQ(requests[1].method, "GET");
    ASSERT_EQ(s.records.size(), 1u);
    // A value without its closing "&" is not taken, so the street stays empty and the state keeps
    // its "n/a".
    EXPECT_EQ(s.records[0]->szStreet, "");
    EXPECT_EQ(s.records[0]->szState, "n/a");

    rf::test::FakeSite site2;
    site2.Serve("/HDN/HotelSearch.jsp", Page(Hotel("LV7", "Fremont Star", {"60", "60"}), false));
    site2.Serve("/HDN/hotelinfo.jsp?hotelCode=LV7",
                "ADDR_DESTINATION= 200 Fremont St &CITY_DESTINATION=LAS VEGAS&STATE_DESTINATION=NV&ZD=89101-1234567&");
    Search s2;
    s2.ctx.bAliasMode = 1;
    EXPECT_EQ(SearchHDN(&s2.ctx), 1);
    s2.Collect();
    ASSERT_EQ(s2.records.size(), 1u);
    EXPECT_EQ(s2.records[0]->szStreet, "200 Fremont St");
    // The page writes the city in capitals; the record has it in mixed case, while the state stays
    // in capitals.
    EXPECT_EQ(s2.records[0]->szCity, "Las Vegas");
    EXPECT_EQ(s2.records[0]->szState, "NV");
    EXPECT_EQ(s2.records[0]->szZip, "89101-123");  // at most 9 characters
}

TEST(HDN, APageThatLinksToItselfEndsTheSearch) {
    rf::test::FakeSite site;
    site.Serve("/HDN/HotelSearch.jsp", Page(Hotel("A", "First", {"60", "60"}), true));
    site.Serve("/HDN/SrchRslt.jsp?paging=NEXT", Page(Hotel("B", "Again", {"70", "70"}), true));
    Search s;
    EXPECT_EQ(SearchHDN(&s.ctx), 2);  // the repeated page is not read twice
    // The repeat is noticed only once it has been fetched: the search page, NEXT, and NEXT again
    // make three requests, but the third adds no hotel.
    EXPECT_EQ(site.RequestCount(), 3u);
}

TEST(HDN, FailuresAndCancel) {
    {  // nothing answers
        rf::test::FakeSite site;
        Search s;
        EXPECT_EQ(SearchHDN(&s.ctx), 0);
        EXPECT_EQ(site.RequestCount(), 3u);  // its three attempts
    }
    {  // the next page fails: the first page's records stay
        rf::test::FakeSite site;
        // NEXT is not served here, so following the link fails after the first hotel has been
        // posted.
        site.Serve("/HDN/HotelSearch.jsp", Page(Hotel("A", "First", {"60", "60"}), true));
        Search s;
        EXPECT_EQ(SearchHDN(&s.ctx), 1);
    }
    {  // cancelled while the first page is on its way: nothing posted, no further request
        rf::test::FakeSite site;
        site.Serve("/HDN/HotelSearch.jsp", Page(Hotel("A", "First", {"60", "60"}), true));
        Search s;
        // The hook holds `s` by reference and sets the flag during the request, so the engine
        // meets the cancel only when the page comes back.
        site.onRequest = [&](const rf::test::FakeRequest&) { s.ctx.bCancel = 1; };
        EXPECT_EQ(SearchHDN(&s.ctx), 0);
        s.Collect();
        EXPECT_TRUE(s.ids.empty());
        EXPECT_EQ(site.RequestCount(), 1u);
    }
}

TEST(HDNBadInput, DamagedPages) {
    const std::string full = Page(Hotel("A", "Alpha", {"60", "61"}) + Hotel("B", "Beta", {"70", "71"}), true);
    // Cuts the page at every seventh byte, so that cuts fall inside tags, names and prices. A
    // hotel may be lost, but one that is posted must have both its nights.
    for (std::size_t n = 0; n < full.size(); n += 7) {
        rf::test::FakeSite site;
        site.Serve("/HDN/HotelSearch.jsp", full.substr(0, n));
        Search s;
        const int count = SearchHDN(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
        s.Collect();
        for (auto& r : s.records) EXPECT_EQ(r->pNightlyRates.size(), 2u);
    }
    // The cut at 150 characters falls inside the tag of the hotel's own price cell, so the cell
    // added after it is the only whole one. The zero byte is built from a count and a character,
    // because the literal "\0" would convert to an empty string.
    const std::string damaged[] = {
        "",
        "<font class=\"gray13bold\"><a href=\"hotelinfo.jsp",               // a marker and nothing else
        "<font class=\"gray13bold\"><a href=\"hotelinfo.jsp?x\">No end",     // a name without its end
        Hotel("A", "Cut", {"60"}).substr(0, 150) + kCell + "70",           // a price without its end
        std::string(1, '\0') + Hotel("A", "Nul\0Inn", {"x", "y"}),         // prices without digits
    };
    for (const std::string& page : damaged) {
        rf::test::FakeSite site;
        site.Serve("/HDN/HotelSearch.jsp", page);
        Search s;
        EXPECT_EQ(SearchHDN(&s.ctx), 0);
        // Even an empty page counts as an answer, so it is not tried again.
        EXPECT_EQ(site.RequestCount(), 1u);
    }
}

TEST(HDNBadInput, HugePageInOnePass) {
    std::string hotels;
    int count = 0;
    for (; hotels.size() < 4 * 1024 * 1024; ++count) hotels += Hotel(FormatInt(count), "Hotel " + FormatInt(count), {"60", "61"});
    rf::test::FakeSite site;
    site.Serve("/HDN/HotelSearch.jsp", Page(hotels, false));
    Search s;
    // Started once the page of over 4 MiB is built, so the limit covers the search and not the
    // building. A search that went back to the start for each hotel would take far longer as the
    // page grows.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchHDN(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
