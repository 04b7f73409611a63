/*
 * Checks the parts of the main window that are plain data and functions: the menu table, which
 * entries are deleted for a user's roles, which are greyed in a given state, and where the
 * controls sit. Deleting and greying are separate decisions with separate inputs, MenuRoles and
 * MenuState, and both name entries by command id from the same table. No dialog or view is created
 * here, so each test just builds its inputs and compares results.
 */
#include "shell/RoomfinchDlgShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace rf;

namespace {

bool Has(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

// Position of the Currency submenu in the Options popup after deleting the given entries.
int CurrencyPosition(const std::vector<int>& deleted) {
    // popup counts the top-level menus from 0, so 1 is Options. pos is the index of the last
    // surviving entry in the current popup, and -1 means none so far, which makes pos + 1 the
    // place of the next one.
    int popup = -1, pos = -1;
    for (const MenuLine& l : MainMenuLines()) {
        if (l.kind == MenuLine::Popup) {
            ++popup;
            pos = -1;
            continue;
        }
        if (popup != 1) continue;
        if (l.kind == MenuLine::SubmenuBegin) return pos + 1;
        // Separators have no command to look up and so count even when their neighbours are
        // deleted. The position therefore shifts only by the number of deleted commands above the
        // submenu.
        if (l.kind == MenuLine::Separator || !Has(deleted, l.id)) ++pos;
    }
    return -1;
}

}  // namespace

TEST(MainMenu, HoldsEveryCommandOnceUnderItsText) {
    const std::pair<int, const char*> expected[] = {
        {32830, "&Tell Others About Roomfinch..."}, {32785, "&Start Another Roomfinch Pro Session"},
        {32793, "&Import Travelweb File..."}, {32828, "Import &Orbitz File..."}, {32819, "Search &Automation..."},
        {32789, "Export Search Results to a &Web Page..."}, {32818, "Export Search Results to Ex&cel..."},
        {32821, "Export Search Results to &Delimited Text..."}, {32820, "&View/Print Results..."},
        {32824, "View Exported Search Results (Web Page)..."}, {32823, "View Exported Search Results (Excel)..."},
        {32771, "&Exit"}, {32836, "&Amenities Filter"}, {32829, "&Distance Filter..."}, {32772, "&Hotel Filter..."},
        {32825, "&Name Filter..."}, {32773, "&Price Filter..."}, {32822, "&Rating Filter..."},
        {32827, "&Website Filter..."}, {32833, "&Galileo Settings..."}, {32834, "&Orbitz Search Options..."},
        {32835, "&Travelweb Search Options"}, {32781, "Netw&ork Connections..."}, {32775, "Change Passwor&d..."},
        {32776, "Change User &Information..."}, {32786, "Roomfinch &Tips..."}, {32791, "&Edit Hotels"},
        {32792, "Edit Hotel &Aliases"}, {32805, "&Update All Locations"}, {32831, "&Tell Others About Roomfinch..."},
        {32780, "&Online Help"}, {32777, "Send &Feedback"}, {32778, "Roomfinch &Website"},
        {32784, "Roomfinch Pro T&utorial"}, {32790, "&View Software License Agreement"}, {32782, "&Register..."},
        {32779, "&About Roomfinch Pro..."}, {32832, nullptr}, {32801, nullptr}};
    // A multiset keeps duplicates, so an id listed twice in the menu shows up as a count of 2. The
    // equal size together with a count of 1 for each expected id also rules out extra entries that
    // the table above does not name.
    std::multiset<int> ids;
    for (const MenuLine& l : MainMenuLines())
        if (l.kind == MenuLine::Item) ids.insert(l.id);
    EXPECT_EQ(ids.size(), std::size(expected));
    for (auto [id, text] : expected) {
        EXPECT_EQ(ids.count(id), 1u) << id;
        // For the two ids without a text, the count is checked and the wording is left open.
        if (!text) continue;
        // begin and end come from separate calls, so this depends on MainMenuLines returning a
        // reference to one lasting container. The lambda copies id under its own name because
        // C++17 does not let a structured binding be captured directly.
        auto it = std::find_if(MainMenuLines().begin(), MainMenuLines().end(),
                               [id = id](const MenuLine& l) { return l.kind == MenuLine::Item && l.id == id; });
        ASSERT_NE(it, MainMenuLines().end());
        EXPECT_STREQ(it->text, text);
    }
    int popups = 0;
    // Submenus such as Currency have a kind of their own and do not add to this count.
    for (const MenuLine& l : MainMenuLines()) popups += l.kind == MenuLine::Popup;
    EXPECT_EQ(popups, 4);  // File, Options, Favorites (third), Help
}

TEST(MainMenu, CurrencySubmenuPositionFollowsThePrunedEntries) {
    // The submenu is addressed by position, so pruning entries above it moves it. From 11, a user
    // without roles loses four entries above it and gets 7. showAmenitiesFilter brings one back,
    // giving 8, and orbitzUser brings back one more, giving 9.
    EXPECT_EQ(CurrencyPosition({}), 11);  // before pruning
    MenuRoles guest;  // no roles, no switches
    EXPECT_EQ(CurrencyPosition(MenuEntriesToDelete(guest)), 7);  // 8, one less without amenities
    MenuRoles withAmenities;
    withAmenities.showAmenitiesFilter = true;
    EXPECT_EQ(CurrencyPosition(MenuEntriesToDelete(withAmenities)), 8);
    MenuRoles orbitz = withAmenities;
    orbitz.orbitzUser = true;
    EXPECT_EQ(CurrencyPosition(MenuEntriesToDelete(orbitz)), 9);
}

TEST(MainMenu, PruningByRoleAndSwitch) {
    // The lists in a case name only the entries that the case is about. An id in neither list is
    // not checked, so a change to its rule has to be covered by another case.
    struct Case {
        const char* name;
        MenuRoles roles;
        std::vector<int> kept;
        std::vector<int> deleted;
    };
    MenuRoles none;
    MenuRoles admin;
    admin.admin = true;
    // An edit entry needs both the admin role and its own switch. The cases built from admin,
    // adminEdit and editNoAdmin test each half alone and then both together.
    MenuRoles adminEdit = admin;
    adminEdit.editHotels = true;
    adminEdit.editAliases = true;
    MenuRoles editNoAdmin;
    editNoAdmin.editHotels = true;
    editNoAdmin.editAliases = true;
    MenuRoles hotelier;
    hotelier.hotelier = true;
    MenuRoles vegas;
    vegas.hotelier = true;
    vegas.vegasComUserSet = true;
    // The value 1 takes the Excel entries 32818 and 32823 away from a hotelier and leaves the
    // delimited text export 32821. With the value set to something else, as in vegas2, all three
    // stay.
    vegas.vegasComUserIs1 = true;
    MenuRoles vegas2;  // VegasComUser 2: set, but not 1
    vegas2.hotelier = true;
    vegas2.vegasComUserSet = true;
    MenuRoles orbitz;
    orbitz.orbitzUser = true;
    MenuRoles travelweb;
    travelweb.travelwebAutomation = true;
    MenuRoles cendant;
    cendant.cendantUser = true;
    MenuRoles text;
    text.allowTextOutput = true;
    MenuRoles imagesAdmin = admin;
    imagesAdmin.downloadImages = true;
    MenuRoles amen;
    amen.showAmenitiesFilter = true;
    // Several roles can keep the same entry. Automation, 32819, survives for a hotelier and for an
    // admin who downloads images, but not for an admin alone or for text output alone.
    const Case cases[] = {
        {"no roles", none, {},
         {32791, 32792, 32818, 32828, 32821, 32793, 32819, 32823, 32833, 32834, 32835, 32836}},
        {"admin alone", admin, {}, {32791, 32792, 32819}},
        {"admin with switches", adminEdit, {32791, 32792, 32819}, {}},
        {"switches without admin", editNoAdmin, {}, {32791, 32792, 32819}},
        {"hotelier", hotelier, {32818, 32819, 32823}, {32821, 32828, 32793}},
        {"VegasComUser 1", vegas, {32821, 32819}, {32818, 32823}},
        {"VegasComUser 2", vegas2, {32818, 32823, 32821}, {}},
        {"orbitz", orbitz, {32818, 32828, 32819, 32823, 32834}, {32821, 32793, 32833, 32835}},
        {"travelweb", travelweb, {32821, 32793, 32819, 32835}, {32818, 32828, 32823}},
        {"cendant", cendant, {32821, 32819, 32833}, {32818}},
        {"text output", text, {32821}, {32819}},
        {"admin downloading images", imagesAdmin, {32819}, {32791}},
        {"amenities filter shown", amen, {32836}, {}},
    };
    for (const Case& c : cases) {
        // The list is computed once per case and searched for each id. The case name goes into the
        // message because one loop reports for all rows.
        std::vector<int> del = MenuEntriesToDelete(c.roles);
        for (int id : c.kept) EXPECT_FALSE(Has(del, id)) << c.name << " keeps " << id;
        for (int id : c.deleted) EXPECT_TRUE(Has(del, id)) << c.name << " deletes " << id;
    }
}

TEST(MainMenu, GreyingByRoleAndState) {
    struct Case {
        const char* name;
        MenuState s;
        std::vector<int> greyed;
        std::vector<int> enabled;
    };
    MenuState named;
    // Rows are needed here because the exports are greyed for an empty list. Without them, every
    // state derived from this one would grey the exports for that reason and hide the rule under
    // test.
    named.ratesListRows = 5;
    MenuState guest = named;
    guest.demoUser = true;
    MenuState searching = named;
    searching.outstandingSites = 3;
    MenuState empty;  // no rows
    MenuState automation = named;
    automation.automationWindow = true;
    // The next three states cover a hotelier's two conditions for automation: a location and a
    // list of hotels. Each of the first two states meets one condition and stays greyed.
    // hotelierReady starts from the state with location 4, adds the hotels and is enabled.
    MenuState hotelierNoLocation = named;
    hotelierNoLocation.hotelierIs1 = true;
    hotelierNoLocation.hotelierHotelsEmpty = false;
    MenuState hotelierNoHotels = named;
    hotelierNoHotels.hotelierIs1 = true;
    hotelierNoHotels.hotelierLocationId = 4;
    MenuState hotelierReady = hotelierNoHotels;
    hotelierReady.hotelierHotelsEmpty = false;
    const std::vector<int> exports = {32789, 32818, 32821, 32820};
    const Case cases[] = {
        {"named user", named, {32782}, {32775, 32776, 32827, 32781, 32789, 32818, 32821, 32820, 32793, 32828, 32819}},
        {"guest", guest, {32775, 32776}, {32782}},
        {"searching", searching, {32827, 32781, 32789, 32818, 32821, 32820, 32793, 32828}, {32819, 32771}},
        {"no rows", empty, exports, {32827, 32781, 32793}},
        {"automation window", automation, {32819}, {}},
        {"hotelier without location", hotelierNoLocation, {32819}, {}},
        {"hotelier without hotels", hotelierNoHotels, {32819}, {}},
        {"hotelier ready", hotelierReady, {}, {32819}},
    };
    for (const Case& c : cases) {
        for (int id : c.greyed) EXPECT_TRUE(IsMenuEntryGreyed(id, c.s)) << c.name << " greys " << id;
        for (int id : c.enabled) EXPECT_FALSE(IsMenuEntryGreyed(id, c.s)) << c.name << " enables " << id;
    }
    // Entries without a rule are never greyed.
    const std::set<int> ruled = {32775, 32776, 32782, 32827, 32781, 32793, 32828, 32819, 32789, 32818, 32821, 32820};
    // The searching and guest states are used because they grey the most different entries, so a
    // rule that spread to an unlisted id would show here.
    for (const MenuLine& l : MainMenuLines()) {
        if (l.kind == MenuLine::Item && !ruled.count(l.id)) {
            EXPECT_FALSE(IsMenuEntryGreyed(l.id, searching)) << l.id;
            EXPECT_FALSE(IsMenuEntryGreyed(l.id, guest)) << l.id;
        }
    }
}

TEST(MainLayout, FixedPixelPositions) {
    // Rectangles are left, top, width, height. The sheet takes what the bars leave: it starts at
    // 126 and ends at 126 + 549 = 675, which is 25 above the window's bottom of 700. The status
    // line starts at 10 and is 990 wide, so it reaches the right edge at 1000.
    MainLayout l = ComputeMainLayout(1000, 700);
    EXPECT_EQ(l.sheet, (LayoutRect{0, 126, 1000, 549}));
    EXPECT_EQ(l.banner, (LayoutRect{0, 0, 1000, 66}));
    EXPECT_EQ(l.addressLabel, (LayoutRect{4, 68, 45, 26}));
    EXPECT_EQ(l.address, (LayoutRect{53, 69, 177, 24}));
    EXPECT_EQ(l.go, (LayoutRect{234, 68, 26, 26}));
    EXPECT_EQ(l.tellOthers, (LayoutRect{53, 98, 207, 26}));
    // Each column starts 99 after the last: 95 for the button and a gap of 4. The second row
    // reuses these columns 30 pixels lower, at 98, as buttons 4 to 7.
    const int xs[4] = {280, 379, 478, 577};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(l.buttons[k], (LayoutRect{xs[k], 68, 95, 26}));
        EXPECT_EQ(l.buttons[4 + k], (LayoutRect{xs[k], 98, 95, 26}));
    }
    EXPECT_EQ(l.statusLine, (LayoutRect{10, 673, 990, 25}));
    // The first layout starts the sheet directly below the 66 pixel banner, without the two button
    // rows. Its bottom is again 66 + 609 = 675, so only the top edge differs between the two
    // layouts.
    MainLayout first = ComputeFirstLayout(1000, 700);
    EXPECT_EQ(first.sheet, (LayoutRect{0, 66, 1000, 609}));
    EXPECT_EQ(StatusTextFor(false), "Roomfinch Pro v2.75");
    EXPECT_EQ(StatusTextFor(true), "Roomfinch Pro v2.75 (For Hoteliers)");
}
