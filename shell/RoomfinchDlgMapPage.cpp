// The map form page: "Map.html" in the run's temporary folder, a form that posts a place search
// or an address search to the outside map site as soon as it loads, shown in the Map page. Every
// value goes into the form's attributes HTML-escaped.
#include <optional>
#include <string>
#include <string_view>

#include "foundation/File.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "shell/RoomfinchDlg.h"

namespace {

struct Region {
    const char* country;
    int region;
    bool keepsState;  // address search only
};

// Place search: the region by country.
constexpr Region kPlaceRegions[] = {
    {"Australia", 20, false},     {"USA", 14, false}, {"United States", 14, false}, {"North America", 14, false},
    {"Brazil", 21, false},        {"Europe", 13, false}, {"World", 15, false},
};

// Address search: the region by country, and whether the state is sent.
constexpr Region kAddressRegions[] = {
    {"United Kingdom", 11, false}, {"USA", 12, true},       {"United States", 12, true},
    {"Canada", 2, true},           {"France", 4, false},    {"Germany", 5, false},
    {"Italy", 6, false},           {"Spain", 9, false},     {"Austria", 0, false},
    {"Belgium", 1, false},         {"Denmark", 3, false},   {"Finland", 16, false},
    {"Finland (Helsinki)", 16, false}, {"Netherlands", 8, false}, {"Norway", 17, false},
    {"Sweden", 19, false},         {"Switzerland", 10, false}, {"Luxembourg", 7, false},
    {"Portugal", 18, false},       {"Australia", 22, false}, {"Brazil", 23, false},
    {"Greece", 24, false},         {"Greece (Athens)", 24, false},
};

template <std::size_t N>
const Region* FindRegion(const Region (&table)[N], std::string_view country) {
    for (const Region& r : table)
        if (rf::EqualsNoCase(country, r.country)) return &r;
    return nullptr;
}

void EmptyIfNotAvailable(std::string& text) {
    if (text == "n/a" || text == "-") text.clear();
}

void HiddenInput(std::string& page, const char* name, std::string_view value) {
    page += "<input type=\"hidden\" name=\"";
    page += name;
    page += "\" value=\"";
    rf::AppendEscapedHtml(page, value);
    page += "\">\r\n";
}

}  // namespace

bool CRoomfinchDlg::WriteMapPage(std::string street, std::string city, std::string state, std::string zip,
                                 std::string country, std::string place, bool background) {
    for (std::string* text : {&street, &city, &state, &zip, &country, &place}) EmptyIfNotAvailable(*text);

    std::string page = "<html>\r\n<body OnLoad=\"document.forms[0].submit()\">\r\n\r\n";
    page += "<form name=\"FindForm\" method=\"post\" action=\"";
    rf::AppendEscapedHtml(page, g_strMapSiteFormAction);
    page += "\">\r\n";
    HiddenInput(page, "__VIEWSTATE", g_strMapSiteViewState);

    std::string caption;
    int region = 0;
    if (!place.empty()) {
        const Region* r = FindRegion(kPlaceRegions, country);
        if (!r) return false;
        region = r->region;
        caption = "Map of " + place;
        const std::string number = rf::FormatInt(region);
        page += "<input type=\"hidden\" name=\"FndControl:SearchType\" value=\"Place\">\r\n";
        page += "<input type=\"hidden\" name=\"FndControl:ARegionSelect\" value=12>\r\n";
        // This field's name has an underscore where the address search's has a colon.
        page += "<input type=\"hidden\" name=\"FndControl_PRegionSelect\" value=" + number + ">\r\n";
        HiddenInput(page, "FndControl:PlaceText", place);
    } else {
        const Region* r = FindRegion(kAddressRegions, country);
        if (!r) return false;
        region = r->region;
        if (!r->keepsState) state.clear();
        caption = "Map of " + city;
        page += "<input type=\"hidden\" name=\"FndControl:SearchType\" value=\"Address\">\r\n";
        page += "<input type=\"hidden\" name=\"FndControl:ARegionSelect\" value=" + rf::FormatInt(region) + ">\r\n";
        page += "<input type=\"hidden\" name=\"FndControl:PRegionSelect\" value=\"14\">\r\n";
        HiddenInput(page, "FndControl:StreetText", street);
        HiddenInput(page, "FndControl:CityText", city);
        HiddenInput(page, "FndControl:StateText", state);
        HiddenInput(page, "FndControl:ZipText", zip);
    }
    const std::string number = rf::FormatInt(region);
    page += "<input name=\"FndControl:isRegionChange\" type=\"hidden\" value=\"0\">\r\n";
    page += "<input name=\"FndControl:resultOffSet\" type=\"hidden\" value=\"0\">\r\n";
    page += "<input name=\"FndControl:BkARegion\" type=\"hidden\" value=\"" + number + "\">\r\n";
    page += "<input name=\"FndControl:BkPRegion\" type=\"hidden\" value=\"" + number + "\">\r\n";
    page += "<input name=\"FndControl:hiddenSearchType\" type=\"hidden\">\r\n";
    page += "\r\n</body>\r\n</html>\r\n";

    // A page that cannot be written shows nothing; the search goes on as for a map that was shown.
    if (m_strTempFolder.empty()) return true;
    const std::string path = m_strTempFolder + "Map.html";
    CDiskFile file(path, CDiskFile::modeWrite, 0600);
    if (!file.IsOpen() || !file.Write(page) || !file.Close()) return true;
    ShowMapPage("file://" + path, caption, caption, !background);
    return true;
}
