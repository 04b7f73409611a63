// The side-by-side page's search criteria and its Search command.
#include <algorithm>
#include <optional>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "results/DateDialog.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/HotelResultsModel.h"
#include "shell/results/SmartSearchModel.h"
#include "search/SearchRun.h"
#include "foundation/Globals.h"
#include "shell/RoomfinchDlg.h"

namespace {

// SelectedText returns a reference, so the case without a selection needs an empty string that
// outlives the call.
const std::string kNoText;
using rf::criteria::DateText;
using rf::criteria::ParseDateText;

// The text a location shows in each choice.
std::string CountryText(const CNameValue& loc) {
    const std::string country = loc.Get("Country");
    // The item texts and the later comparisons in FillStates and FillCities both go through this
    // translation. Comparing the raw field with the shown "United States" would find no state or
    // city for records that hold "USA".
    return rf::EqualsNoCase(country, "USA") ? std::string("United States") : country;
}
// FillCities compares against the selected item's text, which is this converted name, so a
// record's raw "State" field must not be compared with it directly.
std::string StateText(const CNameValue& loc) { return StateCodeToName(loc.Get("State")); }
std::string CityText(const CNameValue& loc) {
    std::string name = loc.Get("Name");
    const std::size_t comma = name.find(',');
    // "Portland, OR" becomes "Portland". The test for a comma after position 0 keeps a name that
    // starts with a comma whole, as the cut would leave an empty item.
    if (comma != std::string::npos && comma > 0) name.erase(comma);
    return name;
}

// The value must be exactly 1; another nonzero number counts as not set.
bool IsOne(const CNameValue& rec, const char* key) { return rec.GetInt(key) == 1; }

}  // namespace

// ---- the rules both criteria pages follow ----

