// The Staybadger engine on hand-written replies of the partner's availability interface.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "tests/harness/EngineHarness.h"

// Feeds the engine canned pipe-separated replies and checks what it sends, what it posts and what
// it logs. A test serves a reply at kPath, builds a Search, calls SearchStaybadger, and then calls
// Collect, which has to come before records and ids are read. The return value is the number of
// rates posted. The cases run from one exact record, through room choice by party size and refused
// replies, to truncated, damaged, very large and failed ones.
int SearchStaybadger(SiteSearchContext* ctx);

using namespace rf;

namespace {

constexpr char kPath[] = "/hotels_avail.asp";
// The odd fields exercise the clean-up of the address: the blanks around the name are trimmed, "&"
// becomes "And", capitals become title case, NVX is cut to NV and 891091234 to 89109.
constexpr char kHotel[] = "H|77|LAS|  Desert Rose  |4|Y| 3570 LAS VEGAS BLVD S & MAIN | LAS VEGAS |NVX|891091234|USA\n";

// The default stay starts on 30 March 2009 and lasts three nights, so check-out falls in the next
// month. The 6 is the site number that comes back as nTravelSiteID.
struct Search : rf::test::EngineRun {
    explicit Search(int adults = 3, int nights = 3)
        : EngineRun("Staybadger", 6, rf::test::TestStay{2009, 3, 30, nights, adults}) {
        setenv("TZ", "America/New_York", 1);
        // Makes the C library take up the TZ value set just before. Both act on the whole process,
        // not only on this search.
        tzset();
        ctx.szSearchKey = "LAS VEGAS";
        ctx.szCountry = "USA";
        ctx.nBeds = 2;
        ctx.dTaxRate = 0.5;  // not used: the site's total holds its taxes
    }
};

}  // namespace

TEST(Staybadger, RoomOfThePartyExactRecordAndTheRequest) {
    rf::test::FakeSite site;
    // A room line holds an id, a room type, the total and then one price a night: R1 has 95 + 100
    // + 105 = 300. R0 and R2 surround it so that a party of three has to skip a room that is too
    // small and one meant for four.
    site.Serve(kPath, std::string("Status: 1\n") + kHotel + "D|R0|STANDARD 1-2 PERSONS|200.00|60.00|70.00|70.00\n" +
                          "D|R1|TRIPLE ROOM|300.00|95.00|100.00|105.00\n" + "D|R2|QUAD ROOM|320.00|100|110|110\n");
    Search s;
    EXPECT_EQ(SearchStaybadger(&s.ctx), 1);
    s.Collect();
    const auto requests = site.Requests();
    // Stops the test here if the count is wrong, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].host, "interface.staybadger.test");
    EXPECT_EQ(requests[0].port, 80);
    EXPECT_FALSE(requests[0].secure);
    EXPECT_FALSE(requests[0].http11);
    EXPECT_EQ(requests[0].target, kPath);
    // Dates carry two-digit years here, while the booking page uses four. Check-out is 30 March
    // plus three nights, 04/02/09. The blank in the city is sent as %20 and the slashes stay as
    // they are.
    EXPECT_EQ(requests[0].body,
              "SBRev=1.1&UserName=roomfinch&UserID=RMFN.P01&CityCode=LAS%20VEGAS&CIDate=03/30/09&CODate=04/02/09"
              "&Rooms=1&HotelID=");
    ASSERT_EQ(s.records.size(), 1u);
    const HOTEL_ROOM_INFO& r = *s.records[0];
    EXPECT_EQ(r.nTravelSiteID, 6);
    EXPECT_EQ(r.szHotelName, "Desert Rose");
    EXPECT_EQ(r.szStreet, "3570 Las Vegas Blvd S And Main");
    EXPECT_EQ(r.szCity, "Las Vegas");
    EXPECT_EQ(r.szState, "NV");
    EXPECT_EQ(r.szZip, "89109");
    EXPECT_EQ(r.szCountry, "USA");
    EXPECT_EQ(r.szRoomType, "TRIPLE ROOM");
    EXPECT_EQ(r.pNightlyRates, (std::vector<double>{95, 100, 105}));
    // Subtotal and total are both the site's 300.00 and the taxes stay 0. Had the context's rate
    // of 0.5 been applied, the taxes would be 150.
    EXPECT_DOUBLE_EQ(r.dSubtotal, 300.0);
    EXPECT_DOUBLE_EQ(r.dTotal, 300.0);
    EXPECT_DOUBLE_EQ(r.dTaxes, 0.0);
    EXPECT_EQ(r.BookingKind, 1);
    // The page is matched as a pattern because Rand differs from run to run. The group captures it
    // in the refresh URL, and \1 demands the same number in the "click here" link, so both must
    // come from one draw.
    const std::regex page(
        "<html>\r\n<head>\r\n<meta http-equiv=\"refresh\" content=\"1; URL='http://www\\.staybadger\\.test/interface/"
        "roomfinch/roomfinch\\.asp\\?CheckInDate=03/30/2009&amp;CheckOutDate=04/02/2009&amp;CityHotelID=R1&amp;"
        "NumRooms=1&amp;NumAdults=3&amp;NumBeds=2&amp;Total=300\\.00&amp;Rand=([0-9]+)'\">\r\n</head>\r\n<body>\r\n\n"
        "<CENTER><BR><BR><BR><font size=\\+1>Roomfinch is taking you to the <b><u>Staybadger</u></b> website to "
        "complete your reservation\\.<BR><BR>Please wait\\.\\.\\.</font><br><br>\r\n"
        "If the reservation page doesn't load within 30 seconds, <a href=\"http://www\\.staybadger\\.test/[^\"]*&amp;"
        "Rand=\\1\">click here</a>\\.\r\n</CENTER>\n</BODY>\n</HTML>");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.pszBooking, m, page)) << r.pszBooking;
    EXPECT_LE(std::stoi(m[1].str()), 32767);
    // The first-rate message follows the first rate instead of preceding it, and the page-done
    // message closes the search.
    EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_HOTEL_RATE, WM_SITE_FIRST_RATE, WM_SITE_PAGE_DONE}));
}

