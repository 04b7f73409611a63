// The engines of the XML interfaces of Hermes Hotels (over TLS), Skoosh and the National
// Reservation Bureau against their stand-in sites, each run by the site thread as a demo search
// runs it: every demo hotel as the site spells it, the five-dollar night too (no rule on single
// nights), priced by the site's demo prices.
#include <gtest/gtest.h>

#include "foundation/ConfFile.h"
#include "tests/search/SiteThreadRun.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

using namespace rf;
using namespace rf::standin;

namespace {

// Thursday 30 April 2009, two nights: across the month's end.
const Stay kStay = Stay::FromCheckIn(2009, 4, 30, 2);

class XmlInterfaceSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override { Start({"Hermes Hotels", "Skoosh", "National Reservation Bureau"}); }
};

}  // namespace

TEST_F(XmlInterfaceSites, HermesHotelsOverTls) {
    auto run = Run("Hermes Hotels", 41, kStay);
    EXPECT_EQ(run.count, 24);
    EXPECT_EQ(run.Names(), Names("Hermes Hotels", true));
    const DemoSpelling s = Demo().SpellingOf("Hermes Hotels", 1001);
    ASSERT_EQ(run.records.count(s.name), 1u);
    const HOTEL_ROOM_INFO& r = *run.records.find(s.name)->second;
    const double total = DemoPrices::For(Demo(), "Hermes Hotels").Total(*Demo().Hotel(1001), kStay);
    EXPECT_NEAR(r.dTotal, total, 1e-9);
    EXPECT_NEAR(r.pNightlyRates[0], total / 2, 1e-9);
    EXPECT_DOUBLE_EQ(r.dTaxes, 0.0);
    EXPECT_EQ(r.szStreet, s.street);
    EXPECT_EQ(r.pszBooking.rfind("https://xml.hermes-hotels.test/Seamless/Roomfinch/book.jsp?hotel=1001&stay=", 0), 0u);
}

TEST_F(XmlInterfaceSites, SkooshFirstRoomOfEachHotel) {
    auto run = Run("Skoosh", 40, kStay);
    EXPECT_EQ(run.count, 24);
    EXPECT_EQ(run.Names(), Names("Skoosh", true));
    const DemoSpelling s = Demo().SpellingOf("Skoosh", 1001);
    ASSERT_EQ(run.records.count(s.name), 1u);
    const HOTEL_ROOM_INFO& r = *run.records.find(s.name)->second;
    EXPECT_EQ(r.szRoomType, "Standard Double");
    EXPECT_NEAR(r.dTotal, DemoPrices::For(Demo(), "Skoosh").Total(*Demo().Hotel(1001), kStay), 1e-9);
    EXPECT_EQ(r.szStreet, s.street);
    EXPECT_EQ(r.szCountry, "United States");
    EXPECT_EQ(r.pszBooking.rfind("http://api.skoosh.test/s/book.html?hotel=1001&stay=", 0), 0u);
}

TEST_F(XmlInterfaceSites, NationalReservationBureauEveryRoom) {
    auto run = Run("National Reservation Bureau", 42, kStay);
    EXPECT_EQ(run.count, 48);  // two rooms a hotel
    EXPECT_EQ(run.Names(), Names("National Reservation Bureau", true));
    const DemoSpelling s = Demo().SpellingOf("National Reservation Bureau", 1001);
    ASSERT_EQ(run.records.count(s.name), 2u);
    const HOTEL_ROOM_INFO& r = *run.records.lower_bound(s.name)->second;  // the first posted
    EXPECT_EQ(r.szRoomType, "STANDARD 2 DOUBLE BEDS");
    EXPECT_EQ(r.pNightlyRates, Nights("National Reservation Bureau", 1001, kStay));
    EXPECT_NEAR(r.dSubtotal, r.pNightlyRates[0] + r.pNightlyRates[1], 1e-9);
    EXPECT_NEAR(r.dTaxes, RoundCents(r.dSubtotal * 0.12), 1e-9);
    EXPECT_EQ(r.szStreet, s.street);
    EXPECT_EQ(r.szState, "NV");
    EXPECT_EQ(r.szZip, s.zip);
}
