/*
 * Holds the state behind the progress window: the site rows, the count of finished sites and the
 * choice of details. A change is stored first and then reported to the observer, if one is set,
 * which reads the new values back from the model. BuildSiteRows has to run before SetSiteState has
 * a row to change. Stop and Refresh go the other way, straight to the main dialog.
 */
#include "shell/search/SearchRunProgress.h"

#include "foundation/NameValue.h"
#include "search/SearchRun.h"
#include "shell/RoomfinchDlg.h"

const char* SearchProgressModel::StateText(int state) {
    switch (state) {
        case kRowWaiting:
            return "waiting...";
        case kRowContacting:
            return "contacting...";
        case kRowComplete:
            return "complete";
        case kRowReceiving:
            return "receiving...";
        default:
            return nullptr;
    }
}

std::string SearchProgressModel::ShowButtonTip() const {
    return m_bShowDetails ? "Press this to hide the travel website details"
                          : "Press this to see the travel website details";
}

// Without both site lists or a positive m_nRowCount there are no rows, and the expanded height
// falls back to the collapsed one. Otherwise, with the Stop button ending at 200 and three rows,
// the last row's top is 200 + 10 + 56 = 266 and the height 266 + 18 + 35 = 319.
void SearchProgressModel::BuildSiteRows(int collapsedWidth, int collapsedHeight, int stopButtonBottom) {
    m_nCollapsedWidth = collapsedWidth;
    m_nCollapsedHeight = collapsedHeight;
    m_nStopButtonBottom = stopButtonBottom;
    m_Rows.clear();
    if (m_pTravelSites && m_pSiteLocationMap && m_nRowCount > 0) {
        m_Rows.reserve(static_cast<std::size_t>(m_nRowCount));
        for (const CNameValue* site : rf::SearchedSites(*m_pTravelSites, m_nLocationID, *m_pSiteLocationMap)) {
            if (static_cast<int>(m_Rows.size()) >= m_nRowCount) break;
            SiteRow row;
            row.name = site->Get("DisplayName");
            row.state = kRowWaiting;
            row.stateText = StateText(kRowWaiting);
            row.refreshTip = "Press this to refresh the prices from " + row.name;
            m_Rows.push_back(std::move(row));
        }
    }
    m_nExpandedWidth = m_nCollapsedWidth;
    m_nExpandedHeight = m_Rows.empty() ? m_nCollapsedHeight
                                       : RowTop(static_cast<int>(m_Rows.size()) - 1) + rf::progress::kRowHeight + 35;
    // Told last, because the window builds its controls from the rows and takes its size from the
    // heights set above.
    if (m_pObserver) m_pObserver->RowsBuilt();
}

void SearchProgressModel::SetSiteState(int k, int state) {
    if (k < 0 || k >= static_cast<int>(m_Rows.size()) || k >= m_nRowCount) return;
    const char* text = StateText(state);
    // A number without a text, such as 3, leaves the row as it was.
    if (!text) return;
    SiteRow& row = m_Rows[static_cast<std::size_t>(k)];
    row.state = state;
    row.stateText = text;
    // Refresh can be pressed only while the site is being contacted; any later state disables it
    // again.
    row.refreshEnabled = state == kRowContacting;
    if (m_pObserver) m_pObserver->RowChanged(k);
}

void SearchProgressModel::StepProgress() {
    ++m_nSitesDone;
    if (m_pObserver) m_pObserver->ProgressChanged();
}

void SearchProgressModel::FreeSiteRows() {
    m_Rows.clear();
    if (m_pObserver) m_pObserver->RowsFreed();
}

void SearchProgressModel::OnShowDetails() {
    m_bShowDetails = m_bShowDetails ? 0 : 1;
    if (m_pObserver) m_pObserver->DetailsChanged();
}

void SearchProgressModel::OnCancel() {
    if (m_pMainDlg) m_pMainDlg->EndSearch();  // the main dialog closes this dialog
}

void SearchProgressModel::OnRefresh(int k) {
    if (m_pMainDlg) m_pMainDlg->RestartSiteSearch(k);
}
