#include "shell/results/ui/HotelRatesTab.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>

#include "results/ui/CustomListCtrl.h"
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

// The fixed part of the layout (pixels).
constexpr int kCriteriaWidth = 372;
constexpr int kUpperHeight = 166;
constexpr int kFilterTop = 208;
constexpr int kGridTop = 240;
// Filter buttons: widths and the step from each one's left to the next.
constexpr int kFilterWidths[kFilterButtonCount] = {85, 95, 95, 95, 115, 115, 115};
constexpr int kFilterSteps[kFilterButtonCount] = {87, 97, 97, 97, 117, 117, 117};

wxString FilterFace(int which, bool on) {
    return wxString(rf::rates::kFilterFaces[which]) + (on ? " ON" : " OFF");
}

}  // namespace

void CHotelRatesTab::Register() {
    CMainFrame::RegisterPage(rf::Page::Rates, [](wxWindow* sheet, CRoomfinchDlg& dlg) -> wxWindow* {
        return new CHotelRatesTab(sheet, dlg);
    });
}

CHotelRatesTab::CHotelRatesTab(wxWindow* parent, CRoomfinchDlg& dlg)
    : wxPanel(parent, 131, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL),
      m_dlg(dlg),
      m_Model(&dlg) {
    m_pCriteriaGroup = new wxStaticBox(this, kCriteriaGroup, "Search Criteria", wxPoint(5, 0),
                                       wxSize(kCriteriaWidth, kUpperHeight - 4));
    auto label = [this](const char* text, int x, int y) {
        new wxStaticText(this, wxID_ANY, text, wxPoint(x, y + 4), wxSize(62, 18), wxST_NO_AUTORESIZE);
    };
    auto choice = [this](int id, int x, int y, int w) { return new wxChoice(this, id, wxPoint(x, y), wxSize(w, -1)); };
    label("Country:", 14, 20);
    m_pCountry = choice(kCountry, 76, 20, 136);
    label("State:", 14, 50);
    m_pState = choice(kState, 76, 50, 136);
    label("City:", 14, 80);
    m_pCity = choice(kCity, 76, 80, 136);
    label("Adults:", 220, 20);
    m_pAdults = choice(kAdults, 282, 20, 80);
    label("Children:", 220, 50);
    m_pChildren = choice(kChildren, 282, 50, 80);
    label("Beds:", 220, 80);
    m_pBeds = choice(kBeds, 282, 80, 80);
    label("Check in:", 14, 110);
    m_pCheckIn = new wxTextCtrl(this, kCheckIn, "", wxPoint(76, 110), wxSize(90, -1), wxTE_READONLY);
    new wxStaticText(this, wxID_ANY, "Check out:", wxPoint(176, 114), wxSize(72, 18), wxST_NO_AUTORESIZE);
    m_pCheckOut = new wxTextCtrl(this, kCheckOut, "", wxPoint(250, 110), wxSize(90, -1), wxTE_READONLY);
    m_pCalendars = new wxButton(this, kCalendars, "Calendars", wxPoint(14, 136), wxSize(95, 23));
    m_pSearch = new wxButton(this, kSearch, "Search", wxPoint(kCriteriaWidth / 2 - 40, 136), wxSize(80, 23));
    m_pWatchList = new wxCheckBox(this, kWatchList, "Search Using Hotel &Watch List", wxPoint(232, 138));
    rf::ApplyButtonBitmaps(m_pCalendars, "Calendars");
    rf::ApplyButtonBitmaps(m_pSearch, "Search");

    m_pDetailsGroup = new wxStaticBox(this, kDetailsGroup, "Details", wxPoint(kCriteriaWidth + 12, 0),
                                      wxSize(200, kUpperHeight - 4));
    m_pDetails = new CCustomListCtrl(this, kDetails, &m_Model.m_Details, wxPoint(kCriteriaWidth + 20, 20),
                                     wxSize(180, kUpperHeight - 30));
    m_pHint = new wxStaticText(this, kHint,
                               "Select a hotel below to see its details above (right). The best rate for each hotel "
                               "is highlighted in yellow.",
                               wxPoint(8, kUpperHeight + 2));
    m_pPriceCaption = new wxStaticText(this, kPriceCaption, "", wxPoint(8, kUpperHeight + 22));
    int x = 5;
    for (int i = 0; i < kFilterButtonCount; ++i) {
        m_pFilters[static_cast<std::size_t>(i)] = new wxButton(this, rf::rates::kFilterButtonIds[i], FilterFace(i, false),
                                                               wxPoint(x, kFilterTop), wxSize(kFilterWidths[i], 25));
        x += kFilterSteps[i];
    }
    m_pPointsOfInterest = new wxChoice(this, kPointsOfInterest, wxPoint(x + 6, kFilterTop), wxSize(230, -1));
    m_pGrid = new CCustomListCtrl(this, kGrid, &m_Model.m_List, wxPoint(0, kGridTop), wxSize(400, 200));
    m_pGrid->m_pOwner = this;

    // Tooltips.
    m_pAdults->SetToolTip("Select the number of adults here");
    m_pBeds->SetToolTip("Select the number of beds here");
    m_pChildren->SetToolTip("Select the number of children here");
    m_pCountry->SetToolTip("Select the country");
    m_pState->SetToolTip("Select the state");
    m_pCity->SetToolTip("Select the city");
    m_pSearch->SetToolTip("Press Search to begin a hotel rate seach");

    Bind(wxEVT_SIZE, &CHotelRatesTab::OnSize, this);
    Bind(wxEVT_CHOICE, &CHotelRatesTab::OnChoice, this);
    Bind(wxEVT_BUTTON, &CHotelRatesTab::OnButton, this);
    Bind(wxEVT_CHECKBOX, &CHotelRatesTab::OnWatchList, this, kWatchList);
    m_pCheckIn->Bind(wxEVT_SET_FOCUS, &CHotelRatesTab::OnDateFocus, this);
    m_pCheckOut->Bind(wxEVT_SET_FOCUS, &CHotelRatesTab::OnDateFocus, this);
    Bind(wxEVT_GRID_SELECT_CELL, &CHotelRatesTab::OnGridSelect, this, kGrid);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CHotelRatesTab::OnGridLabelClick, this, kGrid);
    Bind(wxEVT_GRID_COL_SIZE, &CHotelRatesTab::OnGridColumnSize, this);

    m_Model.m_fnRunSelectDates = [this](SelectDatesModel& dates) {
        CSelectDatesDlg dialog(this, dates);
        return dialog.ShowModal() == wxID_OK;
    };
    m_Model.SetObserver(this);
    m_dlg.m_pRatesTab = &m_Model;
    m_Model.TakeDialogValues();
    m_Model.OnInitDialog(m_dlg.m_pView ? m_dlg.m_pView->Timers().Now() : std::time(nullptr));
    m_pFilters[kAmenityFilter]->Show(g_bShowAmenitiesFilter != 0);
    m_pGrid->SyncWithModel();
    m_pDetails->SyncWithModel();
    for (int c = 0; c < m_Model.m_List.ColumnCount(); ++c) m_pGrid->AddColumnTip(c, m_Model.m_List.Column(c)->tip.c_str());
    for (int c = 0; c < m_Model.m_Details.ColumnCount(); ++c)
        m_pDetails->AddColumnTip(c, m_Model.m_Details.Column(c)->tip.c_str());
    LayoutPage();
}

