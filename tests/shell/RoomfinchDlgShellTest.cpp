/*
 * Runs the main dialog's start-up and shutdown without a window and checks their effects in order.
 * A scripted login handler fills the dialog's user, site and currency lists while OnInitDialog is
 * running; the dialog then creates pages, menus and timers through a view that records each call,
 * and saves its settings to a private folder. Tests read the recorded calls, the files and the
 * dialog's fields. Several create a second dialog on the same folder to see what a restart picks
 * up. Process-wide globals, the secret store and the worker threads are shared, so each test
 * starts from a reset state.
 */
#include "shell/RoomfinchDlgShell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "foundation/FileUtil.h"
#include "foundation/SystemUtil.h"
#include "foundation/ConfFile.h"
#include "platform/Folders.h"
#include "foundation/SecretStore.h"
#include "platform/Threads.h"
#include "search/SearchRun.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "shell/RecordingView.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/WWWModel.h"
#include "shell/RoomfinchDlg.h"

using namespace std::chrono_literals;

namespace {

// F_OK asks only whether the path exists, so this is also true for a folder.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Replaces whatever the file held before. The temporary stream is closed at the end of the
// statement, so the text is on disk before the caller goes on.
void Touch(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

std::string ReadAll(const std::string& path) {
    // Binary mode keeps the \r\n line ends as they were written, and the trace checks compare them
    // literally.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Builds a record from text such as "TravelSiteID=3|Name=Expedia". It is returned as a unique_ptr
// so that a list's Add can take over its ownership.
std::unique_ptr<CNameValue> Record(const std::string& assignments) {
    auto rec = std::make_unique<CNameValue>();
    rec->ParseAssignments(assignments, '|');
    return rec;
}

// Index of the first call that starts with `prefix` at or after `from`; -1 when none.
int Find(const std::vector<std::string>& calls, const std::string& prefix, int from = 0) {
    // rfind with position 0 tries a match at the start of the string only, which makes this a
    // prefix test. Passing the index after the last hit as from lets a caller check the order of
    // calls.
    for (int i = from; i < static_cast<int>(calls.size()); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

// Gives each test a reset process state and a data folder of its own, with a dialog, a recording
// view and a recording window wired together. The dialog is built but not started, so a test can
// still set globals, files or another login before it calls OnInitDialog. Paths are formed as
// folder + name, so folder has to end in a separator.
class ShellSequence : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        folder = rf::MakePrivateTempFolder();
        ASSERT_FALSE(folder.empty());
        ::setenv("ROOMFINCH_HOME", folder.c_str(), 1);  // the key store lives in the data folder
        g_strProgramFolder = folder;
        g_strMainURL = "https://service.test/banner.asp";
        // A store in memory keeps remembered passwords out of the real keyring and gives each test
        // an empty one.
        rf::SetSecrets(std::make_unique<rf::MemorySecretStore>());
        // Stands for the user's login and the service's reply. It writes into the fixture's dlg
        // whichever dialog is being started, so a test that starts its own dialog and needs a user
        // there must install its own handler. With a result other than 1 it returns before it
        // fills anything.
        window.onLogin = [this](rf::LoginSession& s) {
            s.result = loginResult;
            if (loginResult != 1) return;
            // What the login reply configures: a guest with two sites and two currencies.
            dlg.UserInfo.ParseAssignments("UserID=5|SessionID=77|DemoUser=TRUE|CurrencyCode=eur", '|');
            dlg.TravelSites.Add(Record("TravelSiteID=3|Name=Expedia"));
            dlg.TravelSites.Add(Record("TravelSiteID=43|Name=Travelweb"));
            // Menu ids follow list order from 1224, so the dollar entry becomes 1224 and the euro
            // entry 1225. The user's code is "eur" in lower case, while the list has "EUR".
            dlg.CurrencyList.Add(Record("CurrencyName=United States Dollars|CurrencyCode=USD|ConversionRate=1"));
            dlg.CurrencyList.Add(Record("CurrencyName=Euro|CurrencyCode=EUR|ConversionRate=0.9"));
            dlg.FavoriteList.Add(Record("Name=Events|URL=https://events.test/"));
            s.airfareURL = "https://air.test/";
        };
    }
    void TearDown() override {
        rf::RemoveTree(folder);
        ::unsetenv("ROOMFINCH_HOME");
        // The dialog is a member of the fixture and outlives TearDown, so this reset runs while it
        // still exists.
        ResetGlobals();
    }

    std::string folder;
    // The order of these members matters: the dialog keeps a pointer to the view, and the window
    // writes into the view's list of calls. Both are therefore declared after it and destroyed
    // before it. One shared list is what lets tests compare the order of window and view calls.
    rf::RecordingView view;
    CRoomfinchDlg dlg{&view};
    rf::RecordingShellWindow window{&view.calls};
    int loginResult = 1;
};

}  // namespace

TEST_F(ShellSequence, StartUpRunsItsStepsInOrder) {
    g_bStartupTrace = true;
    // This number selects the trace file, which is read back below through StartupDebugPath(4242).
    g_nSessionLogId = 4242;
    Touch(folder + "ExpediaDebug-3.dbg");
    Touch(folder + "notes.txt");
    // The partner number is read from this file, and the line end after 17 must not disturb the
    // conversion.
    Touch(folder + "Roomfinch.DP", "17\r\n");
    view.onPageChanged = [](rf::Page, bool) {};

    ASSERT_TRUE(dlg.OnInitDialog(window));

    const std::vector<std::string>& c = view.calls;
    const char* order[] = {"RunLoginDialog",
                           "NavigateBanner https://service.test/banner.asp",
                           "CreatePage Results",
                           "CreatePage Rates",
                           "CreatePage WWW",
                           "SetStatusLine Roomfinch Pro v2.75",
                           "ActivatePage Results",
                           "FocusTabSheet",
                           "PrepareControls ",
                           "SetPageTip WWW Access web resources and surf the web here",
                           "SetPageTip Rates See the results of your search here",
                           "EndInitializing",
                           "ApplyPlacement 0",
                           "FillCurrencyMenu 2 1225",
                           "DeleteMenuEntries ",
                           "FillFavoritesMenu 1"};
    // at moves past each hit, so a step is accepted only behind the one before it. Other calls may
    // lie in between, and the entries are prefixes, so arguments left out of them are not checked.
    int at = 0;
    for (const char* step : order) {
        int found = Find(c, step, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << step;
        at = found + 1;
    }
    EXPECT_EQ(Find(c, "CreatePage SmartSearch"), -1);  // no AllowFlexibleSearch role
    EXPECT_EQ(Find(c, "ShowUpdatingWindow"), -1);       // no auto-login file

    // The heartbeat timer, the posted tips request, the clean-up and the saved settings.
    EXPECT_EQ(view.scheduler.PeriodOf(rf::kHeartbeatTimer), 300000);
    EXPECT_EQ(dlg.m_nHeartbeatTimer, rf::kHeartbeatTimer);
    // Start-up ends by posting one request. With no command-line work to do, that is the tips
    // window.
    auto posted = view.target.Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, rf::WM_SHOW_TIPS);
    EXPECT_FALSE(Exists(folder + "ExpediaDebug-3.dbg"));
    EXPECT_TRUE(Exists(folder + "notes.txt"));
    EXPECT_TRUE(Exists(folder + "Roomfinch.dat"));
    EXPECT_EQ(dlg.UserInfo.GetInt("DistributionPartnerID"), 17);
    const std::string toolbar = "Software\\Microsoft\\Internet Explorer\\Extensions\\{6E0F3A52-58C1-4B7E-9D2A-3F7C1B2E8A40}";
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, toolbar, "Default Visible", ""), "Yes");
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, toolbar, "Exec", ""), folder + "Roomfinch.exe");
    EXPECT_EQ(dlg.m_bInitializing, 0);
    // Both globals point into this dialog and are valid only as long as it lives.
    EXPECT_EQ(g_pHotelMap, &dlg.HotelMap);
    EXPECT_EQ(g_pAliasLookup, &dlg.AliasLookup);

    // The user's currency (matched without regard to case) is checked and taken.
    EXPECT_EQ(window.checkedCurrency, 1225);
    EXPECT_EQ(dlg.UserInfo.Get("CurrencyCode"), "EUR");
    EXPECT_DOUBLE_EQ(dlg.UserInfo.GetDouble("CurrencyRate"), 0.9);
    EXPECT_EQ(dlg.UserInfo.GetInt("CurrencyMenuID"), 1225);
    // Links: the reply's airfare link is kept, a missing one takes its built-in address.
    EXPECT_EQ(dlg.m_strAirfareURL, "https://air.test/");
    EXPECT_EQ(dlg.m_strCruisesURL, rf::ShellSetting(rf::setting::kCruisesURL));
    // Sites: no saved widths, so 50 and enabled.
    for (CNameValue* site : dlg.TravelSites) {
        EXPECT_EQ(site->GetInt("ColumnWidth"), 50);
        EXPECT_EQ(site->GetInt("UseWebsite"), 1);
    }

    // The start-up trace names every step in its order.
    const std::string trace = ReadAll(StartupDebugPath(4242));
    const char* steps[] = {"Start", "Copied command line", "About to load settings", "Loaded settings",
                           "Loaded autologin settings", "About to create status dialog", "Created status dialog",
                           "About to call dlgLogon.DoModal", "Called dlgLogon.DoModal", "About to set column widths",
                           "About to set hotel filter flags", "About to create hotel alias map",
                           "About to create tabs", "About to create tooltips", "About to create currency menu",
                           "About to create favorites menu", "About to launch auto searches",
                           "About to save settings", "End"};
    // Searching on from the end of the last match proves the order of the lines, and the \r\n in
    // the pattern keeps "Start" from matching a longer step name.
    std::size_t pos = 0;
    for (const char* step : steps) {
        const std::string line = std::string("CRoomfinchDlg::OnInitDialog(): ") + step + "\r\n";
        std::size_t found = trace.find(line, pos);
        ASSERT_NE(found, std::string::npos) << step;
        pos = found + line.size();
    }
    // That line belongs to the case where all sites were saved as switched off. Here nothing was
    // saved and both start enabled.
    EXPECT_EQ(trace.find("No Websites are enabled"), std::string::npos);
}

