/*
 * Builds the results page: search criteria, filter buttons and a browser that shows the results as
 * a web page. User actions go to the model, which answers through the view methods here by
 * updating the controls or steering the browser. Links in the page come back through the browser's
 * callbacks, and the model decides whether each one loads or becomes an action. The constructor
 * wires the browser before it attaches the view and initializes the model, and the destructor
 * undoes both.
 */
#include "shell/results/ui/HotelResultsTab.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <ctime>

#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"
#include "results/DateDialog.h"
#include "results/ui/DateDialogs.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/ui/HotelRatesTab.h"
#include "shell/ui/MainFrame.h"

namespace {

// Control ids of template 432.
enum : int {
    kCriteriaGroup = 1291,
    kCountry = 1048,
    kState = 1046,
    kCity = 1045,
    kAdults = 1156,
    kChildren = 1288,
    kBeds = 1157,
    kCheckIn = 1285,
    kCheckOut = 1286,
    kCalendars = 1287,
    kSearch = 1254,
    kPointsOfInterest = 1289,
    kBrowser = 1290,
};

// Widths and offsets across in the units of the 8-point dialog font (scaled with rf::ScaleWidth).
constexpr int kGroupLeft = 5;
constexpr int kGroupWidth = 720;
constexpr int kFilterWidths[kFilterButtonCount] = {85, 95, 95, 95, 115, 115, 115};
// Running sums of width plus a gap of 2: 85 + 2 = 87, then 87 + 95 + 2 = 184, and so on. The last
// button ends at 612 + 115 = 727, and kFilterRowEnd adds 6. A changed width means recalculating
// every later offset and kFilterRowEnd.
constexpr int kFilterOffsets[kFilterButtonCount] = {0, 87, 184, 281, 378, 495, 612};
constexpr int kFilterHeight = 25;
constexpr int kFilterRowEnd = 733;  // the points-of-interest choice follows the filter row

wxString FilterFace(int which, bool on) { return wxString(rf::rates::FilterFaceText(which, on)); }

}  // namespace

void CHotelResultsTab::Register() {
    CMainFrame::RegisterPage(rf::Page::Results, [](wxWindow* sheet, CRoomfinchDlg& dlg) -> wxWindow* {
        return new CHotelResultsTab(sheet, dlg);
    });
}

