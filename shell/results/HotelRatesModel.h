// The logic of the side-by-side page (CHotelRatesTab) without its widgets: the search criteria
// (location choices, party, dates, watch list) and the Search command; the grid's model with the
// cell texts of each hotel row, its site columns, the refill through the filters and the sort; the
// detail list of the selected hotel; the filter buttons with the price caption and the per-site
// statistics. The page (results/ui) owns the model and draws it; the main dialog reaches it through
// m_pRatesTab. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextUtil.h"
#include "foundation/TimeValue.h"
#include "platform/SystemTime.h"
#include "results/ListModel.h"
#include "results/ResultFilters.h"

class CNameValue;
class CNameValueList;
class CRoomfinchDlg;
class HotelResultTable;
class SelectDatesModel;
struct HotelResult;

// A drop-down list of the criteria: texts with one location record each, sorted without regard
// to case when `sorted`, selection, enabled and shown.
struct ChoiceModel {
    struct Item {
        std::string text;
        CNameValue* data = nullptr;
    };
    std::vector<Item> items;
    int selected = -1;
    bool sorted = true;
    bool enabled = true;
    bool visible = true;

    // Inserts in order (appends when not sorted); the index.
    int Add(std::string text, CNameValue* data = nullptr);
    // Index of the item whose text equals text ignoring case; -1.
    int FindExact(std::string_view text) const;
    // Selects the first item whose text starts with text ignoring case; its index, or -1 (the
    // selection is then unchanged).
    int SelectString(std::string_view text);
    void Select(int index) { selected = index >= 0 && index < static_cast<int>(items.size()) ? index : -1; }
    void Clear() {
        items.clear();
        selected = -1;
    }
    const std::string& SelectedText() const;
    CNameValue* SelectedData() const;
};

// What a queued search of the search automation sets on the page before it searches.
struct QueuedSearch {
    int LocationID = 0;
    int nAdvanceDays = 0;  // check-in = today + days
    int nNights = 1;
    int nAdults = 1;
    std::uint8_t bAAA = 0, bSenior = 0, bAmex = 0, bCorporate = 0;
    std::uint8_t bFullSearch = 0;  // 0: a quick search
};

// The seven filter buttons, left to right.
enum FilterButton : int { kPriceFilter, kRatingFilter, kHotelFilter, kNameFilter, kWebsiteFilter, kDistanceFilter,
                          kAmenityFilter, kFilterButtonCount };
namespace rf::rates {
// Control ids of the page (template 131).
constexpr int kFilterButtonIds[kFilterButtonCount] = {1025, 1026, 1027, 1028, 1029, 1030, 1247};
// The main dialog's command each button posts, and the name prefix of its faces ("PRICE" ->
// "PRICE_ONU" ... "PRICE_OFFX").
constexpr int kFilterCommands[kFilterButtonCount] = {32773, 32822, 32772, 32825, 32827, 32829, 32836};
extern const char* const kFilterFaces[kFilterButtonCount];
// The drawn caption of a filter button's face: "PRICE ON", "PRICE OFF" ...
std::string FilterFaceText(int which, bool on);
// Grid column captions and tips of the fixed columns, and the detail list's columns.
constexpr int kFixedColumns = 9;
}  // namespace rf::rates

// A place of a points-of-interest choice, each text cut to its field.
struct PointOfInterestItem {
    std::string Name, Address, City, State, Zip, Country, Place;
    double Longitude = 0, Latitude = 0;
};

