/*
 * Checks small system helpers on a POSIX machine: local addresses, registry-style values kept in a
 * file, opening pages through xdg-open, and Base64. Tests that store values or start programs
 * first point the environment at a temporary folder. The started program runs apart from the test,
 * so its arguments come back through a file that the test waits for.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/SystemUtil.h"
#include "tests/platform/TestHelper.h"

using rf::test::TempFolder;

namespace {

// Puts a stand-in xdg-open first on PATH that writes its arguments to a file.
class FakeOpener {
public:
    // The folder must end in a separator, since names are joined straight onto it. The script
    // writes one argument per line to a .part file and then renames it, so a waiting test does not
    // read half a file.
    explicit FakeOpener(const std::string& folder) : out_(folder + "opened.txt") {
        std::string script = folder + "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out_ << ".part'\nmv '" << out_ << ".part' '"
                              << out_ << "'\n";
        ::chmod(script.c_str(), 0700);
        const char* old = std::getenv("PATH");
        // The old folders stay behind the new one because the script itself needs mv from them.
        path_ = std::make_unique<rf::test::ScopedEnv>("PATH", folder + ":" + (old ? old : ""));
    }
    // The arguments of the last start, waiting for it; "" when none came.
    std::string Opened() {
        if (!rf::test::WaitForFile(out_, 10000)) return "";
        std::ifstream in(out_);
        std::stringstream ss;
        ss << in.rdbuf();
        // Without this the next call would find the previous start's file at once instead of
        // waiting for a new one.
        std::remove(out_.c_str());
        return ss.str();
    }
    // A passing check lasts the whole wait, so the limit is far below the one in Opened.
    bool NothingOpened() { return !rf::test::WaitForFile(out_, 200); }

private:
    std::string out_;
    std::unique_ptr<rf::test::ScopedEnv> path_;
};

}  // namespace

TEST(SystemUtil, VersionTextOnAPlatformItDoesNotName) { EXPECT_EQ(GetWindowsVersionText(), ""); }

TEST(SystemUtil, LocalAddressesAreDottedAndJoined) {
    std::string ips = GetLocalIPs();
    if (ips.empty()) GTEST_SKIP() << "the host name does not resolve here";
    std::stringstream ss(ips);
    for (std::string ip; std::getline(ss, ip, ';');) {
        in_addr a{};
        // inet_pton returns 1 only for a complete dotted IPv4 address, so a host name or an empty
        // part fails here.
        EXPECT_EQ(::inet_pton(AF_INET, ip.c_str(), &a), 1) << ips;
    }
    EXPECT_EQ(ips.find(";;"), std::string::npos);
}

TEST(SystemUtil, RegistryValuesLiveInTheKeyStore) {
    TempFolder dir;
    rf::test::ScopedEnv data("ROOMFINCH_HOME", dir.Path());
    const std::string key = "Software\\Microsoft\\Internet Explorer\\Extensions\\{1FBA04EE}";
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, key, "Default Visible", "dflt"), "dflt");
    EXPECT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, key, "Default Visible", "Yes"));
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, key, "default visible", ""), "Yes");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, key, "Default Visible", "other root"), "other root");
    // A value that does not fit in 255 bytes with its NUL reads as the default.
    EXPECT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, key, "Long", std::string(254, 'x')));
    // 254 characters and the NUL make 255 and just fit. With 255 characters the write still
    // succeeds; only the read falls back to the default.
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, key, "Long", "d"), std::string(254, 'x'));
    EXPECT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, key, "Long", std::string(255, 'x')));
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, key, "Long", "d"), "d");
    struct stat st {};
    ASSERT_EQ(::stat((dir.Path() + "keystore.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SystemUtil, OpensPagesAndFilesThroughXdgOpen) {
    TempFolder dir;
    // Declared after the folder so that it is destroyed first, while the folder its PATH entry
    // names still exists.
    FakeOpener opener(dir.Path());
    // The script prints each argument on its own line, so one line back shows that the blank and
    // the semicolon did not split the address.
    EXPECT_TRUE(OpenInDefaultBrowser("https://service.test/MyAccount.asp?Email=a b;c", SW_SHOW, ".htm"));
    EXPECT_EQ(opener.Opened(), "https://service.test/MyAccount.asp?Email=a b;c\n");

    std::string csv = dir.Path() + "my export.csv";
    std::ofstream(csv) << "a,b\r\n";
    EXPECT_TRUE(OpenInDefaultBrowser(("\"" + csv + "\"").c_str(), SW_SHOW, ".csv"));  // quoted by the caller
    EXPECT_EQ(opener.Opened(), csv + "\n");

    std::string page = dir.Path() + "RoomfinchResults1.html";
    std::ofstream(page) << "<html></html>";
    EXPECT_TRUE(OpenInDefaultBrowser(page.c_str(), SW_SHOW, ".htm"));
    EXPECT_EQ(opener.Opened(), page + "\n");
}

TEST(SystemUtil, OpenRefusesWhatItHasNoProgramFor) {
    TempFolder dir;
    FakeOpener opener(dir.Path());
    EXPECT_FALSE(OpenInDefaultBrowser("https://a.test/", SW_SHOW, ".xyz"));       // no association
    EXPECT_FALSE(OpenInDefaultBrowser("https://a.test/x.csv", SW_SHOW, ".csv"));  // a sheet is a file
    EXPECT_FALSE(OpenInDefaultBrowser((dir.Path() + "missing.csv").c_str(), SW_SHOW, ".csv"));
    EXPECT_FALSE(OpenInDefaultBrowser("javascript:alert(1)", SW_SHOW, ".htm"));
    EXPECT_FALSE(OpenInDefaultBrowser("--help", SW_SHOW, ".htm"));
    EXPECT_FALSE(OpenInDefaultBrowser("", SW_SHOW, ".htm"));
    EXPECT_FALSE(OpenInDefaultBrowser(nullptr, SW_SHOW, ".htm"));
    EXPECT_TRUE(opener.NothingOpened());

    rf::test::ScopedEnv empty("PATH", dir.Path() + "empty");  // no xdg-open at all
    EXPECT_FALSE(OpenInDefaultBrowser("https://a.test/", SW_SHOW, ".htm"));
}

TEST(SystemUtil, Base64) {
    char out[16];
    EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>("abc"), 3, out), 4);
    EXPECT_STREQ(out, "YWJj");
    EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>("ab"), 2, out), 4);
    EXPECT_STREQ(out, "YWI=");
    EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>("a"), 1, out), 4);
    EXPECT_STREQ(out, "YQ==");
    // Puts a marker in the buffer, so the check below proves that empty input still writes the
    // NUL.
    out[0] = 'x';
    EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>(""), 0, out), 0);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(Base64Encode(std::string("user:pass\xFF\xFE", 11)), "dXNlcjpwYXNz//4=");
}
