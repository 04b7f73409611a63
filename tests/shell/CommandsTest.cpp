// The main window's own commands headless: the Currency submenu (its check mark by id, whatever
// the roles; the re-pricing), the Favorites menu, the Help menu's pages and the category buttons;
// the banner's rule and where its links go; the map form page and its two callers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/NameValue.h"
#include "platform/Folders.h"
#include "shell/BannerLinks.h"
#include "shell/CommandTable.h"
#include "shell/results/MapModel.h"
#include "shell/results/WWWModel.h"
#include "tests/results/ResultsFixture.h"
#include "tests/shell/results/RecordingPageView.h"

using rf::BannerLink;
using rf::test::RecordingPageView;

namespace {

// A file that can't be opened gives an empty text, which the map tests use as proof that no page
// was written. Binary mode keeps line ends as they are for the comparison with the golden pages.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ShellFixture(const char* name) { return ReadText(std::string(RF_FIXTURES_DIR) + "/shell/" + name); }

// Builds a record from text such as "Name=Help|URL=..." on the heap, because the dialog's lists
// take ownership of what is added.
std::unique_ptr<CNameValue> Record(const char* assignments) {
    auto rec = std::make_unique<CNameValue>();
    rec->ParseAssignments(assignments, '|');
    return rec;
}

// The results world with the Surf the Web and Map pages' models on recording windows (made and
// dropped as the frame would), the currencies and favourites of a login, a recording shell window
// and a private temporary folder.
struct CommandsWorld : ResultsWorld, ::testing::Test {
    // Both are empty until the page callback set in the constructor makes them, so a null map
    // means there is no Map page.
    std::unique_ptr<MapModel> map;
    std::unique_ptr<WWWModel> www;
    // The recordings belong to the world and not to a page, so they run on when a page is removed
    // and made again; a test that wants a fresh list clears it.
    RecordingPageView mapView, wwwView;
    std::vector<std::string> shellCalls;
    // Writes into shellCalls, which is declared first so that it outlives the window.
    rf::RecordingShellWindow shell{&shellCalls};
    // File names are added straight after this path, so it has to end with a slash.
    std::string temp = rf::MakePrivateTempFolder();
    // Copied before the constructor body registers the dialog's handlers, so the destructor can
    // bring back the table as it was.
    rf::CommandTable saved = rf::MainCommands();

