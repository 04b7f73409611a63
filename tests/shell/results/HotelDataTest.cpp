#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "results/HotelLookup.h"
#include "search/SiteSearch.h"
#include "foundation/Globals.h"
#include "tests/results/ResultsFixture.h"

namespace {

// Location 8: one hotel, one alias, one coupon.
const char kLocation8[] =
    "HotelHeader=HotelID|LocationID|Name|City|Enabled\r\n"
    "Hotels=1\r\n"
    "Hotel0=201|8|Harbor House|Portland|1\r\n"
    "HotelAliases=17-201=Harbor House Hotel\r\n"
    "CouponHeader=HotelID|Source|URL\r\n"
    "Coupons=1\r\n"
    "Coupon0=201|Free breakfast|http://coupons.test/201\r\n";

int CountCoupons(const CRoomfinchDlg& dlg, int hotelId) {
    int n = 0;
    for (const CNameValue* c : dlg.CouponList) n += c->GetInt("HotelID") == hotelId;
    return n;
}

}  // namespace

TEST_F(ResultsFixture, AppliedLocationFillsHotelsAliasesCouponsAndItsVersion) {
    EXPECT_EQ(dlg.HotelMap.GetCount(), 4u);
    EXPECT_EQ(dlg.HotelMap.FindByInt("HotelID", 102)->Get("Name"), "Riverside Inn");
    EXPECT_TRUE(dlg.HotelMap.FindByInt("HotelID", 101)->GetBool("UseHotel"));
    EXPECT_EQ(dlg.AliasMap.Get("2-101"), "GRAND PLAZA");
    EXPECT_EQ(dlg.CouponList.GetCount(), 2u);
    const CNameValue* location = dlg.LocationList.FindByInt("LocationID", 7);
    EXPECT_EQ(location->Get("Version"), "2.060000");
    EXPECT_EQ(location->Get("NeedsUpdating"), "FALSE");
    // Five aliases of loaded hotels; the alias of hotel 999 adds nothing.
    EXPECT_EQ(dlg.AliasLookup.GetCount(), 5u);
}

TEST_F(ResultsFixture, LookupThroughAliasKeys) {
    const CNameValue* plaza = dlg.HotelMap.FindByInt("HotelID", 101);
    EXPECT_EQ(dlg.FindHotelBySiteName("Grand Plaza Hotel", 17, 7), plaza);
    EXPECT_EQ(dlg.FindHotelBySiteName("grand plaza", 2, 7), plaza);  // letter case is ignored
    EXPECT_EQ(dlg.FindHotelBySiteName("GRAND PLAZA HOTEL", 17, 7), plaza);
    EXPECT_EQ(dlg.FindHotelBySiteName("Grand Plaza Hotel ", 17, 7), nullptr);  // a blank is not
    EXPECT_EQ(dlg.FindHotelBySiteName("Grand Plaza Hotel", 2, 7), nullptr);    // another site
    EXPECT_EQ(dlg.FindHotelBySiteName("Grand Plaza Hotel", 17, 8), nullptr);   // another location
    EXPECT_EQ(dlg.FindHotelBySiteName("Ghost Hotel", 17, 7), nullptr);         // hotel not loaded
    EXPECT_EQ(AliasLookupKey(17, 7, "A b"), "17-7-A b");
}

TEST_F(ResultsFixture, ApplyingAgainReplacesOnlyThatLocation) {
    ASSERT_TRUE(dlg.ApplyLocationBody(8, 1.0, kLocation8));
    // Location 7 again, without hotel 104 and without any alias line.
    std::string reply = ReadFixture("location-7.txt");
    reply.replace(reply.find("Hotels=4"), 8, "Hotels=3");
    reply.erase(reply.find("Hotel3="), reply.find("\r\n", reply.find("Hotel3=")) + 2 - reply.find("Hotel3="));
    reply.erase(reply.find("HotelAliases="),
                reply.find("\r\n", reply.find("HotelAliases=")) + 2 - reply.find("HotelAliases="));
    ASSERT_TRUE(dlg.ApplyLocationBody(7, 2.07, reply));

    EXPECT_EQ(dlg.HotelMap.GetCount(), 4u);  // 101..103 and 201
    EXPECT_EQ(dlg.HotelMap.FindByInt("HotelID", 104), nullptr);
    EXPECT_NE(dlg.HotelMap.FindByInt("HotelID", 201), nullptr);
    // The old aliases of location 7 went with the purge, even that of the dropped hotel 104;
    // location 8's stays.
    EXPECT_EQ(dlg.AliasMap.Get("17-104"), "");
    EXPECT_EQ(dlg.AliasMap.Get("17-101"), "");
    EXPECT_EQ(dlg.AliasMap.Get("17-201"), "Harbor House Hotel");
    EXPECT_EQ(dlg.FindHotelBySiteName("Grand Plaza Hotel", 17, 7), nullptr);
    EXPECT_NE(dlg.FindHotelBySiteName("harbor house hotel", 17, 8), nullptr);
    // One copy of each coupon; the coupon whose hotel is not of location 7 survives the purge.
    EXPECT_EQ(CountCoupons(dlg, 101), 1);
    EXPECT_EQ(CountCoupons(dlg, 555), 2);  // it is in the reply again
    EXPECT_EQ(CountCoupons(dlg, 201), 1);
    EXPECT_EQ(dlg.LocationList.FindByInt("LocationID", 7)->Get("Version"), "2.070000");
}

