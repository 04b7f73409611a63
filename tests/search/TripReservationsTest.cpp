// The TripReservations engine on hand-written replies of the site's web service, through the
// transport test seam.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Drives the TripReservations engine from the request it sends to the records and messages it
// posts. Small builders nest rooms in hotels and hotels in a reply to make the service's XML,
// which a fake site serves under the service path. The reply, the context and the settings must be
// in place before the engine is called, because that one call runs the whole search and returns
// the number of rooms posted. Posted records and message ids are read after Collect. The closing
// tests feed it cut, empty, failed and very large replies.
int SearchTripReservations(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Ends at the "?" because the fake site answers a target that begins with this text; the XML that
// follows in the query differs from test to test.
constexpr char kServicePath[] = "/_webservices/tripres.asmx/transaction?";

using Night = std::pair<const char*, const char*>;  // rate, markup

// Both nights of a room carry the same rateDate, so the rates a test expects back depend on the
// order of the night elements and not on their dates.
std::string Room(const std::string& description, std::initializer_list<Night> nights) {
    std::string r = "<room><roomDescription>" + description + "</roomDescription><rates>";
    for (const Night& n : nights)
        r += std::string("<night><rateDate>3/14/2009</rateDate><rate>") + n.first + "</rate><markup>" + n.second +
             "</markup></night>";
    return r + "</rates></room>";
}

// Text goes in unescaped, so a test that wants an entity in a name writes it out itself. The
// cityID element stands before city on purpose: a search for a bare "<city" would stop at the
// wrong one and read 178 as the city.
std::string Hotel(const std::string& id, const std::string& name, std::initializer_list<std::string> rooms,
                  const std::string& thumbnail = "images/h.jpg") {
    std::string h = "<getHotelRates><hotelID>" + id + "</hotelID><name_long>" + name +
                    "</name_long><address>3570 Las Vegas Blvd S</address><cityID>178</cityID><city>Las Vegas</city>"
                    "<state>NV</state><zip>89109</zip><thumbnail>" + thumbnail +
                    "</thumbnail><rating>4.5</rating><rooms>";
    for (const std::string& r : rooms) h += r;
    return h + "</rooms></getHotelRates>\r\n";
}

// The OK status is what lets the engine go on to the hotels: the damaged-reply cases without it
// expect a count of 0 and no page-done message.
std::string Reply(const std::string& hotels) {
    return "<?xml version=\"1.0\"?>\r\n<response><status>OK</status><hotels>\r\n" + hotels + "</hotels></response>\r\n";
}

// The time zone is fixed so that dates do not depend on the machine the tests run on. The engine
// skips the first four characters of the search key, so "TRC-178" asks for city 178.
struct Search : rf::test::EngineRun {
    Search() : EngineRun("TripReservations", 7) {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        ctx.szSearchKey = "TRC-178";
        ctx.dTaxRate = 0.1;  // not used: a flat quarter
        ctx.szCountry = "USA";
    }
};

}  // namespace

