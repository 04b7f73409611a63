// The values of the dialog's records that the merge reads for every offer, out of their string
// tables: the user record's switches and currency, the site of each slot (SiteColumns), each
// site's cancellation fee text (the login's site list) and each hotel's coupon. A merge that
// read them through the records would fold and hash a key for each, and walk the site list and
// the coupon list from their heads, for every offer.
//
// Each part is derived again from its record or list whenever that has changed (its revision),
// so it always gives what the record itself would give. It serves the dialog that owns it, with
// that dialog's records. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class CNameValue;
class CNameValueList;

class MergeRecordValues {
public:
    // The user record's values that every merge reads.
    struct User {
        int cendantUser = 0;         // GetInt("CendantUser")
        int admin = 0;               // GetInt("Admin")
        double currencyRate = 0;     // GetDouble("CurrencyRate")
        std::string currencySymbol;  // CurrencySymbolFor(Get("CurrencyCode"))
    };
    const User& UserOf(const CNameValue& userInfo);

    // The slot SiteColumns gives the site ("%d" of the TravelSiteID); -1 when it has no key for it.
    int SlotOf(const CNameValue& siteColumns, int travelSiteId);

    // "CancelationFee" of the first record of the site list whose TravelSiteID is the site's; null
    // when the list has none.
    const std::string* CancellationFeeOf(const CNameValueList& travelSites, int travelSiteId);

    // The first record of the coupon list whose HotelID is the hotel's; null when none.
    const CNameValue* CouponOf(const CNameValueList& coupons, int hotelId);

private:
    // What a part was derived from: the record or list and its revision then.
    struct Source {
        const void* from = nullptr;
        std::uint64_t revision = 0;
        bool Current(const void* record, std::uint64_t now) const { return from == record && revision == now; }
        void Take(const void* record, std::uint64_t now) {
            from = record;
            revision = now;
        }
    };

    Source userSource_;
    User user_;
    Source slotSource_;
    std::unordered_map<int, int> slots_;
    Source feeSource_;
    std::unordered_map<int, std::string> fees_;
    Source couponSource_;
    std::unordered_map<int, const CNameValue*> coupons_;
};
