/*
 * Checks that settings are found whatever the letter case of the key, that a line which cannot be
 * used is reported and passed over, that a saved file is private and loads back, and that the data
 * folder follows ROOMFINCH_HOME. The tests that touch the disk work inside a fresh temporary
 * folder and remove it at the end. ROOMFINCH_HOME is shared by the whole process, so the folder
 * test unsets it afterwards.
 */
#include "foundation/ConfFile.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

using namespace rf;

TEST(ConfFile, ReadsKeysSkipsMalformedLinesAndKeepsDefaults) {
    ConfFile c;
    std::vector<std::string> notes;
    c.Parse("# comment\nExpedia.SearchHost = www.expedia.test\n  no equals here\n = novalue\n"
            "BrowserProxy=127.0.0.1:8080\r\nName With Blanks = a value with blanks \nHttp.ConnectTimeout = 12\n"
            "Http.Bad = 12x\n",
            [&](const std::string& n) { notes.push_back(n); });
    EXPECT_EQ(c.Get("expedia.searchhost"), "www.expedia.test");
    EXPECT_EQ(c.Get("BROWSERPROXY"), "127.0.0.1:8080");
    EXPECT_EQ(c.Get("Name With Blanks"), "a value with blanks");
    EXPECT_EQ(c.Get("Missing", "fallback"), "fallback");
    EXPECT_EQ(c.GetInt("Http.ConnectTimeout", 30), 12);
    EXPECT_EQ(c.GetInt("Http.Bad", 30), 30);
    EXPECT_EQ(c.GetInt("Http.Missing", 30), 30);
    // One note is for the line without an equals sign, one for the line with an empty key. "12x"
    // adds none: GetInt just falls back to its default.
    EXPECT_EQ(notes.size(), 2u);
}

TEST(ConfFile, SaveIsPrivateAndReadsBack) {
    std::string dir = MakePrivateTempFolder();
    ASSERT_FALSE(dir.empty());
    ConfFile c;
    c.Set("Routes", ":443:127.0.0.1:4443");
    ASSERT_TRUE(c.Save(dir + "roomfinch.conf"));
    struct stat st {};
    ASSERT_EQ(::stat((dir + "roomfinch.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ConfFile d;
    EXPECT_TRUE(d.Load(dir + "roomfinch.conf"));
    EXPECT_EQ(d.Get("routes"), ":443:127.0.0.1:4443");
    ConfFile e;
    // A missing file is not a failure: Load still returns true.
    EXPECT_TRUE(e.Load(dir + "absent.conf"));
    RemoveTree(dir);
}

TEST(Folders, DataFolderFollowsEnvironment) {
    std::string dir = MakePrivateTempFolder();
    setenv("ROOMFINCH_HOME", (dir + "home/sub").c_str(), 1);
    std::string f = DataFolder();
    EXPECT_EQ(f, dir + "home/sub/");
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // One that was there before, open to others, is closed to them.
    ASSERT_EQ(::mkdir((dir + "open").c_str(), 0755), 0);
    // The umask can take bits from mkdir's mode, so chmod sets the group bits for certain.
    ASSERT_EQ(::chmod((dir + "open").c_str(), 0775), 0);
    setenv("ROOMFINCH_HOME", (dir + "open").c_str(), 1);
    ASSERT_EQ(::stat(DataFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    unsetenv("ROOMFINCH_HOME");
    EXPECT_EQ(ExecutableFolder().back(), '/');
    RemoveTree(dir);
}
