// The Search Automation window over the guest's main window and the in-process stand-in: the
// command opens it with the criteria disabled, one entry runs to its end, and what it shows fits.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "batch/ui/SearchAutomationDlg.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "tests/platform/TestHelper.h"
#include "tests/ui/FrameUiTest.h"
#include "tests/ui/Shots.h"

using namespace std::chrono_literals;

namespace {

using SearchAutomationUi = FrameUiTest;

void Click(wxWindow* window, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(window->FindWindow(id));
    window->GetEventHandler()->ProcessEvent(e);
}

// Every label and button shows its caption whole; every queue column shows its caption whole.
void ExpectCaptionsFit(CSearchAutomationDlg* wnd) {
    for (wxWindow* child : wnd->GetChildren()) {
        if (!child->IsShown()) continue;
        const bool label = wxDynamicCast(child, wxStaticText) != nullptr;
        const bool button = wxDynamicCast(child, wxButton) != nullptr;
        if (!label && !button) continue;
        wxClientDC dc(child);
        dc.SetFont(child->GetFont());
        const int text = dc.GetTextExtent(wxStripMenuCodes(child->GetLabel())).GetWidth();
        EXPECT_LE(text, child->GetSize().GetWidth()) << child->GetLabel();
    }
    wxListView* queue = wnd->Queue();
    for (int c = 0; c < queue->GetColumnCount(); ++c) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        queue->GetColumn(c, item);
        EXPECT_LE(queue->GetTextExtent(item.GetText()).GetWidth() + 8, queue->GetColumnWidth(c)) << item.GetText();
    }
}

}  // namespace

TEST_F(SearchAutomationUi, TheCommandOpensTheWindowAndOneEntryRuns) {
    CMainFrame* frame = OpenAsGuest();
    ASSERT_NE(frame, nullptr);
    CRoomfinchDlg& dlg = frame->Dlg();
    rf::test::TempFolder folder;
    ASSERT_TRUE(rf::MainCommands().Run(rf::ID_SEARCH_AUTOMATION, dlg, dlg.MenuStateNow()));
    CSearchAutomationDlg* wnd = frame->AutomationWindow();
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(rf::PumpUntil([&] { return wnd->IsShown(); }, 3s));
    EXPECT_EQ(wnd->GetTitle(), "Roomfinch Search Automation");
    ASSERT_NE(dlg.m_pRatesTab, nullptr);
    EXPECT_FALSE(dlg.m_pRatesTab->m_bSearchEnabled);  // the criteria wait for the window
    SearchAutomationModel& model = wnd->Model();
    EXPECT_EQ(dlg.m_pAutomationDlg, &model);
    ASSERT_GE(wnd->Locations()->GetItemCount(), 1);
    EXPECT_FALSE(wnd->Control(rf::automation::kAddSingle)->IsShown());
    EXPECT_FALSE(wnd->Control(rf::automation::kMatchAliases)->IsShown());  // no -editaliases
    EXPECT_FALSE(wnd->Control(rf::automation::kStart)->IsEnabled());

    // The demo city, once, with a web page as its output.
    wnd->Locations()->Select(0);
    EXPECT_TRUE(rf::PumpUntil([&] { return model.m_LocationSelection == std::vector<int>{0}; }, 2s));
    static_cast<wxChoice*>(wnd->Control(rf::automation::kCount))->SetSelection(0);
    Click(wnd, rf::automation::kAdd);
    ASSERT_EQ(wnd->Queue()->GetItemCount(), 1);
    const std::string web = folder.Path() + "automation.html";
    static_cast<wxTextCtrl*>(wnd->Control(rf::automation::kWebEdit))->ChangeValue(web);
    Click(wnd, rf::automation::kStart);
    EXPECT_EQ(wnd->Queue()->GetItemText(0, 5), "running");
    EXPECT_EQ(wnd->Control(rf::automation::kStart)->GetLabel(), "&Stop");
    ASSERT_TRUE(rf::PumpUntil([&] { return wnd->Queue()->GetItemText(0, 5) == "success"; }, 60s));
    EXPECT_TRUE(std::filesystem::exists(web));
    EXPECT_EQ(wnd->Control(rf::automation::kStart)->GetLabel(), "&Start");
    rf::PumpFor(300ms);
    ExpectCaptionsFit(wnd);
    EXPECT_LE(wnd->GetSize().GetWidth(), 1280);  // the whole window on the screen
    const std::string shot = ShotPath("search-automation.png");
    ASSERT_TRUE(rf::SaveScreenshot(shot, wnd));
    EXPECT_GT(rf::NonBlankFraction(shot), 0.05);

    // Exit without saving the queue: the window goes, the criteria come back.
    model.m_bQueueChanged = false;
    Click(wnd, rf::automation::kExit);
    EXPECT_EQ(frame->AutomationWindow(), nullptr);
    EXPECT_EQ(dlg.m_pAutomationDlg, nullptr);
    EXPECT_TRUE(dlg.m_pRatesTab->m_bSearchEnabled);
    rf::PumpFor(100ms);
    frame->Close();
    ASSERT_TRUE(rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s));
}
