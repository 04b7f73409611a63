// The main dialog's filter commands: each runs its dialog over the current filters and then does
// what follows OK and Cancel for that filter (values back, the grid refilled, the pages' filter
// buttons), in the order the table below gives.
#include <string>

#include "foundation/NameValue.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "results/FilterDialogs.h"
#include "shell/CommandTable.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/HotelResultsModel.h"
#include "shell/results/SmartSearchModel.h"

namespace {

// The rf::RunDialog result that counts as OK. The commands return at once on a negative result, so
// then neither the grid nor the buttons are touched; any other value counts as Cancel.
constexpr int kIdOk = 1;

// What follows a filter dialog: on OK only, or on any end, for the refill and for the buttons.
enum class After { Never, OnOk, Always };
// Written by the commands as {refill, buttons, buttonsFirst}. {OnOk, Always, false} refills the
// grid after OK alone, but updates the buttons after Cancel too.
struct AfterDialog {
    After refill;
    After buttons;
    bool buttonsFirst;  // the buttons before the refill (Distance)
};

// The two button lines test opposite values of buttonsFirst, so the buttons are updated at most
// once, on one side of the refill. With {OnOk, Always, false} and Cancel, runs(OnOk) is false and
// runs(Always) is true: no refill, one button update.
void FinishFilter(CRoomfinchDlg& d, bool ok, AfterDialog steps) {
    auto runs = [ok](After a) { return a == After::Always || (a == After::OnOk && ok); };
    if (steps.buttonsFirst && runs(steps.buttons)) d.UpdateFilterButtonsOfPages();
    if (runs(steps.refill)) d.RefillHotelList();
    if (!steps.buttonsFirst && runs(steps.buttons)) d.UpdateFilterButtonsOfPages();
}

// The LocationID of the city chosen on the side-by-side page (the main dialog's location without
// the page).
int SelectedCityLocation(const CRoomfinchDlg& d) {
    if (const HotelRatesModel* page = d.m_pRatesTab) {
        // A page with no city selected answers with its own m_nSelectedLocationID; the dialog's
        // m_nLocationID counts only when there is no page.
        if (const CNameValue* city = page->m_Cities.SelectedData()) return city->GetInt("LocationID");
        return page->m_nSelectedLocationID;
    }
    return d.m_nLocationID;
}

}  // namespace

// Each of the three pages may be absent, so each is tested by itself.
void CRoomfinchDlg::UpdateFilterButtonsOfPages() {
    if (m_pRatesTab) m_pRatesTab->UpdateFilterButtons();
    if (m_pSmartSearchTab) m_pSmartSearchTab->UpdateFilterButtons();
    if (m_pResultsTab) m_pResultsTab->UpdateFilterButtons();
}

// Does nothing without the side-by-side page. Commands that copy values back from their model do
// so before FinishFilter brings them here.
void CRoomfinchDlg::RefillHotelList() {
    if (m_pRatesTab) m_pRatesTab->FillHotelList(m_bWatchList != 0, &HotelierHotelList, 0, 0);
}

// The dialog edits copies held by the model, so Cancel leaves the range of the main dialog and of
// the pages as it was.
void CRoomfinchDlg::OnPriceFilter() {
    rf::PriceFilterModel model;
    model.m_dMinPrice = m_dPriceMin;
    model.m_dMaxPrice = m_dPriceMax;
    model.m_bHideOutside = m_bHideOutOfRange;
    const int result = rf::RunDialog(model);
    if (result < 0) return;
    const bool ok = result == kIdOk;
    // The range is kept in several places: here, on the side-by-side page, in its two lists and on
    // the results page. All of them are written before FinishFilter refills the grid, so old and
    // new limits are not mixed; a new holder of the range has to be added here too.
    if (ok) {
        m_dPriceMax = model.m_dMaxPrice;
        m_dPriceMin = model.m_dMinPrice;
        m_bHideOutOfRange = model.m_bHideOutside ? 1 : 0;
        if (HotelRatesModel* page = m_pRatesTab) {
            page->m_dPriceMax = m_dPriceMax;
            page->m_dPriceMin = m_dPriceMin;
            page->m_bHideOutOfRange = m_bHideOutOfRange;
            // Prices outside the range are greyed in the grid and the detail list.
            page->m_List.m_dRangeMax = page->m_Details.m_dRangeMax = m_dPriceMax;
            page->m_List.m_dRangeMin = page->m_Details.m_dRangeMin = m_dPriceMin;
        }
        if (HotelResultsModel* results = m_pResultsTab) {
            results->m_dPriceMax = m_dPriceMax;
            results->m_dPriceMin = m_dPriceMin;
            results->m_bHideOutOfRange = m_bHideOutOfRange;
        }
    }
    FinishFilter(*this, ok, {After::OnOk, After::Always, false});
}

