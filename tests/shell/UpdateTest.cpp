// The program update of the login against the in-process stand-in: the update files and their
// signatures served by the stand-in, signed by a test key made in-process, and a recording process
// launcher in place of the real start of the updater.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "foundation/Downloader.h"
#include "foundation/FileUtil.h"
#include "foundation/ImplementationSettings.h"
#include "tests/platform/TestHelper.h"
#include "tests/shell/SessionFixture.h"
#include "tools/standin/UpdateSigner.h"

using namespace rf;
using namespace rf::test;

namespace {

// The web site address from the settings follows directly after the line break when the whole
// message is compared.
constexpr char kFailureStart[] =
    "There was a problem starting the updater. Please try again or download the update from\n";

class UpdateTest : public SessionTest {
protected:
    // Makes the test signer the trusted publisher by storing its public key in the settings, so
    // what signer_ signs passes and what another key signs does not. The start function records
    // its arguments and reports success without running a process.
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(signer_.Ok());
        Settings().Set(setting::kUpdaterPublisherKey, signer_.PublicKeySetting());
        model_.m_fnStartProcess = [this](const std::vector<std::string>& argv) {
            started_.push_back(argv);
            return true;
        };
    }

    // Hands the download messages to the model until the dialog ends; false when it does not.
    bool RunDownloads() {
        // Both limits keep a broken download from hanging the test: at most 10000 messages, and
        // ten seconds of waiting for each.
        for (int i = 0; i < 10000 && !loginView_.ended; ++i) {
            Message msg;
            if (!loginView_.target.WaitNext(msg, std::chrono::seconds(10))) return false;
            if (msg.id == WM_DOWNLOAD_PROGRESS) model_.OnDownloadProgress(msg.wParam, msg.lParam);
            if (msg.id == WM_DOWNLOAD_DONE) model_.OnDownloadDone(msg.Take<DownloadJob>());
        }
        return loginView_.ended;
    }

    // The folder string must end in a slash, because the name is simply appended.
    bool InFolder(const char* name) const { return FileExists(model_.m_strFolder + name); }

    standin::UpdateSigner signer_;
    std::vector<std::vector<std::string>> started_;
};

TEST_F(UpdateTest, GoodSignaturesStartTheUpdaterAndEndTheLogin) {
    // A program folder with a blank: the path is one argument, never a command line to split.
    model_.m_strFolder = folder_ + "Program Folder/";
    ASSERT_EQ(::mkdir(model_.m_strFolder.c_str(), 0700), 0);
    // The first text is the updater's content and the second the update's. The longer update is
    // compared byte for byte below.
    service_.OfferUpdate(standin::SignedUpdate(signer_, "#!/bin/sh\n", std::string(20000, 'u')));
    ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
    EXPECT_FALSE(loginView_.ended);  // the dialog stays open while the files come
    EXPECT_EQ(loginView_.status, "Downloading Updater...");
    ASSERT_TRUE(RunDownloads());

    // 0 means the login does not go on to the main program, which has to make way for the updater.
    // A login that carries on without an update gives 1.
    EXPECT_EQ(loginView_.result, 0);
    EXPECT_TRUE(loginView_.messages.empty());
    // Searches the history, since status holds just the latest text and this one may have been
    // replaced by then.
    EXPECT_NE(std::find(loginView_.statuses.begin(), loginView_.statuses.end(), "Downloading Roomfinch update..."),
              loginView_.statuses.end());
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0], std::vector<std::string>{model_.m_strFolder + "RFUpdater.exe"});
    struct stat st {};
    ASSERT_EQ(::stat((model_.m_strFolder + "RFUpdater.exe").c_str(), &st), 0);
    // The owner's execute bit is needed to start the file as a program; group and others get no
    // access.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadFileText(model_.m_strFolder + "RoomfinchUpdate.exe"), std::string(20000, 'u'));
    EXPECT_FALSE(InFolder("RFUpdater.exe.sig"));
    EXPECT_FALSE(InFolder("RoomfinchUpdate.exe.sig"));
    EXPECT_EQ(model_.m_bUpdaterStarted, 1);
    // A named user keeps the credentials the auto-login file takes.
    EXPECT_EQ(model_.m_strEmail, "demo@roomfinch.test");
    EXPECT_EQ(model_.m_strPassword, standin::kDemoPassword);
    EXPECT_EQ(loginView_.progress, (std::vector<int>{0, 100, 100}));  // the bar of the update ends full
}

