// Search automation through the main dialog, headless: the window's model over the real search
// run of tests/search/SearchWorld.h.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "batch/QueueFile.h"
#include "batch/SearchAutomationModel.h"
#include "results/DateDialog.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlgShell.h"
#include "tests/search/SearchWorld.h"

namespace {

// Takes the place of the automation window. Messages are kept as "title|text" and answered at once
// with the preset answer, No unless a test changes it, so a question from the model never blocks.
struct AutomationView final : rf::SearchAutomationView {
    std::vector<std::string> messages;
    rf::AutomationAnswer answer = rf::AutomationAnswer::No;
    int startClicks = 0;
    void ReadValues() override {}
    void ShowValues() override {}
    rf::AutomationAnswer ShowMessage(const std::string& text, const std::string& title, bool) override {
        messages.push_back(title + "|" + text);
        return answer;
    }
    void FocusControl(int) override {}
    std::string ChooseFile(const rf::BatchFileChoice&) override { return {}; }
    bool RunSelectDate(SelectDateModel&) override { return false; }
    void PostStartClick() override { ++startClicks; }
};

// Gives -1 when the file cannot be examined, which keeps a missing file apart from an empty one
// (0); a check for more than 0 fails on both.
long long FileSize(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Collects the status text of each queue row, column 5, in queue order, so that a whole queue can
// be compared in one step.
std::vector<std::string> Statuses(const SearchAutomationModel& m) {
    std::vector<std::string> out;
    for (const auto& row : m.m_Queue) out.push_back(row.texts[5]);
    return out;
}

// Adds the automation window and the real command handlers to the search world. The command table
// is shared by the whole process: the member saved copies it before the constructor's body
// registers the handlers, and the destructor puts the copy back.
struct AutomationWorld : SearchWorld {
    AutomationView window;
    rf::CommandTable saved = rf::MainCommands();
    AutomationWorld() {
        view.automationView = &window;
        rf::RegisterMainDialogHandlers();
    }
    ~AutomationWorld() { rf::MainCommands() = saved; }
    // Goes through the menu command, so the enabling rule is exercised too. The pointer belongs to
    // the dialog, which sets it to null when the window closes.
    SearchAutomationModel* Open() {
        EXPECT_TRUE(rf::MainCommands().Run(rf::ID_SEARCH_AUTOMATION, dlg, dlg.MenuStateNow(0)));
        return dlg.m_pAutomationDlg;
    }
    // One search of the run: the service answers, the first site offers, both sites end.
    void RunOneSearch() {
        ASSERT_TRUE(Deliver(WM_SERVICE_GET_REPLY));
        Answer();
        // The newest two entries of started are the current search's sites. After the second
        // search there are four entries, so first is 2 and the pair is 2 and 3. At least two
        // entries are needed, since the subtraction is unsigned.
        const std::size_t first = started.size() - 2;
        Offer(*started[first], "Grand Plaza Hotel", 120);
        Done(*started[first], 1);
        Done(*started[first + 1], 0);
    }
};

// Follows a queue of two through its whole life: opening, adding, running and closing. The end of
// the first search must start the second without another click.
TEST(SearchAutomation, TwoEntriesRunOneAfterTheOtherAndTheOutputGrows) {
    AutomationWorld w;
    w.dlg.UserInfo.SetInt("AllowFullMarketSearches", 1);
    g_strQueueName = "";
    // Both values differ from what the globals hold after opening (3 and 1), so the checks below
    // can tell that the window took them over and put the globals back.
    g_nOutputFormat = 5;
    g_bIncludeNearbyCities = 0;
    SearchAutomationModel* m = w.Open();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(std::find(w.view.calls.begin(), w.view.calls.end(), "OpenAutomationWindow"), w.view.calls.end());
    EXPECT_FALSE(w.page.m_bSearchEnabled);  // the criteria wait for the window to close
    EXPECT_FALSE(m->m_bIncludeNearby);
    EXPECT_EQ(g_nOutputFormat, 3);  // the one-shot values are consumed
    EXPECT_EQ(g_bIncludeNearbyCities, 1);
    // The command is disabled while the window is open, so a second window cannot be opened over
    // the first.
    EXPECT_FALSE(rf::MainCommands().IsEnabled(rf::ID_SEARCH_AUTOMATION, w.dlg, w.dlg.MenuStateNow(0)));

    m->OnLocationSelectionChanged({0});
    m->m_nCountIndex = 1;  // two searches
    m->OnAdd();
    ASSERT_EQ(m->m_Queue.size(), 2u);
    const std::string output = w.folder.Path() + "run.csv";
    m->m_strOutputFile = output;
    // Two sites for each search, which is the number RunOneSearch finishes.
    w.mapSites = {17, 2};
    m->OnStartStop();
    EXPECT_EQ(Statuses(*m), (std::vector<std::string>{"running", "waiting"}));
    EXPECT_EQ(w.dlg.m_bAutomationRun, 1);
    EXPECT_EQ(w.page.m_bAllCities, 0);  // the window's include-nearby flag during the run
    EXPECT_FALSE(w.view.scheduler.IsRunning(rf::kAutomationTimer));  // "none"

    w.RunOneSearch();
    EXPECT_EQ(Statuses(*m), (std::vector<std::string>{"success", "running"}));
    // The size is taken between the two searches; the second must make the file larger than this,
    // which a rewrite with a single result would not be expected to do.
    const long long first = FileSize(output);
    EXPECT_GT(first, 0);
    w.RunOneSearch();
    EXPECT_EQ(Statuses(*m), (std::vector<std::string>{"success", "success"}));
    EXPECT_GT(FileSize(output), first);  // appended to
    EXPECT_FALSE(m->m_bRunning);
    EXPECT_EQ(w.dlg.m_pAutomationDlg, m);  // the window stays without the close box ticked

    // Exit: the changed queue is not saved (No), the window goes and the criteria come back.
    EXPECT_TRUE(m->OnClose());
    EXPECT_EQ(w.window.messages.back(), "Save Queue?|Your queue has changed.  Do you wish to save it now before exiting?");
    // The window is gone from here on, so the remaining checks go through the dialog and no longer
    // through m.
    EXPECT_EQ(w.dlg.m_pAutomationDlg, nullptr);
    EXPECT_EQ(w.dlg.m_bAutomationRun, 0);
    EXPECT_TRUE(w.page.m_bSearchEnabled);
    // Closing clears the two hooks that belong to automation but leaves the alias hook, which
    // searches outside the window still have.
    EXPECT_FALSE(w.dlg.m_SearchRunHooks.RunNextQueueItem);
    EXPECT_FALSE(w.dlg.m_SearchRunHooks.WriteAutomationOutputs);
    EXPECT_TRUE(w.dlg.m_SearchRunHooks.RunEditAliases);
    EXPECT_EQ(w.view.calls.back(), "CloseAutomationWindow");
}

// Drives the scheduler by hand to let the limit run out while the sites are still open, then
// checks how a limit in minutes becomes a timer period.
TEST(SearchAutomation, TheTimeLimitEndsTheSearchAsACancel) {
    AutomationWorld w;
    w.dlg.UserInfo.SetInt("AllowFullMarketSearches", 1);
    g_bEditAliases = 1;  // offers "-1 (15 seconds)"
    SearchAutomationModel* m = w.Open();
    ASSERT_NE(m, nullptr);
    m->OnLocationSelectionChanged({0});
    // The count index starts at 0, so this queues a single search and one status is expected at
    // the end.
    m->m_nCountIndex = 0;
    m->OnAdd();
    m->m_strOutputFile = w.folder.Path() + "run.csv";
    // Picks the entry after the first, the -1 that stands for 15 seconds, hence the period of
    // 15000 milliseconds below.
    m->m_nTimeoutIndex = 1;
    w.mapSites = {17, 2};
    m->OnStartStop();
    EXPECT_EQ(w.view.scheduler.PeriodOf(rf::kAutomationTimer), 15000);
    ASSERT_TRUE(w.Deliver(WM_SERVICE_GET_REPLY));
    w.Answer();
    // The scheduler only reports which timer is due; this handler passes the id to the dialog as
    // its window would.
    w.view.scheduler.SetHandler([&](int id) { w.dlg.OnTimer(id); });
    // Exactly one period passes, so the timer fires and cancels the search before any site has
    // answered.
    w.view.scheduler.Advance(15000);
    EXPECT_EQ(Statuses(*m), std::vector<std::string>{"canceled"});
    EXPECT_FALSE(w.view.scheduler.IsRunning(rf::kAutomationTimer));
    // Periods of the other limits.
    QueueItem item;
    // Positive minutes are multiplied by 60000: 3 gives 180000. Zero starts no timer, and neither
    // does -7, so among negative values -1 is a special case.
    for (const auto& [minutes, period] : std::vector<std::pair<int, int>>{{0, 0}, {3, 180000}, {-7, 0}}) {
        // Stops a timer left from the pass before, so that IsRunning speaks for this limit alone.
        w.view.scheduler.KillTimer(rf::kAutomationTimer);
        w.dlg.BeginAutomatedSearch(&item, minutes);
        EXPECT_EQ(w.view.scheduler.IsRunning(rf::kAutomationTimer), period != 0) << minutes;
        if (period) {
            EXPECT_EQ(w.view.scheduler.PeriodOf(rf::kAutomationTimer), period);
        }
        w.dlg.EndSearch();
    }
}

// Uses an empty queue to reach the end of a run directly. Both roles close the window and the
// program, but only the administrator starts a copy.
TEST(SearchAutomation, TheEndOfAnAdministratorsRunStartsTheNextCopyAndCloses) {
    for (bool admin : {true, false}) {
        AutomationWorld w;
        w.dlg.UserInfo.SetInt("Admin", admin ? 1 : 0);
        w.dlg.UserInfo.Set("Email", "root@b.test");
        g_bLaunchAnother = 1;
        g_bDownloadImages = 1;
        g_bCloseWhenDone = 1;
        std::vector<std::vector<std::string>> started;
        // Records the command line instead of starting a process, and reports success.
        w.dlg.m_fnStartCopy = [&](const std::vector<std::string>& argv, const rf::ProcessOptions&) {
            started.push_back(argv);
            return true;
        };
        SearchAutomationModel* m = w.Open();
        ASSERT_NE(m, nullptr);
        m->OnStartStop();  // an empty queue: the run ends at once, and the window with it
        EXPECT_EQ(w.dlg.m_pAutomationDlg, nullptr);
        ASSERT_EQ(started.size(), admin ? 1u : 0u);
        if (admin) {
            // The limit is written even when it is 0, while the other switches appear because
            // their globals were set above.
            EXPECT_EQ(started[0], (std::vector<std::string>{rf::ExecutablePath(), "-Email", "root@b.test", "-Timeout", "0",
                                                            "-LaunchAnother", "-DownloadImages", "-close"}));
        }
        EXPECT_EQ(w.view.calls.back(), "PostClose");
        // A second end finds no window and returns 0, so calling it again does no harm.
        EXPECT_EQ(w.dlg.EndAutomation(false), 0);  // no window: nothing
    }
}

}  // namespace
