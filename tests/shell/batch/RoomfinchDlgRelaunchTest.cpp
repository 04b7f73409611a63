/*
 * Checks how a running session starts a copy of itself and hands over the password without putting
 * it on the command line. Argument lists are built from the user and the global switches, or
 * refused altogether; LaunchAnotherInstance then puts the program path in front and passes the
 * password through the secret store, or through a pipe when there is no keyring. Most tests record
 * the start through m_fnStartCopy, and the last one starts a real process. The globals and the
 * secret store are shared state, so they are set up before each use and reset afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "batch/OrbitzProcessingModel.h"
#include "batch/Relaunch.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Globals.h"
#include "foundation/SecretStore.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "shell/CommandLine.h"
#include "shell/CommandTable.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "tests/platform/TestHelper.h"

namespace {

using Args = std::vector<std::string>;

// The blank matters: it would split the password if it ever passed through a line cut at blanks.
constexpr const char* kPassword = "s3cret pw";

void SetUser(CNameValue& user, const std::string& email, bool admin) {
    user.Set("Email", email);
    user.Set("Password", kPassword);
    user.SetInt("Admin", admin ? 1 : 0);
}

// The two switch lists of the copies, as the starting copy's switches make them.
TEST(RelaunchArguments, KeepTheOrderOfTheListsAndNeverCarryThePassword) {
    // One row of the table: the user, the switches to set on freshly reset globals, and the
    // expected list. An empty want means that no copy may be started at all.
    struct Case {
        const char* name;
        bool orbitz;  // the Orbitz list, else the administrator's
        std::string email;
        bool admin;
        std::function<void()> switches;
        std::optional<Args> want;
    };
    // Holds blanks and quotes. The path must come out as one element exactly as it is, because the
    // arguments go to the process as a list and need no quoting.
    const std::string out = "/home/ann/My Results \"q\".txt";
    const std::vector<Case> cases = {
        {"orbitz, a blank in the output path, -LoadNextOMH -close", true, "ann@b.test", false,
         [&] {
             // Threads and properties are not set in this row, so the list shows their defaults, 5
             // and 250.
             g_strExcelOutput = out;
             g_bLoadNextOMH = 1;
             g_bCloseWhenDone = 1;
             g_bLaunchAnother = 1;
         },
         Args{"-Email", "ann@b.test", "-threads", "5", "-OrbitzProperties", "250", "-exceloutput", out, "-LaunchAnother",
              "-close", "-LoadNextOMH"}},
        {"orbitz, every optional switch", true, "ann@b.test", false,
         [] {
             // The launch switch is not set here, yet -LaunchAnother is expected: the Orbitz list
             // carries it regardless, whereas the administrator's list needs it set.
             g_nThreads = 7;
             g_nOrbitzProperties = 900;
             g_strExcelOutput = "/o.txt";
             g_bCloseWhenDone = 1;
             // This switch works in reverse: -notaxes appears when the value is 0.
             g_bTaxIncluded = 0;
             g_bAppendOutput = 1;
             g_bLoadNextOMH = 1;
             g_bLoadNextTravelweb = 1;
             g_bStartupTrace = true;
         },
         Args{"-Email", "ann@b.test", "-threads", "7", "-OrbitzProperties", "900", "-exceloutput", "/o.txt",
              "-LaunchAnother", "-close", "-notaxes", "-appendoutput", "-LoadNextOMH", "-LoadNextTravelweb", "-DS"}},
        {"admin, both edit switches", false, "root@b.test", true,
         [] {
             g_bLaunchAnother = 1;
             g_bEditAliases = 1;
             g_bEditHotels = 1;
             g_nTimeout = 5;
             g_bMatchTop10 = 1;
             g_bCloseWhenDone = 1;
         },
         Args{"-Email", "root@b.test", "-EditAliases", "-EditHotels", "-Timeout", "5", "-LaunchAnother", "-MatchTop10",
              "-close"}},
        {"admin, images only", false, "root@b.test", true,
         [] {
             g_bLaunchAnother = 1;
             // Without the hotel switch beside it, the alias switch is dropped from the list;
             // compare the row above, where both are set and both appear.
             g_bEditAliases = 1;
             g_bDownloadImages = 1;
             g_bSetImageURL = 1;
             g_bMapEnabled = 0;
             g_nTimeout = -1;
         },
         Args{"-Email", "root@b.test", "-Timeout", "-1", "-LaunchAnother", "-DownloadImages", "-SetImageURL", "-nomap"}},
        {"admin, -editaliases alone", false, "root@b.test", true,
         [] {
             // The alias switch alone gives the copy nothing to do, so no list is made even for an
             // administrator who asked for another launch.
             g_bLaunchAnother = 1;
             g_bEditAliases = 1;
         },
         std::nullopt},
        {"admin without -LaunchAnother", false, "root@b.test", true, [] { g_bDownloadImages = 1; }, std::nullopt},
        {"not an administrator", false, "ann@b.test", false,
         [] {
             g_bLaunchAnother = 1;
             g_bDownloadImages = 1;
         },
         std::nullopt},
        {"orbitz, an address with a blank", true, "ann@b.test -server evil.test", false, [] {}, std::nullopt},
        {"admin, an address with a tab", false, "root@b.test\t-port", true,
         [] {
             // The switches would be enough for a start, so the refusal comes from the tab in the
             // address: any such gap could be taken for the start of another switch.
             g_bLaunchAnother = 1;
             g_bDownloadImages = 1;
         },
         std::nullopt},
        {"orbitz, no address", true, "", false, [] {}, std::nullopt},
    };
    for (const Case& c : cases) {
        ResetGlobals();
        // The trace flag is cleared by hand before and after each row, so -DS can appear only
        // where a row sets it.
        g_bStartupTrace = false;
        c.switches();
        CNameValue user;
        SetUser(user, c.email, c.admin);
        const std::optional<Args> got = c.orbitz ? rf::OrbitzRelaunchArguments(user) : rf::AdminRelaunchArguments(user);
        g_bStartupTrace = false;
        EXPECT_EQ(got, c.want) << c.name;
        // A refused list has no elements, so the checks by index below must be skipped.
        if (!got) continue;
        ASSERT_GE(got->size(), 2u);
        EXPECT_EQ((*got)[0], "-Email") << c.name;
        EXPECT_EQ((*got)[1], c.email) << c.name;
        // Looks for the first part of the password only, so a password cut at its blank would be
        // noticed too.
        for (const std::string& a : *got) EXPECT_EQ(a.find("s3cret"), std::string::npos) << c.name;
    }
    ResetGlobals();
}

// What one start was given. The descriptors in the options are plain numbers and may be closed by
// the time a test reads them.
struct Started {
    Args argv;
    rf::ProcessOptions options;
};

// Gives each test a dialog with a signed-in user, a store with a keyring and a start function that
// records its arguments. Tests set startWorks to false to make the start fail.
class LaunchAnotherInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        Install(true);
        SetUser(dlg.UserInfo, "ann@b.test", false);
        dlg.m_fnStartCopy = [this](const Args& argv, const rf::ProcessOptions& options) {
            started.push_back({argv, options});
            return startWorks;
        };
    }
    void TearDown() override {
        rf::SetSecrets(nullptr);
        ResetGlobals();
    }
    // Replaces the store that the whole program uses. The raw reference is taken before ownership
    // moves away; it stays good because the move does not relocate the object, but only until the
    // next SetSecrets.
    rf::MemorySecretStore& Install(bool keyring) {
        auto store = std::make_unique<rf::MemorySecretStore>(keyring);
        rf::MemorySecretStore& s = *store;
        rf::SetSecrets(std::move(store));
        secrets = &s;
        return s;
    }
    rf::RecordingView view;
    CRoomfinchDlg dlg{&view};
    std::vector<Started> started;
    bool startWorks = true;
    rf::MemorySecretStore* secrets = nullptr;
};

// The menu command passes no address, so there is no password to hand over: neither a descriptor
// nor a store entry may appear.
TEST_F(LaunchAnotherInstance, APlainSessionStartsTheProgramAloneAndHandsNothingOver) {
    const rf::CommandTable saved = rf::MainCommands();
    rf::RegisterMainDialogHandlers();
    EXPECT_TRUE(rf::MainCommands().Run(rf::ID_START_ANOTHER_SESSION, dlg, dlg.MenuStateNow(0)));
    rf::MainCommands() = saved;
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].argv, Args{rf::ExecutablePath()});
    EXPECT_TRUE(started[0].options.descriptors.empty());
    EXPECT_EQ(secrets->Size(), 0u);
}

TEST_F(LaunchAnotherInstance, WithAKeyringThePasswordWaitsInTheOneShotEntryEvenWhenTheParentClosesAtOnce) {
    rf::test::TempFolder folder;
    dlg.m_strFolder = folder.Path();
    // With remembering off, SaveSettings drops the stored password, which is the situation the
    // hand-over entry has to survive.
    dlg.m_bRememberPassword = 0;
    EXPECT_TRUE(dlg.LaunchAnotherInstance({"-Email", "ann@b.test", "-LaunchAnother"}));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].argv, (Args{rf::ExecutablePath(), "-Email", "ann@b.test", "-LaunchAnother"}));
    EXPECT_TRUE(started[0].options.descriptors.empty());
    // The close sequence under -close saves the settings, which forgets a password not to be
    // remembered; the copy's entry is another.
    dlg.SaveSettings();
    // The -1 says that there is no pipe, so the password can only come from the store.
    EXPECT_EQ(rf::TakeHandedOffPassword("ann@b.test", -1), kPassword);
}

// The start function plays the child and reads the pipe during the call, since the parent closes
// its end as soon as the start returns.
TEST_F(LaunchAnotherInstance, WithoutAKeyringThePasswordGoesThroughAPipeNamedOnTheCopysLine) {
    Install(false);
    int pipeInChild = -1;
    std::string handed;
    dlg.m_fnStartCopy = [&](const Args& argv, const rf::ProcessOptions& options) {
        started.push_back({argv, options});
        if (options.descriptors.size() == 1) {
            // Each pair holds the parent's descriptor first and the number it gets in the child
            // second; the second is the one named after -passwordfd.
            pipeInChild = options.descriptors[0].second;
            // Reads through a duplicate, so the parent's own descriptor is left for
            // LaunchAnotherInstance to close.
            rf::ReadPasswordPipe(::dup(options.descriptors[0].first), handed);
        }
        return true;
    };
    EXPECT_TRUE(dlg.LaunchAnotherInstance({"-Email", "ann@b.test"}));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].argv, (Args{rf::ExecutablePath(), "-Email", "ann@b.test", "-passwordfd", std::to_string(pipeInChild)}));
    EXPECT_EQ(handed, kPassword);
    // The parent's end is closed after the start.
    EXPECT_EQ(fcntl(started[0].options.descriptors[0].first, F_GETFD), -1);
}

TEST_F(LaunchAnotherInstance, ACopyThatCannotStartLeavesNoPasswordBehindAndIsReportedFalse) {
    startWorks = false;
    EXPECT_FALSE(dlg.LaunchAnotherInstance({"-Email", "ann@b.test"}));
    // An entry that no copy will ever collect must not stay behind in the store.
    EXPECT_EQ(secrets->Size(), 0u);
    // The failure is told only through the return value; no message is shown here.
    EXPECT_TRUE(view.messages.empty());
}

// Checks the order as well as the result: nothing has started while the batch dialog is up, the
// copy follows when it ends, and the close request comes last.
TEST_F(LaunchAnotherInstance, AnOrbitzBatchUnderTheSwitchStartsTheCopyThenCloses) {
    g_bLaunchAnother = 1;
    g_bCloseWhenDone = 1;
    g_strExcelOutput = "/data/out put.txt";
    view.batchDialog = [&](rf::BatchDialogModel&) {
        EXPECT_TRUE(started.empty());
        return 1;
    };
    dlg.OnImportOrbitzFile();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].argv, (Args{rf::ExecutablePath(), "-Email", "ann@b.test", "-threads", "5", "-OrbitzProperties",
                                     "250", "-exceloutput", "/data/out put.txt", "-LaunchAnother", "-close"}));
    EXPECT_EQ(view.calls.back(), "PostClose");
    // An address that could smuggle a switch in starts no copy.
    started.clear();
    dlg.UserInfo.Set("Email", "ann@b.test -server x");
    dlg.OnImportOrbitzFile();
    EXPECT_TRUE(started.empty());
}

// The copy: parses the command line it was given (the elements in RF_CHILD_ARGS, split at 0x1F)
// once its parent has gone, and ends 0 when it finds the password for its address.
const rf::test::HelperMode kRelaunchedCopy("relaunched-copy", [] {
    const std::string folder = std::getenv("RF_TEST_FOLDER");
    // The exit codes tell the failures apart: 2 when the parent's signal never came, 1 when the
    // address or the password was wrong.
    if (!rf::test::WaitForFile(folder + "parent-gone", 20000)) return 2;
    // Fills the place of the program path, which the joined string leaves out.
    Args argv = {"roomfinch"};
    std::istringstream in(std::getenv("RF_CHILD_ARGS"));
    for (std::string a; std::getline(in, a, '\x1f');) argv.push_back(a);
    ParseCommandLine(argv);
    return PasswordForCommandLineEmail() == kPassword && g_strCmdEmail == "ann@b.test" ? 0 : 1;
});

// Proves with a real process that the password written to the pipe stays readable after the parent
// has closed its end and its dialog is gone.
TEST(LaunchAnotherInstanceChild, ARealCopyReadsItsPipeAfterItsParentHasGone) {
    ResetGlobals();
    // No keyring, so the password has to take the pipe.
    rf::SetSecrets(std::make_unique<rf::MemorySecretStore>(false));
    rf::test::TempFolder folder;
    pid_t pid = -1;
    {
        // The view and the dialog live only in this inner block. They are destroyed before the
        // signal file is written, so the copy reads its password when they no longer exist.
        rf::RecordingView view;
        CRoomfinchDlg dlg(&view);
        SetUser(dlg.UserInfo, "ann@b.test", false);
        dlg.m_fnStartCopy = [&](const Args& argv, const rf::ProcessOptions& options) {
            std::string joined;
            // Starts at 1 to leave out the program path. The separator is 0x1F rather than a
            // blank, so an argument containing blanks stays whole.
            for (std::size_t i = 1; i < argv.size(); ++i) joined += (i > 1 ? "\x1f" : "") + argv[i];
            rf::ProcessOptions o = rf::test::HelperOptions(
                "relaunched-copy", {"RF_CHILD_ARGS=" + joined, "RF_TEST_FOLDER=" + folder.Path()});
            // HelperOptions makes fresh options, so the pipe must be carried over, or the number
            // after -passwordfd would name nothing in the child.
            o.descriptors = options.descriptors;
            pid = rf::StartProcess({rf::ExecutablePath()}, o);
            return pid > 0;
        };
        ASSERT_TRUE(dlg.LaunchAnotherInstance({"-Email", "ann@b.test", "-LaunchAnother", "-close"}));
    }
    std::ofstream(folder.Path() + "parent-gone") << "";
    // This wait of 30 seconds is longer than the child's own 20, so a missing signal shows up as
    // exit code 2 and not as a timeout here.
    EXPECT_EQ(rf::WaitProcess(pid, std::chrono::seconds(30)), 0);
    rf::SetSecrets(nullptr);
    ResetGlobals();
}

}  // namespace
