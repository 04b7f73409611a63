// The Surf the Web and Website pages headless: the click report's request path and its journey to
// the stand-in service, the tab caption and lock rules, the map site's view state, GO's length
// rule, the Favorites popup, the map start-up's capture and its end, and the Website page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/NameValue.h"
#include "platform/Threads.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ClickReport.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/WWWModel.h"
#include "shell/results/WebsiteModel.h"
#include "tests/shell/SessionFixture.h"
#include "tests/shell/results/RecordingPageView.h"

using rf::PageButton;
using rf::test::RecordingPageView;

namespace {

const std::string kScript = "/Roomfinch/Scripts/License/RF_AddURLClick.asp?UserID=5&SessionID=77&";

TEST(ClickReport, SplitsEncodesAndCutsEachPart) {
    // The path limit counts encoded characters: the leading slash becomes %2F, which takes 3, and
    // 3 + 252 = 255. In the last row %2F and 251 letters make 254; the next slash would need 3
    // more, so it is left out whole together with what follows it.
    const std::string a252(252, 'a');
    const struct {
        const char* name;
        std::string address, query;
    } cases[] = {
        {"no \"//\": the protocol is http://", "www.example.test/a b",
         "Protocol=http%3A%2F%2F&Server=www.example.test&URL=%2Fa+b"},
        {"no path after the server", "https://www.example.test",
         "Protocol=https%3A%2F%2F&Server=www.example.test&URL=%2F"},
        {"query and port", "http://h.test:8080/x?y=1&z=2",
         "Protocol=http%3A%2F%2F&Server=h.test%3A8080&URL=%2Fx%3Fy%3D1%26z%3D2"},
        {"a server that would add fields stays one field", "http://x&UserID=5&SessionID=1/p",
         "Protocol=http%3A%2F%2F&Server=x%26UserID%3D5%26SessionID%3D1&URL=%2Fp"},
        {"the protocol cut to 16 before it is encoded", "averyverylongscheme://h.test/",
         "Protocol=averyverylongsch&Server=h.test&URL=%2F"},
        {"a 300-character path cut to 255 encoded characters", "http://h.test/" + std::string(299, 'a'),
         "Protocol=http%3A%2F%2F&Server=h.test&URL=%2F" + a252},
        {"the cut never splits an escape", "http://h.test/" + std::string(251, 'a') + "/b",
         "Protocol=http%3A%2F%2F&Server=h.test&URL=%2F" + std::string(251, 'a')},
    };
    // In the long-scheme row the first 16 characters end before "://", so no escape appears in the
    // protocol at all.
    for (const auto& c : cases) EXPECT_EQ(rf::ClickReportPath(5, 77, c.address), kScript + c.query) << c.name;

    // The server is cut to 64 characters.
    const std::string server(70, 's');
    EXPECT_EQ(rf::ClickReportPath(5, 77, "http://" + server + "/"),
              kScript + "Protocol=http%3A%2F%2F&Server=" + std::string(64, 's') + "&URL=%2F");
    // The split parts are still plain text; the encoding is applied when the request path is
    // built. An address without a path gets "/".
    const rf::ClickReportParts parts = rf::SplitAddressForReport("ftp://files.test");
    EXPECT_EQ(parts.protocol, "ftp://");
    EXPECT_EQ(parts.server, "files.test");
    EXPECT_EQ(parts.path, "/");
}

class ClickReportService : public rf::test::SessionTest {};

TEST_F(ClickReportService, OneReportReachesTheServiceWithItsFieldsIntact) {
    // Zero means that no report was started; a started one returns something else.
    EXPECT_EQ(rf::StartUrlClickReport(5, 77, ""), 0u);  // nothing for an empty address
    ASSERT_NE(rf::StartUrlClickReport(5, 77, "http://x&UserID=9/a b?c=d"), 0u);
    // The report runs on a worker thread, so the service's record may be read only after the
    // thread has ended. The limit keeps a stuck request from hanging the test.
    ASSERT_TRUE(rf::WorkerThreads::Instance().JoinAll(std::chrono::seconds(10)));
    // The script is looked up in lower case, although the request spells it RF_AddURLClick.asp.
    const auto calls = service_.CallsOf("rf_addurlclick.asp");
    ASSERT_EQ(calls.size(), 1u);
    auto param = [&](const char* key) {
        auto it = calls[0].params.find(key);
        // A missing field reads "(none)", so a failure can be told from a field sent empty.
        return it == calls[0].params.end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(calls[0].params.count("UserID"), 1u);
    EXPECT_EQ(param("UserID"), "5");
    EXPECT_EQ(param("SessionID"), "77");
    EXPECT_EQ(param("Protocol"), "http://");
    // The service gets the server part back decoded, with its ampersand inside the value.
    // Unescaped, it would have ended the field and sent a second UserID.
    EXPECT_EQ(param("Server"), "x&UserID=9");
    EXPECT_EQ(param("URL"), "/a b?c=d");
}

// A title of 20 characters stays whole, while one of 21 keeps its first 20 and gets three dots.
// "Untitled-1" gives way to "Book Groups" only at the groups address, compared without regard to
// case; a real title there is kept. During the start-up the caption is "Initializing..." whatever
// the title.
TEST(SurfPageRules, TabCaption) {
    const std::string groups = "http://www.groups.test/";
    const struct {
        std::string title, address;
        bool initializing;
        const char* caption;
    } cases[] = {
        {"Twenty characters ok", "http://a.test/", false, "Twenty characters ok"},
        {"Twenty-one characters", "http://a.test/", false, "Twenty-one character..."},
        {"", "http://a.test/", false, "Web Browser"},
        {"Untitled-1", "HTTP://WWW.GROUPS.TEST/", false, "Book Groups"},
        {"Untitled-1", "http://a.test/", false, "Untitled-1"},
        {"Groups", groups, false, "Groups"},
        {"MSN Maps", "http://www.mapsite.test/home.aspx", true, "Initializing..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WWWModel::TabCaption(c.title, c.address, groups, c.initializing), c.caption) << c.title;
}

// The scheme is matched in any letter case, and an empty address counts as not secure.
TEST(SurfPageRules, LockIconForSecureAddressesOnly) {
    const struct {
        const char* address;
        bool secure;
    } cases[] = {{"https://a.test/", true}, {"HTTPS://A.TEST/", true}, {"hTtPs://a.test", true},
                 {"http://a.test/", false}, {"about:blank", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(WWWModel::IsSecureAddress(c.address), c.secure) << c.address;
}

// The attributes have no quotes, the value stands before the name, and VALUE may be in capitals. A
// value therefore ends at the next space, and "value= name=" yields an empty view state that still
// counts as found.
TEST(SurfPageRules, ViewStateFromTheOldBrowsersForm) {
    const struct {
        const char* html;
        bool found;
        const char* value;
    } cases[] = {
        {"<BODY><INPUT type=hidden value=dDwtMTM4NjY2MzQ0Nzs7Pg== name=__VIEWSTATE><INPUT type=text value= "
         "name=FndControl:StreetText></BODY>",
         true, "dDwtMTM4NjY2MzQ0Nzs7Pg=="},
        {"<BODY><INPUT type=hidden VALUE=abc name=__VIEWSTATE></BODY>", true, "abc"},
        {"<BODY><INPUT type=hidden value= name=__VIEWSTATE></BODY>", true, ""},
        {"<BODY><INPUT type=text value=x name=Street></BODY>", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        // A marker that no row contains: it shows that the output string is left alone when the
        // field is not found.
        std::string value = "unchanged";
        EXPECT_EQ(WWWModel::ReadViewState(c.html, value), c.found) << c.html;
        EXPECT_EQ(value, c.found ? c.value : "unchanged") << c.html;
    }
}

// A main dialog on a recording view with the Surf the Web page's model on a recording window, as
// the page's window makes them; the Website page's model is made when the dialog asks for it.
class SurfPage : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        rf::Settings().Clear();
        // The same user and session numbers as in the report paths above.
        dlg.UserInfo.ParseAssignments("UserID=5|SessionID=77", '|');
        dlg.SetView(&view);
        // Has to be set before the CreatePage calls below, because this handler makes the models
        // and hands the dialog its page pointers. When a page is removed it drops the model and
        // clears the pointer.
        view.onPageChanged = [this](rf::Page page, bool created) {
            if (page == rf::Page::WWW) {
                www = created ? std::make_unique<WWWModel>(&dlg) : nullptr;
                if (www) Attach(*www, wwwView);
                dlg.m_pWWWTab = www.get();
            } else if (page == rf::Page::Website) {
                website = created ? std::make_unique<WebsiteModel>(&dlg) : nullptr;
                if (website) Attach(*website, websiteView);
                dlg.m_pWebsiteTab = website.get();
            }
        };
        // The handler ignores this page, so the member `rates` is connected by hand on the next
        // line.
        view.CreatePage(rf::Page::Rates);
        dlg.m_pRatesTab = &rates;
        view.CreatePage(rf::Page::WWW);
        // Drops the calls made by the setup, so that a test compares only its own.
        view.calls.clear();
    }
    void TearDown() override {
        // The page models are declared after the dialog and are destroyed before it, so its
        // pointers to them are cleared first.
        dlg.m_pRatesTab = nullptr;
        dlg.m_pWWWTab = nullptr;
        dlg.m_pWebsiteTab = nullptr;
        ResetGlobals();
    }
    void Attach(rf::BrowserPageModel& model, RecordingPageView& window) {
        model.SetView(&window);
        // Replaces the sending of a report with a list; the page tests start no worker thread and
        // need no service.
        model.m_fnReport = [this](const std::string& address) { reports.push_back(address); };
    }
    CNameValue* AddFavorite(const std::string& name, const std::string& url) {
        auto rec = std::make_unique<CNameValue>();
        rec->Set("Name", name);
        rec->Set("URL", url);
        // Taken before the record moves into the list. The list owns it from then on, and the
        // pointer is good only as long as the record stays there.
        CNameValue* added = rec.get();
        dlg.FavoriteList.Add(std::move(rec));
        return added;
    }

    rf::RecordingView view;
    CRoomfinchDlg dlg;
    HotelRatesModel rates{&dlg};
    std::unique_ptr<WWWModel> www;
    std::unique_ptr<WebsiteModel> website;
    RecordingPageView wwwView, websiteView;
    std::vector<std::string> reports;
};

TEST_F(SurfPage, ShowsAnAddressInTwoStepsReportsItAndTakesTheDocumentsTitle) {
    www->OnInitDialog();
    // With no document loaded there is nothing to go back to, go on to or print.
    EXPECT_FALSE(wwwView.IsEnabled(PageButton::Back));
    EXPECT_FALSE(wwwView.IsEnabled(PageButton::Next));
    EXPECT_FALSE(wwwView.IsEnabled(PageButton::Print));
    wwwView.calls.clear();

    www->NavigateAndReport("");  // an empty address: nothing, and no report
    EXPECT_TRUE(wwwView.calls.empty());
    EXPECT_TRUE(reports.empty());

    const std::string url = "https://secure.test/account";
    www->NavigateAndReport(url);
    // The address is loaded before the browser gets the focus; the comparison covers the order and
    // rules out further calls.
    EXPECT_EQ(wwwView.calls, (std::vector<std::string>{"NavigateTwoStep " + url, "FocusBrowser"}));
    EXPECT_EQ(reports, std::vector<std::string>{url});

    www->OnNavigateComplete2(url);
    wwwView.title = "A title of thirty characters!";
    www->OnDocumentComplete(url);
    EXPECT_EQ(wwwView.address, url);
    EXPECT_TRUE(wwwView.IsEnabled(PageButton::Print));
    EXPECT_TRUE(wwwView.lock);
    // The first 20 characters of the title and three dots, the same rule as in the caption test.
    EXPECT_EQ(view.captions[rf::Page::WWW], "A title of thirty ch...");
    // A title that comes later renames the tab.
    wwwView.title = "Later";
    www->OnTitleChange("Later");
    EXPECT_EQ(view.captions[rf::Page::WWW], "Later");
    // The first argument is for Back, the second for Next.
    www->OnCommandStateChange(true, false);
    EXPECT_TRUE(wwwView.IsEnabled(PageButton::Back));
    EXPECT_FALSE(wwwView.IsEnabled(PageButton::Next));
    // The lock follows the latest document: it was on for the https address and goes off for this
    // http one.
    www->OnDocumentComplete("http://plain.test/");
    EXPECT_FALSE(wwwView.lock);
    EXPECT_EQ(reports.size(), 1u);  // documents are not reported, only what was asked for
}

// "abc" is refused and "abcd" accepted, so the limit lies between 3 and 4 characters. A refused
// text neither reports nor brings the page to the front.
TEST_F(SurfPage, GoNeedsMoreThanThreeCharacters) {
    const struct {
        const char* text;
        bool shown;
    } cases[] = {{"", false}, {"abc", false}, {"abcd", true}, {"www.example.test", true}};
    for (const auto& c : cases) {
        view.calls.clear();
        reports.clear();
        dlg.OnGo(c.text);
        EXPECT_EQ(reports.size(), c.shown ? 1u : 0u) << c.text;
        EXPECT_EQ(view.calls, c.shown ? std::vector<std::string>{"ActivatePage WWW"} : std::vector<std::string>{})
            << c.text;
        if (c.shown) {
            // The window's calls are not cleared between the rows, so only the latest one is
            // looked at, and only when an address was shown.
            EXPECT_EQ(wwwView.calls.back(), "FocusBrowser");
        }
    }
}

TEST_F(SurfPage, FavoritesPopUpTheListAndAnEntryIsShownAsByGo) {
    www->OnFavorites();  // an empty list: nothing
    EXPECT_TRUE(wwwView.calls.empty());

    AddFavorite("Roomfinch Help", "http://help.test/faq");
    AddFavorite("Events", "http://events.test/");
    CNameValue* late = AddFavorite("Not numbered", "http://late.test/");
    // Gives the records their MenuID, which the popup and the choice of an entry both use.
    dlg.BuildFavoritesMenu();
    late->RemoveKey("MenuID");  // a record the menu did not number
    www->OnFavorites();
    // Numbers run up in list order from 1124, and the record without one is left out.
    EXPECT_EQ(wwwView.popup, (std::vector<std::pair<int, std::string>>{{1124, "Roomfinch Help"}, {1125, "Events"}}));

    wwwView.calls.clear();
    www->OnFavoriteItem(1125);
    // The address box is filled first, then the page is loaded as for a typed address, with one
    // report for it.
    EXPECT_EQ(wwwView.calls,
              (std::vector<std::string>{"SetAddressText http://events.test/", "NavigateTwoStep http://events.test/",
                                        "FocusBrowser"}));
    EXPECT_EQ(reports, std::vector<std::string>{"http://events.test/"});
    wwwView.calls.clear();
    www->OnFavoriteItem(1200);  // no such entry
    EXPECT_TRUE(wwwView.calls.empty());
}

TEST_F(SurfPage, TheMapStartupCapturesTheFormAddressAndViewStateThenShowsTheFirstPage) {
    g_strFirstBrowserPage = "http://127.0.0.1:1/Help_Support.asp";
    const std::string home = rf::ShellSetting(rf::setting::kMapSite) + "/home.aspx";
    // Together with the next line this puts the program into the state of a running start-up: the
    // flag is set and searching is locked.
    g_bMapInitializing = 1;
    rates.ShowSearchInitializing(true);
    www->BeginMapStartup(home);
    EXPECT_FALSE(rates.m_bSearchEnabled);
    // The home address is reported once, here; the count is checked again at the end.
    EXPECT_EQ(reports, std::vector<std::string>{home});

    // The site answers at another address of its own.
    const std::string form = "http://WWW.MAPSITE.TEST/home.aspx?session=1";
    www->OnNavigateComplete2(form);
    // The address the browser arrived at is stored, with its query, and not the one asked for. The
    // host in capitals is still taken for the map site.
    EXPECT_EQ(g_strMapSiteFormAction, form);
    wwwView.title = "MSN Maps";
    www->OnDocumentComplete(form);
    EXPECT_EQ(view.captions[rf::Page::WWW], "Initializing...");
    // A page without a view state leaves everything as it was.
    ASSERT_TRUE(wwwView.AnswerRead(true, "<BODY><INPUT type=text value= name=Street></BODY>"));
    // Start-up and capture both stay on, so the next document is read as well.
    EXPECT_EQ(www->m_bMapStartup, 1);
    EXPECT_EQ(www->m_bMapCapture, 1);
    EXPECT_EQ(g_bMapInitializing, 1);

    // The next one has it: the start-up ends and the first browser page is shown, without a report.
    wwwView.calls.clear();
    // Starts a second read; the answer below then carries the hidden field.
    www->OnDocumentComplete(form);
    ASSERT_TRUE(wwwView.AnswerRead(true, "<BODY><INPUT type=hidden value=dDwtMTM4Pg== name=__VIEWSTATE></BODY>"));
    // From here the form address and the view state are both known, which is what ends the
    // start-up.
    EXPECT_EQ(g_strMapSiteViewState, "dDwtMTM4Pg==");
    EXPECT_EQ(www->m_bMapStartup, 0);
    EXPECT_EQ(www->m_bMapCapture, 0);
    EXPECT_EQ(g_bMapInitializing, 0);
    // Searching is unlocked by the end of the start-up itself; the test makes no call for it.
    EXPECT_TRUE(rates.m_bSearchEnabled);
    EXPECT_EQ(rates.m_bSearchInitializing, 0);
    EXPECT_EQ(wwwView.calls.back(), "NavigateDirect " + g_strFirstBrowserPage);
    // Still the one report for the home address, since the first browser page is loaded directly.
    EXPECT_EQ(reports.size(), 1u);

    // Later documents of the map site capture nothing.
    g_strMapSiteViewState.clear();
    // Capture is off by now, so the page does not even ask for the document's text.
    www->OnDocumentComplete(form);
    EXPECT_FALSE(wwwView.pendingRead);
}

TEST_F(SurfPage, AMapSiteThatNeverAnswersEndsInTheFailureMessage) {
    g_strFirstBrowserPage = "http://127.0.0.1:1/Help_Support.asp";
    g_strMapFailureMessage = "The map service could not be initialized.";
    g_bMapInitializing = 1;
    rates.ShowSearchInitializing(true);
    dlg.m_nMapStartupTimer = view.Timers().SetTimer(rf::kMapStartupTimer, rf::kMapStartupPeriodMs);
    // Leads the scheduler's ticks to the dialog, so that advancing its clock acts as the real
    // timer would.
    view.scheduler.SetHandler([this](int id) { dlg.OnTimer(id); });
    www->BeginMapStartup(rf::ShellSetting(rf::setting::kMapSite) + "/home.aspx");
    www->OnNavigateComplete2("http://www.mapsite.test/home.aspx");
    www->OnDocumentComplete("http://www.mapsite.test/home.aspx");  // its page is still being read
    // Removes the home address, so that the check further down sees only what the end of the
    // start-up reports.
    reports.clear();

    // One full period is enough for the timer to fire, and the failure message appears once.
    view.scheduler.Advance(rf::kMapStartupPeriodMs);
    ASSERT_EQ(view.messageDialogs.size(), 1u);
    EXPECT_EQ(view.messageDialogs[0].text, g_strMapFailureMessage);
    // The recording view only notes this request, so the start-up is still on until the test makes
    // the next call itself.
    EXPECT_EQ(view.calls.back(), "EndMapStartup " + g_strFirstBrowserPage);
    // What the window does then (its EndMapStartup).
    dlg.OnMapStartupEnded(g_strFirstBrowserPage);
    EXPECT_EQ(www->m_bMapStartup, 0);
    EXPECT_EQ(www->m_bMapCapture, 0);
    EXPECT_TRUE(rates.m_bSearchEnabled);
    // Unlike after a successful start-up, the first browser page is reported here.
    EXPECT_EQ(reports, std::vector<std::string>{g_strFirstBrowserPage});
    EXPECT_EQ(wwwView.calls.back(), "FocusBrowser");
    // The map site's page read after the end changes nothing.
    ASSERT_TRUE(wwwView.AnswerRead(true, "<BODY><INPUT type=hidden value=late name=__VIEWSTATE></BODY>"));
    // The read begun before the time ran out was still waiting and is answered, but with capture
    // off its value "late" is thrown away.
    EXPECT_TRUE(g_strMapSiteViewState.empty());
}

TEST_F(SurfPage, WebsitePageWithAndWithoutAnAddress) {
    dlg.ShowWebsitePage("", "Website for Harbor Inn", "Look at the website for Harbor Inn here");
    ASSERT_TRUE(website);
    EXPECT_EQ(view.captions[rf::Page::Website], "Website for Harbor Inn");
    EXPECT_EQ(view.tips[rf::Page::Website], "Look at the website for Harbor Inn here");
    EXPECT_EQ(view.activePage, rf::Page::Website);
    // Without an address the page shows only its caption line; nothing is loaded, focused or
    // reported.
    EXPECT_EQ(websiteView.calls, std::vector<std::string>{"SetCaptionLine Website for Harbor Inn"});
    EXPECT_TRUE(reports.empty());

    // Again with an address: the page made before, loaded at once and reported.
    websiteView.calls.clear();
    // Kept to compare the addresses of the models: the second call has to reuse the page and not
    // make a new one.
    const WebsiteModel* first = website.get();
    dlg.ShowWebsitePage("http://harbor.test/", "Coupons for Harbor Inn", "Look at coupons for Harbor Inn here");
    EXPECT_EQ(website.get(), first);
    // The caption line is set last, after the address has been loaded and the browser has the
    // focus.
    EXPECT_EQ(websiteView.calls, (std::vector<std::string>{"NavigateDirect http://harbor.test/", "FocusBrowser",
                                                           "SetCaptionLine Coupons for Harbor Inn"}));
    EXPECT_EQ(reports, std::vector<std::string>{"http://harbor.test/"});
    // Back and Next start enabled and follow the browser.
    EXPECT_TRUE(websiteView.IsEnabled(PageButton::Back));
    website->OnCommandStateChange(false, true);
    EXPECT_FALSE(websiteView.IsEnabled(PageButton::Back));
    EXPECT_TRUE(websiteView.IsEnabled(PageButton::Next));
    // A search start removes the page.
    dlg.RemoveWebsitePage();
    // The page-changed handler dropped the model, and the dialog's pointer went with it, so
    // nothing refers to the removed page.
    EXPECT_FALSE(website);
    EXPECT_EQ(dlg.m_pWebsiteTab, nullptr);
}

}  // namespace
