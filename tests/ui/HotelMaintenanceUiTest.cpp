// The Hotel Maintenance dialog against the in-process stand-in: the demo administrator opens it
// from the menu, loads the Travelweb partner's list (matched at once), runs Match All, and the
// service's database holds the partner keys as the hotels' aliases; a look at the window on the
// way.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "maintenance/ui/HotelMaintenanceDlg.h"
#include "platform/wx/UiTestSupport.h"
#include "results/ui/CustomListCtrl.h"
#include "shell/RoomfinchDlg.h"
#include "shell/maintenance/ui/HotelMaintenanceWindow.h"
#include "shell/ui/MainFrame.h"
#include "tests/ui/DemoAdministratorFrame.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/StandInUiTest.h"
#include "tools/standin/Sites.h"

using namespace std::chrono_literals;

namespace {

// Answers every message box Yes (or OK) at once and keeps its text; other dialogs show.
class MessageBoxAnswerer final : public wxModalDialogHook {
public:
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box) return wxID_NONE;
        texts.push_back(box->GetMessage().ToStdString());
        return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_YES : wxID_OK;
    }
    std::vector<std::string> texts;
};

// The header captions of a list that do not fit their columns.
std::vector<std::string> CutCaptions(CCustomListCtrl* list) {
    std::vector<std::string> cut;
    wxClientDC dc(list->GetGridColLabelWindow());
    dc.SetFont(list->GetLabelFont());
    for (int c = 0; c < list->GetNumberCols(); ++c)
        if (dc.GetTextExtent(list->GetColLabelValue(c)).GetWidth() + 8 > list->GetColSize(c))
            cut.push_back(list->GetColLabelValue(c).ToStdString());
    return cut;
}

class HotelMaintenanceUi : public StandInUiTest {
protected:
    void SetUp() override {
        StartStandIn({.sites = true});  // the admin host over TLS, with the stand-in's credential
        g_bEditAliases = 1;
    }
    void TearDown() override {
        rf::MainCommands() = saved;
        StopStandIn();
    }
    const rf::CommandTable saved = rf::MainCommands();
};

TEST_F(HotelMaintenanceUi, TravelwebsListIsMatchedAndTheRestWaitsForTheAdministrator) {
    CMainFrame* frame = rf::test::OpenAsDemoAdministrator(rf::RegisterHotelMaintenanceWindow);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsCommandEnabled(rf::ID_EDIT_HOTEL_ALIASES));
    CRoomfinchDlg& dlg = frame->Dlg();
    if (dlg.HotelMap.GetCount() == 0) {
        ASSERT_TRUE(dlg.ApplyLocationBody(1, 1.0, service.LocationReply(1)));
    }

    MessageBoxAnswerer answers;
    answers.Register();
    int hotels = -1, rowsAfterLoad = -1, rowsLeft = -1;
    std::vector<std::string> labels, left, cut;
    bool shotTaken = false, shownAfterEnter = false;
    const std::string shot = folder + "hotel-maintenance.png";
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<CHotelMaintenanceDlg*>(w);
            if (!d || !d->IsShown()) continue;
            steps.Stop();
            hotels = d->HotelList()->GetNumberRows();
            LoginPresser::Click(d->Button(rf::hotelmaint::kLoadTravelweb));
            rowsAfterLoad = d->Model().m_Rows.RowCount();
            LoginPresser::Click(d->Button(rf::hotelmaint::kMatchAllAliases));
            rowsLeft = d->Model().m_Rows.RowCount();
            for (int r = 0; r < rowsLeft; ++r) left.push_back(d->Model().m_Rows.CellText(r, 0));
            // The first row left and a hotel, so that the alias rows show.
            d->Model().m_Rows.SetSelectedRow(0);
            d->Model().OnAliasSelChanged();
            d->Model().FindByHouseNumber();
            if (d->Model().m_Hotels.SelectedRow() < 0) {
                d->Model().m_Hotels.SetSelectedRow(0);
                d->Model().OnHotelSelChanged();
            }
            rf::PumpFor(300ms);
            for (wxStaticText* l : d->AliasLabels()) labels.push_back(l->GetLabel().ToStdString());
            for (CCustomListCtrl* list : {d->RowList(), d->HotelList()})
                for (const std::string& c : CutCaptions(list)) cut.push_back(c);
            // The partner's key in the "Cost" column fits it too.
            {
                wxClientDC dc(d->RowList()->GetGridWindow());
                dc.SetFont(d->RowList()->GetDefaultCellFont());
                for (int r = 0; r < d->Model().m_Rows.RowCount(); ++r) {
                    const wxString key = d->RowList()->GetCellValue(r, rf::hotelmaint::kColCost);
                    if (dc.GetTextExtent(key).GetWidth() + 8 > d->RowList()->GetColSize(rf::hotelmaint::kColCost))
                        cut.push_back(key.ToStdString());
                }
            }
            shotTaken = rf::SaveScreenshot(shot, d);
            if (const char* keep = std::getenv("RF_KEEP_SCREENSHOTS"))
                rf::SaveScreenshot(std::string(keep) + "/hotel-maintenance.png", d);
            // Enter in an edit box does not close the dialog.
            d->Edit(rf::hotelmaint::kHotelName)->SetFocus();
            wxUIActionSimulator keys;
            keys.Char(WXK_RETURN);
            rf::PumpFor(300ms);
            shownAfterEnter = d->IsShown();
            d->Close();
        }
    });
    steps.Start(200);
    wxCommandEvent menu(wxEVT_MENU, CMainFrame::ToWxId(rf::ID_EDIT_HOTEL_ALIASES));
    frame->GetEventHandler()->ProcessEvent(menu);  // modal until the steps close it
    answers.Unregister();

    EXPECT_EQ(static_cast<std::size_t>(hotels), service.Database().HotelsOf(1).size());
    // Fifteen Travelweb properties: one key the location reply already holds is skipped, and two
    // rows spell one name; the list is matched as it comes.
    EXPECT_GT(rowsAfterLoad, 0);
    EXPECT_LE(rowsLeft, rowsAfterLoad);
    EXPECT_LE(rowsLeft, 5) << testing::PrintToString(left);
    // The hotel the database lacks waits for Create New Hotel.
    EXPECT_NE(std::find(left.begin(), left.end(), "Starlight Bay Inn"), left.end()) << testing::PrintToString(left);
    // The partner sites have alias rows while the dialog runs.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "OrbitzInternal"), labels.end())
        << testing::PrintToString(labels);
    EXPECT_TRUE(shownAfterEnter);
    EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
    EXPECT_TRUE(shotTaken);
    EXPECT_GT(rf::NonBlankFraction(shot), 0.02);
    // The service now holds the partner's keys as the matched hotels' aliases.
    int keys = 0;
    for (const auto& h : service.Database().HotelsOf(1)) {
        auto it = h.aliases.find(27);
        if (it != h.aliases.end() && it->second.find(':') != std::string::npos) ++keys;
    }
    EXPECT_GE(keys, 8);
    // Every question was a Yes; nothing failed.
    for (const std::string& t : answers.texts) EXPECT_EQ(t.find("could not"), std::string::npos) << t;
    frame->Close(true);
    rf::PumpUntil([&] { return wxTopLevelWindows.empty(); }, 5s);
}

}  // namespace
