// The stand-in service's Travelweb scripts over loopback HTTP, asked with the paths the Travelweb
// Processing dialog builds.
#include <gtest/gtest.h>

#include "batch/TravelwebProcessingModel.h"
#include "foundation/ConfFile.h"
#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

using namespace rf;
using namespace rf::standin;

namespace {

// Each test gets a freshly loaded demo service behind a plain HTTP listener. Requests name the
// loopback address and the real port, so no routes are needed in Settings.
class TravelwebScripts : public ::testing::Test {
protected:
    void SetUp() override {
        Settings().Clear();
        // The data is loaded first, then the scripts are registered, and only then does the
        // listener open, so no request can meet a half-built service.
        ASSERT_TRUE(service_.Load(std::string(RF_STANDIN_DATA_DIR) + "/")) << service_.Error();
        service_.Register(standIn_);
        StandInOptions options;
        options.tlsPort = -1;
        ASSERT_TRUE(standIn_.Start(options)) << standIn_.Error();
    }
    void TearDown() override { standIn_.Stop(); }

    // Returns the whole reply rather than the body alone; the tests pick values out of it by name
    // or search it for text.
    std::string Script(const std::string& scriptAndQuery) {
        std::string reply;
        const std::string path = "/Roomfinch/Scripts/License/" + scriptAndQuery;
        if (HttpRequest("127.0.0.1", standIn_.PlainPort(), "GET", path.c_str(), "", "", "", &reply, true, false, "", 80,
                        nullptr, false, 1, true, false, false, false) != 0)
            return "failed";
        return reply;
    }
    // The lookup of a row as the dialog sends it.
    std::string Lookup(const CNameValue& row) { return Script(TravelwebLookupPath(row)); }

