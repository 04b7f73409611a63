// The program's main window against the in-process stand-in: start-up, the window with its
// tabs, a screenshot, and the close sequence.
#include <gtest/gtest.h>

#include "tests/ui/StandInUiTest.h"
#include <unistd.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/webview.h>

#include "foundation/ui/PropertySheetCustom.h"
#include "foundation/ui/WebBrowser2.h"
#include "platform/Folders.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "tests/ui/Shots.h"
#include "foundation/Globals.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/Resources.h"
#include "foundation/ConfFile.h"
#include "platform/Threads.h"
#include "foundation/ImplementationSettings.h"
#include "shell/ui/LoginDlg.h"
#include "tests/ui/LoginPresser.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

using namespace std::chrono_literals;

namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class MainWindow : public StandInUiTest {
protected:
    void SetUp() override { StartStandIn({}); }
    void TearDown() override {
        CMainFrame::SetLoginRunner({});
        StopStandIn();
    }

    LoginPresser presser;
    // The test program runs no main loop: an active loop lets the pumping dispatch the display's
    // events, so the window is mapped and drawn.
    wxGUIEventLoop loop;
    wxEventLoopActivator activeLoop{&loop};
};

}  // namespace

TEST_F(MainWindow, StartsShowsItsTabsAndClosesThroughTheCloseSequence) {
    presser.Start();  // LogIn with empty fields: a guest
    CHotelRatesTab::Register();  // the program's own pages, as its start-up registers them
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Dlg().OnInitDialog(*frame));
    presser.Stop();
    EXPECT_TRUE(presser.Pressed());
    EXPECT_TRUE(frame->Dlg().UserInfo.GetBool("DemoUser") || frame->Dlg().UserInfo.GetInt("DemoUser") != 0);
    EXPECT_GT(frame->Dlg().UserInfo.GetInt("SessionID"), 0);
    EXPECT_FALSE(frame->Dlg().TravelSites.IsEmpty());
    ASSERT_TRUE(rf::PumpUntil([&] { return frame->IsShown(); }, 3s));
    frame->SetSize(40, 40, 1100, 800);

    // Pages this test does not register (the results page, Surf the Web) are left out, so
    // the side-by-side page comes first; no flexible search for a guest.
    CPropertySheetCustom* sheet = frame->TabSheet();
    ASSERT_EQ(sheet->GetPageCount(), 1u);
    EXPECT_EQ(sheet->GetPageText(0), "Side-by-Side");
    EXPECT_EQ(sheet->GetSelection(), 0);
    EXPECT_EQ(frame->Dlg().m_bResultsView, 0);
    EXPECT_EQ(sheet->GetPageToolTip(0), "See the results of your search here");
    // The guest cannot change a password; commands without their own window stay disabled.
    frame->RefreshMenuState();
    EXPECT_FALSE(frame->IsCommandEnabled(rf::ID_CHANGE_PASSWORD));
    EXPECT_TRUE(frame->IsCommandEnabled(rf::ID_EXIT));
    EXPECT_FALSE(frame->IsCommandEnabled(rf::ID_EXPORT_WEB_PAGE));
    EXPECT_EQ(frame->StatusText(), "Roomfinch Pro v2.75");

    // The layout of the running window, and the banner's page from the stand-in.
    ASSERT_TRUE(rf::PumpUntil(
        [&] {
            const wxSize c = frame->ClientPanel()->GetClientSize();
            return sheet->GetRect() == wxRect(0, 126, c.GetWidth(), c.GetHeight() - 151);
        },
        3s));
    ASSERT_TRUE(rf::PumpUntil([&] { return !frame->Banner()->IsBusy() && frame->Banner()->LocationURL() != "about:blank"; }, 15s));
    rf::PumpFor(500ms);

    const std::string shot = ShotPath("main-window.png");
    ASSERT_TRUE(rf::SaveScreenshot(shot, frame));
    int w = 0, h = 0;
    const double nonBlank = rf::NonBlankFraction(shot, &w, &h);
    EXPECT_EQ(w, frame->GetSize().GetWidth());
    EXPECT_EQ(h, frame->GetSize().GetHeight());
    EXPECT_GT(nonBlank, 0.05);

    // The banner came from the stand-in's loopback address that the login reply gave.
    EXPECT_NE(frame->Banner()->LocationURL().find("127.0.0.1"), std::string::npos) << frame->Banner()->LocationURL();

    // Closing is refused while sites search; afterwards it runs the close sequence.
    frame->Dlg().m_nOutstandingSites = 1;
    EXPECT_FALSE(frame->Close());
    rf::PumpFor(50ms);
    EXPECT_TRUE(frame->IsShown());
    frame->Dlg().m_nOutstandingSites = 0;
    ::unlink((folder + "Roomfinch.dat").c_str());
    frame->Close();
    ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 3s));
    EXPECT_TRUE(Exists(folder + "Roomfinch.dat"));  // the settings were saved
}

TEST_F(MainWindow, ALoginThatIsNotCompletedEndsTheWindow) {
    // The user presses Exit in the login window.
    presser.Start(&LoginPresser::Exit);
    auto* frame = new CMainFrame;
    EXPECT_FALSE(frame->Dlg().OnInitDialog(*frame));
    presser.Stop();
    EXPECT_TRUE(presser.Pressed());
    ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 3s));
    EXPECT_FALSE(Exists(folder + "Roomfinch.dat"));
}
