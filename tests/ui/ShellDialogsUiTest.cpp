// The account and small dialogs under Xvfb: each opens from its command on the main window, is
// filled in and pressed as a user would (from a timer, inside its modal loop), and applies against
// the in-process stand-in. Also the updating window of a start with an auto-login file.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/wx/UiTestSupport.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/search/ui/GalileoSettingsDlg.h"
#include "shell/ui/AccountDlgs.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ShellDialogs.h"
#include "shell/ui/SmallDlgs.h"
#include "tests/ui/DialogActor.h"
#include "tests/ui/LoginPresser.h"
#include "tests/ui/StandInUiTest.h"

using namespace std::chrono_literals;

namespace {

// Writes into a plain edit or the text part of a combo box. An id that names neither is skipped
// without a failure, so a wrong id shows only in a later expectation. SetValue also sends the text
// event, which lets a dialog react as it does to typing.
void SetEdit(wxWindow& dlg, int id, const wxString& text) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(id)))
        edit->SetValue(text);
    else if (auto* combo = dynamic_cast<wxComboBox*>(dlg.FindWindow(id)))
        combo->SetValue(text);
}

// Every caption of the dialog fits its control, and its edits and buttons do not overlap.
void ExpectFits(wxWindow& dlg, const std::string& name) {
    // Rectangles of the shown direct children visited so far, in the dialog's client coordinates.
    std::vector<wxRect> boxes;
    for (wxWindow* w : dlg.GetChildren()) {
        if (!w->IsShown()) continue;
        // Only captions and check boxes are measured against their best size; a width below it
        // would cut the text off. Other controls are checked for overlap only.
        if (dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxCheckBox*>(w)) {
            EXPECT_GE(w->GetSize().GetWidth(), w->GetBestSize().GetWidth()) << name << ": " << w->GetLabel();
        }
        // Compared before its own rectangle is added, so each pair is tested once and no control
        // is tested against itself. Touching edges pass: a box at x 0 with width 10 does not
        // intersect one that starts at x 10.
        for (const wxRect& other : boxes) EXPECT_FALSE(other.Intersects(w->GetRect())) << name << ": " << w->GetLabel();
        boxes.push_back(w->GetRect());
    }
    const std::string shot = ::testing::TempDir() + "roomfinch-" + name + ".png";
    EXPECT_TRUE(rf::SaveScreenshot(shot, &dlg));
    // The extra copy is optional: without the variable nothing is written, and a failed save does
    // not fail the test, unlike the one above.
    if (const char* keep = std::getenv("RF_KEEP_SCREENSHOTS"))
        rf::SaveScreenshot(std::string(keep) + "/" + name + ".png", &dlg);
}

