// The engines of the multi-request sites (TurboTrip, InnTopia, PlacesToStay) against their stand-in
// sites over loopback HTTP, each run by the site thread as a demo search runs it: every demo hotel
// as the site spells it, priced by the site's demo prices, across the sites' further pages.
#include <gtest/gtest.h>

#include <set>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "search/SiteNames.h"
#include "tests/search/SiteThreadRun.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

using namespace rf;
using namespace rf::standin;

namespace {

// Thursday 30 April 2009, two nights: across the month's end.
const Stay kStay = Stay::FromCheckIn(2009, 4, 30, 2);

class MultiRequestSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override {
        Start({"TurboTrip", "InnTopia", kSiteNamePlacesToStay});
        g_bDebugTravelSwitch = 0;
    }
    std::shared_ptr<SiteSearchContext> Context(const std::string& site, int id) {
        auto ctx = rf::test::DemoCityContext(site, id, kStay, window_);
        ctx->nBeds = 1;
        return ctx;
    }
    std::vector<double> Nights(const std::string& site, int hotelId) const {
        return DemoCitySites::Nights(site, hotelId, kStay);
    }
};

}  // namespace

TEST_F(MultiRequestSites, EveryDemoHotelAsEachSiteSpellsIt) {
    {  // four pages by the further-page form; one king room a hotel (one bed asked), priced again
        auto ctx = Context("TurboTrip", 24);
        auto run = rf::test::RunSiteThread(ctx, window_);
        EXPECT_EQ(run.count, 23);
        EXPECT_EQ(run.Names(), Names("TurboTrip"));
        const auto& rose = run.records.find("DESERT ROSE HOTEL & CASINO")->second;
        EXPECT_EQ(rose->pNightlyRates, Nights("TurboTrip", 1001));  // the details' own rates, not the average
        EXPECT_EQ(rose->szCity, "LAS VEGAS");
        EXPECT_EQ(rose->szZip, "89109");
        EXPECT_NE(rose->pszBooking.find("name=\"p_room\" value=\"K1\""), std::string::npos);
    }
    {  // three pages by the next link; the stay's price shared by its nights (so no night is 5.00); the site's taxes
        auto run = rf::test::RunSiteThread(Context("InnTopia", 19), window_);
        EXPECT_EQ(run.count, 24);
        EXPECT_EQ(run.Names(), Names("InnTopia", true));
        const auto& rose = run.records.find("Desert Rose Hotel and Casino")->second;
        const std::vector<double> nights = Nights("InnTopia", 1001);
        const double price = nights[0] + nights[1];
        EXPECT_NEAR(rose->pNightlyRates[0], price / 2, 1e-9);
        EXPECT_NEAR(rose->dTaxes, RoundCents(price * 0.115 + 6.0), 1e-9);
        EXPECT_NE(rose->pszBooking.find("action=\"http://www.inntopia.test/reservations/myitinerary.html\""),
                  std::string::npos);
    }
    {  // three list pages, a calendar a hotel on the other host (the five-dollar night is the calendar's 1st)
        auto ctx = Context(kSiteNamePlacesToStay, 29);
        ctx->ppHotelNames = {"Desert Rose Hotel & Casino"};
        auto run = rf::test::RunSiteThread(ctx, window_);
        EXPECT_EQ(run.count, 24);
        EXPECT_EQ(run.Names(), Names(kSiteNamePlacesToStay, true));
        const auto& palm = run.records.find("Golden Palm Inn")->second;  // featured: "**" on the list
        EXPECT_EQ(palm->pNightlyRates, Nights(kSiteNamePlacesToStay, 1003));  // 30 April and 1 May
        EXPECT_EQ(palm->szStreet, "3475 Las Vegas Blvd S");
        EXPECT_EQ(palm->szState, "NV");
        EXPECT_EQ(palm->nWorldResStars, 3);
    }
}