CHotelResultsTab::CHotelResultsTab(wxWindow* parent, CRoomfinchDlg& dlg)
    : wxPanel(parent, 432, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), m_dlg(dlg), m_Model(&dlg) {
    using rf::ScaleWidth;
    // Made before the controls that stand in it, as wxWidgets expects of a static box and its
    // siblings.
    m_pCriteriaGroup = new wxStaticBox(this, kCriteriaGroup, "Search Criteria");
    // A label's edges are scaled, not its width, so that it ends where its control begins.
    auto label = [this](const char* text, int x, int row, int width) {
        auto* l = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition,
                                   wxSize(ScaleWidth(x + width) - ScaleWidth(x), -1), wxST_NO_AUTORESIZE);
        // Whatever is added to m_placed is positioned by LayoutPage from its unscaled x and row; a
        // criteria control left out of it would stay where it was created.
        m_placed.push_back({l, x, row});
    };
    auto choice = [this](int id, int x, int row, int width) {
        auto* c = new wxChoice(this, id, wxDefaultPosition, wxSize(ScaleWidth(width), -1));
        m_placed.push_back({c, x, row});
        return c;
    };
    label("Country:", 10, 0, 50);
    m_pCountry = choice(kCountry, 60, 0, 136);
    label("State:", 206, 0, 42);
    m_pState = choice(kState, 248, 0, 136);
    label("City:", 394, 0, 34);
    m_pCity = choice(kCity, 428, 0, 136);
    label("Adults:", 10, 1, 50);
    m_pAdults = choice(kAdults, 60, 1, 50);
    label("Children:", 120, 1, 54);
    m_pChildren = choice(kChildren, 174, 1, 50);
    label("Beds:", 234, 1, 34);
    m_pBeds = choice(kBeds, 268, 1, 50);
    label("Check in:", 330, 1, 52);
    m_pCheckIn = new wxTextCtrl(this, kCheckIn, "", wxDefaultPosition, wxSize(ScaleWidth(75), -1), wxTE_READONLY);
    m_placed.push_back({m_pCheckIn, 382, 1});
    label("Check out:", 466, 1, 58);
    m_pCheckOut = new wxTextCtrl(this, kCheckOut, "", wxDefaultPosition, wxSize(ScaleWidth(75), -1), wxTE_READONLY);
    m_placed.push_back({m_pCheckOut, 524, 1});
    m_pCalendars = rf::NewBitmapButton(this, kCalendars, "Calendars", wxDefaultPosition, wxSize(ScaleWidth(95), 23));
    m_placed.push_back({m_pCalendars, 608, 1});
    m_pSearch = rf::NewBitmapButton(this, kSearch, "Search", wxDefaultPosition, wxSize(ScaleWidth(80), 23));
    // 5 + 720 - 86 = 639, so the button, 80 wide, ends at 719, 6 units inside the group's right
    // edge at 725.
    m_placed.push_back({m_pSearch, kGroupLeft + kGroupWidth - 86, 0});
    for (int i = 0; i < kFilterButtonCount; ++i)
        m_pFilters[static_cast<std::size_t>(i)] =
            rf::NewBitmapButton(this, rf::rates::kFilterButtonIds[i], FilterFace(i, false), wxDefaultPosition,
                                wxSize(ScaleWidth(kFilterWidths[i]), kFilterHeight));
    m_pPointsOfInterest = new wxChoice(this, kPointsOfInterest, wxDefaultPosition, wxSize(ScaleWidth(230), -1));
    m_pBrowser = new CWebBrowser2(this, kBrowser);

    m_pAdults->SetToolTip("Select the number of adults here");
    m_pBeds->SetToolTip("Select the number of beds here");
    m_pChildren->SetToolTip("Select the number of children here");
    m_pCountry->SetToolTip("Select the country");
    m_pState->SetToolTip("Select the state");
    m_pCity->SetToolTip("Select the city");
    m_pSearch->SetToolTip("Press Search to begin a hotel rate seach");

    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayoutPage();
    });
    Bind(wxEVT_CHOICE, &CHotelResultsTab::OnChoice, this);
    Bind(wxEVT_BUTTON, &CHotelResultsTab::OnButton, this);
    m_pCheckIn->Bind(wxEVT_SET_FOCUS, &CHotelResultsTab::OnDateFocus, this);
    m_pCheckOut->Bind(wxEVT_SET_FOCUS, &CHotelResultsTab::OnDateFocus, this);

    // The page's links: an action runs after the browser's event has returned.
    m_pBrowser->onBeforeNavigate = [this](const std::string& url) {
        const rf::ResultsLinkAction action = m_Model.RouteNavigation(url);
        if (action.kind == rf::ResultsLinkAction::Allow) return false;
        CallAfter([this, action, url] { m_Model.RunLinkAction(action, url); });
        return true;
    };
    // Here the action runs at once and is not deferred, and it is passed on whatever its kind,
    // Allow included.
    m_pBrowser->onInternalLink = [this](const std::string& url) {
        m_Model.RunLinkAction(m_Model.RouteNavigation(url), url);
    };
    m_pBrowser->onNewWindow = [this](const std::string& url) { m_Model.OnNewWindow(url); };
    m_pBrowser->onNavigateComplete = [this](const std::string& url) { m_Model.OnLoadCommitted(url); };
    m_pBrowser->onDownloadComplete = [this] { m_Model.OnLoadSettled(); };

    m_Model.m_fnRunSelectDates = [this](SelectDatesModel& dates) {
        CSelectDatesDlg dialog(this, dates);
        return dialog.ShowModal() == wxID_OK;
    };
    // The view is attached before OnInitDialog so that the model can already update controls and
    // navigate. Both the browser and its callbacks must therefore exist by this point.
    m_Model.SetView(this);
    m_dlg.m_pResultsTab = &m_Model;
    m_Model.TakeDialogValues();
    m_Model.OnInitDialog(m_dlg.m_pView ? m_dlg.m_pView->Timers().Now() : std::time(nullptr));
    // Needed even if size events came earlier, because LayoutPage does nothing while the model
    // holds the layout pending.
    LayoutPage();
}