TEST(Staybadger, PartySizePicksTheRoomsAndTheWebRule) {
    // Room B has a night of exactly 5.00, which keeps it out even for the one or two people its
    // type names. E names both "1-2" and "QUAD", so it suits parties of one, two and four. E's
    // line also has no newline, so it tests the end of the reply.
    const std::string reply = std::string("Status: 1\n") + kHotel + "D|A|STANDARD 1-2 PERSONS|1,260.00|1,250.00|10.00\n" +
                              "D|B|1-2 EDGE|105.00|5.00|100.00\n" + "D|C|TRIPLE|200|100|100\n" + "D|D|QUAD|200|100|100\n" +
                              "H|78|LAS|Other|4|Y|1 MAIN|LAS VEGAS|NV|89101\nD|E|SUITE 1-2 QUAD|200|100|100";
    struct Case {
        int adults;
        std::vector<std::string> rooms;
    };
    // Three adults get only the triple. Five match no room type, so nothing is posted although the
    // reply is valid.
    const Case cases[] = {{1, {"A", "E"}}, {2, {"A", "E"}}, {3, {"C"}}, {4, {"D", "E"}}, {5, {}}};
    for (const Case& c : cases) {
        rf::test::FakeSite site;
        site.Serve(kPath, reply);
        Search s(c.adults, 2);
        EXPECT_EQ(SearchStaybadger(&s.ctx), static_cast<int>(c.rooms.size())) << c.adults;
        s.Collect();
        std::vector<std::string> rooms;
        // Recovers the room's id from the booking page: 12 is the length of "CityHotelID=", and
        // one character is enough because the ids in this reply are single letters.
        for (const auto& r : s.records) rooms.push_back(r->pszBooking.substr(r->pszBooking.find("CityHotelID=") + 12, 1));
        EXPECT_EQ(rooms, c.rooms) << c.adults;
        if (c.adults == 2) {
            EXPECT_EQ(s.records[0]->pNightlyRates, (std::vector<double>{1250, 10}));  // thousands commas
            EXPECT_DOUBLE_EQ(s.records[0]->dTaxes, 0.0);
            EXPECT_EQ(s.records[1]->pNightlyRates, (std::vector<double>{100, 100}));  // the last line ends the reply
        }
    }
}

