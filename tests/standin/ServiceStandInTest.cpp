#include <gtest/gtest.h>

#include <set>

#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/ConfFile.h"
#include "search/SiteNames.h"
#include "search/SiteSearchThread.h"
#include "foundation/ImplementationSettings.h"
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

using namespace rf;
using namespace rf::standin;

namespace {

// GoogleTest builds a new fixture object for each test, so what service_ holds, such as open
// sessions or hotels added by an admin script, does not carry over to the next one.
class ServiceStandInTest : public ::testing::Test {
protected:
    // The data is loaded and the service registered before the server starts, so the first request
    // already finds its scripts. A failed ASSERT here skips the test body but not TearDown, so
    // Stop() can also run on a server that never started.
    void SetUp() override {
        Settings().Clear();
        ASSERT_TRUE(service_.Load(std::string(RF_STANDIN_DATA_DIR) + "/")) << service_.Error();
        service_.Register(standIn_);
        StandInOptions options;
        options.tlsPort = -1;
        ASSERT_TRUE(standIn_.Start(options)) << standIn_.Error();
    }
    void TearDown() override { standIn_.Stop(); }

    // The whole reply of a GET to the stand-in: headers, an empty line, the body.
    std::string Get(const std::string& path) {
        // The tests need the headers as well as the body: the key search runs over both, and the
        // status is read from the text. A failed request gives "failed", which holds no "Key=" for
        // a reader to find.
        std::string reply;
        if (HttpRequest("127.0.0.1", standIn_.PlainPort(), "GET", path.c_str(), "", "", "", &reply, true, false, "", 80,
                        nullptr, false, 1, true, false, false, false) != 0)
            return "failed";
        return reply;
    }
    std::string Script(const std::string& scriptAndQuery) {
        return Get("/Roomfinch/Scripts/License/" + scriptAndQuery);
    }
    // Logs in and gives UserID and SessionID.
    std::pair<int, int> LogIn(const std::string& email, const std::string& password) {
        // Email and password go into the query as they are, so callers must pass texts that need
        // no escaping. The ids come from the reply's User line, a list of assignments parted by
        // '|'; a refused login leaves that line empty.
        std::string reply = Script("RF_LoginEx257.asp?Email=" + email + "&Password=" + password +
                                   "&Version=2.75&IP=&OSInfo=&DistributionPartnerID=0");
        CNameValue user;
        user.ParseAssignments(GetReplyValue("User", reply), '|');
        return {user.GetInt("UserID"), user.GetInt("SessionID")};
    }

    // Every line "Key=Value" of the reply is what a reader of the key finds: no earlier text of the
    // reply (headers included) holds "Key=".
    static void ExpectKeysFoundAtTheirLines(const std::string& reply) {
        // The first empty line ends the headers. Its four bytes are skipped, so with the mark
        // found at 100 the first body line starts at 104.
        std::size_t body = reply.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos);
        std::size_t start = body + 4;
        int lines = 0;
        while (start < reply.size()) {
            std::size_t end = reply.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
            std::string line = reply.substr(start, end - start);
            std::size_t eq = line.find('=');
            ASSERT_NE(eq, std::string::npos) << line;
            // The search starts at the top of the whole reply and must land on this very line. If
            // "UserID=7" came before "ID=5", looking for "ID=" would stop inside "UserID=" and a
            // reader would get 7; the line "ID=5" has to come first.
            EXPECT_EQ(reply.find(line.substr(0, eq + 1)), start) << "key " << line.substr(0, eq) << " is shadowed";
            start = end + 2;
            ++lines;
        }
        // An empty body would pass the loop without a single check, so at least one line is
        // required.
        EXPECT_GT(lines, 0);
    }

    // Members are destroyed in reverse order, service_ before standIn_. Requests reach into
    // service_, so TearDown has to stop the server before either goes away.
    StandIn standIn_;
    ServiceStandIn service_{Demo()};
};

