// The OneTravel engine on hand-written replies of the site's web service, through the transport
// test seam.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Runs SearchOneTravel on XML replies put together from small descriptions of properties and
// rooms. A list request returns a page of properties with a session id, which later list pages and
// single-property requests must repeat. When the nightly rates of a property are not usable, the
// engine may ask for its rooms and then fall back to its minimum rate. A test registers replies by
// target prefix, makes a Search, runs the engine, and calls Collect before it reads records. The
// last tests cover replies without results, hidden credentials in the debug log, and damaged,
// repeating and huge replies.
int SearchOneTravel(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Used as prefixes, so one registered reply answers every request of that kind, whatever its
// parameters. Tests that tell pages apart append parameters up to the session id.
constexpr char kList[] = "/SearchSvc.asmx/MultiAvailByCity?";
constexpr char kSingle[] = "/SearchSvc.asmx/SingleAvail?";

// One property as the service sends it: text is still form-encoded and rates are strings, so that
// values such as "1,129.50" can be tried. The tests fill it with designated initializers, which
// C++ requires in the order of declaration; moving a field breaks those that name it.
struct Property {
    std::string id, name;
    std::vector<std::string> nights;
    std::string currency = "USD", minRate = "0";
    std::string street = "3570+Las+Vegas+Blvd+S", city = "Las+Vegas", state = "NV", zip = "89109";
};

// Pastes the fields in without escaping, so a test can put markup into a value, as the street of
// Euro Inn does.
std::string Xml(const Property& p) {
    std::string x = "<property><propertyID>" + p.id + "</propertyID><propertyName>" + p.name +
                    "</propertyName><starRating>4</starRating><currencyCode>" + p.currency +
                    "</currencyCode><address><addressLine>" + p.street + "</addressLine><cityName>" + p.city +
                    "</cityName><stateCode>" + p.state + "</stateCode><zip>" + p.zip + "</zip></address><minRate>" +
                    p.minRate + "</minRate><dailyRates>";
    for (const std::string& n : p.nights) x += "<dailyRate><date>d</date><rate>" + n + "</rate></dailyRate>";
    return x + "</dailyRates></property>\n";
}

// Each page carries the session id S77, which the engine has to send back with its next request.
std::string Page(int current, int total, std::initializer_list<Property> properties) {
    std::string x = "<MultiAvailResponse><sessionId>S77</sessionId><currentPage>" + FormatInt(current) +
                    "</currentPage><totalPages>" + FormatInt(total) + "</totalPages><properties>\n";
    for (const Property& p : properties) x += Xml(p);
    return x + "</properties></MultiAvailResponse>\n";
}

// Builds the reply for a single property: each room has a description, which tells senior rates
// apart, and its rates by night.
std::string Rooms(std::initializer_list<std::pair<const char*, std::vector<std::string>>> rooms) {
    std::string x = "<SingleAvailResponse><rooms>";
    for (const auto& [description, nights] : rooms) {
        x += std::string("<room><rateDescription>") + description + "</rateDescription>";
        for (const std::string& n : nights) x += "<dailyRate><rate>" + n + "</rate></dailyRate>";
        x += "</room>";
    }
    return x + "</rooms></SingleAvailResponse>";
}

struct Search : rf::test::EngineRun {
    // The default stay runs from 14 to 16 March 2009, two nights for two adults. A property or
    // room therefore needs two rates to be complete.
    Search() : EngineRun("OneTravel", 20) {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.szSearchKey = "Las+Vegas";
        ctx.dTaxRate = 0.1;
        ctx.szCountry = "USA";
        ctx.nChildren = 1;
        // Consumer mode allows the request for a property's rooms when the list rates are not
        // usable. The pricing table overrides it case by case.
        ctx.bConsumer = 1;
    }
};

}  // namespace