class ShellDialogsUi : public StandInUiTest {
protected:
    void SetUp() override {
        StartStandIn({});
        // Messages are recorded as "caption|text" in the order they come. The hook captures this,
        // so it must be cleared before the fixture goes away.
        CModelDialog::SetMessageHook(
            [this](const std::string& text, const std::string& caption) { messages.push_back(caption + "|" + text); });
    }
    void TearDown() override {
        if (frame) {
            frame->Dlg().m_nOutstandingSites = 0;
            frame->Close(true);
            rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 3s);
        }
        CModelDialog::SetMessageHook({});
        // A test's login runner may hold references to its local variables, which no longer exist
        // at this point.
        CMainFrame::SetLoginRunner({});
        // Other tests' windows open no dialog of these (the tips at their start-up).
        rf::SetDialogRunner<rf::ChangeUserInfoModel>({});
        rf::SetDialogRunner<rf::ChangePasswordModel>({});
        rf::SetDialogRunner<rf::TellOthersModel>({});
        rf::SetDialogRunner<rf::NetworkConnectionsModel>({});
        rf::SetDialogRunner<rf::TipsModel>({});
        rf::SetDialogRunner<rf::AboutModel>({});
        StopStandIn();
    }

    // The main window after a login with the typed values (both empty: the guest). The tips at the
    // end of the start-up are closed unless the test looks at them itself.
    void Start(const std::string& email = "", const std::string& password = "", bool closeTips = true) {
        // Held outside the if so that it lives until the wait at the end of Start; it has to be in
        // place before OnInitDialog leads to the tips.
        std::unique_ptr<DialogActor<CTipsDlg>> tips;
        if (closeTips)
            tips = std::make_unique<DialogActor<CTipsDlg>>([](CTipsDlg& d) { LoginPresser::Click(d.FindWindow(1)); });
        // Arranged beforehand because the login window runs inside OnInitDialog: the callback
        // fills in both edits and returns the button to press.
        presser.Start([email, password](CLoginDlg& d) {
            d.EmailEdit()->SetValue(email);
            d.PasswordEdit()->SetValue(password);
            return d.LogInButton();
        });
        CHotelRatesTab::Register();
        RegisterShellDialogs();
        frame = new CMainFrame;
        RegisterShellDialogCommands();
        // A failed ASSERT in this helper leaves only Start; the calling test goes on.
        ASSERT_TRUE(frame->Dlg().OnInitDialog(*frame));
        presser.Stop();
        ASSERT_TRUE(rf::PumpUntil([&] { return frame->IsShown(); }, 3s));
        if (tips) {
            ASSERT_TRUE(rf::PumpUntil([&] { return tips->Done(); }, 5s));
        }
        rf::PumpFor(50ms);
    }
    // Runs a menu command by the program's own id. The state is refreshed first, so that the
    // enabled check sees the current login and not an older one. The event is handled
    // synchronously, so a dialog it opens has closed again when this returns.
    void Command(int id) {
        frame->RefreshMenuState();
        ASSERT_TRUE(frame->IsCommandEnabled(id)) << id;
        wxCommandEvent cmd(wxEVT_MENU, CMainFrame::ToWxId(id));
        frame->ProcessWindowEvent(cmd);
    }

    LoginPresser presser;
    // Not owned: the window deletes itself after Close, and TearDown waits for that.
    CMainFrame* frame = nullptr;
    std::vector<std::string> messages;
    wxGUIEventLoop loop;
    // Makes loop the active one while no application main loop runs. Declared after loop, so it is
    // destroyed first and puts the previous loop back while loop still exists.
    wxEventLoopActivator activeLoop{&loop};
};