// The criteria rules the side-by-side page and the HTML results page share: the location choices
// filled from the location list, the date texts, the party choices, the amenity check of a city and
// the points-of-interest choice.
namespace rf::criteria {
// "%d/%d/%d": month/day/year without leading zeros; the parse of such a text at 12:00 (false, and
// out unchanged, when it does not parse).
std::string DateText(const SYSTEMTIME& date);
bool ParseDateText(const std::string& text, SYSTEMTIME* out);
// Countries once each ("USA" shown as "United States"; filled only while empty), the states of the
// selected country, the cities of the selected country and state (a name cut at its first comma);
// each item's data the first location record of its text.
void FillCountries(ChoiceModel& countries, const CNameValueList& locations);
void FillStates(ChoiceModel& states, const ChoiceModel& countries, const CNameValueList& locations);
void FillCities(ChoiceModel& cities, const ChoiceModel& countries, const ChoiceModel& states,
                const CNameValueList& locations);
// Fills the three choices and selects the location's country, state and city (by prefix, without
// regard to case), else the first of each.
void SelectLocation(ChoiceModel& countries, ChoiceModel& states, ChoiceModel& cities, const CNameValueList& locations,
                    int locationId);
// The stay of a page's start: the check-in not before today, the check-out after the check-in.
void StartStayTexts(const SYSTEMTIME& checkIn, const SYSTEMTIME& checkOut, std::time_t now, std::time_t& today,
                    std::string& checkInText, std::string& checkOutText);
// Adults "1" to "4", children "0" to "4", beds "1" and "2", each selecting its index.
void FillParty(ChoiceModel& adults, ChoiceModel& children, ChoiceModel& beds, int adultsIndex, int childrenIndex,
               int bedsIndex);
// The Select Dates dialog's model of a page, ready to run: the events of the city (whose LocationID
// becomes locationId; "this city" without one), the dates of the two texts (the stored dates when
// a text does not parse), and the Flexible Search page's follower when given.
void PrepareSelectDates(SelectDatesModel& dates, CRoomfinchDlg& dlg, const CNameValue* city, int& locationId,
                        const SYSTEMTIME& checkIn, const SYSTEMTIME& checkOut, const std::string& checkInText,
                        const std::string& checkOutText, std::function<void(CTime, CTime)> flexibleDates);
// A city whose record has "HaveAmenities" 0 clears every amenity's "Selected"; true when it did.
bool ClearAmenitiesOfCity(const CNameValue* city, CNameValueList& amenities);
// The choice of the places of a location: a header and a divider before the first place, "No
// points of interest available" without any; enabled, its first item selected. items[i] is the
// place of item i (none for the header, the divider and the "none" item).
void FillPointsOfInterest(ChoiceModel& choice, std::vector<std::optional<PointOfInterestItem>>& items,
                          const CNameValueList& places, int locationId);
// The choice before a search: its header alone, selected, and disabled.
void ResetPointsOfInterest(ChoiceModel& choice, std::vector<std::optional<PointOfInterestItem>>& items);
// A chosen place: its map loads behind on the Map page, and it becomes the reference point of the
// distances. Nothing for a place at longitude and latitude 0.
void ShowPointOfInterest(CRoomfinchDlg& dlg, const PointOfInterestItem& place);
}  // namespace rf::criteria

// What the page tells its window when the model changed outside the two lists.
class HotelRatesObserver {
public:
    virtual ~HotelRatesObserver() = default;
    // Choices, party, date texts, watch box, enabled states.
    virtual void CriteriaChanged() {}
    // Faces of the filter buttons and the price caption.
    virtual void FilterButtonsChanged() {}
    // The detail group's caption.
    virtual void DetailsCaptionChanged() {}
};

class HotelRatesModel {
public:
    explicit HotelRatesModel(CRoomfinchDlg* pMainDlg);

    CRoomfinchDlg* m_pMainDlg;
    ListModel m_List;  // the grid: row item data = HotelID of the row's result

    std::uint8_t m_bAllCities = 1;  // always 1
    int m_nNights = 0;              // nights of the search (the grid's night count)
    int m_nSiteColumns = 0;         // site slots of every result of the search

    // The page's copies of the price and distance filter (set by the search start and the filter
    // commands from the main dialog's ResultFilters).
    double m_dPriceMax = 0;
    double m_dPriceMin = 0;
    std::uint8_t m_bHideOutOfRange = 0;
    double m_dDistanceMax = 0;

    // The price prefix of the user's currency.
    std::string CurrencySymbol() const;
    // CurrencySymbol + "%.2lf" of a price above 0; empty otherwise.
    std::string PriceText(double price) const;
    // The same text made in `buffer` (for cells that may already hold it).
    using PriceBuffer = char[rf::kFixedTextRoom + 8];
    std::string_view PriceText(double price, PriceBuffer& buffer) const;
    // The rating cell's text of a star rating: "%d", or "n/a" for 0.
    static std::string_view RatingText(int stars, PriceBuffer& buffer);

    // Appends the row of a shown hotel with every cell text; returns its index.
    int AppendHotelRow(const HotelResult& result);
    // Writes the texts of a row from its result (rating, distance, best total, savings, sites).
    void SetHotelRowTexts(int row, const HotelResult& result);

    // Empties the grid and refills it from the result table through the filters: the main
    // dialog's rating, name and amenity filters and this page's price and distance copies, with
    // the watch list when watchList is set (else each hotel's "UseHotel"). When both rates are
    // above 0 the prices are first re-priced by oldRate / newRate. Then the grid is sorted and the
    // hotel selected before is selected again.
    void FillHotelList(bool watchList, const CNameValueList* watchHotels, double newRate, double oldRate);

    // Sorts the grid with CompareResults under its sort column and direction.
    void SortGrid();
    // Brings the selected row into view; returns it, or -1 when none is selected.
    int EnsureSelectionVisible();

