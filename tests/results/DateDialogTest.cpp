/*
 * Checks the models behind the two date dialogs without opening a window. A test fills the input
 * fields, calls OnInitDialog to get the proposed dates and their limits, sends changes as a user
 * would, and calls OnOK to copy the choice into the SYSTEMTIME fields. The current time is passed
 * in and the time zone is fixed, so the results do not depend on the machine.
 */
#include "results/DateDialog.h"

#include <gtest/gtest.h>

#include "foundation/NameValue.h"
#include "tests/platform/TestHelper.h"

namespace {

// The default hour is noon because the models keep their dates at noon: an arrival passed in at
// midnight comes back equal to At with the default hour.
CTime At(int y, int m, int d, int h = 12) { return *CTime::FromLocal(y, m, d, h); }

SYSTEMTIME Date(int y, int m, int d) {
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(y);
    st.wMonth = static_cast<std::uint16_t>(m);
    st.wDay = static_cast<std::uint16_t>(d);
    return st;
}

class DateDialogTest : public ::testing::Test {
protected:
    // Must stay above the next member: members are initialised in order, and At reads the local
    // zone when it works out the 09:30.
    rf::test::ScopedEnv tz{"TZ", "America/New_York"};
    // 10 March 2024, 09:30: daylight saving time starts this night.
    std::time_t now = At(2024, 3, 10, 9).GetTime() + 1800;
};

TEST_F(DateDialogTest, SelectDatesProposesTodayAndTomorrowForAPastStay) {
    SelectDatesModel m;
    m.m_stArrival = Date(2024, 3, 1);
    m.m_stDeparture = Date(2024, 3, 2);
    m.OnInitDialog(now);
    EXPECT_EQ(m.m_Arrival, At(2024, 3, 10));
    EXPECT_EQ(m.m_Departure, At(2024, 3, 11));
    EXPECT_EQ(m.m_ArrivalFirst, At(2024, 3, 10));
    EXPECT_EQ(m.m_ArrivalLast, At(2025, 3, 10));
    EXPECT_EQ(m.m_DepartureFirst, At(2024, 3, 11));
    // A departure may lie one day beyond the last allowed arrival.
    EXPECT_EQ(m.m_DepartureLast, At(2025, 3, 11));
    // Until this call the two SYSTEMTIME fields still hold the past stay that was put in.
    m.OnOK();
    EXPECT_EQ(m.m_stArrival, Date(2024, 3, 10));
    EXPECT_EQ(m.m_stDeparture, Date(2024, 3, 11));
}

TEST_F(DateDialogTest, ArrivalAfterTheDepartureMovesTheDepartureAndTellsTheFlexibleSearch) {
    SelectDatesModel m;
    m.m_stArrival = Date(2024, 4, 1);
    m.m_stDeparture = Date(2024, 4, 3);
    int calls = 0;
    CTime seenArrival, seenDeparture;
    m.m_fnFlexibleSearchDates = [&](CTime a, CTime d) {
        ++calls;
        seenArrival = a;
        seenDeparture = d;
    };
    m.OnInitDialog(now);
    // Opening the dialog alone does not notify the flexible search.
    EXPECT_EQ(calls, 0);
    // 10 April lies after the departure of 3 April, so the departure moves to 11 April.
    m.OnArrivalChange(At(2024, 4, 10, 0), now);
    EXPECT_EQ(m.m_Arrival, At(2024, 4, 10));
    EXPECT_EQ(m.m_Departure, At(2024, 4, 11));
    EXPECT_EQ(m.m_DepartureFirst, At(2024, 4, 11));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenArrival, At(2024, 4, 10));
    EXPECT_EQ(seenDeparture, At(2024, 4, 11));
    // A departure on or before the arrival becomes the day after it.
    m.OnDepartureChange(At(2024, 4, 5));
    EXPECT_EQ(m.m_Departure, At(2024, 4, 11));
    m.OnDepartureChange(At(2024, 4, 14));
    EXPECT_EQ(m.m_Departure, At(2024, 4, 14));
    // One call came from the arrival change and one from each departure change, including the one
    // that was corrected to 11 April.
    EXPECT_EQ(calls, 3);
    // An arrival before today is not accepted.
    m.OnArrivalChange(At(2024, 2, 1), now);
    EXPECT_EQ(m.m_Arrival, At(2024, 3, 10));
}

TEST_F(DateDialogTest, SpecialEventsAreListedUnderMonthHeadings) {
    CNameValueList events;
    auto add = [&](int location, const char* start, const char* end, const char* text) {
        auto e = std::make_unique<CNameValue>();
        e->SetInt("LocationID", location);
        e->Set("StartDate", start);
        e->Set("EndDate", end);
        e->Set("Description", text);
        events.Add(std::move(e));
    };
    add(7, "01/10/10 12:00:00 AM", "01/12/10", "Car show");
    add(8, "01/11/10", "01/11/10", "Elsewhere");
    add(7, "02/14/10", "02/14/10", "Valentine");
    add(7, "01/20/10", "01/22/10", "Boat show");
    add(7, "soon", "later", "Unknown date");
    SelectDatesModel m;
    m.m_pSpecialEvents = &events;
    m.m_nEventsLocationID = 7;
    m.FillSpecialEvents();
    // Events keep their order in the list, and a heading appears whenever the month differs from
    // the one before, so January comes twice. Location 8 is left out, a time of day is dropped, a
    // one-day event shows a single date, and dates that cannot be read are shown as they are
    // without a heading.
    const std::vector<std::string> want = {
        "--------January 2010--------", "", "01/10/10 - 01/12/10\tCar show", "",
        "--------February 2010--------", "", "02/14/10\tValentine", "",
        "--------January 2010--------", "", "01/20/10 - 01/22/10\tBoat show", "soon - later\tUnknown date"};
    EXPECT_EQ(m.m_EventLines, want);
}

TEST_F(DateDialogTest, SelectDateAcceptsTodayToThreeHundredDaysAhead) {
    SelectDateModel m(now);
    EXPECT_EQ(m.m_strPrompt, "Select the first check in date from the calendar:");
    EXPECT_EQ(m.m_First, At(2024, 3, 10));
    EXPECT_EQ(m.m_Last, At(2025, 3, 10));
    m.OnInitDialog();
    EXPECT_EQ(m.m_Selected, At(2024, 3, 10));
    m.OnSelChange(At(2024, 3, 9));
    EXPECT_EQ(m.m_Selected, At(2024, 3, 10));
    // This is 5 January 2025, still before m_Last, so the 300-day limit is applied separately from
    // the calendar's range.
    m.OnSelChange(At(2024, 3, 10) + 301 * 86400LL);
    EXPECT_EQ(m.m_Selected, At(2025, 1, 4));  // 300 days ahead
    m.OnSelChange(At(2024, 6, 1));
    m.OnOK();
    EXPECT_EQ(m.m_stSelectedDate, Date(2024, 6, 1));

    SelectDateModel preset(now);
    // Has to be set before OnInitDialog, which adds it to today: 10 March plus 21 days is 31
    // March.
    preset.m_nPresetDays = 21;
    preset.OnInitDialog();
    EXPECT_EQ(preset.m_Selected, At(2024, 3, 31));
}

}  // namespace