namespace rf::criteria {

std::string DateText(const SYSTEMTIME& d) {
    return rf::FormatInt(d.wMonth) + "/" + rf::FormatInt(d.wDay) + "/" + rf::FormatInt(d.wYear);
}

bool ParseDateText(const std::string& text, SYSTEMTIME* out) {
    std::optional<CTime> t = ParseDate(text, 12);
    if (!t) return false;
    // The result is written only after a successful parse. PrepareSelectDates, StoreSettingsValues
    // and StartSearch depend on this: they pass a variable that already holds a usable date and
    // ignore the return value. A null out makes the call a plain check of the text.
    if (out) *out = rf::DateOf(*t);
    return true;
}

void FillCountries(ChoiceModel& countries, const CNameValueList& locations) {
    // Filling only once keeps the user's selection when SelectLocation runs again. Locations added
    // to the list later do not show up here until the choice is cleared.
    if (!countries.items.empty()) return;
    for (CNameValue* loc : locations) {
        std::string text = CountryText(*loc);
        // Many locations share a country, so the first record met becomes the item's data and the
        // later ones are skipped. The duplicate test ignores case, as the comparisons in the other
        // two fills do.
        if (countries.FindExact(text) < 0) countries.Add(std::move(text), loc);
    }
}

void FillStates(ChoiceModel& states, const ChoiceModel& countries, const CNameValueList& locations) {
    // Clearing also drops the selection, so the caller has to select a state before it fills the
    // cities. The country must be selected before this call: without one the text is empty and
    // only records with an empty country text match.
    states.Clear();
    const std::string& country = countries.SelectedText();
    for (CNameValue* loc : locations) {
        if (!rf::EqualsNoCase(CountryText(*loc), country)) continue;
        std::string text = StateText(*loc);
        if (states.FindExact(text) < 0) states.Add(std::move(text), loc);
    }
}

void FillCities(ChoiceModel& cities, const ChoiceModel& countries, const ChoiceModel& states,
                const CNameValueList& locations) {
    cities.Clear();
    const std::string& country = countries.SelectedText();
    const std::string& state = states.SelectedText();
    for (CNameValue* loc : locations) {
        // Both conditions are needed because city names repeat: a "Springfield" of another state
        // would otherwise be taken for a duplicate or listed under the wrong state.
        if (!rf::EqualsNoCase(CountryText(*loc), country) || !rf::EqualsNoCase(StateText(*loc), state)) continue;
        std::string text = CityText(*loc);
        if (cities.FindExact(text) < 0) cities.Add(std::move(text), loc);
    }
}

void SelectLocation(ChoiceModel& countries, ChoiceModel& states, ChoiceModel& cities, const CNameValueList& locations,
                    int locationId) {
    // An unknown id gives null here, and every step below then falls back to the first entry of
    // its list.
    const CNameValue* loc = locations.FindByInt("LocationID", locationId);
    FillCountries(countries, locations);
    // The order is fixed: each list is filled from the selection in the list before it, so the
    // country is settled before the states are filled and the state before the cities. The match
    // is by prefix, but in a sorted list "Niger" stands before "Nigeria", so the exact text is met
    // first. On an empty list Select(0) leaves the selection at -1.
    if (!loc || countries.SelectString(CountryText(*loc)) < 0) countries.Select(0);
    FillStates(states, countries, locations);
    if (!loc || states.SelectString(StateText(*loc)) < 0) states.Select(0);
    FillCities(cities, countries, states, locations);
    if (!loc || cities.SelectString(CityText(*loc)) < 0) cities.Select(0);
}

void StartStayTexts(const SYSTEMTIME& checkIn, const SYSTEMTIME& checkOut, std::time_t now, std::time_t& todayOut,
                    std::string& checkInText, std::string& checkOutText) {
    const CTime today = rf::TodayNoon(now);
    todayOut = today.GetTime();
    // A stored date that cannot be converted falls back to today, and below the check-out falls
    // back to the check-in and is then moved on by a day. All values are at noon, so the
    // comparisons work on whole days.
    CTime in = rf::NoonOf(checkIn).value_or(today);
    if (in < today) in = today;
    CTime out = rf::NoonOf(checkOut).value_or(in);
    // With today 6/10, a stored stay of 6/1 to 6/5 becomes 6/10 to 6/11, while 6/1 to 6/12 becomes
    // 6/10 to 6/12. Adding 86400 seconds to a noon time still lands on the next calendar day when
    // the clocks shift by an hour.
    if (out <= in) out = in + 86400LL;
    checkInText = DateText(rf::DateOf(in));
    checkOutText = DateText(rf::DateOf(out));
}

void FillParty(ChoiceModel& adults, ChoiceModel& children, ChoiceModel& beds, int adultsIndex, int childrenIndex,
               int bedsIndex) {
    // Sorting is switched off before the items are added, because the index carries the number:
    // index 2 means 3 adults or 2 children. The same indexes are kept in the main dialog's
    // settings, so items may not be reordered or inserted in front.
    adults.sorted = children.sorted = beds.sorted = false;
    adults.Clear();
    children.Clear();
    beds.Clear();
    for (const char* t : {"1", "2", "3", "4"}) adults.Add(t);
    for (const char* t : {"0", "1", "2", "3", "4"}) children.Add(t);
    for (const char* t : {"1", "2"}) beds.Add(t);
    // An index outside the list, such as the initial -1, leaves the choice without a selection.
    adults.Select(adultsIndex);
    children.Select(childrenIndex);
    beds.Select(bedsIndex);
}

bool ClearAmenitiesOfCity(const CNameValue* city, CNameValueList& amenities) {
    if (!city || city->GetInt("HaveAmenities") != 0) return false;
    for (CNameValue* amenity : amenities) amenity->SetBool("Selected", 0);
    // True is returned even if no amenity had been selected; callers take it as the signal to
    // refresh the filter buttons.
    return true;
}

void PrepareSelectDates(SelectDatesModel& dates, CRoomfinchDlg& dlg, const CNameValue* city, int& locationId,
                        const SYSTEMTIME& checkIn, const SYSTEMTIME& checkOut, const std::string& checkInText,
                        const std::string& checkOutText, std::function<void(CTime, CTime)> flexibleDates) {
    if (city) {
        dates.m_strEventsLabel = "Special events in " + city->Get("Name") + ":";
        // locationId refers to the caller's own member, so the page takes over the city's location
        // as soon as the dialog is prepared, whether it then ends with OK or Cancel.
        locationId = city->GetInt("LocationID");
    } else {
        dates.m_strEventsLabel = "Special events in this city:";
    }
    // The model receives the address of the main dialog's list, not a copy, so the dialog has to
    // outlive the model.
    dates.m_pSpecialEvents = &dlg.SpecialEventList;
    dates.m_nEventsLocationID = locationId;
    // The stored dates go in first and the texts then overwrite them. A text that does not parse
    // leaves the stored date in place, so the two steps cannot be swapped.
    dates.m_stArrival = checkIn;
    dates.m_stDeparture = checkOut;
    ParseDateText(checkInText, &dates.m_stArrival);
    ParseDateText(checkOutText, &dates.m_stDeparture);
    dates.m_fnFlexibleSearchDates = std::move(flexibleDates);
    // Initialisation comes last, when the events, dates and follower are in place. The clock of
    // the view's timers is used when there is a view, so that the dialog agrees with the rest of
    // the program about the current time.
    dates.OnInitDialog(dlg.m_pView ? dlg.m_pView->Timers().Now() : std::time(nullptr));
}

}  // namespace rf::criteria

