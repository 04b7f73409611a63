// The main dialog's start-up sequence and close sequence, the debug-file clean-up, the shell-icon
// refresh, the pages that come and go, and the recording test double of the shell window.
#include "shell/RoomfinchDlgShell.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "foundation/FileUtil.h"
#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "platform/Folders.h"
#include "foundation/SecretStore.h"
#include "platform/Threads.h"
#include "search/SearchRun.h"
#include "search/SiteSearch.h"
#include "shell/CommandLine.h"
#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/WWWModel.h"

namespace {

// OnInitDialog takes the dialog from stored settings through the login to a filled window, and
// OnClose takes it down again. The login divides the start: a failed one ends the dialog before a
// page exists, a successful one supplies the links and user flags that decide on pages, menus and
// the first posted command. UserInfo and the global record lists carry that state between the
// helpers, which therefore have to run after the login. Whatever belongs to the window itself is
// asked of a ShellWindow, so the recording version can stand in for it and log the calls in order.
void Trace(const char* step) {
    // With tracing off, this returns before any text is built, so the calls may stay in the
    // start-up path.
    if (!g_bStartupTrace) return;
    std::string line = "CRoomfinchDlg::OnInitDialog(): ";
    line += step;
    line += "\r\n";
    AppendStartupDebug(g_nSessionLogId, line);
}

// IsOne and IsSet differ for values other than 0 and 1: a field holding 2 is set but is not one.
bool IsOne(const CNameValue& rec, const char* key) { return rec.GetInt(key) == 1; }
bool IsSet(const CNameValue& rec, const char* key) { return rec.GetInt(key) != 0; }

// A category link from the login reply, or its built-in address when shorter than 10 characters.
std::string LinkOrBuiltIn(const std::string& fromReply, const std::string& builtIn) {
    // Length is the only test: an empty or 9-character text gives the built-in address, a text of
    // 10 characters is taken unchanged.
    return fromReply.size() < 10 ? builtIn : fromReply;
}

// The product's GUID, naming the key of the browser toolbar button.
constexpr char kToolbarGuid[] = "{6E0F3A52-58C1-4B7E-9D2A-3F7C1B2E8A40}";

// Time the close gives running workers to end by themselves, and then the limit for joining the
// cancelled ones.
constexpr std::chrono::milliseconds kGraceLimit(3000);
// By these limits a normal close waits for workers up to 3 + 5 = 8 seconds, and the close at the
// end of a session only the 5.
constexpr std::chrono::milliseconds kJoinLimit(5000);

}  // namespace

namespace rf {

// Joins the user's record with the global edit switches into one value, so that the choice of menu
// entries needs no access to either.
MenuRoles MenuRolesOf(const CNameValue& user) {
    MenuRoles r;
    r.admin = IsOne(user, "Admin");
    r.hotelier = IsSet(user, "Hotelier");
    r.orbitzUser = IsSet(user, "OrbitzUser");
    r.travelwebAutomation = IsSet(user, "TravelwebAutomation");
    r.cendantUser = IsSet(user, "CendantUser");
    // This field is passed on in both readings: a VegasComUser of 2 makes vegasComUserSet true and
    // vegasComUserIs1 false.
    r.vegasComUserSet = IsSet(user, "VegasComUser");
    r.vegasComUserIs1 = IsOne(user, "VegasComUser");
    r.allowTextOutput = IsSet(user, "AllowTextOutput");
    r.allowFullMarketSearches = IsSet(user, "AllowFullMarketSearches");
    r.editHotels = g_bEditHotels != 0;
    r.editAliases = g_bEditAliases != 0;
    r.downloadImages = g_bDownloadImages != 0;
    r.showAmenitiesFilter = g_bShowAmenitiesFilter != 0;
    return r;
}

}  // namespace rf

// Takes a snapshot that does not follow later changes, so it has to be taken anew whenever the
// menu state is needed. The row count comes from the caller; the rest is read from members and
// globals.
rf::MenuState CRoomfinchDlg::MenuStateNow(int ratesListRows) const {
    rf::MenuState s;
    // The flag counts when either the numeric or the boolean reading of the field says so.
    s.demoUser = UserInfo.GetInt("DemoUser") != 0 || UserInfo.GetBool("DemoUser");
    s.outstandingSites = m_nOutstandingSites;
    s.ratesListRows = ratesListRows;
    s.automationWindow = m_pAutomationDlg != nullptr;
    s.hotelierIs1 = UserInfo.GetInt("Hotelier") == 1;
    s.hotelierLocationId = UserInfo.GetInt("HotelierLocationID");
    s.hotelierHotelsEmpty = HotelierHotelList.IsEmpty();
    return s;
}

