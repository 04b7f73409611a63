// The batch Orbitz engine against the stand-in's Orbitz site over loopback HTTP, run as the batch
// pipelines run it: a row's context, the batch site-search thread, the rates posted to the dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "batch/BatchRows.h"
#include "batch/BatchSiteSearch.h"
#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "search/engines/OrbitzBatchParts.h"
#include "tests/platform/TestHelper.h"
#include "tools/standin/SiteKit.h"
#include "tools/standin/Sites.h"

using namespace rf;
using namespace rf::orbitzbatch;

namespace {

class OrbitzBatchStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        Settings().Clear();
        HttpClearCookies();
        ResetGlobals();
        const standin::StandInSite* site = standin::FindStandInSite("Orbitz");
        ASSERT_NE(site, nullptr);
        site->add(standIn_, standin::Demo());
        ASSERT_TRUE(standIn_.Start()) << standIn_.Error();
        standIn_.ConfigureClient(Settings());
        // A stay of two nights a month from now: this year's month texts or the next year's.
        const std::time_t in = std::time(nullptr) + 30 * 86400;
        std::tm tm{};
        localtime_r(&in, &tm);
        // The C library counts months from 0 and years from 1900, while the row wants calendar
        // values.
        row_.SetInt("ArrivalMonth", tm.tm_mon + 1);
        row_.SetInt("ArrivalDay", tm.tm_mday);
        row_.SetInt("ArrivalYear", tm.tm_year + 1900);
        row_.SetInt("Nights", 2);
        row_.Set("Guests", "1");
        row_.SetInt("LocationID", 1);
        row_.Set("OrbitzSearchKey", "Las Vegas, NV");
        // This must be the same stay as in the row, because Nightly works out the expected prices
        // from it.
        stay_ = standin::Stay::FromCheckIn(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 2);
    }
    void TearDown() override {
        standIn_.Stop();
        Settings().Clear();
        ResetGlobals();
    }

    // Runs the Orbitz search of the row for an alias as the batch thread does; the records.
    std::vector<std::unique_ptr<HOTEL_ROOM_INFO>> Search(const std::string& alias, int depth) {
        row_.Set("OrbitzAlias", alias);
        BatchContextOptions options;
        options.window = window_.Target();
        options.taxRate = 0.12;
        options.orbitzDepth = depth;
        // The 7 is the row number. It travels through the context and comes back as the partner
        // tag of each record.
        auto ctx = BuildRowContext(BatchContextKind::kOrbitzLookup, BatchSite::kOrbitz, row_, 7, options);
        EXPECT_TRUE(ctx);
        // The thread function is called directly, so the whole search is over and its messages are
        // waiting when the window is drained.
        BatchSiteSearchThread(ctx);
        std::vector<std::unique_ptr<HOTEL_ROOM_INFO>> records;
        bool done = false;
        for (auto& m : window_.Drain()) {
            // Take hands the record over to this list, which owns it from here on.
            if (m.id == WM_HOTEL_RATE) records.push_back(m.Take<HOTEL_ROOM_INFO>());
            // The closing message has to give back the very context that was started, or the
            // caller could not tell which search has ended.
            if (m.id == WM_SITE_SEARCH_DONE) done = TakeBatchContext(m) == ctx;
        }
        EXPECT_TRUE(done);
        return records;
    }
    double Nightly(int hotelId) const {
        const standin::DemoHotel* h = standin::Demo().Hotel(hotelId);
        // The site's total covers two nights, so half of it, rounded to cents, is the nightly
        // price a page shows.
        return standin::RoundCents(standin::DemoPrices::For(standin::Demo(), "Orbitz").Total(*h, stay_) / 2);
    }

    standin::StandIn standIn_;
    RecordingTarget window_;
    CNameValue row_;
    standin::Stay stay_;
};

}  // namespace

