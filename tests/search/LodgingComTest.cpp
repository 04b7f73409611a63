// The LodgingCom engines on hand-written replies and pages of the site, through the transport test seam.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Tests two engines for the same site: one exchanges XML with a request handler, the other reads
// the result pages and, when switched on, each hotel's own page. Both take a search key and a stay
// from the context, post hotels as messages and return how many they posted. String builders make
// the replies and pages, and FakeSite serves them and logs the requests. Collect has to run before
// ids and records are read. Some tests also set global switches for the debug log or the
// drill-down, and these must be set before the engine is called.
int SearchLodgingXml(SiteSearchContext* ctx, bool postWithoutRate);

using namespace rf;

namespace {

// Every XML request goes to this one path, so a test that needs different replies must look into
// the request's body.
constexpr char kHandler[] = "/servlet/RequestHandler";

struct Search : rf::test::EngineRun {
    explicit Search(int nights = 2) : EngineRun("LodgingCom", 14, {2009, 3, 14, nights, 2}) {
        // Fixes the process's local time zone, so that local time does not depend on the machine.
        // tzset makes the C library take up the changed variable.
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        // The text before the first "&" is the city, with "+" for a blank. The remote value comes
        // back as the affiliate in the request and in the booking form.
        ctx.szSearchKey = "Las+Vegas&state=NV&garea=&remote=RF7&country=US";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nChildren = 1;
    }
};

// The three numbers steer the paging and are independent of how many properties are really passed
// in.
std::string Reply(int total, int first, int last, const std::string& properties) {
    return "<LDCML><Response>\n<PropertyList Total=\"" + FormatInt(total) + "\" FirstProp=\"" + FormatInt(first) +
           "\" LastProp=\"" + FormatInt(last) + "\">\n" + properties + "</PropertyList></Response></LDCML>\n";
}

// With no rate list the base rate stands for each night. The codes are passed as raw attributes so
// that a test can leave the chain code empty. The postal code is longer than the nine characters
// that reach the record.
std::string Property(const std::string& name, const std::string& rate, const std::string& rates = "",
                     const std::string& currency = "USD", const std::string& codes = "ChainCode=\"HI\" PropCode=\"LV01\"") {
    return "<Property Name=\"" + name + "\" HotelRating=\"3.5\" Rate=\"" + rate + "\" CurrencyCode=\"" + currency +
           "\" " + codes + " RateSource=\"ldp\">\n<Address Line1=\"3570 Las Vegas Blvd S\" City=\"Las Vegas\" "
           "StateCode=\"NV\" CountryCode=\"US\" PostalCode=\"89109-12345\"/>\n" + rates + "</Property>\n";
}

// The SearchStart of a request body.
int SearchStart(const std::string& body) {
    const std::size_t at = body.find("SearchStart=\"");
    // 13 is the length of the text searched for, so the number is read from just behind the
    // opening quote. A body without the attribute gives -1.
    return at == std::string::npos ? -1 : static_cast<int>(LeadingInt(body.substr(at + 13)));
}

}  // namespace

