// The main dialog's side of the Map and Book pages: showing a map or a booking on them, the Book
// page's room list, the map centre's reading at the end of each site, and the search start's map
// of the location.
#include <optional>

#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "maintenance/Geocoding.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/BookModel.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/MapModel.h"

void CRoomfinchDlg::ShowMapPage(const std::string& url, const std::string& caption, const std::string& tip,
                                bool activate) {
    if (!m_pView) return;
    // This has to be asked before CreateMapPage, since afterwards the page would count as
    // existing. The tab takes its caption only when the page is new; later captions reach just the
    // caption line, through ShowMap.
    const bool existed = m_pView->PageExists(rf::Page::Map);
    CreateMapPage();
    m_strMapTip = tip;
    RefreshTabTooltips();
    if (!existed && !caption.empty()) m_pView->SetPageCaption(rf::Page::Map, caption);
    if (activate) m_pView->ActivatePage(rf::Page::Map);
    // The page comes forward before its map is loaded. An empty url leaves the map shown as it is
    // and changes at most the caption line.
    if (m_pMapTab) m_pMapTab->ShowMap(url, caption);
}

void CRoomfinchDlg::ShowBookPage(const std::string& url, const std::string& caption, const std::string& tip,
                                 const std::string& bookingURL, const std::string& reservationString,
                                 const std::string& bookingURL2, const std::string& reservationString2, int userId,
                                 int bookingId, int rewardPoints) {
    if (!m_pView) return;
    // The page must exist before its caption is set and it is activated. Unlike the Map page, it
    // takes a new tab caption with each booking and always becomes the active page.
    CreateBookPage();
    m_strBookTip = tip;
    m_pView->SetPageCaption(rf::Page::Book, caption);
    RefreshTabTooltips();
    m_pView->ActivatePage(rf::Page::Book);
    if (m_pBookTab)
        m_pBookTab->SetBooking(url, caption, bookingURL, reservationString, bookingURL2, reservationString2, userId,
                               bookingId, rewardPoints);
}

void CRoomfinchDlg::FillBookPageRooms(const HotelResult* result) {
    if (m_pBookTab) m_pBookTab->FillRooms(result);
}

void CRoomfinchDlg::RefreshMapCentre() {
    if (m_pMapTab) m_pMapTab->ReadMapCentre();
}

// Picks the map by g_strMapSource. The first two sources only yield an address, which is shown at
// the end; the third writes a page of its own and returns early.
void CRoomfinchDlg::ShowLocationMap(const CNameValue& location) {
    if (location.GetInt("HaveMap") != 1 || !g_bMapEnabled) return;
    const std::string name = location.Get("Name"), state = location.Get("State"), country = location.Get("Country");
    const std::string caption = "Map of " + name;
    // Stays without a value when no map can be shown: for a source not listed here, when no Yahoo
    // path comes back, or when Google has no coordinates to work with.
    std::optional<std::string> url;
    if (rf::EqualsNoCase(g_strMapSource, "Yahoo")) {
        if (std::optional<std::string> path = rf::geo::YahooCentrePath(name, state, country))
            url = "http://" + rf::geo::YahooMapHost() + *path;
    } else if (rf::EqualsNoCase(g_strMapSource, "Google")) {
        const double longitude = location.GetDouble("Longitude"), latitude = location.GetDouble("Latitude");
        if (longitude != 0 || latitude != 0) {
            // The bold tag opened here is closed in each branch below. The popup reads "Las Vegas,
            // NV" for the USA, "Toronto, Ontario" with "Canada" on a second line for a country
            // with a state, and "Paris, France" when the state is empty or "n/a".
            std::string popup = "<b>" + rf::EscapeHtml(name) + ", ";
            if (country == "USA")
                popup += rf::EscapeHtml(state) + "</b>";
            else if (!state.empty() && state != "n/a")
                popup += rf::EscapeHtml(state) + "<br>" + rf::EscapeHtml(country) + "</b>";
            else
                popup += rf::EscapeHtml(country) + "</b>";
            url = rf::ServiceMapUrl(g_strShowMapURL, name, longitude, latitude, popup);
        }
    } else if (rf::EqualsNoCase(g_strMapSource, "MSN")) {
        // The map site's form page of the location's map place, behind the other pages; without
        // one the distances cannot be figured, so the distance filter is off.
        auto orLocation = [&](const char* key, const std::string& fallback) {
            // Only "n/a" falls back to the location's own value; an empty value is passed on as it
            // is.
            const std::string value = location.Get(key);
            return value == "n/a" ? fallback : value;
        };
        if (!WriteMapPage(std::string(), orLocation("MapCity", name), orLocation("MapState", state), std::string(),
                          orLocation("MapCountry", country), std::string(), true))
            m_dDistanceMax = 0;
        return;
    }
    // The last argument keeps the active page in front, so a map that loads at the start of a
    // search does not pull the user away.
    if (url) ShowMapPage(*url, caption, caption, false);
}
