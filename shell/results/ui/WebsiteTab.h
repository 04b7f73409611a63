// CWebsiteTab: the "Website" page (template 132) of the main window's tab sheet that shows a
// hotel's own web site: Print, Back and Next, a caption line with the hotel or site name, the
// browser and a status line with the loading line. The main dialog makes it on first use
// (ShowWebsitePage) and removes it when a search starts. It draws and drives its WebsiteModel
// (shell/results/WebsiteModel.h), which the main dialog reaches as m_pWebsiteTab.
#pragma once

#include <string>

#include "shell/results/WebsiteModel.h"
#include "shell/results/ui/BrowserPage.h"

class CRoomfinchDlg;

class CWebsiteTab : public CBrowserPage {
public:
    // Control ids of template 132 beyond the shared ones.
    enum : int { IDC_CAPTION = 1051, IDC_BROWSER = 1021 };

    CWebsiteTab(wxWindow* parent, CRoomfinchDlg& dlg);
    ~CWebsiteTab() override;

    // Registers the page with the main window (made when ShowWebsitePage first asks for it).
    static void Register();

    WebsiteModel& Model() { return m_Model; }
    wxStaticText* CaptionLine() const { return m_pCaption; }

private:
    // rf::BrowserPageView
    void SetCaptionLine(const std::string& text) override;

    void LayoutPage() override;
    void OnButton(wxCommandEvent& e);

    CRoomfinchDlg& m_dlg;
    WebsiteModel m_Model;
    wxStaticText* m_pCaption = nullptr;
};
