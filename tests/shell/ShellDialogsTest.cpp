// The main dialog's account and small-dialog commands, with runners that act as the user would,
// and the small dialogs' own rules.
#include <gtest/gtest.h>

#include "shell/DialogRunner.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/SmallDialogs.h"
#include "shell/account/AccountDialogs.h"

using namespace rf;

namespace {

// Registers a runner for the test's lifetime.
template <class Model>
struct ScopedRunner {
    // The lambdas passed in capture test locals by reference, so declare those locals before the
    // ScopedRunner: it is then destroyed first, and no registered runner refers to a dead
    // variable.
    explicit ScopedRunner(DialogRunner<Model> runner) { SetDialogRunner<Model>(std::move(runner)); }
    // Registers an empty runner instead of putting an earlier one back, so two of these for the
    // same model must not be nested.
    ~ScopedRunner() { SetDialogRunner<Model>({}); }
};

// Gives each test a named user, not a guest, with proxy values that differ from one another, so a
// field copied to the wrong place shows up in the comparisons.
class ShellDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        dlg_.UserInfo.SetInt("UserID", 2001);
        dlg_.UserInfo.SetInt("SessionID", 70001);
        dlg_.UserInfo.Set("DemoUser", "FALSE");
        dlg_.UserInfo.Set("Password", "old");
        dlg_.UserInfo.Set("FirstName", "Dana");
        dlg_.UserInfo.Set("LastName", "Demo");
        dlg_.UserInfo.SetInt("SendEmail", 1);
        dlg_.m_bUseProxy = 1;
        dlg_.m_strProxyHost = "proxy.test";
        dlg_.m_nProxyPort = 3128;
    }
    RecordingView view_;
    // Must stay below view_: members are constructed in declaration order and destroyed in
    // reverse, so the view outlives the dialog that holds its address.
    CRoomfinchDlg dlg_{&view_};
};

TEST_F(ShellDialogs, TheGuestCannotOpenTheAccountDialogs) {
    int opened = 0;
    // The comma expression counts the opening and then answers 1, which is OK. If a guest did get
    // through, both the count and the record could change.
    ScopedRunner<ChangePasswordModel> p([&](ChangePasswordModel&) { return ++opened, 1; });
    ScopedRunner<ChangeUserInfoModel> u([&](ChangeUserInfoModel&) { return ++opened, 1; });
    dlg_.UserInfo.Set("DemoUser", "TRUE");
    dlg_.OnChangePassword();
    dlg_.OnChangeUserInfo();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(dlg_.UserInfo.Get("Password"), "old");
}

TEST_F(ShellDialogs, OkCopiesTheResultsIntoTheUserRecordAndCancelNothing) {
    // Copied from the model before the runner edits it, so the checks below see what the dialog
    // was handed, not what the user typed.
    ChangePasswordModel seen;
    // Both runners capture this by reference, so assigning it later changes their answer without
    // registering them again: 1 is OK, 0 is Cancel.
    int result = 1;
    ScopedRunner<ChangePasswordModel> p([&](ChangePasswordModel& m) {
        seen = m;
        m.m_strNew = "n3w";
        return result;
    });
    dlg_.OnChangePassword();
    EXPECT_EQ(seen.m_strStoredPassword, "old");
    EXPECT_EQ(seen.m_Session.userId, 2001);
    EXPECT_EQ(seen.m_Session.sessionId, 70001);
    EXPECT_TRUE(seen.m_Proxy.use);
    EXPECT_EQ(seen.m_Proxy.host, "proxy.test");
    EXPECT_EQ(seen.m_Proxy.port, 3128);
    EXPECT_EQ(dlg_.UserInfo.Get("Password"), "n3w");
    result = 0;
    // Puts the old password back after the accepted change. The runner still writes "n3w" into its
    // model, so an unchanged record shows that Cancel drops the edit.
    dlg_.UserInfo.Set("Password", "old");
    dlg_.OnChangePassword();
    EXPECT_EQ(dlg_.UserInfo.Get("Password"), "old");

    ScopedRunner<ChangeUserInfoModel> u([&](ChangeUserInfoModel& m) {
        EXPECT_EQ(m.m_Details.FirstName, "Dana");
        EXPECT_EQ(m.m_Details.SendEmail, 1);
        m.m_Details.LastName = "O'Brien";
        m.m_Details.Zip = "89109";
        m.m_Details.SendEmail = 0;
        return result;
    });
    // Here result is still 0 from the password part.
    dlg_.OnChangeUserInfo();  // cancelled
    EXPECT_EQ(dlg_.UserInfo.Get("LastName"), "Demo");
    result = 1;
    dlg_.OnChangeUserInfo();
    EXPECT_EQ(dlg_.UserInfo.Get("LastName"), "O'Brien");
    EXPECT_EQ(dlg_.UserInfo.Get("Zip"), "89109");
    EXPECT_EQ(dlg_.UserInfo.Get("Address2"), "");  // every detail is copied, empty ones too
    EXPECT_EQ(dlg_.UserInfo.Get("SendEmail"), "0");
}

