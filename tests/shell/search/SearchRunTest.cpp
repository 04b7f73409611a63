// The search start and run of the main dialog, headless: the view records, the clock is manual,
// the test plays the service and the site threads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "search/SearchRun.h"
#include "search/SiteSearchThread.h"
#include "tests/search/SearchWorld.h"

namespace {

using World = SearchWorld;

TEST(SearchStart, TheNewHotelsLogIsCreatedForTheUserAlone) {
    World w;
    g_bLogHotels = 1;
    const mode_t savedMask = ::umask(022);
    w.page.OnSearch();
    ASSERT_TRUE(w.Deliver(WM_SERVICE_GET_REPLY));
    ::umask(savedMask);
    struct stat st{};
    ASSERT_EQ(::stat((w.folder.Path() + "NewHotels.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(w.folder.Path() + "NewHotels.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("\r\nSearch Location 7: 03/25/2024, 1 nights\r\n", 0), 0u) << text;
    g_bLogHotels = 0;
}

TEST(SearchRun, ASiteThreadsMessageBoxShowsOnTheMainThreadWhileTheThreadWaits) {
    World w;
    w.page.OnSearch();
    ASSERT_TRUE(w.Deliver(WM_SERVICE_GET_REPLY));
    std::shared_ptr<SiteSearchContext> ctx = w.dlg.m_ppSiteContexts->Get(0);
    ASSERT_TRUE(ctx);
    // A context of the current search, and one of an earlier search (its box is not shown).
    auto earlier = std::make_shared<SiteSearchContext>();
    earlier->nTravelSiteID = ctx->nTravelSiteID;
    earlier->hWndNotify = ctx->hWndNotify;
    earlier->nSearchGeneration = ctx->nSearchGeneration - 1;
    for (const std::shared_ptr<SiteSearchContext>& c : {ctx, earlier}) {
        const bool current = c == ctx;
        SCOPED_TRACE(current ? "current search" : "earlier search");
        std::atomic<bool> returned{false};
        std::thread site([&] {
            ShowSiteMessageBox(*c, "5 threads took 02:05  to process 12 properties.", "Galileo Results");
            returned = true;
        });
        rf::Message m;
        while (w.view.target.WaitNext(m, std::chrono::seconds(5)) && m.id != WM_SITE_MESSAGE_BOX) {
        }
        ASSERT_EQ(m.id, WM_SITE_MESSAGE_BOX);
        EXPECT_FALSE(returned.load());  // the thread waits for the box
        const std::size_t before = w.view.messages.size();
        EXPECT_TRUE(w.dlg.OnSiteMessage(m));
        m = rf::Message();  // a request the dialog left in the message goes with it
        site.join();        // the box was closed: the thread goes on
        EXPECT_TRUE(returned.load());
        ASSERT_EQ(w.view.messages.size(), before + (current ? 1u : 0u));
        if (current) {
            EXPECT_EQ(w.view.messages.back().caption, "Galileo Results");
            EXPECT_EQ(w.view.messages.back().text, "5 threads took 02:05  to process 12 properties.");
            EXPECT_EQ(w.view.messages.back().buttons, rf::MessageButtons::Ok);
        }
    }
}

TEST(SearchStart, SiteMapBuildsColumnsContextsProgressAndTheSearchLog) {
    World w;
    // Site 33 is not used: no column, no context, no progress row; the later sites close up.
    w.dlg.TravelSites.FindByInt("TravelSiteID", 33)->SetInt("UseWebsite", 0);
    w.mapSites = {17, 2, 31, 32, 33, 34};
    w.page.OnSearch();
    EXPECT_FALSE(w.page.m_bSearchEnabled);  // the criteria wait for the search
    ASSERT_TRUE(w.Deliver(WM_SERVICE_GET_REPLY));
    EXPECT_EQ(w.Request(0), "/Roomfinch/Scripts/License/RF_GetRFLMapEx.asp?LocationID=7&UserID=55&Hotelier=0");
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 5);
    ASSERT_EQ(w.dlg.SiteContextCount(), 5);
    EXPECT_EQ(w.page.m_List.ColumnCount(), 9 + 5);
    EXPECT_EQ(w.page.m_List.Column(9)->caption, "*Site17");
    EXPECT_EQ(w.page.m_List.Column(13)->caption, "*Site34");
    EXPECT_EQ(w.dlg.SiteColumnIndex(34), 4);
    EXPECT_EQ(w.dlg.SiteColumnIndex(33), -1);
    EXPECT_EQ(w.page.m_Details.RowCount(), 5);
    // One night: Website, Reward Points, the night, Subtotal, Taxes & Fees, Total, Cancellation Fees.
    ASSERT_EQ(w.page.m_Details.ColumnCount(), 7);
    EXPECT_EQ(w.page.m_Details.Column(2)->caption, "Mon Mar 25");
    EXPECT_EQ(w.page.m_Details.CellText(0, 6), "none");
    EXPECT_EQ(w.view.title, "Roomfinch Pro: Springfield, IL 3/25/2024 to 3/26/2024");
    EXPECT_EQ(w.view.captions[rf::Page::Rates], "Hotel Rates in Springfield (side-by-side)");
    // The reply's location values replace the record's.
    EXPECT_EQ(w.dlg.LocationList.FindByInt("LocationID", 7)->Get("TaxRate"), "0.12");
    EXPECT_EQ(w.dlg.PointOfInterestList.GetCount(), 1u);

    // The progress dialog with one waiting row per site.
    ASSERT_NE(w.Progress(), nullptr);
    EXPECT_EQ(w.Progress()->m_Rows.size(), 5u);
    EXPECT_EQ(w.Progress()->m_Rows[4].name, "Site34");
    EXPECT_EQ(w.RowState(0), "waiting...");

    // The contexts.
    std::shared_ptr<SiteSearchContext> c = w.dlg.m_ppSiteContexts->Get(1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->nTravelSiteID, 2);
    EXPECT_EQ(c->szSiteName.str(), "Orbitz");
    EXPECT_EQ(c->szSearchKey.str(), "key2");
    EXPECT_EQ(c->szSearchSeparator.str(), "-");
    EXPECT_EQ(c->nMonth * 10000 + c->nDay * 100 + c->nYear % 100, 32524);
    EXPECT_EQ(c->nNights, 1);
    EXPECT_EQ(c->nAdults, 2);
    EXPECT_EQ(c->nChildren, 0);
    EXPECT_EQ(c->nBeds, 1);
    EXPECT_EQ(c->nRooms, 1);
    EXPECT_DOUBLE_EQ(c->dTaxRate, 0.12);
    EXPECT_EQ(c->szCountry.str(), "USA");
    EXPECT_EQ(c->bQuickSearch, 1);
    EXPECT_EQ(c->bConsumer, 1);
    EXPECT_EQ(c->nPartnerTag, 0);
    EXPECT_EQ(c->nSearchGeneration, w.dlg.m_nSearchGeneration);
    EXPECT_TRUE(c->hWndNotify == w.view.Target());

    // The search log, repeated by timer 5; no thread starts before its answer.
    EXPECT_EQ(w.dlg.m_strSearchLogPath,
              "/Roomfinch/Scripts/License/RF_AddSearchLog2.asp?UserID=55&ArrivalDate=03/25/2024&Nights=1&Adults=2"
              "&Children=0&Beds=1&Rooms=1&SessionID=9001&LocationID=7&QuickSearch=1");
    EXPECT_DOUBLE_EQ(w.dlg.m_dSearchLogVersion, 2.06);
    EXPECT_EQ(w.dlg.m_bSearchLogForce, 1);
    EXPECT_TRUE(w.view.scheduler.IsRunning(rf::kSearchLogTimer));
    EXPECT_EQ(w.dlg.m_nDaysToCheckIn, 7);
    EXPECT_TRUE(w.started.empty());

    // The answer brings the location's hotels, which are in place before the first thread starts.
    w.Answer();
    EXPECT_EQ(w.dlg.m_nSearchID, 77);
    EXPECT_FALSE(w.view.scheduler.IsRunning(rf::kSearchLogTimer));
    ASSERT_EQ(w.started.size(), 5u);
    EXPECT_TRUE(w.locationLoadedAtStart[0]);
    EXPECT_EQ(w.Request(1), w.dlg.m_strSearchLogPath);
    EXPECT_EQ(w.Request(2), "/Roomfinch/Scripts/License/RF_GetLocation.asp?LocationID=7");
}

TEST(SearchStart, SiteMapOfAnEarlierSearchIsDropped) {
    World w;
    w.page.OnSearch();  // its reply is held back below
    rf::Message early;
    ASSERT_TRUE(w.view.target.WaitNext(early, std::chrono::seconds(5)));
    w.page.EnableAllCriteria();
    w.Search(2);  // a second Search; its site map arrives
    ASSERT_EQ(w.dlg.SiteContextCount(), 2);
    w.dlg.OnLocationMapReply(early);  // the first one's comes late
    EXPECT_EQ(w.dlg.SiteContextCount(), 2);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 2);
}

TEST(SearchStart, ContextRolesAndDirectSites) {
    const struct {
        const char* roles;
        int site;
        int partnerTag;
        int consumer;
    } cases[] = {
        {"OrbitzUser=1", 2, 1, 0},          {"OrbitzUser=1", 17, 0, 0},      {"TravelwebAutomation=1", 17, 1, 0},
        {"TravelwebAutomation=1", 31, 0, 0}, {"", 2, 0, 1},                   {"Admin=1", 2, 0, 0},
    };
    for (const auto& t : cases) {
        World w;
        w.dlg.UserInfo.ParseAssignments(t.roles, '|');
        w.Search(3);
        const int k = w.dlg.SiteColumnIndex(t.site);
        ASSERT_GE(k, 0);
        std::shared_ptr<SiteSearchContext> c = w.dlg.m_ppSiteContexts->Get(k);
        EXPECT_EQ(c->nPartnerTag, t.partnerTag) << t.roles << " site " << t.site;
        EXPECT_EQ(c->bConsumer, t.consumer) << t.roles;
    }
}

TEST(SearchStart, FailedOrEmptySiteMapGivesTheCriteriaBack) {
    World w;
    w.siteMapFails = true;
    w.Search();
    EXPECT_TRUE(w.page.m_bSearchEnabled);
    ASSERT_EQ(w.view.messages.size(), 1u);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 0);
    EXPECT_EQ(w.Progress(), nullptr);

