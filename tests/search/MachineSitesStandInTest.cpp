// The engines of the sites' machine interfaces and of their sister pages (OneTravel, HotelClub,
// LodgingCom) against their stand-in sites over loopback HTTP and TLS, each run by the site thread
// as a demo search runs it: every demo hotel as the site spells it, priced by the site's demo prices.
#include <gtest/gtest.h>

#include <set>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "tests/search/SiteThreadRun.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

using namespace rf;
using namespace rf::standin;

namespace {

// Thursday 30 April 2009, two nights: across the month's end.
const Stay kStay = Stay::FromCheckIn(2009, 4, 30, 2);

class MachineSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override { Start({"OneTravel"}); }
    std::vector<double> Nights(const std::string& site, int hotelId) const {
        return DemoCitySites::Nights(site, hotelId, kStay);
    }
};

}  // namespace

TEST_F(MachineSites, OneTravelThroughThreePagesAndSingleAvail) {
    auto ctx = rf::test::DemoCityContext("OneTravel", 20, kStay, window_);
    ctx->bConsumer = 1;
    auto run = rf::test::RunSiteThread(ctx, window_);
    // The five-dollar hotel is priced again by its standard room (the senior room is refused).
    EXPECT_EQ(run.count, 24);
    EXPECT_EQ(run.Names(), Names("OneTravel", true));
    const std::string rose = Demo().SpellingOf("OneTravel", 1001).name;
    ASSERT_EQ(run.records.count(rose), 1u);
    const HOTEL_ROOM_INFO& r = *run.records.find(rose)->second;
    EXPECT_EQ(r.pNightlyRates, Nights("OneTravel", 1001));
    EXPECT_EQ(r.szStreet, Demo().SpellingOf("OneTravel", 1001).street);
    EXPECT_EQ(r.szZip, "89109");
    EXPECT_DOUBLE_EQ(r.dTaxes, 0.12 * r.dSubtotal);
}
