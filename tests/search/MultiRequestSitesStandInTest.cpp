// The engines of the multi-request sites (TurboTrip, InnTopia, PlacesToStay) against their stand-in
// sites over loopback HTTP, each run by the site thread as a demo search runs it: every demo hotel
// as the site spells it, priced by the site's demo prices, across the sites' further pages.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "search/SiteNames.h"
#include "search/SiteSearchThread.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

using namespace rf;
using namespace rf::standin;

namespace {

constexpr int kFiveDollarHotel = 1023;

class MultiRequestSites : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        Settings().Clear();
        HttpClearCookies();
        for (const char* site : {"TurboTrip", "InnTopia", kSiteNamePlacesToStay}) FindStandInSite(site)->add(standIn_, Demo());
        ASSERT_TRUE(standIn_.Start()) << standIn_.Error();
        standIn_.ConfigureClient(Settings());
        g_bTaxIncluded = 1;
        g_bDebugTravelSwitch = 0;
    }
    void TearDown() override {
        standIn_.Stop();
        Settings().Clear();
    }

    std::shared_ptr<SiteSearchContext> Context(const std::string& site, int id) {
        auto ctx = std::make_shared<SiteSearchContext>();
        ctx->hWndNotify = window_.Target();
        ctx->nTravelSiteID = id;
        ctx->szSiteName = site;
        ctx->nYear = 2009;  // Thursday 30 April 2009, two nights: across the month's end
        ctx->nMonth = 4;
        ctx->nDay = 30;
        ctx->nNights = 2;
        ctx->nAdults = 2;
        ctx->nRooms = 1;
        ctx->nBeds = 1;
        ctx->dTaxRate = 0.12;
        ctx->dCurrencyExchangeRate = 1.0;
        ctx->szCountry = "USA";
        ctx->nLocationID = 1;
        const StandInSite* standInSite = FindStandInSite(site);
        ctx->szSearchKey = standInSite->siteMap.front().searchKey;
        ctx->szSearchSeparator = standInSite->siteMap.front().separator;
        return ctx;
    }
    // Runs the context by the site thread; the records by hotel name and the done message's count.
    std::multimap<std::string, std::unique_ptr<HOTEL_ROOM_INFO>> Run(const std::shared_ptr<SiteSearchContext>& ctx,
                                                                     int& count) {
        auto slots = std::make_shared<SiteSlotTable>();
        slots->Replace({ctx});
        SiteSearchThread(ctx, slots);
        std::multimap<std::string, std::unique_ptr<HOTEL_ROOM_INFO>> records;
        count = -2;
        for (auto& m : window_.Drain()) {
            if (m.id == WM_HOTEL_RATE) {
                auto r = m.Take<HOTEL_ROOM_INFO>();
                std::string name = r->szHotelName.str();
                records.emplace(name, std::move(r));
            }
            if (m.id == WM_SITE_SEARCH_DONE) count = SiteDoneCount(m.lParam);
        }
        return records;
    }
    static std::set<std::string> Keys(const std::multimap<std::string, std::unique_ptr<HOTEL_ROOM_INFO>>& m) {
        std::set<std::string> keys;
        for (const auto& [k, v] : m) keys.insert(k);
        return keys;
    }
    std::set<std::string> Names(const std::string& site, bool fiveDollarHotel = false) const {
        std::set<std::string> names;
        for (const DemoHotel& h : Demo().hotels)
            if (fiveDollarHotel || h.hotelId != kFiveDollarHotel) names.insert(Demo().SpellingOf(site, h.hotelId).name);
        return names;
    }
    std::vector<double> Nights(const std::string& site, int hotelId, double factor = 1.0) const {
        const Stay stay = Stay::FromCheckIn(2009, 4, 30, 2);
        return {DemoPrices::For(Demo(), site).Night(*Demo().Hotel(hotelId), stay, 0, factor),
                DemoPrices::For(Demo(), site).Night(*Demo().Hotel(hotelId), stay, 1, factor)};
    }

    StandIn standIn_;
    RecordingTarget window_;
};

}  // namespace

TEST_F(MultiRequestSites, EveryDemoHotelAsEachSiteSpellsIt) {
    int count = 0;
    {  // four pages by the further-page form; one king room a hotel (one bed asked), priced again
        auto ctx = Context("TurboTrip", 24);
        auto records = Run(ctx, count);
        EXPECT_EQ(count, 23);
        EXPECT_EQ(Keys(records), Names("TurboTrip"));
        const auto& rose = records.find("DESERT ROSE HOTEL & CASINO")->second;
        EXPECT_EQ(rose->pNightlyRates, Nights("TurboTrip", 1001));  // the details' own rates, not the average
        EXPECT_EQ(rose->szCity, "LAS VEGAS");
        EXPECT_EQ(rose->szZip, "89109");
        EXPECT_NE(rose->pszBooking.find("name=\"p_room\" value=\"K1\""), std::string::npos);
    }
    {  // three pages by the next link; the stay's price shared by its nights (so no night is 5.00); the site's taxes
        auto records = Run(Context("InnTopia", 19), count);
        EXPECT_EQ(count, 24);
        EXPECT_EQ(Keys(records), Names("InnTopia", true));
        const auto& rose = records.find("Desert Rose Hotel and Casino")->second;
        const std::vector<double> nights = Nights("InnTopia", 1001);
        const double price = nights[0] + nights[1];
        EXPECT_NEAR(rose->pNightlyRates[0], price / 2, 1e-9);
        EXPECT_NEAR(rose->dTaxes, RoundCents(price * 0.115 + 6.0), 1e-9);
        EXPECT_NE(rose->pszBooking.find("action=\"http://www.inntopia.test/reservations/myitinerary.html\""),
                  std::string::npos);
    }
    {  // three list pages, a calendar a hotel on the other host; 5.00 a night is posted here
        auto ctx = Context(kSiteNamePlacesToStay, 29);
        ctx->ppHotelNames = {"Desert Rose Hotel & Casino"};
        auto records = Run(ctx, count);
        EXPECT_EQ(count, 24);
        EXPECT_EQ(Keys(records), Names(kSiteNamePlacesToStay, true));
        const auto& palm = records.find("Golden Palm Inn")->second;  // featured: "**" on the list
        EXPECT_EQ(palm->pNightlyRates, Nights(kSiteNamePlacesToStay, 1003));  // 30 April and 1 May
        EXPECT_EQ(palm->szStreet, "3475 Las Vegas Blvd S");
        EXPECT_EQ(palm->szState, "NV");
        EXPECT_EQ(palm->nWorldResStars, 3);
    }
}
