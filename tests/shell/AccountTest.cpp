// The account dialogs' requests and logic, against the in-process stand-in of the service.
#include <gtest/gtest.h>

#include "foundation/ImplementationSettings.h"
#include "shell/DialogRunner.h"
#include "shell/account/AccountDialogs.h"
#include "tests/shell/SessionFixture.h"

using namespace rf;
using namespace rf::test;

namespace {

// Stands in for the account dialogs' windows: the models call it as their view, and it records
// messages, focus, the end of the dialog and the Send state for the tests to compare. The first
// tests check the request builders and the reply check as plain functions. The AccountTest cases
// then log in to the in-process service, fill a model, call OnOK and look both at this view and at
// what the service received or stored. The last tests need no service and check the invitation
// text and the combo lists.
class RecordingAccountView final : public AccountDialogView {
public:
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon) override {
        // The pair is stored caption first, the reverse of the parameter order; the tests read
        // first as the caption and second as the text.
        messages.push_back({caption, text});
    }
    // The select-all flag is kept as 1 or 0 beside the control's id, so a test compares both with
    // one pair.
    void FocusControl(int id, bool selectAll) override { focus = {id, selectAll ? 1 : 0}; }
    void EndDialog(int r) override {
        ended = true;
        result = r;
    }
    void BeginWaitCursor() override { ++waits; }
    void EnableSend(bool enable) override { sendEnabled = enable; }
    std::string LastCaption() const { return messages.empty() ? std::string() : messages.back().first; }

    std::vector<std::pair<std::string, std::string>> messages;  // caption, text
    std::pair<int, int> focus{0, 0};
    // Send starts enabled, so finding it disabled after OnInitDialog proves that the model
    // switched it off.
    bool ended = false, sendEnabled = true;
    // The result starts at -1, which differs from both values the tests expect of an ended dialog:
    // 1 for success and 0 for a refused password change.
    int result = -1, waits = 0;
};

// ---- request builders and replies ----

TEST(AccountRequests, TextsAreEncodedAndTheSessionGoesAlong) {
    UserDetails d;
    d.FirstName = "Dana & Co";
    d.LastName = "O'Brien";
    d.Email = "d+x@roomfinch.test";
    d.City = "Las Vegas";
    d.SendEmail = 1;
    // The apostrophe is doubled and not percent-encoded, a space becomes '+' and a real '+'
    // becomes %2B. Empty fields are still sent, as names without a value.
    EXPECT_EQ(UpdateUserInfoPath({2001, 70001}, d),
              "/Roomfinch/Scripts/License/RF_UpdateUserInfoEx.asp?UserID=2001&SessionID=70001"
              "&Email=d%2Bx%40roomfinch.test&FirstName=Dana+%26+Co&LastName=O''Brien&Address1=&Address2="
              "&City=Las+Vegas&State=&Zip=&Country=&Phone=&Fax=&SendEmail=1");
    // A bare '&' would start another parameter and a bare '#' would cut the rest off as a
    // fragment, so both must be encoded in a password.
    EXPECT_EQ(ChangePasswordPath({7, 9}, "old pw", "n&w#"),
              "/Roomfinch/Scripts/License/RF_ChangePassword.asp?UserID=7&SessionID=9&Password=old+pw"
              "&NewPassword=n%26w%23");
    const TellOthersMail mail = BuildTellOthersMail({7, 9}, "a@b.test", "A & B", "c@d.test", "1+1=2 100%\r\nIt\x92s");
    EXPECT_EQ(mail.path,
              "/Roomfinch/Scripts/License/RF_SendEmail.asp?FromEmail=a%40b.test&FromName=A+%26+B&ToEmail=c%40d.test"
              "&UserID=7&SessionID=9");
    // Only the message travels in the body; addresses, name and session stay in the path. The
    // single byte 0x92 becomes %92, not a multi-byte sequence, and the line break becomes %0D%0A.
    EXPECT_EQ(mail.body, "EmailMessage=1%2B1%3D2+100%25%0D%0AIt%92s");
}