void CRoomfinchDlg::DeleteDebugFiles() {
    // An empty folder means the current directory. The unlink below then gets the bare file name,
    // which refers to the same place.
    DIR* dir = ::opendir(m_strFolder.empty() ? "." : m_strFolder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    // The names are collected first and deleted after closedir, because removing entries while
    // readdir walks the directory leaves open what it returns next.
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        // The name must be longer than the ending and match its case: "a.dbg" is taken, while
        // ".dbg" and "a.DBG" stay.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dbg") == 0) names.push_back(name);
    }
    ::closedir(dir);
    // Folder and name are joined without a separator, so a folder that is not empty must end in a
    // slash. A file that cannot be deleted is skipped.
    for (const std::string& name : names) ::unlink((m_strFolder + name).c_str());
}

void CRoomfinchDlg::RefreshShellIcons() {
    // The desktop keeps no icon cache that a program must refresh here: nothing to do.
}

// The tests run from the top and the first match wins, so a queue name with some output starts the
// search automation even for a user who also meets the Travelweb or Orbitz conditions. The result
// is a command id for OnInitDialog to post, with 0 for none.
int CRoomfinchDlg::ChooseStartupCommand() const {
    const bool admin = UserInfo.GetInt("Admin") == 1;
    const bool anyOutput = !g_strExcelOutput.empty() || !g_strTextOutput.empty() || !g_strWebOutput.empty();
    if (!g_strQueueName.empty() && anyOutput) return rf::ID_SEARCH_AUTOMATION;
    if (!g_strQueueName.empty() && g_bEditAliases && admin) return rf::ID_SEARCH_AUTOMATION;
    if (g_bMatchTop10 && admin && (g_bEditAliases || g_bDownloadImages)) return rf::ID_SEARCH_AUTOMATION;
    if (UserInfo.GetInt("TravelwebAutomation") == 1 && !g_strTextInput.empty() && !g_strTextOutput.empty())
        return rf::ID_IMPORT_TRAVELWEB;
    const bool orbitz = UserInfo.GetInt("OrbitzUser") == 1;
    // Orbitz work needs an Excel output plus a source: either an input text, or a start date with
    // at least one night. A start date with 0 nights does not qualify here.
    if (orbitz && !g_strExcelOutput.empty() &&
        (!g_strTextInput.empty() || (!g_strOmhStartDate.empty() && g_nOmhNights >= 1)))
        return rf::ID_IMPORT_ORBITZ;
    if (orbitz && (g_bLoadNextOMH || g_bLoadNextTravelweb)) return rf::ID_IMPORT_ORBITZ;
    return 0;  // the tips window
}

// Brings the saved column widths and website choices into the site records, keyed by the site id
// as text. A site without a saved value gets width 50 and is switched on.
void CRoomfinchDlg::ApplySiteColumnSettings() {
    bool anyEnabled = false;
    for (CNameValue* site : TravelSites) {
        const std::string key = rf::FormatInt(site->GetInt("TravelSiteID"));
        site->SetInt("ColumnWidth", SavedColumnWidths.Exists(key) ? SavedColumnWidths.GetInt(key) : 50);
        site->SetInt("UseWebsite", SavedUseWebsite.Exists(key) ? SavedUseWebsite.GetInt(key) : 1);
        if (rf::UsesWebsite(*site)) anyEnabled = true;
    }
    // If every site was saved as switched off, a search would have no site to ask, so all are
    // switched on. One enabled site is enough to keep the saved choices as they are.
    if (!anyEnabled) {
        Trace("No Websites are enabled.  Enabling them all.");
        for (CNameValue* site : TravelSites) site->SetInt("UseWebsite", 1);
    }
}

