// Figures of the results that the grid, the exports and the hotel maintenance share: the current
// rate of a hotel at a site, the star rating, the distances from the reference point and the
// currency prefix.
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "shell/results/HotelRatesModel.h"
#include "results/ResultFigures.h"
#include "results/ResultTable.h"
#include "shell/RoomfinchDlg.h"

double CRoomfinchDlg::CurrentRate(int hotelId, int travelSiteId) const {
    const HotelResult* result = ResultTable.Find(hotelId);
    if (!result) return -1.0;
    // A site without a column in this search has no offer for the hotel.
    return result->SlotTotal(SiteColumnIndex(travelSiteId));
}

std::string CRoomfinchDlg::CurrentRateText(int hotelId, int travelSiteId) const {
    if (!ResultTable.Find(hotelId)) return "Current: n/a";
    return "Current: $" + rf::FormatDouble(CurrentRate(hotelId, travelSiteId), 2);
}

int CRoomfinchDlg::AverageStarRating(const HotelResult* result, int hotelClass) const {
    return result ? AverageStarRatingOf(*result, hotelClass) : 0;
}

const std::string& CRoomfinchDlg::CurrencySymbol() const { return MergeValues.UserOf(UserInfo).currencySymbol; }

void CRoomfinchDlg::UpdateHotelDistances() {
    if (IsPointMissing(m_dRefLatitude, m_dRefLongitude)) return;
    for (const auto& result : ResultTable) {
        const CNameValue* hotel = HotelMap.FindByInt("HotelID", result->nHotelID);
        if (!hotel) continue;  // a result whose hotel is not loaded keeps its distance
        result->dDistance = GreatCircleMiles(hotel->GetDouble("Latitude"), hotel->GetDouble("Longitude"),
                                             m_dRefLatitude, m_dRefLongitude);
    }
    // The refill writes every row's distance, sorts the grid and keeps the selected hotel in view;
    // the distance filter may now show or hide hotels.
    if (m_pRatesTab) m_pRatesTab->FillHotelList(m_bWatchList != 0, &HotelierHotelList, 0, 0);
}
