// The logic of the Surf the Web page (CWWWTab, shell/results/ui/WWWTab.h) without its widgets: the
// program's own browser page that every other part of the program shows web addresses in
// (NavigateAndReport, which also reports the address to the service), its tab caption from the
// page title, the lock icon, the Favorites popup, and the map start-up's capture of the map site's
// form address and "__VIEWSTATE" value. The page owns the model and draws it; the main dialog
// reaches it as m_pWWWTab. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/results/BrowserPageView.h"

class WWWModel : public rf::BrowserPageModel {
public:
    explicit WWWModel(CRoomfinchDlg* pMainDlg) : BrowserPageModel(pMainDlg) {}

    // Set on the first navigation to the map site while the map start-up runs.
    std::uint8_t m_bMapCapture = 0;
    // Set only by the main dialog's map start-up; cleared by the first capture.
    std::uint8_t m_bMapStartup = 0;
    // The address of the document shown last (its caption's groups-booking rule needs it).
    std::string m_strDocumentURL;
    // Shows the address in the page's browser ("about:blank" first) and reports it. An empty
    // address does nothing.
    void NavigateAndReport(const std::string& address);
    // The map start-up: marks the page and shows the map site's home page.
    void BeginMapStartup(const std::string& homePage);
    // The map start-up ended without a capture (its time ran out): the page waits no longer.
    void StopWaitingForMapSite();

    // Initialisation: NEXT, BACK and PRINT start disabled.
    void OnInitDialog();
    // The browser's events.
    void OnNavigateComplete2(const std::string& url);
    void OnDocumentComplete(const std::string& url);
    void OnTitleChange(const std::string& title);
    // GO and Enter in the address box (the box's text).
    void OnGo(const std::string& addressText);
    void OnEditEnter(const std::string& addressText) { OnGo(addressText); }
    // Favorites: the popup of the main dialog's FavoriteList (nothing when it is empty); a chosen
    // entry (1124..1223) goes into the address box and is shown as by GO.
    void OnFavorites();
    void OnFavoriteItem(int id);
    // The popup's entries: each FavoriteList record's MenuID and Name in list order (records
    // without a MenuID of the range are left out).
    std::vector<std::pair<int, std::string>> FavoriteItems() const;

    // The map-site capture after a document has loaded (see the .cpp).
    void CaptureMapViewState(const std::string& address);

    // The tab caption of a document: its title, "Web Browser" when it has none, cut to 20
    // characters followed by "..." when longer; "Book Groups" for the groups-booking page titled
    // "Untitled-1"; "Initializing..." while the map start-up runs.
    static std::string TabCaption(const std::string& title, std::string_view address, std::string_view groupsPage,
                                  bool mapInitializing);
    // The lock icon's rule: the address begins with "https" (in any case).
    static bool IsSecureAddress(std::string_view address);
    // The "__VIEWSTATE" value of a document's HTML in the old browser's form: from "name=__VIEWSTATE"
    // back to "value=", then up to the next blank. False when the HTML has no "name=__VIEWSTATE".
    static bool ReadViewState(std::string_view html, std::string& value);

private:
    void ShowCaption();
    void FinishMapCapture(const std::string& viewState);
};
