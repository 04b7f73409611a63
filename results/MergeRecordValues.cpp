/*
 * Keeps values derived from the user record, SiteColumns, the site list and the coupon list, so
 * that repeated reads cost at most one hash lookup. Each getter first compares its own source's
 * address and revision with those it last took, rebuilds its part on a difference, and then
 * answers from the kept copy. The four parts are independent, so a change to one leaves the others
 * as they are.
 */
#include "results/MergeRecordValues.h"

#include <charconv>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/ResultFigures.h"

const MergeRecordValues::User& MergeRecordValues::UserOf(const CNameValue& userInfo) {
    if (!userSource_.Current(&userInfo, userInfo.Revision())) {
        user_.cendantUser = userInfo.GetInt("CendantUser");
        user_.admin = userInfo.GetInt("Admin");
        user_.currencyRate = userInfo.GetDouble("CurrencyRate");
        user_.currencySymbol = CurrencySymbolFor(userInfo.Get("CurrencyCode"));
        userSource_.Take(&userInfo, userInfo.Revision());
    }
    return user_;
}

int MergeRecordValues::SlotOf(const CNameValue& siteColumns, int travelSiteId) {
    if (!slotSource_.Current(&siteColumns, siteColumns.Revision())) {
        slots_.clear();
        for (const auto& [key, stored] : siteColumns) {
            // Only a key that "%d" of some number gives is ever looked up.
            int id = 0;
            const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
            // "07" parses to 7 but formats back as "7", so it is skipped, and "12x" is skipped
            // because parsing stops before its end.
            if (ec != std::errc() || end != key.data() + key.size() || rf::FormatInt(id) != key) continue;
            slots_.emplace(id, CNameValue::UnwrapInt(stored));
        }
        slotSource_.Take(&siteColumns, siteColumns.Revision());
    }
    const auto it = slots_.find(travelSiteId);
    return it == slots_.end() ? -1 : it->second;
}

const std::string* MergeRecordValues::CancellationFeeOf(const CNameValueList& travelSites, int travelSiteId) {
    if (!feeSource_.Current(&travelSites, travelSites.Revision())) {
        // Clearing destroys the strings that earlier calls returned pointers to, so a caller must
        // not hold one across a change of the list.
        fees_.clear();
        // try_emplace leaves an existing entry alone, so the first record wins when an id repeats.
        for (const CNameValue* site : travelSites) fees_.try_emplace(site->GetInt("TravelSiteID"), site->Get("CancelationFee"));
        feeSource_.Take(&travelSites, travelSites.Revision());
    }
    const auto it = fees_.find(travelSiteId);
    return it == fees_.end() ? nullptr : &it->second;
}

const CNameValue* MergeRecordValues::CouponOf(const CNameValueList& coupons, int hotelId) {
    if (!couponSource_.Current(&coupons, coupons.Revision())) {
        coupons_.clear();
        // The map borrows the list's records and owns none of them.
        for (const CNameValue* coupon : coupons) coupons_.try_emplace(coupon->GetInt("HotelID"), coupon);
        couponSource_.Take(&coupons, coupons.Revision());
    }
    const auto it = coupons_.find(hotelId);
    return it == coupons_.end() ? nullptr : it->second;
}
