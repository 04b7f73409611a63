// The engines of the marker-block sites (HDN, RoomStar, 1800NYHotels, HotelQuest, JazzNetHotels)
// against their stand-in sites over loopback HTTP, each run by the site thread as a demo search runs
// it: every demo hotel as the site spells it, priced by the site's demo prices.
#include <gtest/gtest.h>

#include <ctime>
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

constexpr int kFiveDollarHotel = 1023;  // its first night is 5.00: no site of these posts it

class MarkerBlockSites : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "America/Los_Angeles", 1);
        tzset();
        Settings().Clear();
        HttpClearCookies();
        for (const char* site : {"HDN", "RoomStar", kSiteName1800NYHotels, "HotelQuest", kSiteNameJazzNetHotels})
            FindStandInSite(site)->add(standIn_, Demo());
        ASSERT_TRUE(standIn_.Start()) << standIn_.Error();
        standIn_.ConfigureClient(Settings());
        g_bTaxIncluded = 1;
        // Two sites are sent no year: the stay starts three weeks from now.
        std::time_t t = std::time(nullptr) + 21 * 86400;
        std::tm tm{};
        localtime_r(&t, &tm);
        stay_ = Stay::FromCheckIn(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 2);
    }
    void TearDown() override {
        standIn_.Stop();
        Settings().Clear();
        HttpClearCookies();
    }

    // Runs the site's engine by the site thread; the records by hotel name, in order.
    std::multimap<std::string, std::unique_ptr<HOTEL_ROOM_INFO>> Run(const std::string& site, int id, int& count) {
        auto ctx = std::make_shared<SiteSearchContext>();
        ctx->hWndNotify = window_.Target();
        ctx->nTravelSiteID = id;
        ctx->szSiteName = site;
        ctx->nYear = stay_.year;
        ctx->nMonth = stay_.month;
        ctx->nDay = stay_.day;
        ctx->nNights = stay_.nights;
        ctx->nAdults = 2;
        ctx->nRooms = 1;
        ctx->dTaxRate = 0.12;
        ctx->dCurrencyExchangeRate = 1.0;
        ctx->szCountry = "USA";
        const StandInSite* standInSite = FindStandInSite(site);
        ctx->szSearchKey = standInSite->siteMap.front().searchKey;
        ctx->szSearchSeparator = standInSite->siteMap.front().separator;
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

    // The site's names of the demo hotels that a web-rule site posts.
    std::set<std::string> Names(const std::string& site) const {
        std::set<std::string> names;
        for (const DemoHotel& h : Demo().hotels)
            if (h.hotelId != kFiveDollarHotel) names.insert(Demo().SpellingOf(site, h.hotelId).name);
        return names;
    }
    static std::set<std::string> Keys(const std::multimap<std::string, std::unique_ptr<HOTEL_ROOM_INFO>>& m) {
        std::set<std::string> keys;
        for (const auto& [k, v] : m) keys.insert(k);
        return keys;
    }
    std::vector<double> Nights(const std::string& site, int hotelId, double factor = 1.0) const {
        std::vector<double> n;
        for (int i = 0; i < stay_.nights; ++i)
            n.push_back(DemoPrices::For(Demo(), site).Night(*Demo().Hotel(hotelId), stay_, i, factor));
        return n;
    }

    StandIn standIn_;
    RecordingTarget window_;
    Stay stay_;
};

}  // namespace

TEST_F(MarkerBlockSites, EveryDemoHotelAsEachSiteSpellsIt) {
    int count = 0;
    {  // three pages, the later two through the session cookie
        auto records = Run("HDN", 23, count);
        EXPECT_EQ(count, 23);
        EXPECT_EQ(Keys(records), Names("HDN"));
        const auto& rose = records.find("DESERT ROSE HOTEL & CASINO")->second;
        EXPECT_EQ(rose->pNightlyRates, Nights("HDN", 1001));
        EXPECT_EQ(rose->pszBooking.rfind("https://www.hdn.test/HDN/booking.jsp?hotelCode=1001", 0), 0u);
        EXPECT_EQ(records.find("CRYSTAL FOUNTAIN HOTEL")->second->pNightlyRates, Nights("HDN", 1011));  // 1,xxx.xx
    }
    {  // three numbered pages
        auto records = Run("RoomStar", 25, count);
        EXPECT_EQ(count, 23);
        EXPECT_EQ(Keys(records), Names("RoomStar"));
        const auto& rose = records.find("Desert Rose Hotel and Casino")->second;
        EXPECT_EQ(rose->pNightlyRates, Nights("RoomStar", 1001));
        EXPECT_EQ(rose->pszBooking.rfind("http://www.roomstar.test/servlet/hotel/1001/info.html?s=", 0), 0u);
    }
    {  // two rooms a hotel
        auto records = Run(kSiteName1800NYHotels, 35, count);
        EXPECT_EQ(count, 46);
        EXPECT_EQ(Keys(records), Names(kSiteName1800NYHotels));
        auto palm = records.equal_range("Golden Palm Inn Las Vegas");
        ASSERT_EQ(std::distance(palm.first, palm.second), 2);
        EXPECT_EQ(palm.first->second->szStreet, "3475 Las Vegas Blvd S");
        EXPECT_EQ(palm.first->second->pNightlyRates, Nights(kSiteName1800NYHotels, 1003));
        EXPECT_EQ(std::next(palm.first)->second->pNightlyRates, Nights(kSiteName1800NYHotels, 1003, 1.2));
    }
    {  // the purchase page's taxes: 13% and 2.50 a night
        auto records = Run("HotelQuest", 8, count);
        EXPECT_EQ(count, 23);
        EXPECT_EQ(Keys(records), Names("HotelQuest"));
        const auto& palm = records.find("Golden Palm Inn")->second;  // listed with a promotion
        const std::vector<double> nights = Nights("HotelQuest", 1003);
        EXPECT_EQ(palm->pNightlyRates, nights);
        EXPECT_NEAR(palm->dTotal, RoundCents((nights[0] + nights[1]) * 1.13 + 5.0), 1e-9);
    }
    {  // two offers a hotel, each with the site's booking form
        auto records = Run(kSiteNameJazzNetHotels, 31, count);
        EXPECT_EQ(count, 46);
        EXPECT_EQ(Keys(records), Names(kSiteNameJazzNetHotels));
        const auto& rose = records.find("Desert Rose Hotel & Casino - Las Vegas")->second;
        EXPECT_EQ(rose->szState, "LA");
        EXPECT_EQ(rose->pNightlyRates, Nights(kSiteNameJazzNetHotels, 1001));
        EXPECT_NE(rose->pszBooking.find("value=':LV1001;RACK-1001;"), std::string::npos);
    }
}