TEST(TripReservations, TheRequestInTheQueryAndExactRecords) {
    rf::test::FakeSite site;
    // Two hotels with three rooms and one room make the four records expected below. The first
    // name mixes a named and a numeric entity with an apostrophe, and the second hotel has an
    // empty thumbnail.
    site.Serve(kServicePath,
               Reply(Hotel("55", "Bob's &amp; Sue&#38;s Inn",
                           {Room(" King Room ", {{"100", "10"}, {"110", "10"}}),
                            Room("Queen", {{"90", "0"}, {"95", "5"}}),
                            Room("Suite", {{"200", "20"}, {"200", "20"}})}) +
                     Hotel("56", "Plain", {Room("Double", {{"60", "1"}, {"61", "1"}})}, "")));
    Search s;
    EXPECT_EQ(SearchTripReservations(&s.ctx), 4);
    s.Collect();

    const auto requests = site.Requests();
    // One request brings the rates of all hotels and rooms; nothing more is fetched per hotel.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].host, "ws.tripreservations.test");
    EXPECT_EQ(requests[0].port, 80);
    EXPECT_FALSE(requests[0].secure);
    EXPECT_TRUE(requests[0].http11);
    EXPECT_TRUE(requests[0].useCookies);
    // The XML travels in the query of the GET, so the body stays empty.
    EXPECT_EQ(requests[0].body, "");
    // The blanks of the request go as %20 (the HTTP client's encoding); nothing else is encoded.
    EXPECT_EQ(requests[0].target,
              "/_webservices/tripres.asmx/transaction?xml=<request%20name='getHotelRates'%20type='hotels'"
              "%20server='production'><authentication%20userName='rfinchx'%20password='4821'/>"
              "<arrivalDate>3/14/2009</arrivalDate><departureDate>3/16/2009</departureDate>"
              "<numberOfRooms>1</numberOfRooms><numberOfGuests>2</numberOfGuests><cityID>178</cityID>"
              "<hotelID>0</hotelID><showOnWebsite>false</showOnWebsite><singleHotel>false</singleHotel>"
              "<mysteryHotel>false</mysteryHotel><airfarePackage>false</airfarePackage></request>");

    ASSERT_EQ(s.records.size(), 4u);
    const HOTEL_ROOM_INFO& king = *s.records[0];
    EXPECT_EQ(king.nTravelSiteID, 7);
    EXPECT_EQ(king.szHotelName, "Bob''s & Sue&s Inn");  // the apostrophe doubled
    EXPECT_EQ(king.szStreet, "3570 Las Vegas Blvd S");
    EXPECT_EQ(king.szCity, "Las Vegas");  // "<city>", not "<cityID>"
    EXPECT_EQ(king.szState, "NV");
    EXPECT_EQ(king.szZip, "89109");
    EXPECT_EQ(king.szCountry, "USA");
    // The reply's rating is 4.5; the half star is dropped, not rounded up to 5.
    EXPECT_EQ(king.nTripResStars, 4);
    // The reply gives the relative path "images/h.jpg"; the engine puts the site's root in front
    // of it.
    EXPECT_EQ(king.szThumbnailURL, "http://www.tripreservations.test/images/h.jpg");
    EXPECT_EQ(king.szRoomType, "King Room");
    EXPECT_EQ(king.pNightlyRates, (std::vector<double>{100.0, 110.0}));  // without the markups
    // The markups missing from the nightly rates are counted here: (100 + 10) + (110 + 10) = 230.
    // Tax is a quarter of that, 57.5, and the total 287.5; the context's rate of 0.1 would have
    // given 23.
    EXPECT_DOUBLE_EQ(king.dSubtotal, 230.0);
    EXPECT_DOUBLE_EQ(king.dTaxes, 57.5);
    EXPECT_DOUBLE_EQ(king.dTotal, 287.5);
    EXPECT_EQ(king.BookingKind, 0);
    // A plain "&": the URL is navigated as it stands (default referrer: the partner key is empty).
    EXPECT_EQ(king.pszBooking, "http://www.tripreservations.test/hotels/info.aspx?hotelID=55&referrer=1604");
    for (int i : {1, 2}) {  // the hotel's other rooms
        EXPECT_EQ(s.records[i]->szHotelName, king.szHotelName);
        EXPECT_EQ(s.records[i]->szStreet, king.szStreet);
    }
    EXPECT_EQ(s.records[1]->szRoomType, "Queen");
    // Markups are added night by night: (90 + 0) + (95 + 5) = 190.
    EXPECT_DOUBLE_EQ(s.records[1]->dSubtotal, 190.0);
    // An empty thumbnail must stay empty; putting the site's root in front regardless would leave
    // a link to no picture.
    EXPECT_EQ(s.records[3]->szThumbnailURL, "");  // no thumbnail text
    // The first-rate message comes once, right after the first record, and page-done closes the
    // run after the last one.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
}

TEST(TripReservations, MachineRuleReferrerAndSettings) {
    rf::test::FakeSite site;
    // The three rooms sit around the price rule: "Five" sums to 10, "Free" to 0, and "Marked up"
    // to 1 through a markup on a zero rate. The rule therefore looks at the subtotal with markups,
    // not at the single nights.
    site.Serve(kServicePath, Reply(Hotel("9", "Edge", {Room("Five", {{"5.00", "0"}, {"5.00", "0"}}),
                                                       Room("Free", {{"0", "0"}, {"0", "0"}}),
                                                       Room("Marked up", {{"0", "1"}, {"0", "0"}})})));
    // Both settings must be stored before the search, which builds the request from them in place
    // of its default credentials.
    Settings().Set("TripReservations.UserName", "abcdefg");
    Settings().Set("TripReservations.Password", "9876");
    Search s;
    s.ctx.pszPartnerKey = "7777";
    s.ctx.nRooms = 2;
    s.ctx.nAdults = 3;
    s.ctx.szSearchKey = "ab";  // no city id after the four ignored characters
    EXPECT_EQ(SearchTripReservations(&s.ctx), 2);  // nights of 5.00 pass; a subtotal of 0 does not
    s.Collect();
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.records[0]->szRoomType, "Five");
    EXPECT_EQ(s.records[1]->szRoomType, "Marked up");
    // A partner key in the context takes the place of the default referrer 1604.
    EXPECT_EQ(s.records[0]->pszBooking, "http://www.tripreservations.test/hotels/info.aspx?hotelID=9&referrer=7777");
    const std::string target = site.Requests()[0].target;
    EXPECT_NE(target.find("userName='abcdefg'%20password='9876'/>"), std::string::npos) << target;
    EXPECT_NE(target.find("<numberOfRooms>2</numberOfRooms><numberOfGuests>3</numberOfGuests><cityID></cityID>"),
              std::string::npos);
}

// A room that lists fewer nights than the stay has no price for it: it is not posted, and the next
// room keeps its own nights.
TEST(TripReservations, ARoomShortOfNightsIsNotPosted) {
    rf::test::FakeSite site;
    // The stay has two nights. If the engine read on past the end of "One night", it would pair 80
    // with the 90 of "Both"; "Last short" checks the same at the end of the list, where no further
    // room follows.
    site.Serve(kServicePath, Reply(Hotel("1", "Short", {Room("One night", {{"80", "0"}}),
                                                        Room("Both", {{"90", "1"}, {"91", "1"}}),
                                                        Room("Last short", {{"70", "0"}})})));
    Search s;
    EXPECT_EQ(SearchTripReservations(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.records[0]->szRoomType, "Both");
    EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{90.0, 91.0}));
}

