// The logic of the Map page (CMapTab, shell/results/ui/MapTab.h) without its widgets: the page that
// shows a hotel, a point of interest or the search's location on a map, made when a map is first
// shown (CRoomfinchDlg::ShowMapPage) and removed when a search starts. After each map has loaded,
// when the page stops being the active page, and at the end of each site search, it reads the
// map's centre back from the page's first two form inputs; a centre that moved becomes the
// reference point of the hotels' distances. The page owns the model and draws it; the main dialog
// reaches it as m_pMapTab. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "shell/results/BrowserPageView.h"

class MapModel : public rf::BrowserPageModel {
public:
    explicit MapModel(CRoomfinchDlg* pMainDlg) : BrowserPageModel(pMainDlg) {}

    // Shows the address ("about:blank" first) when it is not empty; the caption line takes the
    // caption when it is not empty.
    void ShowMap(const std::string& url, const std::string& caption);
    // Reads the centre of the map shown; the reading finishes when the page has answered (a page
    // without a body or without the two inputs changes nothing).
    void ReadMapCentre();
    // The browser's end of a download, and the page losing its place as the active page.
    void OnDownloadComplete() { ReadMapCentre(); }
    void OnKillActive() { ReadMapCentre(); }

    // The centre in the page's inputs as the old browser wrote them: the first two "<INPUT" tags,
    // each with the number after "value=" (up to the tag's '>', read as far as it is a number) and
    // the name after the tag's first "name="; "Longitude" and "Latitude" (in any case) give the
    // coordinates, other names are passed over. False when either tag or its "value=" is missing.
    static bool ParseMapCentre(std::string_view html, double& longitude, double& latitude);
    // What a reading does with the centre found: nothing for 0, 0; nothing once after a point of
    // interest was chosen (g_bSkipMapCentreUpdate, cleared either way); else a centre that moved
    // becomes the reference point and every distance is figured again.
    void ApplyMapCentre(double longitude, double latitude);
};