TEST(LodgingXml, RequestAndExactRecords) {
    rf::test::FakeSite site;
    // The first hotel has one listed rate for each of the two nights, so its base rate of 99.50 is
    // not used, and neither is the list's total cost. The second has no list and falls back to its
    // base rate.
    site.Serve(kHandler,
               Reply(2, 1, 2,
                     Property("Desert Rose Hotel &amp;amp; Casino", "99.50",
                              "<RateList TotalCost=\"1\"><Rate Amount=\"109.00\" CurrencyCode=\"USD\"/>"
                              "<Rate Amount=\"100\" CurrencyCode=\"EUR\"/></RateList>") +
                         Property("Split Codes Inn", "80", "", "usd", "ChainCode=\"\" PropCode=\"WY;12345&lt;\"")));
    Search s;
    // Applies to amounts that are not in US dollars: the 100 EUR of the second night becomes 150,
    // while 109 USD stays as it is.
    s.ctx.dCurrencyExchangeRate = 1.5;
    EXPECT_EQ(SearchLodgingXml(&s.ctx, false), 2);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "xml.lodgingcom.test");
    EXPECT_EQ(requests[0].port, 443);
    EXPECT_TRUE(requests[0].secure);
    EXPECT_FALSE(requests[0].useCookies);
    // The whole body is compared, line ends included. Two nights from March 14 give March 16 as
    // the end date, and the affiliate is the key's remote value.
    EXPECT_EQ(requests[0].body,
              "<LDCML Version=\"3.0\">\r\n"
              "\t<Head AffiliateID=\"RF7\" Password=\"larkspur\"/>\r\n"
              "\t<Request Type=\"CitywideAvailability\">\r\n"
              "\t\t<DateRange InDate=\"2009-03-14\" OutDate=\"2009-03-16\"/>\r\n"
              "\t\t<Criteria NumberOfAdults=\"2\" NumberofChildren=\"1\" NumberOfRooms=\"1\"/>\r\n"
              "\t\t<Location City=\"Las Vegas\" StateCode=\"NV\" CountryCode=\"US\"/>\r\n"
              "\t\t<AdvancedCriteria SearchType=\"ALL\" SearchStart=\"1\" Order=\"ALPHA\" MaxProps=\"30\">\r\n"
              "\t\t</AdvancedCriteria>\r\n\t</Request>\r\n</LDCML>\r\n");
    // The header is looked for anywhere in the list, since its position does not matter.
    bool xmlType = false;
    for (const std::string& h : requests[0].headers) xmlType = xmlType || h == "Content-Type: text/xml";
    EXPECT_TRUE(xmlType);

    ASSERT_EQ(s.records.size(), 2u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    // The reply escapes the name twice and one level is removed, so an entity is still left in the
    // record.
    EXPECT_EQ(rose.szHotelName, "Desert Rose Hotel &amp; Casino");
    EXPECT_EQ(rose.nTravelSiteID, 14);
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{109.0, 150.0}));
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 259.0);
    // 10% of 109 + 150 = 259.
    EXPECT_DOUBLE_EQ(rose.dTaxes, 25.9);
    EXPECT_DOUBLE_EQ(rose.dTotal, 284.9);
    EXPECT_EQ(rose.szStreet, "3570 Las Vegas Blvd S");
    EXPECT_EQ(rose.szCity, "Las Vegas");
    EXPECT_EQ(rose.szState, "NV");
    // Cut from "89109-12345" to nine characters.
    EXPECT_EQ(rose.szZip, "89109-123");
    EXPECT_EQ(rose.szCountry, "USA");
    EXPECT_DOUBLE_EQ(rose.dRating, 3.5);
    EXPECT_EQ(rose.szChainCode, "HI");
    EXPECT_EQ(rose.szPropertyCode, "LV01");
    EXPECT_TRUE(rose.bRateSourceLDP);
    EXPECT_FALSE(rose.bRateSourceLDC);
    EXPECT_EQ(rose.BookingKind, 1);
    // The dates stand here without leading zeros, unlike in the XML request. The property code
    // goes in alone because the chain code came in an attribute of its own.
    EXPECT_EQ(rose.pszBooking,
              "<HTML>\n<BODY OnLoad=\"document.forms[0].submit()\">\n\n"
              "<form method=\"post\" action=\"http://reservations.lodgingcom.test/servlet/reservations.AvailabilityXML\">\n"
              "<input type=\"hidden\" name=\"propcode\" value=\"LV01\">\n"
              "<input type=\"hidden\" name=\"remote\" value=\"RF7\">\n"
              "<input type=\"hidden\" name=\"inmonth\" value=\"3\">\n"
              "<input type=\"hidden\" name=\"inday\" value=\"14\">\n"
              "<input type=\"hidden\" name=\"inyear\" value=\"2009\">\n"
              "<input type=\"hidden\" name=\"numadults\" value=\"2\">\n"
              "<input type=\"hidden\" name=\"numchildren\" value=\"1\">\n"
              "<input type=\"hidden\" name=\"outmonth\" value=\"3\">\n"
              "<input type=\"hidden\" name=\"outday\" value=\"16\">\n"
              "<input type=\"hidden\" name=\"outyear\" value=\"2009\">\n"
              "<input type=\"hidden\" name=\"numrooms\" value=\"1\">\n"
              "</form>\n"
              "\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the <b><u>LodgingCom</u></b> website "
              "to complete your reservation.<BR><BR>Please wait...</font></CENTER>\n</BODY>\n</HTML>");

    const HOTEL_ROOM_INFO& split = *s.records[1];
    EXPECT_EQ(split.pNightlyRates, (std::vector<double>{80.0, 80.0}));  // "usd" is US dollars; no rate list
    // With an empty chain code the property code is split at its first semicolon. The later one,
    // which belongs to the entity, stays in the second part, and the entity itself is not decoded.
    EXPECT_EQ(split.szChainCode, "WY");
    EXPECT_EQ(split.szPropertyCode, "12345&lt;");
    // The code as read goes into the form, escaped for the page.
    EXPECT_NE(split.pszBooking.find("name=\"propcode\" value=\"WY;12345&amp;lt;\">"), std::string::npos);
    // One reply covers the whole list, and no page-done message is sent for it.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE}));
}

