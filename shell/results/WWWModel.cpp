/*
 * Steers the page's browser, keeps the address box, tab caption and lock icon in step with the
 * loaded document, and captures the map site's form address and view state during the map
 * start-up. That start-up runs from BeginMapStartup through the browser's events:
 * OnNavigateComplete2 notes the arrival at the map host, OnDocumentComplete has the page read, and
 * FinishMapCapture stores the result in globals. m_bMapStartup gates this path, so clearing it
 * ends the wait at whatever point it has reached.
 */
#include "shell/results/WWWModel.h"

#include <algorithm>

#include "foundation/Globals.h"
#include "foundation/ImplementationSettings.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "maintenance/Geocoding.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"

namespace {

constexpr std::size_t kCaptionMax = 20;

// The map site's host (from the MapSite setting); "" when the setting names none.
std::string MapHost() {
    // MsnMapHost fills both variables by reference; the port is needed for the call alone and is
    // dropped.
    std::string host;
    int port = 80;
    return rf::geo::MsnMapHost(host, port) ? host : std::string();
}

// With no map host configured no address counts as the map site, so the empty host is ruled out
// before the search.
bool HoldsMapHost(std::string_view address) {
    const std::string host = MapHost();
    return !host.empty() && rf::FindNoCase(address, host) != std::string_view::npos;
}

}  // namespace

void WWWModel::NavigateAndReport(const std::string& address) {
    if (address.empty()) return;
    if (m_pView) {
        m_pView->NavigateTwoStep(address);
        m_pView->FocusBrowser();
    }
    // The report does not depend on a view: without one the address is still reported, just not
    // shown.
    Report(address);
}

void WWWModel::BeginMapStartup(const std::string& homePage) {
    // Set before navigating, so that the events of this very navigation already find the start-up
    // running.
    m_bMapStartup = 1;
    NavigateAndReport(homePage);
}

// Also drops a page read still under way, because the callback in CaptureMapViewState tests
// m_bMapStartup again.
void WWWModel::StopWaitingForMapSite() {
    m_bMapStartup = 0;
    m_bMapCapture = 0;
}

void WWWModel::OnInitDialog() {
    if (!m_pView) return;
    m_pView->EnableButton(rf::PageButton::Next, false);
    m_pView->EnableButton(rf::PageButton::Back, false);
    m_pView->EnableButton(rf::PageButton::Print, false);
}

// ---- the browser's events ----

void WWWModel::OnNavigateComplete2(const std::string& url) {
    // The blank step and its pending address are the browser control's own.
    m_strDocumentURL = url;
    // Each arrival at the map host overwrites the form address, so after redirects the last one
    // stands. m_bMapCapture stays set, which lets a document from another host be read too.
    if (m_bMapStartup && HoldsMapHost(url)) {
        m_bMapCapture = 1;
        if (!url.empty()) g_strMapSiteFormAction = url;
    }
}

void WWWModel::OnDocumentComplete(const std::string& url) {
    // Stored before ShowCaption, which compares it with the groups-booking page.
    m_strDocumentURL = url;
    if (m_pView) {
        m_pView->SetAddressText(url);
        m_pView->EnableButton(rf::PageButton::Print, true);
    }
    ShowCaption();
    if (m_pView) m_pView->ShowLock(IsSecureAddress(url));
    CaptureMapViewState(url);
}

void WWWModel::OnTitleChange(const std::string&) {
    // WebKit may give the title after the document has loaded.
    if (!m_strDocumentURL.empty()) ShowCaption();
}

void WWWModel::ShowCaption() {
    if (!m_pMainDlg || !m_pMainDlg->View() || !m_pView) return;
    const std::string caption = TabCaption(m_pView->DocumentTitle(), m_strDocumentURL,
                                           rf::ShellSetting(rf::setting::kGroupsBookingPage), g_bMapInitializing != 0);
    // A negative index means the page has no tab to caption.
    if (m_pMainDlg->GetPageIndex(rf::Page::WWW) >= 0) m_pMainDlg->View()->SetPageCaption(rf::Page::WWW, caption);
}

// ---- buttons ----

void WWWModel::OnGo(const std::string& addressText) { NavigateAndReport(addressText); }

