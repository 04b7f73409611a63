// The " Direct" site: the engine of each direct-hotel key of the context, in turn.
#include <gtest/gtest.h>

#include "search/engines/DirectHotels.h"
#include "tests/harness/EngineHarness.h"

namespace {

// One room stay with a single 80 USD rate, so each request this reply answers adds one record to
// the total.
constexpr char kIhgReply[] =
    "<IHG:Success><IHG:RoomStay><IHG:BasicPropertyInfo ChainCode=\"HI\" HotelCode=\"A\"/>"
    "<IHG:RoomRate ><IHG:Base AmountBeforeTax=\"80\" CurrencyCode=\"USD\"/></IHG:RoomRate></IHG:RoomStay>";

}  // namespace

TEST(Direct, EachKnownKeyRunsItsEngineAndTheResultsAddUp) {
    rf::test::FakeSite site;
    site.Serve("/b2b/xml/hotelavailsearch/hotels.xml", kIhgReply);
    // The ACTION value here names the path of the same engine's next request, which is why /post
    // is served as well.
    site.Serve("/cgi-bin/lansaweb?procfun", "ACTION=\"/post\">");
    site.Serve("/post", "<font size=\"2\"> R<font size =\"4\">\t<b> $80< $80</font>");
    site.Serve("/bookingengine.aspx?pid=001", "<tr><td><span id=\"x_lblName\">King</span>&nbsp;&nbsp;$90<&nbsp;&nbsp;$90</td>");
    rf::test::EngineRun s(" Direct", 22);
    s.ctx.nRooms = 1;
    // Keys and search keys pair up by position. "ihg" and "IHG" reach the same engine, so key case
    // does not matter.
    s.ctx.ppDirectKeys = {"ihg", "silverlegacy", "NoSuchHotel", "mgmgrand", "IHG", "Extra"};
    // One search key short: "Extra" is not read.
    s.ctx.ppDirectSearchKeys = {"Atlanta,GA,US,United States", "", "x", "", "Paris,,FR,France"};
    // One record each from ihg, silverlegacy, mgmgrand and IHG.
    EXPECT_EQ(SearchDirectChains(&s.ctx), 4);
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 6u);  // the unknown key sends nothing
    EXPECT_NE(requests[0].body.find("<CityName>Atlanta</CityName>"), std::string::npos);
    EXPECT_EQ(requests[1].target.rfind("/cgi-bin/lansaweb?procfun", 0), 0u);
    // Index 3 because ihg sends one request and silverlegacy two before this engine starts.
    EXPECT_EQ(requests[3].target, "/bookingengine.aspx?pid=001");
    EXPECT_NE(requests[5].body.find("<CityName>Paris</CityName>"), std::string::npos);  // its own search key

    // With no keys in the context nothing is sent, so the site's running count stays at 6.
    rf::test::EngineRun none(" Direct", 22);
    EXPECT_EQ(SearchDirectChains(&none.ctx), 0);
    EXPECT_EQ(site.RequestCount(), 6u);
}
