// The main dialog's entry to the Orbitz Processing dialog.
#include "batch/OrbitzProcessingModel.h"
#include "batch/Relaunch.h"
#include "foundation/Globals.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/batch/BatchServiceCalls.h"
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlgShell.h"
#include "shell/batch/OrbitzFeedCalls.h"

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
    // The service's feeds: their input dialogs and their threads.
    dialog.m_fnRunLoadOmh = [](rf::LoadOrbitzOmhModel& m) { return rf::RunDialog(m); };
    dialog.m_fnRunLoadHotels = [](rf::LoadHotelsModel& m) { return rf::RunDialog(m); };
    dialog.m_fnStartOmhList = rf::StartFetchOmhList;
    dialog.m_fnStartChainCodeList = rf::StartFetchChainCodeList;
    dialog.m_fnStartSearchBatch = rf::StartFetchSearchBatch;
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

// "&Orbitz Search Options...": the page mode and server the Orbitz searches use, and the taxes switch.
void CRoomfinchDlg::OnOrbitzSearchOptions() {
    rf::OrbitzSearchOptionsModel model;
    model.pageMode = m_nOrbitzDepth;
    model.server = m_strOrbitzHost;
    model.taxes = g_bTaxIncluded != 0;
    if (rf::RunDialog(model) != 1) return;
    m_nOrbitzDepth = model.pageMode;
    m_strOrbitzHost = model.server;
    g_bTaxIncluded = model.taxes ? 1 : 0;
}

void CRoomfinchDlg::RegisterOrbitzHandlers(rf::CommandTable& table) {
    const rf::CommandRule orbitzUser = [](const CRoomfinchDlg& dlg) { return dlg.UserInfo.GetInt("OrbitzUser") == 1; };
    table.SetCommandHandler(rf::ID_IMPORT_ORBITZ, [](CRoomfinchDlg& dlg) { dlg.OnImportOrbitzFile(); }, orbitzUser);
    table.SetCommandHandler(rf::ID_ORBITZ_OPTIONS, [](CRoomfinchDlg& dlg) { dlg.OnOrbitzSearchOptions(); }, orbitzUser);
}
