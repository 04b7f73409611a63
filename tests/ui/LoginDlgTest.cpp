// The login window and the Message dialog under Xvfb, against the in-process stand-in service.
#include <gtest/gtest.h>

#include "tests/ui/StandInUiTest.h"
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>

#include "foundation/HttpClient.h"
#include "foundation/ConfFile.h"
#include "foundation/FileUtil.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "platform/wx/UiTestSupport.h"
#include "tests/ui/Shots.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/LoginDlg.h"
#include "shell/ui/Resources.h"
#include "shell/ui/ServiceMessageDlg.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

using namespace std::chrono_literals;

namespace {

// Fixture for the login window's tests: each test gets a fresh main dialog on a recording view,
// and the window's messages are kept as "caption|text" strings that the tests compare. No main
// loop runs here, so events move only while a test pumps them.
class LoginWindow : public StandInUiTest {
protected:
    void SetUp() override { StartStandIn({.sites = false, .dataFolderEnv = false}); }
    void TearDown() override { StopStandIn(/*cancelWorkers=*/false); }

    // A shown login window over the main dialog; the test presses its buttons.
    std::unique_ptr<CLoginDlg> Open() {
        // The window has no parent but points to mainDlg, where the tests later look for the
        // UserInfo and TravelSites of a login.
        auto dlg = std::make_unique<CLoginDlg>(nullptr, &mainDlg);
        dlg->Model().m_strFolder = folder;
        dlg->SetMessageHook(
            [this](const std::string& text, const std::string& caption) { messages.push_back(caption + "|" + text); });
        // The folder and the message hook are set before the model initialises, so they already
        // hold for whatever it does from here on.
        dlg->Model().OnInitDialog();
        // Shown without a modal loop, so Open returns and the test keeps control, pumping events
        // when it wants the window to go on.
        dlg->Show();
        rf::PumpFor(50ms);
        return dlg;
    }
    // Hands the click straight to the button's handler and returns when the handler is done. A
    // test can therefore check what the press changed at once, before other events run.
    static void Press(wxButton* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    rf::RecordingView view;
    // Declared after view because it takes its address; members are destroyed in reverse order, so
    // the view outlives the dialog.
    CRoomfinchDlg mainDlg{&view};
    std::vector<std::string> messages;
    wxGUIEventLoop loop;
    // Has to follow loop: the activator is destroyed first and takes the loop out of use while it
    // still exists.
    wxEventLoopActivator activeLoop{&loop};
};

TEST_F(LoginWindow, FilledInAndSubmittedItLogsIn) {
    auto dlg = Open();
    EXPECT_EQ(dlg->FindWindow(CLoginDlg::IDC_TITLE)->GetLabel(), "Roomfinch Pro Version 2.75");
    EXPECT_TRUE(dlg->EmailEdit()->IsEmpty());
    EXPECT_FALSE(dlg->Progress()->IsShown());
    dlg->EmailEdit()->SetValue("demo@roomfinch.test");
    dlg->PasswordEdit()->SetValue(rf::standin::kDemoPassword);
    dlg->RememberBox()->SetValue(true);
    rf::PumpFor(300ms);  // the login page loads from the stand-in
    const std::string shot = ShotPath("login.png");
    ASSERT_TRUE(rf::SaveScreenshot(shot, dlg.get()));
    EXPECT_GT(rf::NonBlankFraction(shot), 0.02);
    Press(dlg->LogInButton());
    // Nothing is pumped between the press and these checks, so the click handler itself must lock
    // the fields and show the progress bar. Exit stays enabled, so the user can leave while the
    // login is under way.
    EXPECT_FALSE(dlg->LogInButton()->IsEnabled());
    EXPECT_FALSE(dlg->EmailEdit()->IsEnabled());
    EXPECT_TRUE(dlg->ExitButton()->IsEnabled());
    EXPECT_TRUE(dlg->Progress()->IsShown());
    ASSERT_TRUE(rf::PumpUntil([&] { return dlg->Ended(); }, 10s));
    EXPECT_EQ(dlg->Result(), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(mainDlg.UserInfo.GetInt("UserID"), 2001);
    EXPECT_EQ(mainDlg.TravelSites.GetCount(), 44u);
    EXPECT_EQ(dlg->Model().m_bRemember, 1);
}

TEST_F(LoginWindow, EmptyFieldsLogInAsAGuest) {
    auto dlg = Open();
    dlg->RememberBox()->SetValue(true);
    Press(dlg->LogInButton());
    // Read before any pumping, while the guest login is still under way.
    EXPECT_EQ(dlg->StatusText()->GetLabel(), "Logging in anonymously...");
    ASSERT_TRUE(rf::PumpUntil([&] { return dlg->Ended(); }, 10s));
    EXPECT_EQ(dlg->Result(), 1);
    EXPECT_EQ(mainDlg.UserInfo.Get("DemoUser"), "TRUE");
    // The box was ticked, yet a guest login must leave the flag at 0, as there is no email or
    // password to remember.
    EXPECT_EQ(dlg->Model().m_bRemember, 0);
}

TEST_F(LoginWindow, WrongPasswordReturnsToTheWindow) {
    auto dlg = Open();
    dlg->EmailEdit()->SetValue("demo@roomfinch.test");
    dlg->PasswordEdit()->SetValue("wrong");
    Press(dlg->LogInButton());
    // Waits for the message and not for Ended(), because a refused login leaves the window open.
    ASSERT_TRUE(rf::PumpUntil([&] { return !messages.empty(); }, 10s));
    // rfind with position 0 matches only at the start, so this compares the beginning and leaves
    // the rest of the message free.
    EXPECT_EQ(messages[0].rfind("Cannot log in|You have entered an invalid email", 0), 0u);
    EXPECT_FALSE(dlg->Ended());
    EXPECT_TRUE(dlg->LogInButton()->IsEnabled());
    EXPECT_TRUE(dlg->EmailEdit()->IsEnabled());
    EXPECT_FALSE(dlg->Progress()->IsShown());
    EXPECT_EQ(dlg->StatusText()->GetLabel(), "Leave the Email and Password fields blank to log in anonymously.");
    // Exit ends the window with 0.
    Press(dlg->ExitButton());
    EXPECT_TRUE(dlg->Ended());
    EXPECT_EQ(dlg->Result(), 0);
}

TEST_F(LoginWindow, TextOutsideWindows1252IsRefusedAtItsField) {
    auto dlg = Open();
    // U+0142 has no place in Windows-1252. The cases put it in the password, then in the email,
    // then in the password beside an empty email, so a blank email does not spare the password its
    // check.
    struct Case {
        const wchar_t* email;
        const wchar_t* password;
    } cases[] = {{L"demo@roomfinch.test", L"has\u0142o"}, {L"\u0142@roomfinch.test", L"x"}, {L"", L"\u0142"}};
    for (const Case& c : cases) {
        // The hook appends, so the list is emptied to let each case count exactly one message of
        // its own.
        messages.clear();
        dlg->EmailEdit()->SetValue(c.email);
        dlg->PasswordEdit()->SetValue(c.password);
        Press(dlg->LogInButton());
        ASSERT_EQ(messages.size(), 1u) << wxString(c.password);
        EXPECT_EQ(messages[0].rfind("Invalid login|", 0), 0u);
        // Nothing was sent and the fields keep what was typed.
        EXPECT_TRUE(dlg->LogInButton()->IsEnabled());
        EXPECT_FALSE(dlg->Progress()->IsShown());
        EXPECT_EQ(dlg->EmailEdit()->GetValue(), wxString(c.email));
        EXPECT_EQ(dlg->PasswordEdit()->GetValue(), wxString(c.password));
    }
    // Gives a login started by mistake time to show itself, by ending the window or writing its
    // log, before both are ruled out.
    rf::PumpFor(100ms);
    EXPECT_FALSE(dlg->Ended());
    EXPECT_FALSE(FileExists(LoginLogPath(folder)));
}

TEST_F(LoginWindow, AutomaticLoginStaysHidden) {
    CLoginDlg dlg(nullptr, &mainDlg);
    dlg.Model().m_strFolder = folder;
    dlg.Model().m_bAutoLogin = 1;
    dlg.Model().m_strEmail = "demo@roomfinch.test";
    dlg.Model().m_strPassword = rf::standin::kDemoPassword;
    // RunLogin returns the result itself, so no pumping is needed here; the email and password
    // come from the model instead of the fields.
    EXPECT_EQ(dlg.RunLogin(), 1);
    EXPECT_FALSE(dlg.IsShown());
    EXPECT_EQ(mainDlg.UserInfo.GetInt("UserID"), 2001);
}

// These tests talk to no service, so the fixture supplies only an active event loop for the
// pumping.
class MessageDialog : public ::testing::Test {
protected:
    wxGUIEventLoop loop;
    wxEventLoopActivator activeLoop{&loop};
};

TEST_F(MessageDialog, UrlButtonCountdownAndNoEscape) {
    CMessageDlg dlg(nullptr);
    dlg.m_strMessage = "First line\r\nSecond line";
    dlg.m_strURL = "http://127.0.0.1/news";
    dlg.m_strURLCaption = "n/a";
    dlg.OnInitDialog();
    dlg.Show();
    rf::PumpFor(30ms);
    EXPECT_EQ(dlg.MessageText()->GetValue(), "First line\nSecond line");
    EXPECT_TRUE(dlg.UrlButton()->IsShown());
    EXPECT_EQ(dlg.UrlButton()->GetLabel(), "http://127.0.0.1/news");  // "n/a" shows the URL itself
    EXPECT_EQ(dlg.Countdown()->GetLabel(), "This message will close in 60 seconds");
    EXPECT_EQ(dlg.GetEscapeId(), wxID_NONE);
    // A close event that may be refused: the dialog has to veto it and stay on screen, just as it
    // offers no Escape button.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, dlg.GetId());
    close.SetCanVeto(true);
    dlg.ProcessWindowEvent(close);
    EXPECT_TRUE(close.GetVeto());
    EXPECT_TRUE(dlg.IsShown());

    // OnTimer is called directly, so the test need not wait for real seconds: ten calls take the
    // countdown from 60 to 50.
    for (int i = 0; i < 10; ++i) dlg.OnTimer();
    EXPECT_EQ(dlg.Countdown()->GetLabel(), "This message will close in 50 seconds");
    dlg.AutoCloseBox()->SetValue(false);  // the countdown stops
    // 100 ticks are more than the 50 left, so the dialog would be gone by now if the count still
    // ran with the box unticked.
    for (int i = 0; i < 100; ++i) dlg.OnTimer();
    EXPECT_TRUE(dlg.IsShown());
    dlg.AutoCloseBox()->SetValue(true);
    // The count goes on from 50 and does not restart at 60: 49 ticks leave 1, and the next one
    // closes the dialog.
    for (int i = 0; i < 49; ++i) dlg.OnTimer();
    EXPECT_TRUE(dlg.IsShown());
    dlg.OnTimer();
    EXPECT_FALSE(dlg.IsShown());
    EXPECT_EQ(dlg.m_nTimer, -1);
}

TEST_F(MessageDialog, ShortUrlHasNoButtonAndAHiddenBoxStaysHidden) {
    CMessageDlg dlg(nullptr);
    dlg.m_strMessage = "Text";
    dlg.m_strURL = "http://x/";  // 9 characters
    dlg.m_strURLCaption = "Read more";
    dlg.m_bShowAutoClose = false;
    dlg.OnInitDialog();
    dlg.Show();
    rf::PumpFor(30ms);
    EXPECT_FALSE(dlg.UrlButton()->IsShown());
    EXPECT_FALSE(dlg.AutoCloseBox()->IsShown());
    dlg.m_strURL = "http://x.test/";
    // Initialising again decides afresh about the button: the new URL has 14 characters and gets
    // one, labelled with the caption because that is not "n/a".
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.UrlButton()->GetLabel(), "Read more");
    dlg.Hide();
}

}  // namespace
