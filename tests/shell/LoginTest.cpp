/*
 * Follows a login from what the user typed to the configured session. The first tests call the
 * helpers that check the input, build the request path and mask secrets. The others run a login
 * model against a local test service and read the outcome from a recording view, the dialog's
 * lists, the globals and the login log. A login call that returns true has only sent its request:
 * a refusal by the service shows as a message while the view has not ended. The view keeps
 * collecting, so tests reset it before another attempt.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/FileUtil.h"
#include "foundation/TextUtil.h"
#include "foundation/ImplementationSettings.h"
#include "platform/Threads.h"
#include "shell/Login.h"
#include "tests/shell/SessionFixture.h"

using namespace rf;
using namespace rf::test;

namespace {

// Reads the bytes unchanged, so checks can look for \r\n. A file that cannot be opened gives an
// empty text, in which a search for a password finds nothing; a check of that kind needs to know
// that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- what the user typed ----

TEST(LoginInput, ChecksAsTheLoginButtonDoes) {
    // The rows show the order of the checks. Blanks around both fields are dropped first, so a
    // field of three blanks counts as empty. Two empty fields mean a guest, one empty field gets
    // the focus, and only then is the form of the address looked at.
    struct Case {
        std::string email, password;
        LoginCheck expected;
    } cases[] = {
        {"", "", LoginCheck::Guest},
        {"   ", " ", LoginCheck::Guest},
        {"", "secret", LoginCheck::FocusEmail},
        {"a@b.c", "", LoginCheck::FocusPassword},
        {"_GVXQ_", "x", LoginCheck::GuestEmail},
        {"_gvxq_", "x", LoginCheck::GuestEmail},
        {"nobody.example", "x", LoginCheck::BadEmail},
        {"a.b@example", "x", LoginCheck::BadEmail},  // the last '.' comes before the '@'
        {"a@b.c", "x", LoginCheck::Named},
        {"  a@b.c  ", " x ", LoginCheck::Named},
    };
    for (const Case& c : cases) {
        // CheckLoginInput trims its arguments in place, so each row is copied and the table stays
        // as written.
        std::string email = c.email, password = c.password;
        EXPECT_EQ(CheckLoginInput(email, password), c.expected) << "[" << c.email << "]";
    }
    // The caller goes on with the trimmed texts, so both strings must have changed and not only
    // the result.
    std::string email = "  a@b.c  ", password = " x ";
    CheckLoginInput(email, password);
    EXPECT_EQ(email, "a@b.c");
    EXPECT_EQ(password, "x");
}

TEST(LoginPath, EncodesTheCredentialsAndWritesBlanksAsPercent20) {
    // Blanks are written in two ways: as '+' in the two credentials and as %20 in the system
    // description. A '+' that the user typed therefore has to become %2B, or it would be read as a
    // blank. The ';' between the two network addresses stays as it is.
    std::string path = BuildLoginPath("a b&c@x.test", "p+w d#", "10.0.0.1;10.0.0.2", "Linux 6.1 x86", 7);
    EXPECT_EQ(path,
              "/Roomfinch/Scripts/License/RF_LoginEx257.asp?Email=a+b%26c%40x.test&Password=p%2Bw+d%23"
              "&Version=2.75&IP=10.0.0.1;10.0.0.2&OSInfo=Linux%206.1%20x86&DistributionPartnerID=7");
    // With false as second argument only the password is hidden and the email stays readable in
    // the log.
    EXPECT_EQ(MaskLoginPath(path, false).find("p%2Bw"), std::string::npos);
    EXPECT_NE(MaskLoginPath(path, false).find("Password=***&Version"), std::string::npos);
    // For a guest the email field carries a credential too, so true hides both.
    std::string guest = MaskLoginPath(BuildLoginPath("_gvxq_", "_gvxq_", "", "", 0), true);
    EXPECT_NE(guest.find("Email=***&Password=***&"), std::string::npos);
}

TEST(LoginLog, MasksPasswordsAndSessionsOfTheReply) {
    // A masked value runs to the next '|' or to the end of its line, so a password with a blank in
    // it is hidden as a whole. The key is found in any letter case, and neighbours such as UserID
    // stay readable. In the cookie the name goes on after SESSIONID, and the mask stops at the ';'
    // so that the path remains.
    EXPECT_EQ(MaskLoginSecrets("User=UserID=5|SessionID=77|Password=top secret|Email=a@b.c\r\nPASSWORD=x\r\n"),
              "User=UserID=5|SessionID=***|Password=***|Email=a@b.c\r\nPASSWORD=***\r\n");
    // A failed login's log keeps the reply with its header block.
    EXPECT_EQ(MaskLoginSecrets("HTTP/1.1 200 OK\r\nSet-Cookie: ASPSESSIONIDSQRTBDCA=GHFLMNOPQRSTUV; path=/\r\n\r\n"
                               "LogonSuccess=0\r\n"),
              "HTTP/1.1 200 OK\r\nSet-Cookie: ASPSESSIONIDSQRTBDCA=***; path=/\r\n\r\nLogonSuccess=0\r\n");
}

// ---- logins against the stand-in ----

TEST_F(SessionTest, GuestLoginConfiguresTheSession) {
    // The checks below read what the login has left behind, so there is no use in going on if it
    // was not sent.
    ASSERT_TRUE(LogInAsGuest());
    // The front entry is the first status shown; loginView_.status below is the latest one.
    EXPECT_EQ(loginView_.statuses.front(), "Logging in anonymously...");
    EXPECT_EQ(loginView_.status, "Updating location and hotel information...");
    EXPECT_FALSE(loginView_.exitEnabled);
    EXPECT_TRUE(loginView_.ended);
    EXPECT_EQ(loginView_.result, 1);
    EXPECT_TRUE(loginView_.messages.empty());

    EXPECT_EQ(dlg_.UserInfo.Get("DemoUser"), "TRUE");
    EXPECT_EQ(dlg_.UserInfo.GetInt("UserID"), 1001);
    EXPECT_GT(dlg_.UserInfo.GetInt("SessionID"), 0);
    EXPECT_EQ(service_.OpenSessions(), 1);
    EXPECT_EQ(model_.m_bRemember, 0);

    // The site list: every dispatcher name and the two partner sites of the aliases, with their
    // shown names.
    EXPECT_EQ(dlg_.TravelSites.GetCount(), 44u);
    for (CNameValue* site : dlg_.TravelSites) EXPECT_EQ(site->Get("UseWebsite"), "TRUE");
    EXPECT_EQ(dlg_.TravelSites.FindByString("Name", " Direct")->Get("DisplayName"), "Hotel Website");
    EXPECT_EQ(dlg_.TravelSites.FindByString("Name", "HotelDiscounts")->Get("DisplayName"), "HotelsCom");
    EXPECT_EQ(dlg_.TravelSites.FindByString("Name", "PlacesToStay")->Get("DisplayName"), "WorldRes");
    EXPECT_EQ(dlg_.TravelSites.FindByInt("TravelSiteID", 17)->Get("DisplayName"), "Expedia");

    // Locations: all marked for loading.
    ASSERT_EQ(dlg_.LocationList.GetCount(), 1u);
    // GetHead relies on the count checked just above.
    CNameValue* city = dlg_.LocationList.GetHead();
    EXPECT_EQ(city->Get("Name"), "Las Vegas");
    EXPECT_EQ(city->GetInt("LocationID"), 1);
    EXPECT_EQ(city->Get("NeedsUpdating"), "TRUE");
    EXPECT_EQ(city->Get("TActive"), "FALSE");

    EXPECT_EQ(dlg_.CurrencyList.GetCount(), 6u);
    EXPECT_EQ(dlg_.AmenityList.GetCount(), 6u);
    EXPECT_EQ(dlg_.SpecialEventList.GetCount(), 4u);
    EXPECT_EQ(dlg_.FavoriteList.GetCount(), 3u);

    // Every browser-facing page of the session is on the stand-in.
    const std::string web = service_.WebBase();
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // address begins with the service's base.
    for (const std::string* url :
         {&g_strMainURL, &g_strProgressURL, &g_strShowMapURL, &g_strHotelReviewURL, &g_strFirstBrowserPage,
          &g_strRegisterURL, &g_strResultsFirstPageURL, &g_strHotelThumbnailsBaseURL, &g_strHelpURL, &g_strLicenseURL})
        EXPECT_EQ(url->rfind(web, 0), 0u) << *url;
    EXPECT_EQ(g_strHelpURL, web + "/Help_FAQ.asp");
    EXPECT_EQ(g_strCommercialLicenseURL, web + "/net/Roomfinch%20Commercial%20End%20User%20License%20Agreement.html");
    EXPECT_EQ(model_.m_strSmartSearchHelpURL, web + "/Help_FlexibleSearch.asp");
    // The user's number has been put into the address in place of its placeholder.
    EXPECT_EQ(g_strResultsFirstPageURL, web + "/Roomfinch/ResultsFirstPage.html?UserID=1001");
    // The three page parts were fetched during the login. Their own placeholders are still in
    // them; the login fills in addresses, not these texts.
    EXPECT_NE(g_strResultsHeaderHtml.find("<%HotelCount%>"), std::string::npos);
    EXPECT_NE(g_strResultsBodyHtml.find("<%Hotel.Name%>"), std::string::npos);
    EXPECT_NE(g_strResultsFooterHtml.find("</html>"), std::string::npos);
    // The built-in value is 0, so this 1 can only come from the reply.
    EXPECT_EQ(g_bShowAmenitiesFilter, 1);

    // A successful login leaves no login log.
    EXPECT_FALSE(FileExists(LoginLogPath(folder_)));
}

TEST_F(SessionTest, NamedLoginTakesTheRolesOfTheData) {
    // Blanks around the address and capitals in it do not matter: the account is found all the
    // same.
    ASSERT_TRUE(LogIn("  Demo@Roomfinch.test ", standin::kDemoPassword));
    EXPECT_EQ(loginView_.statuses.front(), "Validating email and password...");
    EXPECT_EQ(loginView_.result, 1);
    EXPECT_EQ(dlg_.UserInfo.Get("DemoUser"), "FALSE");
    EXPECT_EQ(dlg_.UserInfo.GetInt("UserID"), 2001);
    EXPECT_EQ(dlg_.UserInfo.Get("FirstName"), "Dana");
    EXPECT_EQ(dlg_.UserInfo.GetInt("AllowFlexibleSearch"), 1);
    EXPECT_EQ(dlg_.UserInfo.GetInt("AllowFullMarketSearches"), 1);
    EXPECT_EQ(dlg_.UserInfo.GetInt("Hotelier"), 0);
    EXPECT_EQ(dlg_.UserInfo.Get("CurrencyCode"), "USD");
    EXPECT_EQ(dlg_.TravelSites.GetCount(), 44u);
    EXPECT_TRUE(dlg_.HotelierHotelList.IsEmpty());

    // The hotelier's watch list comes with the login.
    CRoomfinchDlg other(&view_);
    // A second dialog and model keep this login's data apart from the first one's, while both
    // report to the same view.
    LoginModel hotelier(&other, &loginView_);
    // The login log is written to this folder, so each model made by hand needs it set before it
    // logs in.
    hotelier.m_strFolder = folder_;
    ASSERT_TRUE(RunLogin(hotelier, loginView_, "hotelier@roomfinch.test", standin::kDemoPassword));
    EXPECT_EQ(other.UserInfo.GetInt("Hotelier"), 1);
    EXPECT_EQ(other.UserInfo.GetInt("HotelierLocationID"), 1);
    EXPECT_EQ(other.HotelierHotelList.GetCount(), 3u);
    // The first session stays open when the second begins.
    EXPECT_EQ(service_.OpenSessions(), 2);
}

TEST_F(SessionTest, PasswordIsTheStandInsSetting) {
    // The new password holds a blank and an '&'. Unencoded, the '&' would end the parameter early
    // and the login further down would fail.
    Settings().Set(standin::PasswordSettingOf("demo@roomfinch.test"), "changed pass&word");
    ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
    // The former password is refused now, with one message and no end of the login.
    EXPECT_FALSE(loginView_.ended);
    ASSERT_EQ(loginView_.messages.size(), 1u);
    loginView_.Reset();
    ASSERT_TRUE(LogIn("demo@roomfinch.test", "changed pass&word"));
    EXPECT_EQ(loginView_.result, 1);
}

TEST_F(SessionTest, WrongPasswordIsRefusedAndTheLogHoldsNoPassword) {
    // The blank matters: the password could turn up in the log as typed or in its encoded form
    // with '+', and both forms are searched for at the end.
    const std::string password = "not-the-pass word";
    ASSERT_TRUE(LogIn("demo@roomfinch.test", password));
    EXPECT_FALSE(loginView_.ended);
    ASSERT_EQ(loginView_.messages.size(), 1u);
    EXPECT_EQ(loginView_.messages[0].first, "Cannot log in");
    EXPECT_EQ(loginView_.messages[0].second.rfind("You have entered an invalid email and/or password.", 0), 0u);
    // The window is ready for another try: input on, progress hidden, the hint back, and the email
    // selected so that typing replaces it.
    EXPECT_TRUE(loginView_.inputEnabled);
    EXPECT_FALSE(loginView_.progressShown);
    EXPECT_EQ(loginView_.status, "Leave the Email and Password fields blank to log in anonymously.");
    EXPECT_EQ(loginView_.calls.back(), "FocusEmail selected");
    // A refused login must leave no user data in the dialog.
    EXPECT_TRUE(dlg_.UserInfo.IsEmpty());

    // The log is kept after this failure. It records the attempt in order: the email, the address
    // with its password masked, then the reply.
    const std::string log = ReadAll(LoginLogPath(folder_));
    EXPECT_EQ(log.rfind("Logging in: ", 0), 0u);
    EXPECT_NE(log.find("\r\nLogging in with Email [demo@roomfinch.test]\r\nLogin URL[/Roomfinch/Scripts/License/"
                       "RF_LoginEx257.asp?Email=demo%40roomfinch.test&Password=***&Version=2.75"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Received server response...\r\nServer response:\r\nLogonSuccess:[0]\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(log.find("pass word"), std::string::npos);
    EXPECT_EQ(log.find("pass+word"), std::string::npos);

    // The next attempt writes the log anew and, when it succeeds, deletes it.
    loginView_.Reset();
    ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
    EXPECT_EQ(loginView_.result, 1);
    EXPECT_FALSE(FileExists(LoginLogPath(folder_)));
}

TEST_F(SessionTest, UnverifiedEmailIsToldAndTheLogDeleted) {
    // Unlike a wrong password, this outcome has its own title and leaves no log. The login stops
    // before the site list is filled.
    ASSERT_TRUE(LogIn("unverified@roomfinch.test", standin::kDemoPassword));
    EXPECT_FALSE(loginView_.ended);
    ASSERT_EQ(loginView_.messages.size(), 1u);
    EXPECT_EQ(loginView_.messages[0].first, "Email not verified");
    EXPECT_FALSE(FileExists(LoginLogPath(folder_)));
    EXPECT_TRUE(dlg_.TravelSites.IsEmpty());
}

TEST_F(SessionTest, RefusedInputNeverReachesTheService) {
    // The anonymous credential, an address without '@', and one longer than the request holds.
    const std::string tooLong = std::string(kMaxLoginField, 'a') + "@roomfinch.test";
    // The view is reset in each round, so the single message expected belongs to that address
    // alone. The long address has kMaxLoginField letters before its '@' and is over the limit as a
    // whole.
    for (const std::string& email : {std::string("_GVXQ_"), std::string("no-at-sign.test"), tooLong}) {
        loginView_.Reset();
        // False tells that no request was started.
        EXPECT_FALSE(LogIn(email, "x"));
        ASSERT_EQ(loginView_.messages.size(), 1u);
        EXPECT_EQ(loginView_.messages[0].first, "Invalid login");
    }
    loginView_.Reset();
    EXPECT_FALSE(LogIn("a@b.test", ""));
    // An empty password moves the focus to its field.
    EXPECT_EQ(loginView_.calls.back(), "FocusPassword");
    // The service has recorded no call to its login page, and a log is not begun for input refused
    // beforehand.
    EXPECT_TRUE(service_.CallsOf("rf_loginex257.asp").empty());
    EXPECT_FALSE(FileExists(LoginLogPath(folder_)));
}

TEST_F(SessionTest, TextTheRequestCannotCarryIsRefusedAtItsField) {
    // Both fields as the window leaves them when they hold a character outside Windows-1252: the
    // model keeps what it had, which must never turn into a guest login or a changed password.
    struct Case {
        LoginModel::Field field;
        const char* focus;
    } cases[] = {{LoginModel::Field::Email, "FocusEmail selected"}, {LoginModel::Field::Password, "FocusPassword"}};
    // Each round marks one field as the window would and expects the focus on that same field.
    for (const Case& c : cases) {
        loginView_.Reset();
        model_.m_unsendable = c.field;
        // Both texts are empty, which would normally mean a guest login. Only the mark set above
        // prevents that, so OnOK has to look at it before it looks at the texts.
        model_.m_strEmail.clear();
        model_.m_strPassword.clear();
        EXPECT_FALSE(model_.OnOK());
        ASSERT_EQ(loginView_.messages.size(), 1u);
        EXPECT_EQ(loginView_.messages[0].first, "Invalid login");
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // recorded.
        ASSERT_FALSE(loginView_.calls.empty());
        EXPECT_EQ(loginView_.calls.back(), c.focus);
        // The field keeps what the user typed: the window's text is not replaced by the model's.
        EXPECT_EQ(std::count(loginView_.calls.begin(), loginView_.calls.end(), "UpdateControls"), 0);
        EXPECT_TRUE(model_.m_strEmail.empty());
        EXPECT_TRUE(model_.m_strPassword.empty());
    }
    loginView_.Reset();
    // Asking for a verification mail respects the same mark: it gives a message and opens no page.
    model_.m_unsendable = LoginModel::Field::Email;
    model_.OnVerifyEmail();
    ASSERT_EQ(loginView_.messages.size(), 1u);
    EXPECT_EQ(loginView_.messages[0].first, "Invalid Email Address");
    EXPECT_TRUE(loginView_.opened.empty());
    EXPECT_TRUE(service_.CallsOf("rf_loginex257.asp").empty());
    EXPECT_FALSE(FileExists(LoginLogPath(folder_)));
}

TEST_F(SessionTest, ServiceDownGivesTheCannotContactMessage) {
    // The port is read before the stop, so the client can then be pointed at a port where nobody
    // listens any more.
    const int port = standIn_.PlainPort();
    standIn_.Stop();
    PointAtStandIn(port);
    // The input is valid, so the call returns true; the failed connection is reported through the
    // view.
    ASSERT_TRUE(LogIn("demo@roomfinch.test", "some password"));
    ASSERT_EQ(loginView_.messages.size(), 1u);
    EXPECT_EQ(loginView_.messages[0].first, "Cannot log in");
    EXPECT_EQ(loginView_.messages[0].second.rfind("Error: Roomfinch cannot contact the server.", 0), 0u);
    EXPECT_TRUE(loginView_.inputEnabled);
    // A window kept hidden for an automatic login is shown.
    EXPECT_NE(std::find(loginView_.calls.begin(), loginView_.calls.end(), "ShowCentred"), loginView_.calls.end());
    const std::string log = ReadAll(LoginLogPath(folder_));
    EXPECT_NE(log.find("Error from server:\r\n"), std::string::npos);
    EXPECT_EQ(log.find("some password"), std::string::npos);
}

TEST_F(SessionTest, BadRepliesGiveAMessageAndNeverAPasswordInTheLog) {
    // The whole good reply, then every kind of damage to it.
    httplib::Params params{{"Email", "demo@roomfinch.test"}, {"Password", standin::kDemoPassword}};
    // Builds the complete reply directly, without a request, as the raw material for the cuts
    // below.
    const std::string good = service_.LoginReply(params);
    // Replies made by hand: nothing at all, a line without a key, success without verification,
    // and success without any user data.
    std::vector<std::string> replies = {"", "Hello\r\n", "LogonSuccess=1\r\n", "LogonSuccess=1\r\nVerified=1\r\n"};
    // Cuts after 7, 104, 201 and so on characters up to the full length. Stepping by 97 lets the
    // cuts fall at changing places within names, values and line ends.
    for (std::size_t cut = 7; cut < good.size(); cut += 97) replies.push_back(good.substr(0, cut));
    std::string answer;
    // The handler refers to answer, so a new text takes effect with the next request and needs no
    // new registration.
    standIn_.Handle(
        "*", "/roomfinch/scripts/license/rf_loginex257.asp",
        [&answer](const httplib::Request&, httplib::Response& res) { res.set_content(answer, "text/plain"); });
    for (const std::string& text : replies) {
        answer = text;
        // A new dialog, view and model in each round, so that data from an earlier, longer reply
        // cannot hide what the present one lacks.
        CRoomfinchDlg dlg(&view_);
        RecordingLoginView view;
        LoginModel model(&dlg, &view);
        model.m_strFolder = folder_;
        ASSERT_TRUE(RunLogin(model, view, "demo@roomfinch.test", standin::kDemoPassword));
        // Either the session is configured (the reply was cut after its outcome) or the user is told.
        EXPECT_TRUE(view.ended || view.messages.size() == 1u) << text.size();
        // After a message the user must be able to try again, so the input has to be enabled.
        if (!view.ended) {
            EXPECT_TRUE(view.inputEnabled);
        }
        // Whether a log remains depends on how far the reply got, so it is searched only where it
        // exists.
        if (FileExists(LoginLogPath(folder_))) {
            EXPECT_EQ(ReadAll(LoginLogPath(folder_)).find(standin::kDemoPassword), std::string::npos);
        }
    }
}

TEST_F(SessionTest, LoginReplyRulesForMissingAndOddValues) {
    std::string answer =
        "LogonSuccess=1\r\nVerified=1\r\nUser=UserID=9|SessionID=0|Email=_GVXQ_|Password=_gvxq_\r\n"
        "OrbitzOMHChainCodes=,HY,MC\r\nOrbitzTravelwebChainCodes=HY\r\nPTCExtraFees=0.15\r\n"
        "VersionInfo=Supported=1|CurrentVersion=2.80|UpdaterURL=http://x.test/RFUpdater.exe|UpgradeURL=\r\n"
        "TravelSiteHeader=TravelSiteID|Name\r\nTravelSites=1\r\nTravelSite0=22| Direct\r\n";
    standIn_.Handle(
        "*", "/roomfinch/scripts/license/rf_loginex257.asp",
        [&answer](const httplib::Request&, httplib::Response& res) { res.set_content(answer, "text/plain"); });
    ASSERT_TRUE(LogInAsGuest());
    EXPECT_EQ(loginView_.result, 1);                    // a newer version without an upgrade address: the login goes on
    EXPECT_EQ(dlg_.UserInfo.Get("DemoUser"), "FALSE");  // the credential in another letter case
    // The comma at the start is dropped: ",HY,MC" becomes "HY,MC". A value without one, as in the
    // next check, stays unchanged.
    EXPECT_EQ(dlg_.UserInfo.Get("OrbitzOMHChainCodes"), "HY,MC");
    EXPECT_EQ(dlg_.UserInfo.Get("OrbitzTravelwebChainCodes"), "HY");
    // The reply says 0.15, yet the built-in 0.055 stays. The second reply's 0.1 is taken, so the
    // accepted range includes 0.1 but not 0.15.
    EXPECT_DOUBLE_EQ(g_dPTCExtraFees, 0.055);
    // Options missing from the reply keep their built-in values.
    EXPECT_EQ(g_bShowAmenitiesFilter, 0);
    EXPECT_EQ(g_bHotelierPropertySearches, 1);
    EXPECT_EQ(g_strNoHotelsText, "n/h");
    EXPECT_EQ(g_strNoHotelsText2, "m/l");
    // Without an address in the reply, the main page falls back to one on the service's website.
    EXPECT_EQ(g_strMainURL, ServicePage("/Roomfinch/RoomfinchConsumer.html"));
    // The site's name begins with a blank, which has to survive the parsing for this shown name to
    // be found.
    EXPECT_EQ(dlg_.TravelSites.GetHead()->Get("DisplayName"), "Hotel Website");

    // An unsupported version without an update ends the program after its message.
    answer =
        "LogonSuccess=1\r\nVerified=1\r\nUser=UserID=9|SessionID=3\r\nPTCExtraFees=0.1\r\n"
        "VersionInfo=Supported=0|CurrentVersion=2.75\r\n";
    loginView_.Reset();
    CRoomfinchDlg dlg(&view_);
    LoginModel model(&dlg, &loginView_);
    model.m_strFolder = folder_;
    ASSERT_TRUE(RunLogin(model, loginView_, "", ""));
    EXPECT_DOUBLE_EQ(g_dPTCExtraFees, 0.1);
    ASSERT_EQ(loginView_.messages.size(), 1u);
    EXPECT_EQ(loginView_.messages[0].first, "Unsupported Version");
    // Result 0 ends the program, 1 lets it go on.
    EXPECT_EQ(loginView_.result, 0);

    // A newer version with both addresses, on a version no longer supported: without the publisher's
    // key no update starts, and the login goes on.
    answer =
        "LogonSuccess=1\r\nVerified=1\r\nUser=UserID=9|SessionID=3\r\nVersionInfo=Supported=0|CurrentVersion=2.80"
        "|UpdaterURL=http://www.roomfinch.test/RFUpdater.exe|UpgradeURL=http://www.roomfinch.test/Roomfinch280.exe\r\n";
    loginView_.Reset();
    CRoomfinchDlg dlg2(&view_);
    LoginModel model2(&dlg2, &loginView_);
    model2.m_strFolder = folder_;
    ASSERT_TRUE(RunLogin(model2, loginView_, "", ""));
    EXPECT_TRUE(loginView_.messages.empty());
    EXPECT_EQ(loginView_.result, 1);
    // The upgrade address is still stored in the model although no updater is started.
    EXPECT_EQ(model2.m_strUpgradeURL, "http://www.roomfinch.test/Roomfinch280.exe");
    EXPECT_EQ(model2.m_bUpdaterStarted, 0);
}

TEST_F(SessionTest, TemplatePasswordGoesOnlyIntoTlsAddresses) {
    // The first page is only an address; the header is fetched from the stand-in over plain HTTP.
    const std::string web = service_.WebBase();
    std::string answer =
        "LogonSuccess=1\r\nVerified=1\r\nUser=UserID=9|SessionID=3|Email=a@b.test|Password=pass word\r\n"
        "VersionInfo=Supported=1|CurrentVersion=2.75\r\n"
        "ResultsFirstPageURL=https://www.roomfinch.test/first.asp?u=[UserID]&e=[Email]&p=[Password]\r\n";
    // Added separately because the base of the local service is known only at run time.
    answer += "ResultsHeaderURL=" + web + "/Roomfinch/Templates/ResultsHeader.html?u=[UserID]&p=[Password]\r\n";
    standIn_.Handle(
        "*", "/roomfinch/scripts/license/rf_loginex257.asp",
        [&answer](const httplib::Request&, httplib::Response& res) { res.set_content(answer, "text/plain"); });
    ASSERT_TRUE(LogIn("a@b.test", "pass word"));
    EXPECT_EQ(loginView_.result, 1);
    // The placeholders are replaced by the plain values: the blank in the password is not encoded
    // here.
    EXPECT_EQ(g_strResultsFirstPageURL, "https://www.roomfinch.test/first.asp?u=9&e=a@b.test&p=pass word");
    // Over plain HTTP the password's placeholder becomes empty while its parameter name stays.
    EXPECT_EQ(g_strResultsHeaderURL, web + "/Roomfinch/Templates/ResultsHeader.html?u=9&p=");
    // The header was still fetched, so leaving the password out does not stop the download.
    EXPECT_NE(g_strResultsHeaderHtml.find("<%HotelCount%>"), std::string::npos);
}

TEST_F(SessionTest, MessagesOfTheLoginAreShownAndOneThatEndsTheProgramEndsTheLogin) {
    // The number before the text decides how the login goes on: 1 continues after the message, 0
    // in the later entry ends the program.
    service_.SetLoginMessages({{31, "", 1, "Welcome, %FIRSTNAME%!", "", ""}});
    ASSERT_TRUE(LogInAsGuest());
    EXPECT_EQ(loginView_.result, 1);
    ASSERT_EQ(view_.messageDialogs.size(), 1u);
    // A guest has no first name to insert, so the placeholder becomes "guest user".
    EXPECT_EQ(view_.messageDialogs[0].text, "Welcome, guest user!");
    // Shown messages are remembered by their number in the dialog. That is why the second login
    // below adds one dialog and not two.
    EXPECT_EQ(dlg_.ShownMessages.Get("31"), "TRUE");

    // A message that ends the program: the login ends with 0 after it is shown.
    service_.SetLoginMessages({{31, "", 1, "Welcome, %FIRSTNAME%!", "", ""}, {32, "", 0, "Retired.", "", ""}});
    loginView_.Reset();
    ASSERT_TRUE(LogInAsGuest());
    ASSERT_EQ(view_.messageDialogs.size(), 2u);  // the welcome was shown before
    EXPECT_EQ(view_.messageDialogs[1].text, "Retired.");
    EXPECT_FALSE(view_.messageDialogs[1].showAutoClose);
    EXPECT_TRUE(loginView_.ended);
    EXPECT_EQ(loginView_.result, 0);
}

TEST_F(SessionTest, UpdateWithoutPublisherKeyIsNotStarted) {
    // Both addresses are set straight on the model, so the refusal can be checked without a login
    // reply.
    model_.m_strUpdaterURL = "http://www.roomfinch.test/RFUpdater.exe";
    model_.m_strUpgradeURL = "http://www.roomfinch.test/Roomfinch276.exe";
    EXPECT_FALSE(model_.StartUpdaterDownload());
    model_.m_strUpgradeURL.clear();
    EXPECT_FALSE(model_.StartUpdaterDownload());
}

TEST_F(SessionTest, LoginPageIsReloadedAtMostThreeTimes) {
    // Five failed page loads lead to three navigations. The count runs on across calls, which
    // keeps a page that fails each time from being reloaded for ever.
    for (int i = 0; i < 5; ++i) model_.OnDocumentComplete("<body>An error occurred</body>");
    EXPECT_EQ(loginView_.navigated.size(), 3u);
    model_.OnDocumentComplete("<body>Error</body>");  // "error" is looked for in lower case only
    EXPECT_EQ(loginView_.navigated.size(), 3u);
}

TEST_F(SessionTest, VerifyEmailSendsTheAddressEncoded) {
    // Without an '@' the address is refused with a message; the single opened page counted below
    // comes from the second address alone.
    model_.m_strEmail = "no address";
    model_.OnVerifyEmail();
    ASSERT_EQ(loginView_.messages.size(), 1u);
    EXPECT_EQ(loginView_.messages[0].first, "Invalid Email Address");
    model_.m_strEmail = "a+b@x.test";
    model_.OnVerifyEmail();
    ASSERT_EQ(loginView_.opened.size(), 1u);
    // The '+' must travel as %2B, since in a query a bare '+' is read as a blank and the mail
    // would concern another address.
    EXPECT_EQ(loginView_.opened[0], ServicePage("/MyAccount_SendVerification.asp?Email=") + "a%2Bb%40x.test");
}

}  // namespace

namespace {

// The service as the program reaches it by default: its host name over TLS on port 443, routed to
// the stand-in, whose CA the settings trust.
TEST(LoginOverTls, GuestLoginReachesTheServiceByItsHostName) {
    // This test has no fixture, so it clears the shared settings and globals itself, here and
    // again at the end.
    Settings().Clear();
    ResetGlobals();
    const std::string folder = MakePrivateTempFolder();
    g_strProgramFolder = folder;
    standin::StandIn standIn;
    standin::ServiceStandIn service(standin::Demo());
    // The service's data is loaded and its handlers are registered before the server starts, so no
    // request can meet a half-prepared service.
    ASSERT_TRUE(service.Load(std::string(RF_STANDIN_DATA_DIR) + "/"));
    service.Register(standIn);
    ASSERT_TRUE(standIn.Start()) << standIn.Error();
    // Puts the routing and the trusted CA into the settings. It has to follow the Clear above,
    // which would wipe them.
    standIn.ConfigureClient(Settings());
    // The globals still hold the built-in host, port and TLS flag: the redirection happens below
    // them, so the login takes its default way.
    EXPECT_EQ(g_strServiceHost, "service.roomfinch.test");
    EXPECT_EQ(g_nServicePort, 443);
    EXPECT_EQ(g_bServiceSsl, 1);
    RecordingView view;
    CRoomfinchDlg dlg(&view);
    RecordingLoginView loginView;
    LoginModel model(&dlg, &loginView);
    model.m_strFolder = folder;
    ASSERT_TRUE(RunLogin(model, loginView, "", ""));
    EXPECT_EQ(loginView.result, 1);
    EXPECT_EQ(dlg.UserInfo.Get("DemoUser"), "TRUE");
    // Exactly one call shows that the request arrived at this service and was not repeated.
    ASSERT_EQ(service.CallsOf("rf_loginex257.asp").size(), 1u);
    // Worker threads are joined while the server, the dialog and the folder still exist, since
    // they may be using them.
    WorkerThreads::Instance().JoinAll(std::chrono::seconds(10));
    standIn.Stop();
    RemoveTree(folder);
    Settings().Clear();
    ResetGlobals();
}

TEST_F(SessionTest, ALoginStillUnderWayEndsWhenTheCloseCancelsIt) {
    // The service takes its time answering: the login thread waits in its request.
    standIn_.Handle("*", "/roomfinch/scripts/license/rf_loginex257.asp",
                    [this](const httplib::Request&, httplib::Response& r) {
                        // Waits up to 20 seconds, but gives up early once the server stops, so the
                        // end of the test is not held up.
                        standIn_.SleepUnlessStopped(std::chrono::seconds(20));
                        r.set_content("LogonSuccess=0\r\n", "text/plain");
                    });
    auto request = std::make_unique<LoginRequest>();
    request->replyWindow = view_.Target();
    // The request now belongs to the login thread and must not be touched here any more.
    StartLoginThread(std::move(request));
    // Gives the thread time to get into its request, so that the cancel meets a waiting call and
    // not one that has yet to begin.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = std::chrono::steady_clock::now();
    // True means that the threads have ended within the 5 seconds allowed.
    EXPECT_TRUE(WorkerThreads::Instance().CancelAndJoinAll(std::chrono::seconds(5)));
    // The answer would take 20 seconds, so an end in under 2 can come only from the cancel and not
    // from a reply.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

}  // namespace
