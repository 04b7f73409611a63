/*
 * Builds the hotel grid from the dialog's ResultTable. FillHotelList empties the grid, converts
 * prices if the currency rate changed, asks IsHotelShown about each result whose hotel is known,
 * and appends a row for those that pass. It then sorts and restores the selection. Each row
 * carries its hotel id as item data, which identifies the hotel after rows have moved.
 */
#include "shell/results/HotelRatesModel.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/ResultSort.h"
#include "results/ResultTable.h"
#include "foundation/Globals.h"
#include "shell/RoomfinchDlg.h"

HotelRatesModel::HotelRatesModel(CRoomfinchDlg* pMainDlg) : m_pMainDlg(pMainDlg) {
    m_List.m_bHighlightRows = true;
    if (m_pMainDlg) m_List.SetResultRows(&m_pMainDlg->ResultTable);
}

std::string HotelRatesModel::CurrencySymbol() const { return m_pMainDlg ? m_pMainDlg->CurrencySymbol() : "$"; }

std::string HotelRatesModel::PriceText(double price) const {
    PriceBuffer buffer;
    return std::string(PriceText(price, buffer));
}

// A price of 0 or less gives an empty text. Otherwise the result points into the caller's buffer,
// so it must be stored before the buffer is used again, as SetHotelRowTexts does cell by cell.
std::string_view HotelRatesModel::PriceText(double price, PriceBuffer& buffer) const {
    if (price <= 0) return std::string_view();
    const std::string_view symbol = m_pMainDlg ? std::string_view(m_pMainDlg->CurrencySymbol()) : "$";
    // A long symbol is cut so that kFixedTextRoom bytes stay free for the number behind it.
    const std::size_t prefix = std::min<std::size_t>(symbol.size(), sizeof buffer - rf::kFixedTextRoom);
    std::memcpy(buffer, symbol.data(), prefix);
    return std::string_view(buffer, prefix + rf::FormatDoubleTo(buffer + prefix, price, 2));
}

std::string_view HotelRatesModel::RatingText(int stars, PriceBuffer& buffer) {
    if (stars == 0) return "n/a";
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, stars).ptr;
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

int HotelRatesModel::AppendHotelRow(const HotelResult& result) {
    const int row = m_List.AppendRow(result.szName, result.nHotelID);
    SetHotelRowTexts(row, result);
    return row;
}

void HotelRatesModel::SetHotelRowTexts(int row, const HotelResult& r) {
    using namespace rf::grid;
    m_List.SetCellText(row, kName, r.szName);
    PriceBuffer buffer;
    m_List.AssignCellText(row, kRating, RatingText(r.nStars, buffer));
    m_List.SetCellText(row, kCity, r.szCity);
    // A negative distance means that none is known; 0 is still shown as a number.
    m_List.SetCellText(row, kDistance, r.dDistance >= 0 ? rf::FormatDouble(r.dDistance, 2) : "n/a");
    m_List.AssignCellText(row, kBestTotal, PriceText(r.dLowestPrice, buffer));
    // The savings are the spread between the sites: 180 and 150 give 30.00 after the symbol. Equal
    // prices give 0, which PriceText leaves blank.
    m_List.AssignCellText(row, kSavings, PriceText(r.dHighestPrice - r.dLowestPrice, buffer));
    // Bounded by the result's slots and the grid's columns, as either can be the smaller.
    for (int k = 0; k < r.nSiteSlots && kFirstSite + k < m_List.ColumnCount(); ++k) {
        m_List.AssignCellText(row, kFirstSite + k, PriceText(r.SlotTotal(k), buffer));
    }
}

namespace {

// Multiplies the stored prices in place, so calling it twice applies the factor twice.
void Reprice(HotelResult& r, double factor, int siteColumns, int nights) {
    r.dLowestPrice *= factor;
    r.dHighestPrice *= factor;
    for (double* p : {&r.dOrbitzRegularTotal, &r.dOrbitzRegularExtras, &r.dOrbitzHighestRegularTotal,
                      &r.dOrbitzSaverTotal, &r.dOrbitzSaverExtras, &r.dOrbitzRegularAverage, &r.dOrbitzSaverAverage}) {
        *p *= factor;
    }
    for (int k = 0; k < siteColumns && k < r.nSiteSlots; ++k) {
        // A slot is a chain of rates, and the ones behind the first are converted too.
        for (SiteRate* rate = r.Slot(k); rate; rate = rate->pNext.get()) {
            // A negative night count becomes 0, and the count never exceeds the rates present;
            // with 3 nights and 2 rates, 2 are converted.
            const std::size_t n = std::min(rate->pNightlyRates.size(), static_cast<std::size_t>(std::max(nights, 0)));
            for (std::size_t i = 0; i < n; ++i) rate->pNightlyRates[i] *= factor;
            rate->dTaxes *= factor;
            rate->dSubtotal *= factor;
            rate->dTotal *= factor;
        }
    }
}

}  // namespace

