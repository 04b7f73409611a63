// The Expedia engine against the stand-in's Expedia site, over loopback HTTP.
#include <gtest/gtest.h>

#include <map>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "search/SiteSearchThread.h"
#include "search/engines/Expedia.h"
#include "tests/harness/EngineHarness.h"
#include "tools/standin/Sites.h"

using namespace rf;

namespace {

class ExpediaStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        Settings().Clear();
        HttpClearCookies();
        standin::FindStandInSite("Expedia")->add(standIn_, standin::Demo());
        ASSERT_TRUE(standIn_.Start()) << standIn_.Error();
        standIn_.ConfigureClient(Settings());
        g_bTaxIncluded = 1;
        g_bDebugExpedia = 0;
        g_bUseExpediaLink = 0;

        // Thursday 12 March 2009, two nights: Thursday and Friday.
        ctx_->szSearchKey = "178276";
        ctx_->dTaxRate = 0.12;
        ctx_->szCountry = "USA";
    }
    void TearDown() override { standIn_.Stop(); }
    // The records by hotel name, and the message ids in order.
    void Collect() { run_.Collect(); }
    std::vector<const HOTEL_ROOM_INFO*> Named(const std::string& name) const {
        std::vector<const HOTEL_ROOM_INFO*> out;
        for (const auto& r : records_)
            if (r->szHotelName == name) out.push_back(r.get());
        return out;
    }

    test::EngineRun run_{"Expedia", 17, test::TestStay{2009, 3, 12, 2, 2}};
    standin::StandIn standIn_;
    RecordingTarget& window_ = run_.window;
    std::shared_ptr<SiteSearchContext> ctx_{std::shared_ptr<void>(), &run_.ctx};  // the run's context, not owned
    std::vector<std::unique_ptr<HOTEL_ROOM_INFO>>& records_ = run_.records;
    std::vector<unsigned>& ids_ = run_.ids;
};

}  // namespace

TEST_F(ExpediaStandIn, TwoPagesOfTheDemoHotels) {
    EXPECT_EQ(SearchExpedia(ctx_.get()), 24);  // every demo hotel, Boulder Trail Motel by its information page
    Collect();
    EXPECT_EQ(records_.size(), 48u);  // a standard and a deluxe room each; senior and AAA rates dropped
    int pagesDone = 0;
    for (unsigned id : ids_) pagesDone += id == WM_SITE_PAGE_DONE;
    EXPECT_EQ(pagesDone, 2);

    // Desert Rose: one price for the stay (165 on Thursday, 198 on Friday: 181.50 a night), the
    // special-rate logo, and the site's total from the rate details (12% tax and 4.50 a night).
    auto rose = Named("Desert Rose Hotel and Casino");
    ASSERT_EQ(rose.size(), 2u);
    EXPECT_EQ(rose[0]->szRoomType, "Standard Room, 1 king bed");
    EXPECT_EQ(rose[0]->pNightlyRates, (std::vector<double>{181.5, 181.5}));
    EXPECT_DOUBLE_EQ(rose[0]->dSubtotal, 363.0);
    EXPECT_NEAR(rose[0]->dTotal, 415.56, 1e-9);
    EXPECT_NEAR(rose[0]->dTaxes, 52.56, 1e-9);
    EXPECT_EQ(rose[0]->bExpediaSpecialRate, 1);
    EXPECT_EQ(rose[0]->bExpediaPromotion, 0);
    EXPECT_EQ(rose[0]->nExpediaStars, 4);
    EXPECT_EQ(rose[0]->nExpediaRank, 1);
    EXPECT_EQ(rose[1]->szRoomType, "Deluxe Room, 2 queen beds");
    EXPECT_EQ(rose[0]->BookingKind, 1);
    EXPECT_NE(rose[0]->pszBooking.find("ACTION=\"http://www.expedia.test/pub/agent.dll?qscr=rdtl"), std::string::npos);

    // Silver Mesa: a price per night, each after a struck-through former price.
    auto mesa = Named("Silver Mesa Resort");
    ASSERT_EQ(mesa.size(), 2u);
    EXPECT_EQ(mesa[0]->pNightlyRates, (std::vector<double>{169.0, 202.8}));
    EXPECT_EQ(mesa[0]->bExpediaPromotion, 1);
    EXPECT_EQ(mesa[0]->nExpediaRank, 2);
    EXPECT_NEAR(mesa[0]->dTaxes, 53.62, 1e-9);

    // Page 2 goes on counting; the motel without listed rates comes from its information page.
    auto motel = Named("Boulder Trail Motel");
    ASSERT_EQ(motel.size(), 2u);
    EXPECT_EQ(motel[0]->szStreet, "2200 Boulder Highway");
    EXPECT_EQ(motel[0]->szCity, "Las Vegas");
    EXPECT_EQ(motel[0]->szState, "NV");
    EXPECT_EQ(motel[0]->szZip, "89104");
    EXPECT_EQ(motel[0]->nExpediaRank, 21);
    EXPECT_EQ(Named("Emerald Isle Casino Resort").at(0)->nExpediaRank, 24);
}

TEST_F(ExpediaStandIn, ThroughTheSiteThreadAsADemoSearchRunsIt) {
    ctx_->bConsumer = 1;
    ctx_->ppHotelNames = {"Golden Palm Inn", "Nowhere Palace"};
    auto slots = std::make_shared<SiteSlotTable>();
    slots->Replace({ctx_});
    SiteSearchThread(ctx_, slots);
    std::vector<Message> messages = window_.Drain();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().id, WM_SITE_SEARCH_DONE);
    EXPECT_EQ(SiteDoneCount(messages.back().lParam), 1);  // one hotel for the first name, none for the second
    int records = 0;
    for (auto& m : messages) records += m.id == WM_HOTEL_RATE;
    EXPECT_EQ(records, 2);
    EXPECT_EQ(slots->Get(0), nullptr);
}

TEST_F(ExpediaStandIn, NameSearchesAndTopHotels) {
    ctx_->szCurrentHotelName = "Nowhere Palace";
    EXPECT_EQ(SearchExpedia(ctx_.get()), 0);  // the site says no property matched

    ctx_->szCurrentHotelName = "golden palm";
    EXPECT_EQ(SearchExpedia(ctx_.get()), 1);
    Collect();
    ASSERT_EQ(records_.size(), 2u);
    EXPECT_EQ(records_[0]->szHotelName, "Golden Palm Inn");

    records_.clear();
    ctx_->szCurrentHotelName.clear();
    ctx_->nTopHotelCount = 14;  // across the page break
    EXPECT_EQ(SearchExpedia(ctx_.get()), 14);
    Collect();
    ASSERT_EQ(records_.size(), 14u);
    EXPECT_EQ(records_[13]->nExpediaRank, 14);
    EXPECT_DOUBLE_EQ(records_[13]->dTotal, 0.0);
}