TEST_F(ShellSequence, HotelierGetsNoResultsPageAndTheSideBySidePageComesFirst) {
    window.onLogin = [this](rf::LoginSession& s) {
        s.result = 1;
        // Hotelier takes away the Results page, and AllowFlexibleSearch adds the SmartSearch page.
        // With both set, the test sees the page order Rates, SmartSearch, WWW, and Rates becomes
        // the page shown first.
        dlg.UserInfo.ParseAssignments("UserID=5|Hotelier=1|AllowFlexibleSearch=1", '|');
    };
    ASSERT_TRUE(dlg.OnInitDialog(window));
    const auto& c = view.calls;
    EXPECT_EQ(Find(c, "CreatePage Results"), -1);
    EXPECT_LT(Find(c, "CreatePage Rates"), Find(c, "CreatePage SmartSearch"));
    EXPECT_LT(Find(c, "CreatePage SmartSearch"), Find(c, "CreatePage WWW"));
    EXPECT_GE(Find(c, "ActivatePage Rates"), 0);
    EXPECT_EQ(dlg.m_bResultsView, 0);
    EXPECT_EQ(view.statusLine, "Roomfinch Pro v2.75 (For Hoteliers)");
    // Export to Excel stays for a hotelier; Orbitz import goes.
    auto has = [&](int id) {
        return std::find(window.deletedEntries.begin(), window.deletedEntries.end(), id) != window.deletedEntries.end();
    };
    EXPECT_FALSE(has(rf::ID_EXPORT_EXCEL));
    EXPECT_TRUE(has(rf::ID_IMPORT_ORBITZ));
}

