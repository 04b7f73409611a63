// The side-by-side page's actions on one hotel: the service's community pages, the hotel's map,
// the points of interest of the search's location, and booking through one site.
#include <string>

#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "maintenance/Geocoding.h"
#include "results/ResultTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"
#include "shell/results/Booking.h"
#include "shell/results/HotelRatesModel.h"

namespace {

constexpr char kNoPointsOfInterest[] = "No points of interest available";
constexpr char kPointsOfInterestHeader[] = "Hotels near points of interest...";

// Takes a copy because UrlEncode changes its argument in place; record fields can then be used
// directly inside a URL expression.
std::string Encoded(std::string text) {
    UrlEncode(text);
    return text;
}

// Written with six decimals, so 12.5 becomes "12.500000".
std::string Coordinate(double value) { return FormatServiceText("%lf", value); }

}  // namespace

namespace rf {

// The name and the popup are encoded here, so callers pass them unencoded. showMapUrl is used as
// it stands and must not have a query yet, since the "?" is added here.
std::string ServiceMapUrl(const std::string& showMapUrl, const std::string& name, double longitude, double latitude,
                          const std::string& popupHtml) {
    return showMapUrl + "?LocationName=" + Encoded(name) + "&LocationLongitude=" + Coordinate(longitude) +
           "&LocationLatitude=" + Coordinate(latitude) + "&PopupHTML=" + Encoded(popupHtml);
}

std::optional<std::string> StreetMapHotelUrl(const CNameValue& hotel) {
    std::optional<std::string> path = geo::YahooHotelPath(hotel.Get("Address"), hotel.Get("City"), hotel.Get("State"),
                                                          hotel.Get("Zip"), hotel.Get("Country"));
    // No path means no link; ShowHotelMap then leaves the map page alone.
    if (!path) return std::nullopt;
    return "http://" + geo::YahooMapHost() + *path;
}

std::optional<std::string> ServiceMapHotelUrl(const std::string& showMapUrl, const CNameValue& hotel) {
    const double longitude = hotel.GetDouble("Longitude"), latitude = hotel.GetDouble("Latitude");
    // Both coordinates at 0 count as no position; a hotel with just one of them at 0 still gets a
    // map.
    if (longitude == 0 && latitude == 0) return std::nullopt;
    const std::string country = hotel.Get("Country"), state = hotel.Get("State");
    // The fields are escaped for HTML here, and ServiceMapUrl then encodes the finished popup for
    // the query. Both steps are needed, in this order: the first keeps a '<' or '&' in a name from
    // becoming markup, the second keeps the markup from breaking the URL.
    std::string popup = "<b>" + EscapeHtml(hotel.Get("Name")) + "</b><br>" + EscapeHtml(hotel.Get("Address")) +
                        "<br>" + EscapeHtml(hotel.Get("City"));
    // The last line depends on the country and state: "Austin, TX 78701" for the USA, "Toronto, ON
    // M5V<br>Canada" elsewhere with a state, and "Paris 75001<br>France" when the state is empty
    // or "n/a".
    if (country == "USA")
        popup += ", " + EscapeHtml(state) + " " + EscapeHtml(hotel.Get("Zip"));
    else if (!state.empty() && state != "n/a")
        popup += ", " + EscapeHtml(state) + " " + EscapeHtml(hotel.Get("Zip")) + "<br>" + EscapeHtml(country);
    else
        popup += " " + EscapeHtml(hotel.Get("Zip")) + "<br>" + EscapeHtml(country);
    return ServiceMapUrl(showMapUrl, hotel.Get("Name"), longitude, latitude, popup);
}

std::string ServiceMapPlaceUrl(const std::string& showMapUrl, const std::string& name, double longitude,
                               double latitude) {
    return ServiceMapUrl(showMapUrl, name, longitude, latitude, "<b>" + EscapeHtml(name) + "</b>");
}

// Finds the first column whose leading rate has a positive total no higher than the hotel's lowest
// price. With a lowest price of 120 and totals 0, 135 and 120 it returns 2. The result 0 can also
// mean that no column matched, so the caller still has to check the slot's rate.
int CheapestBookingSlot(const HotelResult& result, int siteColumns) {
    for (int k = 0; k < siteColumns; ++k) {
        const SiteRate* head = result.Slot(k);
        if (head && head->dTotal > 0 && head->dTotal <= result.dLowestPrice) return k;
    }
    return 0;
}

}  // namespace rf

// ---- community pages ----

