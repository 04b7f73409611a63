/*
 * Runs the program's start-up inside a temporary home folder and checks which source decides each
 * global. StartUp is given the arguments, a message to fill and a function that brings up the
 * network, so a test can make the network step succeed or fail at will. The network comes first,
 * then the settings file, then the command line, which has the last word. Results land in
 * process-wide globals, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/FileUtil.h"
#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "shell/StartUp.h"
#include "tests/platform/TestHelper.h"

namespace {

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder = g_strProgramFolder;
        // Emptied so that the folder a test finds afterwards was set by StartUp, from
        // ROOMFINCH_HOME.
        g_strProgramFolder.clear();
    }
    void TearDown() override {
        rf::Settings().Clear();
        ResetGlobals();
        g_bStartupTrace = false;
        g_strProgramFolder = savedFolder;
    }
    // The file name depends on g_nSessionLogId, so call this while the id of the start in question
    // is still set.
    std::string ReadTrace() {
        std::ifstream in(StartupDebugPath(g_nSessionLogId), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    rf::test::TempFolder temp;
    // Uses temp.Path(), so temp must be declared before it.
    rf::test::ScopedEnv home{"ROOMFINCH_HOME", temp.Path()};
    std::string savedFolder;
};

bool NoNetwork() { return false; }
bool Network() { return true; }

}  // namespace

TEST_F(StartUpTest, ReadsSettingsThenTheCommandLineAndTracesTheStart) {
    std::ofstream(temp.Path() + "roomfinch.conf") << "ServiceHost = conf.roomfinch.test\nno equals sign\n";
    // Starts non-empty so that the check for "" proves a successful start clears the message.
    std::string message = "x";
    ASSERT_TRUE(StartUp({"/usr/bin/roomfinch", "-DS", "/port", "8443"}, message, Network));
    EXPECT_EQ(message, "");
    EXPECT_GE(g_nSessionLogId, 0);
    EXPECT_LT(g_nSessionLogId, 32000);
    EXPECT_EQ(g_strProgramFolder, temp.Path());
    EXPECT_EQ(g_strServiceHost, "conf.roomfinch.test");
    EXPECT_EQ(g_nServicePort, 8443);
    TraceMainWindowStart();
    std::string trace = ReadTrace();
    EXPECT_NE(trace.find("roomfinch.conf: line 2 skipped"), std::string::npos);  // the settings note
    const std::string lines =
        "CRoomfinchApp::InitInstance(): About to create CRoomfinchDlg\r\n"
        "CRoomfinchApp::InitInstance(): About to call CRoomfinchDlg.DoModal\r\n";
    // Checked before the subtraction below, which would wrap around for a shorter trace and make
    // substr throw.
    ASSERT_GE(trace.size(), lines.size());
    EXPECT_EQ(trace.substr(trace.size() - lines.size()), lines);

    // The command line wins over the settings file.
    ResetGlobals();
    ASSERT_TRUE(StartUp({"roomfinch", "-server", "cmd.roomfinch.test"}, message, Network));
    EXPECT_EQ(g_strServiceHost, "cmd.roomfinch.test");
}

TEST_F(StartUpTest, FailedNetworkStartEndsTheProgramWithItsMessage) {
    std::string message;
    EXPECT_FALSE(StartUp({"roomfinch", "-port", "8443"}, message, NoNetwork));
    EXPECT_EQ(message, "Windows sockets initialization failed.");
    // 443 is the value from before the start; 8443 would mean the arguments were read despite the
    // failure.
    EXPECT_EQ(g_nServicePort, 443);  // the command line was not read
}

TEST_F(StartUpTest, TheRealHttpStartUpSucceeds) {
    std::string message;
    EXPECT_TRUE(StartUp({"roomfinch"}, message));
    EXPECT_FALSE(g_bStartupTrace);
}
