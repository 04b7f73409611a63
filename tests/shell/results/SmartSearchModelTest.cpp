// The Flexible Search page's model: its date range, the location caption, the filter buttons with
// the currency text, the date pickers and Help.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/NameValue.h"
#include "foundation/TimeValue.h"
#include "results/DateDialog.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/SmartSearchModel.h"
#include "tests/platform/TestHelper.h"

namespace {

CTime Noon(int y, int m, int d) { return *CTime::FromLocal(y, m, d, 12); }

struct SmartWorld {
    rf::test::ScopedEnv tz{"TZ", "America/Chicago"};
    rf::RecordingView view;
    CRoomfinchDlg dlg{&view};
    HotelRatesModel rates{&dlg};
    SmartSearchModel page{&dlg};
    SmartWorld() {
        dlg.m_pRatesTab = &rates;
        dlg.m_pSmartSearchTab = &page;
        for (const char* loc : {"LocationID=1|Name=Las Vegas|State=NV|Country=usa",
                                "LocationID=2|Name=Toronto|State=ON|Country=Canada"}) {
            auto r = std::make_unique<CNameValue>();
            r->ParseAssignments(loc, '|');
            dlg.LocationList.Add(std::move(r));
        }
        rates.m_nSelectedLocationID = 1;
        page.OnInitDialog();
    }
};

}  // namespace

TEST(SmartSearchPage, SetDateRange) {
    SmartWorld w;
    EXPECT_EQ(w.page.m_nWeekdayIndex, 0);  // "any" only at the start
    EXPECT_EQ(w.page.m_nNightsIndex, 0);
    EXPECT_FALSE(w.page.m_bStopEnabled);
    struct Case {
        CTime first, last;
        int weekday, nights;
        const char *firstText, *lastText;
    } cases[] = {
        {Noon(2009, 3, 5), Noon(2009, 3, 12), 5, 6, "3/5/2009", "3/12/2009"},    // Thursday, 7 nights across the
                                                                                 // change to summer time
        {Noon(2009, 10, 29), Noon(2009, 11, 5), 5, 6, "10/29/2009", "11/5/2009"},  // and back
        {Noon(2009, 3, 1), Noon(2009, 3, 31), 1, 20, "3/1/2009", "3/31/2009"},   // Sunday, 30 nights: "21"
        {Noon(2009, 3, 7), Noon(2009, 3, 7), 7, -1, "3/7/2009", "3/7/2009"},     // equal dates: none
        {Noon(2009, 3, 9), Noon(2009, 3, 30), 2, 20, "3/9/2009", "3/30/2009"},   // 21 nights
        {Noon(2009, 3, 9), Noon(2009, 3, 2), 2, -1, "3/9/2009", "3/2/2009"},     // backwards: none
    };
    for (const Case& c : cases) {
        w.page.SetDateRange(c.first, c.last);
        EXPECT_EQ(w.page.m_nWeekdayIndex, c.weekday) << c.firstText;
        EXPECT_EQ(w.page.m_nNightsIndex, c.nights) << c.firstText;
        EXPECT_EQ(w.page.m_strFirstDate, c.firstText);
        EXPECT_EQ(w.page.m_strLastDate, c.lastText);
    }
}

