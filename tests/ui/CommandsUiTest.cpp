// The main window's own commands in the window: every menu entry has its handler or is named as
// another window's; the Currency submenu's check follows the chosen entry whatever the roles
// left in the Options menu; the Help and Favorites entries, the currencies and the category
// buttons reach their handlers; the banner keeps its own pages and hands the others on (a
// "roomfinch://" link switches the page, an outside one opens in the Surf the Web page).
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/ui/PropertySheetCustom.h"
#include "foundation/ui/WebBrowser2.h"
#include "platform/wx/UiTestSupport.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ui/WWWTab.h"
#include "shell/ui/ProgramWindows.h"
#include "shell/ui/Resources.h"
#include "tests/ui/FrameUiTest.h"
#include "tests/ui/Shots.h"
#include "tools/standin/Sites.h"

using namespace std::chrono_literals;

namespace {

// Hands the frame the event a chosen menu entry would send, translated through ToWxId. The handler
// has run when this returns, so callers check the outcome without pumping. The menu itself is
// bypassed, so an entry's enabled state has to be checked separately.
void PressMenu(CMainFrame* f, int id) {
    wxCommandEvent cmd(wxEVT_MENU, CMainFrame::ToWxId(id));
    f->ProcessWindowEvent(cmd);
}

TEST(Commands, EveryMenuEntryHasItsHandlerOrIsNamedAsAnotherWindows) {
    // The command table belongs to the whole process and the registrations below write into it, so
    // a copy is kept to put back at the end.
    const rf::CommandTable saved = rf::MainCommands();
    rf::RegisterMainDialogHandlers();
    rf::RegisterProgramWindows();
    // Built with other windows of this wave, or later with theirs; the two placeholders are
    // replaced by the Currency and Favorites entries at start-up.
    const std::set<int> elsewhere = {
        rf::ID_AMENITIES_FILTER,  rf::ID_DISTANCE_FILTER,   rf::ID_HOTEL_FILTER,        rf::ID_NAME_FILTER,
        rf::ID_PRICE_FILTER,      rf::ID_RATING_FILTER,     rf::ID_WEBSITE_FILTER,      rf::ID_EXPORT_WEB_PAGE,
        rf::ID_EXPORT_EXCEL,      rf::ID_EXPORT_DELIMITED,  rf::ID_VIEW_PRINT,          rf::ID_VIEW_EXPORTED_HTML,
        rf::ID_VIEW_EXPORTED_CSV, rf::ID_FILE_TELL_OTHERS,  rf::ID_HELP_TELL_OTHERS,    rf::ID_CHANGE_PASSWORD,
        rf::ID_CHANGE_USER_INFO,  rf::ID_NETWORK_CONNECTIONS, rf::ID_TIPS,              rf::ID_ABOUT,
        rf::ID_GALILEO_SETTINGS,  rf::ID_ORBITZ_OPTIONS,    rf::ID_TRAVELWEB_OPTIONS,   rf::ID_START_ANOTHER_SESSION,
        rf::ID_IMPORT_TRAVELWEB,  rf::ID_IMPORT_ORBITZ,     rf::ID_SEARCH_AUTOMATION,   rf::ID_EDIT_HOTELS,
        rf::ID_EDIT_HOTEL_ALIASES, rf::ID_CURRENCY_PLACEHOLDER, rf::ID_FAVORITES_PLACEHOLDER,
    };
    const std::set<int> here = {rf::ID_EXIT,     rf::ID_UPDATE_ALL_LOCATIONS, rf::ID_ONLINE_HELP,
                                rf::ID_SEND_FEEDBACK, rf::ID_SERVICE_WEBSITE, rf::ID_TUTORIAL,
                                rf::ID_VIEW_LICENSE,  rf::ID_REGISTER};
    // An entry listed in here must have a handler; one that is not must be listed in elsewhere,
    // where a handler is neither required nor forbidden. A new menu entry therefore fails this
    // test until its id joins one of the two sets. Lines of other kinds are skipped.
    for (const rf::MenuLine& l : rf::MainMenuLines()) {
        if (l.kind != rf::MenuLine::Item) continue;
        if (here.count(l.id)) {
            EXPECT_TRUE(rf::MainCommands().HasCommandHandler(l.id)) << l.text;
        } else {
            EXPECT_TRUE(elsewhere.count(l.id)) << l.id << " " << l.text << " is neither built here nor named";
        }
    }
    // The two ends stand for each range of 100 ids: first + 0 and first + 99.
    for (int id : {rf::ID_CURRENCY_FIRST, rf::ID_CURRENCY_FIRST + 99, rf::ID_FAVORITES_FIRST, rf::ID_FAVORITES_FIRST + 99})
        EXPECT_TRUE(rf::MainCommands().HasCommandHandler(id)) << id;
    for (int id : rf::kCategoryButtonIds) EXPECT_TRUE(rf::MainCommands().HasCommandHandler(id)) << id;
    // First + 100 is one past the last currency id, so a range registered one too long is caught
    // here.
    EXPECT_FALSE(rf::MainCommands().HasCommandHandler(rf::ID_CURRENCY_FIRST + 100));
    // The program's windows stay out of the other tests.
    for (rf::Page p : {rf::Page::Rates, rf::Page::Results, rf::Page::Website, rf::Page::Map, rf::Page::Book,
                       rf::Page::WWW, rf::Page::SmartSearch})
        CMainFrame::RegisterPage(p, {});
    CMainFrame::SetLoginRunner({});
    // The checks above are EXPECTs, which do not leave the function, so this line is reached after
    // a failure too. An ASSERT above it would let the changed table reach later tests.
    rf::MainCommands() = saved;
}

TEST(Commands, TheCurrencyCheckMovesByIdForUsersWithTwoOrThreeOfTheRoles) {
    const rf::CommandTable saved = rf::MainCommands();
    const struct {
        bool orbitz, travelweb, cendant;
    } cases[] = {{true, true, false}, {true, false, true}, {true, true, true}};
    for (const auto& c : cases) {
        rf::InitResourcesOnce();
        auto* f = new CMainFrame;
        CRoomfinchDlg& dlg = f->Dlg();
        // OnInitDialog is not run in this test, so the dialog gets its window, its currency
        // records and the user's currency by hand.
        dlg.m_pShellWindow = f;
        rf::MenuRoles roles;
        roles.orbitzUser = c.orbitz;
        roles.travelwebAutomation = c.travelweb;
        roles.cendantUser = c.cendant;
        roles.showAmenitiesFilter = true;
        // Removing entries shifts the positions of those after them, while the ids stay the same.
        // Each role combination gives a different set of removals to try this with.
        f->DeleteMenuEntries(rf::MenuEntriesToDelete(roles));
        for (const char* rec : {"CurrencyCode=USD|CurrencyName=United States Dollars|ConversionRate=1",
                                "CurrencyCode=EUR|CurrencyName=Euro|ConversionRate=1.25",
                                "CurrencyCode=GBP|CurrencyName=British Pounds|ConversionRate=1.5"}) {
            // The list takes over each record. The order of adding decides the ids the checks
            // below use: USD is first + 0, EUR first + 1, GBP first + 2.
            auto r = std::make_unique<CNameValue>();
            r->ParseAssignments(rec, '|');
            dlg.CurrencyList.Add(std::move(r));
        }
        dlg.UserInfo.Set("CurrencyCode", "USD");
        int checked = 0;
        const auto entries = dlg.BuildCurrencyMenu(checked);
        f->FillCurrencyMenu(entries, checked);
        // Where the submenu stands now, and where counting positions would look for it.
        wxMenu* options = f->GetMenuBar()->GetMenu(1);
        int position = -1;
        // The submenu is recognised by its wxMenu pointer, which holds wherever the removals have
        // moved it.
        for (size_t i = 0; i < options->GetMenuItemCount(); ++i)
            if (options->FindItemByPosition(i)->GetSubMenu() == f->CurrencyMenu()) position = static_cast<int>(i);
        // With the submenu at position 9, a lookup by position would find it by luck, and the
        // checks below could not tell it from a lookup by id.
        EXPECT_NE(position, 9) << c.orbitz << c.travelweb << c.cendant;

        PressMenu(f, rf::ID_CURRENCY_FIRST + 2);
        EXPECT_EQ(dlg.UserInfo.Get("CurrencyCode"), "GBP");
        EXPECT_TRUE(f->CurrencyMenu()->IsChecked(rf::ID_CURRENCY_FIRST + 2));
        EXPECT_FALSE(f->CurrencyMenu()->IsChecked(rf::ID_CURRENCY_FIRST));
        // A second choice shows that the check also leaves an entry the user picked, not just the
        // one marked when the menu was filled.
        PressMenu(f, rf::ID_CURRENCY_FIRST + 1);
        EXPECT_TRUE(f->CurrencyMenu()->IsChecked(rf::ID_CURRENCY_FIRST + 1));
        EXPECT_FALSE(f->CurrencyMenu()->IsChecked(rf::ID_CURRENCY_FIRST + 2));
        EXPECT_EQ(dlg.UserInfo.GetInt("CurrencyMenuID"), rf::ID_CURRENCY_FIRST + 1);
        // Destroy only queues a top-level window for deletion; pumping events lets that happen
        // before the next case creates its frame.
        f->Destroy();
        rf::PumpFor(20ms);
    }
    rf::MainCommands() = saved;
}

constexpr int kGuestId = 1001;

class CommandsUi : public FrameUiTest {
protected:
    // Cookies from an earlier test are dropped before the guest logs in. The Map page is not
    // registered here, and the banner test counts on its absence.
    void SetUp() override {
        rf::HttpClearCookies();
        CHotelRatesTab::Register();
        CWWWTab::Register();
        StartStandIn({.sites = true, .browserProxy = true});
        rf::standin::AddMapSites(standIn, rf::standin::Demo());
    }
    void TearDown() override {
        if (frame) {
            frame->Close();
            // The closed frame may already be deleted, so its pointer is only compared with the
            // list of top-level windows, not followed. The page registration and the command table
            // are reset after this wait.
            rf::PumpUntil([&] { return wxTopLevelWindows.IndexOf(frame) == wxNOT_FOUND; }, 5s);
        }
        CMainFrame::RegisterPage(rf::Page::WWW, {});
        rf::MainCommands() = saved;
        FrameUiTest::TearDown();
    }
    void Open() {
        frame = OpenAsGuest();
        ASSERT_NE(frame, nullptr);
        // The cast also checks that the registered page really is a CWWWTab.
        surf = dynamic_cast<CWWWTab*>(frame->PageWindow(rf::Page::WWW));
        ASSERT_NE(surf, nullptr);
    }
    std::string Web(const std::string& path) const { return service.WebBase() + path; }
    int Selected() const { return frame->TabSheet()->GetSelection(); }
    int Index(rf::Page p) const { return frame->GetPageIndex(p); }
    // The address the Surf the Web page is loading or shows.
    std::string SurfAddress() const {
        // A pending address wins over the one shown, so a test can check where a command leads
        // straight after giving it, without waiting for the page to load.
        const std::string pending = surf->Browser()->PendingURL();
        return pending.empty() ? surf->Browser()->LocationURL() : pending;
    }
    // Clicks a link of the banner's page as the user does.
    void ClickBannerLink(const char* id) {
        // The trailing 1 gives the script a plain value as its result. The pumping afterwards
        // gives the click time to take effect, including for links that should do nothing and so
        // offer no event to wait for.
        Script(frame->Banner(), std::string("document.getElementById('") + id + "').click(); 1");
        rf::PumpFor(150ms);
    }