TEST_F(ShellDialogsUi, AccountDialogsApplyForANamedUser) {
    Start("demo@roomfinch.test", rf::standin::kDemoPassword);
    CRoomfinchDlg& dlg = frame->Dlg();
    const int userId = dlg.UserInfo.GetInt("UserID");

    DialogActor<CChangeUserInfoDlg> info([&](CChangeUserInfoDlg& d) {
        using M = rf::ChangeUserInfoModel;
        EXPECT_EQ(d.FindWindow(M::IDC_FIRST_NAME)->GetToolTipText(), "Enter your first name here");
        EXPECT_EQ(static_cast<wxTextCtrl*>(d.FindWindow(M::IDC_LAST_NAME))->GetValue(), "Demo");
        EXPECT_EQ(static_cast<wxComboBox*>(d.FindWindow(M::IDC_COUNTRY))->GetCount(), 243u);
        ExpectFits(d, "change-user-info");
        SetEdit(d, M::IDC_LAST_NAME, "O'Brien");
        SetEdit(d, M::IDC_CITY, wxString::FromUTF8("Reno \xE2\x86\x92"));  // an arrow has no Windows-1252 byte
        // The first press is refused because of the arrow and leaves the dialog open; the second,
        // with a city that can be encoded, closes it.
        LoginPresser::Click(d.FindWindow(1));
        EXPECT_TRUE(d.IsShown());
        SetEdit(d, M::IDC_CITY, wxString::FromUTF8("S\xC3\xA3o Paulo"));
        LoginPresser::Click(d.FindWindow(1));
    });
    Command(rf::ID_CHANGE_USER_INFO);
    EXPECT_TRUE(info.Done());
    // One message for the refused press and one for the update. The first is compared by its
    // caption only: "Roomfinch Pro" is 13 characters, 14 with the separator.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].substr(0, 14), "Roomfinch Pro|");
    EXPECT_EQ(messages[1], "Successful Update|Your information has been updated.");
    EXPECT_EQ(dlg.UserInfo.Get("LastName"), "O'Brien");
    // The two UTF-8 bytes C3 A3 typed above arrive as the single Windows-1252 byte E3, both in the
    // client's copy and in the service's record.
    EXPECT_EQ(dlg.UserInfo.Get("City"), "S\xE3o Paulo");
    EXPECT_EQ(service.UserDetails(userId)["City"], "S\xE3o Paulo");

    // Cleared so that the next count covers the password change alone.
    messages.clear();
    DialogActor<CChangePasswordDlg> password([&](CChangePasswordDlg& d) {
        ExpectFits(d, "change-password");
        SetEdit(d, rf::ChangePasswordModel::IDC_CURRENT, rf::standin::kDemoPassword);
        SetEdit(d, rf::ChangePasswordModel::IDC_NEW, "n3w pass");
        SetEdit(d, rf::ChangePasswordModel::IDC_RETYPED, "n3w pass");
        LoginPresser::Click(d.FindWindow(1));
    });
    Command(rf::ID_CHANGE_PASSWORD);
    EXPECT_TRUE(password.Done());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Successful Password Change|Your password has been changed.");
    // The client's own copy of the password must follow the change as well.
    EXPECT_EQ(dlg.UserInfo.Get("Password"), "n3w pass");

    // Tell Others from the button of the main window.
    DialogActor<CTellOthersDlg> tell([&](CTellOthersDlg& d) {
        using M = rf::TellOthersModel;
        ExpectFits(d, "tell-others");
        EXPECT_FALSE(d.FindWindow(1)->IsEnabled());
        // The last name is the one saved by the first dialog, so this part depends on the order of
        // the steps.
        EXPECT_EQ(static_cast<wxTextCtrl*>(d.FindWindow(M::IDC_NAME))->GetValue(), "Dana O'Brien");
        const wxString message = static_cast<wxTextCtrl*>(d.FindWindow(M::IDC_MESSAGE))->GetValue();
        EXPECT_NE(message.Find(wxString::FromUTF8("It\xE2\x80\x99s your choice")), wxNOT_FOUND);
        // The second recipient box is used: one filled box, not necessarily the first, is enough
        // to enable the button.
        SetEdit(d, M::IDC_FIRST_RECIPIENT + 1, "friend@example.test");
        EXPECT_TRUE(d.FindWindow(1)->IsEnabled());
        LoginPresser::Click(d.FindWindow(1));
    });
    frame->RefreshMenuState();
    wxWindow* button = frame->ClientPanel()->FindWindow(rf::IDC_TELLOTHERS);
    ASSERT_TRUE(button && button->IsEnabled());
    LoginPresser::Click(button);
    EXPECT_TRUE(tell.Done());
    const auto mails = service.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].toEmail, "friend@example.test");
    EXPECT_EQ(mails[0].fromEmail, "demo@roomfinch.test");
    // The typographic apostrophe, U+2019 in the edit, is sent as the Windows-1252 byte 92, and the
    // line ends with CR LF.
    EXPECT_NE(mails[0].message.find("It\x92s your choice, not theirs.\r\n"), std::string::npos);
}

