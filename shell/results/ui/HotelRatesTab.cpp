/*
 * Builds the rates page's controls, lays them out and passes the user's actions to the
 * HotelRatesModel that the page owns. Traffic runs two ways: event handlers call the model, and
 * the model calls back through the observer methods, which copy its state into the controls.
 * m_bSyncing keeps the second direction from feeding the first. The constructor makes the controls
 * before it becomes the observer and initializes the model, because the callbacks use the control
 * pointers. Work that must wait for an event to finish is deferred with CallAfter or a posted
 * command.
 */
#include "shell/results/ui/HotelRatesTab.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <ctime>

#include "results/ui/CustomListCtrl.h"
#include "results/ui/CustomListStyle.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "results/DateDialog.h"
#include "results/ui/DateDialogs.h"
#include "foundation/Globals.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "shell/ui/MainFrame.h"

namespace {

// Control ids of template 131.
enum : int {
    // Several of these numbers are also used by HotelResultsTab.cpp. Each page binds its handlers
    // on its own panel, so the two do not mix. Within a page they must stay distinct from
    // kFilterButtonIds, since OnButton tells its buttons apart by id.
    kCriteriaGroup = 1016,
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
    kWatchList = 1172,
    kDetailsGroup = 1018,
    kDetails = 1019,
    kGrid = 1014,
    kHint = 1015,
    kPriceCaption = 1024,
    kPointsOfInterest = 1289,
};

// The layout's widths and offsets across, in the units of the 8-point dialog font (scaled with
// rf::ScaleWidth); heights come from the controls themselves.
constexpr int kCriteriaLeft = 5;
constexpr int kCriteriaWidth = 372;
// 372 + 12 = 384, while the criteria group ends at 5 + 372 = 377, which leaves a gap of 7 units
// between the two groups.
constexpr int kDetailsLeft = kCriteriaWidth + 12;
constexpr int kTextLeft = 8;
// Filter buttons: widths and the step from each one's left to the next; all 25 pixels high.
constexpr int kFilterWidths[kFilterButtonCount] = {85, 95, 95, 95, 115, 115, 115};
// Each step is the button's width plus a gap of 2, so a changed width needs its step changed too.
constexpr int kFilterSteps[kFilterButtonCount] = {87, 97, 97, 97, 117, 117, 117};
constexpr int kFilterHeight = 25;
// The criteria's controls across: labels at 14 and 220 (Check out at 176), choices and edits at
// 76 and 282 (the check-out edit at 250).
constexpr int kChoiceLeft[2] = {76, 282};

// The result names the bitmaps for filter number which in its on or off state; NewBitmapButton and
// ApplyButtonBitmaps take it as the face.
wxString FilterFace(int which, bool on) { return wxString(rf::rates::FilterFaceText(which, on)); }

}  // namespace

// Only stores a factory; the page is made when the main window calls it. The sheet is the new
// page's parent, and wxWidgets deletes child windows with their parent, so nobody keeps an owning
// pointer.
void CHotelRatesTab::Register() {
    CMainFrame::RegisterPage(rf::Page::Rates, [](wxWindow* sheet, CRoomfinchDlg& dlg) -> wxWindow* {
        return new CHotelRatesTab(sheet, dlg);
    });
}

