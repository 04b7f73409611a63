// The side-by-side page's model: location choices, watch list, dates, site columns, the detail
// list, sorting, the filter buttons, the statistics text and a queued search.
#include <gtest/gtest.h>

#include "results/DateDialog.h"
#include "results/ResultTable.h"
#include "tests/search/SearchWorld.h"

namespace {

using World = SearchWorld;

void AddLocation(CRoomfinchDlg& dlg, const char* assignments) {
    auto loc = std::make_unique<CNameValue>();
    loc->ParseAssignments(assignments, '|');
    dlg.LocationList.Add(std::move(loc));
}

std::vector<std::string> Texts(const ChoiceModel& c) {
    std::vector<std::string> out;
    for (const auto& i : c.items) out.push_back(i.text);
    return out;
}

TEST(HotelRatesCriteria, LocationChoices) {
    World w;
    AddLocation(w.dlg, "LocationID=8|Name=Chicago|State=IL|Country=usa");
    AddLocation(w.dlg, "LocationID=9|Name=Springfield, IL|State=IL|Country=USA");  // same city text as 7
    AddLocation(w.dlg, "LocationID=10|Name=Toronto|State=ON|Country=Canada");
    AddLocation(w.dlg, "LocationID=11|Name=,Odd|State=IL|Country=USA");
    w.page.m_Countries.Clear();
    w.page.SelectLocation(8);
    EXPECT_EQ(Texts(w.page.m_Countries), (std::vector<std::string>{"Canada", "United States"}));
    EXPECT_EQ(w.page.m_Countries.SelectedText(), "United States");
    EXPECT_EQ(w.page.m_States.SelectedText(), "Illinois");
    // Sorted, one entry per text; a comma after the first character cuts the name.
    EXPECT_EQ(Texts(w.page.m_Cities), (std::vector<std::string>{",Odd", "Chicago", "Springfield"}));
    EXPECT_EQ(w.page.m_Cities.SelectedText(), "Chicago");
    EXPECT_EQ(w.page.m_nSelectedLocationID, 8);
    // The city entry of the two Springfields is the first record.
    w.page.OnCityChange(2);
    EXPECT_EQ(w.page.m_Cities.SelectedData()->GetInt("LocationID"), 7);
    // A country change refills the states and cities from their first entries.
    w.page.OnCountryChange(0);
    EXPECT_EQ(w.page.m_States.SelectedText(), "Ontario");
    EXPECT_EQ(Texts(w.page.m_Cities), (std::vector<std::string>{"Toronto"}));
    // A location that the list does not hold selects the first entry of each choice.
    w.page.SelectLocation(999);
    EXPECT_EQ(w.page.m_Countries.selected, 0);
    EXPECT_EQ(w.page.m_Cities.selected, 0);
}

TEST(HotelRatesCriteria, WatchListBoxByRole) {
    {
        World w;  // not a hotelier: no box
        EXPECT_FALSE(w.page.m_bWatchBoxVisible);
        EXPECT_TRUE(w.page.m_Cities.enabled);
    }
    {
        World w;  // a hotelier without a location of his own: the box shows, off and disabled
        w.dlg.UserInfo.SetInt("Hotelier", 1);
        w.page.OnInitDialog(w.view.scheduler.Now());
        EXPECT_TRUE(w.page.m_bWatchBoxVisible);
        EXPECT_FALSE(w.page.m_bWatchBoxEnabled);
        EXPECT_EQ(w.page.m_bUseWatchList, 0);
    }
    {
        World w;  // a hotelier with watched hotels: the box is ticked, the location fixed
        w.dlg.UserInfo.SetInt("Hotelier", 1);
        w.dlg.UserInfo.SetInt("HotelierLocationID", 7);
        auto h = std::make_unique<CNameValue>();
        h->SetInt("HotelID", 101);
        w.dlg.HotelierHotelList.Add(std::move(h));
        w.page.OnInitDialog(w.view.scheduler.Now());
        EXPECT_EQ(w.page.m_bUseWatchList, 1);
        EXPECT_FALSE(w.page.m_Cities.enabled);
        // The criteria during a search keep the location choices disabled either way.
        w.page.DisableCriteria();
        w.page.EnableCriteria();
        EXPECT_FALSE(w.page.m_Cities.enabled);
        w.page.OnWatchList(false);
        EXPECT_TRUE(w.page.m_Cities.enabled);
    }
}

TEST(HotelRatesCriteria, DatesAndTheCalendars) {
    World w;
    // A check-in in the past is raised to today, a check-out not after it moved a day on.
    w.dlg.m_CheckIn = SYSTEMTIME{2024, 3, 0, 1, 0, 0, 0, 0};
    w.dlg.m_CheckOut = SYSTEMTIME{2024, 3, 0, 1, 0, 0, 0, 0};
    w.page.TakeDialogValues();
    w.page.OnInitDialog(w.view.scheduler.Now());
    EXPECT_EQ(w.page.m_strCheckIn, "3/18/2024");
    EXPECT_EQ(w.page.m_strCheckOut, "3/19/2024");
    SYSTEMTIME in{};
    ASSERT_TRUE(w.page.GetCheckInDate(&in));
    EXPECT_EQ(in, (SYSTEMTIME{2024, 3, 0, 18, 0, 0, 0, 0}));
    w.page.m_strCheckOut = "soon";
    SYSTEMTIME kept{2000, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(w.page.GetCheckOutDate(&kept));
    EXPECT_EQ(kept.wYear, 2000);

    // The Calendars: the city's events, the chosen dates back on OK.
    auto e = std::make_unique<CNameValue>();
    e->ParseAssignments("LocationID=7|StartDate=04/02/24|EndDate=04/02/24|Description=Fair", '|');
    w.dlg.SpecialEventList.Add(std::move(e));
    std::string label;
    std::vector<std::string> events;
    w.page.m_fnRunSelectDates = [&](SelectDatesModel& m) {
        label = m.m_strEventsLabel;
        events = m.m_EventLines;
        m.OnArrivalChange(*CTime::FromLocal(2024, 4, 2, 12), w.view.scheduler.Now());
        return true;
    };
    w.page.OnCalendars();
    EXPECT_EQ(label, "Special events in Springfield:");
    EXPECT_EQ(events.back(), "04/02/24\tFair");
    EXPECT_EQ(w.page.m_strCheckIn, "4/2/2024");
    EXPECT_EQ(w.page.m_strCheckOut, "4/3/2024");
    EXPECT_EQ(w.page.m_bCalendarsOpen, 0);
    // Focusing a date while sites search opens nothing.
    EXPECT_TRUE(w.page.OnDateEditFocus());
    w.dlg.m_nOutstandingSites = 1;
    EXPECT_FALSE(w.page.OnDateEditFocus());
}

TEST(HotelRatesGrid, SiteColumnsAcrossTheChangeOfDaylightTime) {
    World w;
    w.dlg.TravelSites.FindByInt("TravelSiteID", 2)->SetInt("UseWebsite", 0);
    w.dlg.TravelSites.FindByInt("TravelSiteID", 31)->Set("DisplayName", "HDN");
    w.page.SetDates(SYSTEMTIME{2024, 3, 0, 9, 0, 0, 0, 0}, SYSTEMTIME{2024, 3, 0, 12, 0, 0, 0, 0});
    w.Search(3);
    EXPECT_EQ(w.page.m_nNights, 3);
    EXPECT_EQ(w.page.m_List.ColumnCount(), 11);
    EXPECT_EQ(w.page.m_List.Column(10)->tip, "Hotel Distribution Network");
    EXPECT_EQ(w.dlg.SiteGridColumns.GetInt("31"), 10);
    EXPECT_EQ(w.dlg.SiteColumns.GetInt("31"), 1);
    EXPECT_EQ(w.dlg.GridColumnSites.GetInt("10"), 31);
    EXPECT_EQ(w.dlg.SlotSites.GetInt("1"), 31);
    std::vector<std::string> captions;
    for (int c = 0; c < w.page.m_Details.ColumnCount(); ++c) captions.push_back(w.page.m_Details.Column(c)->caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Website", "Reward Points", "Sat Mar 09", "Sun Mar 10", "Mon Mar 11",
                                                  "Subtotal", "Taxes & Fees", "Total", "Cancellation Fees"}));
    // The widths of the site columns go back to the site records.
    w.page.m_List.SetColumnWidth(9, 77);
    w.page.SaveColumnWidths();
    EXPECT_EQ(w.dlg.TravelSites.FindByInt("TravelSiteID", 17)->GetInt("ColumnWidth"), 77);
}