// ---- ChoiceModel ----

int ChoiceModel::Add(std::string text, CNameValue* data) {
    std::size_t at = items.size();
    if (sorted) {
        // upper_bound places a text after the items equal to it, so equal texts keep the order in
        // which they were added. The search relies on the list being in order already, so `sorted`
        // must not be switched on over unsorted items.
        at = static_cast<std::size_t>(
            std::upper_bound(items.begin(), items.end(), text,
                             [](const std::string& t, const Item& i) { return rf::CompareNoCase(t, i.text) < 0; }) -
            items.begin());
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), Item{std::move(text), data});
    // The selection stays on the same item when one is inserted at or before it: with "Austin" and
    // "Dallas" and index 1 selected, adding "Boston" at 1 moves the selection to 2. The cast keeps
    // the comparison signed; against an unsigned position, -1 would count as a huge index.
    if (selected >= static_cast<int>(at)) ++selected;
    return static_cast<int>(at);
}

int ChoiceModel::FindExact(std::string_view text) const {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (rf::EqualsNoCase(items[i].text, text)) return static_cast<int>(i);
    return -1;
}

int ChoiceModel::SelectString(std::string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (rf::StartsWithNoCase(items[i].text, text)) {
            selected = static_cast<int>(i);
            return selected;
        }
    }
    // The old selection stays, so a caller that wants a default has to test for -1, as the
    // location selection does.
    return -1;
}

const std::string& ChoiceModel::SelectedText() const {
    // The reference points into items and is valid until this list changes. FillStates and
    // FillCities may hold it through their loops because they modify a different list.
    return selected >= 0 && selected < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(selected)].text
                                                                      : kNoText;
}

// Null means either that nothing is selected or that the item was added without a record, as the
// party numbers are.
CNameValue* ChoiceModel::SelectedData() const {
    return selected >= 0 && selected < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(selected)].data
                                                                      : nullptr;
}

// ---- the page's values and the main dialog ----

void HotelRatesModel::TellCriteria() {
    if (m_pObserver) m_pObserver->CriteriaChanged();
}

// Only the raw values are copied. OnInitDialog turns them into selections and corrected date
// texts, so this has to run before it.
void HotelRatesModel::TakeDialogValues() {
    if (!m_pMainDlg) return;
    m_nSelectedLocationID = m_pMainDlg->m_nLocationID;
    m_nAdultsIndex = m_pMainDlg->m_nAdultsIndex;
    m_nChildrenIndex = m_pMainDlg->m_nChildrenIndex;
    m_nBedsIndex = m_pMainDlg->m_nBedsIndex;
    m_stCheckInDate = m_pMainDlg->m_CheckIn;
    m_stCheckOutDate = m_pMainDlg->m_CheckOut;
}