    // A reply whose site map names no site of the list: the search ends at once.
    w.siteMapFails = false;
    w.mapSites = {99};
    w.page.OnSearch();
    ASSERT_TRUE(w.Deliver(WM_SERVICE_GET_REPLY));
    EXPECT_TRUE(w.page.m_bSearchEnabled);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 0);
    EXPECT_EQ(w.Progress(), nullptr);
    EXPECT_FALSE(w.view.scheduler.IsRunning(rf::kSearchLogTimer));

    // A progress window that cannot be made.
    w.view.progressDialogFails = true;
    w.Search(2);
    EXPECT_EQ(w.view.messages.back().caption, "Fatal Error");
    EXPECT_TRUE(w.page.m_bSearchEnabled);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 0);
}

TEST(SearchStart, LongStayAsksFirst) {
    World w;
    w.page.SetDates(SYSTEMTIME{2024, 4, 0, 1, 0, 0, 0, 0}, SYSTEMTIME{2024, 4, 0, 14, 0, 0, 0, 0});  // 13 nights
    w.page.OnSearch();
    EXPECT_TRUE(w.view.messages.empty());
    w.page.EnableAllCriteria();
    w.page.SetDates(SYSTEMTIME{2024, 4, 0, 1, 0, 0, 0, 0}, SYSTEMTIME{2024, 4, 0, 15, 0, 0, 0, 0});  // 14 nights
    w.view.answers.push_back(rf::MessageAnswer::No);
    w.page.OnSearch();
    ASSERT_EQ(w.view.messages.size(), 1u);
    EXPECT_EQ(w.view.messages[0].caption, "Long Search");
    EXPECT_EQ(w.view.messages[0].text, "You are about to perform a search for 14 nights.  Are you sure?");
    // The first search's site map arrives and its search log goes out from a worker thread; once
    // that is answered, the requests are complete: the declined search asked no site map.
    EXPECT_TRUE(w.Deliver(WM_SERVICE_GET_REPLY));
    w.Answer();
    std::lock_guard<std::mutex> lock(w.mu);
    EXPECT_EQ(std::count_if(w.requests.begin(), w.requests.end(),
                            [](const std::string& r) { return r.find("RF_GetRFLMapEx.asp") != std::string::npos; }),
              1);
}