TEST_F(ShellSequence, ALoginNotCompletedEndsTheWindowWithoutTheRest) {
    loginResult = 0;
    // A false return means that the window has already been told to end with result 0. The steps
    // that follow the login, from the banner to the heartbeat timer, must all be skipped, and
    // saving is among them so that an aborted start leaves no settings file.
    EXPECT_FALSE(dlg.OnInitDialog(window));
    EXPECT_EQ(window.endResult, 0);
    EXPECT_EQ(Find(view.calls, "CreatePage"), -1);
    EXPECT_EQ(Find(view.calls, "NavigateBanner"), -1);
    EXPECT_FALSE(Exists(folder + "Roomfinch.dat"));  // no settings saved
    EXPECT_FALSE(view.scheduler.IsRunning(rf::kHeartbeatTimer));
}

TEST_F(ShellSequence, UpdaterStartedAtLoginKeepsTheCredentialsForTheNextStart) {
    window.onLogin = [](rf::LoginSession& s) {
        s.result = 0;
        // The login result is 0 here too, but the reason differs: an updater is about to replace
        // the program. The credentials are therefore written to a file for the next start instead
        // of being lost.
        s.updaterStarted = 1;
        s.email = "ann@example.test";
        s.password = "pw";
    };
    EXPECT_FALSE(dlg.OnInitDialog(window));
    EXPECT_TRUE(Exists(folder + "RoomfinchAutoLogin.dat"));
    // The next start finds the file: the updating window shows while it logs in by itself, and
    // closes before the settings are saved.
    rf::RecordingView view2;
    CRoomfinchDlg dlg2(&view2);
    // No login handler is set on this window, and the start-up still succeeds: the recording
    // window then completes the login by itself.
    rf::RecordingShellWindow window2(&view2.calls);
    ASSERT_TRUE(dlg2.OnInitDialog(window2));
    EXPECT_TRUE(window2.lastLogin.automatic);
    EXPECT_EQ(window2.lastLogin.email, "ann@example.test");
    const auto& c = view2.calls;
    EXPECT_LT(Find(c, "ShowUpdatingWindow 1"), Find(c, "RunLoginDialog"));
    EXPECT_GT(Find(c, "ShowUpdatingWindow 0"), Find(c, "FillFavoritesMenu"));
    // The file is good for one start. If it stayed, each later start would log in by itself as
    // well.
    EXPECT_FALSE(Exists(folder + "RoomfinchAutoLogin.dat"));
}

