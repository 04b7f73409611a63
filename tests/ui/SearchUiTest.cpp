// A whole search as a user makes it, against the in-process stand-in of the service and of every
// stand-in site: log in as a guest, pick the demo city on the side-by-side page, press Search, watch
// the progress dialog, and find the sites' offers in the grid with the cheapest cells marked.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/generic/calctrlg.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "foundation/HttpClient.h"
#include "results/ui/CustomListCtrl.h"
#include "foundation/ui/PropertySheetCustom.h"
#include "foundation/ConfFile.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "platform/wx/UiTestSupport.h"
#include "tests/ui/Shots.h"
#include "results/ResultTable.h"
#include "results/ui/DateDialogs.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "shell/search/ui/SearchProgressDlg.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/LoginDlg.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/Resources.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/FrameUiTest.h"
#include "tests/ui/StandInUiTest.h"
#include "tools/standin/Sites.h"
#include "tools/standin/service/ServiceStandIn.h"

using namespace std::chrono_literals;

namespace {

using SearchUi = FrameUiTest;

}  // namespace

TEST_F(SearchUi, GuestSearchesTheDemoCityAndSeesTheSitesInTheGrid) {
    CMainFrame* frame = OpenAsGuest();
    ASSERT_NE(frame, nullptr);
    CRoomfinchDlg& dlg = frame->Dlg();

    auto* page = dynamic_cast<CHotelRatesTab*>(frame->PageWindow(rf::Page::Rates));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(dlg.m_pRatesTab, &page->Model());

    // The demo city, as the user picks it.
    ASSERT_TRUE(PickCity(page, "Las Vegas"));
    EXPECT_EQ(page->Model().m_Cities.SelectedText(), "Las Vegas");

    // The demo city's site map: a row for each site that has a stand-in.
    int sites = 0;
    const rf::standin::DataTable& map = service.Data().siteMap;
    for (std::size_t r = 0; r < map.rows.size(); ++r) sites += rf::LeadingInt(map.Get(r, "LocationID-TravelSiteID")) == 1;
    ASSERT_GE(sites, 1);

    LoginPresser::Click(page->SearchButton());
    EXPECT_FALSE(page->SearchButton()->IsEnabled());
    // The progress dialog comes with the site map, a row per site.
    ASSERT_TRUE(rf::PumpUntil([&] { return frame->ProgressDialog() != nullptr; }, 10s))
        << dlg.m_nOutstandingSites << " sites, " << dlg.SiteLocationMap.GetCount() << " map entries, location "
        << dlg.m_nLocationID << ", " << dlg.TravelSites.GetCount() << " sites in the list";
    CSearchProgressDlg* progress = frame->ProgressDialog();
    EXPECT_TRUE(progress->IsShown());
    EXPECT_EQ(progress->ProgressBar()->GetRange(), sites);
    ASSERT_NE(progress->StateStatic(0), nullptr);

    // The search ends by itself: the dialog goes, the criteria come back, the grid is full.
    ASSERT_TRUE(rf::PumpUntil([&] { return dlg.m_nOutstandingSites == 0 && frame->ProgressDialog() == nullptr; }, 60s));
    rf::PumpFor(300ms);
    EXPECT_TRUE(page->Model().m_bSearchEnabled);
    EXPECT_TRUE(page->SearchButton()->IsThisEnabled());
    EXPECT_TRUE(page->IsEnabled());
    EXPECT_TRUE(page->SearchButton()->IsEnabled());
    EXPECT_EQ(dlg.m_nSearchID > 0, true);

    const ListModel& grid = page->Model().m_List;
    ASSERT_EQ(grid.ColumnCount(), 9 + sites);
    int expedia = -1;
    for (int c = 9; c < grid.ColumnCount(); ++c)
        if (grid.Column(c)->caption == "Expedia") expedia = c;  // its "*" is gone: the site has finished
    EXPECT_GE(expedia, 9);
    ASSERT_GT(grid.RowCount(), 10);
    EXPECT_EQ(page->Grid()->GetNumberRows(), grid.RowCount());
    int priced = 0;
    for (int row = 0; row < grid.RowCount(); ++row) {
        const HotelResult* r = dlg.ResultTable.Find(static_cast<int>(grid.ItemData(row)));
        ASSERT_NE(r, nullptr);
        if (r->dLowestPrice <= 0) continue;
        ++priced;
        // The cheapest site's cell is marked, and its price is the hotel's best, in the best-total column.
        int cheapest = -1;
        for (int c = 9; c < grid.ColumnCount(); ++c)
            if (grid.Look(row, c).fill == CellFill::Yellow) cheapest = c;
        ASSERT_GE(cheapest, 9) << row;
        EXPECT_EQ(grid.CellText(row, cheapest), grid.CellText(row, 7));
        EXPECT_EQ(grid.CellText(row, cheapest).substr(0, 1), "$");
        EXPECT_EQ(grid.Look(row, 7).fill, CellFill::Green) << row;
    }
    EXPECT_GT(priced, 10);
    // Every site of the map fills its column: its offers reach the grid by the site's own spellings.
    for (int c = 9; c < grid.ColumnCount(); ++c) {
        int offers = 0;
        for (int row = 0; row < grid.RowCount(); ++row) offers += grid.CellText(row, c).substr(0, 1) == "$";
        EXPECT_GT(offers, 10) << grid.Column(c)->caption;
    }
    // Sorted by name (column 0) ascending.
    for (int row = 1; row < grid.RowCount(); ++row)
        EXPECT_LE(rf::CompareNoCase(grid.CellText(row - 1, 0), grid.CellText(row, 0)), 0);

    // A row selected shows its hotel site by site.
    page->Model().SelectGridRow(0);
    EXPECT_EQ(page->Model().m_strDetailsCaption.rfind("Details for ", 0), 0u);

    // A priced row's cheapest cell, scrolled into the grid's window (with many sites the cheapest
    // column can lie beyond its right edge).
    CCustomListCtrl* list = page->Grid();
    int yellowRow = -1, yellowColumn = -1;
    for (int row = 1; row < grid.RowCount() && yellowRow < 0; ++row)
        for (int c = 9; c < grid.ColumnCount() && yellowRow < 0; ++c)
            if (grid.Look(row, c).fill == CellFill::Yellow) {
                yellowRow = row;
                yellowColumn = c;
            }
    ASSERT_GE(yellowRow, 1);
    list->MakeCellVisible(yellowRow, yellowColumn);
    list->Refresh();
    rf::PumpFor(500ms);
    const std::string shot = ShotPath("search.png");
    ASSERT_TRUE(rf::SaveScreenshot(shot, frame));
    EXPECT_GT(rf::NonBlankFraction(shot), 0.05);
    // The picture is of this search: that cell is drawn yellow.
    wxImage img(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(img.IsOk());
    const wxRect cell = list->CellToRect(yellowRow, yellowColumn);
    const wxPoint at = list->GetGridWindow()->ClientToScreen(list->CalcScrolledPosition(cell.GetPosition())) -
                       frame->GetScreenRect().GetPosition() + wxPoint(cell.width - 4, 3);
    const wxRect visible(list->GetGridWindow()->GetScreenRect().GetPosition() - frame->GetScreenRect().GetPosition(),
                         list->GetGridWindow()->GetClientSize());
    ASSERT_TRUE(visible.Contains(at));
    ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < img.GetWidth() && at.y < img.GetHeight());
    EXPECT_EQ(wxColour(img.GetRed(at.x, at.y), img.GetGreen(at.x, at.y), img.GetBlue(at.x, at.y)),
              wxColour(255, 255, 0));

    frame->Close();
    ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s));
}

