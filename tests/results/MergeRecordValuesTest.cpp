#include "results/MergeRecordValues.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/ResultFigures.h"
#include "tests/results/ResultsFixture.h"

namespace {

std::unique_ptr<CNameValue> Record(const char* idKey, int id, const char* key, const char* value) {
    auto rec = std::make_unique<CNameValue>();
    if (idKey) rec->SetInt(idKey, id);
    rec->Set(key, value);
    return rec;
}

// What the records themselves give: SiteColumnIndex, the site list's and the coupon list's first
// record of an id, and the user record's values.
int SlotInRecord(const CNameValue& siteColumns, int id) {
    const std::string key = rf::FormatInt(id);
    return siteColumns.Exists(key) ? siteColumns.GetInt(key) : -1;
}

void ExpectSameAsTheRecords(MergeRecordValues& values, const CNameValue& siteColumns, const CNameValueList& sites,
                            const CNameValueList& coupons, const CNameValue& user) {
    for (int id = -12; id < 40; ++id) {
        EXPECT_EQ(values.SlotOf(siteColumns, id), SlotInRecord(siteColumns, id)) << id;
        const CNameValue* site = sites.FindByInt("TravelSiteID", id);
        const std::string* fee = values.CancellationFeeOf(sites, id);
        ASSERT_EQ(fee != nullptr, site != nullptr) << id;
        if (site) {
            EXPECT_EQ(*fee, site->Get("CancelationFee")) << id;
        }
        EXPECT_EQ(values.CouponOf(coupons, id), coupons.FindByInt("HotelID", id)) << id;
    }
    const MergeRecordValues::User& u = values.UserOf(user);
    EXPECT_EQ(u.cendantUser, user.GetInt("CendantUser"));
    EXPECT_EQ(u.admin, user.GetInt("Admin"));
    EXPECT_EQ(u.currencyRate, user.GetDouble("CurrencyRate"));
    EXPECT_EQ(u.currencySymbol, CurrencySymbolFor(user.Get("CurrencyCode")));
}

}  // namespace

// The derived values are the records' own answers, and stay so through every kind of change the
// records can see between two offers (keys only "%d" gives are looked up; first records win).
TEST(MergeRecordValues, GiveWhatTheRecordsGiveThroughTheirChanges) {
    CNameValue siteColumns, user;
    CNameValueList sites, coupons;
    siteColumns.SetInt("17", 0);
    siteColumns.SetInt("2", 1);
    siteColumns.SetInt("-4", 2);
    siteColumns.Set("017", "5");
    siteColumns.Set("+3", "6");
    siteColumns.Set("9", "x");  // a slot that reads as 0
    siteColumns.Set("x", "7");
    sites.Add(Record("TravelSiteID", 17, "CancelationFee", "One night"));
    sites.Add(Record("TravelSiteID", 17, "CancelationFee", "Second record"));
    sites.Add(Record(nullptr, 0, "CancelationFee", "No id"));
    coupons.Add(Record("HotelID", 5, "Source", "first"));
    coupons.Add(Record("HotelID", 5, "Source", "second"));
    user.Set("CurrencyCode", "eur");

    MergeRecordValues values;
    ExpectSameAsTheRecords(values, siteColumns, sites, coupons, user);

    siteColumns.SetInt("17", 3);
    siteColumns.RemoveKey("2");
    sites.GetHead()->Set("CancelationFee", "Two nights");  // a change inside a record of the list
    coupons.RemoveAndDelete(coupons.GetHead());
    user.Set("CurrencyCode", "GBP");
    user.SetDouble("CurrencyRate", 1.25);
    user.SetInt("Admin", 1);
    user.SetInt("CendantUser", 1);
    ExpectSameAsTheRecords(values, siteColumns, sites, coupons, user);

    sites.RemoveAndDelete(sites.GetHead());
    sites.GetHead()->SetInt("TravelSiteID", 3);
    siteColumns.RemoveAll();
    user.RemoveAll();
    ExpectSameAsTheRecords(values, siteColumns, sites, coupons, user);

    // Other records of the same kind are not taken for the first ones.
    CNameValue otherColumns;
    otherColumns.SetInt("2", 8);
    EXPECT_EQ(values.SlotOf(otherColumns, 2), 8);
    EXPECT_EQ(values.SlotOf(siteColumns, 2), -1);
}

// The merge prices and describes each offer with the user's and the site list's values as they
// are when the offer arrives.
TEST_F(ResultsFixture, OffersTakeTheUserAndSiteValuesOfTheirMoment) {
    auto site = std::make_unique<CNameValue>();
    site->SetInt("TravelSiteID", 2);
    site->Set("CancelationFee", "One night");
    dlg.TravelSites.Add(std::move(site));
    Merge(17, "Grand Plaza Hotel", 200);
    Merge(2, "GRAND PLAZA", 180);
    EXPECT_EQ(Cell(101, 10), "$180.00");
    EXPECT_EQ(Result(101)->pSiteRates[1].pszCancellation, "One night");

    dlg.UserInfo.Set("CurrencyCode", "GBP");
    dlg.TravelSites.GetHead()->Set("CancelationFee", "Free");
    Merge(2, "GRAND PLAZA", 170);
    EXPECT_EQ(Cell(101, 10), "\xA3" "170.00");
    EXPECT_EQ(Cell(101, 7), "\xA3" "170.00");
    EXPECT_EQ(Result(101)->pSiteRates[1].pszCancellation, "Free");
    EXPECT_EQ(Result(101)->pSiteRates[1].pNext->pszCancellation, "One night");
}