TEST_F(ShellSequence, MissingOrCorruptSettingsFileStartsWithTheDefaults) {
    // The empty entry stands for no file at all. A successful start-up saves its settings, so each
    // pass leaves a valid file behind, and the next one has to overwrite it with bad content
    // before it starts its own dialog.
    for (const char* content : {"", "garbage that is no settings file at all", "\x01\x02\x03"}) {
        if (*content) Touch(folder + "Roomfinch.dat", content);
        else ::unlink((folder + "Roomfinch.dat").c_str());
        rf::RecordingView v;
        CRoomfinchDlg d(&v);
        rf::RecordingShellWindow w(&v.calls);
        ASSERT_TRUE(d.OnInitDialog(w)) << content;
        EXPECT_GE(Find(v.calls, "ApplyPlacement 0"), 0);
        // These two values are defaults, so they show that nothing was taken from the unreadable
        // file.
        EXPECT_EQ(d.m_nColumnWidth[0], 150);
        EXPECT_EQ(d.m_nMaxSiteThreads, 6);
    }
}

TEST_F(ShellSequence, CommandLineEmailWithAPasswordLogsInAutomatically) {
    // The command line gives only the address. The password comes from the store, and having both
    // is what makes the login automatic.
    g_strCmdEmail = "bob@example.test";
    rf::RememberPassword("bob@example.test", "secret");
    ASSERT_TRUE(dlg.OnInitDialog(window));
    EXPECT_TRUE(window.lastLogin.automatic);
    EXPECT_EQ(window.lastLogin.password, "secret");
    // Without a password at hand the login is not automatic.
    rf::ForgetPassword("bob@example.test");
    // A fresh dialog reads the same command-line address, which is still set. The login still
    // takes place and succeeds, but the password is no longer found, so the user would have to
    // type it.
    rf::RecordingView v;
    CRoomfinchDlg d(&v);
    rf::RecordingShellWindow w(&v.calls);
    ASSERT_TRUE(d.OnInitDialog(w));
    EXPECT_FALSE(w.lastLogin.automatic);
}

TEST_F(ShellSequence, APasswordThatCannotBeRememberedIsToldOnceAfterAnOrdinaryLogin) {
    // The message needs three things together: no keyring, a login that asks to remember, and a
    // user who logged in by hand. Each further row changes one of these and expects silence.
    struct Case {
        const char* name;
        bool keyring;
        std::uint8_t remember;
        bool automatic;  // -email and -password: the login runs by itself
        std::size_t told;
    } cases[] = {
        {"no keyring, remember", false, 1, false, 1},
        {"no keyring, not remembered", false, 0, false, 0},
        {"keyring, remember", true, 1, false, 0},
        {"no keyring, remember, automatic login", false, 1, true, 0},
    };
    // Runs a start-up whose login asks (or not) to remember the password; returns how often the
    // user was told that it cannot be remembered.
    auto startUp = [](std::uint8_t remember) {
        rf::RecordingView v;
        CRoomfinchDlg d(&v);
        rf::RecordingShellWindow w(&v.calls);
        w.onLogin = [&](rf::LoginSession& s) {
            s.result = 1;
            s.remember = remember;
            d.UserInfo.ParseAssignments("UserID=5|SessionID=77|Email=bob@example.test|Password=typed", '|');
        };
        EXPECT_TRUE(d.OnInitDialog(w));
        std::size_t told = 0;
        // Only this one text is counted, so other messages shown during the start-up do not affect
        // the result. The comparison is done first, and its result adds 0 or 1.
        for (const auto& m : v.messages) told += m.text == rf::NoKeyringMessage();
        return told;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a store that does or does not act as a keyring. The reset drops the
        // command-line values of an earlier row, so the program folder has to be set again before
        // the dialog starts.
        rf::SetSecrets(std::make_unique<rf::MemorySecretStore>(c.keyring));
        ResetGlobals();
        g_strProgramFolder = folder;
        if (c.automatic) {
            g_strCmdEmail = "bob@example.test";
            g_strCmdPassword = "typed";
        }
        EXPECT_EQ(startUp(c.remember), c.told);
        // Once per run: a second start-up in the same process is not told again.
        if (c.told) {
            EXPECT_EQ(startUp(c.remember), 0u);
        }
    }
    // Puts back a store with a working keyring, so that the last row's store without one does not
    // stay installed.
    rf::SetSecrets(std::make_unique<rf::MemorySecretStore>());
}