// The browser is a child window, and wxWidgets deletes it in the base class destructor, after
// m_Model is gone. Its callbacks hold this, so they are cleared first; a late browser event would
// otherwise reach a destroyed model.
CHotelResultsTab::~CHotelResultsTab() {
    m_pBrowser->onBeforeNavigate = nullptr;
    m_pBrowser->onInternalLink = nullptr;
    m_pBrowser->onNewWindow = nullptr;
    m_pBrowser->onNavigateComplete = nullptr;
    m_pBrowser->onDownloadComplete = nullptr;
    m_Model.SetView(nullptr);
    if (m_dlg.m_pResultsTab == &m_Model) m_dlg.m_pResultsTab = nullptr;
}

// ---- drawing the model ----

void CHotelResultsTab::CriteriaChanged() {
    // While this is set, OnChoice drops events, so values drawn from the model are not sent back
    // to it as the user's choices.
    m_bSyncing = true;
    CHotelRatesTab::ShowChoice(m_pCountry, m_Model.m_Countries);
    CHotelRatesTab::ShowChoice(m_pState, m_Model.m_States);
    CHotelRatesTab::ShowChoice(m_pCity, m_Model.m_Cities);
    CHotelRatesTab::ShowChoice(m_pAdults, m_Model.m_Adults);
    CHotelRatesTab::ShowChoice(m_pChildren, m_Model.m_Children);
    CHotelRatesTab::ShowChoice(m_pBeds, m_Model.m_Beds);
    CHotelRatesTab::ShowChoice(m_pPointsOfInterest, m_Model.m_PointsOfInterest);
    m_pCheckIn->ChangeValue(rf::FromBytes(m_Model.m_strCheckIn));
    m_pCheckOut->ChangeValue(rf::FromBytes(m_Model.m_strCheckOut));
    m_pSearch->Enable(m_Model.m_bSearchEnabled);
    m_pCalendars->Enable(m_Model.m_bCalendarsEnabled);
    m_pFilters[kWebsiteFilter]->Enable(m_Model.m_bWebsiteFilterEnabled);
    m_bSyncing = false;
}

void CHotelResultsTab::FilterButtonsChanged() {
    for (int i = 0; i < kFilterButtonCount; ++i) {
        wxButton* b = m_pFilters[static_cast<std::size_t>(i)];
        rf::ApplyButtonBitmaps(b, FilterFace(i, m_Model.m_bFilterOn[static_cast<std::size_t>(i)]));
        b->Refresh();
        // Update paints the button now instead of at the next idle paint, so the new face shows
        // even if the program goes straight on to longer work.
        b->Update();
    }
}

void CHotelResultsTab::Navigate(const std::string& url) { m_pBrowser->NavigateDirect(url); }
// Reloads the web page. It hides wxWindow::Refresh, so a plain Refresh() on this class does not
// repaint the panel; that needs the base class named explicitly.
void CHotelResultsTab::Refresh() { m_pBrowser->Reload(); }
std::string CHotelResultsTab::ShownAddress() const { return m_pBrowser->LocationURL(); }
// Waits until the current event is done, so the calendars are not opened from inside a focus
// change.
void CHotelResultsTab::PostCalendars() {
    CallAfter([this] { m_Model.OnCalendars(); });
}

// ---- layout ----

