// The side-by-side page's filter buttons, its price caption, and the per-site statistics of the
// result log.
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "shell/results/HotelRatesModel.h"
#include "results/ResultTable.h"
#include "search/SearchRun.h"
#include "foundation/Globals.h"
#include "shell/RoomfinchDlg.h"

namespace rf::rates {
// FilterFaceText picks a face by button number, so the order here must agree with the filter
// constants that index the state arrays.
const char* const kFilterFaces[kFilterButtonCount] = {"PRICE", "RATING", "HOTEL", "NAME", "WEBSITE", "DISTANCE",
                                                      "AMENITY"};
}  // namespace rf::rates

namespace rf::rates {
// A number outside the table gives an empty string instead of reading past it. With 0 and true the
// result is "PRICE ON".
std::string FilterFaceText(int which, bool on) {
    if (which < 0 || which >= kFilterButtonCount) return std::string();
    return std::string(kFilterFaces[which]) + (on ? " ON" : " OFF");
}
}  // namespace rf::rates

std::string CurrencyCodeOrUsd(const CNameValue& userInfo) {
    std::string code = userInfo.Get("CurrencyCode");
    return code.empty() ? std::string("USD") : code;
}

// Works out each flag from the dialog's current data and starts with every button off. A limit of
// 0 means no limit, so price and distance light up only for a positive value.
std::array<bool, kFilterButtonCount> FilterButtonStates(const CRoomfinchDlg& d, double priceMax, double distanceMax) {
    std::array<bool, kFilterButtonCount> on{};
    on[kPriceFilter] = priceMax > 0;
    for (const CNameValue* hotel : d.HotelMap) {
        // One unticked hotel at the current location is enough; hotels of other locations are
        // ignored.
        if (hotel->GetInt("LocationID") == d.m_nLocationID && !hotel->GetBool("UseHotel")) {
            on[kHotelFilter] = true;
            break;
        }
    }
    // Unrated counts like a star class: clearing any one of the six boxes turns the rating filter
    // on.
    on[kRatingFilter] = !(d.m_bShowUnrated && d.m_bShowStars1 && d.m_bShowStars2 && d.m_bShowStars3 &&
                          d.m_bShowStars4 && d.m_bShowStars5);
    // Blank entries do not count, so a list of empty keywords leaves the button off.
    for (const std::string& keyword : d.m_strNameKeywords)
        if (!keyword.empty()) on[kNameFilter] = true;
    for (const CNameValue* site : d.TravelSites) {
        if (!rf::UsesWebsite(*site)) {
            on[kWebsiteFilter] = true;
            break;
        }
    }
    on[kDistanceFilter] = distanceMax > 0;
    // While the amenities filter is switched off globally, selected amenities do not light the
    // button.
    if (g_bShowAmenitiesFilter) {
        for (const CNameValue* amenity : d.AmenityList) {
            if (amenity->GetBool("Selected")) {
                on[kAmenityFilter] = true;
                break;
            }
        }
    }
    return on;
}

void HotelRatesModel::UpdateFilterButtons() {
    // Cleared first so that no old state stays lit when there is no main dialog; the observer is
    // told in both cases.
    m_bFilterOn.fill(false);
    if (m_pMainDlg) {
        m_bFilterOn = FilterButtonStates(*m_pMainDlg, m_dPriceMax, m_dDistanceMax);
        m_strPriceCaption = "Prices below are totals with taxes and fees added in " +
                            CurrencyCodeOrUsd(m_pMainDlg->UserInfo) + ".  Some fees may not be included.";
    }
    if (m_pObserver) m_pObserver->FilterButtonsChanged();
}

std::string HotelRatesModel::SiteStatistics() const {
    if (!m_pMainDlg) return "Travelsites=0";
    return SiteStatisticsText(m_pMainDlg->ResultTable, m_nSiteColumns, m_pMainDlg->SlotSites);
}

// Counts, per site column, the results with a price (H) and those where it was the lowest (C). For
// one result with a lowest price of 100 and totals of 120 and 100, two columns give H1=1, C1=0,
// H2=1 and C2=1.
std::string SiteStatisticsText(const HotelResultTable& table, int siteColumns, const CNameValue& slotSites) {
    // A negative count becomes 0 here, because converted directly to an unsigned size it would
    // turn into a huge one.
    const std::size_t n = siteColumns > 0 ? static_cast<std::size_t>(siteColumns) : 0;
    std::vector<int> rated(n, 0), cheapest(n, 0);
    for (const auto& result : table) {
        for (std::size_t k = 0; k < n; ++k) {
            const double total = result->SlotTotal(static_cast<int>(k));
            if (total <= 0) continue;
            ++rated[k];
            // Sites that tie at the lowest price are each counted, so the C figures can add up to
            // more than the number of results.
            if (result->dLowestPrice > 0 && total <= result->dLowestPrice) ++cheapest[k];
        }
    }
    std::string text = "Travelsites=" + rf::FormatInt(siteColumns);
    for (std::size_t i = 1; i <= n; ++i) {
        const std::string slot = rf::FormatInt(static_cast<long long>(i));
        // The labels count from 1 but the keys of slotSites count from 0, so T1 reads key "0".
        text += "&T" + slot + "=" + rf::FormatInt(slotSites.GetInt(rf::FormatInt(static_cast<long long>(i - 1))));
        text += "&H" + slot + "=" + rf::FormatInt(rated[i - 1]);
        text += "&C" + slot + "=" + rf::FormatInt(cheapest[i - 1]);
    }
    return text;
}