CHotelRatesTab::CHotelRatesTab(wxWindow* parent, CRoomfinchDlg& dlg)
    : wxPanel(parent, 131, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL),
      m_dlg(dlg),
      m_Model(&dlg) {
    using rf::ScaleWidth;
    // The group box is made before the controls that stand in it, as wxWidgets asks of sibling
    // controls drawn over a static box.
    m_pCriteriaGroup = new wxStaticBox(this, kCriteriaGroup, "Search Criteria");
    // A label's edges are scaled, not its width, so that it ends where its control begins.
    auto label = [this](const char* text, int x, int row, int width) {
        auto* l = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition,
                                   wxSize(ScaleWidth(x + width) - ScaleWidth(x), -1), wxST_NO_AUTORESIZE);
        // The position is kept unscaled, so LayoutPage can place the label again at each resize
        // without adding up rounding errors.
        m_criteriaLabels.push_back({l, x, row});
    };
    auto choice = [this](int id, int w) { return new wxChoice(this, id, wxDefaultPosition, wxSize(ScaleWidth(w), -1)); };
    // The order of creation is also the Tab order, so moving these lines changes how the keyboard
    // walks the page. Each label's x plus width gives its control's left edge: 14 + 62 = 76 and
    // 220 + 62 = 282, the two values of kChoiceLeft.
    label("Country:", 14, 0, 62);
    m_pCountry = choice(kCountry, 136);
    label("State:", 14, 1, 62);
    m_pState = choice(kState, 136);
    label("City:", 14, 2, 62);
    m_pCity = choice(kCity, 136);
    label("Adults:", 220, 0, 62);
    m_pAdults = choice(kAdults, 80);
    label("Children:", 220, 1, 62);
    m_pChildren = choice(kChildren, 80);
    label("Beds:", 220, 2, 62);
    m_pBeds = choice(kBeds, 80);
    label("Check in:", 14, 3, 62);
    // Read-only, because a date is picked in the Select Dates dialog; focusing the edit leads
    // there through OnDateFocus.
    m_pCheckIn = new wxTextCtrl(this, kCheckIn, "", wxDefaultPosition, wxSize(ScaleWidth(90), -1), wxTE_READONLY);
    label("Check out:", 176, 3, 72);
    m_pCheckOut = new wxTextCtrl(this, kCheckOut, "", wxDefaultPosition, wxSize(ScaleWidth(90), -1), wxTE_READONLY);
    m_pCalendars = rf::NewBitmapButton(this, kCalendars, "Calendars", wxDefaultPosition, wxSize(ScaleWidth(95), 23));
    m_pSearch = rf::NewBitmapButton(this, kSearch, "Search", wxDefaultPosition, wxSize(ScaleWidth(80), 23));
    m_pWatchList = new wxCheckBox(this, kWatchList, "Search Using Hotel &Watch List");

    m_pDetailsGroup = new wxStaticBox(this, kDetailsGroup, rf::FromBytes(m_Model.m_strDetailsCaption));
    m_pDetails = new CCustomListCtrl(this, kDetails, &m_Model.m_Details);
    m_pHint = new wxStaticText(this, kHint,
                               "Select a hotel below to see its details above (right). The best rate for each hotel "
                               "is highlighted in yellow.");
    m_pPriceCaption = new wxStaticText(this, kPriceCaption, "");
    // The index i ties together a filter's id, face, width, step, command and m_bFilterOn entry,
    // so these arrays must keep the same order.
    for (int i = 0; i < kFilterButtonCount; ++i)
        m_pFilters[static_cast<std::size_t>(i)] =
            rf::NewBitmapButton(this, rf::rates::kFilterButtonIds[i], FilterFace(i, false), wxDefaultPosition,
                                wxSize(ScaleWidth(kFilterWidths[i]), kFilterHeight));
    m_pPointsOfInterest = new wxChoice(this, kPointsOfInterest, wxDefaultPosition, wxSize(ScaleWidth(230), -1));
    m_pGrid = new CCustomListCtrl(this, kGrid, &m_Model.m_List);
    m_pGrid->m_pOwner = this;

    // Tooltips.
    m_pAdults->SetToolTip("Select the number of adults here");
    m_pBeds->SetToolTip("Select the number of beds here");
    m_pChildren->SetToolTip("Select the number of children here");
    m_pCountry->SetToolTip("Select the country");
    m_pState->SetToolTip("Select the state");
    m_pCity->SetToolTip("Select the city");
    m_pSearch->SetToolTip("Press Search to begin a hotel rate seach");

    // Choice, button and check box events are command events and travel up to the panel, so one
    // handler can serve many controls by id. Focus events do not travel up, which is why the two
    // date edits are bound one by one.
    Bind(wxEVT_SIZE, &CHotelRatesTab::OnSize, this);
    Bind(wxEVT_CHOICE, &CHotelRatesTab::OnChoice, this);
    Bind(wxEVT_BUTTON, &CHotelRatesTab::OnButton, this);
    Bind(wxEVT_CHECKBOX, &CHotelRatesTab::OnWatchList, this, kWatchList);
    m_pCheckIn->Bind(wxEVT_SET_FOCUS, &CHotelRatesTab::OnDateFocus, this);
    m_pCheckOut->Bind(wxEVT_SET_FOCUS, &CHotelRatesTab::OnDateFocus, this);
    Bind(wxEVT_GRID_SELECT_CELL, &CHotelRatesTab::OnGridSelect, this, kGrid);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CHotelRatesTab::OnGridLabelClick, this, kGrid);
    // The grid's button cells, a click whose press it cancelled, and the detail list's double click.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_Model.BookSelectedHotel(); }, rf::ID_CELL_BOOK);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_Model.ShowSelectedHotelMap(); }, rf::ID_CELL_MAP);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_Model.ShowSelectedHotelReviews(); }, rf::ID_CELL_REVIEWS);
    m_pGrid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& e) {
        e.Skip();
        m_Model.OnGridClick(m_pGrid->CancelCellPress());
    });
    m_pDetails->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& e) {
        e.Skip();
        // After the click has selected its row.
        CallAfter([this] { m_Model.BookSelectedHotel(); });
    });

    // Lets the model ask for dates without knowing about windows. It reports true for OK alone, so
    // a cancelled dialog counts as no new dates. Capturing this is sound because the model is a
    // member of the page.
    m_Model.m_fnRunSelectDates = [this](SelectDatesModel& dates) {
        CSelectDatesDlg dialog(this, dates);
        return dialog.ShowModal() == wxID_OK;
    };
    // The order matters: the observer is set and the main dialog can reach the model before
    // OnInitDialog runs, so changes made during initialization already arrive at the controls
    // built above.
    m_Model.SetObserver(this);
    m_dlg.m_pRatesTab = &m_Model;
    m_Model.TakeDialogValues();
    // The time comes from the main view's timers when there is a view, otherwise from the system
    // clock.
    m_Model.OnInitDialog(m_dlg.m_pView ? m_dlg.m_pView->Timers().Now() : std::time(nullptr));
    // The global is read here once, and before LayoutPage, which gives a hidden filter button no
    // space.
    m_pFilters[kAmenityFilter]->Show(g_bShowAmenitiesFilter != 0);
    m_pGrid->SyncWithModel();
    m_pDetails->SyncWithModel();
    // LayoutPage returns early while the model is uninitialized, so size events that came during
    // construction may have placed nothing. This call makes up for them.
    LayoutPage();
}