TEST(AccountRequests, OnlyTheNewPasswordInTheReplyConfirmsTheChange) {
    struct Case {
        const char* reply;
        const char* newPassword;
        bool confirmed;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\nPassword=n3w\r\n", "n3w", true},
        {"Password=N3W\r\n", "n3w", false},
        {"Success=1\r\n", "n3w", false},
        {"Success=1\r\n", "", false},  // no key at all: no confirmation, even of an empty password
        {"Password=\r\n", "", true},
        {"", "", false},
    };
    // Confirmation needs the Password key in the reply and an exact, case-sensitive match of its
    // value. The key's presence is tested apart from its value: "Password=" confirms an empty
    // password, but a reply without the key does not.
    for (const Case& c : cases) EXPECT_EQ(PasswordChangeConfirmed(c.reply, c.newPassword), c.confirmed) << c.reply;
}

// ---- the dialogs against the stand-in ----

class AccountTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
        // LogIn returning true does not mean that the password was accepted, as the refused login
        // in the password test shows. The view's result of 1 does, and only then are the ids read
        // from UserInfo below.
        ASSERT_EQ(loginView_.result, 1);
        session_ = {dlg_.UserInfo.GetInt("UserID"), dlg_.UserInfo.GetInt("SessionID")};
    }
    // Gives details that pass the dialog's checks, so each case can spoil one field and know that
    // field caused the refusal.
    ChangeUserInfoModel UserInfoModel() {
        ChangeUserInfoModel m;
        m.m_pView = &account_;
        m.m_Session = session_;
        UserDetails& d = m.m_Details;
        d.FirstName = "Dana";
        d.LastName = "Demo";
        d.Email = "demo@roomfinch.test";
        d.Address1 = "100 Harbor Street";
        d.City = "Las Vegas";
        d.State = "NV";
        d.Zip = "89109";
        d.Country = "United States";
        return m;
    }
    ChangePasswordModel PasswordModel(const std::string& current, const std::string& typedNew,
                                      const std::string& retyped) {
        ChangePasswordModel m;
        m.m_pView = &account_;
        m.m_Session = session_;
        // The current password typed by the user is checked against this stored one before a
        // request is sent.
        m.m_strStoredPassword = standin::kDemoPassword;
        m.m_strCurrent = current;
        m.m_strNew = typedNew;
        m.m_strRetyped = retyped;
        return m;
    }

    RecordingAccountView account_;
    AccountSession session_;
};

TEST_F(AccountTest, AnApostropheIsSentDoubledAndStoredAndShownSingle) {
    ChangeUserInfoModel m = UserInfoModel();
    m.m_Details.LastName = "O'Brien";
    m.m_Details.FirstName = "Dana & Co";
    m.m_Details.SendEmail = 0;
    m.OnOK();
    EXPECT_TRUE(account_.ended);
    EXPECT_EQ(account_.result, 1);
    EXPECT_EQ(account_.LastCaption(), "Successful Update");
    // The doubling is applied to the request only; the model's own text must stay single, or a
    // second OK would double it again.
    EXPECT_EQ(m.m_Details.LastName, "O'Brien");
    auto calls = service_.CallsOf("rf_updateuserinfoex.asp");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].target.find("LastName=O''Brien&"), std::string::npos);
    // UserID, SessionID and the twelve details make 14. An unencoded '&' in "Dana & Co" would
    // split FirstName and raise the count.
    EXPECT_EQ(calls[0].params.size(), 14u);  // '&' in a name adds no parameter
    auto stored = service_.UserDetails(session_.userId);
    EXPECT_EQ(stored["LastName"], "O'Brien");
    EXPECT_EQ(stored["FirstName"], "Dana & Co");
    EXPECT_EQ(stored["SendEmail"], "0");
}