void HotelRatesModel::StoreSettingsValues() {
    if (!m_pMainDlg) return;
    CRoomfinchDlg& d = *m_pMainDlg;
    d.m_nAdultsIndex = m_nAdultsIndex;
    d.m_nChildrenIndex = m_nChildrenIndex;
    d.m_nBedsIndex = m_nBedsIndex;
    // The dates are taken from the texts; when one does not parse, the main dialog keeps the date
    // it had.
    GetCheckInDate(&d.m_CheckIn);
    GetCheckOutDate(&d.m_CheckOut);
    // The chosen city is the location of the next start; while sites search the search's stays.
    if (d.m_nOutstandingSites <= 0)
        if (const CNameValue* city = m_Cities.SelectedData()) d.m_nLocationID = city->GetInt("LocationID");
    d.m_nSortColumn = m_List.m_nSortColumn;
    d.m_bSortAscending = m_List.m_bSortAscending ? 1 : 0;
    // Only the fixed columns are copied here, and none when the grid has no columns yet, because
    // both limits apply.
    for (int c = 0; c < rf::rates::kFixedColumns && c < m_List.ColumnCount(); ++c)
        d.m_nColumnWidth[static_cast<std::size_t>(c)] = m_List.Column(c)->width;
    SaveColumnWidths();
}

void InsertFixedGridColumns(ListModel& list, const CRoomfinchDlg* dlg) {
    static const struct {
        const char* caption;
        int format;
        const char* tip;
    } kGrid[rf::rates::kFixedColumns] = {
        {"Hotel", 0, "Name of the hotel"},
        {nullptr, 2, "Book this hotel through the lowest priced website"},
        {nullptr, 2, "Display the hotel's location on a map"},
        {nullptr, 2, "Read and post reviews of this hotel"},
        {"Rating", 2, "Rating of the hotel from 1 (low) to 5 (high)"},
        {"City", 0, "City the hotel is located in"},
        {"Distance From Center of Map", 2, "Distance to the center of the map (miles)"},
        {"Best Total Price", 1, "Best total price found for each hotel"},
        {"Savings Potential", 1, "Savings potential for each hotel"},
    };
    const std::string* buttonTexts[] = {&g_strBookButtonText, &g_strMapButtonText, &g_strReviewButtonText};
    for (int c = 0; c < rf::rates::kFixedColumns; ++c) {
        // The null captions stand at columns 1 to 3, and c - 1 maps them to the three button texts
        // at 0 to 2. A null caption at another column would read outside that array, so moving or
        // adding a button column means changing both tables.
        const std::string caption = kGrid[c].caption ? kGrid[c].caption : *buttonTexts[c - 1];
        const int width = dlg ? dlg->m_nColumnWidth[static_cast<std::size_t>(c)] : 50;
        list.InsertColumn(c, caption, kGrid[c].format, width, kGrid[c].tip);
    }
}

