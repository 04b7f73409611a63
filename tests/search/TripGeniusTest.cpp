// The TripGenius engine on hand-written replies of the site's XML interface, through the transport
// test seam.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Feeds SearchTripGenius replies built as XML text and checks the single request it sends and the
// rates it posts. Small builders nest rooms into hotels and hotels into a reply with a session id;
// the fake site serves that text for the search path. The engine reads the session id first, then
// posts a rate for each room whose nights pass, with the taxes the reply states. The session and
// room ids together form the booking address.
int SearchTripGenius(SiteSearchContext* ctx);

using namespace rf;

namespace {

// Ends at the question mark, so one entry serves the search whatever its query; the full query is
// checked on the recorded request.
constexpr char kSearchPath[] = "/Hotels/XMLInterface/Default.asp?";

// The values go in as they are, without encoding. That lets a test pass blanks around a number or
// text that is no price, and it means a caller must write entities itself. One Day element is
// written for each night given.
std::string Room(const std::string& id, const std::string& tax, std::initializer_list<const char*> nights) {
    std::string r = "<Room Id=\"" + id + "\" Type=\"Deluxe\" Tax=\"" + tax + "\">";
    for (const char* n : nights) r += std::string("<Day Date=\"x\">") + n + "</Day>";
    return r + "</Room>";
}

std::string Hotel(const std::string& id, const std::string& name, const std::string& address,
                  std::initializer_list<std::string> rooms) {
    std::string h = "<Hotel Id=\"" + id + "\" Name=\"" + name + "\"><Address>" + address + "</Address><Rooms>";
    for (const std::string& r : rooms) h += r;
    return h + "</Rooms></Hotel>\r\n";
}

// The default session S-77 is the one expected in the booking addresses.
std::string Reply(const std::string& hotels, const std::string& session = "S-77") {
    return "<?xml version=\"1.0\"?>\r\n<Hotels SessionId=\"" + session + "\">\r\n" + hotels + "</Hotels>\r\n";
}

struct Search : rf::test::EngineRun {
    // The 32 comes back as the records' site id. The default stay has two nights and two adults,
    // so a room needs two Day elements to be complete.
    Search() : EngineRun("TripGenius", 32) {
        ctx.szSearchKey = "LAS";
        ctx.dTaxRate = 0.1;  // not used: the site states its taxes
        ctx.szCountry = "USA";
    }
};

}  // namespace