    // Copied when the fixture is constructed, before SetUp or a test can change the table.
    const rf::CommandTable saved = rf::MainCommands();
    CMainFrame* frame = nullptr;
    CWWWTab* surf = nullptr;
};

TEST_F(CommandsUi, HelpFavoritesCurrenciesAndCategoryButtonsReachTheirHandlers) {
    Open();
    CRoomfinchDlg& dlg = frame->Dlg();
    const struct {
        int id;
        std::string shown;
    } menus[] = {
        {rf::ID_ONLINE_HELP, g_strHelpURL},
        {rf::ID_SEND_FEEDBACK, g_strFeedbackURL},
        {rf::ID_SERVICE_WEBSITE, Web("/")},
        {rf::ID_TUTORIAL, g_strTutorialURL},
        {rf::ID_VIEW_LICENSE, g_strLicenseURL},  // the guest is no hotelier
        {rf::ID_REGISTER, g_strRegisterURL},
        {rf::ID_FAVORITES_FIRST + 1, Web("/Help_Support.asp")},
    };
    for (const auto& m : menus) {
        // An empty expected address would equal that of a browser that had loaded nothing, and the
        // comparison would prove nothing.
        ASSERT_FALSE(m.shown.empty()) << m.id;
        // Starting from Rates each time keeps the Surf page selected by the previous entry from
        // passing for this entry's result.
        frame->ActivatePage(rf::Page::Rates);
        EXPECT_TRUE(frame->IsCommandEnabled(m.id)) << m.id;
        PressMenu(frame, m.id);
        EXPECT_EQ(Selected(), Index(rf::Page::WWW)) << m.id;
        EXPECT_EQ(SurfAddress(), m.shown) << m.id;
    }
    // In the order of the category buttons from index 1: button 1 goes with links[0], the airfare
    // address, and button 7 with links[6], the books address.
    const std::string links[] = {dlg.m_strAirfareURL,  dlg.m_strRentalCarsURL, dlg.m_strCruisesURL,
                                 dlg.m_strVacationsURL, dlg.m_strPackagesURL, dlg.m_strGroupsURL, dlg.m_strBooksURL};
    for (int k = 1; k < 8; ++k) {
        auto* button = wxDynamicCast(frame->ClientPanel()->FindWindow(rf::kCategoryButtonIds[k]), wxButton);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsEnabled()) << k;
        frame->ActivatePage(rf::Page::Rates);
        LoginPresser::Click(button);
        EXPECT_EQ(Selected(), Index(rf::Page::WWW)) << k;
        EXPECT_EQ(SurfAddress(), links[k - 1]) << k;
    }
    // The loop leaves the Surf page selected, so the move to Rates here is a real change.
    LoginPresser::Click(wxDynamicCast(frame->ClientPanel()->FindWindow(rf::IDC_HOTELS), wxButton));
    EXPECT_EQ(Selected(), Index(rf::Page::Rates));

