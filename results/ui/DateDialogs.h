// The two date dialogs over their models (results/DateDialog.h): Select Dates (CSelectDatesDlg,
// template 339: arrival and departure calendars and the city's special events) and Select Date
// (CSelectDateDlg, template 208: one first check-in date). Both are modal.
#pragma once

#include <wx/datetime.h>
#include <wx/dialog.h>

#include "results/DateDialog.h"

class wxGenericCalendarCtrl;
class wxCalendarEvent;
class wxListBox;

class CSelectDatesDlg : public wxDialog {
public:
    // The model's caller fields are set and OnInitDialog has run.
    CSelectDatesDlg(wxWindow* parent, SelectDatesModel& model);

    wxGenericCalendarCtrl* ArrivalCalendar() const { return m_pArrival; }
    wxGenericCalendarCtrl* DepartureCalendar() const { return m_pDeparture; }
    wxListBox* EventsList() const { return m_pEvents; }

private:
    void OnArrivalChange(wxCalendarEvent& e);
    void OnDepartureChange(wxCalendarEvent& e);
    void OnOK(wxCommandEvent& e);
    // The calendars show the model's dates and ranges.
    void ShowModel();

    SelectDatesModel& m_model;
    wxGenericCalendarCtrl* m_pArrival = nullptr;
    wxGenericCalendarCtrl* m_pDeparture = nullptr;
    wxListBox* m_pEvents = nullptr;
};

class CSelectDateDlg : public wxDialog {
public:
    // The model's caller fields are set; the dialog runs its OnInitDialog.
    CSelectDateDlg(wxWindow* parent, SelectDateModel& model);

    wxGenericCalendarCtrl* Calendar() const { return m_pCalendar; }

private:
    void OnSelChange(wxCalendarEvent& e);
    void OnOK(wxCommandEvent& e);

    SelectDateModel& m_model;
    wxGenericCalendarCtrl* m_pCalendar = nullptr;
};

namespace rf {
// A date at 12:00 as the calendars take it, and back.
wxDateTime ToWxDate(CTime t);
CTime FromWxDate(const wxDateTime& d);
}  // namespace rf