// One hotel with three rooms and one with a single room must give four rates from a single
// request.
TEST(TripGenius, OneRequestAndExactRecordsPerRoom) {
    rf::test::FakeSite site;
    site.Serve(kSearchPath,
               Reply(Hotel("11", " Desert Rose Hotel &amp;  Casino ", "3570 Las Vegas Blvd S",
                           {Room("R1", " 23.40 ", {"100", " 100.00 "}), Room("R2", "0", {"120.50", "130"}),
                            Room("R3", "9.99", {"200", "210"})}) +
                     Hotel("12", "Golden&#38;Palm", "", {Room("P1", "5", {"60", "61"})})));
    Search s;
    // Goes into the query as ChildNum=1, while InfantNum stays 0.
    s.ctx.nChildren = 1;
    s.ctx.nDay = 5;  // 5 March: "05MAR", no year
    EXPECT_EQ(SearchTripGenius(&s.ctx), 4);
    s.Collect();

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].host, "www.tripgenius.test");
    EXPECT_EQ(requests[0].port, 80);
    EXPECT_FALSE(requests[0].http11);
    EXPECT_EQ(requests[0].target,
              "/Hotels/XMLInterface/Default.asp?DestinationCity=LAS&StartDate=05MAR&AdultNum=2&ChildNum=1&InfantNum=0"
              "&NumberOfRooms=1&HotelsSortQuery=1&NumOfDays=2");

    ASSERT_EQ(s.records.size(), 4u);
    const HOTEL_ROOM_INFO& r1 = *s.records[0];
    EXPECT_EQ(r1.nTravelSiteID, 32);
    // The name loses its outer blanks, the double blank inside becomes one, and the entity is
    // decoded.
    EXPECT_EQ(r1.szHotelName, "Desert Rose Hotel & Casino");
    EXPECT_EQ(r1.szStreet, "3570 Las Vegas Blvd S");
    EXPECT_EQ(r1.szState, "n/a");
    EXPECT_EQ(r1.szCountry, "USA");
    EXPECT_EQ(r1.pNightlyRates, (std::vector<double>{100.0, 100.0}));
    EXPECT_DOUBLE_EQ(r1.dSubtotal, 200.0);
    // At the context's rate of 0.1 the tax would be 20.00, so 23.40 shows that the reply's own
    // amount was used. The blanks around it in the attribute do no harm.
    EXPECT_DOUBLE_EQ(r1.dTaxes, 23.40);  // the site's amount, whatever the location's tax rate
    EXPECT_DOUBLE_EQ(r1.dTotal, 223.40);
    EXPECT_EQ(r1.BookingKind, 0);
    EXPECT_EQ(r1.pszBooking, "http://www.tripgenius.test/Hotels/XMLInterface/Change.asp?SessionId=S-77&RoomId=R1");
    for (int i : {1, 2}) {  // the hotel's other rooms: the same name and address
        EXPECT_EQ(s.records[i]->szHotelName, r1.szHotelName);
        EXPECT_EQ(s.records[i]->szStreet, r1.szStreet);
    }
    EXPECT_EQ(s.records[1]->pNightlyRates, (std::vector<double>{120.5, 130.0}));
    // A stated tax of 0 is taken as it is: 120.50 + 130 = 250.50.
    EXPECT_DOUBLE_EQ(s.records[1]->dTotal, 250.5);
    EXPECT_DOUBLE_EQ(s.records[2]->dTaxes, 9.99);
    // A numeric entity is decoded as well, and the ampersand comes out with a blank on each side
    // although the reply has none.
    EXPECT_EQ(s.records[3]->szHotelName, "Golden & Palm");
    EXPECT_EQ(s.records[3]->szStreet, "");
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_HOTEL_RATE, WM_HOTEL_RATE,
                                            WM_HOTEL_RATE, WM_SITE_PAGE_DONE}));
}

// Every night has to be above 5.00. Room A fails on its first night although the second costs 90,
// room B passes with 5.01, and a zero or a price without digits fails too.
TEST(TripGenius, WebRuleAtFiveDollarsAndTheSiteMapsBookingAddress) {
    rf::test::FakeSite site;
    site.Serve(kSearchPath, Reply(Hotel("1", "Edge", "1 Main St",
                                        {Room("A", "1", {"5.00", "90"}), Room("B", "1", {"5.01", "90"}),
                                         Room("C", "1", {"0", "0"}), Room("D", "1", {"x", "90"})})));
    struct Case {
        const char* separator;
        const char* booking;
    };
    const char* builtIn = "http://www.tripgenius.test/Hotels/XMLInterface/Change.asp?SessionId=S-77&RoomId=B";
    // The separator replaces the booking page only when it holds an address; empty text or "x"
    // leaves the built-in one. The query with both ids is added in either case.
    for (const Case& c : {Case{"", builtIn}, Case{"x", builtIn},
                          Case{"http://book.test/Sel.asp", "http://book.test/Sel.asp?SessionId=S-77&RoomId=B"}}) {
        Search s;
        s.ctx.szSearchSeparator = c.separator;
        EXPECT_EQ(SearchTripGenius(&s.ctx), 1) << c.separator;
        s.Collect();
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{5.01, 90.0}));
        EXPECT_EQ(s.records[0]->pszBooking, c.booking);
    }
}

// A room that lists fewer nights than the stay keeps its own: the next room's nights and tax are
// never read into it, and the next room is still read.
TEST(TripGenius, ARoomShortOfNightsNeverTakesTheNextRoomsNights) {
    rf::test::FakeSite site;
    // Room A is written by hand with one night and no tax. If the engine read on past its end, it
    // would take 90 from room B and post a mixed rate.
    site.Serve(kSearchPath, Reply(Hotel("1", "Short", "", {"<Room Id=\"A\"><Day>80</Day></Room>",
                                                           Room("B", "7", {"90", "91"})})));
    Search s;
    EXPECT_EQ(SearchTripGenius(&s.ctx), 1);
    s.Collect();
    ASSERT_EQ(s.records.size(), 1u);
    // "RoomId=B" is 8 characters long. With a shorter address the subtraction would wrap around
    // and substr would throw.
    EXPECT_EQ(s.records[0]->pszBooking.substr(s.records[0]->pszBooking.size() - 8), "RoomId=B");
    EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{90.0, 91.0}));
    EXPECT_DOUBLE_EQ(s.records[0]->dTaxes, 7.0);
}