TEST_F(OrbitzBatchStandIn, RowSearchesOfTheDemoHotels) {
    g_bTaxIncluded = 1;
    // Depth 0 reads the rates from the result page and depth 1 from the detail pages, and both
    // have to give the same values.
    for (int depth : {0, 1}) {
        SCOPED_TRACE(depth);
        auto rose = Search("Desert Rose Hotel & Casino Las Vegas", depth);
        ASSERT_EQ(rose.size(), 1u);
        const HOTEL_ROOM_INFO& r = *rose[0];
        EXPECT_EQ(r.szHotelName, "Desert Rose Hotel & Casino Las Vegas");  // the alias as the site lists it
        EXPECT_EQ(r.nPartnerTag, 7);
        EXPECT_EQ(r.nOrbitzStars, 4);
        const double nightly = Nightly(1001);
        EXPECT_DOUBLE_EQ(r.dOrbitzSaverAverage, nightly);
        // Two nights, 5.00 a night, and 12% on three quarters of the price: for 100 a night that
        // would be 200 + 10 + 18 = 228.
        EXPECT_NEAR(r.dOrbitzSaverTotal, 2 * nightly + 2 * 5.0 + 0.75 * 0.12 * 2 * nightly, 1e-9);
        // Averages carry no tax. The 1.12 is how much dearer the demo site's regular rate is, and
        // not the tax rate of the options.
        EXPECT_DOUBLE_EQ(r.dOrbitzRegularAverage, standin::RoundCents(nightly * 1.12));
        EXPECT_EQ(r.szOrbitzRegularDescription, "Standard room, 1 king bed");
        EXPECT_NE(r.pszBooking.find("nameContainsPIB=Desert+Rose+Hotel+%26+Casino+Las+Vegas"), std::string::npos);
    }

    // Answers by the site's own messages and codes.
    auto none = Search("Nowhere Palace", 0);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_DOUBLE_EQ(none[0]->dOrbitzSaverAverage, kNoMatch);
    auto busy = Search("Flamingo Road Inn Las Vegas", 0);  // Message503
    ASSERT_EQ(busy.size(), 1u);
    // The number in the site's message comes back negated in the rate fields.
    EXPECT_DOUBLE_EQ(busy[0]->dOrbitzRegularTotal, -503);
    auto full = Search("Boulder Trail Motel Las Vegas", 1);  // NoRooms
    ASSERT_EQ(full.size(), 1u);
    EXPECT_DOUBLE_EQ(full[0]->dOrbitzSaverTotal, kNoRooms);
    auto saver = Search("Sunset Strip Motor Inn Las Vegas", 0);  // Saver999
    ASSERT_EQ(saver.size(), 1u);
    EXPECT_DOUBLE_EQ(saver[0]->dOrbitzSaverTotal, kNoRate);
    // Having no saver rate does not cost the hotel its regular one.
    EXPECT_GT(saver[0]->dOrbitzRegularAverage, 0);

    // The chooser: the site's second location is the search key.
    row_.Set("OrbitzSearchKey", "Las Vegas Area");
    EXPECT_EQ(Search("Golden Palm Inn Las Vegas", 0).size(), 1u);
    row_.Set("OrbitzSearchKey", "Las Vegas Area, NV");
    auto lost = Search("Golden Palm Inn Las Vegas", 0);
    ASSERT_EQ(lost.size(), 1u);
    // A key that is in none of the chooser's options still yields one record, so the row gets an
    // answer.
    EXPECT_DOUBLE_EQ(lost[0]->dOrbitzSaverTotal, kNoLocationMatch);
}

TEST_F(OrbitzBatchStandIn, TopHotelsAcrossThePages) {
    TopHotelSearch search;
    search.window = window_.Target();
    search.site = BatchSite::kOrbitz;
    search.arrivalMonth = row_.GetInt("ArrivalMonth");
    search.arrivalDay = row_.GetInt("ArrivalDay");
    search.arrivalYear = row_.GetInt("ArrivalYear");
    search.nights = 2;
    search.locationId = 1;
    search.searchKey = "Las Vegas, NV";
    // More than one page holds, so the engine has to follow the link to the next page.
    search.hotelCount = 15;
    BatchSiteSearchThread(BuildTopHotelContext(search));
    std::vector<std::unique_ptr<HOTEL_ROOM_INFO>> records;
    for (auto& m : window_.Drain())
        if (m.id == WM_HOTEL_RATE) records.push_back(m.Take<HOTEL_ROOM_INFO>());
    ASSERT_EQ(records.size(), 15u);  // ten on the first page, five of the second
    EXPECT_EQ(records[0]->szHotelName, "Desert Rose Hotel & Casino Las Vegas");
    EXPECT_EQ(records[14]->nOrbitzRank, 15);
    EXPECT_EQ(records[14]->nPartnerTag, 0);
    // Index 10 is the first hotel of the second page. Its name shows that the pages join without a
    // gap or a repeat.
    EXPECT_EQ(records[10]->szHotelName, standin::Demo().SpellingOf("Orbitz", 1011).name);
}