// The model is destroyed after this body, so it is detached first and cannot call back into a page
// that is being torn down. The main dialog's pointer is cleared only if it still points here,
// which leaves another page's registration alone.
CHotelRatesTab::~CHotelRatesTab() {
    m_Model.SetObserver(nullptr);
    if (m_dlg.m_pRatesTab == &m_Model) m_dlg.m_pRatesTab = nullptr;
}

// ---- drawing the model ----

void CHotelRatesTab::ShowChoice(wxChoice* choice, const ChoiceModel& model) {
    // The count is compared first, then the texts up to the first difference. With equal lists the
    // control is not cleared, which avoids flicker and keeps an open list usable.
    bool same = choice->GetCount() == model.items.size();
    for (std::size_t i = 0; same && i < model.items.size(); ++i)
        same = choice->GetString(static_cast<unsigned>(i)) == rf::FromBytes(model.items[i].text);
    if (!same) {
        choice->Clear();
        for (const ChoiceModel::Item& item : model.items) choice->Append(rf::FromBytes(item.text));
    }
    // Checked after the refill, because Clear drops the selection. SetSelection sends no choice
    // event, so the model does not hear its own value back.
    if (choice->GetSelection() != model.selected) choice->SetSelection(model.selected);
    choice->Enable(model.enabled);
    choice->Show(model.visible);
}

// Copies the whole criteria state each time, whichever part changed. The handlers for choices and
// the check box ignore events while m_bSyncing is set, so a change coming from the model is not
// taken for a user's.
void CHotelRatesTab::CriteriaChanged() {
    m_bSyncing = true;
    ShowChoice(m_pCountry, m_Model.m_Countries);
    ShowChoice(m_pState, m_Model.m_States);
    ShowChoice(m_pCity, m_Model.m_Cities);
    ShowChoice(m_pAdults, m_Model.m_Adults);
    ShowChoice(m_pChildren, m_Model.m_Children);
    ShowChoice(m_pBeds, m_Model.m_Beds);
    ShowChoice(m_pPointsOfInterest, m_Model.m_PointsOfInterest);
    m_pCheckIn->ChangeValue(rf::FromBytes(m_Model.m_strCheckIn));
    m_pCheckOut->ChangeValue(rf::FromBytes(m_Model.m_strCheckOut));
    // The bitmaps are replaced only when the state flips, since this method runs on each criteria
    // change.
    if (m_bSearchFaceInitializing != (m_Model.m_bSearchInitializing != 0)) {
        m_bSearchFaceInitializing = m_Model.m_bSearchInitializing != 0;
        rf::ApplyButtonBitmaps(m_pSearch, m_bSearchFaceInitializing ? "Initializing" : "Search");
    }
    m_pSearch->Enable(m_Model.m_bSearchEnabled);
    m_pCalendars->Enable(m_Model.m_bCalendarsEnabled);
    m_pWatchList->SetValue(m_Model.m_bUseWatchList != 0);
    m_pWatchList->Enable(m_Model.m_bWatchBoxEnabled);
    // Compared before Show, as afterwards the old state is lost. The box takes a row of its own,
    // so showing or hiding it moves everything below the criteria.
    const bool relayout = m_pWatchList->IsShown() != m_Model.m_bWatchBoxVisible;
    m_pWatchList->Show(m_Model.m_bWatchBoxVisible);
    m_pFilters[kWebsiteFilter]->Enable(m_Model.m_bWebsiteFilterEnabled);
    m_bSyncing = false;
    if (relayout) LayoutPage();
}