// Must follow a successful login, since it reads the reply's links. The built-in addresses carry
// the built-in distribution key, which is why the partner's key is put in only after each link has
// been chosen.
void CRoomfinchDlg::TakeCategoryLinks(const rf::LoginSession& s) {
    using namespace rf::setting;
    m_strAirfareURL = LinkOrBuiltIn(s.airfareURL, rf::ShellSetting(kAirfareURL));
    m_strBooksURL = LinkOrBuiltIn(s.booksURL, rf::ShellSetting(kBooksURL));
    m_strRentalCarsURL = LinkOrBuiltIn(s.rentalCarsURL, rf::ShellSetting(kRentalCarsURL));
    m_strVacationsURL = LinkOrBuiltIn(s.vacationsURL, rf::ShellSetting(kVacationsURL));
    m_strGroupsURL = LinkOrBuiltIn(s.groupsURL, rf::ShellSetting(kGroupsURL));
    m_strCruisesURL = LinkOrBuiltIn(s.cruisesURL, rf::ShellSetting(kCruisesURL));
    m_strPackagesURL = LinkOrBuiltIn(s.packagesURL, rf::ShellSetting(kPackagesURL));
    m_strSmartSearchHelpURL = LinkOrBuiltIn(s.smartSearchHelpURL, rf::ServicePage("/Help_FAQ.asp"));
    CNameValue* partner = PartnerKeyList.FindByInt("TravelSiteID", 20);
    const std::string key = partner ? partner->Get("Key") : std::string();
    const std::string builtInKey = rf::ShellSetting(kDistributionKey);
    // Both keys must be present: an empty partner key would cut the built-in key out of the links,
    // and an empty built-in key would leave nothing to search for.
    if (!key.empty() && !builtInKey.empty()) {
        rf::ReplaceAll(m_strAirfareURL, builtInKey, key);
        rf::ReplaceAll(m_strRentalCarsURL, builtInKey, key);
        rf::ReplaceAll(m_strVacationsURL, builtInKey, key);
    }
}

// Numbers the currencies for the menu and settles which one the user has. The user's own code
// comes first, then USD; with neither in the list, checkedId is 0 and the currency fields of
// UserInfo stay untouched.
std::vector<std::pair<int, std::string>> CRoomfinchDlg::BuildCurrencyMenu(int& checkedId) {
    std::vector<std::pair<int, std::string>> entries;
    const std::string userCode = UserInfo.Get("CurrencyCode");
    CNameValue* taken = nullptr;
    CNameValue* usd = nullptr;
    int menuId = rf::ID_CURRENCY_FIRST;
    for (CNameValue* rec : CurrencyList) {
        // The ids must stay inside the range registered for this menu. Records beyond the limit
        // get no entry and cannot be taken as the user's currency either.
        if (menuId >= rf::ID_CURRENCY_FIRST + rf::MAX_DYNAMIC_MENU_ENTRIES) break;
        // OnCurrencyMenu finds the record again by this number, so it must equal the id of the
        // entry.
        rec->SetInt("MenuID", menuId);
        entries.emplace_back(menuId, rec->Get("CurrencyName") + " (" + rec->Get("CurrencyCode") + ")");
        // The user's code matches in any letter case, and the loop goes on after a match, so with
        // duplicate codes the last record wins.
        if (!userCode.empty() && rf::EqualsNoCase(rec->Get("CurrencyCode"), userCode)) taken = rec;
        if (rec->Get("CurrencyCode") == "USD") usd = rec;
        ++menuId;
    }
    checkedId = 0;
    if (taken) {
        UserInfo.SetDouble("CurrencyRate", taken->GetDouble("ConversionRate"));
        UserInfo.Set("CurrencyCode", taken->Get("CurrencyCode"));
        UserInfo.Set("CurrencyName", taken->Get("CurrencyName"));
    } else if (usd) {
        taken = usd;
        // The fallback sets the rate to 1.0 itself and does not read the record's ConversionRate.
        UserInfo.SetDouble("CurrencyRate", 1.0);
        UserInfo.Set("CurrencyCode", "USD");
        UserInfo.Set("CurrencyName", "United States Dollars");
    }
    if (taken && taken->GetInt("MenuID") > 0) {
        checkedId = taken->GetInt("MenuID");
        // OnCurrencyMenu compares a click with this id, so choosing the entry that is already
        // checked does nothing.
        UserInfo.SetInt("CurrencyMenuID", checkedId);
    }
    return entries;
}