TEST(SmartSearchPage, CaptionButtonsAndCurrency) {
    SmartWorld w;
    EXPECT_EQ(w.page.m_strLocation, "Las Vegas, NV");
    w.rates.m_nSelectedLocationID = 2;
    w.page.UpdateLocationCaption();
    EXPECT_EQ(w.page.m_strLocation, "Toronto, Canada");
    w.rates.m_nSelectedLocationID = 99;  // not listed: the caption stays
    w.page.UpdateLocationCaption();
    EXPECT_EQ(w.page.m_strLocation, "Toronto, Canada");

    const char kStatus[] = "The status of each search is shown above to the right.  The overall summary of the searches is below. Prices are in ";
    EXPECT_EQ(w.page.m_strStatusText, std::string(kStatus) + "USD.");
    w.dlg.UserInfo.Set("CurrencyCode", "EUR");
    // PRICE and DISTANCE follow the side-by-side page's limits, the others the main dialog's filters.
    w.rates.m_dPriceMax = 100;
    w.dlg.m_bShowUnrated = 0;
    w.dlg.UpdateFilterButtonsOfPages();
    EXPECT_EQ(w.page.m_strStatusText, std::string(kStatus) + "EUR.");
    EXPECT_TRUE(w.page.m_bFilterOn[kPriceFilter]);
    EXPECT_TRUE(w.page.m_bFilterOn[kRatingFilter]);
    EXPECT_FALSE(w.page.m_bFilterOn[kDistanceFilter]);
    EXPECT_TRUE(w.rates.m_bFilterOn[kPriceFilter]);
    // The hidden AMENITY button flips its own face only.
    w.page.OnAmenityToggle();
    EXPECT_TRUE(w.page.m_bFilterOn[kAmenityFilter]);
    w.page.UpdateFilterButtons();
    EXPECT_TRUE(w.page.m_bFilterOn[kAmenityFilter]);
    // The summary list has the grid's fixed columns with its widths.
    ASSERT_EQ(w.page.m_Summary.ColumnCount(), 9);
    EXPECT_EQ(w.page.m_Summary.Column(0)->caption, "Hotel");
    EXPECT_EQ(w.page.m_Summary.Column(8)->width, w.dlg.m_nColumnWidth[8]);
    ASSERT_EQ(w.page.m_Searches.ColumnCount(), 4);
    EXPECT_EQ(w.page.m_Searches.Column(3)->caption, "Status");
}

TEST(SmartSearchPage, DatePickersAndHelp) {
    SmartWorld w;
    const std::time_t now = CTime::FromLocal(2009, 3, 2, 9)->GetTime();
    w.page.SetDateRange(Noon(2009, 3, 5), Noon(2009, 3, 8));  // 3 nights
    CTime shownFirst, shownLast, selected;
    CTime pick = Noon(2009, 3, 20);
    w.page.m_fnRunSelectDate = [&](SelectDateModel& m) {
        shownFirst = m.m_First;
        shownLast = m.m_Last;
        selected = m.m_Selected;
        m.m_Selected = pick;
        m.OnOK();
        return true;
    };
    // A first date after the last: the last follows it by the chosen nights.
    w.page.OnPickFirstDate(now);
    EXPECT_EQ(shownFirst, Noon(2009, 3, 2));
    EXPECT_EQ(shownLast, Noon(2010, 3, 2));
    EXPECT_EQ(selected, Noon(2009, 3, 5));
    EXPECT_EQ(w.page.m_strFirstDate, "3/20/2009");
    EXPECT_EQ(w.page.m_strLastDate, "3/23/2009");
    // The last date's range starts the day after the first date.
    pick = Noon(2009, 4, 1);
    w.page.OnPickLastDate(now);
    EXPECT_EQ(shownFirst, Noon(2009, 3, 21));
    EXPECT_EQ(shownLast, Noon(2010, 3, 21));
    EXPECT_EQ(selected, Noon(2009, 3, 23));
    EXPECT_EQ(w.page.m_strLastDate, "4/1/2009");
    // A first date before the last leaves the last.
    pick = Noon(2009, 3, 10);
    w.page.OnPickFirstDate(now);
    EXPECT_EQ(w.page.m_strLastDate, "4/1/2009");
    // Cancel changes nothing.
    w.page.m_fnRunSelectDate = [](SelectDateModel&) { return false; };
    w.page.OnPickLastDate(now);
    EXPECT_EQ(w.page.m_strLastDate, "4/1/2009");

    w.dlg.m_strSmartSearchHelpURL = "http://help.test/flexible";
    w.view.calls.clear();
    w.page.OnHelp();
    EXPECT_EQ(w.view.calls, (std::vector<std::string>{"ActivatePage WWW"}));
}

TEST(SmartSearchPage, FollowsTheCityOfTheSideBySidePage) {
    SmartWorld w;
    w.rates.m_nSelectedLocationID = 2;
    w.rates.OnInitDialog(CTime::FromLocal(2009, 3, 2, 9)->GetTime());
    w.rates.OnCityChange(0);
    EXPECT_EQ(w.page.m_strLocation, "Toronto, Canada");
}
