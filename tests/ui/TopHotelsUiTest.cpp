// Load Top Hotels against the in-process stand-in: the Travelweb user picks the demo city in the
// Load Top Hotels dialog, the walk fetches its site map and lists Expedia's top hotels while the
// progress window steps; Start prices the rows and Save writes every one of them.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <fstream>

#include "batch/ui/TopHotelsDlg.h"
#include "batch/ui/TravelwebProcessingDlg.h"
#include "foundation/FileUtil.h"
#include "platform/wx/UiTestSupport.h"
#include "results/ui/CustomListCtrl.h"
#include "shell/RoomfinchDlg.h"
#include "shell/batch/ui/TravelwebWindows.h"
#include "shell/ui/MainFrame.h"
#include "tests/ui/DialogActor.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/Shots.h"
#include "tests/ui/StandInUiTest.h"

using namespace std::chrono_literals;
using namespace rf::travelweb;
using namespace rf::tophotels;

namespace {

// A modal dialog blocks the code that opens it, so the flow is driven from inside: Walk sets up
// the session, hooks and timer, then sends the menu event and stays there until the dialog closes.
// A dialog actor fills in the Load Top Hotels dialog, and a timer moves the main dialog on by
// polling its model. Both leave what they saw in Walk's local variables, and most checks run on
// those afterwards. The only difference between the two sites is the index given to Walk.
class TopHotelsUi : public StandInUiTest {
protected:
    void SetUp() override {
        StartStandIn({.sites = true});
        RegisterTravelwebWindows();
    }
    void TearDown() override {
        // The chooser is a lambda that holds Walk's local path by reference, so it must not
        // outlive the test.
        CTravelwebProcessingDlg::FileChooserForTest() = nullptr;
        // The copy was taken when the fixture was constructed, before SetUp registered the
        // windows, so this undoes any change to the command table.
        rf::MainCommands() = saved;
        StopStandIn(false);
    }
    // Null means no visible dialog at this moment; the timer takes that as a reason to wait for
    // its next tick.
    static CTravelwebProcessingDlg* Shown() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CTravelwebProcessingDlg*>(w); d && d->IsShown()) return d;
        return nullptr;
    }
    // A destroyed top-level window can stay in wxWidgets' list until its deletion is carried out,
    // so one already marked for deletion is skipped.
    static CTopHotelsProgressDlg* Progress() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CTopHotelsProgressDlg*>(w); d && d->IsShown() && !d->IsBeingDeleted()) return d;
        return nullptr;
    }
    // Every label of the window fits its control.
    static std::vector<std::string> CutLabels(wxWindow* top) {
        // Only direct children are measured, each in its own font. Text exactly as wide as its
        // control still counts as fitting.
        std::vector<std::string> cut;
        for (wxWindow* w : top->GetChildren()) {
            auto* text = dynamic_cast<wxStaticText*>(w);
            auto* button = dynamic_cast<wxButton*>(w);
            if (!text && !button) continue;
            wxClientDC dc(w);
            dc.SetFont(w->GetFont());
            // The mnemonic ampersand is not drawn, so "&Load" has to be measured as "Load".
            const wxString label = wxControl::RemoveMnemonics(w->GetLabel());
            if (dc.GetTextExtent(label).GetWidth() > w->GetClientSize().GetWidth()) cut.push_back(label.ToStdString());
        }
        return cut;
    }

    void Walk(int site);

    const rf::CommandTable saved = rf::MainCommands();
};

