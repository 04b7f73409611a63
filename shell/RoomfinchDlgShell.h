// The main window's shell, wx-free: the menu bar with its command ids, which entries the start-up
// deletes by role and which ones are greyed while the window runs, the fixed pixel layout of the
// window, and the ids of its controls and tooltips. The wx frame builds and places its windows
// from these tables; the tests check them headless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Messages.h"

class CNameValue;
namespace rf {
struct WindowPlacement;
}

namespace rf {

// Messages of the main window. A command posted to the window: WM_COMMAND with the command id as
// wParam and 0 as lParam.
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_EDIT_ENTER = WM_USER + 6;  // the address box tells its parent about Enter
constexpr unsigned WM_SHOW_TIPS = WM_USER + 9;   // the tips window at the end of the start-up

// Controls of the main window (dialog 102).
constexpr int IDC_BANNER = 1000;
constexpr int IDC_GO = 1026;
constexpr int IDC_ADDRESS_LABEL = 1042;
constexpr int IDC_ADDRESS = 1044;
constexpr int IDC_HOTELS = 1277;
constexpr int IDC_AIRFARE = 1278;
constexpr int IDC_RENTALCARS = 1279;
constexpr int IDC_CRUISES = 1280;
constexpr int IDC_VACATIONS = 1281;
constexpr int IDC_PACKAGES = 1282;
constexpr int IDC_GROUPS = 1283;
constexpr int IDC_TELLOTHERS = 1284;
constexpr int IDC_AMAZON = 1285;

// Tooltip tools of the tab sheet.
constexpr int TIP_RATES = 1001;  // also the flexible search tab
constexpr int TIP_WEBSITE = 1002;
constexpr int TIP_MAP = 1003;
constexpr int TIP_BOOK = 1004;
constexpr int TIP_WWW = 1005;

// Timers of the main window.
constexpr int TIMER_HEARTBEAT = 3;
constexpr int HEARTBEAT_MS = 300000;

// Menu 140: command ids.
enum MainMenuId : int {
    ID_FILE_TELL_OTHERS = 32830,
    ID_START_ANOTHER_SESSION = 32785,
    ID_IMPORT_TRAVELWEB = 32793,
    ID_IMPORT_ORBITZ = 32828,
    ID_SEARCH_AUTOMATION = 32819,
    ID_EXPORT_WEB_PAGE = 32789,
    ID_EXPORT_EXCEL = 32818,
    ID_EXPORT_DELIMITED = 32821,
    ID_VIEW_PRINT = 32820,
    ID_VIEW_EXPORTED_HTML = 32824,
    ID_VIEW_EXPORTED_CSV = 32823,
    ID_EXIT = 32771,
    ID_AMENITIES_FILTER = 32836,
    ID_DISTANCE_FILTER = 32829,
    ID_HOTEL_FILTER = 32772,
    ID_NAME_FILTER = 32825,
    ID_PRICE_FILTER = 32773,
    ID_RATING_FILTER = 32822,
    ID_WEBSITE_FILTER = 32827,
    ID_GALILEO_SETTINGS = 32833,
    ID_ORBITZ_OPTIONS = 32834,
    ID_TRAVELWEB_OPTIONS = 32835,
    ID_CURRENCY_PLACEHOLDER = 32832,
    ID_NETWORK_CONNECTIONS = 32781,
    ID_CHANGE_PASSWORD = 32775,
    ID_CHANGE_USER_INFO = 32776,
    ID_TIPS = 32786,
    ID_EDIT_HOTELS = 32791,
    ID_EDIT_HOTEL_ALIASES = 32792,
    ID_UPDATE_ALL_LOCATIONS = 32805,
    ID_FAVORITES_PLACEHOLDER = 32801,
    ID_HELP_TELL_OTHERS = 32831,
    ID_ONLINE_HELP = 32780,
    ID_SEND_FEEDBACK = 32777,
    ID_SERVICE_WEBSITE = 32778,
    ID_TUTORIAL = 32784,
    ID_VIEW_LICENSE = 32790,
    ID_REGISTER = 32782,
    ID_ABOUT = 32779,
};

// Dynamic menu entries: favourites take 1124..1223, currencies 1224..1323.
constexpr int ID_FAVORITES_FIRST = 1124;
constexpr int ID_CURRENCY_FIRST = 1224;
constexpr int MAX_DYNAMIC_MENU_ENTRIES = 100;

// One line of the menu bar's table.
struct MenuLine {
    enum Kind { Popup, Item, Separator, SubmenuBegin, SubmenuEnd };
    Kind kind;
    int id;            // Item: the command id; 0 otherwise
    const char* text;  // with '&' for the mnemonic, as the menu shows it
};

// Menu 140 from left to right, each popup starting with a Popup line. The Options popup holds the
// Currency submenu (filled at start-up) at position 11 before the start-up deletes entries; the
// Favorites popup holds only its placeholder.
const std::vector<MenuLine>& MainMenuLines();

// The role values of the user record and the switches that decide which entries exist.
struct MenuRoles {
    bool admin = false;  // "Admin" is 1
    bool hotelier = false;
    bool orbitzUser = false;
    bool travelwebAutomation = false;
    bool cendantUser = false;
    bool vegasComUserSet = false;  // "VegasComUser" non-zero
    bool vegasComUserIs1 = false;  // "VegasComUser" is 1
    bool allowTextOutput = false;
    bool allowFullMarketSearches = false;
    bool editHotels = false;  // -edithotels
    bool editAliases = false;  // -editaliases
    bool downloadImages = false;  // -DownloadImages
    bool showAmenitiesFilter = false;  // g_bShowAmenitiesFilter
};

// The entries the start-up deletes from the menu for these roles and switches, in table order.
std::vector<int> MenuEntriesToDelete(const MenuRoles& roles);

// The state that greys entries each time a popup opens.
struct MenuState {
    bool demoUser = false;            // UserInfo "DemoUser" set: the guest
    int outstandingSites = 0;         // site searches not yet finished
    int ratesListRows = 0;            // rows of the side-by-side page's list
    bool automationWindow = false;    // a Search Automation window exists
    bool hotelierIs1 = false;         // UserInfo "Hotelier" is 1
    int hotelierLocationId = 0;       // UserInfo "HotelierLocationID"
    bool hotelierHotelsEmpty = true;  // HotelierHotelList is empty
};

// True when the entry is to be greyed in this state; entries without a rule are never greyed.
bool IsMenuEntryGreyed(int id, const MenuState& state);

// Positions in client pixels.
struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct MainLayout {
    LayoutRect banner;
    LayoutRect addressLabel, address, go, tellOthers;
    // HOTELS, AIRFARE, RENTALCARS, CRUISES (first row), VACATIONS, PACKAGES, GROUPS, AMAZON (second row)
    LayoutRect buttons[8];
    LayoutRect sheet;
    LayoutRect statusLine;  // the strip of the engraved status text
};

constexpr int BUTTON_WIDTH = 95;
constexpr int BUTTON_HEIGHT = 26;
// The control ids of MainLayout::buttons, in its order.
constexpr int kCategoryButtonIds[8] = {IDC_HOTELS,    IDC_AIRFARE,  IDC_RENTALCARS, IDC_CRUISES,
                                       IDC_VACATIONS, IDC_PACKAGES, IDC_GROUPS,     IDC_AMAZON};
// Captions of the category buttons and the words their bitmaps are named by.
extern const char* const kCategoryButtonCaptions[8];
extern const char* const kCategoryButtonBitmaps[8];

// The running window's layout for a client area (bw, bh: the size of the HOTELS button).
MainLayout ComputeMainLayout(int clientWidth, int clientHeight, int bw = BUTTON_WIDTH, int bh = BUTTON_HEIGHT);
// The placement during the start-up: banner and sheet only (the sheet at 66, client height - 91).
MainLayout ComputeFirstLayout(int clientWidth, int clientHeight);

// The outer window size is never smaller than this.
constexpr int MIN_WINDOW_WIDTH = 760;
constexpr int MIN_WINDOW_HEIGHT = 530;

// The role values of a user record and the switches, for the menu pruning.
MenuRoles MenuRolesOf(const ::CNameValue& user);

// The status line's text for the user: "Roomfinch Pro v2.75" or "... (For Hoteliers)".
std::string StatusTextFor(bool hotelierIs1);

// What the start-up hands the login dialog, and what it takes back when the dialog ends.
struct LoginSession {
    // Handed in.
    bool automatic = false;  // log in without the user (auto-login file, or -email with a password)
    std::string email, password;
    std::uint8_t remember = 0;
    std::string folder;
    std::uint8_t useProxy = 0;
    std::string proxyHost;
    int proxyPort = 80;
    // Taken back: the dialog's result (1 logged in, 0 the program ends) and what it read.
    int result = 0;
    std::uint8_t updaterStarted = 0;
    std::string airfareURL, booksURL, rentalCarsURL, vacationsURL, groupsURL, cruisesURL, packagesURL,
        smartSearchHelpURL;
};

// What the start-up and close sequences need of the window beyond rf::MainView: the login, the
// banner, the controls, the menus, the placement and the "updating" window. The main frame
// implements it; tests use RecordingShellWindow.
class ShellWindow {
public:
    virtual ~ShellWindow() = default;
    // The modeless "updating" window, shown centred on the screen, or closed.
    virtual void ShowUpdatingWindow(bool show) = 0;
    // Runs the login dialog modally over `session` (its fields in, its results out).
    virtual void RunLoginDialog(LoginSession& session) = 0;
    virtual void NavigateBanner(const std::string& url) = 0;
    // The button bitmaps, the address box (Enter notifies, text firstBrowserPage), the first
    // placement of the banner and the sheet.
    virtual void PrepareControls(const std::string& firstBrowserPage) = 0;
    // The start-up is over: the layout runs from now on.
    virtual void EndInitializing() = 0;
    // The saved placement when it was read; otherwise the normal rectangle (20, 20) to the
    // screen's size less 40, shown maximised.
    virtual void ApplyPlacement(bool havePlacement, const WindowPlacement& placement) = 0;
    // Replaces the currency placeholder 32832 by these entries and checks `checkedId` (when > 0).
    virtual void FillCurrencyMenu(const std::vector<std::pair<int, std::string>>& entries, int checkedId) = 0;
    // Sets or clears the check mark of the Currency submenu's entry of that command id (nothing
    // for an id the submenu does not hold).
    virtual void CheckCurrencyMenuEntry(int id, bool checked) = 0;
    // Deletes these entries by command id, then redraws the menu bar.
    virtual void DeleteMenuEntries(const std::vector<int>& ids) = 0;
    // Replaces the favorites placeholder 32801 by these entries, then redraws the menu bar.
    virtual void FillFavoritesMenu(const std::vector<std::pair<int, std::string>>& entries) = 0;
    // Gives the keyboard focus to the tab sheet.
    virtual void FocusTabSheet() = 0;
    // Ends the window after the close sequence (or after a login that was not completed).
    virtual void EndDialog(int result) = 0;
};

// A ShellWindow for tests: it appends each call to `log` (usually the RecordingView's `calls`, so
// the order of both kinds of calls shows in one list) as "ShowUpdatingWindow 1",
// "RunLoginDialog", "NavigateBanner <url>", "PrepareControls <url>", "EndInitializing",
// "ApplyPlacement 0", "FillCurrencyMenu <n> <checked>", "CheckCurrencyMenuEntry <id> <0|1>",
// "DeleteMenuEntries <id> <id> ...",
// "FillFavoritesMenu <n>", "FocusTabSheet", "EndDialog <result>".
class RecordingShellWindow final : public ShellWindow {
public:
    explicit RecordingShellWindow(std::vector<std::string>* log) : log_(log) {}
    void ShowUpdatingWindow(bool show) override;
    void RunLoginDialog(LoginSession& session) override;
    void NavigateBanner(const std::string& url) override;
    void PrepareControls(const std::string& firstBrowserPage) override;
    void EndInitializing() override;
    void ApplyPlacement(bool havePlacement, const WindowPlacement& placement) override;
    void FillCurrencyMenu(const std::vector<std::pair<int, std::string>>& entries, int checkedId) override;
    void CheckCurrencyMenuEntry(int id, bool checked) override;
    void DeleteMenuEntries(const std::vector<int>& ids) override;
    void FillFavoritesMenu(const std::vector<std::pair<int, std::string>>& entries) override;
    void FocusTabSheet() override;
    void EndDialog(int result) override;

    // What the login dialog does: by default it logs in (result 1) and changes nothing else.
    std::function<void(LoginSession&)> onLogin;
    LoginSession lastLogin;  // as the dialog left it
    std::vector<std::pair<int, std::string>> currencyEntries, favoriteEntries;
    int checkedCurrency = 0;
    std::vector<int> deletedEntries;
    bool updatingShown = false;
    int endResult = -1;

private:
    void Log(std::string line);
    std::vector<std::string>* log_;
};

}  // namespace rf