    CommandsWorld() {
        ResetGlobals();
        rf::Settings().Clear();
        rf::RegisterMainDialogHandlers();
        dlg.m_pShellWindow = &shell;
        dlg.m_strTempFolder = temp;
        // The user's currency has to be known before the menu is built below, since that is what
        // decides which entry is checked.
        dlg.UserInfo.ParseAssignments("UserID=5|SessionID=77|CurrencyCode=USD", '|');
        dlg.CurrencyList.Add(Record("CurrencyCode=USD|CurrencyName=United States Dollars|ConversionRate=1.0"));
        dlg.CurrencyList.Add(Record("CurrencyCode=EUR|CurrencyName=Euro|ConversionRate=1.25"));
        // A rate of 0 can't be used for a conversion, which makes this the entry that is accepted
        // but never re-prices.
        dlg.CurrencyList.Add(Record("CurrencyCode=XXX|CurrencyName=Unpriced|ConversionRate=0"));
        // Ids follow the order of the list: USD gets the first currency id, EUR the next and XXX
        // the one after. checkedId returns the id of the user's own currency.
        int checkedId = 0;
        const auto entries = dlg.BuildCurrencyMenu(checkedId);
        shell.FillCurrencyMenu(entries, checkedId);
        // Plays the part of the frame: creating a page makes its model and removing it drops the
        // model, and the dialog's pointer is set in the same step so that it can't point to a
        // model that is gone. It must be in place before the first CreatePage, or that page would
        // have no model.
        view.onPageChanged = [this](rf::Page page, bool created) {
            if (page == rf::Page::Map) {
                map = created ? std::make_unique<MapModel>(&dlg) : nullptr;
                if (map) map->SetView(&mapView);
                dlg.m_pMapTab = map.get();
            } else if (page == rf::Page::WWW) {
                www = created ? std::make_unique<WWWModel>(&dlg) : nullptr;
                if (www) {
                    www->SetView(&wwwView);
                    // Swallows the page's reports, so nothing is shown while the tests run.
                    www->m_fnReport = [](const std::string&) {};
                }
                dlg.m_pWWWTab = www.get();
            }
        };
        // The Map page is left out on purpose: several tests check whether a command creates it.
        view.CreatePage(rf::Page::Rates);
        view.CreatePage(rf::Page::WWW);
        // Drops what the setup itself recorded, so the tests can compare whole call lists.
        view.calls.clear();
        shellCalls.clear();
    }
    // The dialog belongs to the base and outlives the models, so its pointers to them are cleared
    // first. The command table, the settings and the globals are shared by the whole process and
    // are put back for the next test.
    ~CommandsWorld() override {
        dlg.m_pMapTab = nullptr;
        dlg.m_pWWWTab = nullptr;
        rf::MainCommands() = saved;
        rf::RemoveTree(temp);
        rf::Settings().Clear();
        ResetGlobals();
    }
    // The addresses the Surf the Web page was asked to show, in order.
    std::vector<std::string> SurfShown() const {
        std::vector<std::string> out;
        // The prefix with its blank is 16 characters long, so substr(16) leaves just the address.
        // Other calls to the page are skipped.
        for (const std::string& c : wwwView.calls)
            if (c.rfind("NavigateTwoStep ", 0) == 0) out.push_back(c.substr(16));
        return out;
    }
    // Goes through the command table with the current menu state, as a click would, so the greying
    // rules count too. The result says whether the command ran, not whether it changed something.
    bool Run(int id) { return rf::MainCommands().Run(id, dlg, dlg.MenuStateNow()); }
};

// ---- the Currency submenu ----

TEST_F(CommandsWorld, CurrencyMovesTheCheckByIdAndRepricesOnlyBetweenRatesAboveZero) {
    // The rest depends on starting from USD, so the test stops here if the menu was built
    // differently.
    ASSERT_EQ(dlg.UserInfo.GetInt("CurrencyMenuID"), rf::ID_CURRENCY_FIRST);
    ASSERT_EQ(shell.checkedCurrency, rf::ID_CURRENCY_FIRST);
    // The price of 250 is in dollars at rate 1.0, which makes the converted prices below easy to
    // follow.
    Merge(17, "Grand Plaza Hotel", 250);
    rates.FillHotelList(false, nullptr, 0, 0);
    view.calls.clear();

    // The entry that is checked already, and an id without a currency: nothing at all.
    for (int id : {rf::ID_CURRENCY_FIRST, rf::ID_CURRENCY_FIRST + 50}) {
        // Both ids lie in the registered range, so Run answers true although the handler has
        // nothing to do. With three currencies, the first id plus 50 has no record behind it.
        EXPECT_TRUE(Run(id)) << id;
        EXPECT_TRUE(shellCalls.empty()) << id;
        EXPECT_TRUE(view.calls.empty()) << id;
        EXPECT_EQ(dlg.UserInfo.Get("CurrencyCode"), "USD");
    }

    // Euro: the check moves, the user record takes it, and the grid is priced in euros.
    EXPECT_TRUE(Run(rf::ID_CURRENCY_FIRST + 1));
    // The old entry is unchecked before the new one is checked. 1224 is the first currency id and
    // 1225 the one for the euro.
    EXPECT_EQ(shellCalls, (std::vector<std::string>{"CheckCurrencyMenuEntry 1224 0", "CheckCurrencyMenuEntry 1225 1"}));
    EXPECT_EQ(shell.checkedCurrency, rf::ID_CURRENCY_FIRST + 1);
    EXPECT_EQ(dlg.UserInfo.Get("CurrencyCode"), "EUR");
    EXPECT_EQ(dlg.UserInfo.Get("CurrencyName"), "Euro");
    EXPECT_DOUBLE_EQ(dlg.UserInfo.GetDouble("CurrencyRate"), 1.25);
    EXPECT_EQ(dlg.UserInfo.GetInt("CurrencyMenuID"), rf::ID_CURRENCY_FIRST + 1);
    // 250 dollars divided by the rate of 1.25 is 200.00.
    EXPECT_EQ(Slot(101, 0), "200.00|");
    EXPECT_NE(std::find(view.calls.begin(), view.calls.end(), "RefreshGrid"), view.calls.end());

    // A currency without a rate: taken and checked, but the grid keeps its prices (and so does the
    // way back from it).
    view.calls.clear();
    EXPECT_TRUE(Run(rf::ID_CURRENCY_FIRST + 2));
    EXPECT_EQ(shell.checkedCurrency, rf::ID_CURRENCY_FIRST + 2);
    EXPECT_EQ(dlg.UserInfo.Get("CurrencyCode"), "XXX");
    EXPECT_EQ(Slot(101, 0), "200.00|");
    EXPECT_EQ(std::find(view.calls.begin(), view.calls.end(), "RefreshGrid"), view.calls.end());
    // Going back to dollars starts from the rate 0, so there is nothing to convert from: the check
    // moves, but the grid still shows the 200.00 of the euro.
    EXPECT_TRUE(Run(rf::ID_CURRENCY_FIRST));
    EXPECT_EQ(Slot(101, 0), "200.00|");
    EXPECT_EQ(shell.checkedCurrency, rf::ID_CURRENCY_FIRST);
}

TEST_F(CommandsWorld, TheCurrencyCheckFollowsTheIdForUsersWithTwoOrThreeOfTheRoles) {
    // The submenu stands one place further down for each of these roles the menu keeps; the check
    // goes by id.
    for (const char* roles : {"OrbitzUser=1|TravelwebAutomation=1|CendantUser=0",
                              "OrbitzUser=1|TravelwebAutomation=1|CendantUser=1",
                              "OrbitzUser=0|TravelwebAutomation=1|CendantUser=1"}) {
        // Only the role fields change here; the entry to leave is read from the same record just
        // below.
        dlg.UserInfo.ParseAssignments(roles, '|');
        shellCalls.clear();
        const int from = dlg.UserInfo.GetInt("CurrencyMenuID");
        // Choosing the entry that is checked already would do nothing, so the target is whichever
        // of the first two is not checked.
        const int to = from == rf::ID_CURRENCY_FIRST ? rf::ID_CURRENCY_FIRST + 1 : rf::ID_CURRENCY_FIRST;
        EXPECT_TRUE(Run(to));
        EXPECT_EQ(shellCalls, (std::vector<std::string>{"CheckCurrencyMenuEntry " + std::to_string(from) + " 0",
                                                        "CheckCurrencyMenuEntry " + std::to_string(to) + " 1"}))
            << roles;
    }
}

// ---- the Favorites menu, the Help menu and the category buttons ----

TEST_F(CommandsWorld, FavoritesShowTheirUrlInTheSurfPageAndNothingElse) {
    // An empty list: nothing.
    EXPECT_TRUE(Run(rf::ID_FAVORITES_FIRST));
    // The command itself ran, but there is no favourite at that place in the list.
    EXPECT_TRUE(SurfShown().empty());

    dlg.FavoriteList.Add(Record("Name=Help|URL=http://web.test/Help_FAQ.asp"));
    dlg.FavoriteList.Add(Record("Name=Local|URL=file:///etc/passwd"));
    dlg.FavoriteList.Add(Record("Name=Support|URL=HTTPS://web.test/Help_Support.asp"));
    shell.FillFavoritesMenu(dlg.BuildFavoritesMenu());
    // One id more than there are favourites. The second is a local file and the fourth has no
    // record, so both run without showing a page.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Run(rf::ID_FAVORITES_FIRST + k));
    // The scheme is accepted in capitals and the address goes to the page unchanged.
    EXPECT_EQ(SurfShown(), (std::vector<std::string>{"http://web.test/Help_FAQ.asp", "HTTPS://web.test/Help_Support.asp"}));
    EXPECT_EQ(view.activePage, rf::Page::WWW);
}

TEST_F(CommandsWorld, HelpPagesAndCategoryButtonsOpenInTheSurfPage) {
    // Set without a final slash; the web site command is expected to add it.
    rf::Settings().Set(rf::setting::kServiceWebSite, "http://web.test");
    g_strHelpURL = "http://web.test/Help_FAQ.asp";
    g_strFeedbackURL = "http://web.test/Help_Support.asp";
    g_strTutorialURL = "http://web.test/Help_GettingStarted.asp";
    g_strLicenseURL = "http://web.test/net/License.html";
    g_strCommercialLicenseURL = "http://web.test/net/Commercial.html";
    g_strRegisterURL = "http://web.test/MyAccount_Register.asp";
    dlg.UserInfo.SetInt("DemoUser", 1);  // Register is the guest's
    dlg.m_strAirfareURL = "http://air.test/";
    dlg.m_strRentalCarsURL = "http://cars.test/";
    dlg.m_strCruisesURL = "http://cruises.test/";
    dlg.m_strVacationsURL = "http://vacations.test/";
    dlg.m_strPackagesURL = "javascript:alert(1)";  // dropped
    dlg.m_strGroupsURL = "http://groups.test/";
    dlg.m_strBooksURL = "http://books.test/";
    // The hotelier value matters for the licence alone: "1" opens the commercial one, "0" and "2"
    // the ordinary one.
    const struct {
        int id;
        const char* hotelier;
        const char* shown;  // "" for nothing
    } cases[] = {
        {rf::ID_ONLINE_HELP, "0", "http://web.test/Help_FAQ.asp"},
        {rf::ID_SEND_FEEDBACK, "0", "http://web.test/Help_Support.asp"},
        {rf::ID_SERVICE_WEBSITE, "0", "http://web.test/"},
        {rf::ID_TUTORIAL, "0", "http://web.test/Help_GettingStarted.asp"},
        {rf::ID_VIEW_LICENSE, "0", "http://web.test/net/License.html"},
        {rf::ID_VIEW_LICENSE, "2", "http://web.test/net/License.html"},
        {rf::ID_VIEW_LICENSE, "1", "http://web.test/net/Commercial.html"},
        {rf::ID_REGISTER, "0", "http://web.test/MyAccount_Register.asp"},
        {rf::IDC_AIRFARE, "0", "http://air.test/"},
        {rf::IDC_RENTALCARS, "0", "http://cars.test/"},
        {rf::IDC_CRUISES, "0", "http://cruises.test/"},
        {rf::IDC_VACATIONS, "0", "http://vacations.test/"},
        {rf::IDC_PACKAGES, "0", ""},
        {rf::IDC_GROUPS, "0", "http://groups.test/"},
        {rf::IDC_AMAZON, "0", "http://books.test/"},
    };
    for (const auto& c : cases) {
        wwwView.calls.clear();
        // Starting from the Rates page makes the check at the end of the loop show whether the
        // command itself brought the Surf page forward.
        view.ActivatePage(rf::Page::Rates);
        dlg.UserInfo.Set("Hotelier", c.hotelier);
        EXPECT_TRUE(Run(c.id)) << c.id;
        // A dropped address means no navigation at all, which is an empty list and not a list with
        // one empty address.
        const std::vector<std::string> expected =
            *c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{};
        EXPECT_EQ(SurfShown(), expected) << c.id;
        EXPECT_EQ(view.activePage, *c.shown ? rf::Page::WWW : rf::Page::Rates) << c.id;
    }
    // HOTELS brings the side-by-side page to the front.
    EXPECT_TRUE(Run(rf::IDC_HOTELS));
    // The last case left the Surf page in front, so this shows a real switch.
    EXPECT_EQ(view.activePage, rf::Page::Rates);
}

// ---- the banner ----

TEST(BannerLinks, KeepsTheNetworkAndTheServiceByHostAndRoutesTheRest) {
    // The ad domain also covers its subdomains, but only at a dot: ads.adnetwork.test stays,
    // notadnetwork.test does not. The web site host keeps its pages, while a service host keeps
    // just those below /Roomfinch/. LinkRedirect.asp goes to the Surf page from either, as its
    // target lies elsewhere.
    rf::BannerSites sites;
    sites.adDomain = "adnetwork.test";
    sites.webSiteHost = "www.roomfinch.test";
    sites.serviceHosts = {"service.roomfinch.test", "127.0.0.1"};
    // Ports, user names and the case of the host don't count in the comparison. For the program's
    // own scheme the name after "//" decides, without its query, so HotelRates?City=1 is still
    // Rates. A name or scheme that isn't known is dropped.
    const struct {
        const char* url;
        BannerLink link;
    } cases[] = {
        {"http://adnetwork.test/ad.html", BannerLink::Stay},
        {"https://www.ADNETWORK.test:8080/click?x=1", BannerLink::Stay},
        {"http://user@ads.adnetwork.test/", BannerLink::Stay},
        {"http://evil.test/?u=adnetwork.test", BannerLink::SurfPage},  // the domain as query text
        {"http://notadnetwork.test/", BannerLink::SurfPage},
        {"http://adnetwork.test.evil.test/", BannerLink::SurfPage},
        {"http://www.roomfinch.test/Help_FAQ.asp", BannerLink::Stay},
        {"http://www.roomfinch.test", BannerLink::Stay},
        {"http://www.roomfinch.test/LinkRedirect.asp?URL=http://x.test/", BannerLink::SurfPage},
        {"http://127.0.0.1:8080/Roomfinch/RoomfinchConsumer.html", BannerLink::Stay},
        {"https://service.roomfinch.test/Roomfinch/Login.asp", BannerLink::Stay},
        {"http://127.0.0.1:8080/Help_FAQ.asp", BannerLink::SurfPage},  // not the web site, not /Roomfinch/
        {"http://127.0.0.1/Roomfinch/LinkRedirect.asp?URL=x", BannerLink::SurfPage},
        {"http://outside.test/Roomfinch/page.html", BannerLink::SurfPage},  // "/Roomfinch/" elsewhere
        {"http://outside.test/?go=www.roomfinch.test/", BannerLink::SurfPage},
        {"http://outside.test/?go=roomfinch://TellOthers", BannerLink::SurfPage},
        {"roomfinch://TripInformation", BannerLink::Rates},
        {"roomfinch://HotelRates?City=1", BannerLink::Rates},
        {"roomfinch://Map", BannerLink::Map},
        {"roomfinch://SurfTheWeb", BannerLink::Surf},
        {"roomfinch://tellothers", BannerLink::TellOthers},
        {"roomfinch://Unknown", BannerLink::Drop},
        {"javascript:window.open('http://www.roomfinch.test/')", BannerLink::Drop},
        {"file:///etc/passwd", BannerLink::Drop},
        {"", BannerLink::Drop},
    };
    for (const auto& c : cases) EXPECT_EQ(rf::ClassifyBannerLink(c.url, sites), c.link) << c.url;
    // User name, port and path are cut off and the host is put in small letters.
    EXPECT_EQ(rf::UrlHost("https://User:pw@Host.Test:443/a?b#c"), "host.test");
    // The brackets stay with the address, so the colons inside them are not taken for the start of
    // a port.
    EXPECT_EQ(rf::UrlHost("http://[::1]:80/"), "[::1]");
    EXPECT_EQ(rf::UrlHost("no address"), "");
}

TEST_F(CommandsWorld, BannerLinksSwitchPagesPostTellOthersOrOpenInTheSurfPage) {
    rf::Settings().Set(rf::setting::kServiceWebSite, "http://www.roomfinch.test");
    // The banner's own start page, which has to load in the banner itself.
    g_strMainURL = "http://127.0.0.1:9/Roomfinch/RoomfinchConsumer.html";
    // Kept: the banner page, an own page, an advertisement.
    for (const char* url : {"http://127.0.0.1:9/Roomfinch/RoomfinchConsumer.html", "http://www.roomfinch.test/x.asp",
                            "http://www.adnetwork.test/ad.html"})
        EXPECT_FALSE(dlg.OnBannerBeforeNavigate(url)) << url;
    // A false result lets the banner go on by itself, so the dialog must not touch a page.
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(SurfShown().empty());

    // Puts another page in front first; otherwise the switch to Rates would not show.
    view.ActivatePage(rf::Page::WWW);
    EXPECT_TRUE(dlg.OnBannerBeforeNavigate("roomfinch://HotelRates"));
    EXPECT_EQ(view.activePage, rf::Page::Rates);
    EXPECT_TRUE(dlg.OnBannerBeforeNavigate("roomfinch://SurfTheWeb"));
    EXPECT_EQ(view.activePage, rf::Page::WWW);
    // The Map page only when it exists.
    dlg.OnBannerLink("roomfinch://Map");
    // Without a Map page the link does nothing, and the Surf page stays in front.
    EXPECT_EQ(view.activePage, rf::Page::WWW);
    view.CreatePage(rf::Page::Map);
    dlg.OnBannerLink("roomfinch://Map");
    EXPECT_EQ(view.activePage, rf::Page::Map);
    // Tell Others is posted as the Help menu's command.
    dlg.OnBannerLink("roomfinch://TellOthers");
    std::vector<rf::Message> posted = view.target.Drain();
    // Stops before posted[0] is read from an empty list. Finding the message here also shows that
    // the command was queued and not run at once.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, rf::WM_COMMAND);
    EXPECT_EQ(posted[0].wParam, static_cast<std::uintptr_t>(rf::ID_HELP_TELL_OTHERS));
    // Outside pages and the service's redirects go to the Surf page; a script link nowhere.
    EXPECT_TRUE(dlg.OnBannerBeforeNavigate("http://outside.test/"));
    EXPECT_TRUE(dlg.OnBannerBeforeNavigate("http://www.roomfinch.test/LinkRedirect.asp?URL=1"));
    // True as well, although nothing is shown: the banner must not follow the link either.
    EXPECT_TRUE(dlg.OnBannerBeforeNavigate("javascript:alert(1)"));
    dlg.OnBannerLink("roomfinch://Unknown");
    EXPECT_EQ(SurfShown(),
              (std::vector<std::string>{"http://outside.test/", "http://www.roomfinch.test/LinkRedirect.asp?URL=1"}));
    EXPECT_EQ(view.activePage, rf::Page::WWW);
}

// ---- the map form page ----

TEST_F(CommandsWorld, MapFormPagesByCountryAndPlace) {
    // Both values hold characters with a meaning in HTML, such as & and <, so the golden pages
    // also fix how these are written.
    g_strMapSiteFormAction = "http://www.mapsite.test/home.aspx?a=1&b=2";
    g_strMapSiteViewState = "dDw+<x>";
    // "n/a" and "-" count as empty. A place wins over the city in the caption, but it works only
    // for some countries: Canada with "Old Port" is refused, while the same address with the place
    // "n/a" is accepted. The state is kept for Canada and left blank for France, and the region
    // number depends on the country and, as for Australia, on the place form.
    const struct {
        const char *street, *city, *state, *zip, *country, *place;
        // background leaves the page that is in front where it is; result is what WriteMapPage
        // returns.
        bool background, result;
        const char* caption;  // nullptr: nothing shown
        const char* golden;   // the whole page; nullptr: the fragments below
        std::vector<const char*> fragments;
    } cases[] = {
        {"3570 \"The Strip\" & Co", "Las Vegas", "NV", "89109", "UNITED STATES", "", false, true, "Map of Las Vegas",
         "map-address.html", {}},
        {"", "Las Vegas", "NV", "", "united states", "Hoover Dam", true, true, "Map of Hoover Dam", "map-place.html", {}},
        {"1 Rue", "Montreal", "QC", "H2X", "Canada", "Old Port", false, false, nullptr, nullptr, {}},
        {"1 Rue", "Montreal", "QC", "H2X", "Canada", "n/a", false, true, "Map of Montreal", nullptr,
         {"name=\"FndControl:ARegionSelect\" value=2>", "name=\"FndControl:StateText\" value=\"QC\""}},
        {"n/a", "n/a", "-", "n/a", "USA", "", false, true, "Map of ", nullptr,
         {"name=\"FndControl:StreetText\" value=\"\"", "name=\"FndControl:CityText\" value=\"\"",
          "name=\"FndControl:StateText\" value=\"\""}},
        {"1 Rue", "Paris", "IDF", "75001", "France", "", false, true, "Map of Paris", nullptr,
         {"value=4>", "name=\"FndControl:StateText\" value=\"\"", "name=\"FndControl:BkPRegion\" type=\"hidden\" value=\"4\""}},
        {"", "Helsinki", "", "", "Finland (Helsinki)", "", false, true, "Map of Helsinki", nullptr, {"value=16>"}},
        {"", "Sydney", "", "", "Australia", "Opera House", false, true, "Map of Opera House", nullptr,
         {"name=\"FndControl_PRegionSelect\" value=20>"}},
        {"", "Lisbon", "", "", "Portugal", "Belem", false, false, nullptr, nullptr, {}},
        {"", "Tokyo", "", "", "Japan", "", false, false, nullptr, nullptr, {}},
    };
    const std::string path = temp + "Map.html";
    // The old file and the old page are removed first, so that a refused case can't pass or fail
    // on what the case before it left.
    for (const auto& c : cases) {
        ::unlink(path.c_str());
        view.RemovePage(rf::Page::Map);
        view.ActivatePage(rf::Page::Rates);
        mapView.calls.clear();
        EXPECT_EQ(dlg.WriteMapPage(c.street, c.city, c.state, c.zip, c.country, c.place, c.background), c.result)
            << c.country;
        if (!c.caption) {
            // A refused address must leave neither a page nor a file, and the remaining checks
            // have nothing to look at.
            EXPECT_FALSE(view.PageExists(rf::Page::Map)) << c.country;
            EXPECT_TRUE(ReadText(path).empty()) << c.country;
            continue;
        }
        const std::string page = ReadText(path);
        if (c.golden) {
            EXPECT_EQ(page, ShellFixture(c.golden)) << c.golden;
        }
        for (const char* fragment : c.fragments) EXPECT_NE(page.find(fragment), std::string::npos) << fragment;
        // Stops here without a page, since the caption, the tip and the first recorded call below
        // would then not exist.
        ASSERT_TRUE(view.PageExists(rf::Page::Map)) << c.country;
        EXPECT_EQ(view.captions[rf::Page::Map], c.caption);
        EXPECT_EQ(view.tips[rf::Page::Map], c.caption);
        EXPECT_EQ(dlg.m_strMapTip, c.caption);
        EXPECT_EQ(view.activePage, c.background ? rf::Page::Rates : rf::Page::Map) << c.country;
        // The calls were cleared before the write, so the first one is the page being told to load
        // the new file.
        EXPECT_EQ(mapView.calls.front(), "NavigateTwoStep file://" + path);
    }
}

TEST_F(CommandsWorld, AnUnwritableFolderShowsNoMapButSucceeds) {
    // This subfolder is never created, so the file can't be opened for writing.
    dlg.m_strTempFolder = temp + "missing/";
    // The result says whether the country and place can be mapped, not whether the file was
    // written, so it stays true; no page may appear for a file that isn't there.
    EXPECT_TRUE(dlg.WriteMapPage("1 Main St", "Las Vegas", "NV", "89109", "USA", "", false));
    EXPECT_FALSE(view.PageExists(rf::Page::Map));
    dlg.m_strTempFolder.clear();
    EXPECT_TRUE(dlg.WriteMapPage("1 Main St", "Las Vegas", "NV", "89109", "USA", "", false));
    EXPECT_FALSE(view.PageExists(rf::Page::Map));
}

// Both callers end in the same Map.html, so the test reads the file to see which address went in.
TEST_F(CommandsWorld, TheMsnMapSourceWritesTheFormForAHotelAndForTheSearchedLocation) {
    g_strMapSource = "MSN";
    g_bMapEnabled = 1;
    const std::string path = temp + "Map.html";

    // The Map button of a hotel: its address, in front.
    rates.ShowHotelMap(101);
    ASSERT_TRUE(view.PageExists(rf::Page::Map));
    EXPECT_EQ(view.activePage, rf::Page::Map);
    // The expected street comes from the hotel's own record and is escaped as the page does it, so
    // the check doesn't depend on the sample data.
    const CNameValue* hotel = dlg.HotelMap.FindByInt("HotelID", 101);
    ASSERT_NE(hotel, nullptr);
    EXPECT_NE(ReadText(path).find("name=\"FndControl:StreetText\" value=\"" + rf::EscapeHtml(hotel->Get("Address"))),
              std::string::npos);

    // The search start: the location's map place ("n/a" parts from the location), behind the
    // other pages.
    view.RemovePage(rf::Page::Map);
    view.ActivatePage(rf::Page::Rates);
    // MapCity and MapState are "n/a", so the form has to take Las Vegas from Name and NV from
    // State, while MapCountry is used as it is.
    auto location = Record("LocationID=9|Name=Las Vegas|State=NV|Country=USA|HaveMap=1|MapCity=n/a|MapState=n/a|"
                           "MapCountry=United States");
    // A value other than 0, so that the checks can tell a filter that was kept from one that was
    // cleared.
    dlg.m_dDistanceMax = 5;
    dlg.ShowLocationMap(*location);
    EXPECT_EQ(view.captions[rf::Page::Map], "Map of Las Vegas");
    // The search start writes its map in the background, unlike the hotel's button above, which
    // brings the page to the front.
    EXPECT_EQ(view.activePage, rf::Page::Rates);
    const std::string page = ReadText(path);
    EXPECT_NE(page.find("name=\"FndControl:CityText\" value=\"Las Vegas\""), std::string::npos);
    EXPECT_NE(page.find("name=\"FndControl:StateText\" value=\"NV\""), std::string::npos);
    EXPECT_EQ(dlg.m_dDistanceMax, 5);

    // A map country outside the table: no map, and no distance filter.
    view.RemovePage(rf::Page::Map);
    // Country still says USA, so this also shows that MapCountry is the one that decides.
    location->Set("MapCountry", "Japan");
    dlg.ShowLocationMap(*location);
    EXPECT_FALSE(view.PageExists(rf::Page::Map));
    // With no map the distance limit of 5 is cleared to 0, so the search isn't filtered by it.
    EXPECT_EQ(dlg.m_dDistanceMax, 0);
}

}  // namespace
