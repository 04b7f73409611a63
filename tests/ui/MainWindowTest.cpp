// The program's main window against the in-process stand-in: start-up, the window with its
// tabs, a screenshot, and the close sequence.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/evtloop.h>
#include <wx/webview.h>

#include "foundation/ui/PropertySheetCustom.h"
#include "platform/Folders.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/Globals.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/Resources.h"
#include "tools/standin/StandIn.h"

using namespace std::chrono_literals;

namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        rf::InitResourcesOnce();
        folder = rf::MakePrivateTempFolder();
        ::setenv("ROOMFINCH_HOME", folder.c_str(), 1);
        g_strProgramFolder = folder;
        standIn.Handle("*", "/banner.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(
                "<html><body style='margin:0;background:#1d4f91;color:white;font:bold 28px sans-serif'>"
                "<div style='padding:14px'>Roomfinch Pro</div></body></html>",
                "text/html");
        });
        ASSERT_TRUE(standIn.Start()) << standIn.Error();
        g_strMainURL = "http://127.0.0.1:" + std::to_string(standIn.PlainPort()) + "/banner.html";
    }
    void TearDown() override {
        CMainFrame::SetLoginRunner({});
        standIn.Stop();
        rf::RemoveTree(folder);
        ::unsetenv("ROOMFINCH_HOME");
        ResetGlobals();
    }

    std::string folder;
    rf::standin::StandIn standIn;
    // The test program runs no main loop: an active loop lets the pumping dispatch the display's
    // events, so the window is mapped and drawn.
    wxGUIEventLoop loop;
    wxEventLoopActivator activeLoop{&loop};
};

}  // namespace

TEST_F(MainWindow, StartsShowsItsTabsAndClosesThroughTheCloseSequence) {
    // A guest login as the login reply leaves the session.
    CMainFrame::SetLoginRunner([](wxWindow*, CRoomfinchDlg& dlg, rf::LoginSession& s) {
        dlg.UserInfo.ParseAssignments("UserID=0|SessionID=31|DemoUser=TRUE", '|');
        s.result = 1;
    });
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Dlg().OnInitDialog(*frame));
    ASSERT_TRUE(rf::PumpUntil([&] { return frame->IsShown(); }, 3s));
    frame->SetSize(40, 40, 1100, 800);

    // The results page first, then the side-by-side and Surf the Web pages; no flexible search.
    CPropertySheetCustom* sheet = frame->TabSheet();
    ASSERT_EQ(sheet->GetPageCount(), 3u);
    EXPECT_EQ(sheet->GetPageText(0), "Results");
    EXPECT_EQ(sheet->GetPageText(1), "Side-by-Side");
    EXPECT_EQ(sheet->GetPageText(2), "Surf the Web");
    EXPECT_EQ(sheet->GetSelection(), 0);
    EXPECT_EQ(sheet->GetPageToolTip(1), "See the results of your search here");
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
    ASSERT_TRUE(rf::PumpUntil([&] { return !frame->Banner()->IsBusy() && frame->Banner()->GetCurrentURL() != "about:blank"; }, 15s));
    rf::PumpFor(500ms);

    const std::string shot = ::testing::TempDir() + "roomfinch-main-window.png";
    ASSERT_TRUE(rf::SaveScreenshot(shot, frame));
    int w = 0, h = 0;
    const double nonBlank = rf::NonBlankFraction(shot, &w, &h);
    EXPECT_EQ(w, frame->GetSize().GetWidth());
    EXPECT_EQ(h, frame->GetSize().GetHeight());
    EXPECT_GT(nonBlank, 0.05);

    // Closing is refused while sites search; afterwards it runs the close sequence.
    frame->Dlg().m_nOutstandingSites = 1;
    EXPECT_FALSE(frame->Close());
    rf::PumpFor(50ms);
    EXPECT_TRUE(frame->IsShown());
    frame->Dlg().m_nOutstandingSites = 0;
    ::unlink((folder + "Roomfinch.dat").c_str());
    wxWindowID id = frame->GetId();
    (void)id;
    frame->Close();
    ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 3s));
    EXPECT_TRUE(Exists(folder + "Roomfinch.dat"));  // the settings were saved
}

TEST_F(MainWindow, ALoginThatIsNotCompletedEndsTheWindow) {
    CMainFrame::SetLoginRunner([](wxWindow*, CRoomfinchDlg&, rf::LoginSession& s) { s.result = 0; });
    auto* frame = new CMainFrame;
    EXPECT_FALSE(frame->Dlg().OnInitDialog(*frame));
    ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 3s));
    EXPECT_FALSE(Exists(folder + "Roomfinch.dat"));
}