TEST(HotelRatesGrid, DetailsOfTheSelectedHotelAndTies) {
    World w;
    w.dlg.TravelSites.FindByInt("TravelSiteID", 17)->ParseAssignments("PointsConstant=10|PointsMultiplier=3", '|');
    w.Search(2);
    w.Answer();
    w.Offer(*w.started[0], "Grand Plaza Hotel", 180.25);
    w.Offer(*w.started[1], "GRAND PLAZA", 180.25);  // a tie
    w.Offer(*w.started[0], "Riverside Inn & Suites", 1.0);  // a total of exactly 1.00
    w.page.SelectGridRow(w.Row(101));
    EXPECT_EQ(w.page.m_strDetailsCaption, "Details for Grand Plaza (1 Main St Springfield, IL 62701)");
    // Both sites at the lowest total are marked; the first is selected.
    EXPECT_EQ(w.page.m_Details.ItemData(0), 1);
    EXPECT_EQ(w.page.m_Details.ItemData(1), 1);
    EXPECT_EQ(w.page.m_Details.SelectedRow(), 0);
    EXPECT_EQ(w.page.m_Details.CellText(0, 2), "$180.25");
    EXPECT_EQ(w.page.m_Details.CellText(0, 5), "$180.25");
    EXPECT_EQ(w.page.m_Details.CellText(0, 1), "64");  // 10 + (180 x 3) / 10
    EXPECT_EQ(w.page.m_Details.CellText(1, 1), "0");   // the site gives no points: 0 + 0
    w.page.SelectGridRow(w.Row(102));
    EXPECT_EQ(w.page.m_Details.CellText(0, 2), "");  // a nightly rate of 1.00 or less shows empty
    EXPECT_EQ(w.page.m_Details.CellText(0, 5), "");
    EXPECT_EQ(w.page.m_Details.CellText(0, 4), "");
    w.page.SelectGridRow(-1);
    EXPECT_EQ(w.page.m_strDetailsCaption, "Details");
    EXPECT_EQ(w.page.m_Details.CellText(0, 5), "");
}

