/*
 * Puts calendars in front of two date models, one for an arrival and departure pair and one for a
 * single date. A click goes to the model first, and the calendars are then set from the model, so
 * they show what it accepted rather than what was clicked. The dialogs hold references to their
 * models, which must outlive them, and the caller reads the result from the model after wxID_OK.
 */
#include "results/ui/DateDialogs.h"

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <ctime>

#include "foundation/TextUtil.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/ButtonBitmaps.h"

namespace rf {

// Noon is used in both directions, so a clock change around midnight cannot move the date to a
// neighbouring day. tm_mon and wxDateTime::Month both count from 0, so the month passes through
// unchanged.
wxDateTime ToWxDate(CTime t) {
    const std::tm tm = t.LocalParts();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(tm.tm_mday), static_cast<wxDateTime::Month>(tm.tm_mon),
                      tm.tm_year + 1900, 12);
}

CTime FromWxDate(const wxDateTime& d) {
    // CTime counts months from 1, hence the + 1: wx month 0 becomes 1. A date that cannot be
    // converted gives a default CTime.
    return CTime::FromLocal(d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay(), 12).value_or(CTime());
}

}  // namespace rf

namespace {

constexpr int kArrivalCalendar = 1126;
constexpr int kDepartureCalendar = 1127;
constexpr int kEventsLabel = 1051;
constexpr int kEventsList = 1059;
constexpr int kOk = 1;
constexpr int kCancel = 2;

// The drawn Ok and Cancel buttons (ids of their own: a stock id would get the toolkit's caption
// over the face). Enter presses Ok; Cancel, Escape and the close box end the dialog with
// wxID_CANCEL.
wxBoxSizer* OkCancel(wxDialog* dlg) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxSize size(rf::ScaleWidth(90), 25);
    auto* ok = rf::NewBitmapButton(dlg, kOk, "Ok", wxDefaultPosition, size);
    auto* cancel = rf::NewBitmapButton(dlg, kCancel, "Cancel", wxDefaultPosition, size);
    row->Add(ok, 0, wxALL, 5);
    row->Add(cancel, 0, wxALL, 5);
    // These ids are not the stock ones, so the dialog has to be told which button confirms and
    // which one Escape presses.
    dlg->SetAffirmativeId(kOk);
    dlg->SetEscapeId(kCancel);
    ok->SetDefault();
    return row;
}

// An events line as the list shows it: the tab stop becomes a run of blanks.
wxString EventLineText(std::string line) {
    rf::ReplaceAll(line, "\t", "    ");
    return rf::FromBytes(line);
}

}  // namespace

// The dates, limits and event lines are taken as they stand in the model, so the caller must have
// filled it in before creating the dialog.
CSelectDatesDlg::CSelectDatesDlg(wxWindow* parent, SelectDatesModel& model)
    : wxDialog(parent, 339, "Select Dates"), m_model(model) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* calendars = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, "Select your arrival date:"), 0, wxBOTTOM, 4);
    m_pArrival = new wxGenericCalendarCtrl(this, kArrivalCalendar, rf::ToWxDate(model.m_Arrival));
    left->Add(m_pArrival);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(this, wxID_ANY, "Select your departure date:"), 0, wxBOTTOM, 4);
    m_pDeparture = new wxGenericCalendarCtrl(this, kDepartureCalendar, rf::ToWxDate(model.m_Departure));
    right->Add(m_pDeparture);
    calendars->Add(left, 0, wxALL, 5);
    calendars->Add(right, 0, wxALL, 5);
    top->Add(calendars);
    top->Add(new wxStaticText(this, kEventsLabel,
                              model.m_strEventsLabel.empty() ? wxString("Special events in this city:")
                                                             : rf::FromBytes(model.m_strEventsLabel)),
             0, wxLEFT | wxRIGHT, 5);
    m_pEvents = new wxListBox(this, kEventsList, wxDefaultPosition, wxSize(-1, 110));
    for (const std::string& line : model.m_EventLines) m_pEvents->Append(EventLineText(line));
    top->Add(m_pEvents, 1, wxEXPAND | wxALL, 5);
    top->Add(OkCancel(this), 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
    // Applies the limits, which the calendars were created without.
    ShowModel();
    Bind(wxEVT_CALENDAR_SEL_CHANGED, &CSelectDatesDlg::OnArrivalChange, this, kArrivalCalendar);
    Bind(wxEVT_CALENDAR_SEL_CHANGED, &CSelectDatesDlg::OnDepartureChange, this, kDepartureCalendar);
    Bind(wxEVT_BUTTON, &CSelectDatesDlg::OnOK, this, kOk);
    CentreOnParent();
}

