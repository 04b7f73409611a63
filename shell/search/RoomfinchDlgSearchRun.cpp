// The search run of the main dialog: the bounded pool of site threads (at most m_nMaxSiteThreads
// at once, the others started in slot order as running ones report their end), each site's end,
// the end of the search, Stop, the Refresh of one site, and the first-rate and page signals.
//
// Messages of the site threads carry the search's generation and the sending context's id. A
// message of an earlier search is dropped; offers of a stopped search still merge until the next
// Search (they have the current generation). A slot's end counts once, and only from the context
// that currently holds the slot: the end of a context that Refresh replaced, a second end, and
// every end that arrives after the search has ended are ignored.
#include <memory>
#include <string>

#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "shell/results/HotelRatesModel.h"
#include "search/SearchRun.h"
#include "shell/search/SearchRunProgress.h"
#include "search/SiteSearch.h"
#include "search/SiteSearchThread.h"
#include "foundation/Globals.h"
#include "shell/CommandTable.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"

namespace {

constexpr int kSiteWithCount = 30;  // the site whose count the exports keep

// Removes every "*" of a grid column's caption: the site has finished.
void UnmarkSiteColumn(HotelRatesModel* page, int column) {
    if (!page) return;
    const ListColumn* c = page->m_List.Column(column);
    if (!c) return;
    std::string caption = c->caption;
    rf::ReplaceAll(caption, "*", "");
    page->m_List.SetColumnCaption(column, caption);
}

// Re-sorts the grid under its sort state and brings the selection into view.
void ResortGrid(CRoomfinchDlg& d) {
    if (!d.m_pRatesTab) return;
    d.m_pRatesTab->SortGrid();
    d.m_pRatesTab->EnsureSelectionVisible();
    if (d.m_pView) d.m_pView->RefreshGrid();
}

// The progress dialog goes; its show-details choice is kept for the next one.
void CloseProgress(CRoomfinchDlg& d) {
    if (!d.m_pProgressDlg) return;
    d.m_bShowProgress = d.m_pProgressDlg->m_bShowDetails;
    d.m_pProgressDlg->FreeSiteRows();
    if (d.m_pView) d.m_pView->CloseProgressDialog();
    d.m_pProgressDlg = nullptr;
    d.m_ProgressModel.reset();
}

// The steps shared by the end of a search and Stop once the sites are settled: criteria back, the
// progress dialog gone, the grid refilled through the filters, the result log, the timers, then
// the automated run's outputs and next item (status 2 finished, 4 stopped), or else the alias
// maintenance.
void FinishSearch(CRoomfinchDlg& d, bool canceled) {
    rf::Scheduler* timers = d.m_pView ? &d.m_pView->Timers() : nullptr;
    if (d.m_pRatesTab) d.m_pRatesTab->EnableAllCriteria();
    CloseProgress(d);
    if (d.m_pRatesTab) {
        d.m_pRatesTab->FillHotelList(d.m_bWatchList != 0, &d.HotelierHotelList, 0, 0);
        d.UpdateFilterButtonsOfPages();
    }
    d.SendSearchResultsLog(canceled);
    if (d.m_nIdleTimer != -1 && timers) timers->KillTimer(rf::kCendantIdleTimer);
    d.m_nIdleTimer = -1;
    const rf::SearchRunHooks& hooks = d.m_SearchRunHooks;
    if (d.m_bAutomationRun && d.m_pAutomationDlg) {
        if (d.m_nAutomationTimer != -1 && timers) timers->KillTimer(rf::kAutomationTimer);
        d.m_nAutomationTimer = -1;
        if (hooks.WriteAutomationOutputs) hooks.WriteAutomationOutputs(rf::AutomationExportFor(d.UserInfo));
        if (hooks.SetItemStatus) hooks.SetItemStatus(canceled ? 4 : 2);
        if (hooks.RunNextQueueItem) hooks.RunNextQueueItem();
    } else if (hooks.RunEditAliases) {
        hooks.RunEditAliases(0);
    }
}

}  // namespace

// ---- starting the threads ----

