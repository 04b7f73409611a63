/*
 * Holds the state behind the smart search page: the date range, the weekday and nights choices,
 * the location caption, the filter flags and the columns of its two grids. OnInitDialog resets the
 * choices, and SetDateRange or the two date pickers then fill in the range. Dates are kept as
 * month/day/year text and parsed again whenever a picker opens. The filter flags come from the
 * same FilterButtonStates as the rates page, except the amenity flag, which this model switches
 * itself. Changes reach the window through the observer.
 */
#include "shell/results/SmartSearchModel.h"

#include <optional>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "results/DateDialog.h"
#include "shell/RoomfinchDlg.h"

namespace {

// Adds 1 to the month, which counts from 0, and 1900 to the year. Nothing is padded, so 5 March
// 2024 gives "3/5/2024".
std::string DateText(CTime t) {
    const std::tm tm = t.LocalParts();
    return rf::FormatInt(tm.tm_mon + 1) + "/" + rf::FormatInt(tm.tm_mday) + "/" + rf::FormatInt(tm.tm_year + 1900);
}

// Both lengths are in seconds; the year is 365 days, with no leap day.
constexpr long long kDay = 86400;
constexpr long long kYear = 31536000;

}  // namespace

SmartSearchModel::SmartSearchModel(CRoomfinchDlg* pMainDlg) : m_pMainDlg(pMainDlg) {}

// "any" takes index 0, so a weekday's index is its tm_wday plus 1.
const std::vector<std::string>& SmartSearchModel::Weekdays() {
    static const std::vector<std::string> days = {"any",       "Sunday",   "Monday", "Tuesday",
                                                  "Wednesday", "Thursday", "Friday", "Saturday"};
    return days;
}

// Index i stands for i + 1 nights, so the last index, 20, is 21 nights.
const std::vector<std::string>& SmartSearchModel::Nights() {
    static const std::vector<std::string> nights = [] {
        std::vector<std::string> n;
        for (int i = 1; i <= 21; ++i) n.push_back(rf::FormatInt(i));
        return n;
    }();
    return nights;
}

void SmartSearchModel::OnInitDialog() {
    m_bLayoutPending = 0;
    m_nWeekdayIndex = 0;
    m_nNightsIndex = 0;
    m_bStopEnabled = false;
    // Has to be cleared before UpdateFilterButtons, which copies it into the amenity flag.
    m_bAmenityOn = 0;
    UpdateFilterButtons();
    // The columns are added only to an empty grid, so opening the dialog again does not double
    // them.
    if (m_Searches.ColumnCount() == 0) {
        m_Searches.InsertColumn(0, "View", 0, 90, "View results of this search");
        m_Searches.InsertColumn(1, "Check In", 0, 95, "Check In Date");
        m_Searches.InsertColumn(2, "Check Out", 0, 95, "Check Out Date");
        m_Searches.InsertColumn(3, "Status", 0, 95, "Status of this search");
    }
    if (m_Summary.ColumnCount() == 0) InsertFixedGridColumns(m_Summary, m_pMainDlg);
    m_Summary.m_nSortColumn = 0;
    m_Searches.m_bHighlightRows = m_Summary.m_bHighlightRows = true;
    UpdateLocationCaption();
    TellControls();
}

// Selects the list items that match a range. For a Friday (tm_wday 5) and a stay of seven nights
// the weekday index is 6 and the nights index 6. Stays beyond 21 nights stop at index 20, while
// the last date still shows the real day.
void SmartSearchModel::SetDateRange(CTime first, CTime last) {
    m_nWeekdayIndex = first.LocalParts().tm_wday + 1;
    // Nights as the stays count them (last at 12:00 less first at 11:00), so that a week across
    // the change to summer time, one hour short, still counts its seven nights.
    const long long nights = (last.GetTime() - first.GetTime() + 3600) / kDay;
    // Fewer than one night (a last date not after the first) selects no nights item.
    m_nNightsIndex = nights < 1 ? -1 : nights < 22 ? static_cast<int>(nights - 1) : 20;
    m_strFirstDate = DateText(first);
    m_strLastDate = DateText(last);
    TellControls();
}

