// The engines of the cart, partner-aware and session sites (AResTravel, A1-Discount-Hotels,
// OctopusTravel, Travelweb, WorldChoiceTravel and Premiere Travel Company) against their stand-in
// sites over loopback HTTP, each run by the site thread as a demo search runs it: every demo hotel
// as the site spells it, priced by the site's demo prices.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>

#include "search/SiteNames.h"
#include "tests/search/SiteThreadRun.h"

using namespace rf;
using namespace rf::standin;

namespace {

using Records = std::multimap<std::string, std::unique_ptr<HOTEL_ROOM_INFO>>;

class CartAndSessionSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override {
        Start({"AResTravel", "A1-Discount-Hotels", "OctopusTravel", kSiteNameTravelweb, "WorldChoiceTravel"});
        // The reservation engine is sent no year: the stay starts three weeks from now.
        std::time_t t = std::time(nullptr) + 21 * 86400;
        std::tm tm{};
        localtime_r(&t, &tm);
        stay_ = Stay::FromCheckIn(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 2);
    }
    void TearDown() override {
        DemoCitySites::TearDown();
        g_bDownloadImages = 0;
    }

    // Runs the site's engine by the site thread (a consumer's search for one bed); the records by
    // hotel name, and the site's count.
    Records Run(const std::string& site, int id, int& count) {
        auto ctx = rf::test::DemoCityContext(site, id, stay_, window_);
        ctx->nBeds = 1;
        ctx->bConsumer = 1;
        rf::test::SiteThreadResult result = rf::test::RunSiteThread(ctx, window_);
        count = result.count;
        return std::move(result.records);
    }

    // The site's names of the demo hotels, but those of `left`.
    static std::set<std::string> Names(const std::string& site, const std::set<int>& left = {}) {
        std::set<std::string> names = DemoCitySites::Names(site, true);
        for (int id : left) names.erase(Demo().SpellingOf(site, id).name);
        return names;
    }
    static std::set<std::string> Keys(const Records& m) {
        std::set<std::string> keys;
        for (const auto& [k, v] : m) keys.insert(k);
        return keys;
    }
    std::vector<double> Nights(const std::string& site, int hotelId) const {
        return DemoCitySites::Nights(site, hotelId, stay_);
    }
    const HOTEL_ROOM_INFO& First(const Records& records, const std::string& site, int hotelId) const {
        auto it = records.find(Demo().SpellingOf(site, hotelId).name);
        EXPECT_NE(it, records.end()) << hotelId;
        return *it->second;
    }

    Stay stay_;
};

}  // namespace

TEST_F(CartAndSessionSites, AResTravelListsMapsAndCartsEveryRoom) {
    int count = 0;
    Records records = Run("AResTravel", 33, count);
    EXPECT_EQ(count, 48);  // three pages; two rooms of each hotel, the 5.00 night included
    EXPECT_EQ(Keys(records), Names("AResTravel"));
    const HOTEL_ROOM_INFO& rose = First(records, "AResTravel", 1001);
    EXPECT_EQ(rose.szStreet, "3570 Las Vegas Blvd S");
    EXPECT_EQ(rose.szCity, "Las Vegas");
    EXPECT_EQ(rose.szRoomType, "Standard Room, 1 King Bed");
    EXPECT_EQ(rose.pNightlyRates, Nights("AResTravel", 1001));
    EXPECT_EQ(rose.BookingKind, 1);
    EXPECT_NE(rose.pszBooking.find("URL='http://www.arestravel.test/342_reservation.html?cart=C1001-STD&amp;s="),
              std::string::npos);
    // The older layout (rows of class "first") and a thousand-dollar night.
    EXPECT_EQ(First(records, "AResTravel", 1011).pNightlyRates, Nights("AResTravel", 1011));
    EXPECT_EQ(First(records, "AResTravel", 1003).szRoomType.str().substr(0, 8), "Standard");
}