TEST(OneTravel, TwoPagesUnderTheSessionExactRecords) {
    rf::test::FakeSite site;
    // The "&" after the empty sessionId matters: without it this prefix would also match the
    // request that carries S77, and the two pages could not be told apart.
    site.Serve(std::string(kList) + "login=qeltronia&password=qeltronia&dk=5274183906&sessionId=&",
               Page(1, 2, {{.id = "901", .name = "Desert+Rose+Hotel+%26+Casino%2c+Spa%c2%ae+%2f+Tower% ", .nights = {"109.00", "1,129.50"}},
                           {.id = "902", .name = "Euro+Inn", .nights = {"100", "80"}, .currency = "eur",
                            .street = "<addressLine>1+Main+St%2c+Unit+2", .state = "Nevada", .zip = "891091234"}}));
    site.Serve(std::string(kList) + "login=qeltronia&password=qeltronia&dk=5274183906&sessionId=S77&",
               Page(2, 2, {{.id = "903", .name = "Neon+Canyon", .nights = {"70.25", "70.25"}}}));
    Search s;
    // Applies to Euro Inn alone: 100 and 80 become 150.00 and 120.00. The hotel priced in USD
    // keeps its 109.00.
    s.ctx.dCurrencyExchangeRate = 1.5;
    EXPECT_EQ(SearchOneTravel(&s.ctx), 3);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].host, "ws.onetravel.test");
    EXPECT_EQ(requests[0].port, 80);
    EXPECT_EQ(requests[0].method, "GET");
    // The first request has an empty session id and page index 1. The search key goes in as it
    // stands, already with "+" for the blank.
    EXPECT_EQ(requests[0].target,
              "/SearchSvc.asmx/MultiAvailByCity?login=qeltronia&password=qeltronia&dk=5274183906&sessionId="
              "&inDate=03/14/2009&outDate=03/16/2009&numberOfAdults=2&numberOfChildren=1&numberOfRooms=1&currency=USD"
              "&city=Las+Vegas&clusterId=0&rateGroup=NPK&starRating=&hotelName=&chainCode=&minBudget=&maxBudget="
              "&sort=&searchRadius=&showPropertyExtendedInfo=&amenities=&pageIndex=1&customParams=");
    EXPECT_NE(requests[1].target.find("&sessionId=S77&inDate=03/14/2009&"), std::string::npos);
    EXPECT_NE(requests[1].target.find("&pageIndex=2&customParams="), std::string::npos);

    ASSERT_EQ(s.records.size(), 3u);
    const HOTEL_ROOM_INFO& rose = *s.records[0];
    // "+" and the percent codes are decoded. The two bytes %c2%ae, a registered sign in UTF-8, are
    // dropped, and so are the stray "%" and the blank at the end.
    EXPECT_EQ(rose.szHotelName, "Desert Rose Hotel & Casino, Spa / Tower");
    EXPECT_EQ(rose.nTravelSiteID, 20);
    EXPECT_EQ(rose.nOneTravelStars, 4);
    EXPECT_EQ(rose.pNightlyRates, (std::vector<double>{109.0, 1129.5}));
    // The comma in "1,129.50" is a thousands separator: 109.00 + 1129.50 = 1238.50. Ten percent of
    // that is 123.85, which makes 1362.35.
    EXPECT_DOUBLE_EQ(rose.dSubtotal, 1238.5);
    EXPECT_DOUBLE_EQ(rose.dTaxes, 123.85);
    EXPECT_DOUBLE_EQ(rose.dTotal, 1362.35);
    EXPECT_EQ(rose.szStreet, "3570 Las Vegas Blvd S");
    EXPECT_EQ(rose.szCity, "Las Vegas");
    EXPECT_EQ(rose.szState, "NV");
    EXPECT_EQ(rose.szZip, "89109");
    EXPECT_EQ(rose.szCountry, "USA");
    EXPECT_EQ(rose.BookingKind, 1);
    // Holds the property id, the dates and the party, separated by bars. It is expected twice in
    // the page below, once in the refresh tag and once in the link for a reader whose browser does
    // not move on.
    const std::string url =
        "http://www.onetravel.test/hotel/HotelAPI.aspx?xml=1|qeltronia|qeltronia|5274183906|901|03/14/2009|03/16/2009"
        "|2|1|1|USD|NPK|RoomfinchBooking";
    EXPECT_EQ(rose.pszBooking,
              "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"1; URL='" + url +
                  "'\">\r\n</head>\r\n<body>\r\n\n<CENTER><BR><BR><BR><font size=+1>Roomfinch is taking you to the "
                  "<b><u>OneTravel</u></b> website to complete your reservation.<BR><BR>Please wait...</font><br><br>"
                  "\r\nIf the reservation page doesn't load within 30 seconds, <a href=\"" +
                  url + "\">click here</a>.\r\n</CENTER>\n</BODY>\n</HTML>");

    const HOTEL_ROOM_INFO& euro = *s.records[1];
    EXPECT_EQ(euro.pNightlyRates, (std::vector<double>{150.0, 120.0}));  // "eur" is not US dollars
    // The address text contains a second opening tag, which must not end up in the street.
    EXPECT_EQ(euro.szStreet, "1 Main St, Unit 2");
    EXPECT_EQ(euro.szState, "Ne");  // at most 2 characters
    EXPECT_EQ(euro.szZip, "89109");  // at most 5
    EXPECT_EQ(s.records[2]->szHotelName, "Neon Canyon");
    // The first-rate message follows the first rate, and a page-done message closes each of the
    // two pages.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_SITE_PAGE_DONE,
                                            WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
}