CHotelRatesTab::~CHotelRatesTab() {
    m_Model.SetObserver(nullptr);
    if (m_dlg.m_pRatesTab == &m_Model) m_dlg.m_pRatesTab = nullptr;
}

// ---- drawing the model ----

void CHotelRatesTab::ShowChoice(wxChoice* choice, const ChoiceModel& model) {
    bool same = choice->GetCount() == model.items.size();
    for (std::size_t i = 0; same && i < model.items.size(); ++i)
        same = choice->GetString(static_cast<unsigned>(i)) == rf::FromBytes(model.items[i].text);
    if (!same) {
        choice->Clear();
        for (const ChoiceModel::Item& item : model.items) choice->Append(rf::FromBytes(item.text));
    }
    if (choice->GetSelection() != model.selected) choice->SetSelection(model.selected);
    choice->Enable(model.enabled);
    choice->Show(model.visible);
}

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
    m_pSearch->Enable(m_Model.m_bSearchEnabled);
    m_pCalendars->Enable(m_Model.m_bCalendarsEnabled);
    m_pWatchList->SetValue(m_Model.m_bUseWatchList != 0);
    m_pWatchList->Enable(m_Model.m_bWatchBoxEnabled);
    m_pWatchList->Show(m_Model.m_bWatchBoxVisible);
    m_pFilters[kWebsiteFilter]->Enable(m_Model.m_bWebsiteFilterEnabled);
    m_bSyncing = false;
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
    const wxSize c = GetClientSize();
    m_pGrid->SetSize(0, kGridTop, std::max(c.GetWidth(), 10), std::max(c.GetHeight() - kGridTop, 10));
    const int groupLeft = kCriteriaWidth + 12;
    m_pDetailsGroup->SetSize(groupLeft, 0, std::max(c.GetWidth() - groupLeft - 2, 10), kUpperHeight - 4);
    m_pDetails->SetSize(groupLeft + 8, 20, std::max(c.GetWidth() - (groupLeft + 8) - 6, 10), kUpperHeight - 30);
    m_pSearch->SetSize(kCriteriaWidth / 2 - 40, m_pSearch->GetPosition().y, 80, 23);
    m_pPriceCaption->Refresh();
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
    GetParent()->SetFocus();  // the tab sheet takes the focus first
    if (m_Model.OnDateEditFocus()) CallAfter([this] { m_Model.OnCalendars(); });
}

void CHotelRatesTab::OnGridSelect(wxGridEvent& e) {
    e.Skip();
    // The grid has told its model; the details follow once the event is through.
    const int row = e.GetRow();
    CallAfter([this, row] {
        if (m_Model.m_List.SelectedRow() != row) m_Model.m_List.SetSelectedRow(row);
        m_Model.ShowHotelDetails();
        m_pDetails->SyncWithModel();
    });
}

void CHotelRatesTab::OnGridLabelClick(wxGridEvent& e) {
    if (e.GetRow() == -1 && e.GetCol() >= 0) {
        m_Model.SortBy(e.GetCol());
        m_pGrid->SyncWithModel();
        return;  // the grid does not select the column
    }
    e.Skip();
}

void CHotelRatesTab::OnGridColumnSize(wxGridSizeEvent& e) {
    e.Skip();
    CCustomListCtrl* list = e.GetEventObject() == m_pDetails ? m_pDetails : m_pGrid;
    const int column = e.GetRowOrCol();
    list->Model()->SetColumnWidth(column, list->GetColSize(column));
}
