// The Orbitz feeds' dialogs under Xvfb: the Orbitz Processing dialog's &OMH opens Load Orbitz OMH
// Properties over it and the stand-in's list fills the rows; Load Hotels refills its codes by the
// radio and builds the code text; Orbitz Search Options stores its choice on Ok. Each control fits
// its text on the running font.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "batch/ui/OrbitzProcessingDlg.h"
#include "foundation/Globals.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/CommandTable.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/batch/ui/OrbitzWindows.h"
#include "shell/ui/MainFrame.h"
#include "tests/ui/DialogActor.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/Shots.h"
#include "tests/ui/StandInUiTest.h"

using namespace std::chrono_literals;
using namespace rf::orbitz;

namespace {

// The texts of the dialog's controls that their size cuts.
std::vector<std::string> CutTexts(wxWindow* dlg) {
    // Looks at the direct children only and skips hidden ones, whose size does not matter to the
    // user.
    std::vector<std::string> cut;
    for (wxWindow* w : dlg->GetChildren()) {
        if (!w->IsShown()) continue;
        // (A button with a drawn face has no label: its face is drawn to its size.)
        const bool labelled = dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxCheckBox*>(w) ||
                              dynamic_cast<wxRadioButton*>(w) || (dynamic_cast<wxButton*>(w) && !w->GetLabel().empty());
        // Only widths are compared. A static text 'Date' that needs 80 but has 75 is listed as
        // "wxStaticText 'Date' 80>75", so a failed test names the control and the shortage.
        if (labelled && w->GetBestSize().GetWidth() > w->GetSize().GetWidth())
            cut.push_back(wxString(w->GetClassInfo()->GetClassName()).ToStdString() + " '" + w->GetLabel().ToStdString() + "' " +
                          std::to_string(w->GetBestSize().GetWidth()) + ">" + std::to_string(w->GetSize().GetWidth()));
    }
    return cut;
}

// Fixture for the dialogs opened from the main menu or run on a model. It registers the Orbitz
// windows for each test and afterwards restores the process's command table.
class OrbitzFeedsUi : public StandInUiTest {
protected:
    void SetUp() override {
        StartStandIn({.sites = true});
        rf::RegisterOrbitzProcessingWindow();
        RegisterOrbitzWindows();
    }
    void TearDown() override {
        // The hook is shared by all model dialogs and may refer to locals of a test that has
        // ended, so it is removed here.
        CModelDialog::SetMessageHook({});
        rf::MainCommands() = saved;
        StopStandIn();
    }
    // Sends the menu command straight to the frame. When the command opens a modal dialog, this
    // returns only after that dialog has closed, so the test has to arrange its actions
    // beforehand.
    static void Menu(CMainFrame* frame, int id) {
        wxCommandEvent menu(wxEVT_MENU, CMainFrame::ToWxId(id));
        frame->GetEventHandler()->ProcessEvent(menu);
    }
    // Copied when the fixture is constructed, which is before SetUp registers anything.
    const rf::CommandTable saved = rf::MainCommands();
};

TEST_F(OrbitzFeedsUi, OmhOpensItsDialogOverTheProcessingDialogAndTheListFillsTheRows) {
    auto* frame = new CMainFrame;
    frame->Dlg().UserInfo.SetInt("OrbitzUser", 1);
    std::vector<std::string> messages;
    CModelDialog::SetMessageHook([&](const std::string& text, const std::string&) { messages.push_back(text); });
    // Set inside the callbacks while the dialogs are open and checked once the menu command has
    // returned.
    bool acted = false, overProcessing = false, rowsCame = false;
    std::vector<std::string> cut, properties;
    wxTimer steps;
    // Runs from the dialog's own event loop, every 200 ms, until the processing dialog is found on
    // screen.
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<COrbitzProcessingDlg*>(w);
            if (!d || !d->IsShown()) continue;
            // Stopped before anything else, because the steps below pump events and another tick
            // would start them a second time.
            steps.Stop();
            // The actor has to be in place before the click below opens the dialog it works on,
            // and it lives until this block ends.
            DialogActor<CLoadOrbitzOMHDlg> omh([&](CLoadOrbitzOMHDlg& o) {
                acted = true;
                overProcessing = o.GetParent() == d;
                auto* calendar = dynamic_cast<wxCalendarCtrl*>(o.FindWindow(rf::LoadOrbitzOmhModel::IDC_CALENDAR));
                ASSERT_NE(calendar, nullptr);
                auto* searches = dynamic_cast<wxTextCtrl*>(o.FindWindow(rf::LoadOrbitzOmhModel::IDC_SEARCHES));
                auto* length = dynamic_cast<wxTextCtrl*>(o.FindWindow(rf::LoadOrbitzOmhModel::IDC_LENGTH));
                ASSERT_TRUE(searches && length);
                // One above the limit of 120. ChangeValue sets the text without sending a text
                // event.
                searches->ChangeValue("121");  // out of range: the message, and the dialog stays
                LoginPresser::Click(o.FindWindow(1));
                rf::PumpFor(50ms);
                searches->ChangeValue("2");
                length->ChangeValue("3");
                // Gathered before the second Ok, while the dialog and its controls still exist.
                cut = CutTexts(&o);
                EXPECT_TRUE(rf::SaveScreenshot(ShotPath("load-orbitz-omh.png"), &o));
                LoginPresser::Click(o.FindWindow(1));
            });
            LoginPresser::Click(static_cast<wxButton*>(d->Control(kOmh)));
            rf::OrbitzProcessingModel& m = d->Model();
            // Rows alone do not end the wait: the model must also have enabled OMH again.
            rowsCame = rf::PumpUntil([&] { return m.m_List.RowCount() > 0 && m.m_bOmhEnabled; }, 10s);
            // The ids are copied now, because the dialog is closed a few lines further on.
            for (int item = 0; item < m.m_List.RowCount(); ++item) properties.push_back(m.m_List.CellText(item, kColPropertyID));
            EXPECT_EQ(d->GetTitle(), "Orbitz Processing: OMH Properties");
            EXPECT_TRUE(d->Control(kStart)->IsEnabled());
            EXPECT_TRUE(rf::SaveScreenshot(ShotPath("orbitz-processing-omh.png"), d));
            // Ends the dialog's loop, which lets the menu command below return.
            d->Close();
        }
    });
    steps.Start(200);
    Menu(frame, rf::ID_IMPORT_ORBITZ);
    EXPECT_TRUE(acted);
    EXPECT_TRUE(overProcessing);
    // Exactly one message: 121 was refused, and the second Ok with 2 went through.
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter an integer between 1 and 120."});
    EXPECT_TRUE(rowsCame);
    // The three ids come twice, six rows in all, with 2 entered as the number of searches.
    EXPECT_EQ(properties, (std::vector<std::string>{"58093", "1234", "4040", "58093", "1234", "4040"}));
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(cut.empty()) << cut.front();
    // A forced close cannot be refused; the pump then waits until the top-level windows are really
    // gone.
    frame->Close(true);
    rf::PumpUntil([&] { return wxTopLevelWindows.empty(); }, 5s);
}