TEST(SearchStart, ASettingsSaveThatFailsIsToldOnceAndTheSearchGoesOn) {
    World w;
    w.dlg.m_strFolder = w.folder.Path() + "gone/";  // a folder that cannot take the file
    w.Search(2);
    ASSERT_EQ(w.view.messages.size(), 1u);
    EXPECT_NE(w.view.messages[0].text.find("could not save your settings to \"" + w.folder.Path() + "gone/Roomfinch.dat\""),
              std::string::npos);
    EXPECT_EQ(w.dlg.SiteContextCount(), 2);
    w.page.EnableAllCriteria();
    w.Search(2);  // fails again, told no more
    EXPECT_EQ(w.view.messages.size(), 1u);
    EXPECT_EQ(w.dlg.SiteContextCount(), 2);
}

// The pool: the first sites in slot order up to the limit, then one more for each end.
TEST(SearchRun, PoolKeepsTheConnectionLimit) {
    for (int limit : {2, 4, 6, 8, 5, 0}) {
        World w;
        w.dlg.m_nMaxSiteThreads = limit;
        w.Search();
        w.Answer();
        const int n = rf::ValidMaxSiteThreads(limit);
        EXPECT_EQ(w.dlg.m_nMaxSiteThreads, n);
        ASSERT_EQ(static_cast<int>(w.started.size()), n) << "limit " << limit;
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(w.started[static_cast<std::size_t>(k)]->nTravelSiteID, World::kSiteIds[k]);
            EXPECT_EQ(w.RowState(k), "contacting...");
        }
        EXPECT_EQ(w.RowState(n), "waiting...");
        // The location came before the first thread.
        EXPECT_TRUE(std::all_of(w.locationLoadedAtStart.begin(), w.locationLoadedAtStart.end(), [](bool b) { return b; }));

        // Ends in another order than the starts: each starts exactly the next slot.
        std::size_t nextEnd = 1;
        int ended = 0;
        while (ended < 10) {
            std::vector<std::shared_ptr<SiteSearchContext>> running;
            for (const auto& c : w.started)
                if (w.dlg.m_ppSiteContexts->Get(w.dlg.SiteColumnIndex(c->nTravelSiteID)) == c) running.push_back(c);
            ASSERT_LE(static_cast<int>(running.size()), n);
            const auto& victim = running[std::min(nextEnd, running.size() - 1)];
            const std::size_t before = w.started.size();
            w.Done(*victim, 3);
            ++ended;
            EXPECT_EQ(w.started.size(), std::min<std::size_t>(before + 1, 10));
            EXPECT_EQ(w.dlg.m_nOutstandingSites, 10 - ended);
            EXPECT_EQ(w.dlg.m_nSitesRunning, std::min(n, 10 - ended));
            nextEnd = (nextEnd + 1) % 3;
        }
        EXPECT_EQ(w.dlg.m_nSitesRunning, 0);
        EXPECT_EQ(w.Progress(), nullptr);
    }
}

