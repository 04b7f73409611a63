/*
 * Drives the results page, which shows a written HTML document and a second copy of the search
 * criteria. Each address the page is about to load is first sorted by RouteResultsLink into a load
 * to allow, a command or a page for the Surf tab, and RunLinkAction then carries out the commands,
 * largely through the rates page. Changes the user makes here go on to the rates page through
 * m_pRatesTab, while the plain setters only update this page and its view, so the two pages do not
 * call each other in a circle. TakeDialogValues supplies the values that OnInitDialog builds the
 * lists from, so it belongs before it. The main dialog, the rates page and the view may each be
 * null and are checked before use.
 */
#include "shell/results/HotelResultsModel.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "foundation/FileUtil.h"
#include "foundation/Globals.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "results/DateDialog.h"
#include "results/ListModel.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/SmartSearchModel.h"

// ---- the link router ----

namespace rf {
namespace {

// Ties one command address to its action. A column of 0 or more is handed back as the action's
// value; -1 makes the router read a number after the text instead.
struct Keyword {
    std::string_view text;
    ResultsLinkAction::Kind kind;
    int column;  // the sort's column; -1: the link carries a hotel's id
};
// Tried from top to bottom, and the first text found wins. A new entry must not contain the text
// of an earlier one, or it would never be reached. Display.Spreadsheet has 0 rather than -1
// because no id follows it.
constexpr Keyword kKeywords[] = {
    {"roomfinch://Sort.Name", ResultsLinkAction::SortBy, grid::kName},
    {"roomfinch://Sort.Price", ResultsLinkAction::SortBy, grid::kBestTotal},
    {"roomfinch://Sort.Distance", ResultsLinkAction::SortBy, grid::kDistance},
    {"roomfinch://Sort.Rating", ResultsLinkAction::SortBy, grid::kRating},
    {"roomfinch://Display.Spreadsheet", ResultsLinkAction::ShowGrid, 0},
    {"roomfinch://Hotel.Map", ResultsLinkAction::HotelMap, -1},
    {"roomfinch://Hotel.Book", ResultsLinkAction::BookHotel, -1},
    {"roomfinch://Hotel.Reviews", ResultsLinkAction::HotelReviews, -1},
    {"roomfinch://Hotel.TravelBlogs", ResultsLinkAction::HotelTravelBlogs, -1},
    {"roomfinch://Hotel.Users", ResultsLinkAction::HotelUsers, -1},
};

// An address as two addresses of one document compare: percent-escapes decoded, a trailing "/"
// dropped (the browser adds one to a bare server).
std::string Normalized(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        // An escape needs two hex digits after the "%", so "%20" becomes a space while a cut-off
        // "%4" at the end is copied as it stands. The casts matter because isxdigit is undefined
        // for negative char values.
        if (url[i] == '%' && i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(url.substr(i + 1, 2)), nullptr, 16));
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            out += url[i];
        }
    }
    if (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

// An empty b matches nothing, so a document address that is not set lets no load through. Letter
// case is ignored.
bool SameDocument(std::string_view a, std::string_view b) { return !b.empty() && EqualsNoCase(Normalized(a), Normalized(b)); }

}  // namespace

ResultsLinkAction RouteResultsLink(std::string_view url, std::string_view resultsFileUrl, std::string_view firstPageUrl,
                                   bool redirectOfAllowedLoad, std::string_view shownDocument) {
    for (const Keyword& k : kKeywords) {
        const std::size_t at = url.find(k.text);
        if (at == std::string_view::npos) continue;
        if (k.column >= 0) return {k.kind, k.column};
        // The id as atoi reads it, held to int.
        const long long id = LeadingInt(url.substr(at + k.text.size()));
        // Clamping comes before the cast, so an id of 3000000000 becomes 2147483647 instead of
        // wrapping to a negative number.
        return {k.kind, static_cast<int>(std::clamp<long long>(id, INT_MIN, INT_MAX))};
    }
    // The written results file, the first page and the document already on show may load in place.
    if (SameDocument(url, resultsFileUrl) || SameDocument(url, firstPageUrl) || SameDocument(url, shownDocument))
        return {ResultsLinkAction::Allow, 0};
    // A redirect of a load let through goes ahead; a "roomfinch://" address never loads.
    if (redirectOfAllowedLoad && !StartsWithNoCase(url, "roomfinch:")) return {ResultsLinkAction::Allow, 0};
    // Also reached by a "roomfinch:" address that matches no keyword.
    return {ResultsLinkAction::ToSurfPage, 0};
}

}  // namespace rf

