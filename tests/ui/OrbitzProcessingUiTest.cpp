// The Orbitz Processing dialog against the in-process stand-in: the Orbitz user's menu command opens
// it, a stays file runs to its end with the four sites' prices, and the cheapest cell is yellow.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <fstream>

#include "batch/ui/OrbitzProcessingDlg.h"
#include "foundation/Globals.h"
#include "platform/wx/UiTestSupport.h"
#include "results/ui/CustomListCtrl.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/Shots.h"
#include "tests/ui/StandInUiTest.h"

using namespace std::chrono_literals;
using namespace rf::orbitz;

namespace {

// Opens the Orbitz processing dialog and checks that a run finishes and that captions and cell
// texts fit their space. The first test goes through the main frame's menu command, which blocks
// while the modal dialog is up, so a timer handler drives the dialog and stores its findings in
// locals that are checked once the command returns. The second builds the dialog directly on its
// own model with a global switch set and compares control sizes. The command table and the globals
// are shared by the whole process, so they are put back afterwards.
class OrbitzProcessingUi : public StandInUiTest {
protected:
    void SetUp() override { StartStandIn({.sites = true}); }
    void TearDown() override {
        rf::MainCommands() = saved;
        StopStandIn();
    }
    // Copied when the fixture is constructed, before the test body registers its window, so
    // TearDown can put the table back as it was.
    const rf::CommandTable saved = rf::MainCommands();
};

TEST_F(OrbitzProcessingUi, TheOrbitzUsersCommandOpensTheDialogAndARunEndsWithAYellowCell) {
    const std::string stays = folder + "/stays.txt";
    // The temporary stream closes at the end of this statement, so the rows are written out before
    // the dialog reads the file.
    std::ofstream(stays, std::ios::binary) << "HI\t58093\t03/14/2030\t1\t2\nMC\t1234\t03/14/2030\t1\t3\n"
                                              "XX\t4040\t03/14/2030\t1\t2\n";
    rf::RegisterOrbitzProcessingWindow();
    auto* frame = new CMainFrame;
    EXPECT_FALSE(frame->IsCommandEnabled(rf::ID_IMPORT_ORBITZ));
    frame->Dlg().UserInfo.SetInt("OrbitzUser", 1);
    EXPECT_TRUE(frame->IsCommandEnabled(rf::ID_IMPORT_ORBITZ));

    bool opened = false, ended = false, shot = false, closedWhileRunning = false;
    std::vector<std::string> cut;
    std::vector<std::string> status;
    bool yellow = false;
    std::string title;
    wxTimer steps;
    // A failed ASSERT in here would leave only the lambda, skip the Close at its end and keep the
    // menu command blocked, so results go to the captured locals instead.
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<COrbitzProcessingDlg*>(w);
            if (!d || !d->IsShown()) continue;
            // The pumps below dispatch events, timer ticks included, so a timer still running
            // would enter this handler again in the middle of its work.
            steps.Stop();
            opened = true;
            rf::OrbitzProcessingModel& m = d->Model();
            m.ReadOrbitzInputFile(stays, false);
            title = d->GetTitle().ToStdString();
            LoginPresser::Click(static_cast<wxButton*>(d->Control(kStart)));
            d->Close();  // refused while the run goes on
            rf::PumpFor(100ms);
            closedWhileRunning = d->IsShown();
            ended = rf::PumpUntil([&] { return !m.running; }, 30s);
            rf::PumpFor(300ms);
            for (int item = 0; item < m.m_List.RowCount(); ++item) {
                status.push_back(m.m_List.CellText(item, kColStatus));
                for (int c = kColOrbitz; c <= kColGDS; ++c)
                    if (m.m_List.Look(item, c).fill == CellFill::Yellow) yellow = true;
            }
            // Every header caption fits its column; every button its caption.
            CCustomListCtrl* list = d->List();
            wxClientDC dc(list->GetGridColLabelWindow());
            dc.SetFont(list->GetLabelFont());
            // Eight pixels are kept as a margin: a 60-pixel caption needs a column of at least 68,
            // and at 67 it is listed in cut.
            for (int c = 0; c < list->GetNumberCols(); ++c)
                if (dc.GetTextExtent(list->GetColLabelValue(c)).GetWidth() + 8 > list->GetColSize(c))
                    cut.push_back(list->GetColLabelValue(c).ToStdString());
            // Dates and prices fit their cells.
            dc.SetFont(list->GetDefaultCellFont());
            for (int item = 0; item < m.m_List.RowCount(); ++item)
                for (int c = kColCheckin; c <= kColGDS; ++c) {
                    const wxString text = m.m_List.CellText(item, c);
                    if (dc.GetTextExtent(text).GetWidth() + 8 > list->GetColSize(c)) cut.push_back(text.ToStdString());
                }
            for (int id : {kFile, kOmh, kProps, kSave, kStart, kStop}) {
                auto* b = static_cast<wxButton*>(d->Control(id));
                if (b->GetBestSize().GetWidth() > b->GetSize().GetWidth()) cut.push_back(b->GetLabel().ToStdString());
            }
            auto* statusLine = static_cast<wxStaticText*>(d->Control(kStatusLine));
            if (statusLine->GetBestSize().GetWidth() > statusLine->GetSize().GetWidth())
                cut.push_back(statusLine->GetLabel().ToStdString());
            const std::string path = ShotPath("orbitz-processing.png");
            shot = rf::SaveScreenshot(path, d);
            if (const char* keep = std::getenv("RF_KEEP_SCREENSHOTS"))
                rf::SaveScreenshot(std::string(keep) + "/orbitz-processing.png", d);
            EXPECT_GT(rf::NonBlankFraction(path), 0.02);
            d->Close();
        }
    });
    // The timer repeats because a tick can come before the dialog is shown; such a tick finds no
    // match and changes nothing.
    steps.Start(200);
    wxCommandEvent menu(wxEVT_MENU, CMainFrame::ToWxId(rf::ID_IMPORT_ORBITZ));
    frame->GetEventHandler()->ProcessEvent(menu);  // modal until the steps close it

    EXPECT_TRUE(opened);
    EXPECT_EQ(title, "Orbitz Processing: " + stays);
    EXPECT_TRUE(closedWhileRunning);
    EXPECT_TRUE(ended);
    // One status per grid row: the HI and MC stays end as F, the XX stay as H.
    EXPECT_EQ(status, (std::vector<std::string>{"F", "F", "H"}));
    EXPECT_TRUE(yellow);
    EXPECT_TRUE(shot);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(cut.empty()) << cut.front();
    frame->Close(true);
    // wxWidgets deletes a closed top-level window later, from the event loop, so events are pumped
    // until none is left over for the next test.
    rf::PumpUntil([&] { return wxTopLevelWindows.empty(); }, 5s);
}

}  // namespace

