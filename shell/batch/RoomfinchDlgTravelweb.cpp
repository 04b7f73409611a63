// The main dialog's entries to the Travelweb Processing dialog and its search options.
#include "batch/TravelwebProcessingModel.h"
#include "batch/TravelwebSearchOptions.h"
#include "foundation/Globals.h"
#include "shell/CommandTable.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "shell/batch/BatchServiceCalls.h"
#include "shell/batch/TopHotelsService.h"

void CRoomfinchDlg::OnImportTravelwebFile() {
    rf::TravelwebProcessingSession session;
    session.programFolder = g_strProgramFolder;
    session.userInfo = &UserInfo;
    session.locationList = &LocationList;
    session.siteLocationMap = &SiteLocationMap;
    session.travelSites = &TravelSites;
    session.inputPath = g_strTextInput;
    session.outputPath = g_strTextOutput;
    session.getCancelPolicy = m_bTravelwebOption1 != 0;
    session.getRoomType = m_bTravelwebOption2 != 0;
    rf::TravelwebProcessingModel dialog(std::move(session));
    // The dialog's FetchHotelDataThread is the batch dialogs' lookup thread: one service call per
    // row, its reply posted as WM_TRAVELWEB_DATA_REPLY (the job's message id).
    dialog.m_fnStartLookup = [](std::unique_ptr<rf::HotelLookupJob> job) { rf::StartHotelLookupThread(std::move(job)); };
    dialog.m_fnUpload = rf::StartBatchUpload;
    // Load Top Hotels: the session's locations carry the walk's choice.
    rf::TopHotelsWalk topHotels(dialog, {&LocationList, &SiteLocationMap, &UserInfo});
    rf::ConnectTopHotelsService(topHotels, dialog);
    if (m_pView) m_pView->RunBatchDialog(dialog);
    if (g_bCloseWhenDone && m_pView) m_pView->PostClose();
}

void CRoomfinchDlg::OnTravelwebSearchOptions() {
    rf::TravelwebSearchOptionsModel model;
    model.getCancelPolicy = m_bTravelwebOption1 != 0;
    model.getRoomType = m_bTravelwebOption2 != 0;
    if (rf::RunDialog(model) != 1) return;
    m_bTravelwebOption1 = model.getCancelPolicy ? 1 : 0;
    m_bTravelwebOption2 = model.getRoomType ? 1 : 0;
}

void CRoomfinchDlg::RegisterTravelwebHandlers(rf::CommandTable& table) {
    const rf::CommandRule travelwebUser = [](const CRoomfinchDlg& dlg) {
        return dlg.UserInfo.GetInt("TravelwebAutomation") == 1;
    };
    table.SetCommandHandler(rf::ID_IMPORT_TRAVELWEB, [](CRoomfinchDlg& dlg) { dlg.OnImportTravelwebFile(); },
                            travelwebUser);
    table.SetCommandHandler(rf::ID_TRAVELWEB_OPTIONS, [](CRoomfinchDlg& dlg) { dlg.OnTravelwebSearchOptions(); },
                            travelwebUser);
}