// Stores in each record the id under which OnFavoritesMenu looks it up, and stops at the end of
// the registered range. Favorites beyond it get no entry.
std::vector<std::pair<int, std::string>> CRoomfinchDlg::BuildFavoritesMenu() {
    std::vector<std::pair<int, std::string>> entries;
    int menuId = rf::ID_FAVORITES_FIRST;
    for (CNameValue* rec : FavoriteList) {
        if (menuId >= rf::ID_FAVORITES_FIRST + rf::MAX_DYNAMIC_MENU_ENTRIES) break;
        rec->SetInt("MenuID", menuId);
        entries.emplace_back(menuId, rec->Get("Name"));
        ++menuId;
    }
    return entries;
}

// Returns false when the login fails, after ending the dialog with result 0, and true once the
// window is ready. The view must have been set beforehand, because it is used without a test. The
// order matters throughout: folder, settings, command-line overrides, login, pages, menus, and
// last the posted command.
bool CRoomfinchDlg::OnInitDialog(rf::ShellWindow& window) {
    rf::MainView& view = *m_pView;
    // The pointer is kept for later commands such as OnCurrencyMenu, so the window must outlive
    // their use of it.
    m_pShellWindow = &window;
    m_bInitializing = 1;
    Trace("Start");

    // The program folder is the data folder (the start-up has made it).
    m_strFolder = g_strProgramFolder.empty() ? rf::DataFolder() : g_strProgramFolder;
    Trace("Copied command line");
    // The global and the member must name the same folder, whichever of the two sources it came
    // from.
    g_strProgramFolder = m_strFolder;
    ::unlink((m_strFolder + "RFUpdater.exe").c_str());  // the updater's leftover

    SetDefaultDates(view.Timers().Now());
    // These defaults are set before LoadSettings, so that whatever it loads into the same members
    // is not overwritten.
    m_nAdultsIndex = m_nChildrenIndex = m_nBedsIndex = m_nRooms = 0;
    m_nSavedSiteCount = 0;
    m_nSortColumn = 0;
    m_bSortAscending = 1;
    m_nColumnWidth = {150, 80, 50, 50, 45, 50, 55, 60, 40, 105, 80, 55};

    // The browser toolbar button's values, written once (into the key store).
    const std::string toolbarKey = std::string("Software\\Microsoft\\Internet Explorer\\Extensions\\") + kToolbarGuid;
    // "Default Visible" serves as the mark that the values exist: once it holds a text, none of
    // the others is written again.
    if (RegReadString(HKEY_LOCAL_MACHINE, toolbarKey, "Default Visible", "").empty()) {
        RegWriteString(HKEY_LOCAL_MACHINE, toolbarKey, "Default Visible", "Yes");
        RegWriteString(HKEY_LOCAL_MACHINE, toolbarKey, "ButtonText", "Roomfinch");
        RegWriteString(HKEY_LOCAL_MACHINE, toolbarKey, "HotIcon", m_strFolder + "Roomfinch.exe,32001");
        RegWriteString(HKEY_LOCAL_MACHINE, toolbarKey, "Icon", m_strFolder + "Roomfinch.exe,32002");
        RegWriteString(HKEY_LOCAL_MACHINE, toolbarKey, "CLSID", "{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}");
        RegWriteString(HKEY_LOCAL_MACHINE, toolbarKey, "Exec", m_strFolder + "Roomfinch.exe");
    }

    Trace("About to load settings");
    const bool havePlacement = LoadSettings();
    Trace("Loaded settings");
    const bool autoLogin = LoadAutoLogin();
    Trace("Loaded autologin settings");

    // Command-line overrides.
    if (g_nCmdOrbitzDepth != -1) m_nOrbitzDepth = g_nCmdOrbitzDepth;
    if (g_nCmdAAA != -1) m_bGalileoAAA = g_nCmdAAA == 1;
    if (g_nCmdCUX != -1) m_bGalileoCUX = g_nCmdCUX == 1;
    if (g_nCmdTHR != -1) m_bGalileoTHR = g_nCmdTHR == 1;
    if (g_nCmdWEBHTL != -1) m_bGalileoWEBHTL = g_nCmdWEBHTL == 1;
    if (g_nCmdRD != -1) m_bGalileoRD = g_nCmdRD == 1;
    if (g_nCmdSR != -1) m_nGalileoRadius = g_nCmdSR;
    if (g_nCmdCS != -1) m_nGalileoConcurrent = g_nCmdCS;

    DeleteDebugFiles();

    // The distribution partner of the installation.
    const std::string dp = ReadFileText(m_strFolder + "Roomfinch.DP");
    // A missing or empty file gives partner 0.
    UserInfo.SetInt("DistributionPartnerID", dp.empty() ? 0 : static_cast<int>(rf::LeadingInt(dp)));

    if (m_bShellIconsRefreshed != 1) {
        RefreshShellIcons();
        m_bShellIconsRefreshed = 1;
    }

    Trace("About to create status dialog");
    if (autoLogin) window.ShowUpdatingWindow(true);
    // Remembered so that both ways out of this method, the failed login and the normal end, hide
    // the window that was shown.
    const bool updatingShown = autoLogin;
    Trace("Created status dialog");

    // The login: automatic after the auto-login file, or with -email and a password at hand.
    bool automatic = autoLogin;
    if (!g_strCmdEmail.empty()) {
        // The email from the command line replaces the loaded one only together with its password.
        // Without a password the loaded pair stays, and the login is automatic only if the
        // auto-login file made it so.
        const std::string password = PasswordForCommandLineEmail();
        if (!password.empty()) {
            m_strEmail = g_strCmdEmail;
            m_strPassword = password;
            automatic = true;
        }
    }
    // The session object carries values both ways: it goes in with the loaded settings and comes
    // back with the result, the links and the user's changes.
    rf::LoginSession login;
    login.automatic = automatic;
    login.email = m_strEmail;
    login.password = m_strPassword;
    login.remember = m_bRememberPassword;
    login.folder = m_strFolder;
    login.useProxy = m_bUseProxy;
    login.proxyHost = m_strProxyHost;
    login.proxyPort = m_nProxyPort;
    Trace("About to call dlgLogon.DoModal");
    window.RunLoginDialog(login);

    if (login.result == 0) {
        // When the login ended because the updater was started, the credentials from the dialog
        // are stored for an automatic login.
        if (login.updaterStarted) {
            m_strEmail = login.email;
            m_strPassword = login.password;
            m_bRememberPassword = login.remember;
            SaveAutoLogin();
        }
        SendLogoff();
        if (updatingShown) window.ShowUpdatingWindow(false);
        window.EndDialog(0);
        return false;
    }
    Trace("Called dlgLogon.DoModal");
    window.NavigateBanner(g_strMainURL);
    TakeCategoryLinks(login);
    // The dialog works on the session, so the proxy and password choices made there have to be
    // copied back into the members.
    m_bUseProxy = login.useProxy;
    m_strProxyHost = login.proxyHost;
    m_nProxyPort = login.proxyPort;
    m_bRememberPassword = login.remember;

    Trace("About to set column widths");
    ApplySiteColumnSettings();
    // Runs after ApplySiteColumnSettings, which would otherwise replace this choice with the saved
    // one.
    if (g_nCmdTravelweb != -1)
        if (CNameValue* tw = TravelSites.FindByInt("TravelSiteID", 43)) tw->SetInt("UseWebsite", g_nCmdTravelweb == 1);
    if (g_nCmdInc != -1) g_bIncludeNearbyCities = g_nCmdInc == 1;

    Trace("About to set hotel filter flags");
    ApplyHotelUseFlags();
    Trace("About to create hotel alias map");
    BuildAliasLookup();
    // The globals point at the dialog's own maps and do not copy them, so they hold only as long
    // as the dialog lives.
    g_pAliasLookup = &AliasLookup;
    g_pHotelMap = &HotelMap;

    // The pages, in the order of the sheet: results, side-by-side, flexible search, Surf the Web.
    Trace("About to create tabs");
    // One special role or mode is enough to leave the results page out: a user with Hotelier 1
    // starts on the side-by-side page.
    const bool resultsPage = UserInfo.GetInt("Hotelier") == 0 && UserInfo.GetInt("VegasComUser") == 0 &&
                             !g_bMatchTop10 && !g_bEditAliases;
    if (resultsPage) view.CreatePage(rf::Page::Results);
    view.CreatePage(rf::Page::Rates);
    if (UserInfo.GetInt("AllowFlexibleSearch") == 1) view.CreatePage(rf::Page::SmartSearch);
    view.CreatePage(rf::Page::WWW);

    m_strStatusText = rf::StatusTextFor(UserInfo.GetInt("Hotelier") == 1);
    view.SetStatusLine(m_strStatusText);

    // The sheet shows the results page first when it exists, else the side-by-side page.
    const rf::Page first = view.PageExists(rf::Page::Results) ? rf::Page::Results : rf::Page::Rates;
    view.ActivatePage(first);
    m_bResultsView = first == rf::Page::Results ? 1 : 0;
    FocusTabSheet();
    // The side-by-side page takes the sort and the price and distance filters, and redraws its
    // filter buttons.
    if (HotelRatesModel* page = m_pRatesTab) {
        page->m_List.m_nSortColumn = m_nSortColumn;
        page->m_List.m_bSortAscending = m_bSortAscending != 0;
        page->m_dPriceMax = m_dPriceMax;
        page->m_dPriceMin = m_dPriceMin;
        page->m_bHideOutOfRange = m_bHideOutOfRange;
        page->m_dDistanceMax = m_dDistanceMax;
    }
    UpdateFilterButtonsOfPages();
    window.PrepareControls(g_strFirstBrowserPage);
    m_nHeartbeatTimer = view.Timers().SetTimer(rf::kHeartbeatTimer, rf::kHeartbeatPeriodMs);

    Trace("About to create tooltips");
    if (view.PageExists(rf::Page::WWW)) view.SetPageTip(rf::Page::WWW, "Access web resources and surf the web here");
    if (view.PageExists(rf::Page::Rates)) view.SetPageTip(rf::Page::Rates, "See the results of your search here");
    if (view.PageExists(rf::Page::SmartSearch)) view.SetPageTip(rf::Page::SmartSearch, "Perform Smart Searches here");
    // The flag covers the creation of pages and controls and is lowered just before the window is
    // told the same.
    m_bInitializing = 0;
    window.EndInitializing();
    window.ApplyPlacement(havePlacement, m_Placement);

    Trace("About to create currency menu");
    int checkedCurrency = 0;
    auto currencies = BuildCurrencyMenu(checkedCurrency);
    window.FillCurrencyMenu(currencies, checkedCurrency);
    // A currency taken: the pages' filter buttons and price caption name it.
    if (checkedCurrency > 0) UpdateFilterButtonsOfPages();

    window.DeleteMenuEntries(rf::MenuEntriesToDelete(rf::MenuRolesOf(UserInfo)));

    // For an administrator who edits aliases, this replaces both the saved choices and the
    // command-line choice. Site 14 ends with UseWebsite 0 even if it is enabled.
    if (UserInfo.GetInt("Admin") == 1 && g_bEditAliases) {
        for (CNameValue* site : TravelSites) {
            const int id = site->GetInt("TravelSiteID");
            const bool use = (site->GetInt("TravelSiteEnabled") == 1 || site->GetInt("EnabledForHoteliers") == 1) &&
                             id != 14 && id != 20;
            site->SetInt("UseWebsite", use ? 1 : 0);
        }
    }

    Trace("About to create favorites menu");
    window.FillFavoritesMenu(BuildFavoritesMenu());

    Trace("About to launch auto searches");
    const int command = ChooseStartupCommand();
    if (command) view.Target().Post(rf::WM_COMMAND, static_cast<std::uintptr_t>(command), 0);
    else view.Target().Post(rf::WM_SHOW_TIPS);

    // Has to come before the test below, so that an automation user gets no map start-up.
    if (UserInfo.GetInt("TravelwebAutomation") == 1) g_bMapEnabled = 0;
    // The map start-up runs in the Surf the Web page; without it there is none.
    if (rf::EqualsNoCase(g_strMapSource, "MSN") && g_bMapEnabled && m_pWWWTab) {
        g_bMapInitializing = 1;
        if (m_pRatesTab) m_pRatesTab->ShowSearchInitializing(true);
        m_nMapStartupTimer = view.Timers().SetTimer(rf::kMapStartupTimer, rf::kMapStartupPeriodMs);
        m_pWWWTab->BeginMapStartup(rf::ShellSetting(rf::setting::kMapSite) + "/home.aspx");
    }

    if (updatingShown) window.ShowUpdatingWindow(false);
    Trace("About to save settings");
    SaveSettingsOrTell();
    // A password the user asked to keep that could not be kept for want of a keyring: the user who
    // logged in is told once. A login that ran by itself (a batch copy) shows no box.
    if (!automatic && rf::TakeNoKeyringNotice())
        view.ShowMessage(rf::NoKeyringMessage(), std::string(), rf::MessageButtons::Ok, rf::MessageIcon::Warning);
    // g_hGalileoMutex1 and g_hGalileoMutex2 are process-wide mutexes that exist from the start.
    Trace("End");
    return true;
}