TEST_F(SearchUi, SelectDatesDialogFollowsItsModel) {
    SelectDatesModel model;
    const std::time_t now = std::time(nullptr);
    model.m_stArrival = rf::DateOf(rf::TodayNoon(now) + 3 * 86400LL);
    model.m_stDeparture = rf::DateOf(rf::TodayNoon(now) + 5 * 86400LL);
    model.OnInitDialog(now);
    auto* dlg = new CSelectDatesDlg(nullptr, model);
    EXPECT_EQ(rf::FromWxDate(dlg->ArrivalCalendar()->GetDate()), model.m_Arrival);
    // The user picks an arrival after the departure: the departure moves to the day after.
    wxCalendarEvent pick(dlg->ArrivalCalendar(), rf::ToWxDate(model.m_Arrival + 10 * 86400LL),
                         wxEVT_CALENDAR_SEL_CHANGED);
    dlg->ArrivalCalendar()->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(rf::DateOf(rf::FromWxDate(dlg->DepartureCalendar()->GetDate())),
              rf::DateOf(rf::TodayNoon(now) + 14 * 86400LL));
    dlg->Destroy();
    rf::PumpFor(20ms);
}

TEST_F(SearchUi, ProgressDialogRowsShowAndStop) {
    rf::RecordingView view;
    CRoomfinchDlg dlg(&view);
    CNameValueList sites, map;
    for (int id : {17, 2, 30}) {
        auto s = std::make_unique<CNameValue>();
        s->SetInt("TravelSiteID", id);
        s->Set("DisplayName", "Site " + rf::FormatInt(id));
        s->SetInt("UseWebsite", 1);
        sites.Add(std::move(s));
        auto e = std::make_unique<CNameValue>();
        e->Set("LocationID-TravelSiteID", "1-" + rf::FormatInt(id));
        map.Add(std::move(e));
    }
    auto model = std::make_shared<SearchProgressModel>();
    model->m_pMainDlg = &dlg;
    model->m_nSiteCount = model->m_nRowCount = 3;
    model->m_nLocationID = 1;
    model->m_pTravelSites = &sites;
    model->m_pSiteLocationMap = &map;
    model->m_bShowDetails = 0;
    dlg.m_ProgressModel = model;
    dlg.m_pProgressDlg = model.get();
    dlg.m_nOutstandingSites = 3;
    CSearchProgressDlg* progress = CSearchProgressDlg::Open(nullptr, *model);
    ASSERT_NE(progress, nullptr);
    rf::PumpFor(100ms);
    ASSERT_EQ(model->m_Rows.size(), 3u);
    // Hidden details: the template's size; Show grows the window to its rows.
    const int collapsed = progress->GetClientSize().GetHeight();
    EXPECT_EQ(collapsed, model->m_nCollapsedHeight);
    LoginPresser::Click(progress->ShowButton());
    EXPECT_EQ(progress->GetClientSize().GetHeight(), model->RowTop(2) + 18 + 35);
    EXPECT_EQ(progress->GetRect().GetTop(), 5);
    // Refresh only while a site is contacted.
    model->SetSiteState(1, kRowContacting);
    EXPECT_TRUE(progress->RefreshButton(1)->IsEnabled());
    EXPECT_FALSE(progress->RefreshButton(0)->IsEnabled());
    EXPECT_EQ(progress->StateStatic(1)->GetLabel(), "contacting...");
    model->StepProgress();
    EXPECT_EQ(progress->ProgressBar()->GetValue(), 1);
    // Stop ends the search; the main dialog then closes the window.
    dlg.m_pView = nullptr;  // the recording view has no window to close: the test closes it
    LoginPresser::Click(progress->StopButton());
    EXPECT_EQ(dlg.m_nOutstandingSites, 0);
    EXPECT_EQ(dlg.m_pProgressDlg, nullptr);
    progress->Dismiss();
    rf::PumpFor(50ms);
}
