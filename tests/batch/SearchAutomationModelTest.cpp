// The Search Automation window's model, headless: a host that plays the main dialog and a view
// that records what the window would show.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <memory>

#include "batch/SearchAutomationModel.h"
#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"
#include "results/DateDialog.h"
#include "tests/platform/TestHelper.h"

namespace {

using namespace rf::automation;

// Stands in for the main dialog and logs what the model asks of it. No search runs here: after a
// successful begin the entry stays running until the test reports a status with SetItemStatus and
// moves on with RunNextQueueItem.
struct Host final : rf::AutomationHost {
    int outstanding = 0;
    bool begins = true;
    std::vector<std::string> calls;
    std::time_t now = 0;
    int OutstandingSites() const override { return outstanding; }
    bool BeginAutomatedSearch(QueueItem* item, int minutes) override {
        // Logs the advance days and then the time limit, so "begin 7 2" is the entry seven days
        // ahead with a limit of two minutes. The call is logged even when the begin is refused.
        calls.push_back("begin " + rf::FormatInt(item->advanceDays) + " " + rf::FormatInt(minutes));
        return begins;
    }
    int EndAutomation(bool closeAfter) override {
        calls.push_back(closeAfter ? "end close" : "end");
        return 1;
    }
    std::time_t Now() const override { return now; }
};

// Records messages, focus changes and file choices instead of showing them. PostStartClick merely
// counts, so a posted start has no effect until the test calls OnStartStop itself.
struct View final : rf::SearchAutomationView {
    std::vector<std::string> messages;  // "title|text"
    std::deque<rf::AutomationAnswer> answers;
    std::vector<int> focus;
    std::vector<rf::BatchFileChoice> choices;
    std::string chosen;
    int startClicks = 0;
    void ReadValues() override {}
    void ShowValues() override {}
    rf::AutomationAnswer ShowMessage(const std::string& text, const std::string& title, bool question) override {
        messages.push_back(title + "|" + text);
        // Scripted answers are used up in order. With none left, a question gets Yes and a plain
        // message gets Ok, so a test that needs No must queue it beforehand.
        if (answers.empty()) return question ? rf::AutomationAnswer::Yes : rf::AutomationAnswer::Ok;
        const rf::AutomationAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void FocusControl(int id) override { focus.push_back(id); }
    std::string ChooseFile(const rf::BatchFileChoice& choice) override {
        choices.push_back(choice);
        return chosen;
    }
    bool RunSelectDate(SelectDateModel&) override { return false; }
    void PostStartClick() override { ++startClicks; }
};

// A session of three locations and a user with the given roles ("Hotelier=1|HotelierLocationID=9").
struct World {
    // Declared first so that the time zone is in place before the constructor turns a local time
    // into host.now, and is restored after the other members are gone.
    rf::test::ScopedEnv tz{"TZ", "America/Chicago"};
    rf::test::TempFolder folder;
    CNameValueList locations;
    CNameValue user;
    Host host;
    View view;
    // Declared last, so it is destroyed first, while the host, view, locations and user it was
    // given still exist.
    std::unique_ptr<SearchAutomationModel> model;