TEST_F(AccountTest, RequiredFieldsAreCheckedInOrderAndNothingIsSent) {
    struct Case {
        std::string UserDetails::*field;
        std::string value;
        const char* caption;
        int focus;
        // It is 0 for the state alone, where the control gets the focus without a selection of its
        // text.
        int selected;
    } cases[] = {
        {&UserDetails::FirstName, "", "Missing First Name", ChangeUserInfoModel::IDC_FIRST_NAME, 1},
        {&UserDetails::LastName, "", "Missing Last Name", ChangeUserInfoModel::IDC_LAST_NAME, 1},
        {&UserDetails::Email, "", "Missing Email", ChangeUserInfoModel::IDC_EMAIL, 1},
        {&UserDetails::Address1, "", "Missing Address", ChangeUserInfoModel::IDC_ADDRESS1, 1},
        {&UserDetails::City, "", "Missing City", ChangeUserInfoModel::IDC_CITY, 1},
        {&UserDetails::State, "", "Missing State", ChangeUserInfoModel::IDC_STATE, 0},
        {&UserDetails::Zip, "", "Missing Zip", ChangeUserInfoModel::IDC_ZIP, 1},
        {&UserDetails::Zip, "89109-12345", "Roomfinch Pro", ChangeUserInfoModel::IDC_ZIP, 1},  // over 10
        {&UserDetails::Phone, std::string(15, '5'), "Roomfinch Pro", ChangeUserInfoModel::IDC_PHONE, 1},
    };
    for (const Case& c : cases) {
        ChangeUserInfoModel m = UserInfoModel();
        m.m_Details.*c.field = c.value;
        // With the first name and the zip both empty, a model that reported each failure would
        // show two messages; the check below allows one.
        if (c.field == &UserDetails::FirstName) m.m_Details.Zip.clear();  // only the first failure shows
        // The view is reset by assignment, so its address stays the same and the pointer already
        // held by the model remains valid.
        account_ = RecordingAccountView();
        m.OnOK();
        ASSERT_EQ(account_.messages.size(), 1u) << c.caption;
        EXPECT_EQ(account_.messages[0].first, c.caption);
        EXPECT_EQ(account_.focus, std::make_pair(c.focus, c.selected)) << c.caption;
        EXPECT_FALSE(account_.ended);
    }
    // Checked after the loop, so it covers all the cases: a failed check must stop OnOK before the
    // request.
    EXPECT_TRUE(service_.CallsOf("rf_updateuserinfoex.asp").empty());
}

TEST_F(AccountTest, RefusalsKeepTheDialogOpen) {
    // Another user's e-mail.
    ChangeUserInfoModel m = UserInfoModel();
    m.m_Details.Email = "HOTELIER@roomfinch.test";
    m.OnOK();
    EXPECT_EQ(account_.LastCaption(), "Could not update");
    EXPECT_EQ(account_.messages.back().second,
              "The new email address you have selected is already in use.  The update did not work.");
    EXPECT_EQ(account_.focus, std::make_pair(int(ChangeUserInfoModel::IDC_EMAIL), 1));
    EXPECT_FALSE(account_.ended);
    // A UserID without its session changes nothing.
    m = UserInfoModel();
    m.m_Session.sessionId = 0;
    m.m_Details.City = "Reno";
    m.OnOK();
    EXPECT_FALSE(account_.ended);
    EXPECT_EQ(service_.UserDetails(session_.userId)["City"], "Las Vegas");
    // The service cannot be reached.
    standIn_.Stop();
    // The service is stopped last because the two refusals above need its answers. The model is
    // built afresh so that the zero session and the changed city do not carry over.
    m = UserInfoModel();
    account_ = RecordingAccountView();
    m.OnOK();
    // The caption is the same as for an address already in use; only the message text tells the
    // two failures apart.
    EXPECT_EQ(account_.LastCaption(), "Could not update");
    EXPECT_EQ(account_.messages.back().second,
              "There was a problem updating the information on the server.  Try again later.");
    EXPECT_FALSE(account_.ended);
}