TEST(OneTravel, PartnerKeyOfTheLoginReplyIsTheDistributionKey) {
    rf::test::FakeSite site;
    site.Serve(kList, Page(1, 1, {{.id = "9", .name = "A", .nights = {"60", "60"}}}));
    Search s;
    // A key in the context replaces the configured one both in the request and in the booking
    // link, so the two have to change together.
    s.ctx.pszPartnerKey = "1112223334";
    EXPECT_EQ(SearchOneTravel(&s.ctx), 1);
    s.Collect();
    EXPECT_NE(site.Requests()[0].target.find("&dk=1112223334&"), std::string::npos);
    EXPECT_NE(s.records[0]->pszBooking.find("|qeltronia|1112223334|9|"), std::string::npos);
}

// Which list rates are usable, and how the others are priced again.
TEST(OneTravel, PricingOfListRatesThatAreNotUsable) {
    // A case gives the list rates and the search mode, then what must come out. The order of
    // fallbacks shows in the rows: list rates if each night is above 5.00, then the first suitable
    // room, then the minimum rate for every night, and otherwise no record. A minimum of 1.00 is
    // too low to count, and alias mode posts a record of zeros.
    struct Case {
        const char* what;
        std::vector<std::string> nights;
        std::string minRate;
        bool consumer, fullMarket, alias;
        std::string rooms;  // the SingleAvail reply; "" for none (the request fails)
        int posted;
        std::vector<double> rates;
        int singleAvail;  // SingleAvail requests
    };
    const Case cases[] = {
        {"all above 5.00", {"5.01", "90"}, "50", true, false, false, "", 1, {5.01, 90}, 0},
        {"a night of 5.00, room priced", {"5.00", "90"}, "50", true, false, false,
         Rooms({{"Senior Rate", {"40", "40"}}, {"Standard", {"61", "62"}}}), 1, {61, 62}, 1},
        {"only a senior room", {"5.00", "90"}, "50", true, false, false, Rooms({{"AARP/SENIOR", {"40", "40"}}}), 0, {}, 1},
        {"senior asked for", {"5.00", "90"}, "50", true, false, false, Rooms({{"Senior", {"40", "41"}}}), 1, {40, 41}, 1},
        {"request fails: minimum rate", {"5.00", "90"}, "1,050", true, false, false, "", 1, {1050, 1050}, 1},
        {"partner search: no SingleAvail", {"0", "0"}, "70", false, false, false, "", 1, {70, 70}, 0},
        {"full market: SingleAvail", {"0"}, "70", false, true, false, Rooms({{"Std", {"80", "81"}}}), 1, {80, 81}, 1},
        {"minimum rate of 1.00", {}, "1.00", false, false, false, "", 0, {}, 0},
        {"alias mode posts without rates", {}, "0", false, false, true, "", 1, {0, 0}, 0},
        // A room that prices one night of two would be shown at half the stay's price: the
        // property falls back to its minimum rate instead.
        {"room without every night", {"5.00", "90"}, "75", true, false, false, Rooms({{"Std", {"99"}}}), 1, {75, 75}, 1},
        {"room without every night, no minimum", {"5.00", "90"}, "0", true, false, false, Rooms({{"Std", {"99"}}}), 0,
         {}, 1},
    };
    for (const Case& c : cases) {
        // Adds the name of the case to a failure message, since the checks below share the same
        // lines for all cases.
        SCOPED_TRACE(c.what);
        rf::test::FakeSite site;
        site.Serve(kList, Page(1, 1, {{.id = "5", .name = "Hotel", .nights = c.nights, .minRate = c.minRate}}));
        // Without a registered reply the request fails, which is how the fallback to the minimum
        // rate is reached.
        if (!c.rooms.empty()) site.Serve(kSingle, c.rooms);
        Search s;
        s.ctx.bConsumer = c.consumer;
        s.ctx.bFullMarketSearch = c.fullMarket;
        s.ctx.bAliasMode = c.alias;
        // The case is picked by its text, so rewording that row without this line would turn the
        // senior rate off and its room would be skipped.
        s.ctx.bSeniorRate = std::string(c.what) == "senior asked for";
        EXPECT_EQ(SearchOneTravel(&s.ctx), c.posted);
        s.Collect();
        int single = 0;
        for (const auto& r : site.Requests())
            if (r.target.rfind(kSingle, 0) == 0) {
                // The room request must carry the session id from the list reply and the id of the
                // property.
                ++single;
                EXPECT_NE(r.target.find("&sessionId=S77&inDate=03/14/2009&"), std::string::npos) << r.target;
                EXPECT_NE(r.target.find("&propertyId=5&rateGroup=NPK&showPropertyExtendedInfo=false&customParams="),
                          std::string::npos);
                EXPECT_EQ(r.proxy, "");
            }
        // An answered request is sent once, a failing one three times. For singleAvail 1 that
        // gives 3 - 2 = 1 with rooms and 3 - 0 = 3 without; for 0 it stays 0.
        EXPECT_EQ(single, c.singleAvail * 3 - (c.rooms.empty() ? 0 : 2 * c.singleAvail));
        if (c.posted) {
            // Guards the access to records[0]. A failure here leaves the whole test, so the
            // remaining cases do not run.
            ASSERT_EQ(s.records.size(), 1u);
            EXPECT_EQ(s.records[0]->pNightlyRates, c.rates);
        }
    }
}

