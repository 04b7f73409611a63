// The engines of the marker-block sites (HDN, RoomStar, 1800NYHotels, HotelQuest, JazzNetHotels)
// against their stand-in sites over loopback HTTP, each run by the site thread as a demo search runs
// it: every demo hotel as the site spells it, priced by the site's demo prices.
#include <gtest/gtest.h>

#include <ctime>
#include <iterator>

#include "search/SiteNames.h"
#include "tests/search/SiteThreadRun.h"

using namespace rf;
using namespace rf::standin;

namespace {

class MarkerBlockSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override {
        Start({"HDN", "RoomStar", kSiteName1800NYHotels, "HotelQuest", kSiteNameJazzNetHotels});
        // Two sites are sent no year: the stay starts three weeks from now.
        std::time_t t = std::time(nullptr) + 21 * 86400;
        std::tm tm{};
        localtime_r(&t, &tm);
        stay_ = Stay::FromCheckIn(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 2);
    }
    rf::test::SiteThreadResult Run(const std::string& site, int id) { return DemoCitySites::Run(site, id, stay_); }
    std::vector<double> Nights(const std::string& site, int hotelId, double factor = 1.0) const {
        return DemoCitySites::Nights(site, hotelId, stay_, factor);
    }

    Stay stay_;
};

}  // namespace

TEST_F(MarkerBlockSites, EveryDemoHotelAsEachSiteSpellsIt) {
    {  // three pages, the later two through the session cookie
        auto run = Run("HDN", 23);
        EXPECT_EQ(run.count, 23);
        EXPECT_EQ(run.Names(), Names("HDN"));
        const auto& rose = run.records.find("DESERT ROSE HOTEL & CASINO")->second;
        EXPECT_EQ(rose->pNightlyRates, Nights("HDN", 1001));
        EXPECT_EQ(rose->pszBooking.rfind("https://www.hdn.test/HDN/booking.jsp?hotelCode=1001", 0), 0u);
        EXPECT_EQ(run.records.find("CRYSTAL FOUNTAIN HOTEL")->second->pNightlyRates, Nights("HDN", 1011));  // 1,xxx.xx
    }
    {  // three numbered pages
        auto run = Run("RoomStar", 25);
        EXPECT_EQ(run.count, 23);
        EXPECT_EQ(run.Names(), Names("RoomStar"));
        const auto& rose = run.records.find("Desert Rose Hotel and Casino")->second;
        EXPECT_EQ(rose->pNightlyRates, Nights("RoomStar", 1001));
        EXPECT_EQ(rose->pszBooking.rfind("http://www.roomstar.test/servlet/hotel/1001/info.html?s=", 0), 0u);
    }
    {  // two rooms a hotel
        auto run = Run(kSiteName1800NYHotels, 35);
        EXPECT_EQ(run.count, 46);
        EXPECT_EQ(run.Names(), Names(kSiteName1800NYHotels));
        auto palm = run.records.equal_range("Golden Palm Inn Las Vegas");
        ASSERT_EQ(std::distance(palm.first, palm.second), 2);
        EXPECT_EQ(palm.first->second->szStreet, "3475 Las Vegas Blvd S");
        EXPECT_EQ(palm.first->second->pNightlyRates, Nights(kSiteName1800NYHotels, 1003));
        EXPECT_EQ(std::next(palm.first)->second->pNightlyRates, Nights(kSiteName1800NYHotels, 1003, 1.2));
    }
    {  // the purchase page's taxes: 13% and 2.50 a night
        auto run = Run("HotelQuest", 8);
        EXPECT_EQ(run.count, 23);
        EXPECT_EQ(run.Names(), Names("HotelQuest"));
        const auto& palm = run.records.find("Golden Palm Inn")->second;  // listed with a promotion
        const std::vector<double> nights = Nights("HotelQuest", 1003);
        EXPECT_EQ(palm->pNightlyRates, nights);
        EXPECT_NEAR(palm->dTotal, RoundCents((nights[0] + nights[1]) * 1.13 + 5.0), 1e-9);
    }
    {  // two offers a hotel, each with the site's booking form
        auto run = Run(kSiteNameJazzNetHotels, 31);
        EXPECT_EQ(run.count, 46);
        EXPECT_EQ(run.Names(), Names(kSiteNameJazzNetHotels));
        const auto& rose = run.records.find("Desert Rose Hotel & Casino - Las Vegas")->second;
        EXPECT_EQ(rose->szState, "LA");
        EXPECT_EQ(rose->pNightlyRates, Nights(kSiteNameJazzNetHotels, 1001));
        EXPECT_NE(rose->pszBooking.find("value=':LV1001;RACK-1001;"), std::string::npos);
    }
}