// Returns false when the close is refused and true once everything is taken down. canVeto is false
// when the session ends; the close then goes ahead even while sites are still searching.
bool CRoomfinchDlg::OnClose(rf::ShellWindow& window, bool canVeto) {
    if (m_nOutstandingSites > 0 && canVeto) return false;  // refused while sites search, silently
    // Raised before the wait, so that the flag is already set while the remaining workers finish.
    m_bClosing = 1;
    // Site threads of a stopped search may still run (they were cancelled by the Stop), and the
    // last service requests (the result log) may still be out: a short wait lets them end as they
    // are; then whatever still runs is cancelled and joined before anything it reads is freed.
    // When the session ends, there is no time to wait.
    if (canVeto) rf::WorkerThreads::Instance().JoinAll(kGraceLimit);
    rf::WorkerThreads::Instance().CancelAndJoinAll(kJoinLimit);
    m_nOutstandingSites = 0;

    SendLogoff();
    TrimStoreToLocation(m_nLocationID);
    SaveSettingsOrTell(canVeto);  // the view stores the page's column widths first

    if (!m_strTempFolder.empty()) {
        ::unlink((m_strTempFolder + "booking.html").c_str());
        ::unlink((m_strTempFolder + "Map.html").c_str());
    }
    ::unlink((m_strFolder + "RoomfinchResults" + rf::FormatInt(UserInfo.GetInt("SessionID")) + ".html").c_str());

    rf::Scheduler& timers = m_pView->Timers();
    // An id of -1 means that the timer is not running. The heartbeat needs no such test, as
    // OnInitDialog starts it on every successful start.
    if (m_nIdleTimer != -1) timers.KillTimer(rf::kCendantIdleTimer);
    if (m_nAutomationTimer != -1) timers.KillTimer(rf::kAutomationTimer);
    if (m_nSearchLogTimer != -1) timers.KillTimer(rf::kSearchLogTimer);
    timers.KillTimer(rf::kHeartbeatTimer);
    m_nIdleTimer = m_nAutomationTimer = m_nSearchLogTimer = m_nHeartbeatTimer = -1;

    // The pages go before the contexts and results are freed below, so that none is left showing
    // data that no longer exists.
    for (rf::Page p : {rf::Page::Rates, rf::Page::Results, rf::Page::Website, rf::Page::Map, rf::Page::Book,
                       rf::Page::WWW, rf::Page::SmartSearch})
        m_pView->RemovePage(p);

    m_ppSiteContexts->Replace({});  // the search's contexts (their threads have ended)
    FreeResults();
    // The trace is deleted only here, so one left on disk belongs to a start that did not get as
    // far as this point.
    if (g_bStartupTrace) ::unlink(StartupDebugPath(g_nSessionLogId).c_str());
    // Result 2 tells this normal close apart from the 0 of a failed login.
    window.EndDialog(2);  // IDCANCEL
    return true;
}

