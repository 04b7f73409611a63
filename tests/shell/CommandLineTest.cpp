/*
 * Feeds made-up argument vectors to ParseCommandLine and checks what it leaves in the program's
 * globals, which are its only output here. The fixture puts those globals back to their built-in
 * values before a parse and again after a test, so a case sees just its own switches. Most tests
 * are tables of tokens with a check to run after the parse. The last two cover the helper that
 * cuts one argument out of a text, and the password lookup, which depends on the globals and on
 * the installed secret store together.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/SecretStore.h"
#include "shell/CommandLine.h"
#include "foundation/Globals.h"

namespace {

class CommandLine : public ::testing::Test {
protected:
    // Sets the trace flag and the password descriptor itself as well, so both have a known start
    // whatever ResetGlobals covers; -1 means no descriptor.
    static void Defaults() {
        ResetGlobals();
        g_bStartupTrace = false;
        g_nPasswordFd = -1;
    }
    void TearDown() override { Defaults(); }
    // Takes the vector by value, because it puts the program path in front and the caller's case
    // must stay as it is.
    void Parse(std::vector<std::string> args) {
        Defaults();
        args.insert(args.begin(), "/opt/Room finch/roomfinch");  // argv[0]: one token, ignored
        ParseCommandLine(args);
    }
    // Parses each case's tokens from the built-in values and checks the result.
    struct Case {
        std::vector<std::string> args;
        // Reads the globals at the time of the call, so it has to run before the next Parse resets
        // them.
        std::function<bool()> expect;
        const char* what;
    };
    // A failed case is reported by its text and the next one still runs. The globals keep the
    // result of the last case when this returns.
    void RunCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            Parse(c.args);
            EXPECT_TRUE(c.expect()) << c.what;
        }
    }
};

}  // namespace

TEST_F(CommandLine, TheBuiltInValuesStandWithoutSwitches) {
    Parse({});
    EXPECT_EQ(g_nThreads, 5);
    EXPECT_EQ(g_nOrbitzProperties, 250);
    EXPECT_EQ(g_nServicePort, 443);
    EXPECT_EQ(g_nOmhNights, 1);
    EXPECT_EQ(g_nOutputFormat, 3);
    EXPECT_TRUE(g_bMapEnabled && g_bEstimateTotals && g_bServiceSsl && g_bServiceHttp11 && g_bTaxIncluded &&
                g_bIncludeNearbyCities);
    // -1 marks a switch that was not given, which keeps it apart from an explicit 0 or 1.
    for (int v : {g_nCmdOrbitzDepth, g_nCmdAAA, g_nCmdCUX, g_nCmdTHR, g_nCmdWEBHTL, g_nCmdRD, g_nCmdSR, g_nCmdCS,
                  g_nCmdTravelweb, g_nCmdInc, g_nPasswordFd})
        EXPECT_EQ(v, -1);
}

// Out-of-range numbers go to the nearest limit: 99 threads become 15 and 0 becomes 1. Text counts
// up to its first non-digit, so "7x" is 7 and "x" is 0. A number switch at the end of the line
// leaves the built-in value.
TEST_F(CommandLine, NumbersAreClampedOrReadAsZeroOne) {
    RunCases({
        {{"/THREADS", "99"}, [] { return g_nThreads == 15; }, "/THREADS 99"},
        {{"-threads", "0"}, [] { return g_nThreads == 1; }, "-threads 0"},
        {{"-threads", "7x"}, [] { return g_nThreads == 7; }, "leading digits"},
        {{"-threads"}, [] { return g_nThreads == 5; }, "-threads last"},
        {{"-OrbitzProperties", "3"}, [] { return g_nOrbitzProperties == 5; }, "properties 3"},
        {{"-orbitzproperties", "9000"}, [] { return g_nOrbitzProperties == 5000; }, "properties 9000"},
        {{"-SR", "30"}, [] { return g_nCmdSR == 25; }, "-SR 30"},
        {{"-CS", "0"}, [] { return g_nCmdCS == 1; }, "-CS 0"},
        {{"-AAA", "7"}, [] { return g_nCmdAAA == 1; }, "-AAA 7"},
        {{"-AAA", "-3"}, [] { return g_nCmdAAA == 0; }, "-AAA -3"},
        {{"-AAA", "x"}, [] { return g_nCmdAAA == 0; }, "-AAA x"},
        {{"/tw", "1", "-inc", "0", "-RD", "+1"},
         [] { return g_nCmdTravelweb == 1 && g_nCmdInc == 0 && g_nCmdRD == 1; },
         "0/1 forms"},
        {{"-port", "80", "-PORT", "8443"}, [] { return g_nServicePort == 8443; }, "last one wins"},
        {{"-port", "99999999999"}, [] { return g_nServicePort == 2147483647; }, "held to 32 bits"},
        {{"-timeout", "-1", "-format", "0"}, [] { return g_nTimeout == -1 && g_nOutputFormat == 0; }, "plain numbers"},
        {{"-passwordfd", "7"}, [] { return g_nPasswordFd == 7; }, "-passwordfd"},
    });
}

// A token has to match a switch name completely, with a dash or a slash before it. The long names
// LoadNextOMHSet and LaunchAnotherOrbitzSearch count only after a slash, and their short names are
// refused there.
TEST_F(CommandLine, SwitchesMatchWholeTokensInEitherFormAndAnyCase) {
    RunCases({
        {{"-DeBuGeXpEdIa", "/debugNRB", "/DEBUGHOTELSCOM"},
         [] { return g_bDebugExpedia && g_bDebugNrb && g_bDebugHotelDiscounts; },
         "mixed case"},
        {{"-debugexpediaX", "-debug", "debugexpedia"}, [] { return !g_bDebugExpedia; }, "no prefixes"},
        {{"/NoMap"}, [] { return !g_bMapEnabled; }, "/NoMap"},
        {{"-nm", "-nossl", "-notaxes"},
         [] { return !g_bMapEnabled && !g_bServiceSsl && !g_bTaxIncluded; },
         "flags that clear"},
        {{"-nossl", "/usessl"}, [] { return g_bServiceSsl; }, "last flag wins"},
        {{"-LoadNextOMHSet", "/LoadNextOMH", "-LaunchAnotherOrbitzSearch", "/LaunchAnother"},
         [] { return !g_bLoadNextOMH && !g_bLaunchAnother; },
         "crossed long forms are no switches"},
        {{"/loadnextomhset", "-LoadNextTravelweb", "/LaunchAnotherOrbitzSearch"},
         [] { return g_bLoadNextOMH && g_bLoadNextTravelweb && g_bLaunchAnother; },
         "long slash forms"},
        {{"-ds", "/c", "-MatchTop10", "/downloadimages", "-SetImageURL", "-appendoutput", "-OrbitzErrorCodes",
          "-editaliases", "-EditHotels", "-loghotels"},
         [] {
             return g_bStartupTrace && g_bCloseWhenDone && g_bMatchTop10 && g_bDownloadImages && g_bSetImageURL &&
                    g_bAppendOutput && g_bOrbitzErrorCodes && g_bEditAliases && g_bEditHotels && g_bLogHotels;
         },
         "behaviour flags"},
    });
}

// The element after such a switch is its value, whatever it looks like: "-server -nomap" gives the
// host "-nomap" and leaves the map on, since the token is used up.
TEST_F(CommandLine, TokenValuesTakeTheNextArgvElementWhole) {
    RunCases({
        {{"-server", "rf.test", "/E", "a@b.test", "-p", "pass word"},
         [] { return g_strServiceHost == "rf.test" && g_strCmdEmail == "a@b.test" && g_strCmdPassword == "pass word"; },
         "values, one with a blank"},
        {{"-server", "-nomap"},
         [] { return g_strServiceHost == "-nomap" && g_bMapEnabled; },
         "a value that looks like a switch"},
        {{"-nm", "-email"}, [] { return g_strCmdEmail.empty() && !g_bMapEnabled; }, "-email last: ignored"},
    });
    // The last case above gave no -server, so this is the built-in host, and a -server without a
    // value must leave it alone.
    std::string host = g_strServiceHost;
    Parse({"-server"});
    EXPECT_EQ(g_strServiceHost, host);
}

// These switches differ from the token ones at the end of the line: with nothing after them they
// store empty or 0 instead of keeping the old value. An opening quote joins elements with one
// blank until a closing quote. With the unclosed queue, "-nm" becomes part of the name, and it is
// the non-empty queue name that turns the map off.
TEST_F(CommandLine, QuotedValuesJoinLiteralQuotesAndEndTheLineEmpty) {
    RunCases({
        {{"-exceloutput", "/home/u/my out.csv"},
         [] { return g_strExcelOutput == "/home/u/my out.csv"; },
         "one argv element with a blank"},
        {{"-exceloutput", "\"/home/u/my", "out.csv\"", "-nm"},
         [] { return g_strExcelOutput == "/home/u/my out.csv" && !g_bMapEnabled; },
         "literal quotes over two elements"},
        {{"-weboutput", "\"a\"b\""}, [] { return g_strWebOutput == "ab"; }, "inner quotes removed"},
        {{"-textoutput", "\""}, [] { return g_strTextOutput.empty(); }, "a lone quote"},
        {{"-queue", "\"my", "queue", "-nm"},
         [] { return g_strQueueName == "my queue -nm" && !g_bMapEnabled; },
         "unclosed quote takes the rest"},
        {{"-q", "Weekly"}, [] { return g_strQueueName == "Weekly" && !g_bMapEnabled; }, "-q turns the map off"},
        {{"-queue", "\"\""}, [] { return g_strQueueName.empty() && g_bMapEnabled; }, "empty quoted queue"},
        {{"-queue", ""}, [] { return g_strQueueName.empty() && g_bMapEnabled; }, "empty argv element"},
        {{"-textinput", "in.txt", "-textinput"}, [] { return g_strTextInput.empty(); }, "quoted switch last: empty"},
        {{"-omhnights"}, [] { return g_nOmhNights == 0; }, "quoted number last: 0"},
        {{"-omhstartdate", "01/02/2030", "-omhlos", "3"},
         [] { return g_strOmhStartDate == "01/02/2030" && g_nOmhLos == 3; },
         "quoted values in a row"},
    });
}

// Outside quotes a blank ends the argument and leading blanks are skipped. Inside quotes a run of
// blanks shrinks to one, so the two in "my  dir" come back as one.
TEST(ReadQuotedArgument, SplitsTextOnBlanksAndJoinsQuotedRuns) {
    EXPECT_EQ(ReadQuotedArgument("\"/opt/my  dir/rf\" -ds"), "/opt/my dir/rf");
    EXPECT_EQ(ReadQuotedArgument("  /usr/bin/roomfinch -ds"), "/usr/bin/roomfinch");
    EXPECT_EQ(ReadQuotedArgument("\"unclosed path"), "unclosed path");
    EXPECT_EQ(ReadQuotedArgument(""), "");
}

TEST_F(CommandLine, PasswordOfTheCommandLineEmailComesFromTheSwitchThePipeOrTheStore) {
    auto owned = std::make_unique<rf::MemorySecretStore>();
    // Moving the pointer leaves the object where it is, so this reference reaches the installed
    // store until another one replaces it.
    rf::MemorySecretStore& store = *owned;
    rf::SetSecrets(std::move(owned));
    store.Store(rf::SecretKind::Remembered, "a@b.test", "remembered");

    Parse({"-e", "a@b.test", "-p", "typed"});
    EXPECT_EQ(PasswordForCommandLineEmail(), "typed");

    // Parse has cleared the typed password, so the lookup falls through to the store.
    Parse({"-e", "a@b.test"});
    EXPECT_EQ(PasswordForCommandLineEmail(), "remembered");

    rf::HandOffPassword("a@b.test", "handed");  // the keyring's one-shot entry
    Parse({"-e", "a@b.test"});
    EXPECT_EQ(PasswordForCommandLineEmail(), "handed");
    EXPECT_EQ(PasswordForCommandLineEmail(), "remembered");  // taken once

    // With the store unavailable the hand-off returns a descriptor to read from, and the number
    // travels in -passwordfd as it would to a new process.
    store.SetAvailable(false);
    int fd = rf::HandOffPassword("a@b.test", "piped");
    ASSERT_GE(fd, 0);
    Parse({"-e", "a@b.test", "-passwordfd", std::to_string(fd)});
    EXPECT_EQ(PasswordForCommandLineEmail(), "piped");
    // Reading the password also resets the descriptor, so the second call has no source left and
    // returns an empty text.
    EXPECT_EQ(g_nPasswordFd, -1);
    EXPECT_EQ(PasswordForCommandLineEmail(), "");

    Parse({});
    EXPECT_EQ(PasswordForCommandLineEmail(), "");
    // Leaves an empty store behind, so the remembered password can't reach a later test.
    rf::SetSecrets(std::make_unique<rf::MemorySecretStore>());
}