TEST_F(ShellSequence, TheOneCommandPostedAtTheEndOfTheStartUp) {
    struct Case {
        const char* name;
        std::function<void()> set;
        const char* user;
        int command;  // 0: WM_SHOW_TIPS
    };
    // Each row sets a few globals and a role and gives the command expected from them. A queue
    // name starts automation only with something to produce: an output file, or an admin's alias
    // work. An input file alone is likewise not enough for orbitzUser and needs an output file
    // beside it, while the chaining flag works without either file.
    const Case cases[] = {
        {"nothing", [] {}, "UserID=1", 0},
        {"queue and excel output", [] { g_strQueueName = "a.queue"; g_strExcelOutput = "o.csv"; }, "UserID=1",
         rf::ID_SEARCH_AUTOMATION},
        {"queue alone", [] { g_strQueueName = "a.queue"; }, "UserID=1", 0},
        {"queue with aliases, admin", [] { g_strQueueName = "a.queue"; g_bEditAliases = 1; }, "Admin=1",
         rf::ID_SEARCH_AUTOMATION},
        {"match top 10 with images, admin", [] { g_bMatchTop10 = 1; g_bDownloadImages = 1; }, "Admin=1",
         rf::ID_SEARCH_AUTOMATION},
        {"match top 10, no admin", [] { g_bMatchTop10 = 1; g_bDownloadImages = 1; }, "Admin=0", 0},
        {"travelweb files", [] { g_strTextInput = "in.txt"; g_strTextOutput = "out.txt"; }, "TravelwebAutomation=1",
         rf::ID_IMPORT_TRAVELWEB},
        {"orbitz input and excel output", [] { g_strTextInput = "in.txt"; g_strExcelOutput = "o.csv"; },
         "OrbitzUser=1", rf::ID_IMPORT_ORBITZ},
        {"orbitz input alone", [] { g_strTextInput = "in.txt"; }, "OrbitzUser=1", 0},
        {"orbitz dates", [] { g_strOmhStartDate = "1/2/2030"; g_strExcelOutput = "o.csv"; }, "OrbitzUser=1",
         rf::ID_IMPORT_ORBITZ},
        {"orbitz chaining", [] { g_bLoadNextTravelweb = 1; }, "OrbitzUser=1", rf::ID_IMPORT_ORBITZ},
    };
    for (const Case& c : cases) {
        // Clears what the row before has set. Otherwise a queue name left over from one row would
        // choose the command for the next.
        ResetGlobals();
        c.set();
        CRoomfinchDlg d(&view);
        d.UserInfo.ParseAssignments(c.user, '|');
        // The choice depends only on the globals and the user's record, so it can be asked for
        // without running the start-up.
        EXPECT_EQ(d.ChooseStartupCommand(), c.command) << c.name;
    }
}

TEST_F(ShellSequence, CategoryLinksSitesAndCurrencies) {
    // A link of 9 characters takes the built-in address, one of 10 stays; the partner key of site
    // 20 replaces the built-in distribution key, an empty one changes nothing.
    rf::Settings().Set(rf::setting::kAirfareURL, "https://air.test/?key=1234567890");
    rf::Settings().Set(rf::setting::kDistributionKey, "1234567890");
    // The two links lie on either side of the limit: nine characters are too short to be taken as
    // an address and give way to the setting, while ten are kept as they are.
    rf::LoginSession s;
    s.airfareURL = "123456789";
    s.booksURL = "1234567890";
    dlg.PartnerKeyList.Add(Record("TravelSiteID=20|Key="));
    dlg.TakeCategoryLinks(s);
    EXPECT_EQ(dlg.m_strAirfareURL, "https://air.test/?key=1234567890");
    EXPECT_EQ(dlg.m_strBooksURL, "1234567890");
    // Removes the record with the empty key first, so that site 20 has a single record when the
    // links are taken again. The key ABC then replaces 1234567890 inside the built-in address.
    dlg.PartnerKeyList.DeleteAll();
    dlg.PartnerKeyList.Add(Record("TravelSiteID=20|Key=ABC"));
    dlg.TakeCategoryLinks(s);
    EXPECT_EQ(dlg.m_strAirfareURL, "https://air.test/?key=ABC");
    // The settings are shared by the whole process, so the two test values must not reach later
    // tests.
    rf::Settings().Clear();

    // Every saved UseWebsite 0: all enabled again, with the trace line.
    g_bStartupTrace = true;
    g_nSessionLogId = 99;
    dlg.TravelSites.Add(Record("TravelSiteID=3"));
    dlg.TravelSites.Add(Record("TravelSiteID=4"));
    // Saved choices are keyed by the site's id as text. With both sites at 0 no site would be left
    // to search, and that is the one case in which the saved choices are overruled.
    dlg.SavedUseWebsite.SetInt("3", 0);
    dlg.SavedUseWebsite.SetInt("4", 0);
    dlg.SavedColumnWidths.SetInt("4", 77);
    dlg.ApplySiteColumnSettings();
    for (CNameValue* site : dlg.TravelSites) EXPECT_EQ(site->GetInt("UseWebsite"), 1);
    // Overruling the choices leaves the saved widths alone: site 4 keeps its 77.
    EXPECT_EQ(dlg.TravelSites.FindByInt("TravelSiteID", 4)->GetInt("ColumnWidth"), 77);
    EXPECT_NE(ReadAll(StartupDebugPath(99)).find("No Websites are enabled.  Enabling them all.\r\n"),
              std::string::npos);

    // Currencies: the last match counts; with none, the last "USD" at rate 1; at most 100 entries.
    dlg.UserInfo.Set("CurrencyCode", "GBP");
    dlg.CurrencyList.Add(Record("CurrencyName=Pound A|CurrencyCode=GBP|ConversionRate=0.7"));
    // The second record has its code in lower case and still matches. It comes later, so it wins
    // over the first: id 1225 and rate 0.8.
    dlg.CurrencyList.Add(Record("CurrencyName=Pound B|CurrencyCode=gbp|ConversionRate=0.8"));
    int checked = 0;
    auto entries = dlg.BuildCurrencyMenu(checked);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (std::pair<int, std::string>(1224, "Pound A (GBP)")));
    EXPECT_EQ(checked, 1225);
    EXPECT_DOUBLE_EQ(dlg.UserInfo.GetDouble("CurrencyRate"), 0.8);
    dlg.UserInfo.Set("CurrencyCode", "JPY");
    // Together with the two pound records this makes 122 currencies, of which the first 100 get
    // the ids 1224 to 1323. No record has the code JPY, so the choice falls to dollars, and the
    // last dollar entry inside the limit is 1323.
    for (int i = 0; i < 120; ++i) dlg.CurrencyList.Add(Record("CurrencyName=Dollar|CurrencyCode=USD|ConversionRate=2"));
    entries = dlg.BuildCurrencyMenu(checked);
    EXPECT_EQ(entries.size(), 100u);
    EXPECT_EQ(checked, 1323);  // the last USD entry that has one
    // Name and rate of the fallback are fixed values. The records in the list say "Dollar" and 2
    // and are not used for them.
    EXPECT_EQ(dlg.UserInfo.Get("CurrencyName"), "United States Dollars");
    EXPECT_DOUBLE_EQ(dlg.UserInfo.GetDouble("CurrencyRate"), 1.0);
}

