// The TripGenius and TripReservations engines against their stand-in sites over loopback HTTP, each
// run by the site thread as a demo search runs it.
#include <gtest/gtest.h>

#include <ctime>

#include "tests/search/SiteThreadRun.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

using namespace rf;
using namespace rf::standin;

namespace {

// Three weeks ahead: TripGenius is sent the check-in without its year.
Stay ThreeWeeksAhead() {
    const std::time_t t = std::time(nullptr) + 21 * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    return Stay::FromCheckIn(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 2);
}

class TripSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override { Start({"TripGenius", "TripReservations"}); }

    // The cheaper of a hotel's two rooms.
    static const HOTEL_ROOM_INFO* Cheaper(const rf::test::SiteThreadResult& run, const std::string& name) {
        const HOTEL_ROOM_INFO* best = nullptr;
        for (auto [it, end] = run.records.equal_range(name); it != end; ++it)
            if (!best || it->second->dSubtotal < best->dSubtotal) best = it->second.get();
        return best;
    }
};

}  // namespace

TEST_F(TripSites, BothSitesListEveryDemoHotelByRoom) {
    const Stay stay = ThreeWeeksAhead();
    {
        auto run = Run("TripGenius", 32, stay);
        EXPECT_EQ(run.count, 46);  // two rooms a hotel; both five-dollar nights fail the web rule
        EXPECT_EQ(run.Names(), Names("TripGenius"));
        const DemoSpelling s = Demo().SpellingOf("TripGenius", 1001);
        const HOTEL_ROOM_INFO* r = Cheaper(run, s.name);
        ASSERT_NE(r, nullptr);
        const std::vector<double> nights = Nights("TripGenius", 1001, stay);
        EXPECT_EQ(r->pNightlyRates, nights);
        EXPECT_NEAR(r->dTaxes, RoundCents(0.12 * (nights[0] + nights[1])), 1e-9);
        EXPECT_EQ(r->szStreet, s.street);
        EXPECT_EQ(r->pszBooking.find("http://www.tripgenius.test/Hotels/XMLInterface/Change.asp?SessionId="), 0u);
    }
    {
        auto run = Run("TripReservations", 7, stay);
        EXPECT_EQ(run.count, 48);  // the machine rule posts the five-dollar night too
        EXPECT_EQ(run.Names(), Names("TripReservations", true));
        const DemoSpelling s = Demo().SpellingOf("TripReservations", 1001);
        const HOTEL_ROOM_INFO* r = Cheaper(run, s.name);
        ASSERT_NE(r, nullptr);
        const std::vector<double> nights = Nights("TripReservations", 1001, stay);
        EXPECT_EQ(r->pNightlyRates, nights);
        EXPECT_NEAR(r->dSubtotal, nights[0] + nights[1] + RoundCents(0.05 * nights[0]) + RoundCents(0.05 * nights[1]),
                    1e-9);
        EXPECT_NEAR(r->dTotal, 1.25 * r->dSubtotal, 1e-9);
        EXPECT_EQ(r->szRoomType, "Standard Room");
        EXPECT_EQ(r->szCity, s.city);
        EXPECT_EQ(r->szZip, s.zip);
        EXPECT_EQ(r->szThumbnailURL, "http://www.tripreservations.test/images/hotels/1001.jpg");
        EXPECT_EQ(r->pszBooking, "http://www.tripreservations.test/hotels/info.aspx?hotelID=1001&referrer=1604");
    }
}
