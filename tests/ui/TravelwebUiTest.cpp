// The Travelweb Processing dialog against the in-process stand-in (the service and the four sites):
// the menu command opens it, a run over a stays file prices every known property on the four
// sites and ends with the cheapest totals yellow; an unattended run writes its results and closes;
// the search options dialog stores its choice.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/timer.h>

#include <cstdio>
#include <ctime>
#include <fstream>

#include "batch/ui/TravelwebProcessingDlg.h"
#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "platform/wx/UiTestSupport.h"
#include "results/ui/CustomListCtrl.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "shell/batch/ui/TravelwebWindows.h"
#include "shell/ui/MainFrame.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/Shots.h"
#include "tests/ui/StandInUiTest.h"

using namespace std::chrono_literals;
using namespace rf::travelweb;

namespace {

// "m/d/yyyy" of a day `days` after the first Monday at least three weeks ahead: weekday nights,
// whose demo prices do not depend on the day the test runs.
std::string StayDay(int days) {
    // Three weeks in seconds, counted from now; the weekday is then read in local time.
    std::time_t t = std::time(nullptr) + 21 * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    // Sunday is 0 in tm_wday, so (8 - weekday) % 7 is the distance to the next Monday: Monday
    // gives 0, Tuesday 6, Sunday 1. Offsets 0 to 3 therefore give Monday to Thursday.
    t += ((8 - tm.tm_wday) % 7) * 86400 + days * 86400;
    // Converting again carries the added days over month and year ends. The month counts from 0
    // and the year from 1900, hence the corrections when printing.
    localtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    return text;
}

// The sample's properties on weekday dates: three the service knows, one it lists without a
// hotel, one it does not list, and one whose check-out does not read.
std::string Stays() {
    const std::string in = StayDay(0), out = StayDay(2);
    // The counts checked in the tests rest on these six lines: three are expected to end with
    // status F, two with H, and the last with neither. Adding or changing a line means updating
    // those counts and the golden file.
    return "HI|10001|" + in + "|" + out + "|2|129.00|289.50\n" +
           "WY|10002|" + in + "|" + StayDay(3) + "|1|99.00|327.75\n" +
           "XX|10017|" + in + "|" + StayDay(1) + "|2|64.00|71.68\n" +
           "MC|10030|" + in + "|" + out + "|2|70.00|156.80\n" +
           "ZZ|99999|" + in + "|" + out + "|2|80.00|179.20\n" +
           "BW|10008|" + in + "|not a date|2|60.00|134.40\n";
}

// Each test opens its dialog through the main frame's menu, which blocks until the dialog has
// closed. Whatever has to act meanwhile, such as a timer, the file chooser or the unattended
// paths, must be in place before that.
class TravelwebUi : public StandInUiTest {
protected:
    void SetUp() override {
        StartStandIn({.sites = true});
        RegisterTravelwebWindows();
        stays = folder + "stays.txt";
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a dialog reads it.
        std::ofstream(stays) << Stays();
    }
    void TearDown() override {
        // The chooser may hold a test's local variables by reference, so it is removed before the
        // next test.
        CTravelwebProcessingDlg::FileChooserForTest() = nullptr;
        rf::MainCommands() = saved;
        StopStandIn(false);
    }
    CMainFrame* NewFrame() {
        auto* frame = new CMainFrame;
        frame->Dlg().UserInfo.SetInt("TravelwebAutomation", 1);
        return frame;
    }
    // The event is processed synchronously, so for a modal dialog this returns only after the
    // dialog has closed.
    static void Menu(CMainFrame* frame, int id) {
        wxCommandEvent menu(wxEVT_MENU, CMainFrame::ToWxId(id));
        frame->GetEventHandler()->ProcessEvent(menu);
    }
    static CTravelwebProcessingDlg* Shown() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CTravelwebProcessingDlg*>(w); d && d->IsShown()) return d;
        return nullptr;
    }

    const rf::CommandTable saved = rf::MainCommands();
    std::string stays;
};

