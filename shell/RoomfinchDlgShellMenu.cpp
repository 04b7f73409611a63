// The main window's menu bar, its pruning by role and its greying, the fixed layout.
#include "shell/RoomfinchDlgShell.h"

#include "shell/MainView.h"

namespace rf {

// Entry k here, in kCategoryButtonBitmaps, in kCategoryButtonIds and in MainLayout::buttons means
// the same button, so a reordering has to touch all four. The extern declarations in the header
// give these const arrays external linkage.
const char* const kCategoryButtonCaptions[8] = {"HOTELS",    "AIRFARE",  "RENTALCARS", "CRUISES",
                                                "VACATIONS", "PACKAGES", "GROUPS",     "AMAZON"};
const char* const kCategoryButtonBitmaps[8] = {"Hotels",    "Airfare",  "RentalCars", "Cruises",
                                               "Vacations", "Packages", "Groups",     "Amazon"};

// The table is flat: a popup runs from its Popup line to the next one, and a submenu is bracketed
// by SubmenuBegin and SubmenuEnd. Moving a line therefore moves its entry in the menu.
const std::vector<MenuLine>& MainMenuLines() {
    using L = MenuLine;
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<MenuLine> lines = {
        {L::Popup, 0, "&File"},
        {L::Item, ID_FILE_TELL_OTHERS, "&Tell Others About Roomfinch..."},
        {L::Item, ID_START_ANOTHER_SESSION, "&Start Another Roomfinch Pro Session"},
        {L::Separator, 0, ""},
        {L::Item, ID_IMPORT_TRAVELWEB, "&Import Travelweb File..."},
        {L::Item, ID_IMPORT_ORBITZ, "Import &Orbitz File..."},
        {L::Item, ID_SEARCH_AUTOMATION, "Search &Automation..."},
        {L::Separator, 0, ""},
        {L::Item, ID_EXPORT_WEB_PAGE, "Export Search Results to a &Web Page..."},
        {L::Item, ID_EXPORT_EXCEL, "Export Search Results to Ex&cel..."},
        {L::Item, ID_EXPORT_DELIMITED, "Export Search Results to &Delimited Text..."},
        {L::Item, ID_VIEW_PRINT, "&View/Print Results..."},
        {L::Separator, 0, ""},
        {L::Item, ID_VIEW_EXPORTED_HTML, "View Exported Search Results (Web Page)..."},
        {L::Item, ID_VIEW_EXPORTED_CSV, "View Exported Search Results (Excel)..."},
        {L::Separator, 0, ""},
        {L::Item, ID_EXIT, "&Exit"},

        // The Currency submenu sits at position 11 before the start-up deletes entries (positions
        // 0..6 the filters, 7 a separator, 8..10 the option dialogs).
        {L::Popup, 0, "&Options"},
        {L::Item, ID_AMENITIES_FILTER, "&Amenities Filter"},
        {L::Item, ID_DISTANCE_FILTER, "&Distance Filter..."},
        {L::Item, ID_HOTEL_FILTER, "&Hotel Filter..."},
        {L::Item, ID_NAME_FILTER, "&Name Filter..."},
        {L::Item, ID_PRICE_FILTER, "&Price Filter..."},
        {L::Item, ID_RATING_FILTER, "&Rating Filter..."},
        {L::Item, ID_WEBSITE_FILTER, "&Website Filter..."},
        {L::Separator, 0, ""},
        {L::Item, ID_GALILEO_SETTINGS, "&Galileo Settings..."},
        {L::Item, ID_ORBITZ_OPTIONS, "&Orbitz Search Options..."},
        {L::Item, ID_TRAVELWEB_OPTIONS, "&Travelweb Search Options"},
        {L::SubmenuBegin, 0, "&Currency"},
        {L::Item, ID_CURRENCY_PLACEHOLDER, "(Currencies)"},
        {L::SubmenuEnd, 0, ""},
        {L::Item, ID_NETWORK_CONNECTIONS, "Netw&ork Connections..."},
        {L::Separator, 0, ""},
        {L::Item, ID_CHANGE_PASSWORD, "Change Passwor&d..."},
        {L::Item, ID_CHANGE_USER_INFO, "Change User &Information..."},
        {L::Separator, 0, ""},
        {L::Item, ID_TIPS, "Roomfinch &Tips..."},
        {L::Separator, 0, ""},
        {L::Item, ID_EDIT_HOTELS, "&Edit Hotels"},
        {L::Item, ID_EDIT_HOTEL_ALIASES, "Edit Hotel &Aliases"},
        {L::Item, ID_UPDATE_ALL_LOCATIONS, "&Update All Locations"},

        {L::Popup, 0, "F&avorites"},
        {L::Item, ID_FAVORITES_PLACEHOLDER, "(Favorites)"},

        {L::Popup, 0, "&Help"},
        {L::Item, ID_HELP_TELL_OTHERS, "&Tell Others About Roomfinch..."},
        {L::Separator, 0, ""},
        {L::Item, ID_ONLINE_HELP, "&Online Help"},
        {L::Item, ID_SEND_FEEDBACK, "Send &Feedback"},
        {L::Item, ID_SERVICE_WEBSITE, "Roomfinch &Website"},
        {L::Item, ID_TUTORIAL, "Roomfinch Pro T&utorial"},
        {L::Item, ID_VIEW_LICENSE, "&View Software License Agreement"},
        {L::Separator, 0, ""},
        {L::Item, ID_REGISTER, "&Register..."},
        {L::Item, ID_ABOUT, "&About Roomfinch Pro..."},
    };
    return lines;
}

// The result follows the order of the del calls and holds command ids, not positions, so one
// deletion cannot shift the target of the next. A default MenuRoles, with all flags false, yields
// all twelve ids.
std::vector<int> MenuEntriesToDelete(const MenuRoles& r) {
    std::vector<int> out;
    // The second argument is the condition for removal, which is why the roles that keep an entry
    // appear negated below.
    auto del = [&](int id, bool when) {
        if (when) out.push_back(id);
    };
    // The switch alone does not keep the entry: -edithotels without the admin role still deletes
    // it.
    del(ID_EDIT_HOTELS, !(r.editHotels && r.admin));
    del(ID_EDIT_HOTEL_ALIASES, !(r.editAliases && r.admin));
    // "VegasComUser" 1 overrules the roles that would keep the Excel export: a hotelier with that
    // value loses it. ID_VIEW_EXPORTED_CSV below uses the same test, so the two entries stay or go
    // together.
    del(ID_EXPORT_EXCEL, !(r.orbitzUser || r.hotelier || r.allowFullMarketSearches) || r.vegasComUserIs1);
    del(ID_IMPORT_ORBITZ, !r.orbitzUser);
    // Here any non-zero "VegasComUser" keeps the entry, so a user with the value 1 loses Excel but
    // keeps delimited text.
    del(ID_EXPORT_DELIMITED, !(r.travelwebAutomation || r.cendantUser || r.vegasComUserSet || r.allowTextOutput));
    del(ID_IMPORT_TRAVELWEB, !r.travelwebAutomation);
    // Two independent ways keep this entry: an admin with -editaliases or -DownloadImages, or one
    // of the five roles. An admin with neither switch nor role loses it.
    del(ID_SEARCH_AUTOMATION, !((r.editAliases || r.downloadImages) && r.admin) &&
                                  !(r.orbitzUser || r.hotelier || r.travelwebAutomation || r.cendantUser ||
                                    r.allowFullMarketSearches));
    del(ID_VIEW_EXPORTED_CSV, !(r.hotelier || r.orbitzUser || r.allowFullMarketSearches) || r.vegasComUserIs1);
    del(ID_GALILEO_SETTINGS, !r.cendantUser);
    del(ID_ORBITZ_OPTIONS, !r.orbitzUser);
    del(ID_TRAVELWEB_OPTIONS, !r.travelwebAutomation);
    del(ID_AMENITIES_FILTER, !r.showAmenitiesFilter);
    return out;
}

// The answer depends only on the arguments, so the state has to be gathered anew for each query
// that should reflect the current searches and rows.
bool IsMenuEntryGreyed(int id, const MenuState& s) {
    const bool searching = s.outstandingSites > 0;
    switch (id) {
        case ID_CHANGE_PASSWORD:
        case ID_CHANGE_USER_INFO:
            return s.demoUser;
        // The reverse of the two entries above: the guest can register but has no password or user
        // information to change, and other users get the opposite.
        case ID_REGISTER:
            return !s.demoUser;
        case ID_WEBSITE_FILTER:
        case ID_NETWORK_CONNECTIONS:
        case ID_IMPORT_TRAVELWEB:
        case ID_IMPORT_ORBITZ:
            return searching;
        case ID_EXPORT_WEB_PAGE:
        case ID_EXPORT_EXCEL:
        case ID_EXPORT_DELIMITED:
        case ID_VIEW_PRINT:
            // Exporting needs finished searches and at least one row: 40 rows with 1 site
            // outstanding is greyed, and so is 0 rows with none outstanding.
            return searching || s.ratesListRows == 0;
        case ID_SEARCH_AUTOMATION:
            // An open automation window greys the entry for everyone. The location and hotel list
            // count only for "Hotelier" 1: location 12 with a filled list is enabled, location 0
            // is greyed.
            return s.automationWindow ||
                   (s.hotelierIs1 && (s.hotelierLocationId < 1 || s.hotelierHotelsEmpty));
        default:
            return false;
    }
}

// With bh 26 the rows start at 68 and 98 and the sheet at 126. Nothing is clamped, so the sheet
// has a positive height only while ch exceeds 2 * bh + 99, which is 151 here.
MainLayout ComputeMainLayout(int cw, int ch, int bw, int bh) {
    MainLayout l;
    l.banner = {0, 0, cw, 66};
    l.addressLabel = {4, 68, 45, bh};
    // One pixel lower and two shorter than its neighbours, which centres the box in the row.
    l.address = {53, 69, 177, bh - 2};
    l.go = {234, 68, 26, bh};
    // Spans the address box and GO above it: 53 + 207 = 260, the right edge of GO at 234 + 26.
    l.tellOthers = {53, bh + 72, 207, 26};
    for (int k = 0; k < 4; ++k) {
        // Buttons k and 4 + k share a column. With bw 95 the columns start at 280, 379, 478 and
        // 577.
        l.buttons[k] = {280 + k * (bw + 4), 68, 95, 26};
        l.buttons[4 + k] = {280 + k * (bw + 4), bh + 72, 95, 26};
    }
    // The terms in bh cancel out, so the bottom edge is ch - 25 for any button height. For ch 600
    // and bh 26 the sheet covers 126 to 575.
    l.sheet = {0, 2 * bh + 74, cw, ch - 2 * bh - 99};
    l.statusLine = {10, ch - 27, cw - 10, 25};
    return l;
}

// The rectangles not set here keep their zero size. The sheet's bottom edge is ch - 25 as in
// ComputeMainLayout, so the change to the running layout moves only its top edge.
MainLayout ComputeFirstLayout(int cw, int ch) {
    MainLayout l;
    l.banner = {0, 0, cw, 66};
    l.sheet = {0, 66, cw, ch - 91};
    l.statusLine = {10, ch - 27, cw - 10, 25};
    return l;
}

// The switch has no default label, so compilers that check enum switches can report a page added
// without a caption.
const char* PageCaption(Page page) {
    switch (page) {
        case Page::Results: return "Results";
        case Page::Rates: return "Side-by-Side";
        case Page::SmartSearch: return "Flexible Search";
        case Page::WWW: return "Surf the Web";
        case Page::Website: return "Website";
        case Page::Map: return "Map";
        case Page::Book: return "Book";
    }
    return "";
}

std::string StatusTextFor(bool hotelierIs1) {
    return hotelierIs1 ? "Roomfinch Pro v2.75 (For Hoteliers)" : "Roomfinch Pro v2.75";
}

}  // namespace rf
