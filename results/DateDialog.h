// The date dialogs without their widgets: Select Dates (CSelectDatesDlg: arrival and departure of a
// stay, with the city's special events by month) and Select Date (CSelectDateDlg: one first
// check-in date). The wx dialogs in results/ui draw these models; the callers set and read the
// members named here. Every date is a local date taken at 12:00.
#pragma once

#include <ctime>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "foundation/TimeValue.h"
#include "foundation/Utilities.h"
#include "platform/SystemTime.h"

class CNameValueList;

namespace rf {
// Today at 12:00 local time.
CTime TodayNoon(std::time_t now);
// The date of a point in time as the dialogs keep it: year, month and day, every other field 0.
SYSTEMTIME DateOf(CTime t);
// A date at 12:00; nothing when it is not a valid date.
std::optional<CTime> NoonOf(const SYSTEMTIME& date);
// MonthName (the full English month name): foundation/Utilities.h.
}  // namespace rf

class SelectDatesModel {
public:
    // Set by the caller.
    std::string m_strEventsLabel;                 // the events label when not empty
    const CNameValueList* m_pSpecialEvents = nullptr;  // records with LocationID, Description, StartDate, EndDate
    int m_nEventsLocationID = 0;
    SYSTEMTIME m_stArrival{};    // in: the proposed dates; out (OK): the chosen ones
    SYSTEMTIME m_stDeparture{};
    // Receives both calendar dates after every change (the Flexible Search page follows them, even
    // when the dialog is cancelled); empty while there is no such page.
    std::function<void(CTime arrival, CTime departure)> m_fnFlexibleSearchDates;

    // The calendars: selected dates and allowed ranges (12:00 each).
    CTime m_Arrival, m_ArrivalFirst, m_ArrivalLast;
    CTime m_Departure, m_DepartureFirst, m_DepartureLast;
    // The events list, one entry per line (headings, empty lines, events).
    std::vector<std::string> m_EventLines;

    // The dialog opens: today = today at 12:00, year-end = the same day a year later; the
    // proposed arrival is raised to today, the departure moved past the arrival; both ranges set;
    // the events listed.
    void OnInitDialog(std::time_t now);
    // The user picked an arrival (kept within its range); the departure follows it.
    void OnArrivalChange(CTime arrival, std::time_t now);
    // The user picked a departure (kept within its range); it stays after the arrival.
    void OnDepartureChange(CTime departure);
    // OK: both selections into m_stArrival and m_stDeparture.
    void OnOK();

    void AdjustDeparture(std::time_t now);
    void UpdateFlexibleSearchDates();
    void FillSpecialEvents();
};

class SelectDateModel {
public:
    explicit SelectDateModel(std::time_t now);

    std::string m_strPrompt = "Select the first check in date from the calendar:";
    SYSTEMTIME m_stSelectedDate{};  // out (OK): the chosen date
    int m_nPresetDays = -1;         // set by the caller: the proposed date as days after today
    CTime m_First, m_Last;          // today at 12:00 and 365 days later: what the calendar shows
    CTime m_Selected;               // the calendar's date; today until a caller sets another

    void OnInitDialog();
    // The user picked a date: one before today becomes today, one more than 300 days ahead that day.
    void OnSelChange(CTime date);
    void OnOK();
};