namespace {

void ShowCommunityPage(CRoomfinchDlg* dlg, const std::string& page, int hotelId) {
    if (!dlg) return;
    // An id that is not in HotelMap opens nothing.
    const CNameValue* hotel = dlg->HotelMap.FindByInt("HotelID", hotelId);
    if (!hotel) return;
    dlg->ShowInSurfTab(page + "?HotelID=" + rf::FormatInt(hotel->GetInt("HotelID")) +
                       "&UserID=" + rf::FormatInt(dlg->UserInfo.GetInt("UserID")));
}

}  // namespace

void HotelRatesModel::ShowHotelReviews(int hotelId) { ShowCommunityPage(m_pMainDlg, g_strHotelReviewURL, hotelId); }
void HotelRatesModel::ShowHotelTravelBlogs(int hotelId) {
    ShowCommunityPage(m_pMainDlg, g_strHotelTravelBlogsURL, hotelId);
}
void HotelRatesModel::ShowHotelUsers(int hotelId) { ShowCommunityPage(m_pMainDlg, g_strHotelUsersURL, hotelId); }

// ---- maps ----

void HotelRatesModel::ShowHotelMap(int hotelId) {
    if (!m_pMainDlg) return;
    const CNameValue* hotel = m_pMainDlg->HotelMap.FindByInt("HotelID", hotelId);
    if (!hotel) return;
    // All four address fields must be filled whichever map source is set, even for "Google", whose
    // link is placed by coordinates.
    for (const char* key : {"Address", "City", "State", "Zip"})
        if (hotel->Get(key).empty()) return;
    const std::string name = hotel->Get("Name");
    const std::string caption = "Map to " + name, tip = "See " + name + " on a map here";
    std::optional<std::string> url;
    if (rf::EqualsNoCase(g_strMapSource, "Yahoo"))
        url = rf::StreetMapHotelUrl(*hotel);
    else if (rf::EqualsNoCase(g_strMapSource, "Google"))
        url = rf::ServiceMapHotelUrl(g_strShowMapURL, *hotel);
    else if (rf::EqualsNoCase(g_strMapSource, "MSN")) {
        // The map site's form page, brought to the front.
        m_pMainDlg->WriteMapPage(hotel->Get("Address"), hotel->Get("City"), hotel->Get("State"), hotel->Get("Zip"),
                                 hotel->Get("Country"), std::string(), false);
        return;
    }
    // The URL is empty when the builder found no usable place and also when g_strMapSource is none
    // of the three names; in both cases the current map page stays.
    if (url) m_pMainDlg->ShowMapPage(*url, caption, tip, true);
}

// ---- points of interest ----

void HotelRatesModel::FillPointsOfInterest() {
    // Sorting is turned off before anything is added because row i of the list and entry i of
    // m_PointOfInterestItems must describe the same place; OnPointOfInterest uses one index for
    // both.
    m_PointsOfInterest.sorted = false;
    m_PointsOfInterest.Clear();
    m_PointOfInterestItems.clear();
    auto add = [this](std::string text, std::optional<PointOfInterestItem> item) {
        m_PointsOfInterest.Add(std::move(text));
        m_PointOfInterestItems.push_back(std::move(item));
    };
    if (m_pMainDlg) {
        for (const CNameValue* rec : m_pMainDlg->PointOfInterestList) {
            if (rec->GetInt("LocationID") != m_pMainDlg->m_nLocationID) continue;
            // The heading and the dashed line are added only at the first match, so the first
            // place is at index 2. Their entries hold no item, which is how OnPointOfInterest
            // tells them from places.
            if (m_PointsOfInterest.items.empty()) {
                add(kPointsOfInterestHeader, std::nullopt);
                add(std::string(64, '-'), std::nullopt);
            }
            PointOfInterestItem item;
            item.Name = rf::CutToField(rec->Get("Name"), 128);
            item.Address = rf::CutToField(rec->Get("Address"), 64);
            item.City = rf::CutToField(rec->Get("City"), 64);
            item.State = rf::CutToField(rec->Get("State"), 32);
            item.Zip = rf::CutToField(rec->Get("Zip"), 11);
            item.Country = rf::CutToField(rec->Get("Country"), 64);
            item.Place = rf::CutToField(rec->Get("Place"), 128);
            item.Longitude = rec->GetDouble("Longitude");
            item.Latitude = rec->GetDouble("Latitude");
            // The name is copied in a statement of its own: inside the call, the item could be
            // moved from before its name was read, as the order of arguments is not fixed.
            std::string text = item.Name;
            add(std::move(text), std::move(item));
        }
    }
    // Without a match this is the only row, at index 0, which OnPointOfInterest ignores.
    if (m_PointsOfInterest.items.empty()) add(kNoPointsOfInterest, std::nullopt);
    m_PointsOfInterest.enabled = true;
    m_PointsOfInterest.Select(0);
    TellCriteria();
}

