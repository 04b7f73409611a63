// The windows of Load Top Hotels (batch/TopHotels.h): CLoadTopHotelsDlg (template 170, modal), where
// the user picks the stay, the number of hotels, the site and the locations; and
// CTopHotelsProgressDlg (template 171, modeless), which counts the locations searched and whose Stop
// ends the walk. The progress window ignores Enter, Escape and its close box.
#pragma once

#include <wx/calctrl.h>
#include <wx/dialog.h>

#include <functional>
#include <memory>

#include "batch/TopHotels.h"

class CCustomListCtrl;
class wxButton;
class wxComboBox;
class wxGauge;
class wxGridEvent;
class wxRadioButton;
class wxStaticText;

class CLoadTopHotelsDlg : public wxDialog {
public:
    CLoadTopHotelsDlg(wxWindow* parent, rf::LoadTopHotelsModel& model);

    rf::LoadTopHotelsModel& Model() { return m_model; }
    CCustomListCtrl* MasterList() const { return m_pMaster; }
    CCustomListCtrl* ActiveList() const { return m_pActive; }
    wxCalendarCtrl* Arrival() const { return m_pArrival; }
    wxCalendarCtrl* Departure() const { return m_pDeparture; }
    wxComboBox* Count() const { return m_pCount; }
    wxButton* Button(int id) const;

    // The count and the site into the model; with them the lists' selected rows (the grid's); and
    // the model's state onto the controls.
    void ReadValues();
    void ReadSelection();
    void ShowValues();

private:
    void OnButton(wxCommandEvent& e);
    void OnCalendar(wxCalendarEvent& e);
    void OnLabelClick(wxGridEvent& e);
    void ShowSelection(CCustomListCtrl* list);

    rf::LoadTopHotelsModel& m_model;
    wxCalendarCtrl* m_pArrival = nullptr;
    wxCalendarCtrl* m_pDeparture = nullptr;
    wxComboBox* m_pCount = nullptr;
    wxRadioButton* m_pExpedia = nullptr;
    wxRadioButton* m_pOrbitz = nullptr;
    CCustomListCtrl* m_pMaster = nullptr;
    CCustomListCtrl* m_pActive = nullptr;
    bool m_bShowing = false;
};

class CTopHotelsProgressDlg : public wxDialog {
public:
    // owner: the Travelweb Processing dialog; range: the locations to search; stop: what Stop does.
    CTopHotelsProgressDlg(wxWindow* owner, int range, std::function<void()> stop);

    void SetHeading(const std::string& text);
    void SetLocation(const std::string& text);
    void Step();

    wxStaticText* Heading() const { return m_pHeading; }
    wxStaticText* Location() const { return m_pLocation; }
    wxGauge* Bar() const { return m_pBar; }
    wxButton* StopButton() const { return m_pStop; }

private:
    std::function<void()> m_fnStop;
    wxStaticText* m_pHeading = nullptr;
    wxStaticText* m_pLocation = nullptr;
    wxGauge* m_pBar = nullptr;
    wxButton* m_pStop = nullptr;
    int m_nStep = 0;
};

// The Travelweb dialog's side of the walk: the dialog run modally (true on Load), and the progress
// window opened beside the owner (destroyed with the view it comes in).
bool RunLoadTopHotelsDlg(wxWindow* parent, rf::LoadTopHotelsModel& model);
std::unique_ptr<rf::TopHotelsProgressView> OpenTopHotelsProgressDlg(wxWindow* owner, int range,
                                                                    std::function<void()> stop);