TEST(OneTravel, NoPropertiesFound) {
    {
        rf::test::FakeSite site;
        // The service says plainly that it has nothing, and the search returns -1. A service that
        // does not answer gives 0 instead, as the last block of the damaged-reply test shows.
        site.Serve(kList, "<MultiAvailResponse><error>No properties found</error></MultiAvailResponse>");
        Search s;
        EXPECT_EQ(SearchOneTravel(&s.ctx), -1);
    }
    {  // after records of an earlier page: the count
        rf::test::FakeSite site;
        site.Serve(std::string(kList) + "login=qeltronia&password=qeltronia&dk=5274183906&sessionId=&",
                   Page(1, 2, {{.id = "1", .name = "A", .nights = {"60", "60"}}}));
        // Bare text without any XML around it is recognized too. As one record is already posted,
        // the result is the count and not -1.
        site.Serve(std::string(kList) + "login=qeltronia&password=qeltronia&dk=5274183906&sessionId=S77&",
                   "No properties found");
        Search s;
        EXPECT_EQ(SearchOneTravel(&s.ctx), 1);
    }
}

TEST(OneTravel, DebugLogKeepsTheCredentialsOut) {
    rf::test::FakeSite site;
    // The rate of 5 is not above the limit, so the engine asks for the rooms. Nobody serves that
    // request, which puts the FAILED separator into the log, and the minimum rate of 60 still
    // yields one record.
    site.Serve(kList, Page(1, 1, {{.id = "5", .name = "Hotel", .nights = {"5", "60"}, .minRate = "60"}}));
    Search s;
    const std::string folder = s.UseDataFolder();
    // A password of its own makes the search through the log conclusive, since the default also
    // serves as the login name.
    Settings().Set("OneTravel.Password", "secretpw1");
    g_nSearchID = 4;
    g_bDebugOneTravel = 1;
    EXPECT_EQ(SearchOneTravel(&s.ctx), 1);
    const std::string log = rf::test::ReadFixtureFile(folder + "OneTravelDebug-4.dbg");
    // The request itself must still carry the real password: the two positions agree when the
    // first "password=" is followed by it. Only the log is masked.
    EXPECT_EQ(site.Requests()[0].target.find("password=secretpw1&"), site.Requests()[0].target.find("password="));
    EXPECT_EQ(log.find("secretpw1"), std::string::npos);
    EXPECT_EQ(log.find("5274183906"), std::string::npos);
    EXPECT_NE(log.find("password=********&dk=********&"), std::string::npos);
    EXPECT_NE(log.find("<!-- OneTravel Debug Separator for Roomfinch, PropertyID 5 (FAILED) -->"), std::string::npos);
}

