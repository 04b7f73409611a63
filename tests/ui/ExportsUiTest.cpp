// The exports' windows under X: the Saving Results window stays open on Enter and Escape and
// shows its progress; View/Print shows the written grid page in the Surf the Web page.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/gauge.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/NameValue.h"
#include "foundation/ui/PropertySheetCustom.h"
#include "foundation/ui/WebBrowser2.h"
#include "platform/Folders.h"
#include "platform/wx/UiTestSupport.h"
#include "results/ui/SavingResultsDlg.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "shell/results/ui/WWWTab.h"
#include "tests/ui/FrameUiTest.h"
#include "tests/ui/Shots.h"

using namespace std::chrono_literals;

namespace {

// Builds the char-hook event by hand and gives it straight to the window's own handler, so the
// test needs neither focus nor a real keyboard. The handler's answer is dropped; the caller judges
// by the window's state afterwards.
void Press(wxWindow* window, int key) {
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = key;
    e.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(e);
}

TEST(SavingResultsUi, EnterAndEscapeLeaveItOpenAndItShowsItsProgress) {
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(100, 100), wxSize(800, 600));
    main->Show();
    rf::PumpFor(100ms);
    auto* dlg = new CSavingResultsDlg(main, main);
    EXPECT_TRUE(dlg->IsShown());
    const wxRect m = main->GetScreenRect(), d = dlg->GetScreenRect();
    // Centred over the main window, give or take 40 pixels: with the frame at x = 100 and 800
    // wide, a dialog 400 wide belongs at 100 + 200 = 300, and 260 to 340 passes.
    EXPECT_NEAR(m.x + (m.width - d.width) / 2, d.x, 40);
    EXPECT_NEAR(m.y + (m.height - d.height) / 2, d.y, 40);
    dlg->SetRange(0, 4);
    dlg->SetPos(2);
    EXPECT_EQ(4, dlg->Bar()->GetRange());
    EXPECT_EQ(2, dlg->Bar()->GetValue());
    Press(dlg, WXK_ESCAPE);
    Press(dlg, WXK_RETURN);
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dlg->GetEventHandler()->ProcessEvent(cancel);
    // An unforced Close may be vetoed, and false means that it was.
    EXPECT_FALSE(dlg->Close());
    rf::PumpFor(100ms);
    EXPECT_TRUE(dlg->IsShown());
    rf::SaveScreenshot(ShotPath("saving-results.png"), dlg);
    // The text fits the window.
    for (wxWindow* child : dlg->GetChildren()) EXPECT_LE(child->GetBestSize().x, dlg->GetClientSize().x) << child->GetLabel();
    // Destroy does not ask the close handler, which has just refused. The deletion is deferred, so
    // the loop is pumped before the test ends.
    dlg->Destroy();
    main->Destroy();
    rf::PumpFor(50ms);
}

class ExportsUi : public FrameUiTest {
protected:
    // Replaces the base's SetUp, which would start the travel sites too; this test runs no search.
    // The pages are registered before OpenAsGuest builds the frame that shows them.
    void SetUp() override {
        CHotelRatesTab::Register();
        CWWWTab::Register();
        StartStandIn({.sites = false});
        folder = rf::MakePrivateTempFolder();
    }
    void TearDown() override {
        // Null when the main window never came. Otherwise the frame must leave the list of
        // top-level windows before the base stops the service.
        if (frame) {
            frame->Close();
            rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s);
        }
        CMainFrame::RegisterPage(rf::Page::WWW, {});
        rf::MainCommands() = saved;
        rf::RemoveTree(folder);
        FrameUiTest::TearDown();
    }
    // Copied when the fixture is constructed, before SetUp, so TearDown can put back the commands
    // as they were before the frame existed.
    const rf::CommandTable saved = rf::MainCommands();
    CMainFrame* frame = nullptr;
    std::string folder;
};

TEST_F(ExportsUi, ViewPrintShowsThePageInTheSurfPage) {
    frame = OpenAsGuest();
    ASSERT_NE(frame, nullptr);
    CRoomfinchDlg& d = frame->Dlg();
    d.m_strFolder = folder;
    CNameValue* location = d.LocationList.FindByInt("LocationID", d.m_nLocationID);
    ASSERT_NE(location, nullptr);
    // With an empty name, the title check below would accept the bare prefix for any location.
    if (location->Get("Name").empty()) location->Set("Name", "Springfield");
    const std::string title = "Roomfinch Search Results: " + location->Get("Name");
    auto* page = dynamic_cast<CWWWTab*>(frame->PageWindow(rf::Page::WWW));
    ASSERT_NE(page, nullptr);
    d.OnViewPrintResults();
    // The folder is joined without a separator, so it must already end in a slash.
    const std::string url = "file://" + folder + "RoomfinchResults1.html";
    EXPECT_TRUE(rf::PumpUntil([&] { return page->Browser()->LocationURL() == url && !page->Browser()->IsLoading(); }, 15s))
        << page->Browser()->LocationURL();
    // The page itself is shown: its title is the grid page's.
    EXPECT_TRUE(rf::PumpUntil([&] { return page->Browser()->Title().find(title) != std::string::npos; }, 10s))
        << page->Browser()->Title() << " at " << page->Browser()->LocationURL();
    rf::PumpFor(500ms);
    // The command must also bring the page to the front, not just load it.
    EXPECT_EQ(frame->TabSheet()->GetSelection(), frame->GetPageIndex(rf::Page::WWW));
    rf::SaveScreenshot(ShotPath("view-print.png"), frame);
}

}  // namespace