    // ==== criteria and the Search command (shell/results/HotelRatesModelCriteria.cpp) ====
    int m_nAdultsIndex = -1;  // adults = index + 1
    int m_nBedsIndex = -1;    // beds = index + 1
    int m_nChildrenIndex = -1;
    int m_bUseWatchList = 0;
    std::string m_strCheckIn, m_strCheckOut;      // "%d/%d/%d" month/day/year
    SYSTEMTIME m_stCheckInDate{}, m_stCheckOutDate{};
    int m_nSelectedLocationID = 0;
    std::time_t m_ctToday = 0;                    // today at 12:00, from OnInitDialog
    int m_bAAARate = 0, m_bSeniorRate = 0, m_bAmexRate = 0, m_bCorporateRate = 0;
    std::uint8_t m_bCalendarsOpen = 0;
    std::uint8_t m_bNotInitialized = 1;           // until OnInitDialog
    ChoiceModel m_Countries, m_States, m_Cities, m_Adults, m_Children, m_Beds;
    ChoiceModel m_PointsOfInterest;
    // Enabled and shown states of the other criteria controls.
    bool m_bSearchEnabled = true, m_bCalendarsEnabled = true, m_bWatchBoxEnabled = true, m_bWatchBoxVisible = true;
    bool m_bWebsiteFilterEnabled = true;
    // Runs the Select Dates dialog modally over the model; true for OK. Set by the page's window;
    // without it the dialog cannot open.
    std::function<bool(SelectDatesModel&)> m_fnRunSelectDates;
    // Receives the dates when they change (the Flexible Search page sets it while it exists).
    std::function<void(const SYSTEMTIME& from, const SYSTEMTIME& to)> m_fnFlexibleSearchDates;

    // The page is made: takes the main dialog's saved location, party and dates.
    void TakeDialogValues();
    // The page's values that the settings file keeps go back to the main dialog (dates, party,
    // location, sort, column widths).
    void StoreSettingsValues();
    // Initialisation: the grid's and the detail list's fixed columns, the location, dates, party,
    // watch list, the points-of-interest choice and the filter buttons.
    void OnInitDialog(std::time_t now);
    void SelectLocation(int locationId);
    void FillCountries();
    void FillStates();
    void FillCities();
    void OnCountryChange(int index);
    void OnStateChange(int index);
    void OnCityChange(int index);
    void CheckCityAmenities();
    void DisableLocationCombos();
    void EnableLocationCombos();
    void OnWatchList(bool checked);
    void OnAdultsChange(int index);
    void OnBedsChange(int index);
    void OnChildrenChange(int index);
    void SetAdults(int index);
    void SetBeds(int index);
    void SetChildren(int index);
    // The dates of the two texts (at 12:00: year, month, day; other fields 0); false, and out
    // unchanged, when the text does not parse.
    bool GetCheckInDate(SYSTEMTIME* out) const;
    bool GetCheckOutDate(SYSTEMTIME* out) const;
    void SetDates(SYSTEMTIME checkIn, SYSTEMTIME checkOut);
    void DisableCriteria();
    void EnableCriteria();
    void EnableAllCriteria();
    // A date text got the focus: true when the page is to post its Calendars command.
    bool OnDateEditFocus() const;
    void OnCalendars();
    void OnSearch();
    // The Search command after g_bEstimateTotals: false when it did not start (long stay declined).
    bool StartSearch();
    bool StartQueuedSearch(const QueuedSearch& item);
    void SendDatesToFlexibleSearch();
    // The map start-up: while it runs the Search button shows its "Initializing" faces and is
    // disabled; at its end it shows its own faces again and is enabled.
    std::uint8_t m_bSearchInitializing = 0;
    void ShowSearchInitializing(bool initializing);

    // ==== grid columns, detail list and sorting (shell/results/HotelRatesModelGrid.cpp) ====
    ListModel m_Details;                 // the detail list: row k = site slot k
    std::string m_strDetailsCaption = "Detailed Information";  // the template's caption until a search
    std::uint8_t m_bNavigateResultsPage = 0;
    void BuildSiteColumns(int locationId, const SYSTEMTIME* checkIn, const SYSTEMTIME* checkOut);
    void SaveColumnWidths();
    // The grid's selection changed (the page's window calls it; so does every change the model
    // makes itself).
    void ShowHotelDetails();
    void SortBy(int column);
    // Selects a grid row (-1: none) and shows its details.
    void SelectGridRow(int row);

    // ==== filter buttons, price caption, site statistics (results/SiteStatistics.cpp) ====
    std::array<bool, kFilterButtonCount> m_bFilterOn{};
    std::string m_strPriceCaption;
    void UpdateFilterButtons();
    std::string SiteStatistics() const;