TEST_F(AccountTest, PasswordsAreComparedExactlyAndTheChangeNeedsTheServicesWord) {
    struct Case {
        std::string current, typedNew, retyped;
        const char* caption;
        int focus;
    } refused[] = {
        {"roomfinch-demo-2.75", "n3w", "n3w", "Re-try", ChangePasswordModel::IDC_CURRENT},
        {standin::kDemoPassword, "N3w-Pass", "n3w-pass", "Re-try", ChangePasswordModel::IDC_NEW},
    };
    for (const Case& c : refused) {
        account_ = RecordingAccountView();
        ChangePasswordModel m = PasswordModel(c.current, c.typedNew, c.retyped);
        m.OnOK();
        EXPECT_EQ(account_.LastCaption(), c.caption);
        EXPECT_EQ(account_.focus, std::make_pair(c.focus, 1));
        EXPECT_FALSE(account_.ended);
    }
    // Both refusals are decided in the dialog. In the second, the two new passwords differ only in
    // case, which is enough to count as a mismatch.
    EXPECT_TRUE(service_.CallsOf("rf_changepassword.asp").empty());

    // A session that is not the user's: the service answers without "Password".
    account_ = RecordingAccountView();
    // The current password is right and the new ones agree, so the dialog's own checks pass and
    // the request reaches the service, which must be the one to refuse.
    ChangePasswordModel wrong = PasswordModel(standin::kDemoPassword, "n3w pass", "n3w pass");
    wrong.m_Session.sessionId += 1;
    wrong.OnOK();
    EXPECT_EQ(account_.LastCaption(), "Unsuccessful Password Change");
    // Unlike a typing mistake, which leaves the dialog open, a change the service does not confirm
    // ends it with 0.
    EXPECT_EQ(account_.result, 0);

    account_ = RecordingAccountView();
    ChangePasswordModel m = PasswordModel(standin::kDemoPassword, "n3w pass", "n3w pass");
    m.OnOK();
    EXPECT_EQ(account_.LastCaption(), "Successful Password Change");
    EXPECT_EQ(account_.result, 1);
    // The next login takes the new password only.
    loginView_.Reset();
    // The view is reset before each login, so the 1 left by SetUp or by an earlier login cannot
    // pass for this one's result.
    ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
    EXPECT_NE(loginView_.result, 1);
    loginView_.Reset();
    ASSERT_TRUE(LogIn("demo@roomfinch.test", "n3w pass"));
    EXPECT_EQ(loginView_.result, 1);
}

TEST_F(AccountTest, TellOthersSendsOneMailPerValidRecipient) {
    TellOthersModel m;
    m.m_pView = &account_;
    m.m_pUserInfo = &dlg_.UserInfo;
    m.OnInitDialog();
    // Sender, name and message are filled in from the user's data, but no recipient is given yet,
    // so Send must be off.
    EXPECT_FALSE(account_.sendEnabled);
    EXPECT_EQ(m.m_strEmail, "demo@roomfinch.test");
    EXPECT_EQ(m.m_strName, "Dana Demo");
    // The link carries the logged-in user's id as RID, here 2001.
    EXPECT_NE(m.m_strMessage.find("Click " + ServicePage("/Referral.asp?RID=2001") + " to check out"),
              std::string::npos);
    EXPECT_NE(m.m_strMessage.find("It\x92s your choice"), std::string::npos);
    m.m_strName = "Dana & Co";
    m.m_strMessage = "Try it: 1+1=2, 100% free.\r\n" + m.m_strMessage;
    // Five slots with two usable addresses: the empty ones and the one without '@' are skipped,
    // and the others keep their order.
    m.m_strRecipients = {"ann@x.test", "", "no address", "", "bob@y.test"};
    // The model's fields are set directly here, so this call does what typing would do and works
    // out the Send state again.
    m.OnFieldChange();
    EXPECT_TRUE(account_.sendEnabled);
    m.OnOK();
    EXPECT_TRUE(account_.ended);
    // The wait cursor is begun once for the whole sending, not once per mail.
    EXPECT_EQ(account_.waits, 1);
    const auto mails = service_.Mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].toEmail, "ann@x.test");
    EXPECT_EQ(mails[1].toEmail, "bob@y.test");
    EXPECT_EQ(mails[0].fromName, "Dana & Co");
    EXPECT_EQ(mails[0].fromEmail, "demo@roomfinch.test");
    EXPECT_EQ(mails[0].message, m.m_strMessage);  // '+', '%', CR LF and 0x92 arrive as written
    // Five parameters from the path and EmailMessage from the body make six, so the '&' in the
    // name and the signs in the message added none.
    EXPECT_EQ(service_.CallsOf("rf_sendemail.asp")[0].params.size(), 6u);
    // A mail for a session that is not open is refused.
    SendTellOthersMail({session_.userId, session_.sessionId + 1}, "demo@roomfinch.test", "Dana", "eve@z.test", "Hi");
    EXPECT_EQ(service_.Mails().size(), 2u);
}