TEST(SearchRun, EachEndStepsTheSearchAndTheLastEndsIt) {
    World w;
    int aliasRuns = -1;
    w.dlg.m_SearchRunHooks.RunEditAliases = [&](int option) { aliasRuns = option; };
    int counted = 0;
    w.dlg.m_SearchRunHooks.CountSiteResults = [&](int, int) { ++counted; };
    w.Search(3);
    w.Answer();
    ASSERT_EQ(w.started.size(), 3u);
    w.Progress()->OnShowDetails();  // the user hides the details
    w.Offer(*w.started[0], "Grand Plaza Hotel", 210);
    w.Offer(*w.started[1], "GRAND PLAZA", 190);
    EXPECT_EQ(w.Cell(101, 9), "$210.00");
    EXPECT_EQ(w.Cell(101, 10), "$190.00");

    w.Done(*w.started[1], 1);
    EXPECT_EQ(w.Progress()->m_nSitesDone, 1);
    EXPECT_EQ(w.RowState(1), "complete");
    EXPECT_EQ(w.page.m_List.Column(10)->caption, "Site2");
    EXPECT_EQ(w.page.m_List.Column(9)->caption, "*Site17");
    EXPECT_FALSE(w.page.m_bSearchEnabled);
    // A second end of the same context counts nothing.
    w.Done(*w.started[1], 1);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 2);

    w.Done(*w.started[0], 1);
    // A site that failed fatally (-1) ends like the others.
    w.Done(*w.started[2], -1);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 0);
    EXPECT_EQ(w.Progress(), nullptr);
    EXPECT_EQ(w.view.calls.back(), "RefreshGrid");
    EXPECT_NE(std::find(w.view.calls.begin(), w.view.calls.end(), "CloseProgressDialog"), w.view.calls.end());
    EXPECT_EQ(w.dlg.m_bShowProgress, 0);
    EXPECT_TRUE(w.page.m_bSearchEnabled);
    EXPECT_EQ(aliasRuns, 0);
    EXPECT_EQ(counted, 0);  // not an automated run
    // The grid was refilled through the filters: the cheapest first.
    EXPECT_EQ(w.page.m_List.RowCount(), 1);
    EXPECT_EQ(w.page.SiteStatistics(), "Travelsites=3&T1=17&H1=1&C1=0&T2=2&H2=1&C2=1&T3=31&H3=0&C3=0");
}