void HotelRatesModel::OnInitDialog(std::time_t now) {
    // The grid's fixed columns and the detail list's first columns.
    m_List.m_nSortColumn = m_pMainDlg ? m_pMainDlg->m_nSortColumn : 0;
    m_List.m_bSortAscending = !m_pMainDlg || m_pMainDlg->m_bSortAscending != 0;
    // The column count is tested so that a second initialisation does not insert the fixed columns
    // again; the detail list below is guarded in the same way.
    if (m_List.ColumnCount() == 0) InsertFixedGridColumns(m_List, m_pMainDlg);
    m_List.m_bHighlightRows = true;
    m_Details.m_bHighlightRows = true;
    if (m_Details.ColumnCount() == 0) {
        m_Details.InsertColumn(0, "Website", 0, 90, "Website");
        m_Details.InsertColumn(1, "Reward Points", 1, 90, "Roomfinch Reward Points for this booking");
        m_Details.InsertColumn(2, "Cancellation Fees", 0, 95, "Cancellation Fees");
    }
    m_bNotInitialized = 0;

    // This uses the location saved in the main dialog; the hotelier branch further down may
    // replace it.
    SelectLocation(m_nSelectedLocationID);

    // Dates: the check-in is not before today, the check-out after the check-in.
    rf::criteria::StartStayTexts(m_stCheckInDate, m_stCheckOutDate, now, m_ctToday, m_strCheckIn, m_strCheckOut);

    // Party.
    rf::criteria::FillParty(m_Adults, m_Children, m_Beds, m_nAdultsIndex, m_nChildrenIndex, m_nBedsIndex);

    // The watch list of a hotelier.
    const CNameValue* user = m_pMainDlg ? &m_pMainDlg->UserInfo : nullptr;
    if (user && IsOne(*user, "Hotelier")) {
        m_bWatchBoxVisible = true;
        const int hotelierLocation = user->GetInt("HotelierLocationID");
        // The watch list needs both a location and at least one hotel. With only one of them the
        // box stays visible but disabled, and the location can be chosen freely.
        if (hotelierLocation > 0 && !m_pMainDlg->HotelierHotelList.IsEmpty()) {
            // The watched hotels belong to this location, so it replaces the saved one, and the
            // location choices are locked to keep the two together.
            SelectLocation(hotelierLocation);
            m_bUseWatchList = 1;
            m_bWatchBoxEnabled = true;
            DisableLocationCombos();
        } else {
            m_bUseWatchList = 0;
            m_bWatchBoxEnabled = false;
            EnableLocationCombos();
        }
    } else {
        m_bUseWatchList = 0;
        m_bWatchBoxVisible = false;
        EnableLocationCombos();
    }

    // Points of interest: filled per search.
    rf::criteria::ResetPointsOfInterest(m_PointsOfInterest, m_PointOfInterestItems);

    UpdateFilterButtons();
    TellCriteria();
}

// ---- location choices ----

void HotelRatesModel::FillCountries() {
    if (m_pMainDlg) rf::criteria::FillCountries(m_Countries, m_pMainDlg->LocationList);
}

void HotelRatesModel::FillStates() {
    if (m_pMainDlg) rf::criteria::FillStates(m_States, m_Countries, m_pMainDlg->LocationList);
    else m_States.Clear();
}

void HotelRatesModel::FillCities() {
    if (m_pMainDlg) rf::criteria::FillCities(m_Cities, m_Countries, m_States, m_pMainDlg->LocationList);
    else m_Cities.Clear();
}

void HotelRatesModel::SelectLocation(int locationId) {
    if (m_pMainDlg) {
        rf::criteria::SelectLocation(m_Countries, m_States, m_Cities, m_pMainDlg->LocationList, locationId);
    } else {
        m_Countries.Select(0);
        m_States.Clear();
        m_Cities.Clear();
    }
    m_nSelectedLocationID = locationId;
    TellCriteria();
}

void HotelRatesModel::OnCountryChange(int index) {
    m_Countries.Select(index);
    // Each refill reads the selection made just before it, so the selecting and filling must
    // alternate in this order. CityChanged follows once at the end, so the other pages see the
    // final city and not the steps on the way.
    FillStates();
    m_States.Select(0);
    FillCities();
    m_Cities.Select(0);
    CityChanged();
}

void HotelRatesModel::OnStateChange(int index) {
    m_States.Select(index);
    FillCities();
    m_Cities.Select(0);
    CityChanged();
}

void HotelRatesModel::OnCityChange(int index) {
    m_Cities.Select(index);
    CityChanged();
}

void HotelRatesModel::CityChanged() {
    CheckCityAmenities();
    // The Flexible Search page's caption follows the location when the page exists. Without the
    // results page m_nSelectedLocationID keeps its value until SelectLocation, the date dialog or
    // the next start-up; with it, both pages take the city's location.
    if (m_pMainDlg && m_pMainDlg->m_pSmartSearchTab) m_pMainDlg->m_pSmartSearchTab->UpdateLocationCaption();
    if (m_pMainDlg && m_pMainDlg->m_pResultsTab) {
        // When the city list is empty there is no record, and both pages keep their previous
        // location.
        if (const CNameValue* city = m_Cities.SelectedData()) {
            m_nSelectedLocationID = city->GetInt("LocationID");
            m_pMainDlg->m_pResultsTab->SelectLocation(m_nSelectedLocationID);
        }
    }
    TellCriteria();
}