// Index n of m_bStar stands for n + 1 stars, so m_bStar[0] goes with m_bShowStars1. The order of
// the initialiser and of the copies back must agree. Unlike the price range, these flags are kept
// on the main dialog alone and not copied to the pages.
void CRoomfinchDlg::OnRatingFilter() {
    rf::RatingFilterModel model;
    model.m_bStar = {m_bShowStars1, m_bShowStars2, m_bShowStars3, m_bShowStars4, m_bShowStars5};
    model.m_bNoRating = m_bShowUnrated;
    const int result = rf::RunDialog(model);
    if (result < 0) return;
    const bool ok = result == kIdOk;
    if (ok) {
        m_bShowStars1 = model.m_bStar[0] ? 1 : 0;
        m_bShowStars2 = model.m_bStar[1] ? 1 : 0;
        m_bShowStars3 = model.m_bStar[2] ? 1 : 0;
        m_bShowStars4 = model.m_bStar[3] ? 1 : 0;
        m_bShowStars5 = model.m_bStar[4] ? 1 : 0;
        m_bShowUnrated = model.m_bNoRating ? 1 : 0;
    }
    FinishFilter(*this, ok, {After::OnOk, After::Always, false});
}

void CRoomfinchDlg::OnNameFilter() {
    rf::NameFilterModel model;
    model.m_strKeyword = m_strNameKeywords;
    const int result = rf::RunDialog(model);
    if (result < 0) return;
    const bool ok = result == kIdOk;
    if (ok) m_strNameKeywords = model.m_strKeyword;
    FinishFilter(*this, ok, {After::OnOk, After::Always, false});
}

// The model gets the current distance before OnInitDialog is called on it, and both happen before
// the dialog runs.
void CRoomfinchDlg::OnDistanceFilter() {
    rf::DistanceFilterModel model;
    model.m_dDistance = m_dDistanceMax;
    model.OnInitDialog();
    const int result = rf::RunDialog(model);
    if (result < 0) return;
    const bool ok = result == kIdOk;
    if (ok) {
        m_dDistanceMax = model.m_dDistance;
        if (m_pRatesTab) m_pRatesTab->m_dDistanceMax = m_dDistanceMax;
        if (m_pResultsTab) m_pResultsTab->m_dDistanceMax = m_dDistanceMax;
    }
    // Cancel brings neither step here, and after OK the buttons are updated ahead of the refill.
    FinishFilter(*this, ok, {After::OnOk, After::OnOk, true});
}

// The model gets pointers to the amenity list, the locations and m_nAmenityMode instead of copies,
// so it can change them in place. That is why nothing is copied back here, and the refill runs
// after Cancel as well.
void CRoomfinchDlg::OnAmenitiesFilter() {
    rf::AmenitiesFilterModel model;
    model.m_pAmenities = &AmenityList;
    model.m_pLocations = &LocationList;
    model.m_nLocationID = SelectedCityLocation(*this);
    model.m_pAmenityMode = &m_nAmenityMode;
    model.m_nAmenityMode = m_nAmenityMode;
    model.OnInitDialog();
    const int result = rf::RunDialog(model);
    if (result < 0) return;
    FinishFilter(*this, result == kIdOk, {After::Always, After::Always, false});
}