TEST_F(ShellSequence, CloseIsRefusedWhileSitesSearchAndOtherwiseTearsDown) {
    ASSERT_TRUE(dlg.OnInitDialog(window));
    // Replaces the folder chosen by the start-up with a private one, so the test can put files
    // there and see them deleted. It lies outside the fixture's folder and is removed separately
    // at the end.
    dlg.m_strTempFolder = rf::MakePrivateTempFolder();
    Touch(dlg.m_strTempFolder + "booking.html");
    Touch(dlg.m_strTempFolder + "Map.html");
    // The login gave session 77, and the results page carrying that number is the one deleted at
    // close.
    Touch(folder + "RoomfinchResults77.html");
    Touch(folder + "RoomfinchResults78.html");

    dlg.m_nOutstandingSites = 3;
    // Drops the calls recorded by the start-up, so that an empty list after OnClose proves that
    // the refusal did nothing visible.
    view.calls.clear();
    EXPECT_FALSE(dlg.OnClose(window));
    EXPECT_TRUE(view.calls.empty());  // nothing at all, no message
    EXPECT_EQ(dlg.m_bClosing, 0);

    dlg.m_nOutstandingSites = 0;
    ::unlink((folder + "Roomfinch.dat").c_str());
    EXPECT_TRUE(dlg.OnClose(window));
    EXPECT_EQ(dlg.m_bClosing, 1);
    EXPECT_TRUE(Exists(folder + "Roomfinch.dat"));
    EXPECT_FALSE(Exists(dlg.m_strTempFolder + "booking.html"));
    EXPECT_FALSE(Exists(dlg.m_strTempFolder + "Map.html"));
    EXPECT_FALSE(Exists(folder + "RoomfinchResults77.html"));
    EXPECT_TRUE(Exists(folder + "RoomfinchResults78.html"));  // pages View/Print numbered otherwise stay
    EXPECT_FALSE(view.scheduler.IsRunning(rf::kHeartbeatTimer));
    EXPECT_TRUE(view.pages.empty());
    // An ordinary close ends the window with 2, whereas a login that was not completed ends it
    // with 0.
    EXPECT_EQ(window.endResult, 2);
    rf::RemoveTree(dlg.m_strTempFolder);
}