TEST_F(ResultsFixture, SavedUseFlagsAreAppliedToTheLoadedHotels) {
    dlg.SavedUseHotel.SetInt("102", 0);
    ASSERT_TRUE(dlg.ApplyLocationBody(7, 2.06, ReadFixture("location-7.txt")));
    EXPECT_FALSE(dlg.HotelMap.FindByInt("HotelID", 102)->GetBool("UseHotel"));
    EXPECT_TRUE(dlg.HotelMap.FindByInt("HotelID", 103)->GetBool("UseHotel"));
}

TEST_F(ResultsFixture, AFailedDownloadLeavesTheLocationAsItWas) {
    CNameValue* location = dlg.LocationList.FindByInt("LocationID", 7);
    location->SetBool("NeedsUpdating", 1);
    // A service error whose page still holds tables (of no hotel of location 7) fails as well.
    const std::string errorWithTables =
        "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n\r\n" + std::string(kLocation8);
    for (const std::string& reply :
         {std::string(), std::string("HTTP/1.1 500 Internal Server Error\r\n\r\n<html>error</html>"),
          std::string("HotelAliases=17-101=Other\r\nCouponHeader=HotelID|Source\r\nCoupons=0\r\n"),
          std::string("HotelHeader=HotelID|LocationID|Name\r\n"), errorWithTables,
          std::string("HTTP/1.1\r\n\r\n") + kLocation8}) {
        SCOPED_TRACE(reply);
        EXPECT_FALSE(dlg.ApplyLocationBody(7, 9.0, reply));
        EXPECT_EQ(dlg.HotelMap.GetCount(), 4u);
        EXPECT_EQ(dlg.AliasMap.Get("17-101"), "Grand Plaza Hotel");
        EXPECT_EQ(dlg.CouponList.GetCount(), 2u);
        EXPECT_NE(dlg.FindHotelBySiteName("Grand Plaza Hotel", 17, 7), nullptr);
        EXPECT_EQ(location->Get("Version"), "2.060000");
        EXPECT_TRUE(location->GetBool("NeedsUpdating"));
    }
    // The same tables behind a status of 200 apply.
    EXPECT_TRUE(dlg.ApplyLocationBody(
        7, 9.0, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + ReadFixture("location-7.txt")));
    EXPECT_EQ(location->Get("Version"), "9.000000");
    EXPECT_EQ(dlg.HotelMap.GetCount(), 4u);
}

TEST_F(ResultsFixture, NoApplyWhileTheThreadsOfASearchRun) {
    dlg.m_nOutstandingSites = 3;
    dlg.m_nNextSite = 2;
    EXPECT_FALSE(dlg.ApplyLocationBody(8, 1.0, kLocation8));
    EXPECT_EQ(dlg.HotelMap.FindByInt("HotelID", 201), nullptr);
    // Before the first thread starts (the search-log answer's download) the apply runs.
    dlg.m_nNextSite = 0;
    EXPECT_TRUE(dlg.ApplyLocationBody(8, 1.0, kLocation8));
}

TEST_F(ResultsFixture, TrimKeepsOnlyTheCurrentLocation) {
    ASSERT_TRUE(dlg.ApplyLocationBody(8, 1.0, kLocation8));
    auto other = std::make_unique<CNameValue>();
    other->SetInt("LocationID", 8);
    other->SetBool("NeedsUpdating", 0);
    dlg.LocationList.Add(std::move(other));
    dlg.AliasMap.Set("nodash", "kept");
    dlg.TrimStoreToLocation(7);
    EXPECT_EQ(dlg.HotelMap.GetCount(), 4u);
    EXPECT_EQ(dlg.HotelMap.FindByInt("HotelID", 201), nullptr);
    EXPECT_EQ(dlg.AliasMap.Get("17-201"), "");
    EXPECT_EQ(dlg.AliasMap.Get("17-999"), "");  // its hotel is not loaded
    EXPECT_EQ(dlg.AliasMap.Get("17-101"), "Grand Plaza Hotel");
    EXPECT_EQ(dlg.AliasMap.Get("nodash"), "kept");
    EXPECT_TRUE(dlg.CouponList.IsEmpty());
    EXPECT_TRUE(dlg.LocationList.FindByInt("LocationID", 8)->GetBool("NeedsUpdating"));
    EXPECT_FALSE(dlg.LocationList.FindByInt("LocationID", 7)->GetBool("NeedsUpdating"));
}