void HotelRatesModel::CheckCityAmenities() {
    // The filter buttons depend on the selected amenities, so they are refreshed only when the
    // city has cleared them.
    if (m_pMainDlg && rf::criteria::ClearAmenitiesOfCity(m_Cities.SelectedData(), m_pMainDlg->AmenityList))
        UpdateFilterButtons();
}

void HotelRatesModel::DisableLocationCombos() {
    m_Countries.enabled = m_States.enabled = m_Cities.enabled = false;
    TellCriteria();
}

void HotelRatesModel::EnableLocationCombos() {
    m_Countries.enabled = m_States.enabled = m_Cities.enabled = true;
    TellCriteria();
}

void HotelRatesModel::OnWatchList(bool checked) {
    if (!m_pMainDlg || !IsOne(m_pMainDlg->UserInfo, "Hotelier")) return;
    m_bUseWatchList = checked ? 1 : 0;
    if (checked) {
        // SelectLocation does not look at the amenities, unlike the handlers for a user's choice,
        // so the check follows explicitly. It has to come afterwards because it reads the newly
        // selected city.
        SelectLocation(m_pMainDlg->UserInfo.GetInt("HotelierLocationID"));
        DisableLocationCombos();
        CheckCityAmenities();
    } else {
        // Only the lock is removed; the hotelier's location stays selected until the user picks
        // another.
        EnableLocationCombos();
    }
}

// ---- party ----

// The results page (when it exists) selects the same index; its setters call nothing back.
void HotelRatesModel::OnAdultsChange(int index) {
    m_Adults.Select(index);
    // The index is read back from the choice, so a value outside the list is stored and passed on
    // as -1. The beds and children handlers do the same.
    m_nAdultsIndex = m_Adults.selected;
    if (m_pMainDlg && m_pMainDlg->m_pResultsTab) m_pMainDlg->m_pResultsTab->SetAdults(m_nAdultsIndex);
}
void HotelRatesModel::OnBedsChange(int index) {
    m_Beds.Select(index);
    m_nBedsIndex = m_Beds.selected;
    if (m_pMainDlg && m_pMainDlg->m_pResultsTab) m_pMainDlg->m_pResultsTab->SetBeds(m_nBedsIndex);
}
void HotelRatesModel::OnChildrenChange(int index) {
    m_Children.Select(index);
    m_nChildrenIndex = m_Children.selected;
    if (m_pMainDlg && m_pMainDlg->m_pResultsTab) m_pMainDlg->m_pResultsTab->SetChildren(m_nChildrenIndex);
}
// The three setters store the index and tell the window, but do not pass it to the results page.
// That lets the other page call them after its own change without the two pages calling each other
// in a loop.
void HotelRatesModel::SetAdults(int index) {
    m_nAdultsIndex = index;
    m_Adults.Select(index);
    TellCriteria();
}
void HotelRatesModel::SetBeds(int index) {
    m_nBedsIndex = index;
    m_Beds.Select(index);
    TellCriteria();
}
void HotelRatesModel::SetChildren(int index) {
    m_nChildrenIndex = index;
    m_Children.Select(index);
    TellCriteria();
}

// ---- dates ----

bool HotelRatesModel::GetCheckInDate(SYSTEMTIME* out) const { return ParseDateText(m_strCheckIn, out); }
bool HotelRatesModel::GetCheckOutDate(SYSTEMTIME* out) const { return ParseDateText(m_strCheckOut, out); }

// The dates are kept twice, as values and as texts, and both are set together here. StartSearch
// reads the texts back into the values, so setting the values alone would be undone by the next
// search. The order of the two dates is not checked.
void HotelRatesModel::SetDates(SYSTEMTIME checkIn, SYSTEMTIME checkOut) {
    m_stCheckInDate = checkIn;
    m_stCheckOutDate = checkOut;
    m_strCheckIn = DateText(checkIn);
    m_strCheckOut = DateText(checkOut);
    TellCriteria();
}

