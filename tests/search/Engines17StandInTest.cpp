// The HotelDiscounts, Orbitz and Travelocity engines against their stand-in sites over loopback
// HTTP, each run by the site thread as a demo search runs it.
#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "search/SiteSearchThread.h"
#include "tests/harness/EngineHarness.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

using namespace rf;

namespace {

// A stay two weeks ahead, as the program's default dates are.
test::TestStay TwoWeeksAhead(int nights) {
    const std::time_t t = std::time(nullptr) + 14 * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    return test::TestStay{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, nights, 2};
}

class StandInSites : public ::testing::Test {
protected:
    void SetUp() override {
        HttpClearCookies();
        for (const char* site : {"HotelDiscounts", "Orbitz", "Travelocity"})
            if (const standin::StandInSite* s = standin::FindStandInSite(site)) s->add(standIn_, standin::Demo());
        ASSERT_TRUE(standIn_.Start()) << standIn_.Error();
    }
    void TearDown() override { standIn_.Stop(); }

    // Runs the site's thread on the run's context; the records it posted, by name, and its count.
    int RunThread(test::EngineRun& run) {
        standIn_.ConfigureClient(Settings());
        run.ctx.szSearchKey = standin::FindStandInSite(run.ctx.szSiteName.str())->siteMap.at(0).searchKey;
        run.ctx.dTaxRate = 0.12;
        run.ctx.szCountry = "USA";
        auto ctx = std::shared_ptr<SiteSearchContext>(&run.ctx, [](SiteSearchContext*) {});
        auto slots = std::make_shared<SiteSlotTable>();
        slots->Replace({ctx});
        SiteSearchThread(ctx, slots);
        int count = -2;
        for (auto& m : run.window.Drain()) {
            if (m.id == WM_HOTEL_RATE) {
                auto rec = m.Take<HOTEL_ROOM_INFO>();
                byName_[rec->szHotelName.str()] = rec.get();
                run.records.push_back(std::move(rec));
            }
            if (m.id == WM_SITE_SEARCH_DONE) count = SiteDoneCount(m.lParam);
        }
        return count;
    }

    standin::StandIn standIn_;
    std::map<std::string, const HOTEL_ROOM_INFO*> byName_;
};

}  // namespace

TEST_F(StandInSites, HotelDiscountsThroughTheChooserAndThreePages) {
    const test::TestStay when = TwoWeeksAhead(2);
    test::EngineRun run("HotelDiscounts", 2, when);
    g_bTaxIncluded = 1;
    // Every demo hotel but the one that shows "Check Rates".
    EXPECT_EQ(RunThread(run), 23);
    ASSERT_EQ(run.records.size(), 23u);
    const standin::DemoData& demo = standin::Demo();
    const standin::DemoPrices prices = standin::DemoPrices::For(demo, "HotelDiscounts");
    const standin::Stay stay = standin::Stay::FromCheckIn(when.year, when.month, when.day, when.nights);
    for (const standin::DemoHotel& h : demo.hotels) {
        const std::string name = demo.SpellingOf("HotelDiscounts", h.hotelId).name;
        SCOPED_TRACE(name);
        if (h.hotelId == 1021) {
            EXPECT_EQ(byName_.count(name), 0u);
            continue;
        }
        ASSERT_EQ(byName_.count(name), 1u);
        const HOTEL_ROOM_INFO& r = *byName_[name];
        const double factor = h.hotelId % 5 == 2 ? 0.9 : 1.0;
        for (int i = 0; i < when.nights; ++i)
            EXPECT_NEAR(r.pNightlyRates[i], standin::RoundCents(prices.Night(h, stay, i) * factor), 1e-9);
        EXPECT_DOUBLE_EQ(r.dTaxes, (0.12 + 0.0395) * r.dSubtotal);
        EXPECT_DOUBLE_EQ(r.dStars, h.stars);
        EXPECT_EQ(r.BookingKind, 1);
    }
    EXPECT_EQ(run.records.back()->nHotelsComRank, 23);
}