TEST(TripGeniusBadInput, DamagedReplies) {
    const std::string full = Reply(Hotel("1", "Alpha", "1 A St", {Room("A", "1", {"60", "61"})}) +
                                   Hotel("2", "Beta", "2 B St", {Room("B", "1", {"70", "71"})}));
    // The whole reply holds two good rooms, so no cut may give more than 2 or a negative count.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        rf::test::FakeSite site;
        site.Serve(kSearchPath, full.substr(0, n));
        Search s;
        const int count = SearchTripGenius(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
    }
    // Without a complete session id nothing is posted, and hotels ahead of it are passed over, so
    // "Late" alone counts. The last case shows what is not required: a room with an empty name, id
    // and tax is still posted when its nights are good.
    struct Case {
        std::string reply;
        int count;
    };
    const Case cases[] = {
        {"", 0},
        {Hotel("1", "No Session", "", {Room("A", "1", {"60", "61"})}), 0},
        {"<Hotels SessionId=\"open", 0},
        // hotels before the session id are not the session's
        {Hotel("0", "Early", "", {Room("E", "1", {"60", "61"})}) +
             Reply(Hotel("1", "Late", "", {Room("L", "1", {"60", "61"})})),
         1},
        {Reply("<Hotel Id=\"1\" Name=\"Unclosed"), 0},
        {Reply("<Hotel Id=\"1\" Name=\"N\"><Room Id=\"A\" Tax=\"1\"><Day >60<Day 61"), 0},
        {Reply(Hotel("1", "Prices without digits", "", {Room("A", "tax", {"$", "n/a"})})), 0},
        {Reply(Hotel("1", "", "", {Room("", "", {"60", "61"})})), 1},
    };
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kSearchPath, c.reply);
        Search s;
        EXPECT_EQ(SearchTripGenius(&s.ctx), c.count) << c.reply;
        s.Collect();
        // The test for an empty list guards back(), which may not be called on one. The 0 then
        // differs from the signal and the check fails as it should. Even an empty reply counts as
        // a page here, unlike no answer at all below.
        EXPECT_EQ(s.ids.empty() ? 0u : s.ids.back(), WM_SITE_PAGE_DONE) << c.reply;  // the page is done either way
    }
    {  // no answer: nothing posted, no page signal
        rf::test::FakeSite site;
        Search s;
        EXPECT_EQ(SearchTripGenius(&s.ctx), 0);
        s.Collect();
        EXPECT_TRUE(s.ids.empty());
        EXPECT_EQ(site.RequestCount(), 3u);  // three attempts
    }
    {  // cancelled before the request: nothing is sent
        rf::test::FakeSite site;
        // A good reply is served on purpose: the result of 0 then comes from the cancel and not
        // from an empty site.
        site.Serve(kSearchPath, full);
        Search s;
        s.ctx.bCancel = 1;
        EXPECT_EQ(SearchTripGenius(&s.ctx), 0);
        EXPECT_EQ(site.RequestCount(), 0u);
    }
}

// The count goes up after each hotel is added, so it equals the number of hotels, each with one
// room of two good nights. The time limit holds only if the work for one hotel does not grow with
// the length of the reply.
TEST(TripGeniusBadInput, HugeReplyInOnePass) {
    std::string hotels;
    int count = 0;
    for (; hotels.size() < 4 * 1024 * 1024; ++count)
        hotels += Hotel(FormatInt(count), "Hotel", "1 Main St", {Room("R", "1", {"60", "61"})});
    const std::string reply = Reply(hotels);
    rf::test::FakeSite site;
    site.Serve(kSearchPath, reply);
    site.KeepNoRecord(true);
    Search s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchTripGenius(&s.ctx), count);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // No record is looked at in this test, so the run ends with Discard and not with Collect.
    s.Discard();
}
