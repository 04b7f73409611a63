// The main dialog's small dialogs: Network Connections, the tips and About.
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/SmallDialogs.h"

void CRoomfinchDlg::OnNetworkConnections() {
    rf::NetworkConnectionsModel model;
    model.m_nIndex = rf::NetworkConnectionsModel::IndexOfCount(m_nMaxSiteThreads);
    if (rf::RunDialog(model) == 1) m_nMaxSiteThreads = rf::NetworkConnectionsModel::CountOfIndex(model.m_nIndex);
}

void CRoomfinchDlg::OnTips() {
    rf::TipsModel model;
    model.m_bShowTips = m_bShowTips;
    model.m_nTipIndex = m_nTipIndex;
    if (rf::RunDialog(model) < 0) return;  // no dialog was shown
    // The next showing starts with the tip after the last one seen.
    m_bShowTips = model.m_bShowTips ? 1 : 0;
    m_nTipIndex = model.m_nTipIndex + 1;
}

void CRoomfinchDlg::OnShowTipsAtStartup() {
    if (m_bShowTips) OnTips();
}

void CRoomfinchDlg::OnAbout() {
    rf::AboutModel model(UserInfo);
    rf::RunDialog(model);
}