// An automated run: each site's count goes to the run, and the end of the search (status 2) or
// a Stop (status 4) stops timer 6, writes the run's outputs by the writer of the user's roles and
// starts the next queue item instead of the alias maintenance.
TEST(SearchRun, AutomatedRunReportsItsSitesAndEnds) {
    const struct {
        const char* roles;
        bool stop;
        rf::AutomationExport writer;
    } cases[] = {
        {"AllowTextOutput=1", false, rf::AutomationExport::NightlyRateCsv},
        {"OrbitzUser=1|CendantUser=1", true, rf::AutomationExport::OrbitzUser},
        {"", true, rf::AutomationExport::None},
    };
    for (const auto& t : cases) {
        World w;
        w.dlg.UserInfo.ParseAssignments(t.roles, '|');
        w.dlg.m_bAutomationRun = 1;
        int window = 0;  // stands for the Search Automation window: the run only asks whether it exists
        w.dlg.m_pAutomationDlg = reinterpret_cast<SearchAutomationModel*>(&window);
        std::vector<std::string> calls;
        rf::SearchRunHooks& hooks = w.dlg.m_SearchRunHooks;
        hooks.CountSiteResults = [&](int site, int count) {
            calls.push_back("count " + rf::FormatInt(site) + " " + rf::FormatInt(count));
        };
        hooks.WriteAutomationOutputs = [&](rf::AutomationExport writer) {
            EXPECT_EQ(writer, t.writer) << t.roles;
            EXPECT_FALSE(w.view.scheduler.IsRunning(rf::kAutomationTimer)) << t.roles;
            calls.push_back("outputs");
        };
        hooks.SetItemStatus = [&](int status) { calls.push_back("status " + rf::FormatInt(status)); };
        hooks.RunNextQueueItem = [&] { calls.push_back("next"); };
        hooks.RunEditAliases = [&](int) { calls.push_back("aliases"); };
        w.Search(2);
        w.Answer();
        w.dlg.m_nAutomationTimer = w.view.Timers().SetTimer(rf::kAutomationTimer, 600000);
        w.Done(*w.started[1], 5);
        if (t.stop)
            w.dlg.EndSearch();
        else
            w.Done(*w.started[0], 0);
        std::vector<std::string> want = {"count 2 5"};
        if (!t.stop) want.push_back("count 17 0");
        for (const char* c : {"outputs", t.stop ? "status 4" : "status 2", "next"}) want.push_back(c);
        EXPECT_EQ(calls, want) << t.roles;
        EXPECT_EQ(w.dlg.m_nAutomationTimer, -1);
        EXPECT_EQ(w.Progress(), nullptr);
    }
}

