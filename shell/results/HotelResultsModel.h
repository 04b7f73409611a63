// The logic of the HTML results page (CHotelResultsTab) without its widgets: a second copy of the
// side-by-side page's search criteria, kept in step with that page both ways without call-backs,
// the seven filter buttons with the page's own price and distance copies, the points-of-interest
// choice, and the router of the page's links: the "roomfinch://" links of the results file become
// actions of the side-by-side page, the results file and the service's first page load, and every
// other address goes to the Surf the Web page. The page (shell/results/ui) owns the model and draws
// it; the main dialog reaches it through m_pResultsTab. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SystemTime.h"
#include "shell/results/HotelRatesModel.h"

class CRoomfinchDlg;
class SelectDatesModel;

namespace rf {

// What a navigation of the results page's browser comes to.
struct ResultsLinkAction {
    enum Kind {
        Allow,        // the navigation goes ahead
        SortBy,       // the side-by-side grid sorts by `value` (a column)
        ShowGrid,     // the side-by-side page becomes the active page
        HotelMap,     // the five actions on the hotel `value` (a HotelID, 0 when the link has none)
        BookHotel,
        HotelReviews,
        HotelTravelBlogs,
        HotelUsers,
        ToSurfPage,   // cancelled here and shown in the Surf the Web page
    };
    Kind kind = Allow;
    int value = 0;
    bool operator==(const ResultsLinkAction&) const = default;
};

// The action of a navigation to url. The keywords are searched for anywhere in the address
// (letter case counts), the first of the table's order deciding; a hotel's id is read behind its
// keyword as atoi reads it. Without a keyword, the results file's address and the first page's
// load (letter case and a trailing "/" aside), as does any address while `redirectOfAllowedLoad`
// (a load let through has not committed yet, so this is its redirect), and the document shown
// (`shownDocument`, where such a load landed) loads again; everything else goes to the Surf the
// Web page.
ResultsLinkAction RouteResultsLink(std::string_view url, std::string_view resultsFileUrl, std::string_view firstPageUrl,
                                   bool redirectOfAllowedLoad = false, std::string_view shownDocument = {});

}  // namespace rf

// What the model asks of its window.
class HotelResultsView {
public:
    virtual ~HotelResultsView() = default;
    // Choices, party, date texts and enabled states changed.
    virtual void CriteriaChanged() {}
    // The faces of the filter buttons.
    virtual void FilterButtonsChanged() {}
    // The browser shows the address at once, or loads its document again.
    virtual void Navigate(const std::string& url) { (void)url; }
    virtual void Refresh() {}
    // The page's Calendars command, posted so that it runs after the focus change.
    virtual void PostCalendars() {}
    // The address of the document the browser shows ("" when it cannot tell).
    virtual std::string ShownAddress() const { return std::string(); }
};

class HotelResultsModel {
public:
    explicit HotelResultsModel(CRoomfinchDlg* pMainDlg);

    CRoomfinchDlg* m_pMainDlg;

    // Criteria: the same names and meanings as on the side-by-side page.
    int m_nAdultsIndex = 0, m_nBedsIndex = 0, m_nChildrenIndex = 0;
    std::string m_strCheckIn, m_strCheckOut;
    SYSTEMTIME m_stCheckInDate{}, m_stCheckOutDate{};
    int m_nSelectedLocationID = 0;
    std::time_t m_ctToday = 0;
    ChoiceModel m_Countries, m_States, m_Cities, m_Adults, m_Children, m_Beds;
    ChoiceModel m_PointsOfInterest;
    std::vector<std::optional<PointOfInterestItem>> m_PointOfInterestItems;

    // The page's copies of the price and distance filters (0: off).
    double m_dPriceMax = 0, m_dPriceMin = 0;
    std::uint8_t m_bHideOutOfRange = 0;
    double m_dDistanceMax = 0;

    std::uint8_t m_bLayoutPending = 1;  // until OnInitDialog
    std::uint8_t m_bCalendarsOpen = 0;
    std::uint8_t m_bPageActive = 0;
    // Enabled states of the criteria's buttons (the choices carry their own).
    bool m_bSearchEnabled = true, m_bCalendarsEnabled = true, m_bWebsiteFilterEnabled = true;
    std::array<bool, kFilterButtonCount> m_bFilterOn{};

    // Runs the Select Dates dialog modally over the model; true for OK (set by the window).
    std::function<bool(SelectDatesModel&)> m_fnRunSelectDates;

    void SetView(HotelResultsView* view) { m_pView = view; }

    // The page is made: the main dialog's saved location, party and dates.
    void TakeDialogValues();
    // Initialisation: location, dates, party, the points-of-interest choice, the filter buttons,
    // and the service's first page when there is one.
    void OnInitDialog(std::time_t now);

    // Called by the side-by-side page: they store and show, and call nothing back.
    void SelectLocation(int locationId);
    void SetDates(SYSTEMTIME checkIn, SYSTEMTIME checkOut);
    void SetAdults(int index);
    void SetBeds(int index);
    void SetChildren(int index);
    void SelectPointOfInterest(int index);

    // Search start and end.
    void DisableCriteria();
    void EnableCriteria();
    void UpdateFilterButtons();
    void FillPointsOfInterest();

    // The user's changes here; the side-by-side page follows.
    void OnCountryChange(int index);
    void OnStateChange(int index);
    void OnCityChange(int index);
    void OnAdultsChange(int index);
    void OnBedsChange(int index);
    void OnChildrenChange(int index);
    void OnPointOfInterest(int index);
    void OnCalendars();
    // A date text got the focus: the tab sheet takes it, and Calendars is posted unless the dialog
    // is open or sites are searching.
    void OnDateEditFocus();
    // Search: the side-by-side page's search, leaving g_bEstimateTotals as it is.
    void OnSearch();
    // A filter button (0..6): its command goes to the main window.
    void OnFilterButton(int which);
    void OnSetActive();
    void OnKillActive();

    // Has the side-by-side page write the page again.
    void RewriteResultsPage();
    // The writer's calls through the main dialog.
    void Navigate(const std::string& url);
    void Refresh();

    // The results file of this run as the browser names it ("file://" and the escaped path).
    std::string ResultsFileUrl() const;
    // A navigation of the browser: true cancels it (and its action runs); a "roomfinch://" link
    // comes here too. The browser tells the commit (OnLoadCommitted) or failure (OnLoadSettled) of
    // each load, so that a redirect of a load let through goes ahead, and a refresh of the page it
    // landed on loads again.
    bool OnBeforeNavigate2(const std::string& url);
    // The two halves of it, for a window that runs the action after the browser's event: the
    // action (an allowed load is remembered until it settles), and running it.
    rf::ResultsLinkAction RouteNavigation(const std::string& url);
    void RunLinkAction(const rf::ResultsLinkAction& action, const std::string& url);
    // A new window asked for: routed the same way; an allowed address loads in this page.
    void OnNewWindow(const std::string& url);
    void OnLoadSettled() { m_bAllowedLoadUnderway = false; }
    void OnLoadCommitted(const std::string& url) {
        m_bAllowedLoadUnderway = false;
        m_strShownDocument = url;
    }

private:
    void CityChanged();
    void Tell();
    // The document a refresh loads again: the browser's, else where the last load landed.
    std::string ShownDocument() const;
    HotelResultsView* m_pView = nullptr;
    bool m_bAllowedLoadUnderway = false;
    std::string m_strShownDocument;  // where the last load let through landed
};