TEST_F(CartAndSessionSites, A1DiscountHotelsFollowsItsContinuationForm) {
    int count = 0;
    Records records = Run("A1-Discount-Hotels", 1, count);
    EXPECT_EQ(count, 24);
    EXPECT_EQ(Keys(records), Names("A1-Discount-Hotels"));
    const HOTEL_ROOM_INFO& rose = First(records, "A1-Discount-Hotels", 1001);
    EXPECT_EQ(rose.pNightlyRates, Nights("A1-Discount-Hotels", 1001));
    EXPECT_DOUBLE_EQ(rose.dStars, 4.0);
    EXPECT_NEAR(rose.dTotal, RoundCents(rose.dSubtotal * 1.13), 1e-9);  // the site's total
    EXPECT_EQ(rose.pszBooking.rfind("http://www.a1discounthotels.test/cgi-bin/bookit?hotel=1001&room=STD&s=", 0), 0u);
    EXPECT_EQ(First(records, "A1-Discount-Hotels", 1002).bA1Promotion, 1);
    std::set<int> ranks;
    for (const auto& [name, r] : records) ranks.insert(r->nHotelsComRank);
    EXPECT_EQ(ranks.size(), 24u);
    EXPECT_EQ(*ranks.begin(), 1);
}

TEST_F(CartAndSessionSites, OctopusTravelPagesThroughItsSession) {
    int count = 0;
    Records records = Run("OctopusTravel", 41, count);
    // Hotels 1006, 1013 and 1020 are on request.
    EXPECT_EQ(count, 21);
    EXPECT_EQ(Keys(records), Names("OctopusTravel", {1006, 1013, 1020}));
    const HOTEL_ROOM_INFO& rose = First(records, "OctopusTravel", 1001);
    const double total = RoundCents(DemoPrices::For(Demo(), "OctopusTravel").Total(*Demo().Hotel(1001), stay_) * 1.12);
    EXPECT_DOUBLE_EQ(rose.dTotal, total);
    EXPECT_NEAR(rose.dSubtotal, total / 1.12, 1e-9);
    EXPECT_EQ(rose.nOctopusTravelStars, 4);
    EXPECT_TRUE(rose.pszBooking.empty());
}

TEST_F(CartAndSessionSites, TravelwebPagesAndPricesFromDetailPages) {
    int count = 0;
    Records records = Run(kSiteNameTravelweb, 43, count);
    EXPECT_EQ(count, 24);
    EXPECT_EQ(Keys(records), Names(kSiteNameTravelweb));  // never the "Name Your Own Price" offer
    // 1001 is listed without a price: its detail page gives it.
    const HOTEL_ROOM_INFO& rose = First(records, kSiteNameTravelweb, 1001);
    const double rate =
        RoundCents(DemoPrices::For(Demo(), kSiteNameTravelweb).Total(*Demo().Hotel(1001), stay_) / stay_.nights);
    EXPECT_EQ(rose.pNightlyRates, std::vector<double>(2, rate));
    EXPECT_EQ(rose.pszBooking.rfind("http://www.travelweb.test/tweb/rateSelection.do?propertyId=1001&s=", 0), 0u);
}

TEST_F(CartAndSessionSites, BothReservationEngineSitesFillTheirColumns) {
    g_bDownloadImages = 1;
    for (auto [site, id] : {std::pair<const char*, int>{"WorldChoiceTravel", 36}, {"Premiere Travel Company", 37}}) {
        int count = 0;
        Records records = Run(site, id, count);
        EXPECT_EQ(count, 48) << site;  // two rooms of each hotel, three pages
        EXPECT_EQ(Keys(records), Names(site)) << site;
        const HOTEL_ROOM_INFO& rose = First(records, site, 1001);
        EXPECT_EQ(rose.szStreet, "3570 Las Vegas Blvd S");
        EXPECT_EQ(rose.szState, "NV");
        EXPECT_EQ(rose.szZip, "89109");
        EXPECT_EQ(rose.nNexresStars, 4);
        EXPECT_EQ(rose.szThumbnailURL, "http://images.nexres.test/images-logos/1001.gif");
        EXPECT_EQ(rose.pszBooking.rfind("https://www.nexres.test/nexres/reservations/verify.cgi?hotel=1001&room=", 0), 0u);
        // A struck-out first night: the price after it.
        EXPECT_EQ(First(records, site, 1003).pNightlyRates, Nights("WorldChoiceTravel", 1003));
    }
}