TEST_F(ResultsFixture, ThreadLookupNeedsThePublishedMapsAndHoldsTheLock) {
    EXPECT_EQ(FindHotelBySiteNameFromThread("Grand Plaza Hotel", 17, 7), nullptr);  // not published yet
    g_pAliasLookup = &dlg.AliasLookup;                                              // as the start-up publishes them
    g_pHotelMap = &dlg.HotelMap;
    EXPECT_NE(FindHotelBySiteNameFromThread("Grand Plaza Hotel", 17, 7), nullptr);
    EXPECT_EQ(FindHotelBySiteNameFromThread(nullptr, 17, 7), nullptr);
    // The engines reach the same lookup through the search library.
    EXPECT_TRUE(SiteHotelKnown("Grand Plaza Hotel", 17, 7));
    EXPECT_FALSE(SiteHotelKnown("Grand Plaza Hotel", 2, 7));

    // A site thread looks up while the main thread applies the location again and again.
    std::atomic<bool> stop{false};
    std::atomic<int> found{0}, lookups{0};
    std::thread site([&] {
        while (!stop) {
            if (FindHotelBySiteNameFromThread("Grand Plaza Hotel", 17, 7)) ++found;
            ++lookups;
        }
    });
    const std::string reply = ReadFixture("location-7.txt");
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(dlg.ApplyLocationBody(7, 2.06, reply));
    while (lookups < 100) std::this_thread::yield();
    stop = true;
    site.join();
    EXPECT_EQ(found.load(), lookups.load());  // the hotel is never seen missing
}

TEST(HotelLookupPublication, AGoneDialogLeavesNothingPublished) {
    {
        CRoomfinchDlg dlg;
        dlg.BuildAliasLookup();
        g_pAliasLookup = &dlg.AliasLookup;
        g_pHotelMap = &dlg.HotelMap;
        EXPECT_EQ(g_pHotelLookupLock.load(), &dlg.HotelLookupLock);
    }
    EXPECT_EQ(g_pHotelLookupLock.load(), nullptr);
    EXPECT_EQ(g_pAliasLookup, nullptr);
    EXPECT_EQ(g_pHotelMap, nullptr);
    EXPECT_EQ(FindHotelBySiteNameFromThread("Grand Plaza Hotel", 17, 7), nullptr);
}

TEST_F(ResultsFixture, CurrentRateOfAHotelAtASite) {
    Merge(17, "Grand Plaza Hotel", 200);
    EXPECT_DOUBLE_EQ(dlg.CurrentRate(101, 17), 200);
    EXPECT_EQ(dlg.CurrentRateText(101, 17), "Current: $200.00");
    EXPECT_DOUBLE_EQ(dlg.CurrentRate(101, 2), 0);  // a result without an offer of the site
    EXPECT_EQ(dlg.CurrentRateText(101, 2), "Current: $0.00");
    EXPECT_DOUBLE_EQ(dlg.CurrentRate(101, 55), 0);  // a site outside the search: no offer
    EXPECT_DOUBLE_EQ(dlg.CurrentRate(102, 17), -1.0);
    EXPECT_EQ(dlg.CurrentRateText(102, 17), "Current: n/a");
    dlg.UserInfo.Set("CurrencyCode", "GBP");
    EXPECT_EQ(dlg.CurrentRateText(101, 17), "Current: $200.00");  // always the dollar sign
    EXPECT_EQ(dlg.SiteColumnIndex(2), 1);
    EXPECT_EQ(dlg.SiteColumnIndex(55), -1);
}

TEST_F(ResultsFixture, DistancesFollowTheReferencePoint) {
    Merge(17, "Grand Plaza Hotel", 200);
    Merge(17, "Riverside Inn & Suites", 120);
    EXPECT_LT(Result(101)->dDistance, 0);  // no reference point yet
    EXPECT_EQ(Cell(101, 6), "n/a");
    dlg.UpdateHotelDistances();  // still at 0/0: nothing happens
    EXPECT_LT(Result(101)->dDistance, 0);

    dlg.m_dRefLatitude = 39.80;
    dlg.m_dRefLongitude = -89.64;
    rates.m_List.m_nSortColumn = 6;
    dlg.UpdateHotelDistances();
    EXPECT_DOUBLE_EQ(Result(101)->dDistance, 0);
    EXPECT_EQ(Cell(101, 6), "0.00");
    EXPECT_EQ(Cell(102, 6), "0.87");
    EXPECT_EQ(Row(101), 0);  // sorted by distance

    // The distance filter of the page now hides the farther hotel.
    rates.m_dDistanceMax = 0.5;
    dlg.UpdateHotelDistances();
    EXPECT_EQ(Row(102), -1);
    EXPECT_EQ(rates.m_List.RowCount(), 1);
}