TEST(HotelRatesGrid, SortingAndTheCurrency) {
    World w;
    w.Search(2);
    w.Answer();
    w.Offer(*w.started[0], "Grand Plaza Hotel", 300);
    w.Offer(*w.started[0], "Riverside Inn & Suites", 100);
    w.Offer(*w.started[1], "GRAND PLAZA", 250);
    for (int ignored : {-1, 1, 2, 3}) {
        w.page.SortBy(ignored);
        EXPECT_EQ(w.page.m_List.m_nSortColumn, 0);
    }
    w.page.SortBy(rf::grid::kBestTotal);
    EXPECT_TRUE(w.page.m_List.m_bSortAscending);
    EXPECT_EQ(w.page.m_List.ItemData(0), 102);
    w.page.SortBy(rf::grid::kBestTotal);
    EXPECT_FALSE(w.page.m_List.m_bSortAscending);
    EXPECT_EQ(w.page.m_List.ItemData(0), 101);

    // USD to EUR and back: every price, further offers of a slot too, comes back.
    w.page.FillHotelList(false, nullptr, 0.5, 1.0);
    EXPECT_EQ(w.Cell(101, 9), "$600.00");
    w.page.FillHotelList(false, nullptr, 1.0, 0.5);
    EXPECT_EQ(w.Cell(101, 9), "$300.00");
    EXPECT_EQ(w.Cell(101, 10), "$250.00");
    EXPECT_EQ(w.Cell(101, rf::grid::kBestTotal), "$250.00");
    // A rate of 0 on either side re-prices nothing.
    w.page.FillHotelList(false, nullptr, 0, 2.0);
    EXPECT_EQ(w.Cell(101, 9), "$300.00");
}

