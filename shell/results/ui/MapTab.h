// CMapTab: the "Map" page (template 134), made when a map is first shown and removed when a search
// starts: Print, Back and Next, a caption line, the browser with the map and the loading line. It
// draws and drives its MapModel (shell/results/MapModel.h), which the main dialog reaches as
// m_pMapTab; leaving the page reads the map's centre again.
#pragma once

#include <string>

#include "shell/results/MapModel.h"
#include "shell/results/ui/BrowserPage.h"

class CRoomfinchDlg;
class wxAuiNotebookEvent;

class CMapTab : public CBrowserPage {
public:
    // Control ids of template 134 beyond the shared ones.
    enum : int { IDC_CAPTION = 1051, IDC_BROWSER = 1022 };

    CMapTab(wxWindow* parent, CRoomfinchDlg& dlg);
    ~CMapTab() override;

    // Registers the page with the main window (made by CRoomfinchDlg::CreateMapPage).
    static void Register();

    MapModel& Model() { return m_Model; }
    wxStaticText* CaptionLine() const { return m_pCaption; }

private:
    void SetCaptionLine(const std::string& text) override;
    void LayoutPage() override;
    void OnButton(wxCommandEvent& e);
    void OnSheetPageChanged(wxAuiNotebookEvent& e);

    CRoomfinchDlg& m_dlg;
    MapModel m_Model;
    wxStaticText* m_pCaption = nullptr;
    wxWindow* m_pSheet = nullptr;
    bool m_bActive = false;
};
