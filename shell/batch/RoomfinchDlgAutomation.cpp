// The main dialog's side of search automation: opening and closing the Search Automation window,
// one queue entry's search, and the outputs after each automated search.
#include <ctime>
#include <memory>

#include "batch/QueueFile.h"
#include "batch/Relaunch.h"
#include "batch/SearchAutomationModel.h"
#include "foundation/Globals.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/results/HotelRatesModel.h"

namespace {

// What the window reaches of the main dialog.
class MainDialogAutomationHost final : public rf::AutomationHost {
public:
    // Keeps a reference, so the main dialog must outlive this host.
    explicit MainDialogAutomationHost(CRoomfinchDlg& dlg) : d_(dlg) {}
    int OutstandingSites() const override { return d_.m_nOutstandingSites; }
    bool BeginAutomatedSearch(QueueItem* item, int minutes) override { return d_.BeginAutomatedSearch(item, minutes); }
    int EndAutomation(bool closeAfter) override { return d_.EndAutomation(closeAfter); }
    // With a view, the time comes from the same timers object that runs the automation timer;
    // without one, from the system clock.
    std::time_t Now() const override { return d_.m_pView ? d_.m_pView->Timers().Now() : std::time(nullptr); }

private:
    CRoomfinchDlg& d_;
};

// The role writer of the output file for the writers other than the results CSV (the role outputs
// of the exports); null for none.
using RoleWriter = rf::ExportOutcome (CRoomfinchDlg::*)(const std::string& path);
// ResultsCsv falls to the default and gives null; WriteAutomationOutputs handles that writer
// before it asks here.
RoleWriter RoleWriterFor(rf::AutomationExport writer) {
    switch (writer) {
        case rf::AutomationExport::VegasCom: return &CRoomfinchDlg::WriteVegasComExport;
        case rf::AutomationExport::OrbitzUser: return &CRoomfinchDlg::WriteOrbitzUserExport;
        case rf::AutomationExport::Travelweb: return &CRoomfinchDlg::WriteTravelwebExport;
        case rf::AutomationExport::Cendant: return &CRoomfinchDlg::WriteCendantExport;
        case rf::AutomationExport::NightlyRateCsv: return &CRoomfinchDlg::WriteNightlyRateCsv;
        default: return nullptr;
    }
}

}  // namespace

// Sets up the host, the model and the hooks before it opens the window, because the window's start
// can already run searches, or even end the run, and those paths go through m_pAutomationDlg and
// the hooks.
void CRoomfinchDlg::OnSearchAutomation() {
    // One window at a time: the command does nothing while a run's model is set.
    if (m_pAutomationDlg) return;
    // Lets go of the model that EndAutomation kept from the previous run. This comes before
    // m_AutomationHost is replaced below, since that model refers to the old host.
    m_RetiredAutomationModel.reset();
    auto host = std::make_shared<MainDialogAutomationHost>(*this);
    SearchAutomationSession session;
    session.programFolder = m_strFolder.empty() ? g_strProgramFolder : m_strFolder;
    session.locationList = &LocationList;
    session.userInfo = &UserInfo;
    auto model = std::make_shared<SearchAutomationModel>(*host, std::move(session));
    model->m_bCloseWhenDone = g_bCloseWhenDone != 0;
    model->m_bIncludeNearby = g_bIncludeNearbyCities != 0;
    model->m_strCmdQueueName = g_strQueueName;
    model->m_strCmdOutput = g_strExcelOutput;
    model->m_strCmdWebOutput = g_strWebOutput;
    model->m_strCmdTextOutput = g_strTextOutput;
    model->m_nCmdFormatIndex = g_nOutputFormat;
    model->m_nCmdTimeout = g_nTimeout;
    model->m_bCmdMatchTop10 = g_bMatchTop10 != 0;
    // The model holds its host by reference, so the host is kept here. EndAutomation leaves it in
    // place for the retired model.
    m_AutomationHost = host;
    m_AutomationModel = model;
    m_pAutomationDlg = model.get();
    // The hooks look up m_pAutomationDlg when they are called instead of capturing the model, so a
    // late call after the run has ended does nothing.
    m_SearchRunHooks.CountSiteResults = [this](int travelSiteId, int count) {
        if (m_pAutomationDlg) m_pAutomationDlg->CountSiteResults(travelSiteId, count);
    };
    m_SearchRunHooks.SetItemStatus = [this](int status) {
        if (m_pAutomationDlg) m_pAutomationDlg->SetItemStatus(status);
    };
    m_SearchRunHooks.RunNextQueueItem = [this] {
        if (m_pAutomationDlg) m_pAutomationDlg->RunNextQueueItem();
    };
    m_SearchRunHooks.WriteAutomationOutputs = [this](rf::AutomationExport writer) { WriteAutomationOutputs(writer); };
    // EndAutomation serves as the undo here: it retires the model and hooks just set, so the
    // command can be tried again.
    if (!m_pView || !m_pView->OpenAutomationWindow(*model)) {
        EndAutomation(false);
        return;
    }
    if (!m_pAutomationDlg) return;  // its own start ended it already
    if (m_pRatesTab) m_pRatesTab->DisableCriteria();
    // The names and outputs have been copied into the model and are cleared once the window is
    // open, so a window opened later does not take them again.
    g_strQueueName.clear();
    g_strExcelOutput.clear();
    g_strWebOutput.clear();
    g_strTextOutput.clear();
    g_nOutputFormat = 3;
    g_bIncludeNearbyCities = 1;
}