TEST(OneTravelBadInput, DamagedRepliesAndAServiceThatRepeatsItsPage) {
    const std::string full = Page(1, 1, {{.id = "1", .name = "Alpha", .nights = {"60", "61"}},
                                         {.id = "2", .name = "Beta", .nights = {"70", "71"}}});
    // Cuts the reply after every fifth byte, through tags and numbers. The whole page has two
    // properties, so no cut may give more, nor a negative count.
    for (std::size_t n = 0; n < full.size(); n += 5) {
        rf::test::FakeSite site;
        site.Serve(kList, full.substr(0, n));
        Search s;
        const int count = SearchOneTravel(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    {  // a page that says it is page 0 of 9 every time
        rf::test::FakeSite site;
        site.Serve(kList, Page(0, 9, {{.id = "1", .name = "Alpha", .nights = {"60", "61"}}}));
        Search s;
        // The engine asks for a second page, gets the same one and stops, although nine pages are
        // promised. The property is counted both times.
        EXPECT_EQ(SearchOneTravel(&s.ctx), 2);
        EXPECT_EQ(site.RequestCount(), 2u);
    }
    {  // nothing answers
        rf::test::FakeSite site;
        Search s;
        EXPECT_EQ(SearchOneTravel(&s.ctx), 0);
        // The list request is tried three times before the search gives up with a count of 0.
        EXPECT_EQ(site.RequestCount(), 3u);
    }
}

TEST(OneTravelBadInput, HugeReplyInOnePass) {
    std::string x = "<MultiAvailResponse><currentPage>1</currentPage><totalPages>1</totalPages>";
    int count = 0;
    // Two usable nights for each property keep the engine from sending a room request for every
    // one of them. The reply is left without its closing tag, and the properties must be counted
    // all the same.
    for (; x.size() < 4 * 1024 * 1024; ++count)
        x += Xml({.id = FormatInt(count), .name = "Hotel+" + FormatInt(count), .nights = {"60", "61"}});
    rf::test::FakeSite site;
    site.Serve(kList, x);
    Search s;
    // Measures the search alone, after the reply is built. Reading the text again from the start
    // for each property would grow with the square of its size and miss the limit.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchOneTravel(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