void HotelRatesModel::FillHotelList(bool watchList, const CNameValueList* watchHotels, double newRate, double oldRate) {
    if (!m_pMainDlg) return;
    CRoomfinchDlg& dlg = *m_pMainDlg;
    const int selectedRow = m_List.SelectedRow();
    // The hotel id is kept rather than the row number, since deleting, filtering and sorting give
    // the hotel another row.
    const std::int64_t selectedHotel = selectedRow >= 0 ? m_List.ItemData(selectedRow) : 0;
    m_List.DeleteAllRows();
    ClearDetailRows();

    // This is a copy, so the page's limits set below don't change the dialog's own filters.
    ResultFilters filters = dlg;        // the rating, name and amenity filters of the main dialog ...
    filters.m_dPriceMax = m_dPriceMax;  // ... with this page's price and distance copies
    filters.m_dPriceMin = m_dPriceMin;
    filters.m_bHideOutOfRange = m_bHideOutOfRange;
    filters.m_dDistanceMax = m_dDistanceMax;

    const bool reprice = newRate > 0 && oldRate > 0;
    for (const auto& result : dlg.ResultTable) {
        // Runs before the lookup and the filter, so hidden hotels are converted too and don't keep
        // prices in the old currency. With oldRate 1.0 and newRate 1.25 the factor is 0.8, and 100
        // becomes 80.
        if (reprice) Reprice(*result, oldRate / newRate, m_nSiteColumns, m_nNights);
        const CNameValue* hotel = dlg.HotelMap.FindByInt("HotelID", result->nHotelID);
        if (!hotel) continue;
        if (IsHotelShown(dlg, *result, *hotel, filters, watchList, watchHotels)) AppendHotelRow(*result);
    }
    SortGrid();
    // Looked up after sorting, when row numbers are final. A hotel that is now filtered out gives
    // -1.
    const int row = selectedHotel != 0 ? m_List.FindRowByItemData(selectedHotel) : -1;
    SelectGridRow(row);
    if (row >= 0) m_List.EnsureRowVisible(row);
    if (dlg.m_pView) dlg.m_pView->RefreshGrid();
    if (dlg.m_pResultsTab) WriteResultsPage();
}

void HotelRatesModel::SortGrid() { SortResultRows(m_List); }

int HotelRatesModel::EnsureSelectionVisible() {
    const int row = m_List.SelectedRow();
    m_List.EnsureRowVisible(row);
    return row;
}

bool IsHotelShown(const CRoomfinchDlg& dlg, const HotelResult& result, const CNameValue& hotel,
                  const ResultFilters& filters, bool watchList, const CNameValueList* watchHotels) {
    const std::string name = hotel.Get("Name");
    const std::string amenities = hotel.Get("Amenities");
    std::vector<std::string> selected;
    ShownTestInput in;
    in.watchList = watchList;
    // With watchList set but no watchHotels, no hotel counts as being on the watch list.
    in.inWatchList = watchList && watchHotels && watchHotels->FindByInt("HotelID", result.nHotelID) != nullptr;
    in.useHotel = hotel.GetBool("UseHotel");
    in.hotelName = name;
    in.amenitiesFilter = g_bShowAmenitiesFilter != 0;
    // With the filter off, both amenity fields keep their defaults.
    if (in.amenitiesFilter) {
        for (const CNameValue* amenity : dlg.AmenityList) {
            if (amenity->GetBool("Selected")) selected.push_back(amenity->Get("Amenity"));
        }
        in.hotelAmenities = amenities;
        in.selectedAmenities.assign(selected.begin(), selected.end());
    }
    return IsResultShown(result, filters, in);
}