// A key that starts with "&garea=" asks for an area, one that starts with a name asks for a city.
// An empty state leaves its attribute out, and markup characters are escaped. A city together with
// a filled area, or neither of the two, sends no request.
TEST(LodgingXml, LocationOfTheSearchKey) {
    struct Case {
        const char* key;
        const char* location;  // "" for a key that sends nothing
    };
    const Case cases[] = {
        {"&garea=Lake+Tahoe&state=&remote=R&country=GB", "\t\t<Location Area=\"Lake Tahoe\" CountryCode=\"GB\"/>\r\n"},
        {"&garea=Banff&state=AB&remote=R&country=ca",
         "\t\t<Location Area=\"Banff\" StateCode=\"AB\" CountryCode=\"ca\"/>\r\n"},
        {"Paris&state=&country=FR", "\t\t<Location City=\"Paris\" CountryCode=\"FR\"/>\r\n"},
        {"Sydney&state=NSW&country=AU&remote=R", "\t\t<Location City=\"Sydney\" StateCode=\"NSW\" CountryCode=\"AU\"/>\r\n"},
        {"A<b>&state=\"x\"&country=US", "\t\t<Location City=\"A&lt;b&gt;\" StateCode=\"&quot;x&quot;\" CountryCode=\"US\"/>\r\n"},
        {"Reno&garea=North&country=US", ""},
        {"&state=NV&country=US", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        rf::test::FakeSite site;
        // An empty list is enough here, as the request is what is being tested.
        site.Serve(kHandler, Reply(0, 0, 0, ""));
        Search s;
        s.ctx.szSearchKey = c.key;
        EXPECT_EQ(SearchLodgingXml(&s.ctx, true), 0);
        const auto requests = site.Requests();
        if (!*c.location) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        // The text before and after the location is part of the search, so an extra or a second
        // location element would make it fail.
        EXPECT_NE(requests[0].body.find(std::string("/>\r\n") + c.location + "\t\t<AdvancedCriteria"), std::string::npos);
    }
}

TEST(LodgingXml, PagesByLastPropAndTheEndOfTheSearch) {
    rf::test::FakeSite site;
    // Each reply holds a single property but claims a range. The second request must start at 31,
    // which follows from LastProp="30" and not from the number of properties read.
    site.ServeWith(kHandler, [](const rf::test::FakeRequest& r) {
        const int start = SearchStart(r.body);
        if (start == 1) return Reply(45, 1, 30, Property("First", "60"));
        if (start == 31) return Reply(45, 31, 45, Property("Second", "70"));
        // A third request would get this text. None is made, because the second reply's last
        // property equals the total of 45.
        return std::string("unexpected");
    });
    Search s;
    EXPECT_EQ(SearchLodgingXml(&s.ctx, false), 2);
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(SearchStart(requests[1].body), 31);
    EXPECT_NE(requests[1].body.find("CountryCode=\"US\"/>"), std::string::npos);  // the key's country on every page

    struct Case {
        const char* what;
        std::string second;
        int posted;
        std::size_t requests;
    };
    // The second reply decides how the search ends. An error discards the property that comes with
    // it, and so does a total of 0. A reply that goes back to properties 1 to 30 still has its
    // hotel posted, but asking again from 31 would go round in circles, so no third request
    // follows.
    const Case cases[] = {
        {"an error ends the search", "<LDCML><Error Code=\"1\"/>" + Reply(45, 31, 45, Property("X", "60")), 1, 2},
        {"a reply back at the first page", Reply(45, 1, 30, Property("Again", "60")), 2, 2},
        {"total 0", Reply(0, 0, 0, Property("Ignored", "60")), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rf::test::FakeSite site2;
        // The case is captured by reference, which holds because the site is destroyed before the
        // loop moves on.
        site2.ServeWith(kHandler, [&c](const rf::test::FakeRequest& r) {
            return SearchStart(r.body) == 1 ? Reply(45, 1, 30, Property("First", "60")) : c.second;
        });
        Search s2;
        EXPECT_EQ(SearchLodgingXml(&s2.ctx, false), c.posted);
        EXPECT_EQ(site2.RequestCount(), c.requests);
    }
}

// Nights beyond the rate list take the base rate: one listed rate of 60 and a base of 90 give 60,
// 90, 90. Here a night of exactly 5.00 is posted, unlike on the result pages. A rate of 0 drops
// the hotel unless the caller asks for posting without a rate.
TEST(LodgingXml, RatesAndThePostingRule) {
    struct Case {
        const char* what;
        std::string property;
        bool postWithoutRate;
        std::vector<double> nights;  // empty: not posted
    };
    const Case cases[] = {
        {"fewer rates than nights", Property("A", "90", "<RateList><Rate Amount=\"60\" CurrencyCode=\"USD\"/></RateList>"),
         false, {60, 90, 90}},
        {"a night of exactly 5.00 is posted", Property("B", "5.00"), false, {5, 5, 5}},
        {"no rate", Property("C", "0"), false, {}},
        {"no rate, posted without rate", Property("D", "0"), true, {0, 0, 0}},
        {"another currency", Property("E", "100", "", "CAD"), false, {120, 120, 120}},
        {"a rate list without rates keeps the base", Property("F", "0", "<RateList></RateList>"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rf::test::FakeSite site;
        site.Serve(kHandler, Reply(1, 1, 1, c.property));
        // Three nights, so that a list with one rate leaves two to be filled.
        Search s(3);
        // Turns the 100 CAD case into 120 a night and leaves the dollar cases alone.
        s.ctx.dCurrencyExchangeRate = 1.2;
        EXPECT_EQ(SearchLodgingXml(&s.ctx, c.postWithoutRate), c.nights.empty() ? 0 : 1);
        s.Collect();
        if (c.nights.empty()) continue;
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0]->pNightlyRates, c.nights);
        EXPECT_DOUBLE_EQ(s.records[0]->dTaxes, 0.1 * s.records[0]->dSubtotal);
    }
}

// The configured password has to reach the site but not the log, so the same text is looked for in
// the request and then in the file.
TEST(LodgingXml, DebugLogKeepsTheInterfacePasswordOut) {
    rf::test::FakeSite site;
    site.Serve(kHandler, Reply(1, 1, 1, Property("A", "60")));
    Search s;
    // The folder must be in place before the search, since the log file is written there during
    // the run.
    const std::string folder = s.UseDataFolder();
    Settings().Set("LodgingCom.InterfacePassword", "zxcvbnml");
    // The search number becomes part of the log's file name.
    g_nSearchID = 3;
    g_bDebugLodging = 1;
    EXPECT_EQ(SearchLodgingXml(&s.ctx, false), 1);
    EXPECT_NE(site.Requests()[0].body.find("Password=\"zxcvbnml\""), std::string::npos);
    const std::string log = rf::test::ReadFixtureFile(folder + "LodgingDebug-3.dbg");
    EXPECT_EQ(log.find("zxcvbnml"), std::string::npos);
    EXPECT_NE(log.find("Password=\"********\""), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks that the log
    // begins with the separator.
    EXPECT_EQ(log.rfind("\r\n\r\n<!-- LodgingCom Debug Separator for Roomfinch (Sending Request) ", 0), 0u);
    EXPECT_NE(log.find("<!-- LodgingCom Debug Separator for Roomfinch (Response Received) "), std::string::npos);
    // The subtotal is two nights at the base rate of 60.
    EXPECT_NE(log.find("\r\nDebug: Hotel[A], Address[3570 Las Vegas Blvd S], BaseRate[60.00], Subtotal[120.00]\r\n"),
              std::string::npos);
}

TEST(LodgingXmlBadInput, DamagedRepliesAndASiteThatFails) {
    const std::string full = Reply(2, 1, 2, Property("Alpha", "60", "<RateList><Rate Amount=\"61\"/></RateList>") +
                                                Property("Beta", "70"));
    // The reply is cut off at every fourth byte, starting with nothing at all. Whatever is left,
    // the engine must return, and it must not post more hotels than the full reply holds.
    for (std::size_t n = 0; n < full.size(); n += 4) {
        rf::test::FakeSite site;
        site.Serve(kHandler, full.substr(0, n));
        Search s;
        // Posting without a rate is on, so a property whose rate was cut away is not held back by
        // the posting rule.
        const int count = SearchLodgingXml(&s.ctx, true);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    // Nothing is served, so the request fails. It is made three times in all before the engine
    // gives up with 0.
    rf::test::FakeSite site;
    Search s;
    EXPECT_EQ(SearchLodgingXml(&s.ctx, true), 0);
    EXPECT_EQ(site.RequestCount(), 3u);
}

TEST(LodgingXmlBadInput, HugeReplyInOnePass) {
    std::string properties;
    int count = 0;
    // Adds properties until the reply reaches 4 MB, and counts them for the totals in the reply
    // and for the expected result.
    for (; properties.size() < 4 * 1024 * 1024; ++count) properties += Property("Hotel " + FormatInt(count), "60");
    rf::test::FakeSite site;
    site.Serve(kHandler, Reply(count, 1, count, properties));
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchLodgingXml(&s.ctx, false), count);
    // A scan that starts again from the top of the reply for each property would take time growing
    // with the square of its size; the limit is there to catch that.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// ---------------------------------------------------------------------------------------------
// The result pages

int SearchLodgingHtml(SiteSearchContext* ctx, bool cancelFirstSearch);

namespace {

// Ends at the question mark because the query differs with each key and stay.
constexpr char kCitywide[] = "/servlet/reservations.CitywideAvailabilityXML?";
// The table that introduces a hotel's address in the result list. Block puts the street, city,
// state and postal code right behind it.
constexpr char kAddress[] = "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"8\"><tr><td colspan=\"2\">";

// Two full stars and a half one make a rating of 2.5. The currency follows the price in a tag of
// its own. The link at the end carries the hotel's id and is also the address of the hotel's page;
// its section parameter and anchor are not kept.
std::string Block(const std::string& name, const std::string& price, const std::string& id = "7",
                  const std::string& address = "3570 Las Vegas Blvd S<br>Las Vegas, Nevada&nbsp;89109-1234</td>") {
    return "<h3><a class=\"result-header\">" + name + "</a></h3><img src=\"star_full.gif\"><img src=\"star_full.gif\">"
           "<img src=\"star_half.gif\"><b>" + price + "</b> <i>USD</i>\n" + kAddress + address +
           "</tr></table>\n<a href=\"/servlet/reservations.AvailabilityXML?propcode=" + id +
           "&amp;s=T&amp;section=5#map\">Map</a>\n";
}

std::string Next(const std::string& path) {
    // A run of 100 blanks separates the link's tag from its words, so the address has to be found
    // some way from the text that marks it.
    return "<a href=\"" + path + "\" class=\"next\">" + std::string(100, ' ') + "Next Results</a>";
}

struct HtmlSearch : Search {
    explicit HtmlSearch(int nights = 2) : Search(nights) {
        ctx.szSearchKey = "Las+Vegas&state=NV&garea=&remote=RF7&country=US";
        ctx.nLocationID = 1;
    }
};

}  // namespace

// The search passes through a refresh, a result page and the page behind its next link. All three
// send a page-done message, although the first holds no hotels.
TEST(LodgingHtml, RefreshAndNextResultsExactRecords) {
    rf::test::FakeSite site;
    // An absolute address in the refresh. The posting rule test uses one without a host, and both
    // are followed.
    site.Serve(kCitywide, "<html><head><meta http-equiv=\"refresh\" content=\"0; URL=http://reservations.lodgingcom.test"
                          "/cgi-bin/results.cgi?s=T&p=1\"></head></html>");
    // The second hotel's price brings its own EUR tag and then 60 blanks before any "USD", so it
    // counts as foreign money: 100 * 1.5 = 150. The next link is written with an entity and must
    // be decoded to reach the page served below.
    site.Serve("/cgi-bin/results.cgi?s=T&p=1",
               std::string(120, ' ') + Block("Desert Rose Hotel &#38; Casino (Sc) ", "$1,109.50") +
                   Block("Euro Inn (Vri)", "$100.00</b> <i>EUR</i>" + std::string(60, ' ') + "USD", "8") +
                   Next("/cgi-bin/interstitial.cgi?s=T&amp;p=2"));
    site.Serve("/cgi-bin/interstitial.cgi?s=T&p=2", Block("Neon Canyon", "$70.25", "9"));
    HtmlSearch s;
    s.ctx.dCurrencyExchangeRate = 1.5;
    EXPECT_EQ(SearchLodgingHtml(&s.ctx, false), 3);
    s.Collect();
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].host, "reservations.lodgingcom.test");
    // Unlike the XML engine, this one uses plain HTTP and keeps cookies.
    EXPECT_EQ(requests[0].port, 80);
    EXPECT_TRUE(requests[0].useCookies);
    // The parameters are checked in their exact order. The city goes out as it stands in the key,
    // with its "+".
    EXPECT_EQ(requests[0].target,
              "/servlet/reservations.CitywideAvailabilityXML?inyear=2009&formSubmit.x=40&esa=&remote=RF7&state=NV"
              "&inmonth=3&city=Las+Vegas&formSubmit.y=4&garea=&country=US&numrooms=1&inday=14&outyear=2009&outday=16"
              "&numchildren=1&outmonth=3&numadults=2");

    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    // The numeric entity is decoded, and the short mark in parentheses at the end is removed with
    // its blank.
    EXPECT_EQ(rose.szHotelName, "Desert Rose Hotel & Casino");
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{1109.5, 1109.5}));
    EXPECT_DOUBLE_EQ(rose.dTaxes, 221.9);
    EXPECT_DOUBLE_EQ(rose.dTotal, 2440.9);
    EXPECT_DOUBLE_EQ(rose.dRating, 2.5);
    EXPECT_EQ(rose.szStreet, "3570 Las Vegas Blvd S");
    EXPECT_EQ(rose.szCity, "Las Vegas");
    // The page spells the state out; the record has the abbreviation.
    EXPECT_EQ(rose.szState, "NV");
    EXPECT_EQ(rose.szZip, "89109-123");
    EXPECT_EQ(rose.BookingKind, 1);
    // The hotel's link made absolute and cut before its section parameter. The ampersand stays
    // escaped because the address is written into an HTML page.
    const std::string url = "http://reservations.lodgingcom.test/servlet/reservations.AvailabilityXML?propcode=7&amp;s=T";
    EXPECT_EQ(rose.pszBooking,
              "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"1; URL='" + url +
                  "'\">\r\n</head>\r\n<body>\r\n\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the "
                  "<b><u>LodgingCom</u></b> website to complete your reservation.<BR><BR>Please wait...</font><br><br>"
                  "\r\nIf the reservation page doesn't load within 30 seconds, <a href=\"" +
                  url + "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>");
    EXPECT_EQ(s.records[1]->szHotelName, "Euro Inn");
    EXPECT_EQ(s.records[1]->pNightlyRates, (std::vector<double>{150, 150}));  // no "USD" within 60 bytes
    EXPECT_EQ(s.records[2]->pNightlyRates, (std::vector<double>{70.25, 70.25}));
    // The first-rate message follows the first hotel of the search and is not repeated for the
    // later page.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE,
                                            WM_SITE_PAGE_DONE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
}