TEST_F(ShellDialogsUi, SmallDialogsOpenFromTheirCommands) {
    // At the end of the start-up the tips show (the guest has them on by default).
    DialogActor<CTipsDlg> startTips([&](CTipsDlg& d) {
        using M = rf::TipsModel;
        ExpectFits(d, "tips");
        // The row of three buttons is 267 wide and centred: two of 92 with gaps of 4 start at 0
        // and 96, and the third at 192 has 75 left. With a client width of 400, x is (400 - 267) /
        // 2 = 66, and the buttons start at 66, 162 and 258.
        const int x = (d.GetClientSize().GetWidth() - 267) / 2;
        EXPECT_EQ(d.FindWindow(M::IDC_PREVIOUS_TIP)->GetRect(), wxRect(x, d.FindWindow(1)->GetPosition().y, 92, 22));
        EXPECT_EQ(d.FindWindow(M::IDC_NEXT_TIP)->GetPosition().x, x + 96);
        EXPECT_EQ(d.FindWindow(1)->GetPosition().x, x + 192);
        // Going back from the first tip wraps round to the last one, index 28.
        LoginPresser::Click(d.FindWindow(M::IDC_PREVIOUS_TIP));
        EXPECT_EQ(static_cast<wxTextCtrl*>(d.FindWindow(M::IDC_TIP))->GetValue(), wxString::FromUTF8(M::Tips()[28]));
        auto* box = static_cast<wxCheckBox*>(d.FindWindow(M::IDC_SHOW_TIPS));
        box->SetValue(false);
        // SetValue on a check box sends no event, so the click's event is built by hand for the
        // dialog's handler to run.
        wxCommandEvent changed(wxEVT_CHECKBOX, box->GetId());
        changed.SetInt(0);
        changed.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(changed);
        LoginPresser::Click(d.FindWindow(1));
    });
    Start("", "", /*closeTips=*/false);
    CRoomfinchDlg& dlg = frame->Dlg();
    ASSERT_TRUE(rf::PumpUntil([&] { return startTips.Done(); }, 5s));
    rf::PumpFor(100ms);
    EXPECT_EQ(dlg.m_bShowTips, 0);
    // The stored index is that of the next tip: 28 was showing, so 29 is kept. It lies past the
    // end and wraps only at the next opening, which shows tip 0 and leaves 1.
    EXPECT_EQ(dlg.m_nTipIndex, 29);

    DialogActor<CTipsDlg> menuTips([&](CTipsDlg& d) {
        EXPECT_EQ(static_cast<wxTextCtrl*>(d.FindWindow(rf::TipsModel::IDC_TIP))->GetValue(),
                  wxString::FromUTF8(rf::TipsModel::Tips()[0]));
        LoginPresser::Click(d.FindWindow(1));
    });
    Command(rf::ID_TIPS);
    EXPECT_TRUE(menuTips.Done());
    EXPECT_EQ(dlg.m_nTipIndex, 1);

    // Five is not among the choices, so the dialog falls back to the entry for 4. Picking the
    // fourth entry, index 3, then stores 8.
    dlg.m_nMaxSiteThreads = 5;
    DialogActor<CNetworkConnectionsDlg> connections([&](CNetworkConnectionsDlg& d) {
        ExpectFits(d, "network-connections");
        auto* choice = static_cast<wxChoice*>(d.FindWindow(rf::NetworkConnectionsModel::IDC_CONNECTIONS));
        EXPECT_EQ(choice->GetStringSelection(), "4 - fast modems");
        choice->SetSelection(3);
        LoginPresser::Click(d.FindWindow(1));
    });
    Command(rf::ID_NETWORK_CONNECTIONS);
    EXPECT_TRUE(connections.Done());
    EXPECT_EQ(dlg.m_nMaxSiteThreads, 8);

    DialogActor<CAboutDlg> about([&](CAboutDlg& d) {
        ExpectFits(d, "about");
        EXPECT_EQ(d.FindWindow(rf::AboutModel::IDC_VERSION)->GetLabel(), "Roomfinch Pro v2.75");
        EXPECT_EQ(d.FindWindow(rf::AboutModel::IDC_GREETING)->GetLabel(), "You are logged in anonymously.");
        EXPECT_FALSE(d.FindWindow(1)->GetToolTipText().empty());
        LoginPresser::Click(d.FindWindow(1));
    });
    Command(rf::ID_ABOUT);
    EXPECT_TRUE(about.Done());

    // The guest's account commands stay disabled.
    frame->RefreshMenuState();
    EXPECT_FALSE(frame->IsCommandEnabled(rf::ID_CHANGE_PASSWORD));
    EXPECT_FALSE(frame->IsCommandEnabled(rf::ID_CHANGE_USER_INFO));
}

TEST_F(ShellDialogsUi, AStartWithAnAutoLoginFileShowsTheUpdatingWindow) {
    {
        // A separate object only writes the file into the test's folder and is gone before the
        // real start reads it.
        CRoomfinchDlg before;
        before.m_strFolder = folder;
        ASSERT_TRUE(before.SaveAutoLogin());  // a guest restarted by the updater
    }
    // Stays false if the login runner is not called at all, so the check after the start also
    // catches that case.
    bool shownDuringLogin = false;
    // Takes the place of the normal runner to look at the updating window while the login is in
    // progress, then hands over to RunLoginWindow so that the start-up can go on.
    CMainFrame::SetLoginRunner([&](wxWindow* parent, CRoomfinchDlg& d, rf::LoginSession& session) {
        CUpdatingDlg* updating = CUpdatingDlg::Current();
        shownDuringLogin = updating && updating->IsShown();
        if (updating) {
            EXPECT_EQ(updating->GetTitle(), "Updating Roomfinch");
            EXPECT_NE(updating->FindWindow(1000)->GetLabel().Find("Please wait while Roomfinch restarts..."),
                      wxNOT_FOUND);
            ExpectFits(*updating, "updating");
        }
        // Shows that the file was found and the login needs no typed values, which is why no
        // presser is started here.
        EXPECT_TRUE(session.automatic);
        RunLoginWindow(parent, d, session);
    });
    RegisterShellDialogs();
    frame = new CMainFrame;
    RegisterShellDialogCommands();
    DialogActor<CTipsDlg> tips([](CTipsDlg& d) { LoginPresser::Click(d.FindWindow(1)); });
    ASSERT_TRUE(frame->Dlg().OnInitDialog(*frame));
    EXPECT_TRUE(shownDuringLogin);
    EXPECT_EQ(CUpdatingDlg::Current(), nullptr);  // gone at the end of the start-up
    rf::PumpUntil([&] { return tips.Done(); }, 5s);
}