bool HotelRatesModel::OnDateEditFocus() const {
    // While the dialog is open a focus change must not request it again, and while sites are still
    // searching the dates have to stay as they are.
    return !m_bCalendarsOpen && !(m_pMainDlg && m_pMainDlg->m_nOutstandingSites > 0);
}

void HotelRatesModel::OnCalendars() {
    if (m_bCalendarsOpen || !m_pMainDlg) return;
    // The flag is set before the modal dialog runs, because messages are still handled during it
    // and a second Calendars command could arrive.
    m_bCalendarsOpen = 1;
    SelectDatesModel dates;
    std::function<void(CTime, CTime)> flexible;
    // The model works with CTime while the follower takes SYSTEMTIME, so the call is wrapped.
    // Capturing this is sound here because dates, which receives the wrapper, lives only until
    // this method returns.
    if (m_fnFlexibleSearchDates)
        flexible = [this](CTime a, CTime d) { m_fnFlexibleSearchDates(rf::DateOf(a), rf::DateOf(d)); };
    rf::criteria::PrepareSelectDates(dates, *m_pMainDlg, m_Cities.SelectedData(), m_nSelectedLocationID,
                                     m_stCheckInDate, m_stCheckOutDate, m_strCheckIn, m_strCheckOut, flexible);
    // Without a runner the condition is false, which has the same effect as Cancel: the dates stay
    // unchanged.
    if (m_fnRunSelectDates && m_fnRunSelectDates(dates)) {
        dates.OnOK();
        SetDates(dates.m_stArrival, dates.m_stDeparture);
        if (m_pMainDlg->m_pResultsTab) m_pMainDlg->m_pResultsTab->SetDates(dates.m_stArrival, dates.m_stDeparture);
    }
    // This is reached after OK and after Cancel. An early return added above it would leave the
    // flag set, and the calendars could not be opened again.
    m_bCalendarsOpen = 0;
    TellCriteria();
}

void HotelRatesModel::SendDatesToFlexibleSearch() {
    SYSTEMTIME from, to;
    // Both texts must parse before anything is sent; from and to have no initial value and hold a
    // date only after success.
    if (!GetCheckInDate(&from) || !GetCheckOutDate(&to)) return;
    if (m_fnFlexibleSearchDates) m_fnFlexibleSearchDates(from, to);
}

// ---- criteria while searching ----

void HotelRatesModel::DisableCriteria() {
    m_bSearchEnabled = false;
    m_Adults.enabled = m_Children.enabled = m_Beds.enabled = false;
    // With the watch list in use the location choices are already locked, so their state is left
    // alone.
    if (!m_bUseWatchList) m_Countries.enabled = m_States.enabled = m_Cities.enabled = false;
    m_bWatchBoxEnabled = false;
    m_bCalendarsEnabled = false;
    m_bWebsiteFilterEnabled = false;
    TellCriteria();
}

void HotelRatesModel::EnableCriteria() {
    m_bSearchEnabled = true;
    m_Adults.enabled = m_Children.enabled = m_Beds.enabled = true;
    // The end of a search must not unlock the location choices of a watch list, which stay tied to
    // the hotelier's location.
    if (!m_bUseWatchList) m_Countries.enabled = m_States.enabled = m_Cities.enabled = true;
    m_bWatchBoxEnabled = true;
    m_bCalendarsEnabled = true;
    m_bWebsiteFilterEnabled = true;
    TellCriteria();
}

void HotelRatesModel::ShowSearchInitializing(bool initializing) {
    m_bSearchInitializing = initializing ? 1 : 0;
    m_bSearchEnabled = !initializing;
    TellCriteria();
}

// This is the counterpart of StartSearch, which disables the criteria of both pages.
void HotelRatesModel::EnableAllCriteria() {
    EnableCriteria();
    if (m_pMainDlg && m_pMainDlg->m_pResultsTab) m_pMainDlg->m_pResultsTab->EnableCriteria();
}

// ---- the Search command ----

