/*
 * Holds the date rules behind the two date dialogs. Dates are brought to 12:00 before they are
 * compared, so the comparisons work on whole days. For a stay, OnInitDialog must run first,
 * because it sets the ranges the change handlers clamp to; a new arrival then adjusts the
 * departure before the callback receives both. The SYSTEMTIME results change only in OnOK.
 */
#include "results/DateDialog.h"

#include <algorithm>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"

namespace rf {

CTime TodayNoon(std::time_t now) { return NoonOf(LocalDate(now)).value_or(CTime(now)); }

SYSTEMTIME DateOf(CTime t) { return LocalDate(t.GetTime()); }

std::optional<CTime> NoonOf(const SYSTEMTIME& date) { return CTime::FromLocal(date.wYear, date.wMonth, date.wDay, 12); }

}  // namespace rf

namespace {

// The calendars hold dates: a time after date arithmetic is taken back to 12:00 of its day.
CTime Noon(CTime t) { return rf::NoonOf(rf::DateOf(t)).value_or(t); }

// The same day a year later at 12:00 (29 February runs on into 1 March).
CTime YearLater(CTime day) {
    std::optional<CTime> t = CTime::FromLocal(day.GetYear() + 1, day.GetMonth(), day.GetDay(), 12);
    return t ? *t : day + 365 * 86400LL;
}

// If the range is reversed, first wins, because the lower bound is applied last.
CTime Clamp(CTime t, CTime first, CTime last) { return std::max(first, std::min(t, last)); }

// Across a clock change, 86400 seconds after 12:00 is 11:00 or 13:00 of the next day; Noon takes
// it back to 12:00.
CTime NextDay(CTime t) { return Noon(t + 86400); }

}  // namespace

void SelectDatesModel::OnInitDialog(std::time_t now) {
    const CTime today = rf::TodayNoon(now);
    const CTime yearEnd = YearLater(today);
    // Opened on 10 May with a stored stay of 1 to 5 May, the arrival becomes 10 May and the
    // departure 11 May. An invalid arrival counts as today, an invalid departure as the arrival,
    // which the next check moves on a day.
    m_Arrival = std::max(rf::NoonOf(m_stArrival).value_or(today), today);
    m_Departure = rf::NoonOf(m_stDeparture).value_or(m_Arrival);
    if (m_Departure <= m_Arrival) m_Departure = NextDay(m_Arrival);
    m_ArrivalFirst = today;
    m_ArrivalLast = yearEnd;
    // Must come before the departure range is derived. An arrival beyond the year-end is pulled
    // back to it, which leaves one possible departure, the day after.
    m_Arrival = Clamp(m_Arrival, m_ArrivalFirst, m_ArrivalLast);
    m_DepartureFirst = NextDay(m_Arrival);
    m_DepartureLast = NextDay(yearEnd);
    m_Departure = Clamp(m_Departure, m_DepartureFirst, m_DepartureLast);
    FillSpecialEvents();
}

void SelectDatesModel::OnArrivalChange(CTime arrival, std::time_t now) {
    m_Arrival = Clamp(Noon(arrival), m_ArrivalFirst, m_ArrivalLast);
    AdjustDeparture(now);
    UpdateFlexibleSearchDates();
}

void SelectDatesModel::AdjustDeparture(std::time_t now) {
    const CTime today = rf::TodayNoon(now);
    // Today is taken afresh, so an arrival that has slipped into the past while the dialog stayed
    // open is raised.
    if (m_Arrival < today) m_Arrival = today;
    m_DepartureFirst = NextDay(m_Arrival);
    m_DepartureLast = NextDay(YearLater(today));
    // A departure still after the arrival is kept: with departure 15 May, arrival 12 May changes
    // nothing, but arrival 16 May moves it to 17 May.
    if (m_Departure <= m_Arrival) m_Departure = NextDay(m_Arrival);
    m_Departure = Clamp(m_Departure, m_DepartureFirst, m_DepartureLast);
}

void SelectDatesModel::OnDepartureChange(CTime departure) {
    m_Departure = Clamp(Noon(departure), m_DepartureFirst, m_DepartureLast);
    if (m_Departure <= m_Arrival) m_Departure = NextDay(m_Arrival);
    UpdateFlexibleSearchDates();
}

void SelectDatesModel::UpdateFlexibleSearchDates() {
    if (m_fnFlexibleSearchDates) m_fnFlexibleSearchDates(m_Arrival, m_Departure);
}

void SelectDatesModel::OnOK() {
    m_stArrival = rf::DateOf(m_Arrival);
    m_stDeparture = rf::DateOf(m_Departure);
}

void SelectDatesModel::FillSpecialEvents() {
    m_EventLines.clear();
    if (!m_pSpecialEvents) return;
    bool haveHeading = false;
    int headingMonth = 0, headingYear = 0;
    for (const CNameValue* event : *m_pSpecialEvents) {
        if (event->GetInt("LocationID") != m_nEventsLocationID) continue;
        const std::string start = event->Get("StartDate").substr(0, 8);
        const std::string end = event->Get("EndDate").substr(0, 8);
        const std::string description = event->Get("Description");
        // A heading appears when the month or year differs from that of the last dated event.
        // Nothing is sorted here, so the list must arrive in date order for each month to get one
        // heading. An event whose start does not parse is listed without affecting the headings.
        if (std::optional<CTime> date = ParseDate(start, 12)) {
            if (!haveHeading || date->GetMonth() != headingMonth || date->GetYear() != headingYear) {
                if (haveHeading) m_EventLines.emplace_back();
                haveHeading = true;
                headingMonth = date->GetMonth();
                headingYear = date->GetYear();
                m_EventLines.push_back(std::string("--------") + MonthName(headingMonth) + " " +
                                       rf::FormatInt(headingYear) + "--------");
                m_EventLines.emplace_back();
            }
        }
        m_EventLines.push_back(start != end ? start + " - " + end + "\t" + description : start + "\t" + description);
    }
}

SelectDateModel::SelectDateModel(std::time_t now)
    : m_First(rf::TodayNoon(now)), m_Last(Noon(rf::TodayNoon(now) + 31536000LL)), m_Selected(m_First) {}

void SelectDateModel::OnInitDialog() {
    // A negative preset leaves the selection as it is; a preset of 400 days is cut to m_Last, 365
    // days ahead.
    if (m_nPresetDays >= 0) m_Selected = Noon(m_First + static_cast<long long>(m_nPresetDays) * 86400LL);
    m_Selected = Clamp(m_Selected, m_First, m_Last);
}

void SelectDateModel::OnSelChange(CTime date) {
    // A tighter limit than m_Last: picking day 320 selects day 300.
    const CTime latest = Noon(m_First + 25920000LL);  // 300 days
    date = Noon(date);
    if (date < m_First) date = m_First;
    if (date > latest) date = latest;
    m_Selected = date;
}

void SelectDateModel::OnOK() { m_stSelectedDate = rf::DateOf(m_Selected); }
