// CHotelResultsTab: the page "Hotel Rates" (template 432) of the main window's tab sheet: a second
// copy of the search criteria with the Search button, the seven filter buttons and the
// points-of-interest choice above a browser that shows the results file the side-by-side page
// writes. It draws and drives its HotelResultsModel (shell/results/HotelResultsModel.h), which the
// main dialog reaches as m_pResultsTab.
#pragma once

#include <wx/panel.h>

#include <array>
#include <vector>

#include "shell/results/HotelResultsModel.h"

class CRoomfinchDlg;
class CWebBrowser2;
class wxButton;
class wxChoice;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

class CHotelResultsTab : public wxPanel, private HotelResultsView {
public:
    CHotelResultsTab(wxWindow* parent, CRoomfinchDlg& dlg);
    ~CHotelResultsTab() override;

    // Registers the page with the main window (made when the start-up creates it).
    static void Register();

    HotelResultsModel& Model() { return m_Model; }
    CWebBrowser2* Browser() const { return m_pBrowser; }
    wxButton* SearchButton() const { return m_pSearch; }
    wxButton* FilterButton(int which) const { return m_pFilters[static_cast<std::size_t>(which)]; }
    wxChoice* CityChoice() const { return m_pCity; }

private:
    // HotelResultsView
    void CriteriaChanged() override;
    void FilterButtonsChanged() override;
    void Navigate(const std::string& url) override;
    void Refresh() override;
    void PostCalendars() override;
    std::string ShownAddress() const override;

    void LayoutPage();
    void OnChoice(wxCommandEvent& e);
    void OnButton(wxCommandEvent& e);
    void OnDateFocus(wxFocusEvent& e);

    CRoomfinchDlg& m_dlg;
    HotelResultsModel m_Model;
    wxStaticBox* m_pCriteriaGroup = nullptr;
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
    wxChoice* m_pPointsOfInterest = nullptr;
    std::array<wxButton*, kFilterButtonCount> m_pFilters{};
    CWebBrowser2* m_pBrowser = nullptr;
    bool m_bSyncing = false;
    // The criteria's labels and controls in their rows: where each stands across (layout units).
    struct Placed {
        wxWindow* window;
        int x;
        int row;
    };
    std::vector<Placed> m_placed;
};
