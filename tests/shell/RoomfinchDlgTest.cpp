/*
 * Checks what a newly built CRoomfinchDlg holds, how its hotel map files records, how its filter
 * values copy out and which stay dates it proposes. Each test builds its own dialog and uses the
 * public members directly, so the tests share no dialog state. The time zone belongs to the whole
 * process: the date test sets a fixed zone with clock changes, builds its instants after that
 * switch and puts the old zone back before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "shell/RecordingView.h"
#include "foundation/TimeValue.h"
#include "shell/RoomfinchDlg.h"

namespace {

// One numeric member of the dialog; the name is printed when value and expected differ. Flags and
// ints fit a double without rounding, so one row type serves them all and the comparison can be
// exact.
struct MemberValue {
    const char* name;
    double value;
    double expected;
};

TEST(RoomfinchDlg, ConstructionGivesTheInitialValues) {
    rf::RecordingView view;
    CRoomfinchDlg dlg(&view);
    // The values are read while the table is filled, before anything else changes the dialog.
    // Integer members need the explicit cast because braces refuse a narrowing conversion from a
    // non-constant int to double.
    const MemberValue table[] = {
        {"m_bInitializing", double(dlg.m_bInitializing), 1},
        {"m_bUseProxy", double(dlg.m_bUseProxy), 0},
        {"m_nProxyPort", double(dlg.m_nProxyPort), 80},
        {"m_nBookingID", double(dlg.m_nBookingID), 0},
        {"m_nSearchID", double(dlg.m_nSearchID), 0},
        {"m_nLocationID", double(dlg.m_nLocationID), 1},
        {"m_bAutomationRun", double(dlg.m_bAutomationRun), 0},
        {"m_bShowStars1", double(dlg.m_bShowStars1), 1},
        {"m_bShowStars2", double(dlg.m_bShowStars2), 1},
        {"m_bShowStars3", double(dlg.m_bShowStars3), 1},
        {"m_bShowStars4", double(dlg.m_bShowStars4), 1},
        {"m_bShowStars5", double(dlg.m_bShowStars5), 1},
        {"m_bShowUnrated", double(dlg.m_bShowUnrated), 1},
        {"m_nAmenityMode", double(dlg.m_nAmenityMode), 0},
        {"m_dRefLongitude", dlg.m_dRefLongitude, 0},
        {"m_dRefLatitude", dlg.m_dRefLatitude, 0},
        {"m_nOrbitzDepth", double(dlg.m_nOrbitzDepth), 0},
        {"m_bClosing", double(dlg.m_bClosing), 0},
        {"m_bTravelwebOption1", double(dlg.m_bTravelwebOption1), 0},
        {"m_bTravelwebOption2", double(dlg.m_bTravelwebOption2), 0},
        {"m_nRatesMerged", double(dlg.m_nRatesMerged), 0},
        {"m_hIcon", double(dlg.m_hIcon), 128},
        {"m_dDistanceMax", dlg.m_dDistanceMax, 0},
        {"m_dPriceMin", dlg.m_dPriceMin, 0},
        {"m_dPriceMax", dlg.m_dPriceMax, 0},
        {"m_bHideOutOfRange", double(dlg.m_bHideOutOfRange), 1},
        {"m_bRememberPassword", double(dlg.m_bRememberPassword), 0},
        {"m_nHeartbeatTimer", double(dlg.m_nHeartbeatTimer), -1},
        {"m_nSearchLogTimer", double(dlg.m_nSearchLogTimer), -1},
        {"m_nAutomationTimer", double(dlg.m_nAutomationTimer), -1},
        {"m_nIdleTimer", double(dlg.m_nIdleTimer), -1},
        {"m_nMapStartupTimer", double(dlg.m_nMapStartupTimer), -1},
        {"m_nIdleSeconds", double(dlg.m_nIdleSeconds), 0},
        {"m_bShowProgress", double(dlg.m_bShowProgress), 1},
        {"m_nOutstandingSites", double(dlg.m_nOutstandingSites), 0},
        {"m_nMaxSiteThreads", double(dlg.m_nMaxSiteThreads), 6},
        {"m_nNextSite", double(dlg.m_nNextSite), 0},
        {"m_nSitesRunning", double(dlg.m_nSitesRunning), 0},
        {"m_nTipIndex", double(dlg.m_nTipIndex), 0},
        {"m_bShowTips", double(dlg.m_bShowTips), 1},
        {"m_nSavedSiteCount", double(dlg.m_nSavedSiteCount), 0},
        {"m_nSortColumn", double(dlg.m_nSortColumn), 0},
        {"m_bSortAscending", double(dlg.m_bSortAscending), 1},
        {"m_nAdultsIndex", double(dlg.m_nAdultsIndex), 0},
        {"m_nChildrenIndex", double(dlg.m_nChildrenIndex), 0},
        {"m_nBedsIndex", double(dlg.m_nBedsIndex), 0},
        {"m_nRooms", double(dlg.m_nRooms), 0},
        {"m_bShellIconsRefreshed", double(dlg.m_bShellIconsRefreshed), 0},
        {"m_nCondensedColumns", double(dlg.m_nCondensedColumns), 16},
        {"m_bGalileoRD", double(dlg.m_bGalileoRD), 0},
        {"m_bGalileoCUX", double(dlg.m_bGalileoCUX), 0},
        {"m_bGalileoAAA", double(dlg.m_bGalileoAAA), 0},
        {"m_bGalileoTHR", double(dlg.m_bGalileoTHR), 0},
        {"m_bGalileoWEBHTL", double(dlg.m_bGalileoWEBHTL), 0},
        {"m_bGalileoOption6", double(dlg.m_bGalileoOption6), 1},
        {"m_nGalileoConcurrent", double(dlg.m_nGalileoConcurrent), 5},
        {"m_nGalileoRadius", double(dlg.m_nGalileoRadius), 25},
        {"m_bSearchIdSeen", double(dlg.m_bSearchIdSeen), 0},
        {"m_bWatchList", double(dlg.m_bWatchList), 0},
    };
    // EXPECT lets the loop go on after a mismatch, so one run names each member that is off.
    for (const MemberValue& m : table) EXPECT_EQ(m.value, m.expected) << m.name;

    const int widths[12] = {150, 80, 50, 50, 45, 50, 55, 60, 40, 105, 80, 55};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dlg.m_nColumnWidth[i], widths[i]) << "m_nColumnWidth[" << i << "]";
    for (const std::string& k : dlg.m_strNameKeywords) EXPECT_EQ(k, "");

    for (const std::string* text : {&dlg.m_strStatusText, &dlg.m_strProxyHost, &dlg.m_strCity, &dlg.m_strEmail,
                                    &dlg.m_strPassword, &dlg.m_strWebsiteTip, &dlg.m_strMapTip, &dlg.m_strBookTip})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(dlg.m_pRatesTab, nullptr);
    EXPECT_EQ(dlg.m_pResultsTab, nullptr);
    EXPECT_EQ(dlg.m_pWebsiteTab, nullptr);
    EXPECT_EQ(dlg.m_pMapTab, nullptr);
    EXPECT_EQ(dlg.m_pBookTab, nullptr);
    EXPECT_EQ(dlg.m_pWWWTab, nullptr);
    EXPECT_EQ(dlg.m_pSmartSearchTab, nullptr);
    EXPECT_EQ(dlg.m_pProgressDlg, nullptr);
    EXPECT_EQ(dlg.m_pAutomationDlg, nullptr);
    EXPECT_EQ(dlg.View(), &view);
    EXPECT_EQ(dlg.m_strOrbitzHost, "www.orbitz.test");

    for (const CNameValue* rec : {&dlg.UserInfo, &dlg.VersionInfo, &dlg.AliasLookup, &dlg.AliasMap, &dlg.ShownMessages,
                                  &dlg.SavedColumnWidths, &dlg.SavedUseWebsite, &dlg.SavedUseHotel,
                                  &dlg.SiteGridColumns, &dlg.SiteColumns, &dlg.GridColumnSites, &dlg.SlotSites})
        EXPECT_TRUE(rec->IsEmpty());
    for (const CNameValueList* list :
         {&dlg.TravelSites, &dlg.SiteLocationMap, &dlg.FavoriteList, &dlg.SpecialEventList, &dlg.AmenityList,
          &dlg.UnknownHotelList, &dlg.HotelierHotelList, &dlg.HotelWebsiteList, &dlg.PartnerKeyList, &dlg.CurrencyList,
          &dlg.PointOfInterestList, &dlg.LocationList, &dlg.CouponList})
        EXPECT_TRUE(list->IsEmpty());
    EXPECT_TRUE(dlg.HotelMap.IsEmpty());
    EXPECT_EQ(dlg.HotelMap.GetKeyField(), "HotelID");
}

// The record is moved into the map, which files it under the text of its HotelID field, so the
// number 42 is looked up as "42".
TEST(RoomfinchDlg, HotelMapIsKeyedByHotelIdAndFiltersCopyOut) {
    CRoomfinchDlg dlg;
    auto hotel = std::make_unique<CNameValue>();
    hotel->SetInt("HotelID", 42);
    hotel->Set("Name", "Demo Inn");
    dlg.HotelMap.Add(std::move(hotel));
    // ASSERT ends the test when the record is missing, since the next line goes through the
    // pointer. That line asks for "name" although "Name" was stored, so field names have to match
    // without regard to case.
    ASSERT_NE(dlg.HotelMap.Lookup("42"), nullptr);
    EXPECT_EQ(dlg.HotelMap.Lookup("42")->Get("name"), "Demo Inn");

    dlg.m_dDistanceMax = 5;
    // The 5 was set after construction and the 1 comes from the constructor; the copy has to carry
    // both.
    ResultFilters copy = dlg;  // the pages keep copies
    EXPECT_EQ(copy.m_dDistanceMax, 5);
    EXPECT_EQ(copy.m_bHideOutOfRange, 1);
}

// Converts a local wall-clock time under the time zone in force at the moment of the call, so the
// zone has to be set first.
std::time_t LocalTimeOf(int year, int month, int day, int hour, int minute = 0) {
    return CTime::FromLocal(year, month, day, hour, minute)->GetTime();
}

TEST(RoomfinchDlg, DefaultDatesAreFourteenDaysAheadForOneNight) {
    // setenv may overwrite the text that getenv points to, so it is copied before the zone
    // changes. Afterwards old just tells whether the variable was set at all.
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "America/Los_Angeles", 1);
    tzset();
    CRoomfinchDlg dlg;
    // Fourteen days from 27 February 18:00 cross the change to summer time.
    dlg.SetDefaultDates(LocalTimeOf(2024, 2, 27, 18));
    // The third field is the day of the week, expected as 0, and the fourth is the day of the
    // month. In the leap year 2024, 27 February plus 14 days is 12 March; the lost hour moves
    // 18:00 to 19:00, still on that date.
    EXPECT_EQ(dlg.m_CheckIn, (SYSTEMTIME{2024, 3, 0, 12, 0, 0, 0, 0}));
    EXPECT_EQ(dlg.m_CheckOut, (SYSTEMTIME{2024, 3, 0, 13, 0, 0, 0, 0}));
    // The last day of a year runs into the next.
    dlg.SetDefaultDates(LocalTimeOf(2024, 12, 17, 12));
    EXPECT_EQ(dlg.m_CheckIn, (SYSTEMTIME{2024, 12, 0, 31, 0, 0, 0, 0}));
    EXPECT_EQ(dlg.m_CheckOut, (SYSTEMTIME{2025, 1, 0, 1, 0, 0, 0, 0}));
    // A check-in day whose clocks change still gives one night: from 0:30 of the 25-hour day a
    // day of seconds ends on that same date, and from 23:30 before the 23-hour day it skips one.
    struct Case {
        std::time_t now;
        SYSTEMTIME checkIn, checkOut;
    };
    // Fourteen days after 20 October 0:30 is 3 November 0:30; another 86400 seconds end at 23:30
    // that day, which would give no night. Fourteen days after 24 February 23:30 is 9 March 23:30;
    // another 86400 seconds end on 11 March at 0:30, which would give two. Check-out therefore has
    // to be the next calendar date.
    const Case cases[] = {
        {LocalTimeOf(2024, 10, 20, 0, 30), {2024, 11, 0, 3, 0, 0, 0, 0}, {2024, 11, 0, 4, 0, 0, 0, 0}},
        {LocalTimeOf(2024, 2, 24, 23, 30), {2024, 3, 0, 9, 0, 0, 0, 0}, {2024, 3, 0, 10, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        dlg.SetDefaultDates(c.now);
        EXPECT_EQ(dlg.m_CheckIn, c.checkIn) << c.checkIn.wDay;
        EXPECT_EQ(dlg.m_CheckOut, c.checkOut) << c.checkIn.wDay;
    }
    // The checks above use EXPECT, which does not leave the test, so this point is reached even
    // after a mismatch. A variable that was unset is removed again, because an empty TZ can mean
    // another zone.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