namespace {

TEST(OrbitzProcessingWindow, TheBatchRowShowsUnderTheLoadNextSwitchAndEveryControlFitsItsText) {
    ResetGlobals();
    g_bLoadNextOMH = 1;
    CNameValue user;
    CNameValueList locations;
    rf::OrbitzProcessingSession session;
    // The session holds plain pointers, so both objects are declared before the model and outlive
    // it.
    session.userInfo = &user;
    session.locationList = &locations;
    rf::OrbitzProcessingModel model(std::move(session));
    model.outputPath = "/tmp/orbitz-results.txt";
    auto* dlg = new COrbitzProcessingDlg(nullptr, model);
    dlg->Show();
    rf::PumpFor(300ms);
    std::vector<std::string> cut;
    for (int id : {kNextOmh, kNextTravelweb, kCloseWhenDone, kStartAnother, kOutputLabel, kElapsedText, kIdleText,
                   kLegend, kStatusLine}) {
        wxWindow* w = dlg->Control(id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_TRUE(w->IsShown()) << id;
        if (w->GetBestSize().GetWidth() > w->GetSize().GetWidth()) cut.push_back(w->GetLabel().ToStdString());
    }
    EXPECT_EQ(static_cast<wxTextCtrl*>(dlg->Control(kOutputEdit))->GetValue(), "/tmp/orbitz-results.txt");
    const std::string path = ShotPath("orbitz-processing-batch-row.png");
    EXPECT_TRUE(rf::SaveScreenshot(path, dlg));
    EXPECT_TRUE(cut.empty()) << cut.front();
    dlg->Destroy();
    // Destroy on a top-level window only queues the deletion; pumping lets it happen while the
    // model given to the dialog is still alive.
    rf::PumpFor(100ms);
    ResetGlobals();
}

}  // namespace
