// The logic of the Flexible Search page (CSmartSearchTab, template 280) without its widgets: the
// check-in weekday and the number of nights, the first and last dates of the range (picked in the
// Select Date dialog), the location caption, the six filter buttons with the currency status text,
// the hidden AMENITY toggle and the columns of its two lists. Its Start and Stop buttons have no
// action and nothing fills the lists. The page (shell/results/ui) owns the model and draws it; the
// main dialog reaches it as m_pSmartSearchTab. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "foundation/TimeValue.h"
#include "results/ListModel.h"
#include "shell/results/HotelRatesModel.h"

class CRoomfinchDlg;
class SelectDateModel;

// What the page tells its window when values outside the two lists changed.
class SmartSearchObserver {
public:
    virtual ~SmartSearchObserver() = default;
    // Combos, date texts, caption, status text, enabled states.
    virtual void ControlsChanged() {}
    // Faces of the filter buttons (and the AMENITY toggle's).
    virtual void FilterButtonsChanged() {}
};

class SmartSearchModel {
public:
    // Control ids of template 280.
    enum : int {
        IDC_WEEKDAY = 1250, IDC_NIGHTS = 1212, IDC_FIRST_DATE = 1251, IDC_LAST_DATE = 1252,
        IDC_PICK_FIRST = 1253, IDC_PICK_LAST = 1216, IDC_START = 1254, IDC_STOP = 1262, IDC_HELP = 1263,
        IDC_SEARCHES = 1165, IDC_SUMMARY = 1256, IDC_INTRO = 1257, IDC_STATUS = 1258, IDC_LOCATION = 1271,
    };
    // The filter buttons left to right (PRICE .. DISTANCE, then the hidden AMENITY), in the order of
    // the side-by-side page's FilterButton.
    static constexpr int kButtonIds[kFilterButtonCount] = {1270, 1269, 1268, 1267, 1266, 1265, 1264};
    static constexpr char kIntroText[] =
        "Select your search criteria above and press Start Searches.  Roomfinch will perform multiple searches to "
        "find the best set of hotel rates.";

    explicit SmartSearchModel(CRoomfinchDlg* pMainDlg);

    CRoomfinchDlg* m_pMainDlg;
    int m_nWeekdayIndex = -1;  // 0 "any", 1 "Sunday" .. 7 "Saturday"
    int m_nNightsIndex = -1;   // nights = index + 1
    std::string m_strFirstDate, m_strLastDate;  // "%d/%d/%d" month/day/year
    std::string m_strLocation;
    std::string m_strStatusText;  // static 1258
    std::uint8_t m_bLayoutPending = 1;
    std::uint8_t m_bAmenityOn = 0;
    bool m_bStopEnabled = true;
    std::array<bool, kFilterButtonCount> m_bFilterOn{};  // AMENITY: m_bAmenityOn
    ListModel m_Searches;  // View, Check In, Check Out, Status
    ListModel m_Summary;   // the side-by-side grid's nine fixed columns

    static const std::vector<std::string>& Weekdays();
    static const std::vector<std::string>& Nights();

    // Runs the Select Date dialog modally over the model; true for OK. Set by the page's window.
    std::function<bool(SelectDateModel&)> m_fnRunSelectDate;

    // The combos' items and first choices, Stop disabled, the filter buttons, the lists' columns
    // and the location caption.
    void OnInitDialog();
    // The weekday of the first date, the nights between the two (1..21, 21 for more; none for
    // fewer than one; counted as the stays count them, so a change of summer time between the
    // dates leaves the count) and both date texts.
    void SetDateRange(CTime first, CTime last);
    // "Name, State" of the side-by-side page's location in the USA, "Name, Country" elsewhere.
    void UpdateLocationCaption();
    // The six visible buttons by the filters (PRICE and DISTANCE by the side-by-side page's
    // limits) and the status text with the user's currency.
    void UpdateFilterButtons();
    void OnWeekdayChange(int index) { m_nWeekdayIndex = index; }
    void OnNightsChange(int index) { m_nNightsIndex = index; }
    // The "..." buttons: the Select Date dialog for the first check-in date (today to a year
    // ahead; a last date not after it moves to it plus the nights) and for the last check-out date
    // (from the day after the first date, for a year).
    void OnPickFirstDate(std::time_t now);
    void OnPickLastDate(std::time_t now);
    // The hidden AMENITY button flips its own face.
    void OnAmenityToggle();
    // Help: the Surf the Web page shows the login reply's SmartSearchHelpURL.
    void OnHelp();

    void SetObserver(SmartSearchObserver* observer) { m_pObserver = observer; }

private:
    void TellControls();
    SmartSearchObserver* m_pObserver = nullptr;
};
