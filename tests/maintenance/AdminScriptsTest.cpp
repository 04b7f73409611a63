/*
 * Checks how admin form posts are built, addressed, sent and judged. The first tests compare
 * encoded bodies as whole strings and read the endpoint from the process settings. The fixture
 * tests then pass bodies through PostAdminScript, with canned answers standing in for the service
 * and the sent requests recorded for inspection. The last test goes a level higher:
 * BumpLocationVersion turns touched locations into posts and remembers the version it last sent.
 * Settings are shared state, so a test that changes them must set its own starting point.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/ConfFile.h"
#include "foundation/NameValue.h"
#include "foundation/Utilities.h"
#include "maintenance/AdminScripts.h"
#include "tests/maintenance/MaintenanceFixture.h"

namespace {

using rf::test::MaintenanceTest;

// A space becomes '+' and other reserved bytes become '%' with two upper-case hex digits. '~'
// stays as it is while '*' turns into "%2A", which is the reverse of what a browser's form encoder
// does with these two.
TEST(FormEncode, EncodesEveryByteButTheUnreservedOnes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"A & B", "A+%26+B"},                    // a name with an ampersand
        {"X+Y Inn", "X%2BY+Inn"},                // an alias with a plus
        {"702&HotelID=9", "702%26HotelID%3D9"},  // a phone cannot add a field
        {"Caf\xe9 50%", "Caf%E9+50%25"},         // a byte above 0x7F as itself, not UTF-8
        {"a-b_c.d~e*", "a-b_c.d~e%2A"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormEncode(c.in), c.out) << c.in;
}

TEST(AdminBodies, CarryEveryFieldInOrderEncoded) {
    // The site list decides which Alias fields a body has and in what order: ids 2, 11 and 27 give
    // Alias2, Alias11 and Alias27, and a site without an alias still sends its field empty.
    CNameValueList sites;
    for (const char* id : {"2", "11", "27"}) {
        auto site = std::make_unique<CNameValue>();
        site->Set("TravelSiteID", id);
        sites.Add(std::move(site));
    }
    AdminHotelFields f;
    f.LocationID = 1;
    f.name = "A & B";
    f.address = "1 Main St";
    f.city = "Las Vegas";
    f.state = "NV";
    f.zip = "89109";
    f.country = "Usa";
    // An '&' left raw would end the field early and start another one, so "702&555" has to arrive
    // as "702%26555".
    f.localPhone = "702&555";
    f.tollFreePhone = "800 555";
    f.fax = "";
    f.url = "http://a.test/?x=1&y=2";
    f.hotelClass = 4;
    f.UserID = 2001;
    f.HotelID = 1001;
    // Coordinates are written with six decimals, so 36.1162 is sent as "36.116200".
    f.latitude = 36.1162;
    f.longitude = -115.1745;
    f.enabled = 1;
    // The part that the create and modify bodies share. The empty fax stays in as "HotelFax=" and
    // is not dropped.
    const std::string common =
        "LocationID=1&HotelName=A+%26+B&HotelAddress=1+Main+St&HotelCity=Las+Vegas&HotelState=NV&HotelZip=89109&"
        "HotelCountry=Usa&HotelLocalPhone=702%26555&HotelTollFreePhone=800+555&HotelFax=&"
        "HotelURL=http%3A%2F%2Fa.test%2F%3Fx%3D1%26y%3D2&HotelClass=4";
    // Create leaves out HotelID, Latitude, Longitude and Enabled although f has them filled in;
    // only the modify body carries them.
    EXPECT_EQ(HotelCreateBody(f, sites), common + "&UserID=2001&Alias2=&Alias11=&Alias27=");
    EXPECT_EQ(HotelCreateBody(f, sites, 11, "X+Y Inn"), common + "&UserID=2001&Alias2=&Alias11=X%2BY+Inn&Alias27=");
    EXPECT_EQ(HotelModifyBody(f),
              common + "&HotelID=1001&UserID=2001&Latitude=36.116200&Longitude=-115.174500&Enabled=1");
    EXPECT_EQ(HotelDeleteBody(1001, 2001), "HotelID=1001&UserID=2001");
    // The callback is asked for the alias by site id, and its text is encoded like any other
    // field: "LM:12 & 3" becomes "LM%3A12+%26+3".
    EXPECT_EQ(AliasModifyBody(1001, 2001, sites, [](int id) { return id == 27 ? std::string("LM:12 & 3") : ""; }),
              "HotelID=1001&UserID=2001&Alias2=&Alias11=&Alias27=LM%3A12+%26+3");
    CNameValue location;
    // The record's order differs from the body's: TaxRate is followed by LocationID, and Version
    // sits between country and Enabled. Version and LocationID come from the arguments, since this
    // record has neither.
    location.ParseAssignments("Name=St. John's|State=NL|Country=Canada|Enabled=1|TaxRate=0.15", '|');
    EXPECT_EQ(LocationVersionBody(location, 1.24, 7),
              "LocationName=St.+John%27s&LocationState=NL&LocationCountry=Canada&Version=1.24&Enabled=1&"
              "TaxRate=0.15&LocationID=7");
}

TEST(AdminEndpoint, HttpsByDefaultAndCredentialsOverHttpOnlyToLoopback) {
    const struct {
        // Applied on top of valid credentials, so a row lists only what differs; an empty value
        // here replaces the credential set before it.
        std::vector<std::pair<const char*, const char*>> settings;
        bool ok;
        const char* host;
        bool secure;
        int port;
        // Plain http to a host that is not loopback is refused under AdminScheme, not AdminHost.
        // "127.0.0.1.evil.test" must end there too: it begins like a loopback address but is
        // another host, so comparing only the start of the name would fail this row.
        const char* namedSetting;  // the setting the refusal names
    } cases[] = {
        {{}, true, "admin.roomfinch.test", true, 443, ""},
        {{{"AdminPort", "8443"}}, true, "admin.roomfinch.test", true, 8443, ""},
        {{{"AdminScheme", "HTTP"}, {"AdminHost", "127.0.0.1"}}, true, "127.0.0.1", false, 80, ""},
        {{{"AdminScheme", "http"}, {"AdminHost", "localhost"}}, true, "localhost", false, 80, ""},
        {{{"AdminScheme", "http"}, {"AdminHost", "[::1]"}}, true, "[::1]", false, 80, ""},
        {{{"AdminScheme", "http"}}, false, "", false, 0, "AdminScheme"},
        {{{"AdminScheme", "http"}, {"AdminHost", "127.0.0.1.evil.test"}}, false, "", false, 0, "AdminScheme"},
        {{{"AdminScheme", "ftp"}}, false, "", false, 0, "AdminScheme"},
        {{{"AdminHost", " "}}, false, "", false, 0, "AdminHost"},
        {{{"AdminPassword", ""}}, false, "", false, 0, "AdminPassword"},
        {{{"AdminUser", ""}}, false, "", false, 0, "AdminUser"},
    };
    for (const auto& c : cases) {
        // Clearing comes first so that no row inherits the scheme or host of the one before; the
        // row's own settings come last so that they win over the credentials.
        rf::Settings().Clear();
        rf::Settings().Set("AdminUser", "wubel");
        rf::Settings().Set("AdminPassword", "ferquilt");
        for (const auto& [key, value] : c.settings) rf::Settings().Set(key, value);
        rf::admin::AdminEndpoint e;
        std::string error;
        const bool ok = rf::admin::ReadAdminEndpoint(e, true, &error);
        EXPECT_EQ(ok, c.ok) << error;
        if (ok) {
            EXPECT_EQ(e.host, c.host);
            EXPECT_EQ(e.secure, c.secure);
            EXPECT_EQ(e.port, c.port);
        } else {
            EXPECT_NE(error.find(c.namedSetting), std::string::npos) << error;
        }
    }
    // The settings outlive the test, so the last row's empty AdminUser must not reach the next
    // one.
    rf::Settings().Clear();
}

TEST_F(MaintenanceTest, PostsSucceedOnlyWithStatus200AndTheirText) {
    const struct {
        AdminScript script;
        Answer answer;
        // Two separate verdicts: answered needs status 200, succeeded also needs the text the
        // script reports success with. "Hotel not found" with 200 is therefore answered but not
        // succeeded, while "Deleted hotel" with 500 is neither.
        bool answered, succeeded;
    } cases[] = {
        {AdminScript::ModifyHotel, {200, "ok"}, true, true},
        {AdminScript::ModifyHotel, {500, "Internal error"}, false, false},  // a 500 page is no success
        {AdminScript::ModifyHotel, {404, "Not found"}, false, false},
        {AdminScript::ModifyHotel, {0, "", false}, false, false},
        {AdminScript::DeleteHotel, {200, "Deleted hotel"}, true, true},
        {AdminScript::DeleteHotel, {200, "Hotel not found"}, true, false},
        {AdminScript::DeleteHotel, {500, "Deleted hotel"}, false, false},
    };
    for (const auto& c : cases) {
        Answers(AdminScriptOf(c.script).name, c.answer);
        const AdminResult r = PostAdminScript(c.script, "HotelID=1");
        // Sent stays true even when no answer comes back; it turns false only when the post is
        // refused beforehand, as in the credentials test below.
        EXPECT_TRUE(r.sent);
        EXPECT_EQ(r.answered, c.answered) << c.answer.status << " " << c.answer.body;
        EXPECT_EQ(r.succeeded, c.succeeded) << c.answer.status << " " << c.answer.body;
        EXPECT_EQ(r.error.empty(), c.succeeded) << r.error;
        // Several rows use the same script, so its canned answer is dropped before the next row
        // sets another.
        ClearAnswers();
    }
}

TEST_F(MaintenanceTest, EachScriptGoesWithItsFlags) {
    const struct {
        AdminScript script;
        const char* target;
        bool http11;
        // How many requests one failing call makes: ModifyHotel is tried twice, the other scripts
        // once.
        std::size_t attempts;
        bool cookies;
    } cases[] = {
        {AdminScript::CreateHotel, "/Roomfinch/Scripts/Admin/Hotel_CreateResult.asp", true, 1, true},
        {AdminScript::ModifyHotel, "/Roomfinch/Scripts/Admin/Hotel_ModifyResult.asp", false, 2, false},
        {AdminScript::DeleteHotel, "/Roomfinch/Scripts/Admin/Hotel_DeleteResult.asp", true, 1, true},
        {AdminScript::ModifyAliases, "/Roomfinch/Scripts/Admin/HotelAlias_ModifyThisResult.asp", true, 1, true},
        {AdminScript::UpdateVersion, "/Roomfinch/Scripts/Admin/Location_UpdateVersion.asp", true, 1, true},
    };
    for (const auto& c : cases) {
        Answers(c.target, {0, "", false});  // every attempt fails, so all of them are made
        PostAdminScript(c.script, "HotelID=1&UserID=2");
        const auto sent = Sent(c.target);
        // An assertion rather than an expectation, because sent[0] is read next and must exist.
        ASSERT_EQ(sent.size(), c.attempts) << c.target;
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].host, "admin.roomfinch.test");
        EXPECT_EQ(sent[0].port, 443);
        EXPECT_TRUE(sent[0].secure);
        EXPECT_EQ(sent[0].http11, c.http11);
        EXPECT_EQ(sent[0].useCookies, c.cookies);
        EXPECT_EQ(sent[0].body, "HotelID=1&UserID=2");
        EXPECT_NE(std::find(sent[0].headers.begin(), sent[0].headers.end(),
                            "Content-Type: application/x-www-form-urlencoded"),
                  sent[0].headers.end());
    }
}

TEST_F(MaintenanceTest, NothingIsPostedWithoutCredentialsOrOverPlainHttpToAnotherHost) {
    rf::Settings().Set("AdminPassword", "");
    AdminResult r = PostAdminScript(AdminScript::ModifyHotel, "HotelID=1");
    EXPECT_FALSE(r.sent);
    EXPECT_NE(r.error.find("AdminPassword"), std::string::npos);
    // With the password back in place, the second refusal can only come from the scheme.
    rf::Settings().Set("AdminPassword", "ferquilt");
    rf::Settings().Set("AdminScheme", "http");
    r = PostAdminScript(AdminScript::ModifyHotel, "HotelID=1");
    EXPECT_FALSE(r.sent);
    // The recorded requests cover both calls, so neither of them reached the network layer.
    EXPECT_TRUE(requests.empty());
}

TEST_F(MaintenanceTest, VersionBumpRaisesFromTheLastPostedAndOnlyWhenChanged) {
    CNameValueList locations;
    FillLocations(locations);
    // Carries the last version sent between calls. The record stays at 1.234, so without this
    // memory a second raise would send 1.24 again instead of 1.25.
    PostedLocationVersions posted;
    LocationChanges changes;
    // Nothing without the flag.
    EXPECT_EQ(BumpLocationVersion(locations, changes, posted, 1), 0);
    changes.Touch(1);
    EXPECT_EQ(BumpLocationVersion(locations, changes, posted, 1), 1);
    // A bump uses up the change flag, so another Touch is needed before the next call posts
    // anything.
    EXPECT_EQ(changes.changed, 0);
    changes.Touch(1);
    BumpLocationVersion(locations, changes, posted, 1);  // a second raise still raises
    // A location missing from the list posts nothing, and the flag is cleared all the same.
    changes.Touch(99);
    EXPECT_EQ(BumpLocationVersion(locations, changes, posted, 99), 0);
    EXPECT_EQ(changes.changed, 0);
    EXPECT_TRUE(changes.touched.empty());
    // Every location a change reached is raised once.
    changes.Touch(2);
    changes.Touch(1);
    // The result counts both touched locations although the argument names only location 1.
    // Location 1 is posted first even though 2 was touched before it.
    EXPECT_EQ(BumpLocationVersion(locations, changes, posted, 1), 2);
    const std::vector<std::string> bodies = SentBodies("Location_UpdateVersion.asp");
    // One post from each of the first two raises, none for location 99 and two from the last call
    // make four.
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[0],
              "LocationName=Las+Vegas&LocationState=NV&LocationCountry=USA&Version=1.24&Enabled=0&TaxRate=0.12&"
              "LocationID=1");
    EXPECT_NE(bodies[1].find("&Version=1.25&"), std::string::npos);
    EXPECT_NE(bodies[2].find("&Version=1.26&"), std::string::npos);
    EXPECT_NE(bodies[3].find("LocationName=Paris&LocationState=n%2Fa&LocationCountry=France&Version=2.51&"),
              std::string::npos);
    // The record keeps the version the service sent.
    EXPECT_DOUBLE_EQ(locations.FindByInt("LocationID", 1)->GetDouble("Version"), 1.234);
}

}  // namespace