std::vector<std::pair<int, std::string>> WWWModel::FavoriteItems() const {
    std::vector<std::pair<int, std::string>> items;
    if (!m_pMainDlg) return items;
    for (const CNameValue* rec : m_pMainDlg->FavoriteList) {
        const int id = rec->GetInt("MenuID");
        // The upper bound is exclusive: 1124 and 1223 pass, 1123 and 1224 do not.
        if (id < rf::ID_FAVORITES_FIRST || id >= rf::ID_FAVORITES_FIRST + rf::MAX_DYNAMIC_MENU_ENTRIES) continue;
        items.emplace_back(id, rec->Get("Name"));
    }
    return items;
}

void WWWModel::OnFavorites() {
    std::vector<std::pair<int, std::string>> items = FavoriteItems();
    if (!items.empty() && m_pView) m_pView->PopupFavorites(items);
}

void WWWModel::OnFavoriteItem(int id) {
    if (!m_pMainDlg) return;
    // The record is looked up again by its menu id, so an id no longer in the list does nothing.
    const CNameValue* rec = m_pMainDlg->FavoriteList.FindByInt("MenuID", id);
    if (!rec) return;
    const std::string url = rec->Get("URL");
    if (m_pView) m_pView->SetAddressText(url);
    OnGo(url);
}

// ---- the map start-up ----

// Acts only while the map start-up runs and the address is the map site's (or the site was
// navigated to before): the form address, then the "__VIEWSTATE" value of the document; a
// document without one leaves everything as it was (the start-up's time limit ends the wait).
void WWWModel::CaptureMapViewState(const std::string& address) {
    if (!m_bMapStartup) return;
    const bool mapSite = HoldsMapHost(address);
    if (!mapSite && !m_bMapCapture) return;
    // Only a fallback: an address already noted by OnNavigateComplete2 is kept.
    if (mapSite && g_strMapSiteFormAction.empty()) g_strMapSiteFormAction = address;
    if (!m_pView) return;
    m_pView->GetDocumentHtml([this](bool ok, const std::string& html) {
        // The start-up may have ended while the page was read.
        if (!ok || !m_bMapStartup) return;
        std::string viewState;
        // The flags stay set here, so the next document loaded gets another try.
        if (!ReadViewState(html, viewState)) return;
        FinishMapCapture(viewState);
    });
}

void WWWModel::FinishMapCapture(const std::string& viewState) {
    g_strMapSiteViewState = viewState;
    // Ends the start-up before the navigation below, whose own events would otherwise be taken for
    // map pages.
    StopWaitingForMapSite();
    g_bMapInitializing = 0;
    if (m_pMainDlg) {
        m_pMainDlg->ShowSearchReady();
        m_pMainDlg->FocusTabSheet();
    }
    // Goes straight to the view, so this page is neither reported nor given the focus, unlike one
    // shown by NavigateAndReport.
    if (m_pView) m_pView->NavigateDirect(g_strFirstBrowserPage);
}

// ---- rules ----

std::string WWWModel::TabCaption(const std::string& title, std::string_view address, std::string_view groupsPage,
                                 bool mapInitializing) {
    // The order decides: a 25-character title becomes its first 20 plus "...", 23 in all, while
    // "Untitled-1" is short enough to reach the groups rule uncut. The map start-up comes last and
    // overrides both.
    std::string caption = title.empty() ? std::string("Web Browser") : title;
    if (caption.size() > kCaptionMax) caption = caption.substr(0, kCaptionMax) + "...";
    if (!groupsPage.empty() && rf::EqualsNoCase(address, groupsPage) && caption == "Untitled-1") caption = "Book Groups";
    if (mapInitializing) caption = "Initializing...";
    return caption;
}

bool WWWModel::IsSecureAddress(std::string_view address) { return rf::StartsWithNoCase(address, "https"); }

bool WWWModel::ReadViewState(std::string_view html, std::string& value) {
    const std::size_t at = html.find("name=__VIEWSTATE");
    if (at == std::string_view::npos) return false;
    // Walking back from the name finds the nearest "value=", the input's own and not an earlier
    // one's. In "type=hidden value=abc name=__VIEWSTATE" the name is at 22, pos stops at 12, and
    // the value runs from 18 up to the blank at 21, giving "abc".
    std::size_t pos = at;
    while (pos > 0 && !rf::EqualsNoCase(html.substr(pos, 6), "value=")) --pos;
    const std::size_t start = std::min(pos + 6, html.size());
    const std::size_t end = html.find(' ', start);
    value.assign(html.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    return true;
}