    // A currency of the login's list, from its menu entry.
    const CNameValue* euro = dlg.CurrencyList.FindByString("CurrencyCode", "EUR");
    ASSERT_NE(euro, nullptr);
    // The record carries the id of its own menu entry, so the test does not depend on the order of
    // the login's list.
    const int euroId = euro->GetInt("MenuID");
    PressMenu(frame, euroId);
    EXPECT_EQ(dlg.UserInfo.Get("CurrencyCode"), "EUR");
    EXPECT_TRUE(frame->CurrencyMenu()->IsChecked(euroId));
}

TEST_F(CommandsUi, TheBannerKeepsItsOwnPagesAndHandsTheOthersOn) {
    Open();
    int tellOthers = 0;
    // Replaces the command's handler with a counter; TearDown puts the table back.
    CMainFrame::SetCommandHandler(rf::ID_HELP_TELL_OTHERS, [&](CRoomfinchDlg&) { ++tellOthers; });
    CWebBrowser2* banner = frame->Banner();
    // The banner's own loads do nothing; here they are counted.
    std::vector<std::string> loaded;
    banner->onDocumentComplete = [&](const std::string& url) { loaded.push_back(url); };
    // Only the latest completed load counts, and the browser must be idle too. The history is not
    // cleared between waits, so an earlier visit to the same address does not satisfy a later wait
    // once another page has loaded.
    auto waitLoaded = [&](const std::string& url) {
        return rf::PumpUntil([&] { return !loaded.empty() && loaded.back() == url && !banner->IsBusy(); }, 15s);
    };
    const std::string test = Web("/Roomfinch/BannerTest.html");
    banner->NavigateDirect(test);
    ASSERT_TRUE(waitLoaded(test)) << banner->LocationURL();
    rf::PumpFor(300ms);
    ASSERT_TRUE(rf::SaveScreenshot(ShotPath("banner-links.png"), frame));

    // The commands switch the pages; the banner stays where it is.
    frame->ActivatePage(rf::Page::WWW);
    ClickBannerLink("HotelRates");
    EXPECT_EQ(Selected(), Index(rf::Page::Rates));
    ClickBannerLink("SurfTheWeb");
    EXPECT_EQ(Selected(), Index(rf::Page::WWW));
    ClickBannerLink("TripInformation");
    EXPECT_EQ(Selected(), Index(rf::Page::Rates));
    ClickBannerLink("Map");  // no Map page: nothing
    EXPECT_EQ(Selected(), Index(rf::Page::Rates));
    ClickBannerLink("TellOthers");
    // The handler may run after the click returns, hence the wait for the count.
    EXPECT_TRUE(rf::PumpUntil([&] { return tellOthers == 1; }, 3s));
    // Neither link may change the selected page or move the banner; both are checked together
    // after the two clicks.
    ClickBannerLink("Unknown");
    ClickBannerLink("script");
    EXPECT_EQ(Selected(), Index(rf::Page::Rates));
    EXPECT_EQ(banner->LocationURL(), test);

    // An outside page, one in a new window and the service's redirect open in the Surf page.
    const std::string outside = rf::ShellSetting(rf::setting::kMapSite) + "/home.aspx";
    // Each pair is a link's id and the address expected in the Surf page. For the redirect this is
    // the service's own LinkRedirect address, not its target; the wait ends as soon as that
    // address is seen, even if the browser then moves on.
    for (const auto& [id, shown] : {std::pair<const char*, std::string>{"outside", outside},
                                    {"blank", outside + "?window=new"},
                                    {"redirect", Web("/Roomfinch/LinkRedirect.asp?URL=" + outside)}}) {
        frame->ActivatePage(rf::Page::Rates);
        ClickBannerLink(id);
        EXPECT_TRUE(rf::PumpUntil([&] { return SurfAddress() == shown; }, 5s)) << id << " " << SurfAddress();
        EXPECT_EQ(Selected(), Index(rf::Page::WWW)) << id;
        // The banner must still show the test page, which also leaves its links there for the next
        // click.
        EXPECT_EQ(banner->LocationURL(), test) << id;
    }
    // The service's own page and the advertising network's stay in the banner.
    ClickBannerLink("own");
    EXPECT_TRUE(waitLoaded(Web("/Help_Support.asp"))) << banner->LocationURL();
    // The previous link took the banner off the test page, so it is loaded again before its next
    // link can be clicked.
    banner->NavigateDirect(test);
    ASSERT_TRUE(waitLoaded(test));
    ClickBannerLink("ad");
    // The expected host is a www subdomain of the configured domain, so the match has to cover
    // more than the bare domain name.
    EXPECT_TRUE(waitLoaded("http://www." + rf::ShellSetting(rf::setting::kBannerAdDomain) + "/ad.html"))
        << banner->LocationURL();
}

}  // namespace
