/*
 * Lets the user pick the dates, hotel count, site and locations of a load, and then shows how far
 * the load has got. The first dialog works in a loop: a user's action copies the controls into the
 * model, the model decides what follows, and ShowValues paints the result back. ReadSelection and
 * ShowSelection carry the selected rows between the grids and the model's row marks. The progress
 * window is driven through a view object that refers to it weakly, and releasing that object
 * destroys the window.
 */
#include "batch/ui/TopHotelsDlg.h"

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "results/ui/CustomListCtrl.h"

using namespace rf::tophotels;

namespace {

// wxDateTime counts months from 0 and CTime from 1, so March goes over as 3 - 1 = 2. The hour is
// fixed at noon, where a daylight-saving shift of an hour cannot move the value to another day.
wxDateTime ToWx(CTime t) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(t.GetDay()), static_cast<wxDateTime::Month>(t.GetMonth() - 1),
                      t.GetYear(), 12);
}

// The way back from ToWx: March comes as 2 and leaves as 3, again at noon. A date that FromLocal
// cannot make becomes a default CTime.
CTime FromWx(const wxDateTime& d) {
    return CTime::FromLocal(d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay(), 12).value_or(CTime());
}

}  // namespace

// ---- Load Top Hotels ----

CLoadTopHotelsDlg::CLoadTopHotelsDlg(wxWindow* parent, rf::LoadTopHotelsModel& model)
    : wxDialog(parent, 170, "Load Top Hotels", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_model(model) {
    // The model is initialised before the controls are made, because the calendars and the count
    // box below take their first values from its fields.
    m_model.OnInitDialog();

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, "Select the arrival date:"), 0, wxBOTTOM, 3);
    m_pArrival = new wxCalendarCtrl(this, kArrival, ToWx(m_model.m_arrival), wxDefaultPosition, wxDefaultSize,
                                    wxCAL_SHOW_HOLIDAYS | wxCAL_SEQUENTIAL_MONTH_SELECTION);
    left->Add(m_pArrival, 0, wxBOTTOM, 8);
    left->Add(new wxStaticText(this, wxID_ANY, "Select the departure date:"), 0, wxBOTTOM, 3);
    m_pDeparture = new wxCalendarCtrl(this, kDeparture, ToWx(m_model.m_departure), wxDefaultPosition, wxDefaultSize,
                                      wxCAL_SHOW_HOLIDAYS | wxCAL_SEQUENTIAL_MONTH_SELECTION);
    left->Add(m_pDeparture, 0, wxBOTTOM, 8);

    auto* count = new wxBoxSizer(wxHORIZONTAL);
    count->Add(new wxStaticText(this, wxID_ANY, "Nmber of hotels:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    wxArrayString counts;
    for (const char* c : kHotelCounts) counts.Add(c);
    m_pCount = new wxComboBox(this, kCount, rf::FromBytes(m_model.m_strCount), wxDefaultPosition, wxDefaultSize,
                              counts, wxCB_READONLY);
    m_pCount->SetToolTip(kCountTip);
    count->Add(m_pCount, 0, wxALIGN_CENTER_VERTICAL);
    left->Add(count, 0, wxBOTTOM, 8);
    auto* sites = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a group that the next radio button joins, so choosing one site clears the
    // other. ReadValues relies on this and asks only the Orbitz button.
    m_pExpedia = new wxRadioButton(this, kExpedia, "&Expedia", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pOrbitz = new wxRadioButton(this, kOrbitz, "&Orbitz");
    sites->Add(m_pExpedia, 0, wxRIGHT, 12);
    sites->Add(m_pOrbitz, 0);
    left->Add(sites, 0);

    // Each list as wide as its three columns and a scroll bar.
    int width = 0;
    for (int c = 0; c < m_model.m_Master.ColumnCount(); ++c) width += rf::ScaleWidth(m_model.m_Master.Column(c)->width);
    const wxSize listSize(width + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) + 6, 10 * GetCharHeight() + 40);
    // Both lists get the size worked out from the master list's columns, so they line up one above
    // the other.
    m_pMaster = new CCustomListCtrl(this, kMaster, &m_model.m_Master, wxDefaultPosition, listSize);
    m_pActive = new CCustomListCtrl(this, kActive, &m_model.m_Active, wxDefaultPosition, listSize);
    for (CCustomListCtrl* list : {m_pMaster, m_pActive}) {
        list->SetMinSize(listSize);
        for (int c = 0; c < list->Model()->ColumnCount(); ++c)
            list->AddColumnTip(c, list->Model()->Column(c)->tip.c_str());
        // Several rows may be selected; the grid's selection is read into the model's marks.
        list->Bind(wxEVT_GRID_RANGE_SELECTED, [this](wxGridRangeSelectEvent& e) {
            // Skip lets the grid finish its own handling, and CallAfter puts off the read until
            // the event is over, when GetSelectedRows gives the settled selection. ReadSelection
            // takes in both lists, so it does not matter which one sent the event.
            e.Skip();
            CallAfter([this] { ReadSelection(); });
        });
        list->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CLoadTopHotelsDlg::OnLabelClick, this);
    }

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(this, wxID_ANY, "Master location list:"), 0, wxBOTTOM, 3);
    right->Add(m_pMaster, 1, wxEXPAND | wxBOTTOM, 6);
    auto* listButtons = new wxBoxSizer(wxHORIZONTAL);
    listButtons->Add(new wxButton(this, kAdd, "&Add Locations"), 0, wxRIGHT, 6);
    listButtons->Add(new wxButton(this, kRemove, "&Remove Locations"), 0);
    right->Add(listButtons, 0, wxBOTTOM, 6);
    right->Add(new wxStaticText(this, wxID_ANY, "Active location list:"), 0, wxBOTTOM, 3);
    right->Add(m_pActive, 1, wxEXPAND);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(left, 0, wxRIGHT, 12);
    body->Add(right, 1, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer();
    bottom->Add(new wxButton(this, kLoad, "&Load"), 0, wxRIGHT, 6);
    bottom->Add(new wxButton(this, kCancel, "&Cancel"), 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND | wxALL, 10);
    top->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);

    // Enter presses nothing; Escape is Cancel.
    SetAffirmativeId(wxID_NONE);
    SetEscapeId(kCancel);
    // Returning without Skip swallows the key, so Enter does not reach a focused button either.
    // Other keys must be skipped or the controls would get no keyboard input.
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) return;
        e.Skip();
    });
    Bind(wxEVT_BUTTON, &CLoadTopHotelsDlg::OnButton, this);
    Bind(wxEVT_CALENDAR_SEL_CHANGED, &CLoadTopHotelsDlg::OnCalendar, this);
    ShowValues();
    ShowSelection(m_pActive);
    CentreOnParent();
}