// ---- the page ----

HotelResultsModel::HotelResultsModel(CRoomfinchDlg* pMainDlg) : m_pMainDlg(pMainDlg) {}

void HotelResultsModel::Tell() {
    if (m_pView) m_pView->CriteriaChanged();
}

// Copies the main dialog's criteria into this page's fields only. The lists and date texts do not
// change until OnInitDialog runs.
void HotelResultsModel::TakeDialogValues() {
    if (!m_pMainDlg) return;
    m_nSelectedLocationID = m_pMainDlg->m_nLocationID;
    m_nAdultsIndex = m_pMainDlg->m_nAdultsIndex;
    m_nChildrenIndex = m_pMainDlg->m_nChildrenIndex;
    m_nBedsIndex = m_pMainDlg->m_nBedsIndex;
    m_stCheckInDate = m_pMainDlg->m_CheckIn;
    m_stCheckOutDate = m_pMainDlg->m_CheckOut;
}

// Fills the criteria from the stored fields, then loads the first page. SelectLocation already
// tells the view once, but the dates, party and places are set after it, so a second Tell is
// needed.
void HotelResultsModel::OnInitDialog(std::time_t now) {
    m_bLayoutPending = 0;
    SelectLocation(m_nSelectedLocationID);
    rf::criteria::StartStayTexts(m_stCheckInDate, m_stCheckOutDate, now, m_ctToday, m_strCheckIn, m_strCheckOut);
    rf::criteria::FillParty(m_Adults, m_Children, m_Beds, m_nAdultsIndex, m_nChildrenIndex, m_nBedsIndex);
    rf::criteria::ResetPointsOfInterest(m_PointsOfInterest, m_PointOfInterestItems);
    UpdateFilterButtons();
    Tell();
    // The page loads at once: no blank step, which its links' router would send to the Surf page.
    if (!g_strResultsFirstPageURL.empty()) Navigate(g_strResultsFirstPageURL);
}

// ---- what the side-by-side page sets ----

void HotelResultsModel::SelectLocation(int locationId) {
    // Without a main dialog there is no location list to fill from, yet the id is still kept.
    if (m_pMainDlg) rf::criteria::SelectLocation(m_Countries, m_States, m_Cities, m_pMainDlg->LocationList, locationId);
    m_nSelectedLocationID = locationId;
    Tell();
}

// Keeps the dates and their displayed texts in step; change them through here and not one by one.
void HotelResultsModel::SetDates(SYSTEMTIME checkIn, SYSTEMTIME checkOut) {
    m_stCheckInDate = checkIn;
    m_stCheckOutDate = checkOut;
    m_strCheckIn = rf::criteria::DateText(checkIn);
    m_strCheckOut = rf::criteria::DateText(checkOut);
    Tell();
}

// Called for a change made elsewhere, so it does not pass the index on. OnAdultsChange is the way
// for the user's own change.
void HotelResultsModel::SetAdults(int index) {
    m_nAdultsIndex = index;
    m_Adults.Select(index);
    Tell();
}
void HotelResultsModel::SetBeds(int index) {
    m_nBedsIndex = index;
    m_Beds.Select(index);
    Tell();
}
void HotelResultsModel::SetChildren(int index) {
    m_nChildrenIndex = index;
    m_Children.Select(index);
    Tell();
}
void HotelResultsModel::SelectPointOfInterest(int index) {
    m_PointsOfInterest.Select(index);
    Tell();
}

// ---- search start and end, filters ----

