// SIGTERM closes the running program as File > Exit does, and overrides the refusal while sites
// search; a modal window open at that moment is answered first.
#include "shell/ui/CloseOnSignal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/weakref.h>

#include <ctime>

#include "foundation/HttpClient.h"
#include "platform/wx/UiTestSupport.h"
#include "results/DateDialog.h"
#include "results/ui/DateDialogs.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/StandInUiTest.h"

using namespace std::chrono_literals;

namespace {

class CloseSignal : public StandInUiTest {
protected:
    void SetUp() override {
        rf::HttpClearCookies();
        CHotelRatesTab::Register();
        StartStandIn({.sites = false});
        LoginPresser presser;
        presser.Start();  // a guest
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Dlg().OnInitDialog(*frame));
        presser.Stop();
        ASSERT_TRUE(rf::PumpUntil([&] { return frame && frame->IsShown(); }, 3s));
        ASSERT_TRUE(closer.Start());
        closer.Resume();
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        rf::PumpFor(50ms);
        for (int number : {SIGINT, SIGTERM, SIGHUP}) ::signal(number, SIG_DFL);
        CMainFrame::SetLoginRunner({});
        StopStandIn();
    }
    bool Exists(const std::string& path) const { return ::access(path.c_str(), F_OK) == 0; }

    wxGUIEventLoop loop;
    wxEventLoopActivator activeLoop{&loop};
    wxWeakRef<CMainFrame> frame;
    CCloseOnSignal closer{[this] {
        if (!frame) return false;
        frame->Close(true);
        return true;
    }};
};

}  // namespace

TEST_F(CloseSignal, SigtermClosesTheProgramEvenWhileSitesSearch) {
    const std::string settings = folder + "Roomfinch.dat";
    ::unlink(settings.c_str());
    frame->Dlg().m_nOutstandingSites = 1;  // as while a search runs
    frame->Close();
    rf::PumpFor(100ms);
    ASSERT_TRUE(frame);  // refused
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(rf::PumpUntil([&] { return !frame; }, 5s));
    EXPECT_TRUE(Exists(settings));  // the close sequence ran: the settings were saved
    EXPECT_TRUE(closer.Requested());
}

TEST_F(CloseSignal, ADialogOpenAtTheSignalIsCancelledFirst) {
    int answer = 0;
    bool frameThereAfterTheDialog = false;
    frame->CallAfter([&] {
        wxTheApp->CallAfter([] { ::raise(SIGTERM); });  // while the dialog's own loop runs
        SelectDatesModel dates;
        dates.OnInitDialog(std::time(nullptr));
        CSelectDatesDlg dialog(frame, dates);
        answer = dialog.ShowModal();
        frameThereAfterTheDialog = frame;
    });
    ASSERT_TRUE(rf::PumpUntil([&] { return !frame; }, 5s));
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_TRUE(frameThereAfterTheDialog);  // the main window went only after the dialog had
}

TEST_F(CloseSignal, AMessageBoxOpenAtTheSignalIsAnsweredFirst) {
    rf::MessageAnswer answer = rf::MessageAnswer::Yes;
    bool frameThereAfterTheBox = false;
    frame->CallAfter([&] {
        wxTheApp->CallAfter([] { ::raise(SIGTERM); });  // while the box's own loop runs
        answer = frame->ShowMessage("Go on?", "Long Search", rf::MessageButtons::YesNo, rf::MessageIcon::Question);
        frameThereAfterTheBox = frame;
    });
    ASSERT_TRUE(rf::PumpUntil([&] { return !frame; }, 5s));
    EXPECT_EQ(answer, rf::MessageAnswer::Cancel);
    EXPECT_TRUE(frameThereAfterTheBox);
}