// Gives null for an id that is unknown or not a button. ShowValues uses the result unchecked, so
// the ids it asks for must be among the buttons made in the constructor.
wxButton* CLoadTopHotelsDlg::Button(int id) const { return dynamic_cast<wxButton*>(FindWindow(id)); }

// Leaves the dates out, as OnCalendar hands those to the model itself. If the count's text has no
// exact byte form, the model keeps the count it had.
void CLoadTopHotelsDlg::ReadValues() {
    m_model.m_strCount = rf::ToBytesExact(m_pCount->GetValue()).value_or(m_model.m_strCount);
    m_model.m_nSite = m_pOrbitz->GetValue() ? 1 : 0;
}

// Clears the marks of all rows before setting those of the selected ones, so that a deselected row
// loses its mark: with row 1 marked and rows 2 and 4 now selected, only 2 and 4 end up marked. The
// model is told once, after both lists are complete, and ShowValues then brings the buttons into
// line.
void CLoadTopHotelsDlg::ReadSelection() {
    if (m_bShowing) return;
    ReadValues();
    for (CCustomListCtrl* list : {m_pMaster, m_pActive}) {
        ListModel& model = *list->Model();
        for (int row = 0; row < model.RowCount(); ++row) model.SetRowMarked(row, false);
        for (int row : list->GetSelectedRows()) model.SetRowMarked(row, true);
        // The marks are the selection; the cursor's row alone is not.
        model.SetSelectedRow(-1);
        list->ForceRefresh();
    }
    m_model.OnSelectionChanged();
    ShowValues();
}

