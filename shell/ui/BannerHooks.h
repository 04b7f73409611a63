// The banner browser's hooks: it keeps the pages of the advertising network and of the service's
// own site, and hands every other link, its "roomfinch://" links and its new windows to the main
// dialog, after the browser's event has returned. Its loads' ends do nothing.
#pragma once

class CRoomfinchDlg;
class CWebBrowser2;

void AttachBannerHooks(CWebBrowser2& banner, CRoomfinchDlg& dlg);
