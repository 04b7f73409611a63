// CHotelRatesTab: the side-by-side page "Hotel Rates (side-by-side)" (template 131) that always
// exists in the main window's tab sheet: the search criteria with the Search button (upper left),
// the detail list of the selected hotel (upper right), the filter buttons with the price caption,
// and the grid of one row per hotel and one column per site. It draws and drives its
// HotelRatesModel (shell/results/HotelRatesModel.h), which the main dialog reaches as m_pRatesTab.
#pragma once

#include <wx/panel.h>

#include <array>
#include <vector>

#include "shell/results/HotelRatesModel.h"

class CCustomListCtrl;
class CRoomfinchDlg;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxGridEvent;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

class CHotelRatesTab : public wxPanel, private HotelRatesObserver {
public:
    CHotelRatesTab(wxWindow* parent, CRoomfinchDlg& dlg);
    ~CHotelRatesTab() override;

    // Registers the page with the main window (made when the start-up creates it).
    static void Register();

    HotelRatesModel& Model() { return m_Model; }
    CCustomListCtrl* Grid() const { return m_pGrid; }
    CCustomListCtrl* Details() const { return m_pDetails; }
    wxChoice* CityChoice() const { return m_pCity; }
    wxButton* SearchButton() const { return m_pSearch; }
    wxButton* FilterButton(int which) const { return m_pFilters[static_cast<std::size_t>(which)]; }
    wxStaticText* PriceCaption() const { return m_pPriceCaption; }

    // Draws a choice of the criteria: its items (refilled only when they differ), selection,
    // enabled and shown states.
    static void ShowChoice(wxChoice* choice, const ChoiceModel& model);

private:
    void CriteriaChanged() override;
    void FilterButtonsChanged() override;
    void DetailsCaptionChanged() override;

    void OnSize(wxSizeEvent& e);
    void LayoutPage();
    void OnChoice(wxCommandEvent& e);
    void OnButton(wxCommandEvent& e);
    void OnWatchList(wxCommandEvent& e);
    void OnDateFocus(wxFocusEvent& e);
    void OnGridSelect(wxGridEvent& e);
    void OnGridLabelClick(wxGridEvent& e);

    CRoomfinchDlg& m_dlg;
    HotelRatesModel m_Model;
    wxStaticBox* m_pCriteriaGroup = nullptr;
    wxStaticBox* m_pDetailsGroup = nullptr;
    wxChoice* m_pCountry = nullptr;
    wxChoice* m_pState = nullptr;
    wxChoice* m_pCity = nullptr;
    wxChoice* m_pAdults = nullptr;
    wxChoice* m_pChildren = nullptr;
    wxChoice* m_pBeds = nullptr;
    wxTextCtrl* m_pCheckIn = nullptr;
    wxTextCtrl* m_pCheckOut = nullptr;
    wxButton* m_pCalendars = nullptr;
    wxButton* m_pSearch = nullptr;
    wxCheckBox* m_pWatchList = nullptr;
    wxStaticText* m_pHint = nullptr;
    wxStaticText* m_pPriceCaption = nullptr;
    wxChoice* m_pPointsOfInterest = nullptr;
    std::array<wxButton*, kFilterButtonCount> m_pFilters{};
    CCustomListCtrl* m_pGrid = nullptr;
    CCustomListCtrl* m_pDetails = nullptr;
    bool m_bSyncing = false;
    bool m_bSearchFaceInitializing = false;  // the Search button shows its "Initializing" faces
    // The criteria's labels: where each stands across (in the layout's units) and in which row.
    struct CriteriaLabel {
        wxStaticText* label;
        int x;
        int row;
    };
    std::vector<CriteriaLabel> m_criteriaLabels;
};