// The walk over the demo city on one site (0 Expedia, 1 Orbitz), its rows priced and saved.
void TopHotelsUi::Walk(int site) {
    auto* frame = new CMainFrame;
    CRoomfinchDlg& dlg = frame->Dlg();
    dlg.UserInfo.SetInt("TravelwebAutomation", 1);
    dlg.UserInfo.SetInt("UserID", 2007);
    const rf::standin::DemoLocation& demo = rf::standin::Demo().location;
    // The demo city goes in the middle, between IDs 900 and 902, because the dialog's rows are
    // picked by position further down: row 1 is the demo city and row 2 is Zanesville.
    for (int i = 0; i < 3; ++i) {
        auto loc = std::make_unique<CNameValue>();
        loc->SetInt("LocationID", i == 1 ? demo.locationId : 900 + i);
        loc->Set("Name", i == 1 ? demo.name : (i == 0 ? "Albuquerque" : "Zanesville"));
        loc->Set("State", i == 1 ? demo.state : "XX");
        loc->Set("Country", demo.country);
        dlg.LocationList.Add(std::move(loc));
    }
    const std::string results = folder + "top hotels.txt";
    CTravelwebProcessingDlg::FileChooserForTest() = [&](const rf::BatchFileChoice&) { return results; };

    // The first three flags are the timer's state: choose, then walk, then price. Each goes from
    // false to true once, and a tick acts only on the first step not yet done.
    bool chosen = false, walked = false, priced = false, closedStays = false;
    std::vector<std::string> cut;
    int steps = 0, range = 0, rows = 0;
    std::string heading, location;
    // Keeps the second site's screenshots from overwriting those of the first.
    const std::string suffix = site == 0 ? "" : "-orbitz";
    const std::string loadShot = ShotPath("load-top-hotels" + suffix + ".png"),
                      progressShot = ShotPath("top-hotels-progress" + suffix + ".png");
    // This has to exist before the menu event is sent, since that call does not return while the
    // dialogs are open.
    DialogActor<CLoadTopHotelsDlg> choose([&](CLoadTopHotelsDlg& d) {
        rf::LoadTopHotelsModel& m = d.Model();
        EXPECT_EQ(d.Count()->GetValue(), "25");
        EXPECT_FALSE(d.Button(kLoad)->IsEnabled());
        // The demo city and Zanesville into the active list; the demo city alone selected.
        d.MasterList()->SelectRow(1);
        d.MasterList()->SelectRow(2, true);
        // The rows were selected from code, so the selection is read explicitly before the button
        // that depends on it is pressed.
        d.ReadSelection();
        LoginPresser::Click(d.Button(kAdd));
        EXPECT_EQ(m.m_Active.RowCount(), 2);
        d.ActiveList()->SelectRow(0);
        d.ReadSelection();
        EXPECT_TRUE(d.Button(kLoad)->IsEnabled());
        // This count comes back in the window title and the progress heading, and it is the upper
        // limit for the listed rows.
        d.Count()->SetValue("5");
        if (site == 1) dynamic_cast<wxRadioButton*>(d.FindWindow(kOrbitz))->SetValue(true);
        // A departure before the arrival moves to the day after it.
        d.Departure()->SetDate(d.Arrival()->GetDate() - wxDateSpan::Days(3));
        // Setting a date from code sends no calendar event, so one is built by hand. With arrival
        // on the 10th, departure is set to the 7th and the handler must move it to the 11th.
        wxCalendarEvent picked(d.Departure(), d.Departure()->GetDate(), wxEVT_CALENDAR_SEL_CHANGED);
        d.Departure()->GetEventHandler()->ProcessEvent(picked);
        EXPECT_EQ(d.Departure()->GetDate().GetDateOnly(), (d.Arrival()->GetDate() + wxDateSpan::Days(1)).GetDateOnly());
        for (const std::string& s : CutLabels(&d)) cut.push_back(s);
        rf::PumpFor(200ms);
        rf::SaveScreenshot(loadShot, &d);
        if (const char* keep = std::getenv("RF_KEEP_SCREENSHOTS"))
            rf::SaveScreenshot(std::string(keep) + "/load-top-hotels" + suffix + ".png", &d);
        // Set before the click, so that a tick arriving once Load is pressed cannot open the
        // dialog a second time.
        chosen = true;
        LoginPresser::Click(d.Button(kLoad));
    });

    wxTimer steps_;
    steps_.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CTravelwebProcessingDlg* d = Shown();
        if (!d) return;
        rf::TravelwebProcessingModel& m = d->Model();
        if (!chosen) {
            if (d->Button(kLoadTopHotels)->IsEnabled() && !m.running) {
                // The progress window is looked at when it steps (the walk is over soon after).
                m.m_fnStepTopHotelProgress = [original = m.m_fnStepTopHotelProgress, &range, &heading, &location, &steps,
                                              &cut, &progressShot, &closedStays, suffix]() {
                    // The real step runs first; otherwise the bar and labels would be read before
                    // they were updated.
                    original();
                    CTopHotelsProgressDlg* p = Progress();
                    if (!p) return;
                    // Gives the window time to paint before it is measured and captured.
                    rf::PumpFor(200ms);
                    range = p->Bar()->GetRange();
                    steps = p->Bar()->GetValue();
                    heading = p->Heading()->GetLabel().ToStdString();
                    location = p->Location()->GetLabel().ToStdString();
                    for (const std::string& s : CutLabels(p)) cut.push_back(s);
                    // Its close box, Enter and Escape do nothing.
                    p->Close();
                    // Being shown is not enough: a window waiting for deletion could still report
                    // it, so both conditions are checked.
                    closedStays = p->IsShown() && !p->IsBeingDeleted();
                    rf::SaveScreenshot(progressShot, p);
                    if (const char* keep = std::getenv("RF_KEEP_SCREENSHOTS"))
                        rf::SaveScreenshot(std::string(keep) + "/top-hotels-progress" + suffix + ".png", p);
                };
                wxCommandEvent press(wxEVT_BUTTON, kLoadTopHotels);
                press.SetEventObject(d->Button(kLoadTopHotels));
                d->Button(kLoadTopHotels)->GetEventHandler()->ProcessEvent(press);  // modal until Load
            }
            return;
        }
        if (!walked) {
            // The walk is over only when both flags are clear; pricing, started below, is waited
            // for through the running flag alone.
            if (m.running || m.topHotelMode) return;
            walked = true;
            // Counted before pricing starts, then compared with the lines saved and the searches
            // made.
            rows = m.m_List.RowCount();
            EXPECT_EQ(m.m_strTitle, "Travelweb Processing: top 5 hotels");
            EXPECT_TRUE(d->Button(kLoadTopHotels)->IsEnabled());
            if (const char* keep = std::getenv("RF_KEEP_SCREENSHOTS"))
                rf::SaveScreenshot(std::string(keep) + "/travelweb-top-hotels" + suffix + ".png", d);
            LoginPresser::Click(d->Button(kStart));
            return;
        }
        // This relies on Start having set the flag by the next tick, or pricing would be taken as
        // finished at once.
        if (m.running) return;
        // Stopped before the clicks, so no further tick can save or close again.
        steps_.Stop();
        priced = true;

        // Saving must come before closing; the chooser set above supplies the path, so no file
        // dialog appears.
        LoginPresser::Click(d->Button(kSave));
        d->Close();
    });
    steps_.Start(200);
    const auto start = std::chrono::steady_clock::now();
    wxCommandEvent menu(wxEVT_MENU, CMainFrame::ToWxId(rf::ID_IMPORT_TRAVELWEB));
    frame->GetEventHandler()->ProcessEvent(menu);  // modal until the steps close it
    // This measures the run after the event has returned. It does not interrupt a dialog that
    // never closes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 90s);

    EXPECT_TRUE(chosen);
    EXPECT_TRUE(walked);
    EXPECT_TRUE(priced);
    // Two cities are active but one is selected, so the bar has a single step and ends full at 1
    // of 1.
    EXPECT_EQ(range, 1);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(closedStays);
    EXPECT_EQ(heading, "Retrieving top 5 hotels from:");
    EXPECT_EQ(location, demo.name);
    // Five is a ceiling, not a promise: the site may list fewer hotels.
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, 5);
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(cut.empty()) << cut.front();
    EXPECT_GT(rf::NonBlankFraction(loadShot), 0.02);
    EXPECT_GT(rf::NonBlankFraction(progressShot), 0.02);
    // The walk's choice stays on the session's locations.
    EXPECT_TRUE(dlg.LocationList.FindByInt("LocationID", demo.locationId)->GetBool("TSelected"));
    // Zanesville was moved to the active list but not selected there, which shows that the two
    // marks are stored separately.
    EXPECT_TRUE(dlg.LocationList.FindByInt("LocationID", 902)->GetBool("TActive"));
    EXPECT_FALSE(dlg.LocationList.FindByInt("LocationID", 902)->GetBool("TSelected"));
    // Every top-hotel row is written, whatever its status.
    const std::string written = ReadFileText(results);
    // Every row ends in a newline, the last one included, so the newline count equals the row
    // count.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), rows);
    EXPECT_EQ(service.CallsOf("rf_getrflmapex.asp").size(), 1u);
    // The rows came from the chosen site's top-hotel search.
    EXPECT_EQ(service.CallsOf(site == 0 ? "rf_getexpediahoteldata.asp" : "rf_getorbitztophoteldata.asp").size(),
              static_cast<std::size_t>(rows));
    frame->Close(true);
    // Windows are deleted from the event loop, so it is pumped until none is left and the next
    // test's search cannot find an old dialog.
    rf::PumpUntil([&] { return wxTopLevelWindows.empty(); }, 5s);
}

TEST_F(TopHotelsUi, TheDemoCitysExpediaTopHotelsLoadPriceAndSave) { Walk(0); }
TEST_F(TopHotelsUi, TheDemoCitysOrbitzTopHotelsLoadPriceAndSave) { Walk(1); }

}  // namespace