TEST_F(ShellSequence, ASettingsSaveThatFailsAtCloseIsToldUnlessTheCloseCannotWait) {
    for (bool canVeto : {true, false}) {
        SCOPED_TRACE(canVeto);
        CRoomfinchDlg d(&view);
        ASSERT_TRUE(d.OnInitDialog(window));
        // The start-up may have shown messages of its own, and the view is shared by both passes,
        // so only those from the close are counted.
        view.messages.clear();
        // This folder does not exist, so the settings file cannot be created. It is changed after
        // the start-up so that only the save at close fails.
        d.m_strFolder = folder + "gone/";
        // The close goes through in both passes, since a failed save does not hold it up. When the
        // close cannot be vetoed, a message box would make it wait, so the failure is passed over
        // in silence.
        EXPECT_TRUE(d.OnClose(window, canVeto));
        ASSERT_EQ(view.messages.size(), canVeto ? 1u : 0u);
        if (canVeto) {
            EXPECT_NE(view.messages[0].text.find("could not save your settings"), std::string::npos);
        }
    }
}

TEST_F(ShellSequence, CloseLetsALastServiceRequestEndBeforeItCancelsWhatStillRuns) {
    ASSERT_TRUE(dlg.OnInitDialog(window));
    // Both flags are shared with the worker thread and so are atomic. The worker sends only if it
    // has not been cancelled after its 50 ms, so sent becomes true only if OnClose waits for
    // running work before it calls the cancel function.
    std::atomic<bool> cancelled{false}, sent{false};
    rf::WorkerThreads::Instance().Start(
        "result log",
        [&] {
            std::this_thread::sleep_for(50ms);  // the request on its way
            if (!cancelled) sent = true;
        },
        [&] { cancelled = true; });
    EXPECT_TRUE(dlg.OnClose(window));
    EXPECT_TRUE(sent);
    EXPECT_FALSE(cancelled);
}

TEST_F(ShellSequence, AnUnvetoableCloseJoinsTheSiteThreadsBeforeTheTearDown) {
    ASSERT_TRUE(dlg.OnInitDialog(window));
    // This worker runs until it is cancelled and then needs another 20 ms. Waiting alone would not
    // end it, and cancelling without joining would let the tear-down run while the thread still
    // uses the dialog's data.
    std::atomic<bool> cancel{false}, ended{false};
    rf::WorkerThreads::Instance().Start(
        "site",
        [&] {
            while (!cancel) std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(20ms);  // still reading what the dialog owns
            ended = true;
        },
        [&] { cancel = true; });
    // Starts as false, so a close that removed no page would fail the check too.
    bool endedBeforePagesWent = false;
    view.onPageChanged = [&](rf::Page, bool created) {
        if (!created) endedBeforePagesWent = ended.load();
    };
    // With an ordinary close, outstanding sites are a reason to refuse. When the close cannot be
    // vetoed it has to go ahead, and the sites' threads must be ended first.
    dlg.m_nOutstandingSites = 2;
    EXPECT_TRUE(dlg.OnClose(window, /*canVeto=*/false));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(endedBeforePagesWent);
    EXPECT_EQ(rf::WorkerThreads::Instance().LiveCount(), 0u);
}

TEST_F(ShellSequence, ASiteSwitchedOffStaysOffOverRestarts) {
    // Each start-up logs in (the reply sends every site "TRUE"), takes the saved choices and saves
    // them again at its end; the user switches site 43 off in the first run only.
    auto startUp = [this](bool switchOff) {
        rf::RecordingView v;
        CRoomfinchDlg d(&v);
        rf::RecordingShellWindow w(&v.calls);
        // The handler fills d rather than the fixture's dialog, because each run needs the site
        // list in the dialog it starts.
        w.onLogin = [&d](rf::LoginSession& s) {
            s.result = 1;
            d.UserInfo.ParseAssignments("UserID=5|SessionID=77", '|');
            d.TravelSites.Add(Record("TravelSiteID=3|Name=Expedia|UseWebsite=TRUE"));
            d.TravelSites.Add(Record("TravelSiteID=43|Name=Travelweb|UseWebsite=TRUE"));
        };
        EXPECT_TRUE(d.OnInitDialog(w));
        if (switchOff) {
            // The start-up has already saved by now, so the change needs a save of its own. Site 3
            // stays on; with both off, the next start would enable all sites again.
            d.TravelSites.FindByInt("TravelSiteID", 43)->SetInt("UseWebsite", 0);
            EXPECT_TRUE(d.SaveSettings());
        }
        std::map<int, bool> used;
        // Goes through UsesWebsite because the field can hold the service's "TRUE" as well as a
        // number from SetInt.
        for (CNameValue* site : d.TravelSites) used[site->GetInt("TravelSiteID")] = rf::UsesWebsite(*site);
        return used;
    };
    startUp(true);
    // Run 2 shows that the saved 0 overrides the reply's "TRUE". Run 3 shows that run 2 saved the
    // choice again rather than what the reply said.
    for (int run = 2; run <= 3; ++run) {
        const std::map<int, bool> used = startUp(false);
        EXPECT_TRUE(used.at(3)) << "run " << run;
        EXPECT_FALSE(used.at(43)) << "run " << run;
    }
}