void CSelectDatesDlg::ShowModel() {
    // The range goes in before the date, because the calendar refuses a date outside its current
    // range. If the arrival moves past the old departure limit, setting the date first would leave
    // the old day showing.
    m_pArrival->SetDateRange(rf::ToWxDate(m_model.m_ArrivalFirst), rf::ToWxDate(m_model.m_ArrivalLast));
    m_pArrival->SetDate(rf::ToWxDate(m_model.m_Arrival));
    m_pDeparture->SetDateRange(rf::ToWxDate(m_model.m_DepartureFirst), rf::ToWxDate(m_model.m_DepartureLast));
    m_pDeparture->SetDate(rf::ToWxDate(m_model.m_Departure));
}

void CSelectDatesDlg::OnArrivalChange(wxCalendarEvent& e) {
    // The model also gets the current time and may adjust more than the arrival, so both calendars
    // are refreshed. SetDate raises no selection event, so this does not call itself again.
    m_model.OnArrivalChange(rf::FromWxDate(e.GetDate()), std::time(nullptr));
    ShowModel();
}

void CSelectDatesDlg::OnDepartureChange(wxCalendarEvent& e) {
    m_model.OnDepartureChange(rf::FromWxDate(e.GetDate()));
    ShowModel();
}

void CSelectDatesDlg::OnOK(wxCommandEvent&) {
    // The model finishes its values before EndModal, so they are ready when ShowModal returns. The
    // button's own id is 1, but callers get wxID_OK.
    m_model.OnOK();
    EndModal(wxID_OK);
}

CSelectDateDlg::CSelectDateDlg(wxWindow* parent, SelectDateModel& model)
    : wxDialog(parent, 208, "Select Date"), m_model(model) {
    m_model.OnInitDialog();  // a preset date is taken whoever opens the dialog
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, kEventsLabel, rf::FromBytes(model.m_strPrompt)), 0, wxALL, 5);
    m_pCalendar = new wxGenericCalendarCtrl(this, kArrivalCalendar, rf::ToWxDate(model.m_Selected));
    // The limits come from the model after its OnInitDialog has run, and are set once, as a
    // selection here does not change them.
    m_pCalendar->SetDateRange(rf::ToWxDate(model.m_First), rf::ToWxDate(model.m_Last));
    top->Add(m_pCalendar, 0, wxALL, 5);
    top->Add(OkCancel(this), 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
    Bind(wxEVT_CALENDAR_SEL_CHANGED, &CSelectDateDlg::OnSelChange, this, kArrivalCalendar);
    Bind(wxEVT_BUTTON, &CSelectDateDlg::OnOK, this, kOk);
    CentreOnParent();
}

void CSelectDateDlg::OnSelChange(wxCalendarEvent& e) {
    m_model.OnSelChange(rf::FromWxDate(e.GetDate()));
    // Shows the model's date again, which undoes a click that the model did not take over.
    m_pCalendar->SetDate(rf::ToWxDate(m_model.m_Selected));
}

void CSelectDateDlg::OnOK(wxCommandEvent&) {
    m_model.OnOK();
    EndModal(wxID_OK);
}