void CHotelRatesTab::FilterButtonsChanged() {
    for (int i = 0; i < kFilterButtonCount; ++i) {
        wxButton* b = m_pFilters[static_cast<std::size_t>(i)];
        rf::ApplyButtonBitmaps(b, FilterFace(i, m_Model.m_bFilterOn[static_cast<std::size_t>(i)]));
        b->Refresh();
    }
    m_pPriceCaption->SetLabel(rf::FromBytes(m_Model.m_strPriceCaption));
}

void CHotelRatesTab::DetailsCaptionChanged() { m_pDetailsGroup->SetLabel(rf::FromBytes(m_Model.m_strDetailsCaption)); }

// ---- layout ----

void CHotelRatesTab::OnSize(wxSizeEvent& e) {
    e.Skip();
    LayoutPage();
}

void CHotelRatesTab::LayoutPage() {
    if (m_Model.m_bNotInitialized) return;
    using rf::ScaleWidth;
    const wxSize c = GetClientSize();
    // The criteria stand in rows as tall as their tallest control, below the group's caption.
    const int textHeight = GetCharHeight();
    // Row height follows the tallest kind of control, so a larger font or theme cannot make rows
    // overlap. With a text height of 16 and a tallest control of 24, pitch is 26, top is 22 and
    // row 3 starts at 22 + 3 * 26 = 100; a control 20 high is then placed at 102.
    const int rowHeight = std::max({m_pCountry->GetBestSize().GetHeight(), m_pCheckIn->GetBestSize().GetHeight(),
                                    m_pCalendars->GetSize().GetHeight(), textHeight + 2});
    const int pitch = rowHeight + 2;
    const int top = textHeight + 6;
    auto rowTop = [&](int row) { return top + row * pitch; };
    // A control of its own height, vertically centred in its row.
    auto place = [&](wxWindow* w, int x, int row, int height = -1) {
        const int h = height > 0 ? height : w->GetSize().GetHeight();
        w->Move(ScaleWidth(x), rowTop(row) + (rowHeight - h) / 2);
    };
    for (const CriteriaLabel& l : m_criteriaLabels) {
        l.label->SetSize(l.label->GetSize().GetWidth(), textHeight + 2);
        place(l.label, l.x, l.row);
    }
    wxWindow* const choices[2][3] = {{m_pCountry, m_pState, m_pCity}, {m_pAdults, m_pChildren, m_pBeds}};
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row) place(choices[column][row], kChoiceLeft[column], row);
    place(m_pCheckIn, kChoiceLeft[0], 3);
    place(m_pCheckOut, 250, 3);
    place(m_pCalendars, 14, 4);
    // Search: half the group's width less 40 across.
    m_pSearch->Move(ScaleWidth(kCriteriaWidth / 2 - 40), rowTop(4) + (rowHeight - m_pSearch->GetSize().GetHeight()) / 2);
    // With the same numbers five rows give a group height of 22 + 130 + 6 = 158, and the watch
    // list's sixth row makes it 184.
    int rows = 5;
    if (m_pWatchList->IsShown()) place(m_pWatchList, 14, rows++);  // a hotelier's box has a row of its own
    const int groupHeight = rowTop(rows) + 6;
    m_pCriteriaGroup->SetSize(ScaleWidth(kCriteriaLeft), 0, ScaleWidth(kCriteriaWidth), groupHeight);

    // The detail list to the right of the criteria, as high as they are.
    const int detailsLeft = ScaleWidth(kDetailsLeft);
    // The lower bound of 10 keeps the size positive when the window is narrower than the criteria.
    m_pDetailsGroup->SetSize(detailsLeft, 0, std::max(c.GetWidth() - detailsLeft - 2, 10), groupHeight);
    const int listLeft = detailsLeft + ScaleWidth(8);
    m_pDetails->SetSize(listLeft, top, std::max(c.GetWidth() - listLeft - 6, 10), std::max(groupHeight - top - 8, 10));

    // The hint and the price caption, one line each, then the filter buttons in one row.
    int y = groupHeight + 4;
    m_pHint->Move(ScaleWidth(kTextLeft), y);
    y += textHeight + 4;
    m_pPriceCaption->Move(ScaleWidth(kTextLeft), y);
    m_pPriceCaption->Refresh();
    y += textHeight + 6;
    const int filterRow = std::max(kFilterHeight, m_pPointsOfInterest->GetBestSize().GetHeight());
    int x = ScaleWidth(kCriteriaLeft);
    for (int i = 0; i < kFilterButtonCount; ++i) {
        wxButton* b = m_pFilters[static_cast<std::size_t>(i)];
        // A hidden button adds no step, so the ones after it move left and close the gap.
        if (!b->IsShown()) continue;
        b->Move(x, y + (filterRow - kFilterHeight) / 2);
        x += ScaleWidth(kFilterSteps[i]);
    }
    x += ScaleWidth(6);
    // The choice takes the room left in the row, between 80 and 230 units. Unscaled, with x at
    // 740, a client width of 900 gives 156, while 800 would leave 56 and gives 80.
    m_pPointsOfInterest->SetSize(x, y, std::max(std::min(ScaleWidth(230), c.GetWidth() - x - 4), ScaleWidth(80)), -1);
    const int gridTop = y + filterRow + 4;
    m_pGrid->SetSize(0, gridTop, std::max(c.GetWidth(), 10), std::max(c.GetHeight() - gridTop, 10));
}