TEST(Staybadger, StatusOtherThanOneAndTheDebugLog) {
    // The first reply holds a complete room that would suit two adults, so the status alone must
    // stop it. An empty reply still counts as an answered page and sends the page-done message.
    for (const char* reply : {"Status: 0\nH|1|2|N|4|5|S|C|NV|89109\nD|A|1-2|100|50|50\n", "Error\n", ""}) {
        rf::test::FakeSite site;
        site.Serve(kPath, reply);
        Search s(2, 2);
        EXPECT_EQ(SearchStaybadger(&s.ctx), 0) << reply;
        s.Collect();
        EXPECT_EQ(s.ids, (std::vector<unsigned>{WM_SITE_PAGE_DONE})) << reply;
    }
    rf::test::FakeSite site;
    site.Serve(kPath, "Status: 1\nfor roomfinch\n");
    Search s(2, 2);
    // Set up before the search so that the log lands in this folder. The file name is appended
    // directly to the returned path, and the search number 7 becomes part of that name.
    const std::string folder = s.UseDataFolder();
    g_bDebugStaybadger = 1;
    g_nSearchID = 7;
    EXPECT_EQ(SearchStaybadger(&s.ctx), 0);
    const std::string log = rf::test::ReadFixtureFile(folder + "StaybadgerDebug-7.dbg");
    EXPECT_NE(log.find("\r\n\r\n<!-- Staybadger Debug Separator for Roomfinch -->\r\n\r\n"), std::string::npos);
    EXPECT_NE(log.find("Status: 1\nfor ********\n"), std::string::npos) << log;  // the user name never in clear
    EXPECT_EQ(log.find("SBRev"), std::string::npos);  // the request is not logged
}

TEST(StaybadgerBadInput, DamagedRepliesAndAHugeOne) {
    const std::string full = std::string("Status: 1\n") + kHotel + "D|A|1-2|100.00|50.00|50.00\nD|B|1-2|120|60|60\n" +
                             "H|8|X|Beta|4|Y|1 MAIN|LAS VEGAS|NV|89101\nD|C|1-2|140|70|70\n";
    // Cuts the reply at every third byte, starting with nothing at all, so the end falls inside
    // lines, fields and numbers. The exact count depends on the cut, but the whole reply offers
    // only three rooms, which bounds it.
    for (std::size_t n = 0; n < full.size(); n += 3) {
        rf::test::FakeSite site;
        site.Serve(kPath, full.substr(0, n));
        Search s(2, 2);
        const int count = SearchStaybadger(&s.ctx);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 3);
    }
    const char* damaged[] = {
        "Status: 1\nH|1|2|Short|4\nD|A|1-2|100|50|50\n",  // a hotel line without its address
        "Status: 1\nH|1|2|N|4|5|S|C|NV|89109\nD|A|1-2\n",  // a room without its prices
        "Status: 1\nH|1|2|N|4|5|S|C|NV|89109\nD|A|1-2|x|y|z\n",  // prices without digits
    };
    for (const char* reply : damaged) {
        rf::test::FakeSite site;
        site.Serve(kPath, reply);
        Search s(2, 2);
        EXPECT_EQ(SearchStaybadger(&s.ctx), 0) << reply;
    }
    std::string huge = "Status: 1\n";
    int count = 0;
    // The number only makes the hotel names differ. These hotels have no room lines, so a hotel
    // line must replace the one before it without posting anything.
    for (; huge.size() < 2 * 1024 * 1024; ++count) huge += "H|1|2|Hotel " + FormatInt(count) + "|4|5|S|C|NV|89109\n";
    huge += "H|1|2|Last|4|5|S|C|NV|89109\nD|A|1-2|100|50|50\n";  // only the last hotel has a room
    rf::test::FakeSite site;
    site.Serve(kPath, huge);
    Search s(2, 2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchStaybadger(&s.ctx), 1);
    // The time limit catches parsing whose cost grows much faster than the length of the reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // Nothing is served here, so the request fails and is tried three times. Unlike the empty
    // reply above, this sends no page-done message.
    rf::test::FakeSite failing;
    Search f(2, 2);
    EXPECT_EQ(SearchStaybadger(&f.ctx), 0);
    EXPECT_EQ(failing.RequestCount(), 3u);
    f.Collect();
    EXPECT_TRUE(f.ids.empty());  // a failed request ends the search quietly
}