void HotelResultsModel::DisableCriteria() {
    // Only the enabled flags change, so the selections are still there when EnableCriteria turns
    // the controls on again.
    m_bSearchEnabled = m_bCalendarsEnabled = m_bWebsiteFilterEnabled = false;
    m_Adults.enabled = m_Children.enabled = m_Beds.enabled = false;
    m_Countries.enabled = m_States.enabled = m_Cities.enabled = false;
    Tell();
}

void HotelResultsModel::EnableCriteria() {
    m_bSearchEnabled = m_bCalendarsEnabled = m_bWebsiteFilterEnabled = true;
    m_Adults.enabled = m_Children.enabled = m_Beds.enabled = true;
    m_Countries.enabled = m_States.enabled = m_Cities.enabled = true;
    Tell();
}

void HotelResultsModel::UpdateFilterButtons() {
    // Cleared first, so that without a main dialog every button shows as off.
    m_bFilterOn.fill(false);
    if (m_pMainDlg) {
        m_bFilterOn = FilterButtonStates(*m_pMainDlg, m_dPriceMax, m_dDistanceMax);
        // This page always shows AMENITY, whatever the amenities-filter setting.
        const CNameValueList& amenities = m_pMainDlg->AmenityList;
        // Has to follow FilterButtonStates, whose result replaces the whole array and would
        // overwrite this entry. One selected amenity is enough to light the button.
        m_bFilterOn[kAmenityFilter] = std::any_of(amenities.begin(), amenities.end(),
                                                  [](const CNameValue* a) { return a->GetBool("Selected"); });
    }
    if (m_pView) m_pView->FilterButtonsChanged();
}

void HotelResultsModel::FillPointsOfInterest() {
    if (!m_pMainDlg) return;
    // Takes the main dialog's location, not the city picked on this page, which can differ from
    // it.
    rf::criteria::FillPointsOfInterest(m_PointsOfInterest, m_PointOfInterestItems, m_pMainDlg->PointOfInterestList,
                                       m_pMainDlg->m_nLocationID);
    Tell();
}

// ---- the user's changes ----

void HotelResultsModel::OnCountryChange(int index) {
    // States depend on the country, and cities on both, so the lists are refilled in that order
    // with the first entry selected each time. Filling the cities before a state is selected would
    // use the old choice.
    m_Countries.Select(index);
    if (m_pMainDlg) {
        rf::criteria::FillStates(m_States, m_Countries, m_pMainDlg->LocationList);
        m_States.Select(0);
        rf::criteria::FillCities(m_Cities, m_Countries, m_States, m_pMainDlg->LocationList);
        m_Cities.Select(0);
    }
    CityChanged();
}

// The country stays, so only the cities are refilled.
void HotelResultsModel::OnStateChange(int index) {
    m_States.Select(index);
    if (m_pMainDlg) {
        rf::criteria::FillCities(m_Cities, m_Countries, m_States, m_pMainDlg->LocationList);
        m_Cities.Select(0);
    }
    CityChanged();
}

void HotelResultsModel::OnCityChange(int index) {
    m_Cities.Select(index);
    CityChanged();
}

// Common end of the country, state and city changes. It reads the city list's selection, so that
// list must be filled and selected before the call. With no city selected, the stored location and
// the rates page keep their last one.
void HotelResultsModel::CityChanged() {
    if (!m_pMainDlg) return;
    CRoomfinchDlg& d = *m_pMainDlg;
    const CNameValue* city = m_Cities.SelectedData();
    // True means the amenity list was changed, which affects the filter buttons on every page and
    // not just this one.
    if (rf::criteria::ClearAmenitiesOfCity(city, d.AmenityList)) d.UpdateFilterButtonsOfPages();
    if (d.m_pSmartSearchTab) d.m_pSmartSearchTab->UpdateLocationCaption();
    if (city && d.m_pRatesTab) {
        m_nSelectedLocationID = city->GetInt("LocationID");
        d.m_pRatesTab->SelectLocation(m_nSelectedLocationID);
    }
    Tell();
}