// ---- the user's commands ----

void CHotelRatesTab::OnChoice(wxCommandEvent& e) {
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
        default: e.Skip(); break;
    }
}

void CHotelRatesTab::OnButton(wxCommandEvent& e) {
    const int id = e.GetId();
    if (id == kSearch) {
        m_Model.OnSearch();
        return;
    }
    if (id == kCalendars) {
        m_Model.OnCalendars();
        return;
    }
    for (int i = 0; i < kFilterButtonCount; ++i) {
        if (id == rf::rates::kFilterButtonIds[i]) {
            // Posted, so the filter dialog opens after the click has been handled.
            if (m_dlg.m_pView)
                m_dlg.m_pView->Target().Post(rf::WM_COMMAND, static_cast<std::uintptr_t>(rf::rates::kFilterCommands[i]), 0);
            return;
        }
    }
    e.Skip();
}

void CHotelRatesTab::OnWatchList(wxCommandEvent& e) {
    if (!m_bSyncing) m_Model.OnWatchList(e.IsChecked());
}

void CHotelRatesTab::OnDateFocus(wxFocusEvent& e) {
    e.Skip();
    // Moving the focus off the edit means it does not get the focus back when the date dialog
    // closes, which would call this handler again.
    GetParent()->SetFocus();  // the tab sheet takes the focus first
    if (m_Model.OnDateEditFocus()) CallAfter([this] { m_Model.OnCalendars(); });
}

void CHotelRatesTab::OnGridSelect(wxGridEvent& e) {
    e.Skip();
    // The grid has told its model; the details follow once the event is through.
    const int row = e.GetRow();
    // The row is copied because the event object is gone when this runs. It also settles the case
    // where the model's selection differs from the clicked row: the event's row wins, and the
    // details are built from it before the list is redrawn.
    CallAfter([this, row] {
        if (m_Model.m_List.SelectedRow() != row) m_Model.m_List.SetSelectedRow(row);
        m_Model.ShowHotelDetails();
        m_pDetails->SyncWithModel();
    });
}

void CHotelRatesTab::OnGridLabelClick(wxGridEvent& e) {
    // Row -1 with a column of 0 or more is a column heading. The corner and the row labels have
    // column -1 and get the grid's own handling.
    if (e.GetRow() == -1 && e.GetCol() >= 0) {
        m_Model.SortBy(e.GetCol());
        m_pGrid->SyncWithModel();
        return;  // the grid does not select the column
    }
    e.Skip();
}