TEST_F(AccountTest, SendNeedsASenderAMessageANameAndARecipient) {
    struct Case {
        const char* email;
        const char* name;
        const char* message;
        const char* to;
        bool send;
    } cases[] = {
        {"a@b.test", "Ann", "Hi", "c@d.test", true}, {"", "Ann", "Hi", "c@d.test", false},
        {"ab.test", "Ann", "Hi", "c@d.test", false}, {"a@b.test", "", "Hi", "c@d.test", false},
        {"a@b.test", "Ann", "", "c@d.test", false},  {"a@b.test", "Ann", "Hi", "cd.test", false},
    };
    // The first case is complete and each later one spoils a single field, so every condition is
    // shown to disable Send by itself. An address without '@' counts as missing.
    for (const Case& c : cases) {
        TellOthersModel m;
        m.m_pView = &account_;
        m.m_strEmail = c.email;
        m.m_strName = c.name;
        m.m_strMessage = c.message;
        // Only the fourth slot is filled: a recipient there is enough, with the earlier slots
        // empty.
        m.m_strRecipients[3] = c.to;
        m.OnFieldChange();
        EXPECT_EQ(account_.sendEnabled, c.send) << c.email << "|" << c.name << "|" << c.message << "|" << c.to;
    }
}

TEST(TellOthersText, TheGuestIsInvitedToRegister) {
    // The settings are shared by the whole process, so they are emptied first to keep values left
    // by earlier tests out of this one.
    Settings().Clear();
    CNameValue guest;
    // This flag outweighs the other data: although a UserID and an Email are present, the sender's
    // fields stay blank and the link leads to the register page without an RID.
    guest.Set("DemoUser", "TRUE");
    guest.SetInt("UserID", 1001);
    guest.Set("Email", "_gvxq_");
    RecordingAccountView view;
    TellOthersModel m;
    m.m_pView = &view;
    m.m_pUserInfo = &guest;
    m.OnInitDialog();
    EXPECT_EQ(m.m_strEmail, "");
    EXPECT_EQ(m.m_strName, "");
    EXPECT_EQ(m.m_strMessage.rfind("\r\nClick " + ServicePage("/MyAccount_Register.asp") + " to check out", 0), 0u);
    EXPECT_EQ(TellOthersModel::InvitationText(false, 0), m.m_strMessage);  // no UserID: the register page too
    // The expected ending is 11 characters long: two line breaks of two characters each and the
    // seven of "Thanks!".
    EXPECT_EQ(m.m_strMessage.substr(m.m_strMessage.size() - 11), "\r\nThanks!\r\n");
}

TEST(UserInfoLists, TheStateAndCountryCombos) {
    const auto& states = ChangeUserInfoModel::StateCodes();
    // The 68 entries are an empty first one, 66 codes at positions 1 to 66, and "Other". The empty
    // entry is what the dialog refuses as "Missing State".
    ASSERT_EQ(states.size(), 68u);
    EXPECT_EQ(states.front(), "");
    EXPECT_EQ(states[1], "AL");
    EXPECT_EQ(states[66], "YT");
    EXPECT_EQ(states.back(), "Other");
    const auto& countries = ChangeUserInfoModel::CountryNames();
    ASSERT_EQ(countries.size(), 243u);
    EXPECT_EQ(countries.front(), "Afghanistan");
    EXPECT_EQ(countries.back(), "Zimbabwe");
}

}  // namespace
