// What the windows show fits them on GTK's default font: every header caption and every priced
// cell of a filled grid and of the detail list fit their columns, the search criteria do not
// overlap, and the buttons with a drawn face show that face whole, with no caption of the toolkit
// over it. Against the in-process stand-in of the service and of Expedia.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/image.h>
#include <wx/statbox.h>
#include <wx/stockitem.h>

#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"
#include "foundation/ui/UiText.h"
#include "platform/wx/UiTestSupport.h"
#include "results/DateDialog.h"
#include "results/ResultTable.h"
#include "results/ui/CustomListCtrl.h"
#include "results/ui/CustomListStyle.h"
#include "results/ui/DateDialogs.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "shell/results/ui/WWWTab.h"
#include "foundation/ui/CustomEdit.h"
#include "foundation/ui/WebBrowser2.h"
#include "shell/search/ui/SearchProgressDlg.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ServiceMessageDlg.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/Shots.h"
#include "tests/ui/FrameUiTest.h"

using namespace std::chrono_literals;

namespace {

// Every button of a window (and of its children) whose face is a drawn bitmap.
void CollectDrawnButtons(wxWindow* w, std::vector<wxButton*>& out) {
    for (wxWindow* child : w->GetChildren()) {
        if (auto* b = wxDynamicCast(child, wxButton); b && b->GetBitmap().IsOk()) out.push_back(b);
        CollectDrawnButtons(child, out);
    }
}

// A drawn face shows whole: the toolkit puts no caption of its own over it (an empty label on a
// stock id would get one) and draws no frame around it, so the face's colour reaches the button's
// own left and right edges (3 pixels in, past the bevel) on the screen.
void ExpectDrawnFacesWhole(wxWindow* top, const std::string& name) {
    SCOPED_TRACE(name);
    std::vector<wxButton*> buttons;
    CollectDrawnButtons(top, buttons);
    ASSERT_FALSE(buttons.empty());
    rf::PumpFor(100ms);
    const std::string shot = ShotPath(name + ".png");
    ASSERT_TRUE(rf::SaveScreenshot(shot, top));
    wxImage img(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(img.IsOk());
    const wxPoint origin = top->GetScreenRect().GetPosition();
    for (wxButton* b : buttons) {
        if (!b->IsShownOnScreen()) continue;
        SCOPED_TRACE("button " + std::to_string(b->GetId()));
        EXPECT_TRUE(b->GetLabel().empty()) << b->GetLabel();
        EXPECT_FALSE(wxIsStockID(b->GetId()));
        // The face colour; the toolkit fades a disabled button's face, alike at both edges.
        const wxRect r = b->GetScreenRect();
        std::vector<std::string> shown;
        for (int x : {3, r.width - 4}) {
            const wxPoint at = r.GetPosition() - origin + wxPoint(x, r.height / 2);
            ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < img.GetWidth() && at.y < img.GetHeight());
            shown.push_back(wxColour(img.GetRed(at.x, at.y), img.GetGreen(at.x, at.y), img.GetBlue(at.x, at.y))
                                .GetAsString(wxC2S_CSS_SYNTAX)
                                .ToStdString());
        }
        if (b->IsEnabled())
            EXPECT_EQ(shown, std::vector<std::string>(2, "rgb(109, 158, 207)")) << "width " << r.width;
        else
            EXPECT_EQ(shown[0], shown[1]) << "width " << r.width;
    }
}

// True when the text is drawn whole in `width` pixels of the list's drawing rule.
bool Fits(wxDC& dc, const std::string& text, int width) {
    return rf::FitCellText(text, width, [&](std::string_view t) {
               return dc.GetTextExtent(rf::FromBytes(std::string(t))).GetWidth();
           }) == text;
}

// Every header caption of the list fits its column (the header's border takes 2 pixels on each
// side), and so does the text of every cell of `row` that holds a price or a number.
void ExpectListFits(CCustomListCtrl* list, int row, const std::string& name) {
    SCOPED_TRACE(name);
    const ListModel& m = *list->Model();
    wxClientDC labels(list->GetGridColLabelWindow());
    labels.SetFont(list->GetLabelFont());
    wxClientDC cells(list->GetGridWindow());
    cells.SetFont(list->GetDefaultCellFont());
    ASSERT_GE(row, 0);
    int priced = 0;
    for (int c = 0; c < m.ColumnCount(); ++c) {
        const int width = list->GetColSize(c);
        EXPECT_TRUE(Fits(labels, m.Column(c)->caption, width - 4)) << "header of column " << c << " \""
                                                                   << m.Column(c)->caption << "\" in " << width;
        const std::string& text = m.CellText(row, c);
        if (text.empty() || m.Look(row, c).button || (text[0] != '$' && !std::isdigit(static_cast<unsigned char>(text[0]))))
            continue;
        ++priced;
        EXPECT_TRUE(Fits(cells, text, width)) << "cell " << row << "," << c << " \"" << text << "\" in " << width;
    }
    EXPECT_GT(priced, 0);
}

using WindowFit = FrameUiTest;

}  // namespace