    // Declared before standIn_ and so destroyed after it, which keeps the service alive for as
    // long as the server holding its scripts.
    ServiceStandIn service_{Demo()};
    StandIn standIn_;
};

// One partner key leads to the hotel and to a differently spelt name for each travel site, so a
// mix-up between two sites' aliases would show.
TEST_F(TravelwebScripts, LookupByPartnerKeyGivesTheHotelAndItsSiteNames) {
    CNameValue row;
    row.Set("TravelwebAlias", "HI:10001");
    const std::string reply = Lookup(row);
    EXPECT_EQ(GetReplyValue("HotelID", reply), "1001");
    EXPECT_EQ(GetReplyValue("LocationID", reply), "1");
    EXPECT_EQ(GetReplyValue("HotelName", reply), "Desert Rose Hotel & Casino");
    EXPECT_EQ(GetReplyValue("TravelwebAlias", reply), "HI:10001");
    EXPECT_EQ(GetReplyValue("LocationName", reply), "Las Vegas");
    EXPECT_EQ(GetReplyValue("ExpediaAlias", reply), "Desert Rose Hotel and Casino");
    EXPECT_EQ(GetReplyValue("HRNAlias", reply), "Desert Rose Hotel");
    EXPECT_EQ(GetReplyValue("TravelocityAlias", reply), "Desert Rose Hotel-Casino");
    EXPECT_EQ(GetReplyValue("OrbitzAlias", reply), "Desert Rose Hotel & Casino Las Vegas");
    EXPECT_FALSE(GetReplyValue("ExpediaSearchKey", reply).empty());
    EXPECT_FALSE(GetReplyValue("OrbitzSearchKey", reply).empty());
}

TEST_F(TravelwebScripts, UnknownPropertiesGiveHotelIdZero) {
    // The last alias holds a quote and a condition that is true for every row. It must be compared
    // as plain text: pasted into a query it would match hotels and give an id other than 0.
    for (const char* alias : {"MC:10030", "ZZ:99999", "HI:10001' OR '1'='1"}) {
        SCOPED_TRACE(alias);
        CNameValue row;
        row.Set("TravelwebAlias", alias);
        const std::string reply = Lookup(row);
        // Makes sure the reply states the id, so that the 0 below is an answer and not a missing
        // value.
        ASSERT_NE(reply.find("HotelID="), std::string::npos);
        EXPECT_EQ(GetReplyValue("HotelID", reply), "0");
    }
    CNameValue row;
    row.Set("TravelwebAlias", "MC:10030");
    // An id of 0 does not mean an empty reply: this property has no hotel id, yet its name is
    // known.
    EXPECT_EQ(GetReplyValue("HotelName", Lookup(row)), "Starlight Bay Inn");
}

TEST_F(TravelwebScripts, TopHotelLookupsFindTheSitesNameAsData) {
    // A name with a quote and an ampersand (the admin scripts' alias of a hotel on Expedia).
    service_.Database().Modify(1020, [](StoredHotel& h) { h.aliases[17] = "Joe's B&B"; });
    CNameValue expedia;
    expedia.SetBool("ExpediaTopHotel", 1);
    // The ampersand has to be escaped in the path, or the parameter would end at "Joe's B" and the
    // hotel would not be found.
    expedia.Set("ExpediaAlias", "Joe's B&B");
    expedia.SetInt("LocationID", 1);
    std::string reply = Lookup(expedia);
    EXPECT_EQ(GetReplyValue("HotelID", reply), "1020");
    EXPECT_EQ(GetReplyValue("TravelwebAlias", reply), "HY:10020");
    EXPECT_EQ(GetReplyValue("ExpediaAlias", reply), "Joe's B&B");

    CNameValue orbitz;
    orbitz.SetBool("OrbitzTopHotel", 1);
    orbitz.Set("OrbitzAlias", "Desert Rose Hotel & Casino Las Vegas");
    // The name alone does not decide: the same lookup finds hotel 1001 in location 1 and nothing
    // in location 2.
    orbitz.SetInt("LocationID", 1);
    reply = Lookup(orbitz);
    EXPECT_EQ(GetReplyValue("HotelID", reply), "1001");
    EXPECT_EQ(GetReplyValue("TravelwebAlias", reply), "HI:10001");
    // Another location's hotel of that name is not found.
    orbitz.SetInt("LocationID", 2);
    EXPECT_EQ(GetReplyValue("HotelID", Lookup(orbitz)), "0");
}

TEST_F(TravelwebScripts, UploadChecksTheSessionAndIsRecorded) {
    CNameValue row;
    row.Set("TravelwebAlias", "HI:10001");
    row.Set("City", "Las Vegas");
    CNameValue stranger;
    stranger.SetInt("UserID", 2007);
    // This session number was not handed out by a login, so the upload must be refused.
    stranger.SetInt("SessionID", 12345);
    EXPECT_NE(Script(TravelwebResultsUploadPath(row, &stranger)).find("Success=0"), std::string::npos);

    const std::string login = Script("RF_LoginEx257.asp?Email=travelweb@roomfinch.test&Password=" +
                                     std::string(kDemoPassword) + "&Version=2.75&IP=&OSInfo=&DistributionPartnerID=0");
    CNameValue user;
    // The login packs the user's fields into one value, separated by bars. The parsed result
    // carries the session that the next upload needs.
    user.ParseAssignments(GetReplyValue("User", login), '|');
    EXPECT_EQ(user.GetInt("TravelwebAutomation"), 1);
    EXPECT_NE(Script(TravelwebResultsUploadPath(row, &user)).find("Success=1"), std::string::npos);
    const std::vector<ServiceCallRecord> calls = service_.CallsOf("rf_travelwebresultswithorbitz.asp");
    // The refused upload is recorded as well, so the accepted one is the second entry, calls[1].
    ASSERT_EQ(calls.size(), 2u);
    bool cityDecoded = false;
    // The space in the city must survive the escaping in the path and the decoding by the service.
    for (const auto& [k, v] : calls[1].params) cityDecoded |= k == "City" && v == "Las Vegas";
    EXPECT_TRUE(cityDecoded);
}

}  // namespace