void HotelRatesModel::OnSearch() {
    // The flag is set here and not in StartSearch, because StartQueuedSearch shares that method
    // and chooses the value for each item.
    g_bEstimateTotals = 1;
    StartSearch();
}

bool HotelRatesModel::StartSearch() {
    if (!m_pMainDlg) return false;
    CRoomfinchDlg& d = *m_pMainDlg;
    CheckCityAmenities();
    // The texts are what the user sees, so they are the source of the search dates. A text that
    // does not parse leaves the earlier date in use.
    GetCheckInDate(&m_stCheckInDate);
    GetCheckOutDate(&m_stCheckOutDate);
    const int nights = rf::StayNights(m_stCheckInDate, m_stCheckOutDate);
    // A stay from 6/1 to 6/15 has 14 nights and asks; one to 6/14 has 13 and does not. An
    // automation run skips the question because nobody may be there to answer it.
    if (nights >= 14 && !d.m_bAutomationRun && d.m_pView) {
        const rf::MessageAnswer answer =
            d.m_pView->ShowMessage("You are about to perform a search for " + rf::FormatInt(nights) + " nights.  Are you sure?",
                                   "Long Search", rf::MessageButtons::YesNo, rf::MessageIcon::Question);
        // Returning before anything is disabled leaves the page ready for new input. The date
        // values read from the texts above are already stored by then.
        if (answer == rf::MessageAnswer::No) return false;
    }
    // Both pages are locked before the main dialog starts, so the criteria cannot be edited once
    // the search is under way.
    DisableCriteria();
    if (d.m_pResultsTab) d.m_pResultsTab->DisableCriteria();
    d.StartSearch();
    return true;
}

bool HotelRatesModel::StartQueuedSearch(const QueuedSearch& item) {
    if (!m_pMainDlg) return true;
    CRoomfinchDlg& d = *m_pMainDlg;
    SelectLocation(item.LocationID);
    if (IsOne(d.UserInfo, "Hotelier")) {
        m_bUseWatchList = 1;
        DisableLocationCombos();
    }
    const std::time_t now = d.m_pView ? d.m_pView->Timers().Now() : std::time(nullptr);
    // Users with this flag count from the day the page was initialised, the others from the
    // current day. The two differ once the program has run past midnight: opened on 6/10 and still
    // running on 6/11, seven days ahead gives 6/17 or 6/18.
    const CTime base = IsOne(d.UserInfo, "CendantUser") ? CTime(m_ctToday) : rf::TodayNoon(now);
    const CTime in = base + static_cast<long long>(item.nAdvanceDays) * 86400LL;
    // With a base of 6/10, 14 advance days and 2 nights, the stay is 6/24 to 6/26.
    const CTime out = in + static_cast<long long>(item.nNights) * 86400LL;
    // Setting the texts is enough, because StartSearch parses them into the date values.
    m_strCheckIn = DateText(rf::DateOf(in));
    m_strCheckOut = DateText(rf::DateOf(out));
    // A number that is not in the list, such as 5 adults, finds no item, and the previous
    // selection and index both stay.
    if (m_Adults.SelectString(rf::FormatInt(item.nAdults)) >= 0) m_nAdultsIndex = m_Adults.selected;
    // A queued search carries no children or beds of its own, so it runs with no children and one
    // bed.
    if (m_Children.SelectString("0") >= 0) m_nChildrenIndex = m_Children.selected;
    if (m_Beds.SelectString("1") >= 0) m_nBedsIndex = m_Beds.selected;
    m_bAAARate = item.bAAA ? 1 : 0;
    m_bSeniorRate = item.bSenior ? 1 : 0;
    m_bAmexRate = item.bAmex ? 1 : 0;
    m_bCorporateRate = item.bCorporate ? 1 : 0;
    // The meaning is reversed: bFullSearch 0, a quick search, sets the estimate flag to 1. It has
    // to be set before StartSearch, which does not set it itself.
    g_bEstimateTotals = item.bFullSearch == 0 ? 1 : 0;
    TellCriteria();
    StartSearch();
    return true;
}
