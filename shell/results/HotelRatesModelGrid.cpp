// The side-by-side page's site columns, its detail list and its sort.
#include <cmath>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/DateDialog.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/Booking.h"
#include "results/ResultTable.h"
#include "search/SearchRun.h"
#include "shell/RoomfinchDlg.h"

namespace {

// "%a %b %d" of a date, in English.
std::string NightCaption(CTime t) {
    // Fixed English names keep the caption the same under any locale. 5 March 2024 gives "Tue Mar
    // 05", with the day padded to two digits.
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm tm = t.LocalParts();
    std::string day = rf::FormatInt(tm.tm_mday);
    if (day.size() < 2) day = "0" + day;
    return std::string(kDays[tm.tm_wday % 7]) + " " + kMonths[tm.tm_mon % 12] + " " + day;
}

// Detail list columns after the nights.
int SubtotalColumn(int nights) { return 2 + nights; }

}  // namespace

// Rebuilds the columns that depend on the searched sites and on the length of the stay. One slot
// number k ties everything together: site k is grid column kFirstSite + k, row k of the detail
// list and slot k of a hotel's result. ShowHotelDetails relies on that match, so sites must be
// added to both lists in the same pass.
void HotelRatesModel::BuildSiteColumns(int locationId, const SYSTEMTIME* checkIn, const SYSTEMTIME* checkOut) {
    if (!m_pMainDlg) return;
    CRoomfinchDlg& d = *m_pMainDlg;
    m_strDetailsCaption = "Details";
    if (m_pObserver) m_pObserver->DetailsCaptionChanged();
    // Must run before the columns and GridColumnSites are cleared, because it reads both. The
    // saved widths come back through "ColumnWidth" when the columns are inserted again below.
    SaveColumnWidths();

    // Grid: the site columns and every row go; detail list: all but Website, Reward Points and
    // Cancellation Fees, and every row.
    while (m_List.ColumnCount() > rf::grid::kFirstSite) m_List.DeleteColumn(m_List.ColumnCount() - 1);
    m_List.DeleteAllRows();
    while (m_Details.ColumnCount() > 3) m_Details.DeleteColumn(2);
    // Deleting at index 2 until three columns remain keeps the first two and the last. After a
    // 3-night stay there are 9 columns, so six deletions take out the nights and the three sums.
    m_Details.DeleteAllRows();
    m_Details.SetPriceSource(nullptr, 0);

    // Two pairs of opposite maps: site id to grid column and to slot, then grid column and slot
    // back to site id. They are emptied together so that no entry of an earlier search survives.
    d.SiteGridColumns.RemoveAll();
    d.SiteColumns.RemoveAll();
    d.GridColumnSites.RemoveAll();
    d.SlotSites.RemoveAll();
    int k = 0;
    for (CNameValue* site : rf::SearchedSites(d.TravelSites, locationId, d.SiteLocationMap)) {
        const std::string id = rf::FormatInt(site->GetInt("TravelSiteID"));
        const int column = rf::grid::kFirstSite + k;
        d.SiteGridColumns.SetInt(id, column);
        d.SiteColumns.SetInt(id, k);
        d.GridColumnSites.Set(rf::FormatInt(column), id);
        d.SlotSites.Set(rf::FormatInt(k), id);
        const std::string display = site->Get("DisplayName");
        m_List.InsertColumn(column, "*" + display, 1, site->GetInt("ColumnWidth"),
                            display == "HDN" ? std::string("Hotel Distribution Network") : display);
        const int row = m_Details.AppendRow(display, 0);
        // Column 2 is Cancellation Fees only at this point. The inserts below go in at 2 and up,
        // which pushes it to the right end.
        m_Details.SetCellText(row, 2, site->Get("CancelationFee"));
        ++k;
    }

    // A missing date gives 0 nights: no night columns are made and Subtotal lands in column 2.
    m_nNights = checkIn && checkOut ? rf::StayNights(*checkIn, *checkOut) : 0;
    const std::optional<CTime> first = checkIn ? rf::NoonOf(*checkIn) : std::nullopt;
    for (int n = 0; n < m_nNights; ++n) {
        // Steps whole days of 86400 seconds from noon, so a one-hour clock change moves the time
        // to 11:00 or 13:00 but not to another date. If no noon could be made, the captions stay
        // empty.
        const std::string caption = first ? NightCaption(*first + static_cast<long long>(n) * 86400LL) : std::string();
        m_Details.InsertColumn(2 + n, caption, 1, 70, caption);
    }
    // For 3 nights the nights take columns 2 to 4, Subtotal 5, Taxes & Fees 6, Total 7, and
    // Cancellation Fees ends at 8.
    const int sub = SubtotalColumn(m_nNights);
    m_Details.InsertColumn(sub, "Subtotal", 1, 60, "Subtotal");
    m_Details.InsertColumn(sub + 1, "Taxes & Fees", 1, 80,
                           "Taxes && Fees - note: some travel websites add additional fees not included here");
    m_Details.InsertColumn(sub + 2, "Total", 1, 60, "Total");
    m_bNavigateResultsPage = 1;
}