void CRoomfinchDlg::OnHotelFilter() {
    rf::HotelFilterModel model;
    model.m_pHotelMap = &HotelMap;
    model.m_pLocations = &LocationList;
    model.m_nLocationID = SelectedCityLocation(*this);
    // Tested before the refresh, which may call the service and replace hotels: without a runner
    // there is no dialog to prepare them for.
    if (!rf::DialogRunnerOf<rf::HotelFilterModel>()) return;
    // Has to come before OnInitDialog, because the model points at HotelMap and a refresh may
    // delete and reload the hotels of this very location.
    RefreshLocationForHotelFilter(model.m_nLocationID);
    model.OnInitDialog();
    const int result = rf::RunDialog(model);
    if (result < 0) return;
    FinishFilter(*this, result == kIdOk, {After::Always, After::Always, false});
}

void CRoomfinchDlg::OnWebsiteFilter() {
    // The filter is not offered while sites of a search are still outstanding.
    if (m_nOutstandingSites > 0) return;
    rf::WebsiteFilterModel model;
    model.m_pTravelSites = &TravelSites;
    model.OnInitDialog();
    const int result = rf::RunDialog(model);
    if (result < 0) return;
    // OK updates the buttons without refilling the grid; Cancel does nothing more.
    FinishFilter(*this, result == kIdOk, {After::Never, After::OnOk, false});
}

// Downloads a location again when the service has a newer version or the location is marked
// NeedsUpdating. With version 3 stored, an answer of 4 leads to a download and an answer of 3 does
// not.
void CRoomfinchDlg::RefreshLocationForHotelFilter(int locationId) {
    // Site threads read the hotel map and the alias lookup that a download rebuilds.
    if (m_nOutstandingSites > 0) return;
    CNameValue* location = LocationList.FindByInt("LocationID", locationId);
    if (!location) return;
    if (m_pView) m_pView->BeginWaitCursor();
    const bool needsUpdating = location->GetBool("NeedsUpdating");
    // Starts as the stored version, so a failed version call leaves both sides of the comparison
    // below equal and nothing is downloaded.
    double serverVersion = location->GetDouble("Version");
    // A marked location is downloaded whatever its version, so the version call is spared and the
    // stored number is passed on with the reply.
    if (!needsUpdating) {
        std::string reply;
        const std::string path =
            ServiceScriptPath(FormatServiceText("RF_GetLocationVersion.asp?LocationID=%d", locationId));
        if (ServiceCall(path, &reply) == 0) serverVersion = rf::LeadingDouble(GetReplyValue("LocationVersion", reply));
    }
    if (location->GetDouble("Version") < serverVersion || needsUpdating) {
        std::string reply;
        const std::string path = ServiceScriptPath(FormatServiceText("RF_GetLocation.asp?LocationID=%d", locationId));
        // A reply without the hotel table (an error page) changes nothing.
        if (ServiceCall(path, &reply) == 0) ApplyLocationBody(locationId, serverVersion, reply);
    }
    if (m_pView) m_pView->EndWaitCursor();
}

// The handlers capture nothing; each receives the dialog as its argument when the command runs.
void CRoomfinchDlg::RegisterFilterHandlers(rf::CommandTable& table) {
    table.SetCommandHandler(rf::ID_PRICE_FILTER, [](CRoomfinchDlg& d) { d.OnPriceFilter(); });
    table.SetCommandHandler(rf::ID_RATING_FILTER, [](CRoomfinchDlg& d) { d.OnRatingFilter(); });
    table.SetCommandHandler(rf::ID_NAME_FILTER, [](CRoomfinchDlg& d) { d.OnNameFilter(); });
    table.SetCommandHandler(rf::ID_DISTANCE_FILTER, [](CRoomfinchDlg& d) { d.OnDistanceFilter(); });
    table.SetCommandHandler(rf::ID_AMENITIES_FILTER, [](CRoomfinchDlg& d) { d.OnAmenitiesFilter(); });
    table.SetCommandHandler(rf::ID_HOTEL_FILTER, [](CRoomfinchDlg& d) { d.OnHotelFilter(); });
    table.SetCommandHandler(rf::ID_WEBSITE_FILTER, [](CRoomfinchDlg& d) { d.OnWebsiteFilter(); });
}