TEST_F(ServiceStandInTest, RepliesOrderTheirKeysForTheUnanchoredSearch) {
    // Messages are set before the first request, so that lines they add to the login and heartbeat
    // replies come under the key check too.
    service_.SetLoginMessages({{7, "", 1, "Welcome, %FIRSTNAME%!", "", ""}});
    service_.SetHeartbeatMessages({{8, "2.75", 1, "Maintenance tonight", "http://127.0.0.1/x", "More"}});
    ExpectKeysFoundAtTheirLines(Script("RF_LoginEx257.asp?Email=_gvxq_&Password=_gvxq_"));
    auto [user, session] = LogIn("hotelier@roomfinch.test", kDemoPassword);
    // Without a real session the scripts below would answer with a refusal, and the check would
    // see only the keys of that reply.
    ASSERT_GT(session, 0);
    const std::string ids = "UserID=" + FormatInt(user) + "&SessionID=" + FormatInt(session);
    ExpectKeysFoundAtTheirLines(Script("RF_HeartbeatEx.asp?" + ids));
    ExpectKeysFoundAtTheirLines(
        Script("RF_AddSearchLog2.asp?UserID=" + FormatInt(user) +
               "&ArrivalDate=03/18/2024&Nights=1&Adults=1&Children=0&Beds=1&Rooms=1&SessionID=" + FormatInt(session) +
               "&LocationID=1&QuickSearch=1"));
    ExpectKeysFoundAtTheirLines(Script("RF_GetRFLMapEx.asp?LocationID=1&UserID=" + FormatInt(user) + "&Hotelier=1"));
    ExpectKeysFoundAtTheirLines(Script("RF_GetLocation.asp?LocationID=1"));
    ExpectKeysFoundAtTheirLines(Script("RF_GetLocationVersion.asp?LocationID=1"));
    ExpectKeysFoundAtTheirLines(
        Script("RF_AddBookingLog.asp?UserID=" + FormatInt(user) +
               "&SearchID=5001&TravelSiteID=17&HotelID=1001&Cost=99.00&SessionID=" + FormatInt(session)));
}

TEST_F(ServiceStandInTest, ScriptsAreMatchedWithoutRegardToCase) {
    auto [user, session] = LogIn("demo@roomfinch.test", kDemoPassword);
    const std::string ids = "UserID=" + FormatInt(user) + "&SessionID=" + FormatInt(session);
    // Folders, script name and extension all change case here, yet the call is recorded under the
    // script's usual spelling, where CallsOf finds it.
    EXPECT_EQ(GetReplyValue("Success", Get("/ROOMFINCH/scripts/LICENSE/rf_heartbeatex.ASP?" + ids)), "1");
    EXPECT_EQ(service_.CallsOf("RF_HeartbeatEx.asp").size(), 1u);
}

TEST_F(ServiceStandInTest, SessionScriptsCheckThatUserAndSessionBelongTogether) {
    // Two sessions are open at once, so a heartbeat can pair a valid user with a session that is
    // also valid but belongs to someone else. Knowing the session alone must not be enough.
    auto [user, session] = LogIn("demo@roomfinch.test", kDemoPassword);
    auto [guestUser, guestSession] = LogIn("_gvxq_", "_gvxq_");
    ASSERT_NE(session, guestSession);
    auto heartbeat = [&](int u, int s) {
        return GetReplyValue("Success",
                             Script("RF_HeartbeatEx.asp?UserID=" + FormatInt(u) + "&SessionID=" + FormatInt(s)));
    };
    EXPECT_EQ(heartbeat(user, session), "1");
    EXPECT_EQ(heartbeat(user, guestSession), "0");
    EXPECT_EQ(heartbeat(guestUser, 0), "0");
    // The refused heartbeats neither opened nor closed a session. The logoff below ends just the
    // one it names, which leaves the guest's.
    EXPECT_EQ(service_.OpenSessions(), 2);
    EXPECT_EQ(GetReplyValue("Success",
                            Script("RF_Logoff.asp?UserID=" + FormatInt(user) + "&SessionID=" + FormatInt(session))),
              "1");
    EXPECT_EQ(heartbeat(user, session), "0");
    EXPECT_EQ(service_.OpenSessions(), 1);
}

