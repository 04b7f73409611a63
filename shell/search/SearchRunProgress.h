// The search progress dialog without its widgets (CSearchProgressDlg in search/ui draws it): one
// row per searched site with its name, its state and its Refresh button, the bar of finished
// sites, and the show-details choice with the two window sizes it switches between.
//
// The main dialog makes the model when the site map has arrived, drives its rows while the search
// runs and drops it at the end; the window observes it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CNameValueList;
class CRoomfinchDlg;

// Row states of a site (the numbers the main dialog passes).
enum SiteRowState : int {
    kRowWaiting = 0,
    kRowContacting = 1,
    kRowComplete = 2,
    kRowReceiving = 4,
};

// Control ids of the dialog (template 147) and of its rows.
namespace rf::progress {
constexpr int kStopButton = 1046;
constexpr int kShowButton = 1067;
constexpr int kProgressBar = 1048;
constexpr int kBrowser = 1276;
constexpr int kFirstNameStatic = 2000;
constexpr int kFirstStateStatic = 3000;
constexpr int kFirstRefreshButton = 4000;
constexpr int kLastRefreshButton = 4999;
// Row geometry in client pixels: row k starts 10 + 28 k pixels below the Stop button.
constexpr int kNameLeft = 50, kNameRight = 250;
constexpr int kStateLeft = 260, kStateRight = 340;
constexpr int kRefreshLeft = 360, kRefreshRight = 420;
constexpr int kRowHeight = 18;
constexpr int kRowPitch = 28;
// The browser strip: 476 x 66, centred.
constexpr int kBrowserWidth = 476, kBrowserHeight = 66;
}  // namespace rf::progress

// What the window is told when the model changes.
class SearchProgressObserver {
public:
    virtual ~SearchProgressObserver() = default;
    virtual void RowsBuilt() {}
    virtual void RowChanged(int /*k*/) {}
    virtual void ProgressChanged() {}
    // The details were shown or hidden: the window takes WindowHeight().
    virtual void DetailsChanged() {}
    virtual void RowsFreed() {}
};

class SearchProgressModel {
public:
    struct SiteRow {
        std::string name;         // the site's "DisplayName"
        int state = kRowWaiting;
        std::string stateText;    // "waiting...", ...
        bool refreshEnabled = false;
        std::string refreshTip;   // "Press this to refresh the prices from %s"
    };

    // Set by the main dialog before the window is made.
    CRoomfinchDlg* m_pMainDlg = nullptr;
    int m_nSiteCount = 0;  // searched sites: the bar's range
    int m_nRowCount = 0;   // context slots: the most rows there are
    int m_nLocationID = 0;
    const CNameValueList* m_pTravelSites = nullptr;
    const CNameValueList* m_pSiteLocationMap = nullptr;
    std::uint8_t m_bShowDetails = 1;

    // Own state.
    int m_nSitesDone = 0;  // the bar's position
    std::vector<SiteRow> m_Rows;  // row k = site slot k (the name, state and Refresh controls)
    int m_nCollapsedWidth = 0, m_nCollapsedHeight = 0;
    int m_nExpandedWidth = 0, m_nExpandedHeight = 0;
    int m_nStopButtonBottom = 0;  // client y of the Stop button's bottom edge, rows start below it

    // Texts of the dialog.
    static const char* StateText(int state);  // null for a state without a text
    static const char* StopTip() { return "Press Stop Processing to stop and close this window"; }
    const char* ShowButtonFaces() const { return m_bShowDetails ? "Hide" : "Show"; }
    std::string ShowButtonTip() const;

    // Makes the rows (one per searched site of m_pTravelSites in list order: "UseWebsite" true and a
    // "LocationID-TravelSiteID" entry "%d-%d" of m_nLocationID in the site map, at most m_nRowCount)
    // and the two window sizes: collapsed is the template's size, expanded reaches 35 pixels below
    // the last row's name.
    void BuildSiteRows(int collapsedWidth, int collapsedHeight, int stopButtonBottom);
    // Row k's state and its Refresh button; a k outside the rows or another state changes nothing.
    void SetSiteState(int k, int state);
    // The bar moves one site on.
    void StepProgress();
    // Drops every row.
    void FreeSiteRows();
    // Show (1067): the details are shown or hidden.
    void OnShowDetails();

    // Top of row k's name (client pixels).
    int RowTop(int k) const { return m_nStopButtonBottom + 10 + rf::progress::kRowPitch * k; }
    // The window's height for the current choice.
    int WindowHeight() const { return m_bShowDetails ? m_nExpandedHeight : m_nCollapsedHeight; }

    // The commands: Stop (1046), Escape and the close box stop the whole search; Refresh (4000 + k)
    // searches site k again.
    void OnCancel();
    void OnRefresh(int k);

    void SetObserver(SearchProgressObserver* observer) { m_pObserver = observer; }

private:
    SearchProgressObserver* m_pObserver = nullptr;
};