TEST_F(OrbitzFeedsUi, LoadHotelsRefillsItsCodesByTheRadioAndBuildsTheCodeText) {
    CNameValue user;
    user.Set("OrbitzOMHChainCodes", "HI,MC");
    user.Set("OrbitzTravelwebChainCodes", "SI,HY");
    rf::LoadHotelsModel model;
    // The model keeps a pointer to user, so user has to outlive it, and it is set before
    // OnInitDialog so that the chain codes can be read from it.
    model.userInfo = &user;
    model.OnInitDialog(CTime::GetCurrentTime());
    std::vector<std::string> omhCodes, travelwebCodes, cut;
    DialogActor<CLoadHotelsDlg> actor([&](CLoadHotelsDlg& d) {
        using M = rf::LoadHotelsModel;
        auto* list = dynamic_cast<wxListBox*>(d.FindWindow(M::IDC_CHAIN_CODES));
        auto* travelweb = dynamic_cast<wxRadioButton*>(d.FindWindow(M::IDC_TRAVELWEB));
        ASSERT_TRUE(list && travelweb);
        // Read before any radio is touched, so these are the codes the dialog opens with.
        for (unsigned i = 0; i < list->GetCount(); ++i) omhCodes.push_back(list->GetString(i).ToStdString());
        travelweb->SetValue(true);
        // SetValue changes the radio without an event, so the click that makes the dialog refill
        // its list is sent by hand.
        wxCommandEvent click(wxEVT_RADIOBUTTON, M::IDC_TRAVELWEB);
        click.SetEventObject(travelweb);
        travelweb->GetEventHandler()->ProcessEvent(click);
        for (unsigned i = 0; i < list->GetCount(); ++i) travelwebCodes.push_back(list->GetString(i).ToStdString());
        list->SetSelection(0);
        // Adds to the first selection instead of replacing it: both codes end up in the model's
        // text.
        list->SetSelection(1);
        static_cast<wxTextCtrl*>(d.FindWindow(M::IDC_KEYWORD2))->ChangeValue("Bay Inn");
        cut = CutTexts(&d);
        EXPECT_TRUE(rf::SaveScreenshot(ShotPath("load-hotels.png"), &d));
        LoginPresser::Click(d.FindWindow(1));
    });
    // Blocks until the actor presses the button with id 1, and that id comes back as the result.
    EXPECT_EQ(rf::RunDialog(model), 1);
    EXPECT_EQ(omhCodes, (std::vector<std::string>{"HI", "MC"}));
    EXPECT_EQ(travelwebCodes, (std::vector<std::string>{"SI", "HY"}));
    EXPECT_EQ(model.properties, 1);
    // Each selected code is quoted and joined by commas in list order: SI and HY give 'SI','HY'.
    EXPECT_EQ(model.chainCodeText, "'SI','HY'");
    // The second keyword field lands at index 1, as the array counts from 0.
    EXPECT_EQ(model.keywords[1], "Bay Inn");
    EXPECT_TRUE(cut.empty()) << cut.front();
}