TEST_F(ServiceStandInTest, LoginRefusesAWrongPasswordAndAnUnknownUser) {
    // The cases are a known user with a wrong password, an unknown user, the guest name with
    // another password, and both fields empty. "%40" is the escaped '@'. A refusal still sends a
    // reply, with LogonSuccess 0, and must not leave a session open.
    for (const char* query : {"Email=demo%40roomfinch.test&Password=wrong", "Email=nobody%40x.test&Password=x",
                              "Email=_gvxq_&Password=x", "Email=&Password="}) {
        std::string reply = Script(std::string("RF_LoginEx257.asp?") + query);
        EXPECT_EQ(GetReplyValue("LogonSuccess", reply), "0") << query;
        EXPECT_EQ(GetReplyValue("User", reply), "") << query;
    }
    EXPECT_EQ(service_.OpenSessions(), 0);
}

TEST_F(ServiceStandInTest, SiteMapListsTheSitesWithAStandIn) {
    std::string reply = Script("RF_GetRFLMapEx.asp?LocationID=1&UserID=1001&Hotelier=0");
    EXPECT_EQ(GetReplyValue("Success", reply), "1");
    CNameValueList map, pois, locations;
    ParseReplyTableToList(&map, reply, "RFLMapHeader", "RFLMapEntries", "RFLMap");
    ParseReplyTableToList(&pois, reply, "PointsOfInterestHeader", "PointsOfInterest", "PointOfInterest");
    ParseReplyTableToList(&locations, reply, "LocationHeader", "Locations", "Location");
    // One row per site-map row of each stand-in site, under the site's TravelSiteID.
    std::size_t rows = 0;
    // A site may have more than one site-map row, so the rows are summed rather than the sites
    // counted.
    for (const StandInSite& site : StandInSites()) rows += site.siteMap.size();
    ASSERT_EQ(map.GetCount(), rows);
    // The key joins location and site: "1-17" is location 1, site 17.
    const CNameValue* expedia = map.FindByString("LocationID-TravelSiteID", "1-17");
    ASSERT_NE(expedia, nullptr);
    EXPECT_EQ(expedia->Get("SearchKey"), "178276");
    EXPECT_EQ(pois.GetCount(), 5u);
    ASSERT_EQ(locations.GetCount(), 1u);
    EXPECT_EQ(locations.GetHead()->Get("Version"), Demo().location.version);
    EXPECT_EQ(GetReplyValue("Success", Script("RF_GetRFLMapEx.asp?LocationID=99&UserID=1001&Hotelier=0")), "0");
}

TEST_F(ServiceStandInTest, LocationReplyHoldsTheHotelsTheirSpellingsAndCoupons) {
    std::string reply = Script("RF_GetLocation.asp?LocationID=1");
    CNameValueList hotels, coupons;
    ParseReplyTableToList(&hotels, reply, "HotelHeader", "Hotels", "Hotel");
    ParseReplyTableToList(&coupons, reply, "CouponHeader", "Coupons", "Coupon");
    EXPECT_EQ(hotels.GetCount(), Demo().hotels.size());
    EXPECT_GE(hotels.GetCount(), 20u);
    CNameValue* first = hotels.FindByInt("HotelID", 1001);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Get("Name"), "Desert Rose Hotel & Casino");
    EXPECT_EQ(first->GetInt("Enabled"), 1);
    EXPECT_NE(first->Get("Amenities").find("Pool"), std::string::npos);
    // Alias keys put the site first and the hotel second: "17-1001" is how site 17 spells hotel
    // 1001. In the site map the number before the dash is the location instead.
    CNameValue aliases;
    aliases.ParseAssignments(GetReplyValue("HotelAliases", reply), '|');
    EXPECT_EQ(aliases.Get("17-1001"), Demo().SpellingOf("Expedia", 1001).name);
    // The set counts a site once even if the map holds several rows for it. With 20 hotels and 3
    // sites, the count expected below would be 20 x 3 + 4 = 64.
    std::set<std::string> mapSites;
    const ServiceData& d = service_.Data();
    for (std::size_t r = 0; r < d.siteMap.rows.size(); ++r) mapSites.insert(d.siteMap.Get(r, "LocationID-TravelSiteID"));
    // Each site of the map spells each hotel; the database holds four partner keys besides, with
    // and without a chain code.
    EXPECT_EQ(aliases.GetCount(), Demo().hotels.size() * mapSites.size() + 4);
    EXPECT_EQ(aliases.Get("27-1011"), "SI:10011");
    EXPECT_EQ(aliases.Get("27-1005"), "10005");
    EXPECT_EQ(aliases.Get("11-1005"), "OZ:505");
    EXPECT_EQ(aliases.Get("11-1006"), "70316");
    EXPECT_EQ(coupons.GetCount(), 3u);
    EXPECT_EQ(GetReplyValue("LocationVersion", Script("RF_GetLocationVersion.asp?LocationID=1")),
              Demo().location.version);
}