// Copies the present width of each site column into its site's record. GridColumnSites has to
// describe the grid as it stands now; a column whose id finds no site is passed over.
void HotelRatesModel::SaveColumnWidths() {
    if (!m_pMainDlg) return;
    for (int c = rf::grid::kFirstSite; c < m_List.ColumnCount(); ++c) {
        const int id = m_pMainDlg->GridColumnSites.GetInt(rf::FormatInt(c));
        if (CNameValue* site = m_pMainDlg->TravelSites.FindByInt("TravelSiteID", id))
            site->SetInt("ColumnWidth", m_List.Column(c)->width);
    }
}

// Blanks columns 1 to sub + 2 and leaves the website name in column 0 and the cancellation fee
// after Total, since those belong to the site and not to a hotel. m_nNights must still be the
// value the columns were built with.
void HotelRatesModel::ClearDetailRows() {
    const int sub = SubtotalColumn(m_nNights);
    for (int row = 0; row < m_Details.RowCount(); ++row) {
        for (int c = 1; c <= sub + 2; ++c) m_Details.SetCellText(row, c, std::string());
        m_Details.SetItemData(row, 0);
    }
    m_Details.SetSelectedRow(-1);
}

void HotelRatesModel::SelectGridRow(int row) {
    m_List.SetSelectedRow(row);
    ShowHotelDetails();
}