    explicit World(const std::string& roles = "AllowFullMarketSearches=1") {
        // Global switches outlive a test, so they are cleared on the way in and again in the
        // destructor. A test that needs one must set it after building the World and before the
        // call that reads it.
        ResetGlobals();
        // The records are deliberately out of order and mix upper and lower case names, so the
        // sorted list differs from the order in which they were added.
        for (const char* l : {"LocationID=9|Name=Zeta|State=TX|Country=USA", "LocationID=7|Name=alpha|State=IL|Country=USA",
                              "LocationID=5|Name=Beta|State=ON|Country=Canada"}) {
            auto rec = std::make_unique<CNameValue>();
            rec->ParseAssignments(l, '|');
            locations.Add(std::move(rec));
        }
        if (!roles.empty()) user.ParseAssignments(roles, '|');
        host.now = CTime::FromLocal(2026, 12, 19, 9)->GetTime();  // a Saturday
    }
    ~World() { ResetGlobals(); }
    // Kept apart from the constructor so that globals can be set in between. The view is attached
    // before OnInitDialog, which fills the defaults and the location list.
    SearchAutomationModel& Open() {
        model = std::make_unique<SearchAutomationModel>(host, SearchAutomationSession{folder.Path(), &locations, &user});
        model->SetView(&view);
        model->OnInitDialog();
        return *model;
    }
    // Adds the location of the shown row `row` `count` times (the count combo's entry).
    void Add(int row, const std::string& count) {
        // The row is a position in the list as currently sorted, not a LocationID. The count must
        // match a combo entry exactly, because an unknown text would give an index one past the
        // end. The count becomes that many entries on successive advance days: "4" gives 7, 8, 9
        // and 10.
        model->OnLocationSelectionChanged({row});
        model->m_nCountIndex = static_cast<int>(std::find(CountEntries().begin(), CountEntries().end(), count) - CountEntries().begin());
        model->OnAdd();
    }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> out;
        // Column 5 is the status text shown in the queue list, after name, state, country, advance
        // days and nights.
        for (const auto& row : model->m_Queue) out.push_back(row.texts[5]);
        return out;
    }
};

TEST(SearchAutomationModel, OpensWithTheRolesDefaultsAndTheSortedLocations) {
    struct Case {
        const char* roles;
        bool editAliases;
        std::string output, label;
        bool formatShown;
    };
    const std::string day = "Roomfinch Pricing Data 12-19-2026";
    // The second case holds two roles and expects the .txt name, so OrbitzUser wins over
    // CendantUser. The day in the default names comes from the host's fixed clock.
    const std::vector<Case> cases = {
        {"AllowFullMarketSearches=1", false, "", "Excel file (.csv):", true},
        {"OrbitzUser=1|CendantUser=1", false, day + ".txt", "Text file (.txt):", false},
        {"CendantUser=1", false, day + ".csv", "Delimited file (.csv):", false},
        {"VegasComUser=1", false, day + ".txt", "Text file (.txt):", false},
        {"TravelwebAutomation=1", true, "", "Excel file (.csv):", false},  // no default under -editaliases
    };
    for (const Case& c : cases) {
        World w(c.roles);
        // Has to come before Open, since the dialog's setup decides from it whether the alias box
        // is shown and whether the timeout list gets its extra entry.
        g_bEditAliases = c.editAliases;
        SearchAutomationModel& m = w.Open();
        const std::string want = c.output.empty() ? "" : w.folder.Path() + c.output;
        EXPECT_EQ(m.m_strOutputFile, want) << c.roles;
        EXPECT_EQ(m.m_strOutputLabel, c.label) << c.roles;
        EXPECT_EQ(m.Shown(kFormat), c.formatShown) << c.roles;
        EXPECT_EQ(m.Shown(kWebEdit), c.formatShown) << c.roles;
        EXPECT_EQ(m.Shown(kMatchAliases), c.editAliases) << c.roles;
        EXPECT_EQ(m.Shown(kGetStars), std::string(c.roles).find("OrbitzUser") != std::string::npos) << c.roles;
        EXPECT_EQ(m.m_TimeoutEntries.size(), c.editAliases ? 14u : 13u) << c.roles;
        // The extra entry goes in at index 1, after "none", and pushes the minute entries down by
        // one. An index into this list therefore means different limits in the two modes.
        EXPECT_EQ(m.m_TimeoutEntries[1], c.editAliases ? "-1 (15 seconds)" : "1 minute") << c.roles;
        // With an empty queue there is nothing to start, remove, reset or save, so these buttons
        // begin disabled under all the roles listed.
        for (int id : {kStart, kRemove, kReset, kSave}) EXPECT_FALSE(m.Enabled(id)) << c.roles << " " << id;
        for (int id : {kAddSingle, kIncludeAAA, kQuickSearch, kFullSearch}) EXPECT_FALSE(m.Shown(id)) << c.roles;
        EXPECT_EQ(AdvanceDaysEntries()[static_cast<std::size_t>(m.m_nAdvanceIndex)], "7");
        EXPECT_EQ(NightsEntries()[static_cast<std::size_t>(m.m_nNightsIndex)], "1");
        EXPECT_EQ(AdultsEntries()[static_cast<std::size_t>(m.m_nAdultsIndex)], "2");
        EXPECT_EQ(CountEntries()[static_cast<std::size_t>(m.m_nCountIndex)], "6");
    }
    // Sorted by country, then state, then name, case-insensitively; a second click turns it round.
    World w;
    SearchAutomationModel& m = w.Open();
    auto names = [&] {
        std::string s;
        for (const CNameValue* l : m.m_Locations) s += l->Get("Name") + " ";
        return s;
    };
    // Canada sorts before USA, which puts Beta first; within USA, IL comes before TX, so alpha
    // precedes Zeta.
    EXPECT_EQ(names(), "Beta alpha Zeta ");
    m.OnLocationSelectionChanged({2});
    m.OnLocationHeaderClick(0);
    EXPECT_EQ(names(), "alpha Beta Zeta ");
    EXPECT_EQ(m.m_LocationSelection, std::vector<int>{2});  // Zeta stays selected
    m.OnLocationHeaderClick(0);
    EXPECT_EQ(names(), "Zeta Beta alpha ");
    // A hotelier sees the own location only, and adds it without a selection.
    World h("Hotelier=1|HotelierLocationID=7");
    h.Open();
    ASSERT_EQ(h.model->m_Locations.size(), 1u);
    // Count "2" gives entries for 7 and 8 days ahead, and the second one is checked below. The
    // number of adults has no column of its own, so it is read from the item.
    h.model->m_nCountIndex = 1;  // "2"
    h.model->OnAdd();
    ASSERT_EQ(h.model->m_Queue.size(), 2u);
    EXPECT_EQ(h.model->m_Queue[1].texts, (std::array<std::string, kQueueColumns>{"alpha", "IL", "USA", "8", "1", "waiting",
                                                                                 "Quick", "N", "N", "N", "N"}));
    EXPECT_EQ(h.model->m_Queue[1].item->adults, 2);
    EXPECT_TRUE(h.model->Enabled(kStart));
    EXPECT_TRUE(h.model->Enabled(kSave));
}

TEST(SearchAutomationModel, StartRefusesWithoutTheOutputTheRolesNeed) {
    struct Case {
        const char* roles;
        std::string output, web;
        bool editHotels;
        const char* refusal;  // nullptr: the run starts
    };
    // A web file alone is enough for AllowFullMarketSearches, and Admin starts with no output at
    // all. TravelwebAutomation is tried without output while hotel editing is switched on, and it
    // starts too.
    const std::vector<Case> cases = {
        {"Hotelier=1|HotelierLocationID=7", "", "", false, "Please specify an Excel and/or HTML file for the output."},
        {"AllowFullMarketSearches=1", "", "/w.html", false, nullptr},
        {"OrbitzUser=1", "", "", false, "Please specify an Excel file for the output."},
        {"CendantUser=1", "", "", false, "Please specify an delimited file for the output."},
        {"VegasComUser=1", "", "", false, "Please specify a text file for the output."},
        {"TravelwebAutomation=1", "", "", true, nullptr},
        {"Admin=1", "", "", false, nullptr},
    };
    for (const Case& c : cases) {
        World w(c.roles);
        g_bEditHotels = c.editHotels;
        SearchAutomationModel& m = w.Open();
        w.Add(0, "1");
        // Set after Open because the dialog's setup fills in a default output for some roles.
        // Without this, the cases with an empty output would start with that default instead of
        // being refused.
        m.m_strOutputFile = c.output;
        m.m_strWebFile = c.web;
        m.OnStartStop();
        if (c.refusal) {
            EXPECT_EQ(w.view.messages, std::vector<std::string>{std::string("Output File Needed|") + c.refusal}) << c.roles;
            EXPECT_EQ(w.view.focus, std::vector<int>{kOutputEdit}) << c.roles;
            EXPECT_FALSE(m.m_bRunning) << c.roles;
        } else {
            EXPECT_TRUE(w.view.messages.empty()) << c.roles;
            EXPECT_TRUE(m.m_bRunning) << c.roles;
            EXPECT_EQ(m.m_strStartCaption, "&Stop");
            EXPECT_FALSE(m.Enabled(kExit));
            EXPECT_FALSE(m.Enabled(kLoad));
        }
    }
    // Nothing at all while the main window still searches.
    World w;
    SearchAutomationModel& m = w.Open();
    w.Add(0, "1");
    // One site still outstanding in the main window makes Start return silently, with neither a
    // message nor a run.
    w.host.outstanding = 1;
    m.OnStartStop();
    EXPECT_TRUE(w.view.messages.empty());
    EXPECT_FALSE(m.m_bRunning);
}

TEST(SearchAutomationModel, StartDeletesTheOutputsByRole) {
    struct Case {
        const char* roles;
        bool append;
        bool deleted;
    };
    // The append switch saves the files for TravelwebAutomation, yet the last case loses them
    // although append is on. OrbitzUser and VegasComUser keep theirs even without it.
    for (const Case& c : std::vector<Case>{{"AllowFullMarketSearches=1", false, true},
                                           {"TravelwebAutomation=1", false, true},
                                           {"TravelwebAutomation=1", true, false},
                                           {"OrbitzUser=1", false, false},
                                           {"VegasComUser=1", false, false},
                                           {"CendantUser=1|AllowFullMarketSearches=1", true, true}}) {
        World w(c.roles);
        g_bAppendOutput = c.append;
        SearchAutomationModel& m = w.Open();
        w.Add(0, "1");
        m.m_strOutputFile = w.folder.Path() + "out.txt";
        m.m_strWebFile = w.folder.Path() + "out.html";
        // The temporary stream closes at the end of the statement, so both files exist on disk
        // before Start. The host writes no output, so a file missing afterwards was removed by the
        // start itself.
        for (const std::string& p : {m.m_strOutputFile, m.m_strWebFile}) std::ofstream(p) << "earlier run";
        m.OnStartStop();
        ASSERT_TRUE(m.m_bRunning) << c.roles;
        for (const std::string& p : {m.m_strOutputFile, m.m_strWebFile})
            EXPECT_EQ(!std::ifstream(p).good(), c.deleted) << c.roles << " " << p;
    }
}

TEST(SearchAutomationModel, RunsTheWaitingEntriesInOrderWithTheirStatuses) {
    World w("OrbitzUser=1");
    SearchAutomationModel& m = w.Open();
    w.Add(0, "4");  // advance days 7, 8, 9, 10
    m.m_strOutputFile = w.folder.Path() + "o.txt";
    m.m_nTimeoutIndex = 2;  // "2 minutes"
    // The global begins opposite to the dialog's choice, so the 0 expected after Start shows that
    // the choice was copied over.
    g_bTaxIncluded = 1;
    m.m_bIncludeTaxes = false;
    // A search that does not start leaves its entry waiting and the walk goes on.
    w.host.begins = false;
    // One click walks the whole queue here: each refused begin moves straight on to the next
    // entry, and after the fourth the run is over.
    m.OnStartStop();
    EXPECT_EQ(w.host.calls, (std::vector<std::string>{"begin 7 2", "begin 8 2", "begin 9 2", "begin 10 2"}));
    EXPECT_FALSE(m.m_bRunning);
    EXPECT_EQ(w.Statuses(), (std::vector<std::string>{"waiting", "waiting", "waiting", "waiting"}));
    EXPECT_EQ(g_bTaxIncluded, 0);

    w.host.begins = true;
    // Emptied so that the final check on the calls covers the second run alone.
    w.host.calls.clear();
    m.OnStartStop();
    EXPECT_EQ(w.Statuses()[0], "running");
    // Orbitz (30) reported nothing: "No Orbitz results"; then 1000 results, then 999.
    for (int count : {0, 1000, 999}) {
        // The 50 results of site 2 must not count for site 30. In the last round 999 + 50 would
        // pass 1000, yet success is expected. Counts also start afresh for each search, or the
        // 1000 of the round before would spoil this one.
        m.CountSiteResults(2, 50);
        m.CountSiteResults(30, count);
        // The status goes to the entry now running, so it is set before RunNextQueueItem makes the
        // following entry the running one.
        m.SetItemStatus(kQueueFinished);
        m.RunNextQueueItem();
    }
    EXPECT_EQ(w.Statuses(), (std::vector<std::string>{"No Orbitz results", "No Orbitz results", "success", "running"}));
    // Remove skips the running entry.
    m.OnQueueSelectionChanged({0, 1, 2, 3});
    m.OnRemove();
    ASSERT_EQ(m.m_Queue.size(), 1u);
    EXPECT_EQ(m.m_Queue[0].item->advanceDays, 10);
    // Stop: the search in progress ends as it will; nothing further starts.
    m.OnStartStop();
    EXPECT_FALSE(m.m_bRunning);
    EXPECT_EQ(m.m_strStartCaption, "&Start");
    // The status still reaches the entry that was running when Stop was pressed. RunNextQueueItem
    // then returns false because the run has been stopped.
    m.SetItemStatus(kQueueCanceled);
    EXPECT_FALSE(m.RunNextQueueItem());
    EXPECT_EQ(w.Statuses(), std::vector<std::string>{"canceled"});
    EXPECT_EQ(w.host.calls, (std::vector<std::string>{"begin 7 2", "begin 8 2", "begin 9 2", "begin 10 2"}));
}

TEST(SearchAutomationModel, AnEmptyQueueEndsTheRunAndClosesWhenAsked) {
    for (bool close : {false, true}) {
        World w;
        SearchAutomationModel& m = w.Open();
        m.m_bCloseWhenDone = close;
        w.Add(0, "1");
        m.m_strOutputFile = "/nonexistent/o.csv";
        m.OnStartStop();
        m.SetItemStatus(kQueueFinished);
        EXPECT_FALSE(m.RunNextQueueItem());
        EXPECT_EQ(w.Statuses(), std::vector<std::string>{"success"});
        // Without the close option EndAutomation is not called at the end of the queue, so the
        // last call logged is still the begin. Its 0 is the limit for the default timeout entry
        // "none".
        EXPECT_EQ(w.host.calls.back(), close ? "end close" : "begin 7 0");
    }
}

TEST(SearchAutomationModel, QueueFilesSaveUnderTheirSuffixAndLoadReplacingTheQueue) {
    World w;
    SearchAutomationModel& m = w.Open();
    w.Add(1, "2");
    // No name: asked for one.
    m.OnSave();
    EXPECT_EQ(w.view.messages, std::vector<std::string>{"Queue Name Needed|Please provide a name for the queue"});
    EXPECT_EQ(w.view.focus, std::vector<int>{kQueueName});
    // The suffix is recognized in either case, but only at the very end of the name, so
    // "x.queue.txt" gets a second one. The name field is updated to the path actually written.
    for (const auto& [given, saved] : std::vector<std::pair<std::string, std::string>>{
             {"mine", "mine.queue"}, {"UPPER.QUEUE", "UPPER.QUEUE"}, {"x.queue.txt", "x.queue.txt.queue"}}) {
        m.m_strQueueName = w.folder.Path() + given;
        // A successful save clears the flag, so it is raised again for each name to show that this
        // save cleared it.
        m.m_bQueueChanged = true;
        m.OnSave();
        EXPECT_EQ(m.m_strQueueName, w.folder.Path() + saved);
        EXPECT_TRUE(std::ifstream(w.folder.Path() + saved).good()) << saved;
        EXPECT_FALSE(m.m_bQueueChanged);
        EXPECT_FALSE(m.Enabled(kSave));
    }
    // Loading replaces the queue, all waiting; a file that cannot be opened changes nothing.
    World other;
    SearchAutomationModel& o = other.Open();
    other.Add(0, "1");
    EXPECT_FALSE(o.LoadQueueFile(w.folder.Path() + "missing.queue"));
    EXPECT_EQ(o.m_Queue.size(), 1u);
    // Turned off first so that the value from the file, which was saved with the option on, is
    // seen to replace it.
    o.m_bIncludeNearby = false;
    ASSERT_TRUE(o.LoadQueueFile(w.folder.Path() + "mine.queue"));
    ASSERT_EQ(o.m_Queue.size(), 2u);
    EXPECT_EQ(o.m_Queue[1].texts[0], "alpha");
    EXPECT_EQ(o.m_Queue[1].texts[3], "8");
    EXPECT_TRUE(o.m_bIncludeNearby);
    EXPECT_EQ(o.m_strQueueName, w.folder.Path() + "mine.queue");
    // A changed queue asks to be saved before Exit; No closes without saving.
    o.m_bQueueChanged = true;
    other.view.answers = {rf::AutomationAnswer::No};
    EXPECT_TRUE(o.OnClose());
    EXPECT_EQ(other.view.messages.back(),
              "Save Queue?|Your queue has changed.  Do you wish to save it now before exiting?");
    EXPECT_EQ(other.host.calls.back(), "end");
}

TEST(SearchAutomationModel, TheCommandLineStartsAQueueOrTheTop10List) {
    // A queue with an output: loaded, the paths put in place, Start posted, the limit applied as
    // given even where no timeout entry begins with it.
    for (int timeout : {10, 7, -1}) {
        World w;
        // Built by hand instead of through Open, because the command line fields must be filled
        // before OnInitDialog reads them.
        SearchAutomationModel& m = *(w.model = std::make_unique<SearchAutomationModel>(
                                         w.host, SearchAutomationSession{w.folder.Path(), &w.locations, &w.user}));
        m.SetView(&w.view);
        m.m_strCmdQueueName = std::string(RF_FIXTURES_DIR) + "/batch/two-searches.queue";
        m.m_strCmdOutput = w.folder.Path() + "out.csv";
        m.m_strCmdWebOutput = w.folder.Path() + "out.html";
        m.m_nCmdFormatIndex = 5;
        m.m_nCmdTimeout = timeout;
        m.OnInitDialog();
        EXPECT_EQ(w.view.startClicks, 1);
        EXPECT_EQ(m.m_Queue.size(), 2u);
        EXPECT_EQ(m.m_strOutputFile, w.folder.Path() + "out.csv");
        EXPECT_EQ(m.m_strWebFile, w.folder.Path() + "out.html");
        EXPECT_EQ(m.m_nFormatIndex, 5);
        // Neither 7 nor -1 has an entry in this list, so the combo shows "none" for both. The
        // search is still begun with the limit as given, which the check on the host's calls
        // confirms.
        EXPECT_EQ(m.m_TimeoutEntries[static_cast<std::size_t>(m.m_nTimeoutIndex)], timeout == 10 ? "10 minutes" : "none");
        EXPECT_TRUE(m.m_strCmdQueueName.empty());
        // The posted click was only counted by the view, so the start is made here. Format index 5
        // then becomes export format 3, and just the first entry, seven days ahead, is begun.
        m.OnStartStop();
        EXPECT_EQ(m.m_nExportFormat, 3);
        EXPECT_EQ(w.host.calls, std::vector<std::string>{"begin 7 " + rf::FormatInt(timeout)});
    }
    // -MatchTop10 under -editaliases: the list of the service's web host, advance days by weekday.
    World w("Admin=1");
    g_bEditAliases = 1;
    auto& m = *(w.model = std::make_unique<SearchAutomationModel>(
                    w.host, SearchAutomationSession{w.folder.Path(), &w.locations, &w.user}));
    m.SetView(&w.view);
    std::vector<std::string> urls;
    // Replaces the network: the body is filled in and 0 reports success. The header line names the
    // fields of the numbered rows, and a separate line gives their count.
    m.m_fnHttpGet = [&](const std::string& url, std::string* body) {
        urls.push_back(url);
        *body = "Top10LocationsHeader=LocationID|Name|State|Country\r\nTop10Locations=2\r\n"
                "Top10Location0=7|alpha|IL|USA\r\nTop10Location1=5|Beta|ON|Canada\r\n";
        return 0;
    };
    m.m_bCmdMatchTop10 = true;
    m.m_nCmdTimeout = 5;
    m.OnInitDialog();
    EXPECT_EQ(urls, std::vector<std::string>{"https://www.roomfinch.test/Roomfinch/Scripts/License/RF_GetTop10UpdateLocations.asp"});
    EXPECT_TRUE(m.m_bMatchAliases);
    EXPECT_EQ(w.view.startClicks, 1);
    ASSERT_EQ(m.m_Queue.size(), 2u);
    // The entries keep the order of the answer, alpha then Beta, not the sorted order of the
    // location list. The host's clock is on a Saturday, hence 24 days; these entries take one
    // adult instead of the dialog's default of two.
    EXPECT_EQ(m.m_Queue[1].texts, (std::array<std::string, kQueueColumns>{"Beta", "ON", "Canada", "24", "1", "waiting",
                                                                          "Quick", "N", "N", "N", "N"}));
    EXPECT_EQ(m.m_Queue[1].item->adults, 1);
    // A list fetched this way does not count as a user's change, so it does not mark the queue as
    // needing a save.
    EXPECT_FALSE(m.m_bQueueChanged);
    // A failed request leaves the queue empty and starts nothing.
    m.m_fnHttpGet = [](const std::string&, std::string*) { return 12; };
    EXPECT_FALSE(m.LoadTop10Locations());
    EXPECT_TRUE(m.m_Queue.empty());
}

TEST(SearchAutomationModel, Top10DaysByWeekdayAndItsAddress) {
    // Friday + 25, Saturday + 24 and Sunday + 23 all land on a Tuesday, while Monday to Thursday +
    // 21 keep their own weekday.
    const int want[7] = {23, 21, 21, 21, 21, 25, 24};  // Sunday .. Saturday
    for (int day = 0; day < 7; ++day) EXPECT_EQ(Top10AdvanceDays(day), want[day]) << day;
    // The flag selects the image page. The scheme becomes https whatever was given, a port is
    // kept, and a path on the base address is dropped.
    EXPECT_EQ(Top10Url("http://www.roomfinch.test", true),
              "https://www.roomfinch.test/Roomfinch/Scripts/License/RF_GetTop10UpdateImageLocations.asp");
    EXPECT_EQ(Top10Url("https://svc.example.test:8443/x/", false),
              "https://svc.example.test:8443/Roomfinch/Scripts/License/RF_GetTop10UpdateLocations.asp");
    // Text without a leading number gives 0, which is how "none" comes to mean 0 minutes. A minus
    // sign is kept, and what follows the number is ignored, so the 15 in brackets has no effect.
    for (const auto& [text, n] : std::vector<std::pair<std::string, int>>{
             {"none", 0}, {"-1 (15 seconds)", -1}, {"1 minute", 1}, {"45 minutes", 45}})
        EXPECT_EQ(LeadingNumber(text), n) << text;
}

}  // namespace