TEST_F(ServiceStandInTest, SearchLogGivesSearchIdsUnlessWithheld) {
    auto [user, session] = LogIn("demo@roomfinch.test", kDemoPassword);
    const std::string log =
        "RF_AddSearchLog2.asp?UserID=" + FormatInt(user) + "&SessionID=" + FormatInt(session) + "&LocationID=1";
    // Only the next log call is answered with SearchID 0; the one after it gets a real number
    // again. The two real numbers must differ, so that each search can be told apart.
    service_.WithholdSearchIds(1);
    EXPECT_EQ(GetReplyValue("SearchID", Script(log)), "0");
    std::string first = GetReplyValue("SearchID", Script(log));
    std::string second = GetReplyValue("SearchID", Script(log));
    EXPECT_GE(LeadingInt(first), 1);
    EXPECT_NE(first, second);
    // This pair does not come from a login, so the log call is refused like other session scripts.
    EXPECT_EQ(GetReplyValue("Success", Script("RF_AddSearchLog2.asp?UserID=1&SessionID=2&LocationID=1")), "0");
}

TEST_F(ServiceStandInTest, DataSetIsConsistent) {
    const ServiceData& d = service_.Data();
    std::set<std::string> siteIds, names, hotels;
    for (std::size_t r = 0; r < d.sites.rows.size(); ++r) {
        EXPECT_TRUE(siteIds.insert(d.sites.Get(r, "TravelSiteID")).second) << "TravelSiteID twice";
        EXPECT_TRUE(names.insert(d.sites.Get(r, "Name")).second) << d.sites.Get(r, "Name");
    }
    // Every name the dispatcher knows, spelt as it spells them, and the two partner sites that only
    // hold aliases.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kSiteKeyCount) + 2);
    EXPECT_EQ(names.count("OrbitzInternal"), 1u);
    for (std::size_t r = 0; r < d.sites.rows.size(); ++r) {
        const std::string& id = d.sites.Get(r, "TravelSiteID");
        if (id != "11" && id != "27") continue;
        EXPECT_EQ(d.sites.Get(r, "TravelSiteEnabled"), "0") << id;  // never searched
        EXPECT_EQ(d.sites.Get(r, "EnabledForHoteliers"), "0") << id;
    }
    for (const SiteDispatchEntry& e : kSiteDispatchTable) EXPECT_EQ(names.count(e.key), 1u) << e.key;
    for (const char* fixed : {kSiteNameLodgingCom, kSiteNamePlacesToStay, kSiteNameJazzNetHotels, kSiteName1800NYHotels,
                              kSiteNameTravelweb})
        EXPECT_EQ(names.count(fixed), 1u) << fixed;
    for (const DemoHotel& h : Demo().hotels) hotels.insert(FormatInt(h.hotelId));
    for (std::size_t r = 0; r < d.siteMap.rows.size(); ++r) {
        const std::string& entry = d.siteMap.Get(r, "LocationID-TravelSiteID");
        // The part after the dash is the site: "1-17" gives "17". Without a dash, find() returns
        // npos, adding 1 wraps it to 0, and the whole text is looked up.
        EXPECT_EQ(siteIds.count(entry.substr(entry.find('-') + 1)), 1u) << entry;
    }
    // Ids are compared as text with the output of FormatInt, so a table must write 1001 plainly,
    // without leading zeros or blanks.
    for (const DataTable* t : {&d.watchList, &d.coupons, &d.hotelExtras})
        for (std::size_t r = 0; r < t->rows.size(); ++r) EXPECT_EQ(hotels.count(t->Get(r, "HotelID")), 1u);
    // The partners' properties: of the partner sites, each a demo hotel or 0 for one the database lacks.
    for (std::size_t r = 0; r < d.partnerHotels.rows.size(); ++r) {
        EXPECT_EQ(std::set<std::string>({"27", "11", "20", "30"}).count(d.partnerHotels.Get(r, "TravelSiteID")), 1u);
        const std::string& id = d.partnerHotels.Get(r, "HotelID");
        EXPECT_TRUE(id == "0" || hotels.count(id) == 1) << id;
    }
}

