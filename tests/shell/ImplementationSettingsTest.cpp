/*
 * Checks the way from the deployment file to the settings and on to the globals. Each test puts a
 * file, or none, into a private temporary folder, calls LoadImplementationSettings and reads the
 * values back through ShellSetting or the globals. A bad line or an unreadable file does not stop
 * the load: it adds a note, and TraceSettingsNotes writes the notes to a log when the startup
 * trace is on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/FileUtil.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ConfFile.h"
#include "platform/Folders.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"

namespace {

class RoomfinchConf : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = rf::MakePrivateTempFolder();
        // The tests append file names straight to the folder. With an empty name they would write
        // into the current directory.
        ASSERT_FALSE(folder_.empty());
        rf::Settings().Clear();
        ResetGlobals();
    }
    void TearDown() override {
        rf::Settings().Clear();
        ResetGlobals();
        g_bStartupTrace = false;
        g_strProgramFolder.clear();
        rf::RemoveTree(folder_);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the load reads it. Binary mode keeps the line ends as given.
    void Write(const std::string& text) { std::ofstream(folder_ + "roomfinch.conf", std::ios::binary) << text; }
    std::string folder_;
    std::vector<std::string> notes_;
};

TEST_F(RoomfinchConf, MissingFileGivesEveryBuiltInValue) {
    rf::LoadImplementationSettings(folder_, notes_);
    EXPECT_TRUE(notes_.empty());
    for (const rf::ImplementationSetting& s : rf::ShellSettings())
        EXPECT_EQ(rf::ShellSetting(s.name), s.builtInValue) << s.name;
    EXPECT_EQ(g_strServiceHost, "service.roomfinch.test");
    // An unknown name gives an empty text, not an error.
    EXPECT_EQ(rf::ShellSetting("NotAShellSetting"), "");
}

TEST_F(RoomfinchConf, BuiltInCredentialAndKeyReadBackAsTheSettingsDefaults) {
    Write("ServiceHost = rf.example.org\n");
    rf::LoadImplementationSettings(folder_, notes_);
    // The guest login's credential and the distribution key stay what the program carried built in.
    EXPECT_EQ(rf::ShellSetting(rf::setting::kGuestCredential), "_gvxq_");
    EXPECT_EQ(rf::ShellSetting(rf::setting::kDistributionKey), "1234567890");
    EXPECT_NE(rf::ShellSetting(rf::setting::kAirfareURL).find("1234567890"), std::string::npos);
    EXPECT_EQ(rf::ShellSetting(rf::setting::kUpdaterPublisherKey), "");
    // ShellSetting falls back to the built-in value without storing it, so the settings still lack
    // the key.
    EXPECT_FALSE(rf::Settings().Has(rf::setting::kGuestCredential));
}

TEST_F(RoomfinchConf, KeysAreReadWithoutRegardToCaseAndKeepInnerBlanks) {
    // Covers a comment line, both kinds of line end, an equals sign without blanks, and a value
    // whose outer blanks are dropped.
    Write(
        "# deployment of the test lab\n"
        "servicehost = rf.example.org\r\n"
        "SERVICEWEBSITE=https://www.example.org\n"
        "GuestCredential =   guest of honour   \n"
        "MapSite = http://maps.example.org\n");
    rf::LoadImplementationSettings(folder_, notes_);
    EXPECT_TRUE(notes_.empty());
    EXPECT_EQ(rf::ShellSetting(rf::setting::kGuestCredential), "guest of honour");
    // Applied to the globals at once.
    EXPECT_EQ(g_strServiceHost, "rf.example.org");
    EXPECT_EQ(g_strRegisterURL, "https://www.example.org/MyAccount_Register.asp");
    EXPECT_EQ(g_strMapSiteFormAction, "http://maps.example.org/home.aspx");
    EXPECT_EQ(rf::ServicePage("/Help_FAQ.asp"), "https://www.example.org/Help_FAQ.asp");
}

TEST_F(RoomfinchConf, MalformedLinesAreSkippedAndNotedInTheStartupTrace) {
    Write(
        "ServiceHost = rf.example.org\n"
        "just some words\n"
        " = no key\n"
        "DistributionKey = 9876543210\n");
    rf::LoadImplementationSettings(folder_, notes_);
    ASSERT_EQ(notes_.size(), 2u);
    // Lines are counted from 1.
    EXPECT_NE(notes_[0].find("line 2"), std::string::npos);
    EXPECT_NE(notes_[1].find("line 3"), std::string::npos);
    // The lines around them are read.
    EXPECT_EQ(g_strServiceHost, "rf.example.org");
    EXPECT_EQ(rf::ShellSetting(rf::setting::kDistributionKey), "9876543210");

    g_strProgramFolder = folder_;
    // The number selects the log's path, so it is set before tracing.
    g_nSessionLogId = 4711;
    g_bStartupTrace = false;
    rf::TraceSettingsNotes(notes_);
    // With the trace off, the file is not even created.
    EXPECT_FALSE(FileExists(StartupDebugPath(4711)));
    g_bStartupTrace = true;
    rf::TraceSettingsNotes(notes_);
    EXPECT_EQ(ReadFileText(StartupDebugPath(4711)), notes_[0] + "\r\n" + notes_[1] + "\r\n");
}

TEST_F(RoomfinchConf, UnreadableFileIsNotedAndNotFatal) {
    // A folder in the file's place cannot be read, not even by root.
    std::filesystem::create_directory(folder_ + "roomfinch.conf");
    rf::LoadImplementationSettings(folder_, notes_);
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(g_strServiceHost, "service.roomfinch.test");
    std::filesystem::remove(folder_ + "roomfinch.conf");
    if (::geteuid() == 0) return;  // root reads any file

    // Makes the count below belong to the second load alone.
    notes_.clear();
    Write("ServiceHost = rf.example.org\n");
    ::chmod((folder_ + "roomfinch.conf").c_str(), 0);
    // The file now has no permission bits, so the host in it must not reach the global.
    rf::LoadImplementationSettings(folder_, notes_);
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(g_strServiceHost, "service.roomfinch.test");
}

}  // namespace