// The index is read back from the list after Select, so this page and the rates page both store
// what the list really holds. The beds and children handlers work the same way.
void HotelResultsModel::OnAdultsChange(int index) {
    m_Adults.Select(index);
    m_nAdultsIndex = m_Adults.selected;
    if (m_pMainDlg && m_pMainDlg->m_pRatesTab) m_pMainDlg->m_pRatesTab->SetAdults(m_nAdultsIndex);
}
void HotelResultsModel::OnBedsChange(int index) {
    m_Beds.Select(index);
    m_nBedsIndex = m_Beds.selected;
    if (m_pMainDlg && m_pMainDlg->m_pRatesTab) m_pMainDlg->m_pRatesTab->SetBeds(m_nBedsIndex);
}
void HotelResultsModel::OnChildrenChange(int index) {
    m_Children.Select(index);
    m_nChildrenIndex = m_Children.selected;
    if (m_pMainDlg && m_pMainDlg->m_pRatesTab) m_pMainDlg->m_pRatesTab->SetChildren(m_nChildrenIndex);
}

// Index 0 is the entry that stands for no choice, so it and anything out of range are ignored.
void HotelResultsModel::OnPointOfInterest(int index) {
    if (index < 1 || index >= static_cast<int>(m_PointOfInterestItems.size()) || !m_pMainDlg) return;
    const std::optional<PointOfInterestItem>& place = m_PointOfInterestItems[static_cast<std::size_t>(index)];
    // An entry without a place cannot be chosen: the list goes back to entry 0 and the view is
    // told to show that.
    if (!place) {
        m_PointsOfInterest.Select(0);
        Tell();
        return;
    }
    m_PointsOfInterest.Select(index);
    // Both coordinates at 0 mean there is no position to show. The entry stays selected here, but
    // the rates page is not told.
    if (place->Longitude == 0 && place->Latitude == 0) return;
    rf::criteria::ShowPointOfInterest(*m_pMainDlg, *place);
    if (m_pMainDlg->m_pRatesTab) m_pMainDlg->m_pRatesTab->SelectPointOfInterest(index);
}

// Runs the date dialog and hands an accepted choice to both pages. m_bCalendarsOpen stays up for
// the whole run, so a date field that gets the focus meanwhile does not ask for a second dialog.
void HotelResultsModel::OnCalendars() {
    if (m_bCalendarsOpen || !m_pMainDlg) return;
    CRoomfinchDlg& d = *m_pMainDlg;
    m_bCalendarsOpen = 1;
    SelectDatesModel dates;
    rf::criteria::PrepareSelectDates(dates, d, m_Cities.SelectedData(), m_nSelectedLocationID, m_stCheckInDate,
                                     m_stCheckOutDate, m_strCheckIn, m_strCheckOut, {});
    // With no runner set, or when it returns false, the dates stay as they were. OnOK comes before
    // m_stArrival and m_stDeparture are read.
    if (m_fnRunSelectDates && m_fnRunSelectDates(dates)) {
        dates.OnOK();
        SetDates(dates.m_stArrival, dates.m_stDeparture);
        if (d.m_pRatesTab) d.m_pRatesTab->SetDates(dates.m_stArrival, dates.m_stDeparture);
    }
    // Reached on both outcomes; a flag left up would block the calendars from then on.
    m_bCalendarsOpen = 0;
    Tell();
}

// The focus is moved to the tab sheet first, even when no calendars follow. They are requested
// only while none are open and no site of a search is outstanding.
void HotelResultsModel::OnDateEditFocus() {
    if (!m_pMainDlg) return;
    m_pMainDlg->FocusTabSheet();
    if (!m_bCalendarsOpen && m_pMainDlg->m_nOutstandingSites <= 0 && m_pView) m_pView->PostCalendars();
}

void HotelResultsModel::OnSearch() {
    if (m_pMainDlg && m_pMainDlg->m_pRatesTab) m_pMainDlg->m_pRatesTab->StartSearch();
}

void HotelResultsModel::OnFilterButton(int which) {
    // The range check guards the index into kFilterCommands below.
    if (which < 0 || which >= kFilterButtonCount || !m_pMainDlg || !m_pMainDlg->m_pView) return;
    // The button is sent as a command message to the main window, so the filter itself is handled
    // there and not on this page.
    m_pMainDlg->m_pView->Target().Post(rf::WM_COMMAND, static_cast<std::uintptr_t>(rf::rates::kFilterCommands[which]),
                                       0);
}