TEST(SearchRun, StopCancelsTheRunningDropsTheWaitingAndStillMergesLateOffers) {
    World w;
    w.dlg.m_nMaxSiteThreads = 2;
    w.Search();
    w.Answer();
    ASSERT_EQ(w.started.size(), 2u);
    w.Progress()->OnCancel();  // Stop
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 0);
    EXPECT_EQ(w.Progress(), nullptr);
    EXPECT_TRUE(w.page.m_bSearchEnabled);
    EXPECT_EQ(w.started[0]->bCancel.load(), 1);
    EXPECT_EQ(w.started[1]->bCancel.load(), 1);
    for (int k = 2; k < 10; ++k) EXPECT_FALSE(w.dlg.m_ppSiteContexts->Get(k)) << k;
    EXPECT_EQ(w.started.size(), 2u);
    EXPECT_EQ(w.page.m_List.Column(9)->caption, "Site17");
    EXPECT_FALSE(w.view.scheduler.IsRunning(rf::kSearchLogTimer));

    // A site finished early still reports after the Stop: nothing is counted.
    w.Done(*w.started[0], 4);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 0);
    EXPECT_EQ(w.started.size(), 2u);
    // Its offers still merge into the grid.
    w.Offer(*w.started[1], "GRAND PLAZA", 180);
    EXPECT_EQ(w.Cell(101, 10), "$180.00");

    // A new Search: the old search's offers are dropped from now on, also while the site map is awaited.
    std::shared_ptr<SiteSearchContext> old = w.started[0];
    w.mapSites = {17, 2};
    w.page.OnSearch();
    w.Offer(*old, "Riverside Inn & Suites", 99);
    ASSERT_TRUE(w.Deliver(WM_SERVICE_GET_REPLY));
    w.Offer(*old, "Riverside Inn & Suites", 99);
    EXPECT_TRUE(w.dlg.ResultTable.Empty());
    EXPECT_EQ(w.page.m_List.RowCount(), 0);
    // Its end is dropped too.
    w.Done(*old, 1);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 2);
}

TEST(SearchRun, ANewSearchCancelsTheSitesOfTheLastOne) {
    World w;
    w.Search(3);
    w.Answer();
    ASSERT_EQ(w.started.size(), 3u);
    w.page.EnableAllCriteria();  // an automated run may search again before the end
    w.Search(2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.started[static_cast<std::size_t>(k)]->bCancel.load(), 1) << k;
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 2);
    // The old sites' ends are of another search.
    for (int k = 0; k < 3; ++k) w.Done(*w.started[static_cast<std::size_t>(k)]);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 2);
}

TEST(SearchRun, StopWhileTheSearchLogIsUnansweredStartsNothingLater) {
    World w;
    w.Search(4);
    w.dlg.EndSearch();
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(w.dlg.m_ppSiteContexts->Get(k));
    w.Answer();  // the answer still comes
    EXPECT_TRUE(w.started.empty());
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 0);
    EXPECT_EQ(w.dlg.m_nSitesRunning, 0);
}

