// The logic of the Website page (CWebsiteTab, shell/results/ui/WebsiteTab.h) without its widgets:
// the page that shows a hotel's own web site, made on first use by the main dialog's
// ShowWebsitePage and removed when a search starts. Every address it shows is reported to the
// service as the Surf the Web page reports its own. The page owns the model and draws it; the main
// dialog reaches it as m_pWebsiteTab. Main thread only.
#pragma once

#include <string>

#include "shell/results/BrowserPageView.h"

class WebsiteModel : public rf::BrowserPageModel {
public:
    explicit WebsiteModel(CRoomfinchDlg* pMainDlg) : BrowserPageModel(pMainDlg) {}

    // Shows the address at once (no blank step) and reports it, when it is not empty; the caption
    // line takes the caption in every case.
    void ShowWebsite(const std::string& address, const std::string& caption);
};