namespace {

// Starts a site thread on the context, in the search's slot table.
void StartThread(CRoomfinchDlg& d, std::shared_ptr<SiteSearchContext> ctx) {
    if (d.m_fnStartSiteThread)
        d.m_fnStartSiteThread(std::move(ctx), d.m_ppSiteContexts);
    else
        StartSiteSearchThread(std::move(ctx), d.m_ppSiteContexts);
}

// Starts the thread of slot k (an empty slot starts nothing) and shows the row "contacting...".
void StartSlot(CRoomfinchDlg& d, int k) {
    if (std::shared_ptr<SiteSearchContext> ctx = d.m_ppSiteContexts->Get(k)) StartThread(d, std::move(ctx));
    if (d.m_pProgressDlg) d.m_pProgressDlg->SetSiteState(k, kRowContacting);
}

// The message box a site thread asked for, shown here on the main thread while the thread waits
// (cancellably) for it; dropping the request when the box is closed lets the thread go on.
void ShowSiteMessageBox(rf::MainView* view, rf::Message& msg) {
    const std::unique_ptr<SiteMessageBoxRequest> request = msg.Take<SiteMessageBoxRequest>();
    if (request && view) view->ShowMessage(request->text, request->title, rf::MessageButtons::Ok, rf::MessageIcon::None);
}

// Starts slots in order while fewer than the connection limit run.
void FillPool(CRoomfinchDlg& d) {
    // A settings file from another version, or a damaged one, can hold any number here.
    const int limit = rf::ValidMaxSiteThreads(d.m_nMaxSiteThreads);
    d.m_nMaxSiteThreads = limit;
    const int count = d.SiteContextCount();
    while (d.m_nSitesRunning < limit && d.m_nNextSite < count) {
        StartSlot(d, d.m_nNextSite);
        ++d.m_nSitesRunning;
        ++d.m_nNextSite;
    }
}

}  // namespace

void CRoomfinchDlg::BeginSiteSearches() {
    // Stopped (or closing) while the search log was unanswered: nothing is left to start.
    if (m_nOutstandingSites <= 0 || m_bClosing || m_nNextSite != 0) return;
    // The hotelier's watch-list hotels, by the names each site knows them by.
    if (UserInfo.GetInt("Hotelier") == 1 && m_bWatchList && g_bHotelierPropertySearches) {
        m_ppSiteContexts->WithLock([this](std::vector<std::shared_ptr<SiteSearchContext>>& slots) {
            for (const std::shared_ptr<SiteSearchContext>& ctx : slots) {
                if (!ctx) continue;
                ctx->ppHotelNames.clear();
                const std::string site = rf::FormatInt(ctx->nTravelSiteID) + "-";
                for (const CNameValue* hotel : HotelierHotelList) {
                    std::string name = AliasMap.Get(site + rf::FormatInt(hotel->GetInt("HotelID")));
                    if (!name.empty()) ctx->ppHotelNames.push_back(rf::CutToField(name, 128));
                }
            }
        });
    }
    m_nSitesRunning = 0;
    m_nNextSite = 0;
    FillPool(*this);
}

// ---- messages of the site threads ----

bool CRoomfinchDlg::OnSiteMessage(rf::Message& msg) {
    switch (msg.id) {
        case WM_HOTEL_RATE:
        case WM_SITE_SEARCH_DONE:
        case WM_SITE_FIRST_RATE:
        case WM_SITE_PAGE_DONE:
        case WM_SITE_MESSAGE_BOX:
            break;
        default:
            return false;
    }
    if (!IsCurrentSearchMessage(msg)) return true;  // an earlier search's: dropped with its payload
    switch (msg.id) {
        case WM_HOTEL_RATE:
            OnHotelRate(msg);
            break;
        case WM_SITE_SEARCH_DONE:
            OnSiteSearchDone(msg);
            break;
        case WM_SITE_FIRST_RATE:
            OnSiteReceiving(msg);
            break;
        case WM_SITE_MESSAGE_BOX:
            ShowSiteMessageBox(m_pView, msg);
            break;
        default:
            OnSiteActivity(msg);
            break;
    }
    return true;
}

int CRoomfinchDlg::OnSiteActivity(rf::Message&) { return 0; }