void CHotelResultsTab::LayoutPage() {
    if (m_Model.m_bLayoutPending) return;
    using rf::ScaleWidth;
    const wxSize c = GetClientSize();
    const int textHeight = GetCharHeight();
    const int rowHeight = std::max({m_pCountry->GetBestSize().GetHeight(), m_pCheckIn->GetBestSize().GetHeight(),
                                    m_pCalendars->GetSize().GetHeight(), textHeight + 2});
    const int top = textHeight + 6;
    // With a text height of 16 and rows 24 high, top is 22, row 1 starts at 48, and rowTop(2) = 74
    // gives a group height of 80.
    auto rowTop = [&](int row) { return top + row * (rowHeight + 2); };
    for (const Placed& p : m_placed) {
        const int h = p.window->GetSize().GetHeight();
        p.window->Move(ScaleWidth(p.x), rowTop(p.row) + (rowHeight - h) / 2);
    }
    const int groupHeight = rowTop(2) + 6;
    m_pCriteriaGroup->SetSize(ScaleWidth(kGroupLeft), 0, ScaleWidth(kGroupWidth), groupHeight);

    // The filter row, then the points of interest, then the browser to the bottom.
    const int y = groupHeight + 6;
    const int x0 = ScaleWidth(kGroupLeft);
    // Offsets are fixed here, so hiding a button would leave a gap, unlike on the rates page,
    // where the rest close up.
    for (int i = 0; i < kFilterButtonCount; ++i)
        m_pFilters[static_cast<std::size_t>(i)]->Move(x0 + ScaleWidth(kFilterOffsets[i]), y);
    const int poiHeight = m_pPointsOfInterest->GetBestSize().GetHeight();
    const int poiLeft = x0 + ScaleWidth(kFilterRowEnd);
    // The width is what remains in the row, held between 80 and 230 units. Unscaled, poiLeft is
    // 738: a client width of 900 gives 158, and 800 gives the minimum of 80.
    m_pPointsOfInterest->SetSize(poiLeft, y + (kFilterHeight - poiHeight) / 2,
                                 std::max(std::min(ScaleWidth(230), c.GetWidth() - poiLeft - 4), ScaleWidth(80)), -1);
    // At least 30 below the row's top, or more if the choice is tall: a height of 24 gives 30, a
    // height of 30 gives 34.
    const int browserTop = y + std::max(30, poiHeight + 4);
    m_pBrowser->SetSize(0, browserTop, std::max(c.GetWidth(), 10), std::max(c.GetHeight() - browserTop, 10));
}

// ---- the user's commands ----

void CHotelResultsTab::OnChoice(wxCommandEvent& e) {
    if (m_bSyncing) return;
    const int index = e.GetSelection();
    switch (e.GetId()) {
        case kCountry: m_Model.OnCountryChange(index); break;
        case kState: m_Model.OnStateChange(index); break;
        case kCity: m_Model.OnCityChange(index); break;
        case kAdults: m_Model.OnAdultsChange(index); break;
        case kChildren: m_Model.OnChildrenChange(index); break;
        case kBeds: m_Model.OnBedsChange(index); break;
        case kPointsOfInterest: m_Model.OnPointOfInterest(index); break;
        // Choices from other controls are passed on to outer handlers.
        default: e.Skip(); break;
    }
}

void CHotelResultsTab::OnButton(wxCommandEvent& e) {
    const int id = e.GetId();
    if (id == kSearch) {
        m_Model.OnSearch();
        return;
    }
    if (id == kCalendars) {
        m_Model.OnCalendars();
        return;
    }
    // The button's position in the id table is the filter number the model works with. Unlike the
    // rates page, this one calls its model directly and does not post a command.
    for (int i = 0; i < kFilterButtonCount; ++i) {
        if (id == rf::rates::kFilterButtonIds[i]) {
            m_Model.OnFilterButton(i);
            return;
        }
    }
    e.Skip();
}

void CHotelResultsTab::OnDateFocus(wxFocusEvent& e) {
    e.Skip();
    // The model decides what a focused date edit leads to; the page does not act on the result
    // here.
    m_Model.OnDateEditFocus();
}