TEST_F(ShellSequence, TheSideBySidePageStartsWithTheSavedFiltersAndTheTakenCurrency) {
    // A first run saves a price range and a distance.
    {
        // The first dialog lives in its own scope, so the second can get these values only from
        // the settings file.
        rf::RecordingView v;
        CRoomfinchDlg d(&v);
        rf::RecordingShellWindow w(&v.calls);
        ASSERT_TRUE(d.OnInitDialog(w));
        d.m_dPriceMin = 50;
        d.m_dPriceMax = 200;
        d.m_dDistanceMax = 3;
        ASSERT_TRUE(d.SaveSettings());
    }
    // The next start makes the side-by-side page as its window does; the login's currency "eur"
    // is taken from the currency list as "EUR".
    std::unique_ptr<HotelRatesModel> page;
    view.onPageChanged = [&](rf::Page p, bool created) {
        if (p != rf::Page::Rates || !created) return;
        // The page is created inside the view's callback, in the middle of the start-up, and is
        // known to the dialog from then on. It takes the dialog's values before it initialises
        // itself, so its filters and captions can be based on the saved ones.
        page = std::make_unique<HotelRatesModel>(&dlg);
        dlg.m_pRatesTab = page.get();
        page->TakeDialogValues();
        page->OnInitDialog(view.Timers().Now());
    };
    ASSERT_TRUE(dlg.OnInitDialog(window));
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(page->m_dPriceMax, 200);
    EXPECT_DOUBLE_EQ(page->m_dPriceMin, 50);
    EXPECT_DOUBLE_EQ(page->m_dDistanceMax, 3);
    // The saved limits alone switch the filters on: a price range of 50 to 200 and a distance of
    // 3.
    EXPECT_TRUE(page->m_bFilterOn[kPriceFilter]);
    EXPECT_TRUE(page->m_bFilterOn[kDistanceFilter]);
    EXPECT_NE(page->m_strPriceCaption.find(" added in EUR."), std::string::npos) << page->m_strPriceCaption;
    // The page belongs to this test and is destroyed when it ends, while the dialog lives on in
    // the fixture, so the pointer must not be left behind.
    dlg.m_pRatesTab = nullptr;
}

TEST_F(ShellSequence, TheMapStartupShowsTheMapSiteInTheSurfPageWithTheSearchButtonInitializing) {
    // The pages as their windows make them; the Surf page's reports are recorded.
    std::unique_ptr<HotelRatesModel> rates;
    std::unique_ptr<WWWModel> www;
    std::vector<std::string> reports;
    view.onPageChanged = [&](rf::Page p, bool created) {
        if (!created) return;
        if (p == rf::Page::Rates) {
            rates = std::make_unique<HotelRatesModel>(&dlg);
            dlg.m_pRatesTab = rates.get();
        } else if (p == rf::Page::WWW) {
            www = std::make_unique<WWWModel>(&dlg);
            // Installed as soon as the page exists, so that an address opened later in the same
            // start-up is recorded.
            www->m_fnReport = [&](const std::string& url) { reports.push_back(url); };
            dlg.m_pWWWTab = www.get();
        }
    };
    for (const char* source : {"Google", "MSN"}) {
        SCOPED_TRACE(source);
        g_strMapSource = source;
        // Both passes append to the same list, so it is emptied before each start-up.
        reports.clear();
        ASSERT_TRUE(dlg.OnInitDialog(window));
        const bool msn = std::string(source) == "MSN";
        // With "Google" nothing is started: the flags stay 0, no timer runs and the search button
        // is usable. With "MSN" the map site is opened once in the Surf page, the timer runs, and
        // the search button stays disabled while it shows that it is initializing.
        EXPECT_EQ(g_bMapInitializing, msn ? 1 : 0);
        EXPECT_EQ(rates->m_bSearchInitializing, msn ? 1 : 0);
        EXPECT_EQ(rates->m_bSearchEnabled, !msn);
        EXPECT_EQ(www->m_bMapStartup, msn ? 1 : 0);
        EXPECT_EQ(view.scheduler.IsRunning(rf::kMapStartupTimer), msn);
        EXPECT_EQ(reports, msn ? std::vector<std::string>{"http://www.mapsite.test/home.aspx"}
                               : std::vector<std::string>{});
        // Undoes what a map start-up leaves running, so that it does not carry over into whatever
        // runs next.
        view.scheduler.KillTimer(rf::kMapStartupTimer);
        g_bMapInitializing = 0;
    }
    // Both page models are locals and go away before the fixture's dialog does.
    dlg.m_pRatesTab = nullptr;
    dlg.m_pWWWTab = nullptr;
}