// The debug log holds the request's path and the reply, with the interface's credentials masked.
TEST(TripReservations, DebugLogMasksTheInterfacePassword) {
    rf::test::FakeSite site;
    const std::string reply = Reply(Hotel("1", "Logged", {Room("R", {{"60", "0"}, {"61", "0"}})}));
    site.Serve(kServicePath, reply);
    Search s;
    // The data folder is set before the search so that the log is written where the test reads it;
    // the search id 31 becomes part of the file's name.
    const std::string folder = s.UseDataFolder();
    g_bDebugTripRes = 1;
    g_nSearchID = 31;
    EXPECT_EQ(SearchTripReservations(&s.ctx), 1);
    const std::string log = rf::test::ReadFixtureFile(folder + "TripResDebug-31.dbg");
    const std::string separator = "\r\n\r\n<!-- TripRes Debug Separator for Roomfinch [results] -->\r\n\r\n";
    // Comparing at position 0 requires the log to start with the separator, not merely to contain
    // it.
    ASSERT_EQ(log.compare(0, separator.size(), separator), 0) << log;
    // Both masks have eight characters although the values differ in length, so the log does not
    // give the lengths away. The blanks here are plain, not the %20 of the request.
    EXPECT_NE(log.find("<authentication userName='********' password='********'/><arrivalDate>"), std::string::npos)
        << log;
    // The whole log is searched, so a second copy of the credentials outside the masked element
    // would fail too.
    EXPECT_EQ(log.find("4821"), std::string::npos);
    EXPECT_EQ(log.find("rfinchx"), std::string::npos);
    EXPECT_NE(log.find("<name_long>Logged</name_long>"), std::string::npos);
}

TEST(TripReservationsBadInput, DamagedReplies) {
    const std::string full = Reply(Hotel("1", "Alpha", {Room("A", {{"60", "1"}, {"61", "1"}})}) +
                                   Hotel("2", "Beta", {Room("B", {{"70", "1"}, {"71", "1"}})}));
    // Cuts the reply at every third byte, starting with nothing at all. How many rooms survive
    // depends on the cut, so only the range is checked: two hotels of one room allow 0 to 2.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        rf::test::FakeSite site;
        site.Serve(kServicePath, full.substr(0, n));
        Search s;
        const int count = SearchTripReservations(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    struct Case {
        std::string reply;
        int count;
        bool pageDone;
    };
    // The first three replies lack an OK status and end without page-done. The others have it, so
    // the page counts as done even when no room can be posted. Prices without digits add up to 0
    // and fail the price rule, while empty names and an empty thumbnail do not stop a room priced
    // 60 + 61.
    const Case cases[] = {
        {"", 0, false},
        {Hotel("1", "No status", {Room("A", {{"60", "1"}, {"61", "1"}})}), 0, false},
        {"<status>FAILED</status>" + Hotel("1", "Failed", {Room("A", {{"60", "1"}, {"61", "1"}})}), 0, false},
        {Reply(""), 0, true},
        {Reply("<getHotelRates><hotelID>1<name_long>Open<room><rateDate>x</rateDate><rate>60"), 0, true},
        {Reply(Hotel("1", "Prices without digits", {Room("A", {{"$", "n/a"}, {"", ""}})})), 0, true},
        {Reply(Hotel("1", "", {Room("", {{"60", "0"}, {"61", "0"}})}, "")), 1, true},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kServicePath, c.reply);
        Search s;
        EXPECT_EQ(SearchTripReservations(&s.ctx), c.count) << c.reply;
        s.Collect();
        // The emptiness check must come first, because back() on an empty vector is undefined.
        EXPECT_EQ(!s.ids.empty() && s.ids.back() == WM_SITE_PAGE_DONE, c.pageDone) << c.reply;
    }
    {  // no answer
        rf::test::FakeSite site;
        Search s;
        EXPECT_EQ(SearchTripReservations(&s.ctx), 0);
        // Nothing is served here, so the request itself fails and is tried again, unlike the empty
        // reply above, which is an answer.
        EXPECT_EQ(site.RequestCount(), 3u);  // three attempts
    }
}

TEST(TripReservationsBadInput, HugeReplyInOnePass) {
    std::string hotels;
    int count = 0;
    // Adds hotels until the text reaches 4 MiB; with one room each, the number of hotels is also
    // the number of records expected.
    for (; hotels.size() < 4 * 1024 * 1024; ++count)
        hotels += Hotel(FormatInt(count), "Hotel", {Room("R", {{"60", "1"}, {"61", "1"}})});
    rf::test::FakeSite site;
    site.Serve(kServicePath, Reply(hotels));
    site.KeepNoRecord(true);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchTripReservations(&s.ctx), count);
    // The limit is wide for one pass over the text but would catch an engine that scans the reply
    // from its start again for each hotel.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    s.Discard();
}