// The Galileo Settings window of the Options command: values outside its lists show as "5" and
// "25"; Ok takes the controls, Cancel leaves the values as they were.
TEST_F(ShellDialogsUi, GalileoSettingsShowTheOptionsAndOkTakesTheControls) {
    using M = rf::GalileoSettingsModel;
    RegisterGalileoSettingsDlg();
    EXPECT_TRUE(rf::MainCommands().HasCommandHandler(rf::ID_GALILEO_SETTINGS));
    // The dialog is run directly on a model of the test's own, so no main window or login is
    // needed.
    M model;
    model.m_bAAA = 1;
    model.m_nConcurrency = 7;
    model.m_nSearchRadius = 12;
    DialogActor<CGalileoSettingsDlg> ok([&](CGalileoSettingsDlg& d) {
        ExpectFits(d, "galileo-settings");
        EXPECT_EQ(d.GetTitle(), "Galileo Settings");
        EXPECT_EQ(d.m_cbConcurrency->GetCount(), 6u);
        EXPECT_EQ(d.m_cbConcurrency->GetStringSelection(), "5");
        EXPECT_EQ(d.m_cbSearchRadius->GetCount(), 5u);
        EXPECT_EQ(d.m_cbSearchRadius->GetStringSelection(), "25");
        EXPECT_TRUE(static_cast<wxCheckBox*>(d.FindWindow(M::IDC_AAA))->GetValue());
        EXPECT_FALSE(static_cast<wxCheckBox*>(d.FindWindow(M::IDC_WEBHTL))->GetValue());
        static_cast<wxCheckBox*>(d.FindWindow(M::IDC_WEBHTL))->SetValue(true);
        static_cast<wxCheckBox*>(d.FindWindow(M::IDC_AAA))->SetValue(false);
        // The last of the six entries stands for 10, and the first of the five radius entries for
        // 5.
        d.m_cbConcurrency->SetSelection(5);
        d.m_cbSearchRadius->SetSelection(0);
        LoginPresser::Click(d.FindWindow(1));
    });
    // Returns when the actor has pressed Ok; the model then holds what the controls showed.
    EXPECT_EQ(rf::RunDialog(model), M::IDOK);
    EXPECT_TRUE(ok.Done());
    EXPECT_EQ(model.m_bAAA, 0);
    EXPECT_EQ(model.m_bWEBHTL, 1);
    EXPECT_EQ(model.m_nConcurrency, 10);
    EXPECT_EQ(model.m_nSearchRadius, 5);

    // Starts from the values the first run left, so an unchanged 10 and a cleared box prove that
    // Cancel copied nothing back.
    DialogActor<CGalileoSettingsDlg> cancel([&](CGalileoSettingsDlg& d) {
        static_cast<wxCheckBox*>(d.FindWindow(M::IDC_CUX))->SetValue(true);
        d.m_cbConcurrency->SetSelection(0);
        LoginPresser::Click(d.FindWindow(2));
    });
    EXPECT_NE(rf::RunDialog(model), M::IDOK);
    EXPECT_TRUE(cancel.Done());
    EXPECT_EQ(model.m_bCUX, 0);
    EXPECT_EQ(model.m_nConcurrency, 10);
    // TearDown does not reset this runner, so the test does it itself.
    rf::SetDialogRunner<M>({});
}

}  // namespace
