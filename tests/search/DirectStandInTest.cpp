// The " Direct" site against its stand-in sites over loopback HTTP, run by the site thread with the
// demo city's hotel-website list as the client puts it into the context.
#include <gtest/gtest.h>

#include "tests/search/SiteThreadRun.h"
#include "tools/standin/sites/DirectSites.h"

using namespace rf;
using namespace rf::standin;

namespace {

const Stay kStay = Stay::FromCheckIn(2009, 4, 30, 2);

class DirectSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override { Start({kDirectSite}); }
};

}  // namespace

TEST_F(DirectSites, EveryDirectHotelOfTheDemoCity) {
    auto ctx = rf::test::DemoCityContext(kDirectSite, 22, kStay, window_);
    ctx->nBeds = 1;
    ctx->nAdults = 3;
    for (const DirectKey& k : DemoCityDirectKeys()) {
        ctx->ppDirectKeys.push_back(k.key);
        ctx->ppDirectSearchKeys.push_back(k.searchKey);
    }
    auto run = rf::test::RunSiteThread(ctx, window_);
    EXPECT_EQ(run.Names(), (std::set<std::string>{"HI:LASRS", "IC:LASST", "HI:LASGP", "CP:LASNC", "HI:LASRR", "IN:LASLH",
                                                  "IC:LASOT", "HX:LASPC", "Mirage Hotel and Casino", "Bellagio",
                                                  "MGM Grand", "Circus Circus", "Silver Legacy"}));
    // The chain's two rates of each of its hotels; three rooms a casino hotel; three offers of the Silver Legacy.
    EXPECT_EQ(run.count, 8 * 2 + 4 * 3 + 3);

    const auto rates = run.records.equal_range("HI:LASRS");
    ASSERT_EQ(std::distance(rates.first, rates.second), 2);
    const HOTEL_ROOM_INFO& flex = *rates.first->second;
    const double night = DemoPrices::For(Demo(), "IHG").Night(*Demo().Hotel(1020), kStay, 0);
    EXPECT_EQ(flex.pNightlyRates, (std::vector<double>{night, night}));
    EXPECT_EQ(flex.szStreet, "3700 W Flamingo Rd");
    EXPECT_EQ(flex.szState, "NV");
    EXPECT_EQ(flex.szRoomType, "Best Flexible Rate: 1 King Bed Nonsmoking");
    EXPECT_NE(flex.pszBooking.find("url=http://www.ihg.test/hotels/book?hotelCode=LASRS&amp;ratePlan=IGCOR"),
              std::string::npos);

    const auto rooms = run.records.equal_range("Circus Circus");  // the booking engine's other path
    ASSERT_EQ(std::distance(rooms.first, rooms.second), 3);
    const HOTEL_ROOM_INFO& king = *rooms.first->second;
    EXPECT_EQ(king.szRoomType, "Resort King");
    EXPECT_EQ(king.pNightlyRates, Nights("CasinoHotel", 1007, kStay));
    EXPECT_NE(king.pszBooking.find("/MGM/go/svnadbwo3174825623umc/direct/01/?kbid=415263&amp;m=454"), std::string::npos);

    const auto offers = run.records.equal_range("Silver Legacy");  // three adults: 10 more a night
    ASSERT_EQ(std::distance(offers.first, offers.second), 3);
    std::vector<double> nights = Nights("SilverLegacy", 1002, kStay);
    for (double& n : nights) n += 10.0;
    EXPECT_EQ(offers.first->second->pNightlyRates, nights);
    EXPECT_EQ(offers.first->second->szState, "NV");
    EXPECT_NE(offers.first->second->pszBooking.find("name=\"_SESSIONID\" value=\"RN0417\""), std::string::npos);
}