int CRoomfinchDlg::OnSiteReceiving(rf::Message& msg) {
    const int k = SiteColumnIndex(static_cast<int>(msg.wParam));
    if (k >= 0 && k < SiteContextCount() && m_pProgressDlg) m_pProgressDlg->SetSiteState(k, kRowReceiving);
    return 0;
}

int CRoomfinchDlg::OnSiteSearchDone(rf::Message& msg) {
    const int travelSiteId = static_cast<int>(msg.wParam);
    const int k = SiteColumnIndex(travelSiteId);
    const int count = SiteDoneCount(msg.lParam);
    // Only the end of the context that holds the slot counts, once.
    if (k < 0 || k >= static_cast<int>(m_SlotContextIds.size()) || m_SlotContextIds[static_cast<std::size_t>(k)] == 0 ||
        m_SlotContextIds[static_cast<std::size_t>(k)] != msg.contextId)
        return 0;
    m_SlotContextIds[static_cast<std::size_t>(k)] = 0;
    const int sender = msg.contextId;
    m_ppSiteContexts->WithLock([k, sender](std::vector<std::shared_ptr<SiteSearchContext>>& slots) {
        std::shared_ptr<SiteSearchContext>& slot = slots[static_cast<std::size_t>(k)];
        if (slot && slot->nContextId == sender) slot.reset();
    });
    --m_nOutstandingSites;
    --m_nSitesRunning;

    FillPool(*this);
    if (m_pProgressDlg) {
        m_pProgressDlg->StepProgress();
        m_pProgressDlg->SetSiteState(k, kRowComplete);
    }
    // The Map page's reading of its centre finishes when the page answers; the distances are
    // figured from the reference point as it stands.
    RefreshMapCentre();
    UpdateHotelDistances();
    UnmarkSiteColumn(m_pRatesTab, rf::grid::kFirstSite + k);
    ResortGrid(*this);
    if (m_bAutomationRun && m_pAutomationDlg && m_SearchRunHooks.CountSiteResults)
        m_SearchRunHooks.CountSiteResults(travelSiteId, count);
    if (travelSiteId == kSiteWithCount) m_nSite30Count = count;
    if (m_pResultsTab && m_pRatesTab) {
        m_nRatesMerged = 1;
        m_pRatesTab->WriteResultsPage();
    }

    if (m_nOutstandingSites == 0) FinishSearch(*this, false);
    return 0;
}

// ---- Stop and Refresh ----

void CRoomfinchDlg::EndSearch() {
    if (m_nOutstandingSites <= 0 && !m_pProgressDlg) return;  // no search to stop (a second Stop, a late timer)
    // Every context still in a slot is cancelled; those never started go.
    const int next = m_nNextSite;
    m_ppSiteContexts->WithLock([next](std::vector<std::shared_ptr<SiteSearchContext>>& slots) {
        for (std::size_t k = 0; k < slots.size(); ++k) {
            if (!slots[k]) continue;
            slots[k]->bCancel = 1;
            if (static_cast<int>(k) >= next) slots[k].reset();
        }
    });
    m_nNextSite = SiteContextCount();
    // No end that still comes counts for this search.
    for (int& id : m_SlotContextIds) id = 0;

    if (m_pRatesTab)
        for (int c = rf::grid::kFirstSite; c < m_pRatesTab->m_List.ColumnCount(); ++c) UnmarkSiteColumn(m_pRatesTab, c);
    ResortGrid(*this);
    m_nOutstandingSites = 0;
    // A search log still unanswered is not sent again.
    if (m_nSearchLogTimer != -1 && m_pView) m_pView->Timers().KillTimer(rf::kSearchLogTimer);
    m_nSearchLogTimer = -1;
    FinishSearch(*this, true);
}

