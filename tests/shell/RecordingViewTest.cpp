/*
 * Exercises the test doubles that let dialog code run without a window or real time: a scheduler
 * whose clock moves in Advance, and a view that records calls in order and keeps just enough page
 * state to answer queries. The scheduler tests install a handler and timers first and then advance
 * the clock. The view test makes calls, queues an answer for a message box, and reads the recorded
 * fields afterwards.
 */
#include <gtest/gtest.h>

#include "shell/RecordingView.h"

namespace {

TEST(ManualScheduler, FiresRepeatingTimersInTimeOrderOnlyWhenTheClockMoves) {
    rf::ManualScheduler s(1000);
    std::vector<std::pair<int, std::int64_t>> fired;
    s.SetHandler([&](int id) { fired.push_back({id, s.NowMs()}); });
    EXPECT_EQ(s.SetTimer(rf::kSearchLogTimer, rf::kSearchLogPeriodMs), rf::kSearchLogTimer);
    EXPECT_EQ(s.SetTimer(rf::kCendantIdleTimer, rf::kCendantIdlePeriodMs), rf::kCendantIdleTimer);
    EXPECT_TRUE(fired.empty());
    s.Advance(15000);
    ASSERT_EQ(fired.size(), 16u);  // fifteen idle ticks, then the retry at 15 s (set first, so first at a tie)
    // The clock starts at 1000, so the first idle tick (timer 12, period 1000) falls at 2000. The
    // ticks from 2000 to 15000 fill indexes 0 to 13. At 16000 both timers are due, and timer 5
    // takes index 14.
    EXPECT_EQ(fired[0], std::make_pair(12, std::int64_t{2000}));
    EXPECT_EQ(fired[14], std::make_pair(5, std::int64_t{16000}));
    EXPECT_EQ(fired[15], std::make_pair(12, std::int64_t{16000}));
    EXPECT_EQ(s.NowMs(), 16000);
    EXPECT_EQ(s.FiredCount(rf::kCendantIdleTimer), 15);
}

TEST(ManualScheduler, HandlerMayKillAndRestartTimers) {
    rf::ManualScheduler s(0);
    int retries = 0;
    s.SetHandler([&](int id) {
        // The second retry, at 30000, kills the timer from inside its own handler, so the
        // remaining 70000 ms of the advance bring no third one.
        if (id == rf::kSearchLogTimer && ++retries == 2) s.KillTimer(id);
        if (id == rf::kMapStartupTimer) s.KillTimer(id);
    });
    s.SetTimer(rf::kSearchLogTimer, rf::kSearchLogPeriodMs);
    s.SetTimer(rf::kMapStartupTimer, rf::kMapStartupPeriodMs);
    s.Advance(100000);
    EXPECT_EQ(retries, 2);
    EXPECT_EQ(s.FiredCount(rf::kMapStartupTimer), 1);
    EXPECT_FALSE(s.IsRunning(rf::kSearchLogTimer));
    // Setting a running timer again restarts its period from now.
    s.SetTimer(rf::kHeartbeatTimer, rf::kHeartbeatPeriodMs);
    s.Advance(200000);
    // This restart comes 200000 ms into a 300000 ms period. Without it the timer would fire 100000
    // ms into the next advance; with it, 100000 ms are still left at the end.
    s.SetTimer(rf::kHeartbeatTimer, rf::kHeartbeatPeriodMs);
    s.Advance(200000);
    EXPECT_EQ(s.FiredCount(rf::kHeartbeatTimer), 0);
    EXPECT_EQ(s.PeriodOf(rf::kHeartbeatTimer), rf::kHeartbeatPeriodMs);
    EXPECT_EQ(rf::TimerPeriodForTimeout(-1), 15000);
    // A positive timeout counts in minutes: 2 gives 2 * 60000 ms.
    EXPECT_EQ(rf::TimerPeriodForTimeout(2), 120000);
    EXPECT_EQ(rf::TimerPeriodForTimeout(0), 0);
}

TEST(RecordingView, RecordsCallsAndKeepsPageState) {
    rf::RecordingView view;
    std::vector<std::string> changes;
    view.onPageChanged = [&](rf::Page p, bool created) {
        changes.push_back(std::string(created ? "+" : "-") + rf::RecordingView::PageName(p));
    };
    view.CreatePage(rf::Page::Map);
    view.CreatePage(rf::Page::Map);  // exists: no second page
    view.SetPageCaption(rf::Page::Map, "Map to Demo Inn");
    view.ActivatePage(rf::Page::Book);  // absent: stays on the side-by-side page
    EXPECT_EQ(view.activePage, rf::Page::Rates);
    view.ActivatePage(rf::Page::Map);
    EXPECT_EQ(view.activePage, rf::Page::Map);
    view.RemovePage(rf::Page::Map);
    view.RemovePage(rf::Page::Map);
    EXPECT_EQ(changes, (std::vector<std::string>{"+Map", "-Map"}));
    EXPECT_FALSE(view.PageExists(rf::Page::Map));
    EXPECT_TRUE(view.captions.empty());

    view.answers.push_back(rf::MessageAnswer::No);
    EXPECT_EQ(view.ShowMessage("Stop the search?", "Roomfinch", rf::MessageButtons::YesNo), rf::MessageAnswer::No);
    // The call above used up the queued answer. With the queue empty, a yes/no box is answered
    // Yes.
    EXPECT_EQ(view.ShowMessage("Again?", "", rf::MessageButtons::YesNo), rf::MessageAnswer::Yes);
    view.SetStatusLine("Roomfinch Pro v2.75");
    EXPECT_EQ(view.statusLine, "Roomfinch Pro v2.75");
    EXPECT_EQ(view.calls.back(), "SetStatusLine Roomfinch Pro v2.75");
    EXPECT_EQ(view.messages.size(), 2u);

    EXPECT_TRUE(view.Target().Post(rf::WM_USER + 1, 3, 0));
    auto posted = view.target.Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 3u);
}

}  // namespace
