/*
 * Checks how map-site requests are built and how replies are read, then one whole lookup from
 * request to posted reply. The builders and readers are plain functions, so tables of inputs and
 * exact expected texts drive them, and an empty optional stands for "no lookup" or "nothing
 * found". The lookup itself runs against the fixture's in-memory transport, and its results are
 * collected from a recording window. The settings are shared by the whole process, so the test
 * that changes them clears them before and after.
 */
#include <gtest/gtest.h>

#include "foundation/ConfFile.h"
#include "maintenance/Geocoding.h"
#include "tests/maintenance/MaintenanceFixture.h"

namespace {

using namespace rf::geo;

// The expected paths are compared as whole strings, so the order of the fields and the encoding
// count too. Country names turn into codes ("United Kingdom" to uk, "France" to fr), and a country
// without a lookup, such as Austria, gives no path. The state goes into csz for the US rows only;
// elsewhere its place stays empty, which leaves the two plus signs in "London%2C++SW1A".
TEST(Geocoding, YahooPathOfAHotel) {
    const struct {
        const char *address, *city, *state, *zip, *country;
        const char* expected;  // "" : nothing is looked up
    } cases[] = {
        // A zip "n/a" is sent empty: the csz value ends in the state and '+'.
        {"3475 Las Vegas Blvd S", "Las Vegas", "NV", "n/a", "USA",
         "/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=3475+Las+Vegas+Blvd+S&csz=Las+Vegas%2C+NV+"
         "&country=us&Get%A0Map=Get+Map"},
        {"10 Downing St", "London", "Greater London", "SW1A", "United Kingdom",
         "/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=10+Downing+St&csz=London%2C++SW1A"
         "&country=uk&Get%A0Map=Get+Map"},
        // The country test ignores case; the code replacement does not.
        {"1 Main", "Reno", "NV", "89501", "usa",
         "/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=1+Main&csz=Reno%2C+NV+89501"
         "&country=usa&Get%A0Map=Get+Map"},
        // Values that would change the query are encoded.
        {"5 A&B #2", "Paris", "n/a", "75001", "France",
         "/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=5+A%26B+%232&csz=Paris%2C++75001"
         "&country=fr&Get%A0Map=Get+Map"},
        {"1 Ring", "Wien", "W", "1010", "Austria", ""},
    };
    for (const auto& c : cases) {
        auto path = YahooHotelPath(c.address, c.city, c.state, c.zip, c.country);
        // value_or folds a missing path into "", so one comparison serves both the built paths and
        // the Austrian row.
        EXPECT_EQ(path.value_or(""), c.expected) << c.country;
    }
    // The centre of a town uses the same query with an empty addr. Its csz stops right after the
    // state, "Las+Vegas%2C+NV", without the trailing '+' that a hotel with an empty zip gets.
    EXPECT_EQ(YahooCentrePath("Las Vegas", "NV", "USA").value_or(""),
              "/py/maps.py?BFCat=&Pyt=Tmap&newFL=Use+Address+Below&addr=&csz=Las+Vegas%2C+NV&country=us"
              "&Get%A0Map=Get+Map");
    EXPECT_FALSE(YahooCentrePath("Oslo", "", "Norway"));
}

TEST(Geocoding, MsnFormOfAHotel) {
    // These fields are the same for the request below whatever the hotel, and they sit between
    // ZipText and the second copy of the region numbers.
    const std::string tail = "&FndControl:isRegionChange=0&FndControl:resultOffSet=0";
    // The view state has to come back to the site unchanged, so its '+', '&' and '=' are encoded:
    // a bare '+' would be decoded as a space and a bare '&' would start a new field. Unlike the
    // Yahoo path, a zip of "n/a" is sent as it is, encoded to n%2Fa.
    EXPECT_EQ(MsnHotelBody("dDw+&=", "3475 Las Vegas Blvd S", "Las Vegas", "NV", "n/a", "USA").value_or(""),
              "__VIEWSTATE=dDw%2B%26%3D&FndControl:SearchType=Address&FndControl:ARegionSelect=12"
              "&FndControl:PRegionSelect=13&FndControl:StreetText=3475+Las+Vegas+Blvd+S&FndControl:CityText=Las+Vegas"
              "&FndControl:StateText=NV&FndControl:ZipText=n%2Fa" +
                  tail + "&FndControl:BkARegion=12&FndControl:BkPRegion=13&FndControl:hiddenSearchType=");
    const struct {
        const char* country;
        // The closing '&' pins the whole number: "ARegionSelect=2" alone would also be found in a
        // body holding 20. The Swiss row looks at BkARegion, the second copy of the region.
        const char* region;
        // The state "ON" is passed for each row, but only the Canadian body carries it; the
        // European ones must send the field empty.
        const char* stateText;
    } cases[] = {
        {"Austria", "ARegionSelect=0&", "StateText=&"},
        {"united kingdom", "ARegionSelect=11&", "StateText=&"},
        {"Canada", "ARegionSelect=2&", "StateText=ON&"},
        {"Switzerland", "BkARegion=10&", "StateText=&"},
    };
    for (const auto& c : cases) {
        const std::string body = MsnHotelBody("", "1 Ring", "Town", "ON", "", c.country).value_or("");
        EXPECT_NE(body.find(c.region), std::string::npos) << c.country << ": " << body;
        EXPECT_NE(body.find(c.stateText), std::string::npos) << c.country << ": " << body;
    }
    // A country without a region number gives no body at all, so the caller has nothing to post.
    EXPECT_FALSE(MsnHotelBody("", "1 Ring", "Town", "", "", "Japan"));
}

TEST(Geocoding, MsnFormPathIsTheCapturedActionOfTheMapSiteOnly) {
    const char* server = "http://www.mapsite.test";
    const struct {
        const char *action, *path;
    } cases[] = {
        {"http://www.mapsite.test/home.aspx", "/home.aspx"},
        {"HTTP://WWW.MAPSITE.TEST/Find.aspx?x=1", "/Find.aspx?x=1"},
        {"http://www.mapsite.test", "/"},
        {"http://www.mapsite.test.evil.test/steal", "/home.aspx"},
        {"http://evil.test/home.aspx", "/home.aspx"},
        {"/relative.aspx", "/home.aspx"},
    };
    for (const auto& c : cases) EXPECT_EQ(MsnFormPath(c.action, server), c.path) << c.action;
}

TEST(Geocoding, RepliesGiveCoordinatesAndTheZip) {
    const struct {
        const char* reply;
        const char* zip;
        bool found;
        double latitude, longitude;
        // The zip the hotel should end up with. A known zip such as 89109 is never replaced; only
        // an empty one or "n/a" may take the reply's digits. "N/A" comes back in lower case.
        const char* zipAfter;
    } cases[] = {
        {"<a href=\"?slt=40.75&sln=-73.99&zip=10001&country=us\">", "", true, 40.75, -73.99, "10001"},
        {"slt=40.75", "n/a", true, 40.75, 0, "n/a"},  // no longitude: the caller takes nothing
        {"no markers here", "89109", false, 0, 0, ""},
        {"slt=1&sln=2&zip=10001&country=ca", "n/a", true, 1, 2, "n/a"},  // zip only from a US reply
        {"slt=1&sln=2&zip=ABCDE&country=us", "N/A", true, 1, 2, "n/a"},  // not a digit
        {"slt=1&sln=2&country=us&zip=123", "", true, 1, 2, "123"},       // a short zip takes what is there
        {"slt=1&sln=2&country=us", "", true, 1, 2, ""},                  // no "zip=": kept
        {"slt=1&sln=2&zip=10001&country=us", "89109", true, 1, 2, "89109"},
        {"slt=-.5x&sln=", "", true, -0.5, 0, ""},
    };
    for (const auto& c : cases) {
        auto r = ReadYahooReply(c.reply, c.zip);
        // ASSERT leaves the test on a mismatch, because the lines below would otherwise read an
        // empty optional. Rows that expect nothing end at the continue.
        ASSERT_EQ(r.has_value(), c.found) << c.reply;
        if (!r) continue;
        // The last row shows how numbers are read: "-.5x" gives -0.5 because reading stops at the
        // x, and an empty "sln=" gives 0.
        EXPECT_DOUBLE_EQ(r->latitude, c.latitude) << c.reply;
        EXPECT_DOUBLE_EQ(r->longitude, c.longitude) << c.reply;
        EXPECT_EQ(r->zip, c.zipAfter) << c.reply;
    }
    // Here the coordinates are the value attributes of two hidden inputs found by their ids, and
    // the zip passed in is handed back.
    auto msn = ReadMsnReply(
        "<input name=\"a\" id=\"MapForm_TextLatitude\" type=\"hidden\" value=\"36.1162\" />"
        "<input name=\"b\" id=\"MapForm_TextLongitude\" type=\"hidden\" value=\"-115.1745\" />",
        "89109");
    ASSERT_TRUE(msn);
    EXPECT_DOUBLE_EQ(msn->latitude, 36.1162);
    EXPECT_DOUBLE_EQ(msn->longitude, -115.1745);
    EXPECT_EQ(msn->zip, "89109");
    EXPECT_FALSE(ReadMsnReply("<html>nothing</html>", ""));

    // With both pairs present the mlt and mln pair wins over slt and sln; the next reply shows the
    // fallback to the latter. A longitude alone is not a centre.
    auto centre = ReadCentre("slt=1&sln=2&mlt=36.11&mln=-115.17");
    ASSERT_TRUE(centre);
    EXPECT_DOUBLE_EQ(centre->latitude, 36.11);
    EXPECT_DOUBLE_EQ(centre->longitude, -115.17);
    centre = ReadCentre("slt=1.5&sln=2.5");
    ASSERT_TRUE(centre);
    EXPECT_DOUBLE_EQ(centre->latitude, 1.5);
    EXPECT_FALSE(ReadCentre("mln=3"));
}

class GeocodeThreadTest : public rf::test::MaintenanceTest {};

TEST_F(GeocodeThreadTest, PostsEveryOutcomeWithItsHotel) {
    Answers("/py/maps.py", {200, "slt=1&sln=2"});
    // Status 0 with reached false is a connection that fails, as opposed to a server that answers
    // with an error.
    Answers("/home.aspx", {0, "", false});
    rf::RecordingTarget window;
    // The thread routine is called directly, Yahoo first, so the replies can be told apart by
    // their position in the window.
    for (bool post : {false, true}) {
        auto request = std::make_unique<GeocodeRequest>();
        request->host = post ? "www.mapsite.test" : "maps.yahoo.test";
        request->path = post ? "/home.aspx" : "/py/maps.py?addr=1";
        request->hasPostBody = post;
        // Both requests carry a body, but hasPostBody alone decides the method: the Yahoo one must
        // still go out as a GET.
        request->postBody = "__VIEWSTATE=";
        request->replyWindow = window.Target();
        request->listIndex = 3;
        request->HotelID = post ? 1002 : 1001;
        GeocodeThread(std::move(request));
    }
    std::vector<rf::Message> got = window.Drain();
    ASSERT_EQ(got.size(), 2u);
    auto yahoo = got[0].Take<GeocodeReply>();
    auto msn = got[1].Take<GeocodeReply>();
    ASSERT_TRUE(yahoo && msn);
    EXPECT_EQ(got[0].id, WM_GEOCODE_REPLY);
    EXPECT_TRUE(yahoo->succeeded);
    EXPECT_EQ(yahoo->HotelID, 1001);
    EXPECT_EQ(yahoo->listIndex, 3);
    // The reply text holds the response head as well, so the body is looked for behind the blank
    // line that ends the head, and length counts all of it.
    EXPECT_NE(yahoo->reply.find("\r\n\r\nslt=1&sln=2"), std::string::npos);
    EXPECT_EQ(yahoo->length, static_cast<int>(yahoo->reply.size()));
    EXPECT_FALSE(msn->succeeded);  // a failed lookup is posted too
    EXPECT_EQ(msn->HotelID, 1002);

    const auto gets = Sent("/py/maps.py");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].method, "GET");
    EXPECT_EQ(gets[0].port, 80);
    EXPECT_FALSE(gets[0].secure);
    const auto posts = Sent("/home.aspx");
    // The fixture replaces the pause between attempts with nothing, so the retries take no time
    // here.
    ASSERT_EQ(posts.size(), 3u);  // three attempts
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].body, "__VIEWSTATE=");
}

TEST(Geocoding, MapHostsComeFromTheSettings) {
    // With no settings at all, the built-in hosts apply, and the port defaults to 80.
    rf::Settings().Clear();
    EXPECT_EQ(YahooMapHost(), "maps.yahoo.test");
    std::string host;
    int port = 0;
    ASSERT_TRUE(MsnMapHost(host, port));
    EXPECT_EQ(host, "www.mapsite.test");
    EXPECT_EQ(port, 80);
    // MapSite is a whole address from which host and port are split, here 8080, while the Yahoo
    // setting is a bare host name.
    rf::Settings().Set("MapSite", "http://maps.example.org:8080");
    rf::Settings().Set("YahooMap.SearchHost", "maps.example.net");
    EXPECT_EQ(MsnMapServer(), "http://maps.example.org:8080");
    ASSERT_TRUE(MsnMapHost(host, port));
    EXPECT_EQ(host, "maps.example.org");
    EXPECT_EQ(port, 8080);
    EXPECT_EQ(YahooMapHost(), "maps.example.net");
    rf::Settings().Clear();
}

}  // namespace