TEST(LodgingHtml, KeyOfTheResultPages) {
    rf::test::FakeSite site;
    site.Serve(kCitywide, "<html></html>");
    HtmlSearch s;
    s.ctx.szSearchKey = "&garea=Lake+Tahoe&state=NV&remote=RF7&country=US&x=1";
    // Leaves the affiliate out of the request, although the key has one.
    s.ctx.bFullMarketSearch = 1;
    EXPECT_EQ(SearchLodgingHtml(&s.ctx, false), 0);
    const std::string target = site.Requests().at(0).target;
    // No "&" after the state: empty; the country runs to the key's end; no affiliate in a full-market search.
    EXPECT_NE(target.find("&remote=&state=NV&inmonth=3&city=&formSubmit.y=4&garea=Lake+Tahoe&country=US&x=1&numrooms="),
              std::string::npos);
    // A second search on the same site. The request log runs on, which is why its request is read
    // at index 1.
    HtmlSearch s2;
    s2.ctx.szSearchKey = "Reno&state=NV";
    SearchLodgingHtml(&s2.ctx, false);
    EXPECT_NE(site.Requests().at(1).target.find("&remote=&state=&inmonth=3&city=Reno&formSubmit.y=4&garea=&country=&"),
              std::string::npos);
}

TEST(LodgingHtml, CancelFirstSearchAndThePostingRule) {
    rf::test::FakeSite site;
    // Four hotels, each testing one reason: exactly at the limit, just above it, no price, and a
    // price of 80 without a link to a hotel page. Under the normal rule only the second is posted.
    site.Serve(kCitywide, Block("Five", "$5.00") + Block("Five01", "$5.01") + Block("NoPrice", "call") +
                              "<a class=\"result-header\">No Hotel Page</a>$80.00<b>");
    {
        HtmlSearch s;
        // With the first search cancelled, a page that has hotels ends the run at once: nothing is
        // posted and not even a page-done message is sent.
        EXPECT_EQ(SearchLodgingHtml(&s.ctx, true), 0);
        s.Collect();
        EXPECT_TRUE(s.ids.empty());
    }
    {
        HtmlSearch s;
        EXPECT_EQ(SearchLodgingHtml(&s.ctx, false), 1);
        s.Collect();
        EXPECT_EQ(s.records.at(0)->szHotelName, "Five01");
    }
    {  // alias mode: every hotel
        HtmlSearch s;
        s.ctx.bAliasMode = 1;
        // Alias mode lifts the posting rule, so hotels without a usable rate come through too,
        // with 0 for their nights.
        EXPECT_EQ(SearchLodgingHtml(&s.ctx, false), 4);
        s.Collect();
        EXPECT_EQ(s.records.at(3)->pNightlyRates, (std::vector<double>{0, 0}));  // no hotel page: no rate
        EXPECT_EQ(s.records.at(3)->pszBooking, "");
    }
    {  // a first page without hotels goes on to its refresh
        rf::test::FakeSite site2;
        site2.Serve(kCitywide, "<meta http-equiv=\"refresh\" content=\"0;URL=/r?p=1\">");
        site2.Serve("/r?p=1", Block("Later", "$60"));
        HtmlSearch s;
        // The cancellation waits for the first page that has hotels. The refresh page is finished
        // and reported, then the hotel on the second page is left unposted.
        EXPECT_EQ(SearchLodgingHtml(&s.ctx, true), 0);
        s.Collect();
        EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_PAGE_DONE}));
        EXPECT_EQ(site2.RequestCount(), 2u);
    }
}

