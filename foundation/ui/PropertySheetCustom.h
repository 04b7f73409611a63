// CPropertySheetCustom: the tab sheet that holds the main window's pages, on wxAuiNotebook (it
// has per-tab tooltips). Its size after initialisation is its smallest size; when it is resized
// the pages and the tab strip follow, and push buttons that are its own children move with the
// bottom-right corner.
#pragma once

#include <wx/aui/auibook.h>

class CPropertySheetCustom : public wxAuiNotebook {
public:
    CPropertySheetCustom() = default;
    CPropertySheetCustom(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize);
    ~CPropertySheetCustom() override;

    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // Ends the initialisation (the owner calls it once its pages are added): the current size
    // becomes the smallest size, and sizing is followed from now on. Returns true.
    bool OnInitDialog();

    // The sheet's client rectangle at the last sizing.
    wxRect m_rcClient;
    int m_nMinWidth = 0;
    int m_nMinHeight = 0;
    bool m_bInitialising = true;

private:
    void OnSize(wxSizeEvent& e);
    wxDECLARE_DYNAMIC_CLASS(CPropertySheetCustom);
};