TEST_F(OrbitzFeedsUi, TheSearchOptionsDialogStoresItsChoiceOnOk) {
    auto* frame = new CMainFrame;
    frame->Dlg().UserInfo.SetInt("OrbitzUser", 1);
    // The starting depth, host and tax setting all differ from what the actor enters, so each
    // check after Ok proves that a value was stored.
    frame->Dlg().m_nOrbitzDepth = 0;
    frame->Dlg().m_strOrbitzHost = "www.orbitz.test";
    g_bTaxIncluded = 1;
    bool preset = false;
    std::vector<std::string> cut;
    DialogActor<COrbitzSearchOptionsDlg> actor([&](COrbitzSearchOptionsDlg& d) {
        using M = rf::OrbitzSearchOptionsModel;
        auto* summary = dynamic_cast<wxRadioButton*>(d.FindWindow(M::IDC_SUMMARY_PAGES));
        auto* detail = dynamic_cast<wxRadioButton*>(d.FindWindow(M::IDC_DETAIL_PAGES));
        auto* server = dynamic_cast<wxTextCtrl*>(d.FindWindow(M::IDC_SERVER));
        auto* taxes = dynamic_cast<wxCheckBox*>(d.FindWindow(M::IDC_TAXES));
        ASSERT_TRUE(summary && detail && server && taxes);
        // Read before the actor changes anything, so it shows that depth 0, the host and the tax
        // setting reached the controls.
        preset = summary->GetValue() && server->GetValue() == "www.orbitz.test" && taxes->GetValue();
        detail->SetValue(true);
        server->ChangeValue("rates.orbitz.test");
        taxes->SetValue(false);
        cut = CutTexts(&d);
        EXPECT_TRUE(rf::SaveScreenshot(ShotPath("orbitz-search-options.png"), &d));
        LoginPresser::Click(d.FindWindow(1));
    });
    Menu(frame, rf::ID_ORBITZ_OPTIONS);
    // Shows that the dialog really opened and the actor ran; the checks below depend on it.
    EXPECT_TRUE(actor.Done());
    EXPECT_TRUE(preset);
    // The detail radio stands for depth 1, the summary radio for 0.
    EXPECT_EQ(frame->Dlg().m_nOrbitzDepth, 1);
    EXPECT_EQ(frame->Dlg().m_strOrbitzHost, "rates.orbitz.test");
    EXPECT_EQ(g_bTaxIncluded, 0);
    EXPECT_TRUE(cut.empty()) << cut.front();
    // The tax setting is a global of the process, so it gets back the value this test gave it at
    // the start.
    g_bTaxIncluded = 1;
    frame->Close(true);
    rf::PumpUntil([&] { return wxTopLevelWindows.empty(); }, 5s);
}

}  // namespace