void CRoomfinchDlg::RestartSiteSearch(int k) {
    if (k < 0 || k >= SiteContextCount() || k >= static_cast<int>(m_SlotContextIds.size()) ||
        m_SlotContextIds[static_cast<std::size_t>(k)] == 0)
        return;
    std::shared_ptr<SiteSearchContext> fresh;
    const int locationId = m_nLocationID;
    const int partner = UserInfo.GetInt("DistributionPartnerID");
    // The old context is copied and replaced under the lock, so its thread cannot clear the slot
    // in between; it ends on its own without a done message.
    m_ppSiteContexts->WithLock([&](std::vector<std::shared_ptr<SiteSearchContext>>& slots) {
        std::shared_ptr<SiteSearchContext>& slot = slots[static_cast<std::size_t>(k)];
        if (!slot) return;
        const SiteSearchContext& old = *slot;
        slot->bCancel = 1;
        auto c = std::make_shared<SiteSearchContext>();
        c->nMonth = old.nMonth;
        c->nDay = old.nDay;
        c->nYear = old.nYear;
        c->nNights = old.nNights;
        c->nAdults = old.nAdults;
        c->nChildren = old.nChildren;
        c->nBeds = old.nBeds;
        c->nRooms = old.nRooms;
        c->hWndNotify = old.hWndNotify;
        c->nTravelSiteID = old.nTravelSiteID;
        c->szSiteName = old.szSiteName;
        c->bUseProxy = old.bUseProxy;
        c->szProxyHost = old.szProxyHost;
        c->nProxyPort = old.nProxyPort;
        c->szSearchKey = old.szSearchKey;
        c->dTaxRate = old.dTaxRate;
        c->bQuickSearch = old.bQuickSearch;
        c->dCurrencyExchangeRate = old.dCurrencyExchangeRate;
        c->bAliasMode = old.bAliasMode;
        c->bAAARate = old.bAAARate;
        c->bSeniorRate = old.bSeniorRate;
        c->bAmexRate = old.bAmexRate;
        c->bCorporateRate = old.bCorporateRate;
        c->nTopHotelCount = old.nTopHotelCount;
        c->szSearchSeparator = old.szSearchSeparator;
        c->szCountry = old.szCountry;
        c->nPartnerTag = old.nPartnerTag;
        c->bFullMarketSearch = old.bFullMarketSearch;
        for (const std::string& name : old.ppHotelNames) c->ppHotelNames.push_back(rf::CutToField(name, 128));
        c->ppDirectKeys = old.ppDirectKeys;
        c->ppDirectSearchKeys = old.ppDirectSearchKeys;
        c->pszPartnerKey = old.pszPartnerKey;
        c->bCendantUser = old.bCendantUser;
        c->bAdmin = old.bAdmin;
        c->bGalileoRoomDescriptions = old.bGalileoRoomDescriptions;
        c->bGalileoCUX = old.bGalileoCUX;
        c->bGalileoAAA = old.bGalileoAAA;
        c->bGalileoTHR = old.bGalileoTHR;
        c->bGalileoWEBHTL = old.bGalileoWEBHTL;
        {
            std::lock_guard<std::mutex> galileo(g_hGalileoMutex1);  // the Galileo threads count under it
            c->nGalileoWorkers = old.nGalileoWorkers;
        }
        c->nGalileoConcurrency = old.nGalileoConcurrency;
        c->nGalileoSearchRadius = old.nGalileoSearchRadius;
        c->nOrbitzDepth = old.nOrbitzDepth;
        c->szOrbitzHost = old.szOrbitzHost;
        c->bGetCancelPolicy = old.bGetCancelPolicy;
        c->bGetRoomType = old.bGetRoomType;
        c->bConsumer = old.bConsumer;
        c->nSearchGeneration = old.nSearchGeneration;
        c->nLocationID = locationId;
        c->nDistributionPartnerID = partner;
        slot = c;
        fresh = std::move(c);
    });
    if (!fresh) return;
    // Only the fresh context's end counts for the slot from now on.
    m_SlotContextIds[static_cast<std::size_t>(k)] = fresh->nContextId;
    StartThread(*this, std::move(fresh));
}

void CRoomfinchDlg::RegisterSearchHandlers(rf::CommandTable& table) {
    table.SetMessageHandler(WM_SERVICE_GET_REPLY, [](CRoomfinchDlg& d, rf::Message& m) { d.OnLocationMapReply(m); });
    // The site threads' messages; an earlier search's are dropped there.
    for (unsigned id : {WM_HOTEL_RATE, WM_SITE_SEARCH_DONE, WM_SITE_FIRST_RATE, WM_SITE_PAGE_DONE, WM_SITE_MESSAGE_BOX})
        table.SetMessageHandler(id, [](CRoomfinchDlg& d, rf::Message& m) { d.OnSiteMessage(m); });
}
