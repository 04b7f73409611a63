// The main window's start-up when the login is not completed (Exit on the login window): wx calls
// no OnExit then, so the start-up itself stops the workers, removes the private temporary folder
// and cleans up the HTTP client, in that order.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/evtloop.h>

#include <atomic>
#include <thread>

#include "platform/Threads.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/RoomfinchApp.h"
#include "tests/ui/StandInUiTest.h"

using namespace std::chrono_literals;

namespace {

std::atomic<bool> g_workerEnded{false};
std::atomic<int> g_cleanups{0};
std::atomic<bool> g_workerEndedBeforeCleanup{false};

void RecordNetworkCleanup() {
    ++g_cleanups;
    g_workerEndedBeforeCleanup = g_workerEnded.load();
}

class MainWindowStart : public StandInUiTest {
protected:
    void SetUp() override { StartStandIn({.sites = false}); }
    void TearDown() override {
        CMainFrame::SetLoginRunner({});
        StopStandIn();
    }
    wxGUIEventLoop loop;
    wxEventLoopActivator activeLoop{&loop};
};

}  // namespace

TEST_F(MainWindowStart, ALoginNotCompletedStillEndsTheProcessCleanly) {
    std::string temporaryFolder;
    std::atomic<bool> cancelled{false};
    // The login ends with Exit while a login thread still waits for the service.
    CMainFrame::SetLoginRunner([&](wxWindow*, CRoomfinchDlg& dlg, rf::LoginSession& session) {
        temporaryFolder = dlg.m_strTempFolder;
        rf::WorkerThreads::Instance().Start(
            "login",
            [&] {
                while (!cancelled) std::this_thread::sleep_for(5ms);
                g_workerEnded = true;
            },
            [&] { cancelled = true; });
        session.result = 0;
    });
    std::string folderOfTheRun;
    CMainFrame* frame = StartMainWindow(folderOfTheRun, RecordNetworkCleanup);
    EXPECT_EQ(frame, nullptr);
    ASSERT_FALSE(temporaryFolder.empty());
    EXPECT_NE(::access(temporaryFolder.c_str(), F_OK), 0);  // the private temporary folder is gone
    EXPECT_TRUE(folderOfTheRun.empty());
    EXPECT_TRUE(g_workerEnded);
    EXPECT_EQ(rf::WorkerThreads::Instance().LiveCount(), 0u);
    EXPECT_EQ(g_cleanups, 1);
    EXPECT_TRUE(g_workerEndedBeforeCleanup);
    rf::PumpFor(50ms);  // the frame that ended itself goes
}
