// The logic of the side-by-side page (CHotelRatesTab) without its widgets: the grid's model with
// the cell texts of each hotel row, the page values the merge reads (all-cities flag, nights,
// number of site columns, the page's copies of the price and distance filter), the refill of the
// grid through the filters and its sort. The page owns the model and draws it; the main dialog
// reaches it through m_pRatesTab.
#pragma once

#include <cstdint>
#include <string>

#include "results/ListModel.h"
#include "shell/ResultFilters.h"

class CNameValue;
class CNameValueList;
class CRoomfinchDlg;
struct HotelResult;

class HotelRatesModel {
public:
    explicit HotelRatesModel(CRoomfinchDlg* pMainDlg);

    CRoomfinchDlg* m_pMainDlg;
    ListModel m_List;  // the grid: row item data = HotelID of the row's result

    std::uint8_t m_bAllCities = 1;  // always 1
    int m_nNights = 0;              // nights of the search (the grid's night count)
    int m_nSiteColumns = 0;         // site slots of every result of the search

    // The page's copies of the price and distance filter (set by the search start and the filter
    // commands from the main dialog's ResultFilters).
    double m_dPriceMax = 0;
    double m_dPriceMin = 0;
    std::uint8_t m_bHideOutOfRange = 0;
    double m_dDistanceMax = 0;

    // The price prefix of the user's currency.
    std::string CurrencySymbol() const;
    // CurrencySymbol + "%.2lf" of a price above 0; empty otherwise.
    std::string PriceText(double price) const;

    // Appends the row of a shown hotel with every cell text; returns its index.
    int AppendHotelRow(const HotelResult& result);
    // Writes the texts of a row from its result (rating, distance, best total, savings, sites).
    void SetHotelRowTexts(int row, const HotelResult& result);

    // Empties the grid and refills it from the result table through the filters: the main
    // dialog's rating, name and amenity filters and this page's price and distance copies, with
    // the watch list when watchList is set (else each hotel's "UseHotel"). When both rates are
    // above 0 the prices are first re-priced by oldRate / newRate. Then the grid is sorted and the
    // hotel selected before is selected again.
    void FillHotelList(bool watchList, const CNameValueList* watchHotels, double newRate, double oldRate);

    // Sorts the grid with CompareResults under its sort column and direction.
    void SortGrid();
    // Brings the selected row into view; returns it, or -1 when none is selected.
    int EnsureSelectionVisible();
};

// The shown test for one result of the main dialog, its hotel record and a set of filters (the
// main dialog's, or a page's copy of them).
bool IsHotelShown(const CRoomfinchDlg& dlg, const HotelResult& result, const CNameValue& hotel,
                  const ResultFilters& filters, bool watchList, const CNameValueList* watchHotels);