    // ==== per-hotel actions: community pages, maps, points of interest, booking
    // (shell/results/HotelActions.cpp) ====
    // The service's reviews, travel blogs and users pages of the hotel in the Surf the Web page.
    void ShowHotelReviews(int hotelId);
    void ShowHotelTravelBlogs(int hotelId);
    void ShowHotelUsers(int hotelId);
    // The hotel on the Map page by the login's map source; nothing without its address (or, for
    // the service's map, its coordinates).
    void ShowHotelMap(int hotelId);
    // Books the hotel through the offer of a site slot (-1: the cheapest site's): booking log, Book
    // page and its room list.
    void BookHotel(int hotelId, int slot);
    // The same for the selected grid row (and, for a booking, the selected detail row's slot).
    void ShowSelectedHotelReviews();
    void ShowSelectedHotelMap();
    void BookSelectedHotel();
    // A click of the grid whose button-cell press the grid has cancelled: the column it gave
    // (Book, Map, Reviews; -1 and any other column: nothing).
    void OnGridClick(int pressedColumn);
    // The points-of-interest choice: refilled with the places of the search's location; a chosen
    // place becomes the reference point of the distances (its map loads behind).
    void FillPointsOfInterest();
    void OnPointOfInterest(int index);
    // Selects an item of the choice without acting on it (the results page's choice chose it).
    void SelectPointOfInterest(int index);
    using PointOfInterestItem = ::PointOfInterestItem;
    // Beside m_PointsOfInterest: item i's place (none for the header, separator and "none" items).
    std::vector<std::optional<PointOfInterestItem>> m_PointOfInterestItems;
    // URL bookings through the Staybadger site in this run.
    int m_nStaybadgerBookings = 0;

    // ==== the HTML results page (shell/results/ResultsPageWriter.cpp) ====
    // Writes the grid's rows into the service's templates as "%sRoomfinchResults%d.html" and has
    // the results page show it: the first write after BuildSiteColumns navigates, later writes
    // refresh. Nothing without a results page, a location name or a file that opens.
    void WriteResultsPage();

    void SetObserver(HotelRatesObserver* observer) { m_pObserver = observer; }

private:
    void CityChanged();
    void TellCriteria();
    void ClearDetailRows();
    HotelRatesObserver* m_pObserver = nullptr;
};

// The statistics text of the result log: "Travelsites=%d" and per slot "&T%d=%d&H%d=%d&C%d=%d"
// (slot number from 1, TravelSiteID, hotels priced, hotels where the site is the cheapest).
std::string SiteStatisticsText(const HotelResultTable& table, int siteColumns, const CNameValue& slotSites);

// The on and off states of the filter buttons by the main dialog's filters, with the price and
// distance limits of a page (PRICE and DISTANCE are on while their limit is above 0).
std::array<bool, kFilterButtonCount> FilterButtonStates(const CRoomfinchDlg& dlg, double priceMax, double distanceMax);
// The user's "CurrencyCode", or "USD" when it is empty.
std::string CurrencyCodeOrUsd(const CNameValue& userInfo);
// The nine fixed columns of the side-by-side grid (captions, alignments, tooltips), with the
// widths of the main dialog's column widths 0 to 8 (50 each without a main dialog).
void InsertFixedGridColumns(ListModel& list, const CRoomfinchDlg* dlg);

// The shown test for one result of the main dialog, its hotel record and a set of filters (the
// main dialog's, or a page's copy of them).
bool IsHotelShown(const CRoomfinchDlg& dlg, const HotelResult& result, const CNameValue& hotel,
                  const ResultFilters& filters, bool watchList, const CNameValueList* watchHotels);

namespace rf {
// The addresses of a hotel's map for each map source: the street-map site's address search
// ("Yahoo"; nothing for a country it does not know) and the service's map page ("Google";
// nothing when both coordinates are 0). Every value is percent-encoded, and the popup's texts are
// HTML-escaped.
std::optional<std::string> StreetMapHotelUrl(const CNameValue& hotel);
std::optional<std::string> ServiceMapHotelUrl(const std::string& showMapUrl, const CNameValue& hotel);
// The service's map page of a point with its name and a popup (HTML whose texts the caller has
// escaped).
std::string ServiceMapUrl(const std::string& showMapUrl, const std::string& name, double longitude, double latitude,
                          const std::string& popupHtml);
// The service's map page of a place with its name in the popup.
std::string ServiceMapPlaceUrl(const std::string& showMapUrl, const std::string& name, double longitude,
                               double latitude);
// The first slot below siteColumns whose head offer has a total above 0 and not above the lowest
// total; 0 when there is none.
int CheapestBookingSlot(const HotelResult& result, int siteColumns);
}  // namespace rf