TEST(HotelRatesFilters, ButtonsCaptionAndStatistics) {
    World w;
    w.dlg.UserInfo.Set("CurrencyCode", "eur");
    w.Search(2);
    w.Answer();
    w.page.UpdateFilterButtons();
    for (bool on : w.page.m_bFilterOn) EXPECT_FALSE(on);
    EXPECT_EQ(w.page.m_strPriceCaption,
              "Prices below are totals with taxes and fees added in eur.  Some fees may not be included.");
    EXPECT_EQ(w.page.SiteStatistics(), "Travelsites=2&T1=17&H1=0&C1=0&T2=2&H2=0&C2=0");

    // A hidden hotel of another location does not count; one of the search's does.
    auto other = std::make_unique<CNameValue>();
    other->ParseAssignments("HotelID=900|LocationID=8|UseHotel=FALSE", '|');
    w.dlg.HotelMap.Add(std::move(other));
    w.dlg.m_bShowStars3 = 0;
    w.dlg.m_strNameKeywords[2] = "inn";
    w.dlg.TravelSites.FindByInt("TravelSiteID", 38)->SetBool("UseWebsite", 0);
    w.page.m_dDistanceMax = 2;
    w.page.UpdateFilterButtons();
    EXPECT_FALSE(w.page.m_bFilterOn[kHotelFilter]);
    EXPECT_TRUE(w.page.m_bFilterOn[kRatingFilter]);
    EXPECT_TRUE(w.page.m_bFilterOn[kNameFilter]);
    EXPECT_TRUE(w.page.m_bFilterOn[kWebsiteFilter]);
    EXPECT_TRUE(w.page.m_bFilterOn[kDistanceFilter]);
    EXPECT_FALSE(w.page.m_bFilterOn[kPriceFilter]);
    w.dlg.HotelMap.FindByInt("HotelID", 102)->SetBool("UseHotel", 0);
    w.page.UpdateFilterButtons();
    EXPECT_TRUE(w.page.m_bFilterOn[kHotelFilter]);

    // Ties count for every site at the lowest total.
    w.Offer(*w.started[0], "Grand Plaza Hotel", 120);
    w.Offer(*w.started[1], "GRAND PLAZA", 120);
    w.Offer(*w.started[0], "Riverside Inn & Suites", 90);
    EXPECT_EQ(w.page.SiteStatistics(), "Travelsites=2&T1=17&H1=2&C1=2&T2=2&H2=1&C2=1");
}

TEST(HotelRatesCriteria, QueuedSearchSetsTheCriteriaAndSearches) {
    World w;
    w.dlg.m_bAutomationRun = 1;
    QueuedSearch item;
    item.LocationID = 7;
    item.nAdvanceDays = 3;
    item.nNights = 30;  // no question in an automated run
    item.nAdults = 3;
    item.bAmex = 1;
    item.bFullSearch = 1;
    EXPECT_TRUE(w.page.StartQueuedSearch(item));
    EXPECT_TRUE(w.view.messages.empty());
    EXPECT_EQ(w.page.m_strCheckIn, "3/21/2024");
    EXPECT_EQ(w.page.m_strCheckOut, "4/20/2024");
    EXPECT_EQ(w.page.m_nAdultsIndex, 2);
    EXPECT_EQ(w.page.m_nChildrenIndex, 0);
    EXPECT_EQ(w.page.m_nBedsIndex, 0);
    EXPECT_EQ(w.page.m_bAmexRate, 1);
    EXPECT_EQ(w.page.m_bAAARate, 0);
    EXPECT_EQ(g_bEstimateTotals, 0);
    EXPECT_FALSE(w.page.m_bSearchEnabled);
    ASSERT_TRUE(w.Deliver(WM_SERVICE_GET_REPLY));
    EXPECT_EQ(w.dlg.m_ppSiteContexts->Get(0)->nNights, 30);
    EXPECT_EQ(w.dlg.m_ppSiteContexts->Get(0)->bAmexRate, 1);
    EXPECT_EQ(w.dlg.m_ppSiteContexts->Get(0)->bQuickSearch, 0);
}

}  // namespace