void HotelRatesModel::OnPointOfInterest(int index) {
    if (index <= 0 || index >= static_cast<int>(m_PointOfInterestItems.size())) return;
    const std::optional<PointOfInterestItem>& place = m_PointOfInterestItems[static_cast<std::size_t>(index)];
    // Index 0 was turned away above, so this is the dashed line at index 1; the selection goes
    // back to the heading.
    if (!place) {
        m_PointsOfInterest.Select(0);
        TellCriteria();
        return;
    }
    m_PointsOfInterest.Select(index);
    // The sort changes to nearest first even for a place without coordinates, for which the next
    // check returns before the map or the distances are touched.
    m_List.m_nSortColumn = rf::grid::kDistance;
    m_List.m_bSortAscending = true;
    if ((place->Longitude == 0 && place->Latitude == 0) || !m_pMainDlg) return;
    const std::string caption = "Map to " + place->Name, tip = "See " + place->Name + " on a map here";
    g_bSkipMapCentreUpdate = 1;
    m_pMainDlg->ShowMapPage(rf::ServiceMapPlaceUrl(g_strShowMapURL, place->Name, place->Longitude, place->Latitude),
                            caption, tip, false);
    // UpdateHotelDistances takes no arguments, so the new reference point has to be in the dialog
    // before the call.
    m_pMainDlg->m_dRefLongitude = place->Longitude;
    m_pMainDlg->m_dRefLatitude = place->Latitude;
    m_pMainDlg->UpdateHotelDistances();
    // The results page's choice follows once that page exists.
}

// ---- booking ----

void HotelRatesModel::BookHotel(int hotelId, int slot) {
    if (!m_pMainDlg) return;
    CRoomfinchDlg& dlg = *m_pMainDlg;
    const CNameValue* hotel = dlg.HotelMap.FindByInt("HotelID", hotelId);
    const HotelResult* result = hotel ? dlg.ResultTable.Find(hotel->GetInt("HotelID")) : nullptr;
    if (!result) return;
    // A negative slot asks for the cheapest site. The column found may still have no rate, which
    // the next check catches.
    if (slot < 0) slot = rf::CheapestBookingSlot(*result, m_nSiteColumns);
    const SiteRate* rate = result->Slot(slot);
    // A booking text of ten characters or fewer counts as no offer: nothing is logged and no page
    // opens.
    if (!rate || rate->pszBooking.size() <= 10) return;
    // SlotSites is keyed by the column number as text, so slot 3 is looked up under "3".
    const int travelSiteId = dlg.SlotSites.GetInt(rf::FormatInt(slot));
    // The room list is filled only after the Book page has been given this booking.
    if (!rf::BookOffer(dlg, *hotel, *rate, travelSiteId)) return;
    dlg.FillBookPageRooms(result);
}

// ---- the selected hotel ----

namespace {

// Row data is the hotel id that AppendHotelRow stored. 0 stands for no selection, which the
// callers test for.
int SelectedHotelId(const ListModel& grid) {
    const int row = grid.SelectedRow();
    return row >= 0 && row < grid.RowCount() ? static_cast<int>(grid.ItemData(row)) : 0;
}

}  // namespace

void HotelRatesModel::ShowSelectedHotelReviews() {
    if (const int id = SelectedHotelId(m_List)) ShowHotelReviews(id);
}

void HotelRatesModel::ShowSelectedHotelMap() {
    if (const int id = SelectedHotelId(m_List)) ShowHotelMap(id);
}

void HotelRatesModel::BookSelectedHotel() {
    const int id = SelectedHotelId(m_List);
    // The detail row number is used directly as the site slot, so the detail rows have to stay in
    // slot order.
    const int slot = m_Details.SelectedRow();
    if (!id || slot < 0 || !m_pMainDlg || m_pMainDlg->UserInfo.IsEmpty()) return;
    BookHotel(id, slot);
}

void HotelRatesModel::OnGridClick(int pressedColumn) {
    // The action goes to the selected row, so the selection must already be on the clicked hotel;
    // other columns do nothing here.
    switch (pressedColumn) {
        case rf::grid::kBook: BookSelectedHotel(); break;
        case rf::grid::kMap: ShowSelectedHotelMap(); break;
        case rf::grid::kReviews: ShowSelectedHotelReviews(); break;
        default: break;
    }
}
