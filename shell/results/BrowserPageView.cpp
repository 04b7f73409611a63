/*
 * Passes the browser's state to the page's buttons and the button clicks back to the browser.
 * These calls do nothing while no view is set; reporting an address goes through m_fnReport
 * instead and needs no view.
 */
#include "shell/results/BrowserPageView.h"

#include "shell/RoomfinchDlg.h"
#include "shell/results/ClickReport.h"

namespace rf {

BrowserPageModel::BrowserPageModel(CRoomfinchDlg* pMainDlg) : m_pMainDlg(pMainDlg) {
    // The lambda keeps this, so the model must not be copied or moved. The ids are read at each
    // report.
    m_fnReport = [this](const std::string& address) {
        const CNameValue* user = m_pMainDlg ? &m_pMainDlg->UserInfo : nullptr;
        StartUrlClickReport(user ? user->GetInt("UserID") : 0, user ? user->GetInt("SessionID") : 0, address);
    };
}

void BrowserPageModel::Report(const std::string& address) {
    if (m_fnReport && !address.empty()) m_fnReport(address);
}

void BrowserPageModel::OnCommandStateChange(bool canGoBack, bool canGoForward) {
    if (!m_pView) return;
    m_pView->EnableButton(PageButton::Next, canGoForward);
    m_pView->EnableButton(PageButton::Back, canGoBack);
}

void BrowserPageModel::OnStatusText(const std::string& text) {
    if (m_pView) m_pView->SetStatusText(text);
}

void BrowserPageModel::OnBack() {
    if (m_pView) m_pView->GoBack();
}

void BrowserPageModel::OnNext() {
    if (m_pView) m_pView->GoForward();
}

void BrowserPageModel::OnPrint() {
    if (m_pView) m_pView->Print();
}

}  // namespace rf