// Fills the detail list for the grid's selected row: caption first, then one row per site, then
// the selection on the cheapest site. With no row selected it falls back to the plain caption and
// blank rows.
void HotelRatesModel::ShowHotelDetails() {
    // Range and price source are dropped before anything else, so an early return leaves no prices
    // of the previous hotel behind them.
    m_Details.m_dRangeMax = m_Details.m_dRangeMin = 0;
    m_Details.SetPriceSource(nullptr, 0);
    const int row = m_List.SelectedRow();
    if (row < 0 || !m_pMainDlg) {
        m_strDetailsCaption = "Details";
        ClearDetailRows();
        if (m_pObserver) m_pObserver->DetailsCaptionChanged();
        return;
    }
    CRoomfinchDlg& d = *m_pMainDlg;
    // The grid row carries the hotel's id as item data, so the lookup does not depend on how the
    // grid is sorted.
    const int hotelId = static_cast<int>(m_List.ItemData(row));
    const CNameValue* hotel = d.HotelMap.FindByInt("HotelID", hotelId);
    if (!hotel) return;
    m_strDetailsCaption = "Details for " + hotel->Get("Name");
    const std::string address = hotel->Get("Address");
    if (!address.empty() && !rf::EqualsNoCase(address, "n/a"))
        m_strDetailsCaption += " (" + address + " " + hotel->Get("City") + ", " + hotel->Get("State") + " " +
                               hotel->Get("Zip") + ")";
    if (m_pObserver) m_pObserver->DetailsCaptionChanged();

    const HotelResult* result = d.ResultTable.Find(hotelId);
    const std::string symbol = CurrencySymbol();
    auto price = [&](double v) { return symbol + rf::FormatDouble(v, 2); };
    const int sub = SubtotalColumn(m_nNights);
    const double currencyRate = d.UserInfo.GetDouble("CurrencyRate");
    // Stops at the shorter of the two counts, because k indexes both the result's slots and the
    // detail rows.
    for (int k = 0; k < m_nSiteColumns && k < m_Details.RowCount(); ++k) {
        const SiteRate* rate = result ? result->Slot(k) : nullptr;
        for (int n = 0; n < m_nNights; ++n) {
            const double night =
                rate && n < static_cast<int>(rate->pNightlyRates.size()) ? rate->pNightlyRates[static_cast<std::size_t>(n)] : 0;
            // An amount of 1.0 or less counts as no rate and leaves the cell blank. Nights beyond
            // the end of pNightlyRates read as 0 and so end up blank too.
            m_Details.SetCellText(k, 2 + n, night > 1.0 ? price(night) : std::string());
        }
        if (rate && rate->dTotal > 1.0) {
            const CNameValue* site = d.TravelSites.FindByInt("TravelSiteID", d.SlotSites.GetInt(rf::FormatInt(k)));
            if (site) {
                m_Details.SetCellText(k, 1, rf::FormatInt(rf::RewardPoints(*site, currencyRate, rate->dSubtotal)));
            }
            m_Details.SetCellText(k, sub, price(rate->dSubtotal));
            m_Details.SetCellText(k, sub + 1, price(rate->dTaxes));
            m_Details.SetCellText(k, sub + 2, price(rate->dTotal));
        } else {
            // The night cells were already written above; only the points and the three sums need
            // blanking here, or they would keep the last hotel's values.
            for (int c : {1, sub, sub + 1, sub + 2}) m_Details.SetCellText(k, c, std::string());
        }
        const double total = rate ? rate->dTotal : 0;
        // Compares within a cent because the amounts are doubles: with a lowest price of 180.00, a
        // total of 180.004 is marked and 180.50 is not. Sites that tie are all marked.
        const bool cheapest = result && total > 0 && std::fabs(total - result->dLowestPrice) < 0.01;
        m_Details.SetItemData(k, cheapest ? 1 : 0);
    }
    m_Details.m_dRangeMax = m_dPriceMax;
    m_Details.m_dRangeMin = m_dPriceMin;
    m_Details.SetPriceSource(&d.ResultTable, hotelId);
    // Item data 1 is the cheapest mark set in the loop above. With no marked row the selection is
    // cleared, so none is left from the previous hotel.
    const int first = m_Details.FindRowByItemData(1);
    if (first >= 0) {
        if (m_Details.SelectedRow() != first) m_Details.SetSelectedRow(first);
        m_Details.EnsureRowVisible(first);
    } else {
        m_Details.SetSelectedRow(-1);
    }
}

// Sorts by a column, or turns the direction round when it is already the sort column; a new column
// starts ascending. Book, Map and Reviews hold nothing to sort by and are ignored. The results
// page's sort links arrive here as well, through RunLinkAction.
void HotelRatesModel::SortBy(int column) {
    if (column == -1 || column == rf::grid::kBook || column == rf::grid::kMap || column == rf::grid::kReviews) return;
    if (column == m_List.m_nSortColumn) {
        m_List.m_bSortAscending = !m_List.m_bSortAscending;
    } else {
        m_List.m_nSortColumn = column;
        m_List.m_bSortAscending = true;
    }
    SortGrid();
    EnsureSelectionVisible();
    m_PointsOfInterest.Select(0);
    TellCriteria();
    // The results page is written again so that its hotels follow the new order.
    if (m_pMainDlg && m_pMainDlg->m_pResultsTab) WriteResultsPage();
}
