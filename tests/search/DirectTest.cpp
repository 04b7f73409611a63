// The " Direct" site: the engine of each direct-hotel key of the context, in turn.
#include <gtest/gtest.h>

#include "search/engines/DirectHotels.h"
#include "tests/harness/EngineHarness.h"

namespace {

constexpr char kIhgReply[] =
    "<IHG:Success><IHG:RoomStay><IHG:BasicPropertyInfo ChainCode=\"HI\" HotelCode=\"A\"/>"
    "<IHG:RoomRate ><IHG:Base AmountBeforeTax=\"80\" CurrencyCode=\"USD\"/></IHG:RoomRate></IHG:RoomStay>";

}  // namespace

TEST(Direct, EachKnownKeyRunsItsEngineAndTheResultsAddUp) {
    rf::test::FakeSite site;
    site.Serve("/b2b/xml/hotelavailsearch/hotels.xml", kIhgReply);
    rf::test::EngineRun s(" Direct", 22);
    s.ctx.nRooms = 1;
    s.ctx.ppDirectKeys = {"ihg", "NoSuchHotel", "IHG", "Extra"};
    s.ctx.ppDirectSearchKeys = {"Atlanta,GA,US,United States", "x", "Paris,,FR,France"};  // one short: "Extra" unread
    EXPECT_EQ(SearchDirectChains(&s.ctx), 2);
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);  // the unknown key sends nothing
    EXPECT_NE(requests[0].body.find("<CityName>Atlanta</CityName>"), std::string::npos);
    EXPECT_NE(requests[1].body.find("<CityName>Paris</CityName>"), std::string::npos);  // its own search key

    rf::test::EngineRun none(" Direct", 22);
    EXPECT_EQ(SearchDirectChains(&none.ctx), 0);
    EXPECT_EQ(site.RequestCount(), 2u);
}
