// The main dialog's side of the Surf the Web and Website pages: GO, ShowInSurfTab, ShowWebsitePage
// and the window's part of the map start-up's end.
#include "shell/RoomfinchDlg.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/WWWModel.h"
#include "shell/results/WebsiteModel.h"

void CRoomfinchDlg::OnGo(const std::string& address) {
    if (address.size() > 3) ShowInSurfTab(address);
}

void CRoomfinchDlg::ShowInSurfTab(const std::string& url) {
    if (m_pView) m_pView->ActivatePage(rf::Page::WWW);
    if (m_pWWWTab) m_pWWWTab->NavigateAndReport(url);
}

void CRoomfinchDlg::ShowWebsitePage(const std::string& url, const std::string& caption, const std::string& tooltip) {
    if (!m_pView) return;
    CreateWebsitePage();
    m_strWebsiteTip = tooltip;
    m_pView->SetPageCaption(rf::Page::Website, caption);
    RefreshTabTooltips();
    m_pView->ActivatePage(rf::Page::Website);
    if (m_pWebsiteTab) m_pWebsiteTab->ShowWebsite(url, caption);
}

void CRoomfinchDlg::ShowSearchReady() {
    if (m_pRatesTab) m_pRatesTab->ShowSearchInitializing(false);
}

void CRoomfinchDlg::OnMapStartupEnded(const std::string& firstPage) {
    if (m_pWWWTab) m_pWWWTab->StopWaitingForMapSite();
    ShowSearchReady();
    FocusTabSheet();
    if (m_pWWWTab) m_pWWWTab->NavigateAndReport(firstPage);
}