// The reverse of ReadSelection for one list. The grid is synchronised first, so that it has the
// model's rows before any is selected by number. SelectRow gets true to add to the selection;
// without it each marked row would replace the one before and only the last would stay selected.
void CLoadTopHotelsDlg::ShowSelection(CCustomListCtrl* list) {
    m_bShowing = true;
    list->SyncWithModel();
    list->ClearSelection();
    ListModel& model = *list->Model();
    for (int row = 0; row < model.RowCount(); ++row)
        if (model.IsRowMarked(row)) list->SelectRow(row, true);
    model.SetSelectedRow(-1);
    list->ForceRefresh();
    m_bShowing = false;
}

// While m_bShowing is set, OnCalendar ignores events, so painting the model's dates is not taken
// for a choice by the user. Each range is set before its date, since a calendar refuses a date
// outside its range: if the old range ended on the 10th, the 15th could not be set until the new
// range was in force. The count is not written here; its box is filled in the constructor.
void CLoadTopHotelsDlg::ShowValues() {
    m_bShowing = true;
    m_pArrival->SetDateRange(ToWx(m_model.m_arrivalFirst), ToWx(m_model.m_arrivalLast));
    m_pArrival->SetDate(ToWx(m_model.m_arrival));
    m_pDeparture->SetDateRange(ToWx(m_model.m_departureFirst), ToWx(m_model.m_departureLast));
    m_pDeparture->SetDate(ToWx(m_model.m_departure));
    m_pExpedia->SetValue(m_model.m_nSite == 0);
    m_pOrbitz->SetValue(m_model.m_nSite != 0);
    Button(kAdd)->Enable(m_model.m_bAddEnabled);
    Button(kRemove)->Enable(m_model.m_bRemoveEnabled);
    Button(kLoad)->Enable(m_model.m_bLoadEnabled);
    m_bShowing = false;
}

// The count and the site are read first, so the model works from current values when it takes the
// new date. ShowValues then sets both dates and both ranges, which shows the user anything the
// model has adjusted.
void CLoadTopHotelsDlg::OnCalendar(wxCalendarEvent& e) {
    if (m_bShowing) return;
    ReadValues();
    if (e.GetId() == kArrival)
        m_model.OnArrivalChanged(FromWx(m_pArrival->GetDate()));
    else if (e.GetId() == kDeparture)
        m_model.OnDepartureChanged(FromWx(m_pDeparture->GetDate()));
    ShowValues();
}

// Row -1 with a column of 0 or more is a column heading; row labels and the corner are passed on.
// A heading click is not skipped, which keeps the grid from selecting the whole column. The grid
// selects by row number, so after the model has handled the click the selection is rebuilt from
// the marks.
void CLoadTopHotelsDlg::OnLabelClick(wxGridEvent& e) {
    auto* list = dynamic_cast<CCustomListCtrl*>(e.GetEventObject());
    if (!list || e.GetRow() != -1 || e.GetCol() < 0) {
        e.Skip();
        return;
    }
    m_model.OnColumnClick(*list->Model(), e.GetCol());
    ShowSelection(list);
}

// Add, Remove and Load call ReadSelection themselves because the read queued by the last selection
// event may not have run yet. After Add or Remove the active list is synchronised and its
// selection is set from the marks the model left.
void CLoadTopHotelsDlg::OnButton(wxCommandEvent& e) {
    switch (e.GetId()) {
        case kAdd:
            ReadSelection();
            m_model.OnAdd();
            ShowSelection(m_pActive);
            break;
        case kRemove:
            ReadSelection();
            m_model.OnRemove();
            ShowSelection(m_pActive);
            break;
        case kLoad:
            ReadSelection();
            // ReadSelection has just let the model work out its state again, so Load can turn out
            // to be disabled even though its button could still be pressed.
            if (!m_model.m_bLoadEnabled) return;
            m_model.OnLoad();
            EndModal(wxID_OK);
            return;
        case kCancel:
            EndModal(wxID_CANCEL);
            return;
        default:
            e.Skip();
            return;
    }
    ShowValues();
}