// The hotel's page and its reservation form give the stay's own rates.
TEST(LodgingHtml, DrillDown) {
    // The form's fields are sent in the query of the confirmation address, and the post itself has
    // an empty body.
    const std::string hotelPage =
        "<form name=x method=post action=\"https://reservations.lodgingcom.test/servlet/reservations.ConfirmXML\">"
        "<input type=\"hidden\" name=\"propcode\" value=\"7\"><input name=\"room\" value=\"K 1\"></form>";
    // The page gives the rate of the first night, then any rate changes with their dates, then the
    // total for the trip.
    auto confirm = [](const std::string& changes, const std::string& total) {
        return "<strong>Room Rate</strong></td><td width=\"5%\">&nbsp;</td><td>100.00 in usd</td>" + changes +
               "<tr><td>Total Room Cost for this Trip</td><td align=\"right\" nowrap=\"\"><strong>" + total +
               "&nbsp;USD</strong></td>";
    };
    // The stay runs from March 14 for three nights, so a change on March 15 applies from the
    // second night on.
    const std::string change = "Rate change beginning on March 15, 2009</td><td width=\"9%\" align=\"right\">";
    struct Case {
        const char* what;
        std::string hotel, confirm;
        bool alias;
        int posted;
        std::vector<double> nights;
        double subtotal, taxes, total;
    };
    // Taxes are the site's total less the nights when that leaves at least a dollar: 370 - 340 =
    // 30. With 300.50 - 300 = 0.50, or a total below the nights, the tax rate is used instead: 300
    // * 0.1 = 30. Sold out drops the hotel, except in alias mode, where -1 stands for the nights
    // and the totals. Without a form the list's price of 80 is kept.
    const Case cases[] = {
        {"a rate change on the second night; the site's taxes", hotelPage,
         confirm(change + "120.00&nbsp;USD</td>", "370.00"), false, 1, {100, 120, 120}, 340, 30, 370},
        {"a total without a dollar of taxes: the tax rate", hotelPage, confirm("", "300.50"), false, 1,
         {100, 100, 100}, 300, 30, 330},
        {"999.99 marks nights without a rate", hotelPage, confirm(change + "999.99&nbsp;USD</td>", "500"), false, 0,
         {}, 0, 0, 0},
        {"a change before the check-in rates every night",  hotelPage,
         confirm("Rate change beginning on March 1, 2009</td><td width=\"9%\" align=\"right\">90&nbsp;usd",
                 "1"), false, 1, {90, 90, 90}, 270, 27, 297},
        {"a change after the check-out rates none", hotelPage,
         confirm("Rate change beginning on April 30, 2009</td><td width=\"9%\" align=\"right\">90&nbsp;EUR", "1"),
         false, 1, {100, 100, 100}, 300, 30, 330},
        {"sold out, in alias mode", "There are no rooms available for the dates you selected.", "", true, 1,
         {-1, -1, -1}, -1, 0, -1},
        {"sold out", "There are no rooms available for the dates you selected.", "", false, 0, {}, 0, 0, 0},
        {"no form: the list's price", "<html></html>", "", false, 1, {80, 80, 80}, 240, 24, 264},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rf::test::FakeSite site;
        site.Serve(kCitywide, Block("Rose", "$80.00"));
        site.Serve("/servlet/reservations.AvailabilityXML?propcode=7&s=T", c.hotel);
        site.Serve("/servlet/reservations.ConfirmXML?", c.confirm);
        HtmlSearch s(3);
        s.ctx.bConsumer = 1;
        s.ctx.bAliasMode = c.alias;
        // The amounts that count in these cases are in dollars, so a night that came out doubled
        // would show a wrong conversion.
        s.ctx.dCurrencyExchangeRate = 2;
        // The drill-down needs this switch, and the stay must be longer than one night, as the
        // last block shows.
        g_bLodgingComDrillDown = 1;
        EXPECT_EQ(SearchLodgingHtml(&s.ctx, false), c.posted);
        s.Collect();
        const auto requests = site.Requests();
        // Cases that reach the confirmation make exactly three requests: the list, the hotel's
        // page and the form. The sold-out and formless cases stop before it.
        if (!c.confirm.empty()) {
            ASSERT_EQ(requests.size(), 3u);
            EXPECT_EQ(requests[2].method, "POST");
            EXPECT_TRUE(requests[2].secure);
            EXPECT_EQ(requests[2].port, 443);
            EXPECT_EQ(requests[2].body, "");
            EXPECT_EQ(requests[2].target, "/servlet/reservations.ConfirmXML?&propcode=7&room=K%201");  // the client writes the blank
        }
        if (!c.posted) continue;
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0]->pNightlyRates, c.nights);
        EXPECT_DOUBLE_EQ(s.records[0]->dSubtotal, c.subtotal);
        EXPECT_DOUBLE_EQ(s.records[0]->dTaxes, c.taxes);
        EXPECT_DOUBLE_EQ(s.records[0]->dTotal, c.total);
    }
    {  // one night: no drill-down
        rf::test::FakeSite site;
        site.Serve(kCitywide, Block("Rose", "$80.00"));
        HtmlSearch s(1);
        s.ctx.bConsumer = 1;
        g_bLodgingComDrillDown = 1;
        // The switch and the consumer flag are set as before, but the single night keeps the
        // search to the list alone.
        EXPECT_EQ(SearchLodgingHtml(&s.ctx, false), 1);
        EXPECT_EQ(site.RequestCount(), 1u);
    }
}

