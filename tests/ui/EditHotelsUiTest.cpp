// The Edit Hotels dialog against the in-process stand-in: an automated run opens it for the demo
// city, it geocodes every hotel on the Yahoo map site, posts the coordinates to the admin scripts
// over TLS and closes by itself.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "foundation/Globals.h"
#include "maintenance/ui/EditHotelsDlg.h"
#include "platform/wx/UiTestSupport.h"
#include "results/ui/CustomListCtrl.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "shell/maintenance/ui/EditHotelsWindow.h"
#include "shell/ui/MainFrame.h"
#include "tests/maintenance/DemoAdministrator.h"
#include "tests/ui/DemoAdministratorFrame.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/StandInUiTest.h"
#include "tools/standin/Sites.h"

using namespace std::chrono_literals;

namespace {

class EditHotelsUi : public StandInUiTest {
protected:
    void SetUp() override {
        StartStandIn({.sites = true});  // the admin scripts over TLS, with the stand-in's credential
        rf::standin::AddMapSites(standIn, rf::standin::Demo());
        g_bEditHotels = 1;
        g_strMapSource = "Yahoo";
    }
    void TearDown() override {
        rf::MainCommands() = saved;  // the process's command table as it was
        StopStandIn();
    }
    const rf::CommandTable saved = rf::MainCommands();
};

TEST_F(EditHotelsUi, TheMenuCommandRunsOnlyOnceRegistered) {
    auto* frame = new CMainFrame;
    EXPECT_FALSE(frame->IsCommandEnabled(rf::ID_EDIT_HOTELS));
    rf::RegisterEditHotelsWindow();
    rf::UseEditHotelsWindow(frame->Dlg());
    EXPECT_TRUE(frame->IsCommandEnabled(rf::ID_EDIT_HOTELS));
    EXPECT_TRUE(frame->Dlg().m_fnRunEditHotels);
    frame->Destroy();
    rf::PumpFor(100ms);
}

TEST_F(EditHotelsUi, AnAutomatedRunGeocodesEachHotelAndCloses) {
    // Six demo hotels without their latitude: the run brings it back from the map site.
    rf::test::KeepDemoHotelsWithoutLatitude(service.Database(), 6);
    rf::RecordingView view;
    CRoomfinchDlg dlg(&view);
    rf::test::SetUpDemoAdministrator(dlg);
    dlg.m_bAutomationRun = 1;
    ASSERT_TRUE(dlg.ApplyLocationBody(1, 1.0, service.LocationReply(1)));
    ASSERT_EQ(dlg.HotelMap.GetCount(), 6u);

    // A look at the dialog once it shows its list, before the sweep starts.
    const std::string shot = folder + "edit-hotels.png";
    bool shotTaken = false;
    std::vector<std::string> captionsCut;
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<CEditHotelsDlg*>(w);
            if (!d || !d->IsShown() || shotTaken) continue;
            shotTaken = rf::SaveScreenshot(shot, d);
            if (const char* keep = std::getenv("RF_KEEP_SCREENSHOTS"))
                rf::SaveScreenshot(std::string(keep) + "/edit-hotels.png", d);
            // Every header caption fits its column.
            CCustomListCtrl* list = d->List();
            wxClientDC dc(list->GetGridColLabelWindow());
            dc.SetFont(list->GetLabelFont());
            for (int c = 0; c < list->GetNumberCols(); ++c) {
                const int width = dc.GetTextExtent(list->GetColLabelValue(c)).GetWidth();
                if (width + 8 > list->GetColSize(c)) captionsCut.push_back(list->GetColLabelValue(c).ToStdString());
            }
            EXPECT_EQ(d->Model().m_List.SelectedRow(), -1);  // nothing chosen before the sweep
            EXPECT_EQ(list->GetNumberRows(), 6);
            EXPECT_TRUE(d->Button(rf::edithotels::kGetAllLongLat)->IsEnabled());
        }
    });
    look.StartOnce(1200);

    dlg.m_fnRunEditHotels = RunEditHotelsWindow;
    const auto start = std::chrono::steady_clock::now();
    dlg.OnEditHotels();  // modal until the run has closed it
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);

    EXPECT_TRUE(shotTaken);
    EXPECT_GT(rf::NonBlankFraction(shot), 0.02);
    EXPECT_TRUE(captionsCut.empty()) << captionsCut.front();
    for (const auto& h : service.Database().HotelsOf(1)) {
        const rf::standin::DemoHotel* demo = rf::standin::Demo().Hotel(h.hotel.hotelId);
        ASSERT_NE(demo, nullptr);
        EXPECT_NEAR(h.hotel.latitude, demo->latitude, 1e-6) << h.hotel.name;
        EXPECT_NEAR(dlg.HotelMap.FindByInt("HotelID", h.hotel.hotelId)->GetDouble("Latitude"), demo->latitude, 1e-6);
    }
    EXPECT_EQ(service.Database().Version(), "1.010000");
}

TEST_F(EditHotelsUi, TheAdministratorOpensItFromTheMenuReloadsAndGetsDistances) {
    CMainFrame* frame = rf::test::OpenAsDemoAdministrator(rf::RegisterEditHotelsWindow);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(g_strMapSource, "Yahoo");
    EXPECT_TRUE(frame->IsCommandEnabled(rf::ID_EDIT_HOTELS));

    // The user's steps inside the modal dialog, from a timer.
    int rows = -1;
    bool shownAfterEnter = false;
    std::string distance, location;
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<CEditHotelsDlg*>(w);
            if (!d || !d->IsShown()) continue;
            steps.Stop();
            location = d->LocationChoice()->GetStringSelection().ToStdString();
            LoginPresser::Click(d->Button(rf::edithotels::kReloadLocation));
            rows = d->List()->GetNumberRows();
            LoginPresser::Click(d->Button(rf::edithotels::kGetDistances));
            distance = d->Model().m_List.CellText(0, rf::edithotels::kColDistance);
            // Enter in an edit box does not close the dialog.
            d->Edit(rf::edithotels::kName)->SetFocus();
            wxUIActionSimulator keys;
            keys.Char(WXK_RETURN);
            rf::PumpFor(300ms);
            shownAfterEnter = d->IsShown();
            d->Close();
        }
    });
    steps.Start(200);
    wxCommandEvent menu(wxEVT_MENU, CMainFrame::ToWxId(rf::ID_EDIT_HOTELS));
    frame->GetEventHandler()->ProcessEvent(menu);  // modal until the steps close it

    EXPECT_EQ(location, "Las Vegas, NV");
    EXPECT_EQ(static_cast<std::size_t>(rows), service.Database().HotelsOf(1).size());
    EXPECT_NE(distance, "n/a");
    EXPECT_NE(distance, "");
    EXPECT_TRUE(shownAfterEnter);
    frame->Close(true);
    rf::PumpUntil([&] { return wxTopLevelWindows.empty(); }, 5s);
}

}  // namespace
