// The main dialog's side of its window: the shell's commands and messages in the command table,
// the dispatch of worker messages, and the pages of the tab sheet.
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/HotelRatesModel.h"
#include "shell/results/HotelResultsModel.h"

void CRoomfinchDlg::RegisterShellHandlers(rf::CommandTable& table) {
    // Exit posts the close, which runs the close sequence.
    table.SetCommandHandler(rf::ID_EXIT, [](CRoomfinchDlg& d) {
        if (d.View()) d.View()->PostClose();
    });
    // "Update All Locations" has no action, and is enabled like any other entry.
    table.SetCommandHandler(rf::ID_UPDATE_ALL_LOCATIONS, [](CRoomfinchDlg&) {});
    // A command the window posted to itself runs as if its menu entry were chosen.
    table.SetMessageHandler(rf::WM_COMMAND, [](CRoomfinchDlg& d, rf::Message& m) {
        rf::MainCommands().Run(static_cast<int>(m.wParam), d, d.MenuStateNow());
    });
    // Enter in the address box runs GO (its handler returns 0).
    table.SetMessageHandler(rf::WM_EDIT_ENTER, [](CRoomfinchDlg& d, rf::Message&) {
        rf::MainCommands().Run(rf::IDC_GO, d, d.MenuStateNow());
    });
}

void CRoomfinchDlg::DispatchMessage(rf::Message& msg) { rf::MainCommands().Dispatch(*this, msg); }

rf::MenuState CRoomfinchDlg::MenuStateNow() const { return MenuStateNow(m_pRatesTab ? m_pRatesTab->m_List.RowCount() : 0); }

int CRoomfinchDlg::GetPageIndex(rf::Page page) const { return m_pView ? m_pView->GetPageIndex(page) : -1; }

void CRoomfinchDlg::OnPageActivated(rf::Page page) {
    if (page == rf::Page::Results) m_bResultsView = 1;
    else if (page == rf::Page::Rates) m_bResultsView = 0;
    if (m_pResultsTab) {
        if (page == rf::Page::Results)
            m_pResultsTab->OnSetActive();
        else
            m_pResultsTab->OnKillActive();
    }
}

void CRoomfinchDlg::ClearPagePointer(rf::Page page) {
    switch (page) {
        case rf::Page::Rates: m_pRatesTab = nullptr; break;
        case rf::Page::Results: m_pResultsTab = nullptr; break;
        case rf::Page::Website: m_pWebsiteTab = nullptr; break;
        case rf::Page::Map: m_pMapTab = nullptr; break;
        case rf::Page::Book: m_pBookTab = nullptr; break;
        case rf::Page::WWW: m_pWWWTab = nullptr; break;
        case rf::Page::SmartSearch: m_pSmartSearchTab = nullptr; break;
    }
}