TEST_F(ResultsFixture, FreeResultsEmptiesTheTable) {
    Merge(17, "Grand Plaza Hotel", 200);
    dlg.FreeResults();
    EXPECT_TRUE(dlg.ResultTable.Empty());
    EXPECT_EQ(rates.m_List.RowResult(0), nullptr);  // a row left over reads as no result
    dlg.FreeResults();
}

TEST_F(ResultsFixture, RefillShowsTheFilteredHotelsSortedAndKeepsTheSelection) {
    Merge(17, "Grand Plaza Hotel", 200);       // class 4
    Merge(17, "Riverside Inn & Suites", 120);  // class 3
    Merge(17, "Grand Plaza Downtown", 150);    // no stars
    rates.m_List.SetSelectedRow(Row(102));
    rates.m_List.m_nSortColumn = 7;
    dlg.m_bShowUnrated = 0;
    rates.FillHotelList(false, nullptr, 0, 0);
    ASSERT_EQ(rates.m_List.RowCount(), 2);
    EXPECT_EQ(Row(102), 0);  // cheapest first
    EXPECT_EQ(Row(101), 1);
    EXPECT_EQ(rates.m_List.SelectedRow(), Row(102));
    EXPECT_EQ(view.calls.back(), "RefreshGrid");

    // Name keywords, and the page's own copy of the price range.
    dlg.m_strNameKeywords = {"plaza", "", "", ""};
    rates.FillHotelList(false, nullptr, 0, 0);
    EXPECT_EQ(rates.m_List.RowCount(), 1);
    EXPECT_EQ(rates.m_List.SelectedRow(), -1);  // the selected hotel is gone
    dlg.m_strNameKeywords = {};
    dlg.m_bShowUnrated = 1;
    rates.m_dPriceMax = 160;
    rates.m_bHideOutOfRange = 1;
    rates.FillHotelList(false, nullptr, 0, 0);
    EXPECT_EQ(Row(101), -1);
    EXPECT_EQ(rates.m_List.RowCount(), 2);

    // The watch list replaces each hotel's UseHotel.
    rates.m_dPriceMax = 0;
    dlg.HotelMap.FindByInt("HotelID", 104)->SetBool("UseHotel", 0);
    rates.FillHotelList(false, nullptr, 0, 0);
    EXPECT_EQ(Row(104), -1);
    CNameValueList watch;
    auto watched = std::make_unique<CNameValue>();
    watched->SetInt("HotelID", 104);
    watch.Add(std::move(watched));
    rates.FillHotelList(true, &watch, 0, 0);
    EXPECT_EQ(rates.m_List.RowCount(), 1);
    EXPECT_GE(Row(104), 0);
}

TEST_F(ResultsFixture, CurrencyChangeThereAndBackRestoresEveryPrice) {
    Merge(17, "Grand Plaza Hotel", 200, 20);
    Merge(17, "Grand Plaza Hotel", 250, 25);  // a further rate in the chain
    Merge(2, "GRAND PLAZA", 180);
    // Dollars (rate 1) to a currency worth 1.25 dollars and back: prices go by old rate / new rate.
    rates.FillHotelList(false, nullptr, 1.25, 1.0);
    const HotelResult* r = Result(101);
    EXPECT_DOUBLE_EQ(r->pSiteRates[0].dTotal, 160);
    EXPECT_DOUBLE_EQ(r->pSiteRates[0].pNext->dTotal, 200);
    EXPECT_DOUBLE_EQ(r->pSiteRates[0].pNightlyRates[0], 72);
    EXPECT_DOUBLE_EQ(r->dLowestPrice, 144);
    EXPECT_EQ(Cell(101, 9), "$160.00");
    rates.FillHotelList(false, nullptr, 1.0, 1.25);
    EXPECT_NEAR(r->pSiteRates[0].dTotal, 200, 1e-9);
    EXPECT_NEAR(r->pSiteRates[0].pNext->dTaxes, 25, 1e-9);
    EXPECT_NEAR(r->pSiteRates[1].dSubtotal, 180, 1e-9);
    EXPECT_NEAR(r->dHighestPrice, 200, 1e-9);
    // A rate of 0 on either side re-prices nothing.
    rates.FillHotelList(false, nullptr, 0, 1.25);
    EXPECT_NEAR(r->pSiteRates[0].dTotal, 200, 1e-9);
}