TEST_F(WindowFit, AFilledGridTheDetailListAndTheCriteriaShowWhatTheyHold) {
    CMainFrame* frame = OpenAsGuest();
    ASSERT_NE(frame, nullptr);
    CRoomfinchDlg& dlg = frame->Dlg();
    auto* page = dynamic_cast<CHotelRatesTab*>(frame->PageWindow(rf::Page::Rates));
    ASSERT_NE(page, nullptr);
    rf::PumpFor(200ms);

    // Before any search the detail group bears the page's own caption.
    auto* detailsGroup = wxDynamicCast(page->FindWindow(1018), wxStaticBox);
    ASSERT_NE(detailsGroup, nullptr);
    EXPECT_EQ(detailsGroup->GetLabel(), "Detailed Information");

    // No two of the criteria's controls overlap, and each lies inside the criteria's group; so
    // also with a hotelier's watch-list box.
    auto* criteria = wxDynamicCast(page->FindWindow(1016), wxStaticBox);
    ASSERT_NE(criteria, nullptr);
    auto expectNoOverlap = [&](std::size_t least) {
        const wxRect group = criteria->GetRect();
        std::vector<wxWindow*> controls;
        for (wxWindow* w : page->GetChildren())
            if (w != criteria && w->IsShown() && group.Intersects(w->GetRect())) controls.push_back(w);
        EXPECT_GE(controls.size(), least);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const wxRect a = controls[i]->GetRect();
            EXPECT_TRUE(group.Contains(a)) << controls[i]->GetId() << " leaves the group";
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(a.Intersects(controls[j]->GetRect()))
                    << controls[i]->GetId() << " (" << controls[i]->GetLabel() << ") overlaps "
                    << controls[j]->GetId() << " (" << controls[j]->GetLabel() << ")";
        }
        EXPECT_FALSE(group.Intersects(detailsGroup->GetRect()));
    };
    expectNoOverlap(18);  // 8 labels, 6 choices, 2 dates, Calendars and Search
    page->Model().m_bWatchBoxVisible = true;
    page->Model().EnableCriteria();
    {
        SCOPED_TRACE("with the watch-list box");
        expectNoOverlap(19);
    }
    page->Model().m_bWatchBoxVisible = false;
    page->Model().EnableCriteria();
    ExpectDrawnFacesWhole(frame, "side-by-side-page");

    // The demo city's search fills the grid.
    ASSERT_TRUE(PickCity(page, "Las Vegas"));
    LoginPresser::Click(page->SearchButton());
    ASSERT_TRUE(rf::PumpUntil([&] { return frame->ProgressDialog() != nullptr; }, 10s));
    ASSERT_TRUE(rf::PumpUntil([&] { return dlg.m_nOutstandingSites == 0 && frame->ProgressDialog() == nullptr; }, 60s));
    rf::PumpFor(300ms);

    const ListModel& grid = page->Model().m_List;
    int pricedRow = -1;
    for (int row = 0; row < grid.RowCount() && pricedRow < 0; ++row)
        if (const HotelResult* r = dlg.ResultTable.Find(static_cast<int>(grid.ItemData(row))); r && r->dLowestPrice > 0)
            pricedRow = row;
    ASSERT_GE(pricedRow, 0);
    page->Model().SelectGridRow(pricedRow);
    page->Details()->SyncWithModel();
    rf::PumpFor(200ms);
    ExpectListFits(page->Grid(), pricedRow, "grid");
    ExpectListFits(page->Details(), 0, "detail list");
    ASSERT_TRUE(rf::SaveScreenshot(ShotPath("filled-grid.png"), frame));

    frame->Close();
    ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s));
}