// Drill-down and alias mode: every page of the site is read.
TEST_F(StandInSites, OrbitzThroughTheBookingPagesAndTheDetailFrames) {
    const test::TestStay when = TwoWeeksAhead(3);
    test::EngineRun run("Orbitz", 30, when);
    g_bOrbitzDrillDown = 1;
    run.ctx.bAliasMode = 1;
    EXPECT_EQ(RunThread(run), 24);
    ASSERT_EQ(run.records.size(), 24u);
    const standin::DemoData& demo = standin::Demo();
    const standin::DemoPrices prices = standin::DemoPrices::For(demo, "Orbitz");
    const standin::Stay stay = standin::Stay::FromCheckIn(when.year, when.month, when.day, when.nights);
    for (const standin::DemoHotel& h : demo.hotels) {
        const standin::DemoSpelling spelling = demo.SpellingOf("Orbitz", h.hotelId);
        SCOPED_TRACE(spelling.name);
        ASSERT_EQ(byName_.count(spelling.name), 1u);
        const HOTEL_ROOM_INFO& r = *byName_[spelling.name];
        for (int i = 0; i < when.nights; ++i) EXPECT_DOUBLE_EQ(r.pNightlyRates[i], prices.Night(h, stay, i));
        EXPECT_NEAR(r.dTaxes, standin::RoundCents(r.dSubtotal * 0.12), 1e-9);
        EXPECT_EQ(r.szRoomType, "Standard Room, 1 King Bed");
        EXPECT_EQ(r.nOrbitzStars, h.stars);
        EXPECT_EQ(r.szCity, spelling.city);
        EXPECT_EQ(r.szState, spelling.state);
        EXPECT_EQ(r.BookingKind, 1);
    }
}

// Two adults in two beds, not a quick search: room rows under the bed and discount rules, pages on
// the site's next links, and the hotel without rows through its detail page.
TEST_F(StandInSites, TravelocityThroughTheLocationQuestionAndItsPages) {
    const test::TestStay when = TwoWeeksAhead(2);
    test::EngineRun run("Travelocity", 15, when);
    run.ctx.nBeds = 2;
    g_bTaxIncluded = 1;
    // The deluxe room of each hotel, the average of the one without rows; not the hotel whose first
    // night is exactly 5.00, which fails the site's rule.
    EXPECT_EQ(RunThread(run), 23);
    ASSERT_EQ(run.records.size(), 23u);
    const standin::DemoData& demo = standin::Demo();
    const standin::DemoPrices prices = standin::DemoPrices::For(demo, "Travelocity");
    const standin::Stay stay = standin::Stay::FromCheckIn(when.year, when.month, when.day, when.nights);
    for (const standin::DemoHotel& h : demo.hotels) {
        const standin::DemoSpelling spelling = demo.SpellingOf("Travelocity", h.hotelId);
        SCOPED_TRACE(spelling.name);
        ASSERT_EQ(byName_.count(spelling.name), h.hotelId == prices.fiveDollarHotel ? 0u : 1u);
        if (h.hotelId == prices.fiveDollarHotel) continue;
        const HOTEL_ROOM_INFO& r = *byName_[spelling.name];
        EXPECT_EQ(r.szStreet, spelling.street);
        EXPECT_EQ(r.szCity, spelling.city);
        EXPECT_EQ(r.szState, spelling.state);
        EXPECT_EQ(r.szZip, spelling.zip);
        EXPECT_DOUBLE_EQ(r.dTaxes, (0.12 + 0.026) * r.dSubtotal);
        if (h.hotelId == 1021) {
            const double average = standin::RoundCents(prices.Total(h, stay) / when.nights);
            EXPECT_EQ(r.pNightlyRates, (std::vector<double>{average, average}));
            EXPECT_EQ(r.bTravelocitySpecialRate, 0);
            continue;
        }
        EXPECT_EQ(r.szRoomType, "Deluxe Room, 2 Double Beds");
        for (int i = 0; i < when.nights; ++i) EXPECT_DOUBLE_EQ(r.pNightlyRates[i], prices.Night(h, stay, i, 1.2));
        EXPECT_EQ(r.nTravelocityStars, h.stars);
    }
}