TEST(SearchRun, RefreshRacingTheOldEnd) {
    World w;
    w.Search(3);
    w.Answer();
    std::shared_ptr<SiteSearchContext> first = w.started[1];
    w.dlg.RestartSiteSearch(1);
    ASSERT_EQ(w.started.size(), 4u);
    std::shared_ptr<SiteSearchContext> fresh = w.started[3];
    EXPECT_EQ(first->bCancel.load(), 1);
    EXPECT_EQ(fresh->bCancel.load(), 0);
    EXPECT_EQ(w.dlg.m_ppSiteContexts->Get(1), fresh);
    EXPECT_NE(fresh->nContextId, first->nContextId);
    EXPECT_EQ(fresh->szSearchKey.str(), "key2");
    EXPECT_EQ(fresh->nAdults, first->nAdults);
    EXPECT_EQ(fresh->nSearchGeneration, first->nSearchGeneration);
    EXPECT_EQ(w.dlg.m_nSitesRunning, 3);
    // The old context's end was already on its way: it counts nothing and clears nothing.
    w.Done(*first, 2);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 3);
    EXPECT_EQ(w.dlg.m_ppSiteContexts->Get(1), fresh);
    EXPECT_EQ(w.RowState(1), "contacting...");
    // The fresh one's end counts.
    w.Done(*fresh, 2);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 2);
    EXPECT_EQ(w.RowState(1), "complete");
    // A slot whose end is handled, and slots out of range, are not refreshed.
    w.dlg.RestartSiteSearch(1);
    w.dlg.RestartSiteSearch(7);
    w.dlg.RestartSiteSearch(-1);
    EXPECT_EQ(w.started.size(), 4u);
    // The progress row's Refresh goes to the same place.
    w.Progress()->OnRefresh(0);
    EXPECT_EQ(w.started.size(), 5u);
}

TEST(SearchRun, CendantIdleLimitStopsTheSearch) {
    World w;
    w.dlg.UserInfo.SetInt("CendantUser", 1);
    w.view.scheduler.SetHandler([&](int id) { w.dlg.OnTimer(id); });
    w.Search(2);
    w.Answer();
    w.Offer(*w.started[0], "Grand Plaza Hotel", 150);  // every offer restarts the idle count
    ASSERT_TRUE(w.view.scheduler.IsRunning(rf::kCendantIdleTimer));
    w.view.scheduler.Advance(60000);
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 2);
    w.view.scheduler.Advance(1000);  // more than 60 seconds without an offer
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 0);
    EXPECT_EQ(w.Progress(), nullptr);
    EXPECT_FALSE(w.view.scheduler.IsRunning(rf::kCendantIdleTimer));
    EXPECT_EQ(w.started[1]->bCancel.load(), 1);
    // A second Stop does nothing more.
    const std::size_t calls = w.view.calls.size();
    w.dlg.EndSearch();
    EXPECT_EQ(w.view.calls.size(), calls);
}

TEST(SearchRun, FirstRateAndPageSignals) {
    World w;
    w.Search(2);
    w.Answer();
    rf::Message first = World::Stamped(*w.started[1], WM_SITE_FIRST_RATE, 2, 0);
    EXPECT_TRUE(w.dlg.OnSiteMessage(first));
    EXPECT_EQ(w.RowState(1), "receiving...");
    EXPECT_FALSE(w.Progress()->m_Rows[1].refreshEnabled);
    rf::Message page = World::Stamped(*w.started[0], WM_SITE_PAGE_DONE, 17, 0);
    EXPECT_TRUE(w.dlg.OnSiteMessage(page));
    EXPECT_EQ(w.RowState(0), "contacting...");
    rf::Message other(rf::WM_USER + 500);
    EXPECT_FALSE(w.dlg.OnSiteMessage(other));
    // A first rate of a site without a column changes no row.
    rf::Message stray = World::Stamped(*w.started[1], WM_SITE_FIRST_RATE, 999, 0);
    w.dlg.OnSiteMessage(stray);
    EXPECT_EQ(w.RowState(0), "contacting...");
}

}  // namespace
