// The engines of the sites' machine interfaces and of their sister pages (OneTravel, HotelClub,
// LodgingCom) against their stand-in sites over loopback HTTP and TLS, each run by the site thread
// as a demo search runs it: every demo hotel as the site spells it, priced by the site's demo prices.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "tests/search/SiteThreadRun.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

using namespace rf;
using namespace rf::standin;

namespace {

// Thursday 30 April 2009, two nights: across the month's end.
const Stay kStay = Stay::FromCheckIn(2009, 4, 30, 2);

class MachineSites : public rf::test::DemoCitySites {
protected:
    void SetUp() override { Start({"OneTravel", "HotelClub", "LodgingCom"}); }
    std::vector<double> Nights(const std::string& site, int hotelId) const {
        return DemoCitySites::Nights(site, hotelId, kStay);
    }
};

// A stay `days` ahead of today.
Stay DaysAhead(int days, int nights) {
    const std::time_t t = std::time(nullptr) + days * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    return Stay::FromCheckIn(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, nights);
}

}  // namespace

TEST_F(MachineSites, OneTravelThroughThreePagesAndSingleAvail) {
    auto ctx = rf::test::DemoCityContext("OneTravel", 20, kStay, window_);
    ctx->bConsumer = 1;
    auto run = rf::test::RunSiteThread(ctx, window_);
    // The five-dollar hotel is priced again by its standard room (the senior room is refused).
    EXPECT_EQ(run.count, 24);
    EXPECT_EQ(run.Names(), Names("OneTravel", true));
    const std::string rose = Demo().SpellingOf("OneTravel", 1001).name;
    ASSERT_EQ(run.records.count(rose), 1u);
    const HOTEL_ROOM_INFO& r = *run.records.find(rose)->second;
    EXPECT_EQ(r.pNightlyRates, Nights("OneTravel", 1001));
    EXPECT_EQ(r.szStreet, Demo().SpellingOf("OneTravel", 1001).street);
    EXPECT_EQ(r.szZip, "89109");
    EXPECT_DOUBLE_EQ(r.dTaxes, 0.12 * r.dSubtotal);
}

TEST_F(MachineSites, HotelClubPagesTwoWeeksAheadAndTheXmlInterfaceTomorrow) {
    {  // three result pages (the five-dollar hotel fails the web rule)
        const Stay stay = DaysAhead(14, 2);
        auto run = rf::test::RunSiteThread(rf::test::DemoCityContext("HotelClub", 42, stay, window_), window_);
        EXPECT_EQ(run.count, 23);
        EXPECT_EQ(run.Names(), Names("HotelClub"));
        const std::string rose = Demo().SpellingOf("HotelClub", 1001).name;
        ASSERT_EQ(run.records.count(rose), 1u);
        EXPECT_EQ(run.records.find(rose)->second->pNightlyRates, DemoCitySites::Nights("HotelClub", 1001, stay));
        EXPECT_NE(run.records.find(rose)->second->pszBooking.find("/DirectHotel.asp?hotelID=1001"), std::string::npos);
    }
    {  // the XML interface over TLS: the stay's total shared by its nights, the address of the row
        const Stay stay = DaysAhead(1, 2);
        auto run = rf::test::RunSiteThread(rf::test::DemoCityContext("HotelClub", 42, stay, window_), window_);
        EXPECT_EQ(run.count, 24);
        EXPECT_EQ(run.Names(), Names("HotelClub", true));
        const DemoSpelling s = Demo().SpellingOf("HotelClub", 1001);
        ASSERT_EQ(run.records.count(s.name), 1u);
        const HOTEL_ROOM_INFO& r = *run.records.find(s.name)->second;
        const std::vector<double> nights = DemoCitySites::Nights("HotelClub", 1001, stay);
        EXPECT_NEAR(r.dSubtotal, nights[0] + nights[1], 1e-9);
        EXPECT_EQ(r.szStreet, s.street);
        EXPECT_EQ(r.szCity, s.city);
        EXPECT_EQ(r.szState, s.state);
        EXPECT_EQ(r.szZip, s.zip);
        EXPECT_NE(r.pszBooking.find("ExternalSEL.asp?affid=7341"), std::string::npos);
    }
}

TEST_F(MachineSites, LodgingComThroughTheXmlInterface) {
    g_bUseLodgingXml = 1;
    auto run = rf::test::RunSiteThread(rf::test::DemoCityContext("LodgingCom", 14, kStay, window_), window_);
    g_bUseLodgingXml = 0;
    EXPECT_EQ(run.count, 24);  // the machine rule posts the five-dollar night too
    EXPECT_EQ(run.Names(), Names("LodgingCom", true));
    const DemoSpelling s = Demo().SpellingOf("LodgingCom", 1001);
    ASSERT_EQ(run.records.count(s.name), 1u);
    const HOTEL_ROOM_INFO& r = *run.records.find(s.name)->second;
    EXPECT_EQ(r.pNightlyRates, Nights("LodgingCom", 1001));
    EXPECT_EQ(r.szStreet, s.street);
    EXPECT_EQ(r.szPropertyCode, "1001");
    EXPECT_NE(r.pszBooking.find("name=\"remote\" value=\"RF100\""), std::string::npos);
}

TEST_F(MachineSites, LodgingComThroughTheResultPagesAndTheReservationForm) {
    g_bCancelFirstLodgingSearch = 0;
    g_bLodgingComDrillDown = 1;
    auto ctx = rf::test::DemoCityContext("LodgingCom", 14, kStay, window_);
    ctx->bConsumer = 1;
    auto run = rf::test::RunSiteThread(ctx, window_);
    g_bCancelFirstLodgingSearch = 1;
    g_bLodgingComDrillDown = 0;
    EXPECT_EQ(run.count, 23);  // the five-dollar night fails the web rule
    EXPECT_EQ(run.Names(), Names("LodgingCom"));
    const DemoSpelling s = Demo().SpellingOf("LodgingCom", 1001);
    ASSERT_EQ(run.records.count(s.name), 1u);
    const HOTEL_ROOM_INFO& r = *run.records.find(s.name)->second;
    const std::vector<double> nights = Nights("LodgingCom", 1001);
    EXPECT_EQ(r.pNightlyRates, nights);  // the reservation form's rates, not the list's average
    EXPECT_NEAR(r.dTotal, RoundCents((nights[0] + nights[1]) * 1.12), 1e-9);  // the site's taxes
    EXPECT_EQ(r.szStreet, s.street);
    EXPECT_EQ(r.szState, s.state);
    EXPECT_EQ(r.szZip, s.zip);
}
