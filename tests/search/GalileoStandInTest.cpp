// The Galileo engine against its stand-in service over loopback TLS (with the connection's
// credentials asked for), run by the site thread as a demo search runs it: every demo hotel as the
// service spells it, across its index pages, priced by each property's availability.
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "platform/Threads.h"
#include "tests/search/SiteThreadRun.h"
#include "tools/standin/SiteKit.h"

using namespace rf;
using namespace rf::standin;

namespace {

// Saturday 14 March 2009, three nights: a weekend night dearer than the others.
const Stay kStay = Stay::FromCheckIn(2009, 3, 14, 3);

class GalileoSite : public rf::test::DemoCitySites {
protected:
    void SetUp() override { Start({"Galileo"}); }
    std::shared_ptr<SiteSearchContext> Context() {
        auto ctx = rf::test::DemoCityContext("Galileo", 40, kStay, window_);
        ctx->nGalileoConcurrency = 5;
        ctx->nGalileoSearchRadius = 25;
        return ctx;
    }
    static double Lowest(int hotelId) {
        const std::vector<double> n = Nights("Galileo", hotelId, kStay);
        return *std::min_element(n.begin(), n.end());
    }
};

}  // namespace

TEST_F(GalileoSite, EveryDemoHotelPricedByItsWorker) {
    auto ctx = Context();
    ctx->bCendantUser = 1;
    ctx->bGalileoAAA = ctx->bGalileoWEBHTL = ctx->bGalileoRoomDescriptions = 1;
    auto run = rf::test::RunSiteThread(ctx, window_);
    EXPECT_EQ(WorkerThreads::Instance().LiveCount(), 0u);  // every worker joined
    EXPECT_EQ(run.count, 24);                              // three pages of the index
    EXPECT_EQ(run.Names(), Names("Galileo", /*withFiveDollarHotel=*/true));

    const auto& rose = run.records.find("DESERT ROSE HTL & CASINO")->second;
    const double low = Lowest(1001);
    EXPECT_EQ(rose->pNightlyRates, std::vector<double>(3, low));  // the best available rate, every night
    EXPECT_EQ(rose->szStreet, "3570 LAS VEGAS BLVD S");
    EXPECT_EQ(rose->szRoomMasterID, "LV1001");
    EXPECT_NEAR(rose->dTotal, 3 * low * 1.12, 1e-9);
    EXPECT_NEAR(rose->dAAATotal, 3 * RoundCents(low * 0.9), 1e-9);       // through the continuation
    EXPECT_NEAR(rose->dWEBHTLTotal, 3 * RoundCents(low * 0.97), 1e-9);   // the second request
    EXPECT_EQ(rose->dCUXTotal, 0.0);
    EXPECT_EQ(std::string(rose->szLowestRateDescription), "BEST AVAILABLE RATE 1 KING BED (BAR) (A1K)");
    EXPECT_EQ(std::string(rose->szAAARateDescription), "AAA MEMBER RATE (AAA) (A1K)");
    EXPECT_GT(rose->dHighestTotal, 3 * low);  // the rack rate
    // The five-dollar night reaches the record: the service's rates are posted as they are.
    EXPECT_EQ(run.records.find("HACIENDA DEL SOL INN")->second->pNightlyRates[0], 5.0);
}

TEST_F(GalileoSite, QuickModeTakesTheStoredRateAndTheDescriptionsAddress) {
    auto ctx = Context();
    ctx->bAliasMode = 1;
    auto run = rf::test::RunSiteThread(ctx, window_);
    EXPECT_EQ(run.count, 24);
    const auto& rose = run.records.find("DESERT ROSE HTL & CASINO")->second;
    EXPECT_EQ(rose->pNightlyRates, std::vector<double>(3, Lowest(1001)));
    EXPECT_EQ(rose->szStreet, "3570 LAS VEGAS BLVD S");
    EXPECT_EQ(rose->szCity, "LAS VEGAS");
    // Downtown properties name their area: it is their city, and the street comes from the description.
    const auto& star = run.records.find("FREMONT STAR HTL DOWNTOWN")->second;
    EXPECT_EQ(star->szCity, "DOWNTOWN");
    EXPECT_EQ(star->szStreet, "200 FREMONT ST");
}
