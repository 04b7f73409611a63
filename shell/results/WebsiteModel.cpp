/*
 * Shows a web site without the blank step; a missing view stops neither the report nor causes an
 * error.
 */
#include "shell/results/WebsiteModel.h"

void WebsiteModel::ShowWebsite(const std::string& address, const std::string& caption) {
    if (!address.empty()) {
        if (m_pView) {
            m_pView->NavigateDirect(address);
            m_pView->FocusBrowser();
        }
        Report(address);
    }
    if (m_pView) m_pView->SetCaptionLine(caption);
}
