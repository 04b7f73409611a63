// The main dialog's entry to the Orbitz Processing dialog.
#include "batch/OrbitzProcessingModel.h"
#include "batch/Relaunch.h"
#include "foundation/Globals.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/batch/BatchServiceCalls.h"

void CRoomfinchDlg::OnImportOrbitzFile() {
    rf::OrbitzProcessingSession session;
    session.programFolder = g_strProgramFolder;
    session.userInfo = &UserInfo;
    session.locationList = &LocationList;
    session.siteLocationMap = &SiteLocationMap;
    session.travelSites = &TravelSites;
    rf::OrbitzProcessingModel dialog(std::move(session));
    dialog.inputPath = g_strTextInput;
    dialog.outputPath = g_strExcelOutput;
    dialog.threadsIndex = g_nThreads - 1;
    dialog.threads = g_nThreads;
    dialog.omhStartDate = g_strOmhStartDate;
    dialog.omhSearches = g_nOmhNights;
    dialog.omhLengthOfStay = g_nOmhLos;
    dialog.orbitzPageMode = m_nOrbitzDepth;
    dialog.orbitzHost = m_strOrbitzHost;
    dialog.m_fnStartLookup = [](std::unique_ptr<rf::HotelLookupJob> job) { rf::StartHotelLookupThread(std::move(job)); };
    dialog.m_fnUpload = rf::StartBatchUpload;
    if (m_pView) m_pView->RunBatchDialog(dialog);
    // Under -LaunchAnother the batch work goes on in a fresh copy (an address that cannot be passed
    // safely starts none).
    if (g_bLaunchAnother)
        if (const auto arguments = rf::OrbitzRelaunchArguments(UserInfo)) LaunchAnotherInstance(*arguments);
    if (g_bCloseWhenDone && m_pView) m_pView->PostClose();
}

void CRoomfinchDlg::RegisterOrbitzHandlers(rf::CommandTable& table) {
    table.SetCommandHandler(
        rf::ID_IMPORT_ORBITZ, [](CRoomfinchDlg& dlg) { dlg.OnImportOrbitzFile(); },
        [](const CRoomfinchDlg& dlg) { return dlg.UserInfo.GetInt("OrbitzUser") == 1; });
}
