/*
 * Links the banner browser's events to the main dialog, which decides in BannerKeeps what loads in
 * place and follows the rest in OnBannerLink.
 */
#include "shell/ui/BannerHooks.h"

#include <string>

#include "foundation/ui/WebBrowser2.h"
#include "shell/RoomfinchDlg.h"

void AttachBannerHooks(CWebBrowser2& banner, CRoomfinchDlg& dlg) {
    CWebBrowser2* browser = &banner;
    CRoomfinchDlg* d = &dlg;
    // The hooks hold bare pointers, so the dialog must outlive the banner's events.
    banner.onBeforeNavigate = [browser, d](const std::string& url) {
        if (d->BannerKeeps(url)) return false;
        // Pages and windows change only once the browser's event is over.
        browser->CallAfter([d, url] { d->OnBannerLink(url); });
        return true;
    };
    banner.onInternalLink = [d](const std::string& url) { d->OnBannerLink(url); };
    banner.onNewWindow = [d](const std::string& url) { d->OnBannerLink(url); };
    banner.onNavigateComplete = nullptr;
    banner.onDocumentComplete = nullptr;
}