// The model must end with no e-mail, no password and no remember mark, so no credentials are left
// to log a named user in after the restart.
TEST_F(UpdateTest, AGuestIsRestartedAsAGuest) {
    service_.OfferUpdate(standin::SignedUpdate(signer_));
    ASSERT_TRUE(LogInAsGuest());
    ASSERT_TRUE(RunDownloads());
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(model_.m_bUpdaterStarted, 1);
    EXPECT_EQ(model_.m_strEmail, "");
    EXPECT_EQ(model_.m_strPassword, "");
    EXPECT_EQ(model_.m_bRemember, 0);
}

TEST_F(UpdateTest, TheVerifiedUpdaterIsStartedAsAProgram) {
    model_.m_fnStartProcess = nullptr;  // the real start
    // A one-line script that creates an empty file named after its own path plus ".ran". That file
    // is the proof that the script really ran.
    service_.OfferUpdate(standin::SignedUpdate(signer_, "#!/bin/sh\n: > \"$0.ran\"\n"));
    ASSERT_TRUE(LogInAsGuest());
    ASSERT_TRUE(RunDownloads());
    EXPECT_TRUE(loginView_.messages.empty());
    EXPECT_EQ(model_.m_bUpdaterStarted, 1);
    // Waits because the updater is a separate process and may create its file after the login has
    // ended.
    EXPECT_TRUE(WaitForFile(folder_ + "RFUpdater.exe.ran", 5000));
}