// Starts the search of one queue entry and returns what the rates page says about it; without an
// entry or a rates page the answer is false.
bool CRoomfinchDlg::BeginAutomatedSearch(QueueItem* item, int minutes) {
    if (!item) return false;
    m_bAutomationRun = 1;
    // Zero minutes means no time limit, so no timer is set; a period that comes out as zero or
    // less sets none either.
    if (minutes != 0 && m_pView) {
        const int period = rf::TimerPeriodForTimeout(minutes);
        if (period > 0) m_nAutomationTimer = m_pView->Timers().SetTimer(rf::kAutomationTimer, period);
    }
    if (!m_pRatesTab) return false;
    // During a run the page's all-cities flag is the window's include-nearby flag.
    if (m_pAutomationDlg) m_pRatesTab->m_bAllCities = m_pAutomationDlg->m_bIncludeNearby ? 1 : 0;
    // The entry's values are copied into a search of its own, so the rates page is not handed the
    // queue entry itself.
    QueuedSearch search;
    search.LocationID = item->LocationID;
    search.nAdvanceDays = item->advanceDays;
    search.nNights = item->nights;
    search.nAdults = item->adults;
    search.bAAA = item->aaa;
    search.bSenior = item->aarp;
    search.bAmex = item->amex;
    search.bCorporate = item->corp;
    search.bFullSearch = item->fullSearch;
    return m_pRatesTab->StartQueuedSearch(search);
}

// Returns 1 when it ended a run and 0 when there was none, so a call after the run has ended
// changes nothing.
int CRoomfinchDlg::EndAutomation(bool closeAfter) {
    if (!m_pAutomationDlg) return 0;
    m_bAutomationRun = 0;
    m_pAutomationDlg->FreeQueue();
    if (m_pView) m_pView->CloseAutomationWindow();
    // This may run inside one of the model's calls or a hook of the search run: both stay alive
    // until the next window opens (or this dialog goes).
    m_RetiredAutomationModel = std::move(m_AutomationModel);
    // The model lives on in m_RetiredAutomationModel, but with this pointer null the hooks and
    // WriteAutomationOutputs treat the run as over.
    m_pAutomationDlg = nullptr;
    m_RetiredAutomationHooks.CountSiteResults = std::move(m_SearchRunHooks.CountSiteResults);
    m_RetiredAutomationHooks.SetItemStatus = std::move(m_SearchRunHooks.SetItemStatus);
    m_RetiredAutomationHooks.RunNextQueueItem = std::move(m_SearchRunHooks.RunNextQueueItem);
    m_RetiredAutomationHooks.WriteAutomationOutputs = std::move(m_SearchRunHooks.WriteAutomationOutputs);
    // A moved-from std::function may still hold something, so the hooks are emptied explicitly.
    m_SearchRunHooks.CountSiteResults = nullptr;
    m_SearchRunHooks.SetItemStatus = nullptr;
    m_SearchRunHooks.RunNextQueueItem = nullptr;
    m_SearchRunHooks.WriteAutomationOutputs = nullptr;
    if (m_pRatesTab) m_pRatesTab->EnableCriteria();
    // Without relaunch arguments for this user no copy is started, even with the switch on.
    if (g_bLaunchAnother)
        if (const auto arguments = rf::AdminRelaunchArguments(UserInfo)) LaunchAnotherInstance(*arguments);
    if (closeAfter && m_pView) m_pView->PostClose();
    return 1;
}

// Runs the alias and hotel maintenance first and writes the files afterwards, so the files are
// written after any edits made there.
void CRoomfinchDlg::WriteAutomationOutputs(rf::AutomationExport writer) {
    SearchAutomationModel* window = m_pAutomationDlg;
    if (!window) return;
    if (window->m_bMatchAliases || window->m_bMatchOrbitz) RunEditAliases(window->m_bMatchOrbitz);
    if (window->m_bGetLongLat) OnEditHotels();
    if (!m_pAutomationDlg) return;  // a maintenance dialog's close can end the run
    // Copied out before the first write, so the writes below do not depend on the window's model.
    const std::string output = window->m_strOutputFile;
    const std::string web = window->m_strWebFile;
    const int format = window->m_nExportFormat;
    if (!output.empty()) {
        // The results CSV needs the format as well as the path, so it stands outside the table of
        // role writers. A writer that is neither writes no output file.
        if (writer == rf::AutomationExport::ResultsCsv) {
            WriteResultsCsv(output, format);
        } else if (RoleWriter write = RoleWriterFor(writer)) {
            // (The OrbitzUser export takes the path only; Get Stars does not change it.)
            (this->*write)(output);
        }
    }
    // The web file does not depend on the writer: it is written whenever a path was given, with
    // the same format value as the CSV.
    if (!web.empty()) WriteResultsHtml(web, format);
}

void CRoomfinchDlg::RegisterAutomationHandlers(rf::CommandTable& table) {
    table.SetCommandHandler(rf::ID_SEARCH_AUTOMATION, [](CRoomfinchDlg& dlg) { dlg.OnSearchAutomation(); });
}