TEST(LodgingHtmlBadInput, DamagedPagesAndPagesThatRepeat) {
    const std::string full = std::string(120, ' ') + Block("Alpha", "$60") + Block("Beta", "$70", "8") +
                             Next("/cgi-bin/interstitial.cgi?p=2");
    // The page is cut at every sixth byte. A cut may fall inside a tag, a price or the next link,
    // and the result must stay between 0 and the two hotels of the full page. The page behind the
    // link is not served here.
    for (std::size_t n = 0; n < full.size(); n += 6) {
        rf::test::FakeSite site;
        site.Serve(kCitywide, full.substr(0, n));
        HtmlSearch s;
        const int count = SearchLodgingHtml(&s.ctx, false);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    {  // a page whose next results are itself, and a refresh to itself
        rf::test::FakeSite site;
        site.Serve(kCitywide, "<meta http-equiv=\"refresh\" content=\"0;URL=/r\">");
        // This page refreshes to itself and also has a next link. The refresh is not followed
        // again, but its hotel is posted and the next link still leads on.
        site.Serve("/r", "<meta http-equiv=\"refresh\" content=\"0;URL=/r\">" + std::string(120, ' ') +
                             Block("Alpha", "$60") + Next("/cgi-bin/interstitial.cgi?p=2"));
        site.Serve("/cgi-bin/interstitial.cgi?p=2", std::string(120, ' ') + Block("Beta", "$60") +
                                                        Next("/cgi-bin/interstitial.cgi?p=2"));
        HtmlSearch s;
        EXPECT_EQ(SearchLodgingHtml(&s.ctx, false), 2);
        // The list, /r and the second page, each asked for once, although two of them point back
        // at themselves.
        EXPECT_EQ(site.RequestCount(), 3u);
    }
}

TEST(LodgingHtmlBadInput, HugePageInOnePass) {
    std::string blocks;
    int count = 0;
    // Name and id both carry the number, so no two hotels are alike and each one must be counted.
    for (; blocks.size() < 4 * 1024 * 1024; ++count) blocks += Block("Hotel " + FormatInt(count), "$60", FormatInt(count));
    rf::test::FakeSite site;
    site.Serve(kCitywide, blocks);
    HtmlSearch s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchLodgingHtml(&s.ctx, false), count);
    // The same limit as for the XML reply: the time has to grow with the page's size, not with its
    // square.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