TEST_F(ServiceStandInTest, ServesTheWebPagesOnItsOwnAddress) {
    EXPECT_EQ(service_.WebBase(), "http://127.0.0.1:" + FormatInt(standIn_.PlainPort()));
    for (const char* path : {"/Roomfinch/Login.asp", "/Roomfinch/RoomfinchConsumer.html", "/Help_FAQ.asp",
                             "/Roomfinch/ProgressWindow.html", "/MyAccount_Register.asp", "/Coupons/GoldenPalm.html",
                             "/Hotels/1001.html", "/Partners/Airfare.asp"})
        EXPECT_NE(Get(path).find("<html>"), std::string::npos) << path;
    // The template must arrive with its <%...%> marks unfilled, since this looks for the mark
    // itself and not for a hotel name.
    EXPECT_NE(Get("/Roomfinch/Templates/ResultsBody.html").find("<%Hotel.Name%>"), std::string::npos);
    // The picture is recognised by the GIF signature in its data, although the path ends in .jpg.
    EXPECT_NE(Get("/Images/Hotels/Thumbnails/1001.jpg").find("GIF89a"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ServiceStandInTest, AUsersOwnMapSourceReplacesTheConfiguredOne) {
    const std::string admin = Script("RF_LoginEx257.asp?Email=admin@roomfinch.test&Password=" +
                                     std::string(kDemoPassword) + "&Version=2.75&IP=&OSInfo=&DistributionPartnerID=0");
    CNameValue user;
    user.ParseAssignments(GetReplyValue("User", admin), '|');
    EXPECT_EQ(user.GetInt("Admin"), 1);
    // The admin's User line carries no MapSource, so the value found in the whole reply stands
    // outside that line.
    EXPECT_FALSE(user.Exists("MapSource"));
    EXPECT_EQ(GetReplyValue("MapSource", admin), "Yahoo");
    const std::string demo = Script("RF_LoginEx257.asp?Email=demo@roomfinch.test&Password=" +
                                    std::string(kDemoPassword) + "&Version=2.75&IP=&OSInfo=&DistributionPartnerID=0");
    // The configuration is the same for all three logins, so a value other than the admin's comes
    // from the account.
    EXPECT_EQ(GetReplyValue("MapSource", demo), "Google");
    const std::string maps = Script("RF_LoginEx257.asp?Email=maps@roomfinch.test&Password=" +
                                    std::string(kDemoPassword) + "&Version=2.75&IP=&OSInfo=&DistributionPartnerID=0");
    EXPECT_EQ(GetReplyValue("MapSource", maps), "MSN");
}

TEST_F(ServiceStandInTest, AdminScriptsNeedTheCredentialAndChangeTheLocationReply) {
    // The result of HttpRequest is not looked at; a refused call shows as an empty reply. User and
    // password go with the request itself, apart from the UserID in the form.
    const auto post = [&](const char* script, const std::string& body, const char* user, const char* password) {
        std::string reply;
        HttpRequest("127.0.0.1", standIn_.PlainPort(), "POST", (std::string("/Roomfinch/Scripts/Admin/") + script).c_str(),
                    user, password, body.c_str(), &reply, true, false, "", 80, nullptr, false, 1, true, false, false,
                    false);
        return reply;
    };
    // In a form '+' is a blank, "%26" is '&' and "%2B" is a plus sign, so the name arrives as
    // "Harbor & Co" and the alias as "Harbor + Co". Decoding in the wrong order would split the
    // name at '&' or lose the plus. The number in Alias17 is the site the spelling belongs to.
    const std::string create = "LocationID=1&HotelName=Harbor+%26+Co&HotelAddress=1+Pier&HotelCity=Las+Vegas&"
                               "HotelState=NV&HotelZip=89109&HotelCountry=USA&HotelLocalPhone=&HotelTollFreePhone=&"
                               "HotelFax=&HotelURL=&HotelClass=3&UserID=2004&Alias17=Harbor+%2B+Co";
    // A wrong credential is refused (a 401 gives no reply) whatever the form's UserID, and changes nothing.
    EXPECT_EQ(post("Hotel_CreateResult.asp", create, "rfadmin", "guess"), "");
    EXPECT_EQ(Script("RF_GetLocation.asp?LocationID=1").find("Harbor"), std::string::npos);

    const std::string created =
        post("Hotel_CreateResult.asp", create, standIn_.AdminUser().c_str(), standIn_.AdminPassword().c_str());
    const int id = static_cast<int>(LeadingInt(GetReplyValue("HotelID", created)));
    // The new id builds the alias key and the delete request below, so going on without one would
    // make no sense.
    ASSERT_GT(id, 0) << created;
    const std::string location = Script("RF_GetLocation.asp?LocationID=1");
    // The bars on both sides make sure that name and address each fill a whole field of the hotel
    // row.
    EXPECT_NE(location.find("|Harbor & Co|1 Pier|"), std::string::npos);
    EXPECT_NE(location.find("17-" + FormatInt(id) + "=Harbor + Co"), std::string::npos);

    EXPECT_NE(post("Hotel_DeleteResult.asp", "HotelID=" + FormatInt(id) + "&UserID=2004", standIn_.AdminUser().c_str(),
                   standIn_.AdminPassword().c_str())
                  .find("Deleted hotel"),
              std::string::npos);
    // Name and alias both contain "Harbor", so this also shows that the alias went with the hotel.
    EXPECT_EQ(Script("RF_GetLocation.asp?LocationID=1").find("Harbor"), std::string::npos);
    post("Location_UpdateVersion.asp", "LocationName=Las+Vegas&Version=1.01&LocationID=1", standIn_.AdminUser().c_str(),
         standIn_.AdminPassword().c_str());
    // The version is sent as 1.01 and comes back with six decimals, so comparing it as text with
    // what was sent would fail.
    EXPECT_EQ(GetReplyValue("LocationVersion", Script("RF_GetLocationVersion.asp?LocationID=1")), "1.010000");
    service_.FailAdminScripts(true);
    // Unlike the 401, a 500 does give a reply, and its status line holds " 500 ". The credential
    // is right and hotel 1001 exists, so the switch alone causes the failure, and the hotel must
    // still be there afterwards.
    EXPECT_NE(post("Hotel_DeleteResult.asp", "HotelID=1001&UserID=2004", standIn_.AdminUser().c_str(),
                   standIn_.AdminPassword().c_str())
                  .find(" 500 "),
              std::string::npos);
    EXPECT_TRUE(service_.Database().Find(1001));
}

}  // namespace