// The dialog edits the model directly and undoes nothing on Cancel, so the caller must go by the
// result and not by the model's contents. Cancel and Escape both give false.
bool RunLoadTopHotelsDlg(wxWindow* parent, rf::LoadTopHotelsModel& model) {
    CLoadTopHotelsDlg dialog(parent, model);
    return dialog.ShowModal() == wxID_OK;
}

// ---- the progress window ----

CTopHotelsProgressDlg::CTopHotelsProgressDlg(wxWindow* owner, int range, std::function<void()> stop)
    : wxDialog(owner, 171, "Top Hotels Progress", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_fnStop(std::move(stop)) {
    // Wide enough for the longest heading and a long location name.
    const int width = std::max(rf::ScaleWidth(260), GetTextExtent("Retrieving top 200 hotels from:").GetWidth() + 20);
    // wxST_NO_AUTORESIZE keeps the label at the width worked out above when SetHeading changes its
    // text.
    m_pHeading = new wxStaticText(this, kHeading, "Retrieving Top Hotels From:", wxDefaultPosition, wxSize(width, -1),
                                  wxST_NO_AUTORESIZE);
    m_pLocation = new wxStaticText(this, kLocation, "Location", wxDefaultPosition, wxSize(width, -1),
                                   wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    // A range of 0 is raised to 1, so the gauge has a positive range even with nothing to search.
    m_pBar = new wxGauge(this, kBar, std::max(range, 1), wxDefaultPosition, wxSize(width, -1));
    m_pBar->SetValue(0);
    m_pStop = new wxButton(this, kStop, "&Stop");
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pHeading, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    top->Add(m_pLocation, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    top->Add(m_pBar, 0, wxALL, 10);
    top->Add(m_pStop, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);

    // Enter, Escape and the close box do nothing; only Stop ends the walk.
    SetAffirmativeId(wxID_NONE);
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE) return;
        e.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) {
        if (e.CanVeto()) e.Veto();
    });
    // Stop only calls the function it was given; the window stays open until its view is released.
    m_pStop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_fnStop) m_fnStop();
    });

    // Centred across the screen, 5 pixels below the owner's top.
    const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(owner)))).GetGeometry();
    const int y = owner ? owner->GetScreenPosition().y + 5 : screen.y + 5;
    // On a screen starting at 0 and 1920 wide, a client width of 300 gives x = (1920 - 300) / 2 =
    // 810.
    Move(screen.x + (screen.width - GetClientSize().GetWidth()) / 2, y);
}

void CTopHotelsProgressDlg::SetHeading(const std::string& text) { m_pHeading->SetLabel(rf::FromBytes(text)); }

void CTopHotelsProgressDlg::SetLocation(const std::string& text) { m_pLocation->SetLabel(rf::FromBytes(text)); }

// The bar stops at its range while the count goes on: with a range of 3, a fourth step leaves it
// at 3.
void CTopHotelsProgressDlg::Step() {
    ++m_nStep;
    m_pBar->SetValue(std::min(m_nStep, m_pBar->GetRange()));
}

namespace {

// Passes the walk's reports on to the window. The weak reference turns null when the window is
// destroyed, so later reports do nothing and the destructor does not destroy it a second time.
class ProgressWindow final : public rf::TopHotelsProgressView {
public:
    explicit ProgressWindow(CTopHotelsProgressDlg* dlg) : dlg_(dlg) {}
    ~ProgressWindow() override {
        if (dlg_) dlg_->Destroy();
    }
    void SetHeading(const std::string& text) override {
        if (dlg_) dlg_->SetHeading(text);
    }
    void SetLocation(const std::string& text) override {
        if (dlg_) dlg_->SetLocation(text);
    }
    void Step() override {
        if (dlg_) dlg_->Step();
    }

private:
    // The window goes with its owner should that go first.
    wxWeakRef<CTopHotelsProgressDlg> dlg_;
};

}  // namespace

// The window is modeless, so this returns with it on screen and the walk can go on. The caller
// owns only the view and must keep it as long as the window is to stay.
std::unique_ptr<rf::TopHotelsProgressView> OpenTopHotelsProgressDlg(wxWindow* owner, int range,
                                                                    std::function<void()> stop) {
    auto* dlg = new CTopHotelsProgressDlg(owner, range, std::move(stop));
    dlg->Show();
    return std::make_unique<ProgressWindow>(dlg);
}