TEST_F(TravelwebUi, TheMenuCommandOpensTheDialogAndARunEndsWithTheCheapestTotalsYellow) {
    CMainFrame* frame = NewFrame();
    ASSERT_TRUE(frame->IsCommandEnabled(rf::ID_IMPORT_TRAVELWEB));
    const std::string results = folder + "results.txt";
    // One chooser answers both questions: a save gets the results path and a load gets the stays
    // file.
    CTravelwebProcessingDlg::FileChooserForTest() = [&](const rf::BatchFileChoice& c) { return c.save ? results : stays; };

    bool opened = false, finished = false, shotTaken = false, shownDuringRun = false;
    int yellow = 0, finishedRows = 0, unknownRows = 0;
    std::vector<std::string> captionsCut;
    const std::string shot = ShotPath("travelweb-processing.png");
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CTravelwebProcessingDlg* d = Shown();
        if (!d) return;
        rf::TravelwebProcessingModel& m = d->Model();
        if (!opened) {
            // Set before the buttons are pressed, so a tick during the load or the start does not
            // repeat this step.
            opened = true;
            EXPECT_EQ(d->StatusText()->GetLabel(), "Waiting for input...");
            EXPECT_TRUE(d->GetPricesBox()->GetValue());
            // Nothing is loaded yet, so there is nothing to start.
            EXPECT_FALSE(d->Button(kStart)->IsEnabled());
            EXPECT_TRUE(d->Button(kLoadTopHotels)->IsEnabled());
            LoginPresser::Click(d->Button(kLoadInput));
            // The line with the unreadable check-out is listed too, which makes six rows.
            EXPECT_EQ(d->List()->GetNumberRows(), 6);
            LoginPresser::Click(d->Button(kStart));
            EXPECT_TRUE(d->Button(kStop)->IsEnabled());
            // Escape and the close box leave it open while the run goes on.
            d->Close();
            shownDuringRun = d->IsShown();
            return;
        }
        if (m.running) return;
        steps.Stop();
        finished = true;
        for (int i = 0; i < m.m_List.RowCount(); ++i) {
            // A list line and a model row may have different positions. ItemData gives the row
            // behind line i, so the status is read from the row and the colour from the line.
            const CNameValue& row = *m.Row(static_cast<int>(m.m_List.ItemData(i)));
            finishedRows += row.Get("Status") == "F";
            unknownRows += row.Get("Status") == "H";
            // Each comparison adds 0 or 1. Ties could colour more than one total in a row, so the
            // test asks only for at least one.
            for (int c : {kColTTotal, kColETotal, kColHTotal}) yellow += m.m_List.Look(i, c).fill == CellFill::Yellow;
        }
        // The dialog is brought to the front and given time to paint before the capture.
        d->Raise();
        rf::PumpFor(300ms);
        shotTaken = rf::SaveScreenshot(shot, d);
        if (const char* keep = std::getenv("RF_KEEP_SCREENSHOTS"))
            rf::SaveScreenshot(std::string(keep) + "/travelweb-processing.png", d);
        // Every header caption fits its column.
        CCustomListCtrl* list = d->List();
        wxClientDC dc(list->GetGridColLabelWindow());
        dc.SetFont(list->GetLabelFont());
        // Eight pixels are allowed for padding: a caption 60 pixels wide needs a column of at
        // least 68.
        for (int c = 0; c < list->GetNumberCols(); ++c)
            if (dc.GetTextExtent(list->GetColLabelValue(c)).GetWidth() + 8 > list->GetColSize(c))
                captionsCut.push_back(list->GetColLabelValue(c).ToStdString());
        // Every price and code fits its cell.
        wxClientDC cells(list->GetGridWindow());
        cells.SetFont(list->GetDefaultCellFont());
        // The inner loop takes every column from the first average to the last total, so it
        // depends on the order of the column constants. Cells get a margin of 4 pixels, and
        // misfits join the same list as the captions.
        for (int r = 0; r < list->GetNumberRows(); ++r)
            for (int c = kColTAverage; c <= kColTravelocityTotal; ++c)
                if (cells.GetTextExtent(list->GetCellValue(r, c)).GetWidth() + 4 > list->GetColSize(c))
                    captionsCut.push_back(list->GetCellValue(r, c).ToStdString());
        EXPECT_EQ(d->StatusText()->GetLabel(), "Finished processing transactions");
        LoginPresser::Click(d->Button(kSave));
        d->Close();
    });
    steps.Start(300);
    const auto start = std::chrono::steady_clock::now();
    Menu(frame, rf::ID_IMPORT_TRAVELWEB);  // modal until the steps close it
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);

    EXPECT_TRUE(opened);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(shownDuringRun);
    EXPECT_EQ(finishedRows, 3);
    EXPECT_EQ(unknownRows, 2);
    EXPECT_GE(yellow, 1);
    EXPECT_TRUE(shotTaken);
    EXPECT_GT(rf::NonBlankFraction(shot), 0.02);
    EXPECT_TRUE(captionsCut.empty()) << captionsCut.front();
    const std::string written = ReadFileText(results);
    // Six rows were loaded but five lines are expected, the same number as the F and H rows
    // together.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 5);
    // Each priced row was reported once.
    EXPECT_EQ(service.CallsOf("rf_travelwebresultswithorbitz.asp").size(), 3u);
    frame->Close(true);
    rf::PumpUntil([&] { return wxTopLevelWindows.empty(); }, 5s);
}