// ---- pages that come and go ----

void CRoomfinchDlg::CreateWebsitePage() { m_pView->CreatePage(rf::Page::Website); }
void CRoomfinchDlg::CreateMapPage() { m_pView->CreatePage(rf::Page::Map); }
void CRoomfinchDlg::CreateBookPage() { m_pView->CreatePage(rf::Page::Book); }

// Without the page this does nothing, so it may be called twice. The tip is emptied as well, so
// that a page created later does not take over the old text.
void CRoomfinchDlg::RemoveWebsitePage() {
    if (!m_pView->PageExists(rf::Page::Website)) return;
    m_strWebsiteTip.clear();
    m_pView->RemovePage(rf::Page::Website);
}

void CRoomfinchDlg::RemoveMapPage() {
    if (!m_pView->PageExists(rf::Page::Map)) return;
    m_strMapTip.clear();
    m_pView->RemovePage(rf::Page::Map);
}

void CRoomfinchDlg::RemoveBookPage() {
    if (!m_pView->PageExists(rf::Page::Book)) return;
    m_strBookTip.clear();
    m_pView->RemovePage(rf::Page::Book);
}

// Sets the tips only of pages that exist now, since pages come and go. The three removable pages
// take theirs from the members that the Remove methods clear.
void CRoomfinchDlg::RefreshTabTooltips() {
    rf::MainView& v = *m_pView;
    if (v.PageExists(rf::Page::Rates)) v.SetPageTip(rf::Page::Rates, "See the results of your search here");
    if (v.PageExists(rf::Page::Website)) v.SetPageTip(rf::Page::Website, m_strWebsiteTip);
    if (v.PageExists(rf::Page::Map)) v.SetPageTip(rf::Page::Map, m_strMapTip);
    if (v.PageExists(rf::Page::Book)) v.SetPageTip(rf::Page::Book, m_strBookTip);
}