TEST_F(WindowFit, TheSurfPageShowsItsDrawnButtonsWholeAndAWholeLineOfAddress) {
    const rf::CommandTable saved = rf::MainCommands();
    CWWWTab::Register();
    CMainFrame* frame = OpenAsGuest();
    ASSERT_NE(frame, nullptr);
    auto* page = dynamic_cast<CWWWTab*>(frame->PageWindow(rf::Page::WWW));
    ASSERT_NE(page, nullptr);
    frame->ActivatePage(rf::Page::WWW);
    rf::PumpFor(200ms);
    ExpectDrawnFacesWhole(frame, "surf-page-faces");
    // The address box is as high as a line of its text needs, and lies above the browser.
    const wxRect address = page->AddressBox()->GetRect();
    EXPECT_GE(address.GetHeight(), page->AddressBox()->GetBestSize().GetHeight());
    EXPECT_LT(address.GetBottom(), page->Browser()->GetRect().GetTop());
    EXPECT_LT(address.GetRight(), page->Button(CWWWTab::IDC_GO)->GetRect().GetLeft());
    frame->Close();
    ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s));
    CMainFrame::RegisterPage(rf::Page::WWW, {});
    rf::MainCommands() = saved;
}

TEST_F(WindowFit, TheDialogsShowTheirDrawnButtonsWhole) {
    const std::time_t now = std::time(nullptr);
    SelectDatesModel dates;
    dates.m_stArrival = rf::DateOf(rf::TodayNoon(now) + 3 * 86400LL);
    dates.m_stDeparture = rf::DateOf(rf::TodayNoon(now) + 5 * 86400LL);
    dates.OnInitDialog(now);
    auto* selectDates = new CSelectDatesDlg(nullptr, dates);
    selectDates->Show();
    ExpectDrawnFacesWhole(selectDates, "select-dates");
    selectDates->Destroy();

    // Select Date takes a preset date without its caller running the model's initialisation.
    SelectDateModel date(now);
    date.m_nPresetDays = 10;
    auto* selectDate = new CSelectDateDlg(nullptr, date);
    EXPECT_EQ(rf::FromWxDate(selectDate->Calendar()->GetDate()), rf::TodayNoon(now) + 10 * 86400LL);
    selectDate->Show();
    ExpectDrawnFacesWhole(selectDate, "select-date");
    selectDate->Destroy();

    auto* message = new CMessageDlg(nullptr);
    message->m_strMessage = "Text";
    message->OnInitDialog();
    message->Show();
    rf::PumpFor(50ms);
    // The countdown beside the check box shows whole.
    EXPECT_LE(message->Countdown()->GetRect().GetRight(), message->GetClientSize().GetWidth() - 1);
    EXPECT_GE(message->Countdown()->GetSize().GetWidth(), message->Countdown()->GetBestSize().GetWidth());
    ExpectDrawnFacesWhole(message, "message");
    message->Destroy();

    // The progress window: Stop, Show and each row's Refresh; as made it ends below its buttons,
    // so with the details hidden no row shows.
    rf::RecordingView view;
    CRoomfinchDlg dlg(&view);
    CNameValueList sites, map;
    for (int id : {17, 2}) {
        auto s = std::make_unique<CNameValue>();
        s->SetInt("TravelSiteID", id);
        s->Set("DisplayName", "Site " + rf::FormatInt(id));
        s->SetInt("UseWebsite", 1);
        sites.Add(std::move(s));
        auto e = std::make_unique<CNameValue>();
        e->Set("LocationID-TravelSiteID", "1-" + rf::FormatInt(id));
        map.Add(std::move(e));
    }
    SearchProgressModel model;
    model.m_pMainDlg = &dlg;
    model.m_nSiteCount = model.m_nRowCount = 2;
    model.m_nLocationID = 1;
    model.m_pTravelSites = &sites;
    model.m_pSiteLocationMap = &map;
    model.m_bShowDetails = 0;
    CSearchProgressDlg* progress = CSearchProgressDlg::Open(nullptr, model);
    ASSERT_NE(progress, nullptr);
    rf::PumpFor(100ms);
    EXPECT_LE(progress->GetClientSize().GetHeight(), progress->RefreshButton(0)->GetPosition().y);
    EXPECT_GE(progress->GetClientSize().GetHeight(), progress->StopButton()->GetRect().GetBottom() + 1);
    LoginPresser::Click(progress->ShowButton());
    model.SetSiteState(1, kRowContacting);
    ExpectDrawnFacesWhole(progress, "progress");
    progress->Dismiss();
    rf::PumpFor(50ms);
}