// Each case damages one part of an otherwise good update and expects the same outcome: the login
// ends with one message, no updater starts and no downloaded file stays.
TEST_F(UpdateTest, AFileThatFailsItsCheckIsDeletedAndNothingRuns) {
    // A working signer whose public key is not in the settings, so its signature is well formed
    // but comes from the wrong publisher.
    standin::UpdateSigner stranger;
    struct Case {
        const char* what;
        std::function<void(standin::StandInUpdate&)> spoil;
    } cases[] = {
        {"updater signature changed",
         [](standin::StandInUpdate& u) { u.files["/Updates/RFUpdater.exe.html.sig"][5] ^= 1; }},
        {"update signature missing",
         [](standin::StandInUpdate& u) { u.files.erase("/Updates/Roomfinch280.exe.html.sig"); }},
        {"update signed by another key",
         [&](standin::StandInUpdate& u) {
             // Signs the unchanged content, so the key is the only thing wrong. Served names carry
             // ".html" after the program name, and the signature adds ".sig" to that.
             u.files["/Updates/Roomfinch280.exe.html.sig"] = stranger.Sign(u.files["/Updates/Roomfinch280.exe.html"]);
         }},
        {"update changed after signing",
         [](standin::StandInUpdate& u) { u.files["/Updates/Roomfinch280.exe.html"] += "x"; }},
        {"updater missing", [](standin::StandInUpdate& u) { u.files.erase("/Updates/RFUpdater.exe.html"); }},
        {"empty signature", [](standin::StandInUpdate& u) { u.files["/Updates/RFUpdater.exe.html.sig"].clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because spoil changes it in place and the damage must not
        // carry over.
        standin::StandInUpdate update = standin::SignedUpdate(signer_);
        c.spoil(update);
        service_.OfferUpdate(update);
        loginView_.Reset();
        // A login that has ended cannot be used again, so each case gets its own dialog and model.
        // The model borrows the fixture's recording function, so a start in any case would show up
        // in started_.
        CRoomfinchDlg dlg(&view_);
        LoginModel model(&dlg, &loginView_);
        model.m_strFolder = folder_;
        model.m_fnStartProcess = model_.m_fnStartProcess;
        ASSERT_TRUE(RunLogin(model, loginView_, "", ""));
        for (int i = 0; i < 10000 && !loginView_.ended; ++i) {
            Message msg;
            ASSERT_TRUE(loginView_.target.WaitNext(msg, std::chrono::seconds(10)));
            // Progress messages are passed over here; the finished downloads alone carry the login
            // to its end.
            if (msg.id == WM_DOWNLOAD_DONE) model.OnDownloadDone(msg.Take<DownloadJob>());
        }
        EXPECT_EQ(loginView_.result, 0);
        ASSERT_EQ(loginView_.messages.size(), 1u);
        EXPECT_EQ(loginView_.messages[0].first, "Error Starting Updater");
        EXPECT_EQ(loginView_.messages[0].second, kFailureStart + ShellSetting(setting::kServiceWebSite));
        EXPECT_EQ(model.m_bUpdaterStarted, 0);
        // All four names are checked in every case, so a file that was good by itself must go too
        // when its partner fails.
        for (const char* name :
             {"RFUpdater.exe", "RoomfinchUpdate.exe", "RFUpdater.exe.sig", "RoomfinchUpdate.exe.sig"})
            EXPECT_FALSE(FileExists(folder_ + name)) << name;
    }
    EXPECT_TRUE(started_.empty());
}

// When an update cannot even be attempted, the login succeeds as usual and shows no message,
// unlike a download that fails its check.
TEST_F(UpdateTest, WithoutTheKeyOrAnAddressTheLoginGoesOn) {
    struct Case {
        const char* what;
        bool key;
        const char* updaterURL;
        const char* upgradeURL;
    } cases[] = {
        {"no publisher key", false, "{web}/Updates/RFUpdater.exe", "{web}/Updates/Roomfinch280.exe"},
        {"no upgrade address", true, "{web}/Updates/RFUpdater.exe", ""},
        {"no updater address", true, "", "{web}/Updates/Roomfinch280.exe"},
        {"updater without '/'", true, "RFUpdater.exe", "{web}/Updates/Roomfinch280.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in both branches because settings last from one case to the next; the first case
        // clears the key and the later ones need it back.
        if (c.key)
            Settings().Set(setting::kUpdaterPublisherKey, signer_.PublicKeySetting());
        else
            Settings().Set(setting::kUpdaterPublisherKey, "");
        // The files and signatures are good in every case, so the missing key or the unusable
        // address is the only reason not to download.
        standin::StandInUpdate update = standin::SignedUpdate(signer_);
        update.updaterURL = c.updaterURL;
        update.upgradeURL = c.upgradeURL;
        service_.OfferUpdate(update);
        loginView_.Reset();
        CRoomfinchDlg dlg(&view_);
        LoginModel model(&dlg, &loginView_);
        model.m_strFolder = folder_;
        ASSERT_TRUE(RunLogin(model, loginView_, "", ""));
        EXPECT_EQ(loginView_.result, 1);
        EXPECT_TRUE(loginView_.messages.empty());
        EXPECT_EQ(loginView_.target.Pending(), 0u);  // no download was started
    }
    EXPECT_TRUE(started_.empty());
}

// The address ends in the name of a file that already exists in the program folder. The local
// names are fixed, so the download is stored as RFUpdater.exe and the settings file is neither
// overwritten nor cleaned up.
TEST_F(UpdateTest, AnAddressNamingAFileOfOursDeletesNothing) {
    std::ofstream(folder_ + "Roomfinch.dat", std::ios::binary) << "settings";
    standin::StandInUpdate update = standin::SignedUpdate(signer_);
    update.updaterURL = "{web}/Updates/Roomfinch.dat";
    update.files["/Updates/Roomfinch.dat.html"] = update.files["/Updates/RFUpdater.exe.html"];
    // The signature can be reused under the new name because it covers the content, not the file
    // name.
    update.files["/Updates/Roomfinch.dat.html.sig"] = update.files["/Updates/RFUpdater.exe.html.sig"];
    service_.OfferUpdate(update);
    ASSERT_TRUE(LogInAsGuest());
    ASSERT_TRUE(RunDownloads());
    EXPECT_EQ(ReadFileText(folder_ + "Roomfinch.dat"), "settings");
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0][0], folder_ + "RFUpdater.exe");
}

TEST_F(UpdateTest, ExitDuringTheDownloadStartsNothing) {
    service_.OfferUpdate(standin::SignedUpdate(signer_));
    ASSERT_TRUE(LogInAsGuest());
    // No download message has been handed to the model yet, so the cancel surely comes before any
    // result.
    ASSERT_FALSE(loginView_.ended);
    model_.OnCancel();
    EXPECT_TRUE(loginView_.ended);
    EXPECT_EQ(loginView_.result, 0);
    // What the download still reports changes nothing.
    WorkerThreads::Instance().JoinAll(std::chrono::seconds(10));
    for (Message& msg : loginView_.target.Drain())
        if (msg.id == WM_DOWNLOAD_DONE) model_.OnDownloadDone(msg.Take<DownloadJob>());
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(loginView_.messages.empty());
    EXPECT_EQ(model_.m_bUpdaterStarted, 0);
}

TEST_F(UpdateTest, ProgressIsAPercentageOfAKnownLength) {
    struct Case {
        std::uintptr_t received;
        std::intptr_t length;
        // Three numbers: the two ends of the bar's range, then the position. The percentage is
        // cut, not rounded: 199 of 200 is 99.5 and shows 99. For 3000000000 of 3100000000 it is
        // 96, which needs arithmetic wider than 32 bits. 300 of 200 would be 150 and is held at
        // 100.
        std::vector<int> progress;  // what the bar shows afterwards (nothing new for an unknown length)
    } cases[] = {
        {500, 0, {}},
        {50, 200, {0, 100, 25}},
        {199, 200, {0, 100, 99}},
        {3000000000u, 3100000000, {0, 100, 96}},
        {300, 200, {0, 100, 100}},  // a repeated attempt counts its bytes again
    };
    for (const Case& c : cases) {
        // Clears the previous case's numbers, so an empty expectation means that this call showed
        // nothing.
        loginView_.Reset();
        model_.OnDownloadProgress(c.received, c.length);
        EXPECT_EQ(loginView_.progress, c.progress) << c.received << "/" << c.length;
    }
}

// ".html" is appended in every case, but http becomes https only when the service uses TLS and the
// host is the program's own web site. The mirror keeps http even with TLS on.
TEST(UpdateAddress, HtmlIsAppendedAndTheWebSiteGoesOverTlsWhenTheServiceDoes) {
    // Starts from default settings, since the web site's host is compared with the one in the
    // address and another test may have changed it.
    Settings().Clear();
    ResetGlobals();
    struct Case {
        int ssl;
        const char* url;
        const char* expected;
    } cases[] = {
        {1, "http://www.roomfinch.test/up/RFUpdater.exe", "https://www.roomfinch.test/up/RFUpdater.exe.html"},
        {0, "http://www.roomfinch.test/up/RFUpdater.exe", "http://www.roomfinch.test/up/RFUpdater.exe.html"},
        {1, "http://mirror.test/RFUpdater.exe", "http://mirror.test/RFUpdater.exe.html"},
    };
    for (const Case& c : cases) {
        g_bServiceSsl = c.ssl;
        EXPECT_EQ(LoginModel::UpdateDownloadURL(c.url), c.expected);
    }
    // Drops the last case's g_bServiceSsl so that it does not leak into later tests.
    ResetGlobals();
}

}  // namespace