TEST_F(TravelwebUi, AnUnattendedRunWritesItsResultsAndCloses) {
    CMainFrame* frame = NewFrame();
    // No file chooser is set in this test; the two paths reach the dialog through these globals,
    // which must be filled before the menu event.
    g_strTextInput = stays;
    g_strTextOutput = folder + "out.txt";
    { std::ofstream(g_strTextOutput) << "an earlier run\r\n"; }
    const auto start = std::chrono::steady_clock::now();
    Menu(frame, rf::ID_IMPORT_TRAVELWEB);  // modal until the run has closed it
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    std::string written = ReadFileText(folder + "out.txt");
    // The output file existed already, so this shows that the run replaces it instead of
    // appending.
    EXPECT_EQ(written.find("an earlier run"), std::string::npos);
    // The results against the golden file: the stay dates and the search date are the run's own.
    std::string normal;
    for (std::size_t at = 0; at < written.size();) {
        std::size_t end = written.find("\r\n", at);
        // A last line without a line break runs to the end of the text; the step past the break
        // then ends the loop.
        if (end == std::string::npos) end = written.size();
        std::vector<std::string> fields;
        const std::string line = written.substr(at, end - at);
        // Empty fields are kept, so "a||b" gives three fields and the positions used below stay
        // right.
        for (std::size_t from = 0;;) {
            const std::size_t bar = line.find('|', from);
            fields.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        // Only lines long enough to carry the search date are changed. An empty field stays empty,
        // so the golden file still shows which rows were searched.
        if (fields.size() > 14) fields[12] = fields[12].empty() ? "" : "{searched}";
        // A field is replaced only when it equals a stay date completely: the Monday becomes
        // {day0} and the Wednesday {day2}.
        for (std::string& f : fields)
            for (int d : {0, 1, 2, 3})
                if (f == StayDay(d)) f = "{day" + std::to_string(d) + "}";
        // The fields are joined again with a bar before each one but the first, and lines end in a
        // plain newline whatever the run wrote.
        for (std::size_t f = 0; f < fields.size(); ++f) normal += (f ? "|" : "") + fields[f];
        normal += "\n";
        at = end + 2;
    }
    const std::string goldenPath = std::string(RF_FIXTURES_DIR) + "/batch/travelweb-run-results.txt";
    // With this variable set, the golden file is rewritten before it is read, so the comparison
    // then checks the new content against itself. Binary mode keeps the newlines as they are.
    if (std::getenv("RF_UPDATE_GOLDEN")) std::ofstream(goldenPath, std::ios::binary) << normal;
    EXPECT_EQ(normal, ReadFileText(goldenPath));
    frame->Close(true);
    rf::PumpUntil([&] { return wxTopLevelWindows.empty(); }, 5s);
}

TEST_F(TravelwebUi, TheSearchOptionsDialogStoresItsChoiceOnOk) {
    CMainFrame* frame = NewFrame();
    // Only the first option is set, so the dialog must open with the cancel policy ticked and the
    // room type clear.
    frame->Dlg().m_bTravelwebOption1 = 1;
    bool preset = false;
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<CTravelwebSearchOptionsDlg*>(w);
            if (!d || !d->IsShown()) continue;
            // Stopped before the click, so a later tick cannot tick the box or press the button
            // again.
            steps.Stop();
            auto* policy = dynamic_cast<wxCheckBox*>(d->FindWindow(rf::TravelwebSearchOptionsModel::IDC_CANCEL_POLICY));
            auto* room = dynamic_cast<wxCheckBox*>(d->FindWindow(rf::TravelwebSearchOptionsModel::IDC_ROOM_TYPE));
            // The cast gives null both for a missing control and for one of another type, so this
            // covers either case.
            ASSERT_TRUE(policy && room);
            preset = policy->GetValue() && !room->GetValue();
            room->SetValue(true);
            rf::SaveScreenshot(ShotPath("travelweb-search-options.png"), d);
            LoginPresser::Click(d->FindWindow(1));
        }
    });
    steps.Start(200);
    Menu(frame, rf::ID_TRAVELWEB_OPTIONS);
    EXPECT_TRUE(preset);
    // The first option was left alone and must survive; the second must have taken the new tick.
    EXPECT_EQ(frame->Dlg().m_bTravelwebOption1, 1);
    EXPECT_EQ(frame->Dlg().m_bTravelwebOption2, 1);
    frame->Close(true);
    rf::PumpUntil([&] { return wxTopLevelWindows.empty(); }, 5s);
}

}  // namespace