void SmartSearchModel::UpdateLocationCaption() {
    if (m_pMainDlg && m_pMainDlg->m_pRatesTab) {
        const int id = m_pMainDlg->m_pRatesTab->m_nSelectedLocationID;
        // When the selected location is not in the list, the earlier caption stays.
        if (const CNameValue* loc = m_pMainDlg->LocationList.FindByInt("LocationID", id)) {
            const std::string country = loc->Get("Country");
            m_strLocation = loc->Get("Name") + ", " + (rf::EqualsNoCase(country, "USA") ? loc->Get("State") : country);
        }
    }
    TellControls();
}

void SmartSearchModel::UpdateFilterButtons() {
    if (m_pMainDlg) {
        const HotelRatesModel* rates = m_pMainDlg->m_pRatesTab;
        // Without a rates page both limits are passed as 0, which leaves the price and distance
        // flags off.
        const std::array<bool, kFilterButtonCount> on =
            FilterButtonStates(*m_pMainDlg, rates ? rates->m_dPriceMax : 0, rates ? rates->m_dDistanceMax : 0);
        // Stops before the amenity flag, because this page keeps its own switch for it, separate
        // from the amenities selected in the main dialog.
        for (int i = 0; i < kAmenityFilter; ++i) m_bFilterOn[static_cast<std::size_t>(i)] = on[static_cast<std::size_t>(i)];
        m_strStatusText =
            "The status of each search is shown above to the right.  The overall summary of the searches is below. "
            "Prices are in " +
            CurrencyCodeOrUsd(m_pMainDlg->UserInfo) + ".";
    }
    m_bFilterOn[kAmenityFilter] = m_bAmenityOn != 0;
    if (m_pObserver) m_pObserver->FilterButtonsChanged();
    TellControls();
}

void SmartSearchModel::OnPickFirstDate(std::time_t now) {
    SelectDateModel dates(now);
    dates.m_strPrompt = "Select the first check in date from the calendar:";
    dates.m_nPresetDays = -1;
    const std::optional<CTime> current = ParseDate(m_strFirstDate, 12);
    if (current) dates.m_Selected = *current;
    // With no dialog runner set, or when it returns false, the stored dates stay as they were.
    if (!m_fnRunSelectDate || !m_fnRunSelectDate(dates)) return;
    const std::optional<CTime> chosen = rf::NoonOf(dates.m_stSelectedDate);
    if (!chosen) return;
    m_strFirstDate = DateText(*chosen);
    const std::optional<CTime> last = ParseDate(m_strLastDate, 12);
    // Moves the last date only when it is unreadable or no longer after the first. With nights
    // index 2 and a first date of 3/5/2024 it becomes 3/8/2024. Counting from noon keeps a
    // one-hour clock change from shifting the day.
    if (!last || *last <= *chosen) m_strLastDate = DateText(*chosen + (m_nNightsIndex + 1) * kDay);
    TellControls();
}

void SmartSearchModel::OnPickLastDate(std::time_t now) {
    SelectDateModel dates(now);
    dates.m_strPrompt = "Select the last check out date from the calendar:";
    dates.m_nPresetDays = -1;
    // The range starts the day after the first date (today when the first date does not parse).
    const CTime first = ParseDate(m_strFirstDate, 12).value_or(rf::TodayNoon(now));
    // A stay needs at least one night, so a first date of 3/5/2024 allows 3/6/2024 through
    // 3/6/2025.
    dates.m_First = first + kDay;
    dates.m_Last = first + kDay + kYear;
    dates.m_Selected = ParseDate(m_strLastDate, 12).value_or(dates.m_First);
    if (!m_fnRunSelectDate || !m_fnRunSelectDate(dates)) return;
    const std::optional<CTime> chosen = rf::NoonOf(dates.m_stSelectedDate);
    if (!chosen) return;
    // Only the last date changes; the nights choice is not recalculated from the new range.
    m_strLastDate = DateText(*chosen);
    TellControls();
}

// Flips just this flag and tells the observer about the filter buttons, without recomputing the
// others from the main dialog.
void SmartSearchModel::OnAmenityToggle() {
    m_bAmenityOn = m_bAmenityOn ? 0 : 1;
    m_bFilterOn[kAmenityFilter] = m_bAmenityOn != 0;
    if (m_pObserver) m_pObserver->FilterButtonsChanged();
}

void SmartSearchModel::OnHelp() {
    if (m_pMainDlg) m_pMainDlg->ShowInSurfTab(m_pMainDlg->m_strSmartSearchHelpURL);
}

void SmartSearchModel::TellControls() {
    if (m_pObserver) m_pObserver->ControlsChanged();
}
