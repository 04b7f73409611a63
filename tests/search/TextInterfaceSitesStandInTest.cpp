// The engines of the sites with text interfaces against their stand-in sites over loopback HTTP
// (Travel-Center's over TLS), each run by the site thread as a demo search runs it: every demo
// hotel as the site spells it, priced by the site's demo prices.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/search/SiteThreadRun.h"
#include "tools/standin/SiteKit.h"

using namespace rf;
using namespace rf::standin;

namespace {

// Thursday 30 April 2009, two nights: across the month's end.
const Stay kStay = Stay::FromCheckIn(2009, 4, 30, 2);

class TextInterfaceSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override { Start({"Travel-Center", "Staybadger", "HotelKingdom", "QuikBook"}); }
};

}  // namespace

TEST_F(TextInterfaceSites, EveryDemoHotelAsEachSiteSpellsIt) {
    {  // over TLS; every hotel, the five-dollar night too; the site's own tax rate
        auto run = Run("Travel-Center", 38, kStay);
        EXPECT_EQ(run.count, 24);
        EXPECT_EQ(run.Names(), Names("Travel-Center", true));
        const auto& rose = run.records.find("Desert Rose Hotel & Casino Las Vegas")->second;
        EXPECT_EQ(rose->pNightlyRates, Nights("Travel-Center", 1001, kStay));
        EXPECT_NEAR(rose->dTaxes, 0.17 * rose->dSubtotal, 1e-9);
        EXPECT_EQ(rose->szMealPlan, "Continental breakfast");
        EXPECT_EQ(rose->szCountry, "Mexico");
        EXPECT_EQ(rose->szZip, "89109");
    }
    {  // the rooms for two (not the triples and quads), with the partner's credentials
        auto run = Run("Staybadger", 6, kStay);
        EXPECT_EQ(run.count, 23);
        EXPECT_EQ(run.Names(), Names("Staybadger"));
        const auto& rose = run.records.find("DESERT ROSE HOTEL & CASINO")->second;
        EXPECT_EQ(rose->pNightlyRates, Nights("Staybadger", 1001, kStay));
        EXPECT_EQ(rose->szStreet, "3570 Las Vegas Blvd S");
        EXPECT_EQ(rose->szCity, "Las Vegas");
        EXPECT_EQ(rose->szRoomType, "STANDARD 1-2 PERSONS");
        EXPECT_NEAR(rose->dTaxes, 0.0, 1e-9);
    }
    {  // one offer a line of the "<pre>" block; a state left empty reads "n/a"; no lower bound a night
        auto run = Run("HotelKingdom", 25, kStay);
        EXPECT_EQ(run.count, 24);
        EXPECT_EQ(run.Names(), Names("HotelKingdom", true));
        const auto& rose = run.records.find("Desert Rose Hotel and Casino")->second;
        EXPECT_EQ(rose->pNightlyRates, Nights("HotelKingdom", 1001, kStay));
        EXPECT_EQ(rose->szState, "NV");
        EXPECT_EQ(run.records.find(Demo().SpellingOf("HotelKingdom", 1002).name)->second->szState, "n/a");
    }
    {  // the market of a short option value, the page's message, whole dollars a night
        auto run = Run("QuikBook", 16, kStay);
        EXPECT_EQ(run.count, 23);
        EXPECT_EQ(run.Names(), Names("QuikBook"));
        const auto& rose = run.records.find("DESERT ROSE HOTEL & CASINO")->second;
        std::vector<double> whole;
        for (double night : Nights("QuikBook", 1001, kStay)) whole.push_back(std::floor(night));
        EXPECT_EQ(rose->pNightlyRates, whole);
        EXPECT_NE(rose->pszBooking.find("name=\"MarketAreaName\" value=\"Las Vegas Strip\""), std::string::npos);
    }
}