// Does nothing before OnInitDialog has stored the window.
void CRoomfinchDlg::FocusTabSheet() {
    if (m_pShellWindow) m_pShellWindow->FocusTabSheet();
}

// ---- the recording shell window of the tests ----

namespace rf {

void RecordingShellWindow::Log(std::string line) {
    // Without a log the line is dropped, while the recorded fields are still set by the callers.
    if (log_) log_->push_back(std::move(line));
}

void RecordingShellWindow::ShowUpdatingWindow(bool show) {
    updatingShown = show;
    Log(std::string("ShowUpdatingWindow ") + (show ? "1" : "0"));
}

void RecordingShellWindow::RunLoginDialog(LoginSession& session) {
    Log("RunLoginDialog");
    // The login succeeds by default; onLogin runs afterwards, so a test can set result back to 0
    // or fill in links. lastLogin then keeps the session as the dialog will see it.
    session.result = 1;
    if (onLogin) onLogin(session);
    lastLogin = session;
}

void RecordingShellWindow::NavigateBanner(const std::string& url) { Log("NavigateBanner " + url); }
void RecordingShellWindow::PrepareControls(const std::string& url) { Log("PrepareControls " + url); }
void RecordingShellWindow::EndInitializing() { Log("EndInitializing"); }

void RecordingShellWindow::ApplyPlacement(bool havePlacement, const WindowPlacement&) {
    Log(std::string("ApplyPlacement ") + (havePlacement ? "1" : "0"));
}

// Keeps the entries for inspection and logs only their number and the checked id: three entries
// with none checked give "FillCurrencyMenu 3 0".
void RecordingShellWindow::FillCurrencyMenu(const std::vector<std::pair<int, std::string>>& entries, int checkedId) {
    currencyEntries = entries;
    checkedCurrency = checkedId;
    Log("FillCurrencyMenu " + FormatInt(static_cast<long long>(entries.size())) + " " + FormatInt(checkedId));
}

void RecordingShellWindow::CheckCurrencyMenuEntry(int id, bool checked) {
    // Follows one checked entry. For a change from 5 to 7, OnCurrencyMenu unchecks 5, which gives
    // 0, and then checks 7; unchecking an entry that is not the checked one changes nothing.
    if (checked)
        checkedCurrency = id;
    else if (checkedCurrency == id)
        checkedCurrency = 0;
    Log("CheckCurrencyMenuEntry " + FormatInt(id) + (checked ? " 1" : " 0"));
}

void RecordingShellWindow::DeleteMenuEntries(const std::vector<int>& ids) {
    deletedEntries = ids;
    std::string line = "DeleteMenuEntries";
    // The ids are logged in the order received, so 3 and 8 give "DeleteMenuEntries 3 8", and an
    // empty list gives the name alone.
    for (int id : ids) line += " " + FormatInt(id);
    Log(line);
}

void RecordingShellWindow::FillFavoritesMenu(const std::vector<std::pair<int, std::string>>& entries) {
    favoriteEntries = entries;
    Log("FillFavoritesMenu " + FormatInt(static_cast<long long>(entries.size())));
}

void RecordingShellWindow::FocusTabSheet() { Log("FocusTabSheet"); }

void RecordingShellWindow::EndDialog(int result) {
    // Kept apart from the log, so that a test can compare the result as a number: 0 after a failed
    // login, 2 after a close.
    endResult = result;
    Log("EndDialog " + FormatInt(result));
}

}  // namespace rf