TEST_F(ShellDialogs, NetworkConnectionsMapsTheCountToItsChoice) {
    struct Case {
        // Index i stands for 2 * (i + 1) connections, so the first row shows index 0 for a stored
        // 2 and choosing index 3 stores 8.
        int stored;
        int shownIndex;
        int chosenIndex;  // -1: Cancel
        int after;
    } cases[] = {
        {2, 0, 3, 8}, {4, 1, 0, 2},  {6, 2, 2, 6},
        {8, 3, 1, 4}, {5, 1, -1, 5},  // a stored 5 shows "4 - fast modems" and Cancel keeps it
        {5, 1, 7, 4},                 // an index the combo cannot give stores 4
    };
    for (const Case& c : cases) {
        ScopedRunner<NetworkConnectionsModel> r([&](NetworkConnectionsModel& m) {
            EXPECT_EQ(m.m_nIndex, c.shownIndex) << c.stored;
            // Returns before touching m_nIndex, as a user who cancels without choosing would.
            if (c.chosenIndex < 0) return 0;
            m.m_nIndex = c.chosenIndex;
            return 1;
        });
        dlg_.m_nMaxSiteThreads = c.stored;
        dlg_.OnNetworkConnections();
        EXPECT_EQ(dlg_.m_nMaxSiteThreads, c.after) << c.stored;
    }
    EXPECT_EQ(NetworkConnectionsModel::Choices()[1], "4 - fast modems");
}

TEST_F(ShellDialogs, TipsKeepTheirFlagAndStartNextTimeAfterTheLastOneSeen) {
    int shown = 0;
    // Plays one visit to the dialog: OnInitDialog brings the index into range, then one step
    // forward. An index of 27 therefore ends on 28, and the caller stores 28 + 1 = 29.
    ScopedRunner<TipsModel> r([&](TipsModel& m) {
        ++shown;
        m.OnInitDialog();
        m.OnNextTip();
        return 1;
    });
    dlg_.m_nTipIndex = 27;
    dlg_.m_bShowTips = 1;
    dlg_.OnShowTipsAtStartup();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dlg_.m_nTipIndex, 29);  // tip 28 was the last one seen
    dlg_.OnTips();                    // 29 is out of range: the dialog starts at 0
    // The start at 0 plus one step ends on tip 1, so 2 is stored for the next time.
    EXPECT_EQ(dlg_.m_nTipIndex, 2);
    dlg_.m_bShowTips = 0;
    dlg_.OnShowTipsAtStartup();
    EXPECT_EQ(shown, 2);  // not at start-up once the box is cleared
    dlg_.OnTips();        // the menu shows them always
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(dlg_.m_bShowTips, 0);
}

TEST(TipsModel, WrapsAtBothEndsAndPlacesItsButtons) {
    TipsModel m;
    // The wrap checks below depend on this count: with 29 tips the last index is 28. ASSERT stops
    // the test here if a tip is added or removed.
    ASSERT_EQ(TipsModel::Tips().size(), 29u);
    m.m_nTipIndex = -4;
    m.OnInitDialog();
    EXPECT_EQ(m.m_nTipIndex, 0);
    m.OnPreviousTip();
    EXPECT_EQ(m.m_nTipIndex, 28);
    EXPECT_EQ(m.CurrentTip(),
              "Click the Favorites button on the \"Web Browser\" tab or the Favorites menu to access a list of useful "
              "website links.");
    m.OnNextTip();
    EXPECT_EQ(m.m_nTipIndex, 0);
    // rfind with position 0 can match only at the start of the text, so a result of 0 means
    // "begins with".
    EXPECT_EQ(m.CurrentTip().rfind("See a step-by-step tutorial", 0), 0u);
    // For a width of 367 the three buttons start 96 apart: 50, 146, 242.
    const TipsModel::ButtonRow row = TipsModel::LayoutButtons(367);
    EXPECT_EQ(row.previousX, 50);
    EXPECT_EQ(row.nextX, 146);
    EXPECT_EQ(row.closeX, 242);
}

// Only "1" in Hotelier gives the hotelier version and greeting; "2" is treated like "0". A guest's
// greeting leaves out the first name even though the record holds one.
TEST(AboutModel, VersionAndGreetingByRole) {
    struct Case {
        const char* hotelier;
        const char* demoUser;
        const char* version;
        const char* greeting;
    } cases[] = {
        {"1", "FALSE", "Roomfinch v2.75 (For Hoteliers)", "Thank you for registering as an hotelier, Harper!"},
        {"0", "TRUE", "Roomfinch Pro v2.75", "You are logged in anonymously."},
        {"0", "FALSE", "Roomfinch Pro v2.75", "Thank you for registering, Harper!"},
        {"2", "FALSE", "Roomfinch Pro v2.75", "Thank you for registering, Harper!"},
    };
    for (const Case& c : cases) {
        CNameValue user;
        user.Set("Hotelier", c.hotelier);
        user.Set("DemoUser", c.demoUser);
        user.Set("FirstName", "Harper");
        AboutModel m(user);
        EXPECT_EQ(m.m_strVersion, c.version);
        EXPECT_EQ(m.m_strGreeting, c.greeting);
    }
}

}  // namespace