void HotelResultsModel::OnSetActive() {
    m_bPageActive = 1;
    if (m_pMainDlg) m_pMainDlg->m_bResultsView = 1;
}

void HotelResultsModel::OnKillActive() { m_bPageActive = 0; }

// ---- the page's document ----

void HotelResultsModel::RewriteResultsPage() {
    if (m_pMainDlg && m_pMainDlg->m_pRatesTab) m_pMainDlg->m_pRatesTab->WriteResultsPage();
}

void HotelResultsModel::Navigate(const std::string& url) {
    if (m_pView) m_pView->Navigate(url);
}

void HotelResultsModel::Refresh() {
    if (m_pView) m_pView->Refresh();
}

std::string HotelResultsModel::ResultsFileUrl() const {
    return m_pMainDlg ? FileUrl(m_pMainDlg->ResultsPagePath()) : std::string();
}

// Prefers the address the view reports and falls back on the stored one when there is no view or
// it reports nothing.
std::string HotelResultsModel::ShownDocument() const {
    std::string shown = m_pView ? m_pView->ShownAddress() : std::string();
    return shown.empty() ? m_strShownDocument : shown;
}

// The flag is read for this address before an Allow raises it. While it is up, later addresses
// count as redirects of the allowed load and go ahead too, except "roomfinch:" ones.
rf::ResultsLinkAction HotelResultsModel::RouteNavigation(const std::string& url) {
    const rf::ResultsLinkAction action =
        rf::RouteResultsLink(url, ResultsFileUrl(), g_strResultsFirstPageURL, m_bAllowedLoadUnderway, ShownDocument());
    if (action.kind == rf::ResultsLinkAction::Allow) m_bAllowedLoadUnderway = true;
    return action;
}

// Returns false to let the load proceed and true when the address has been dealt with as an action
// instead.
bool HotelResultsModel::OnBeforeNavigate2(const std::string& url) {
    const rf::ResultsLinkAction action = RouteNavigation(url);
    if (action.kind == rf::ResultsLinkAction::Allow) return false;
    RunLinkAction(action, url);
    return true;
}

// Routes without the load flag or the shown document, since a new window is not a redirect of this
// page's load. An allowed address opens in this page instead.
void HotelResultsModel::OnNewWindow(const std::string& url) {
    const rf::ResultsLinkAction action = rf::RouteResultsLink(url, ResultsFileUrl(), g_strResultsFirstPageURL);
    if (action.kind == rf::ResultsLinkAction::Allow)
        Navigate(url);
    else
        RunLinkAction(action, url);
}

void HotelResultsModel::RunLinkAction(const rf::ResultsLinkAction& action, const std::string& url) {
    if (!m_pMainDlg) return;
    CRoomfinchDlg& d = *m_pMainDlg;
    HotelRatesModel* rates = d.m_pRatesTab;
    using K = rf::ResultsLinkAction;
    switch (action.kind) {
        // The callers deal with Allow themselves, so nothing is left to do.
        case K::Allow: break;
        case K::ToSurfPage: d.ShowInSurfTab(url); break;
        case K::ShowGrid:
            if (d.m_pView) d.m_pView->ActivatePage(rf::Page::Rates);
            break;
        case K::SortBy:
            if (rates) {
                // Following the same sort link twice reverses the order, as SortBy flips the
                // direction for a repeated column. The grid is refreshed separately because the
                // sort was started from this page.
                rates->SortBy(action.value);
                if (d.m_pView) d.m_pView->RefreshGrid();
            }
            break;
        case K::HotelMap:
            if (rates) rates->ShowHotelMap(action.value);
            break;
        case K::BookHotel:
            if (rates) rates->BookHotel(action.value, -1);
            break;
        case K::HotelReviews:
            if (rates) rates->ShowHotelReviews(action.value);
            break;
        case K::HotelTravelBlogs:
            if (rates) rates->ShowHotelTravelBlogs(action.value);
            break;
        case K::HotelUsers:
            if (rates) rates->ShowHotelUsers(action.value);
            break;
    }
}
