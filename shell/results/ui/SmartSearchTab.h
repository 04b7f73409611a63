// CSmartSearchTab: the "Flexible Search" page (template 280), made at start-up for users with the
// AllowFlexibleSearch role: the check-in weekday and nights, the first and last dates with their
// "..." pickers, Start and Stop (without action), Help, the list of searches and their summary, the
// filter buttons with the currency status text and the location caption. It draws and drives its
// SmartSearchModel (shell/results/SmartSearchModel.h), which the main dialog reaches as
// m_pSmartSearchTab; while it exists it follows the side-by-side page's dates.
#pragma once

#include <wx/panel.h>

#include <array>

#include "shell/results/SmartSearchModel.h"

class CCustomListCtrl;
class CRoomfinchDlg;
class wxButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CSmartSearchTab : public wxPanel, private SmartSearchObserver {
public:
    CSmartSearchTab(wxWindow* parent, CRoomfinchDlg& dlg);
    ~CSmartSearchTab() override;

    // Registers the page with the main window (made when the start-up creates it).
    static void Register();

    SmartSearchModel& Model() { return m_Model; }
    wxButton* FilterButton(int which) const { return m_pFilters[static_cast<std::size_t>(which)]; }
    wxChoice* WeekdayChoice() const { return m_pWeekday; }
    wxChoice* NightsChoice() const { return m_pNights; }
    wxTextCtrl* FirstDateEdit() const { return m_pFirst; }
    wxTextCtrl* LastDateEdit() const { return m_pLast; }
    wxStaticText* StatusText() const { return m_pStatus; }
    wxStaticText* LocationCaption() const { return m_pLocation; }

private:
    void ControlsChanged() override;
    void FilterButtonsChanged() override;
    void LayoutPage();
    void OnButton(wxCommandEvent& e);
    void OnChoice(wxCommandEvent& e);

    CRoomfinchDlg& m_dlg;
    SmartSearchModel m_Model;
    wxChoice* m_pWeekday = nullptr;
    wxChoice* m_pNights = nullptr;
    wxTextCtrl* m_pFirst = nullptr;
    wxTextCtrl* m_pLast = nullptr;
    wxButton* m_pPickFirst = nullptr;
    wxButton* m_pPickLast = nullptr;
    wxButton* m_pStart = nullptr;
    wxButton* m_pStop = nullptr;
    wxButton* m_pHelp = nullptr;
    wxStaticText* m_pIntro = nullptr;
    wxStaticText* m_pStatus = nullptr;
    wxStaticText* m_pLocation = nullptr;
    std::array<wxStaticText*, 4> m_pLabels{};
    std::array<wxButton*, kFilterButtonCount> m_pFilters{};
    CCustomListCtrl* m_pSearches = nullptr;
    CCustomListCtrl* m_pSummary = nullptr;
};
