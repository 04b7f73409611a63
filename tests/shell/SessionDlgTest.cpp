#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "shell/results/HotelRatesModel.h"
#include "results/ResultTable.h"
#include "search/SiteSearch.h"
#include "shell/RoomfinchDlgShell.h"
#include "tests/shell/SessionFixture.h"

using namespace rf;
using namespace rf::test;
using namespace std::chrono_literals;

namespace {

class SessionDlgTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // An ASSERT that fails in the base SetUp leaves just that function, so the failure has to
        // be looked for here before going on.
        if (HasFatalFailure()) return;
        view_.scheduler.SetHandler([this](int id) { dlg_.OnTimer(id); });
    }
    // The search log of a search as the search start stores it.
    void PrepareSearchLog(std::uint64_t generation, bool forced) {
        // Log in first, because UserID and SessionID are written into the path at this point. The
        // stay is 18 March 2024 for 2 nights, with 2 adults, no children, 1 bed and 1 room.
        dlg_.m_strSearchLogPath = ServiceScriptPath(FormatServiceText(
            "RF_AddSearchLog2.asp?UserID=%d&ArrivalDate=%02d/%02d/%4d&Nights=%d&Adults=%d&Children=%d&Beds=%d&Rooms=%d"
            "&SessionID=%d&LocationID=%d&QuickSearch=%d",
            dlg_.UserInfo.GetInt("UserID"), 3, 18, 2024, 2, 2, 0, 1, 1, dlg_.UserInfo.GetInt("SessionID"), 1, 1));
        dlg_.m_dSearchLogVersion = LeadingDouble(standin::Demo().location.version);
        dlg_.m_bSearchLogForce = forced ? 1 : 0;
        dlg_.m_nSearchLogGeneration = generation;
        dlg_.m_bSearchIdSeen = 0;
        dlg_.m_nLocationID = 1;
        // Repeats the log each period until an answer with a SearchID stops it; the first sending
        // is left to the caller.
        dlg_.m_nSearchLogTimer = view_.Timers().SetTimer(kSearchLogTimer, kSearchLogPeriodMs);
    }
    std::size_t CallsOf(const char* script) { return service_.CallsOf(script).size(); }
    // Waits until every worker has ended, so that the stand-in has seen every request.
    void Settle() { ASSERT_TRUE(WorkerThreads::Instance().JoinAll(10s)); }
};

TEST_F(SessionDlgTest, SearchLogIsRetriedEvery15SecondsUntilASearchIdComes) {
    ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
    PrepareSearchLog(3, false);
    // The first two answers lack a SearchID, so the log goes out at the start and after one and
    // two periods, and the third answer ends the retries.
    service_.WithholdSearchIds(2);
    dlg_.SendSearchLog();
    ASSERT_TRUE(DeliverNext());
    EXPECT_EQ(dlg_.m_bSearchIdSeen, 0);
    EXPECT_TRUE(view_.scheduler.IsRunning(kSearchLogTimer));

    view_.scheduler.Advance(kSearchLogPeriodMs - 1);
    Settle();
    EXPECT_EQ(CallsOf("rf_addsearchlog2.asp"), 1u);
    view_.scheduler.Advance(1);
    ASSERT_TRUE(DeliverNext());
    EXPECT_EQ(dlg_.m_bSearchIdSeen, 0);
    view_.scheduler.Advance(kSearchLogPeriodMs);
    ASSERT_TRUE(DeliverNext());
    EXPECT_EQ(CallsOf("rf_addsearchlog2.asp"), 3u);
    EXPECT_EQ(dlg_.m_bSearchIdSeen, 1);
    EXPECT_GE(dlg_.m_nSearchID, 1);
    EXPECT_EQ(g_nSearchID.load(), dlg_.m_nSearchID);
    EXPECT_EQ(dlg_.m_nSearchLogTimer, -1);
    EXPECT_FALSE(view_.scheduler.IsRunning(kSearchLogTimer));
    EXPECT_EQ(CallsOf("rf_getlocation.asp"), 0u);  // the same version, not forced: nothing fetched

    // A later answer with a SearchID changes nothing.
    const int searchId = dlg_.m_nSearchID;
    dlg_.SendSearchLog();
    ASSERT_TRUE(DeliverNext());
    EXPECT_EQ(dlg_.m_nSearchID, searchId);
    view_.scheduler.Advance(10 * kSearchLogPeriodMs);
    Settle();
    EXPECT_EQ(CallsOf("rf_addsearchlog2.asp"), 4u);
}

// The log is forced, so the location comes along although its version is the one already held.
// Handling the answer fills hotels, aliases and coupons and clears NeedsUpdating.
TEST_F(SessionDlgTest, FirstSearchIdAppliesTheLocationThatCameWithIt) {
    ASSERT_TRUE(LogInAsGuest());
    ASSERT_EQ(dlg_.LocationList.GetHead()->Get("NeedsUpdating"), "TRUE");
    PrepareSearchLog(2, true);  // the location record needs updating
    dlg_.SendSearchLog();
    ASSERT_TRUE(DeliverNext());
    EXPECT_EQ(dlg_.m_bSearchIdSeen, 1);
    EXPECT_EQ(dlg_.HotelMap.GetCount(), standin::Demo().hotels.size());
    EXPECT_EQ(dlg_.AliasMap.Get("17-1001"), standin::Demo().SpellingOf("Expedia", 1001).name);
    EXPECT_EQ(dlg_.CouponList.GetCount(), 3u);
    EXPECT_EQ(dlg_.LocationList.GetHead()->Get("NeedsUpdating"), "FALSE");
    // A depth of 0 shows that begun wait cursors were ended, but it would also hold if none had
    // been begun, so the call list is searched as well.
    EXPECT_EQ(view_.waitCursorDepth, 0);
    EXPECT_NE(std::find(view_.calls.begin(), view_.calls.end(), "BeginWaitCursor"), view_.calls.end());
}

TEST_F(SessionDlgTest, FirstSearchIdStartsTheFirstSitesUpToTheLimit) {
    ASSERT_TRUE(LogIn("hotelier@roomfinch.test", standin::kDemoPassword));
    // The pauses of the site searches go through this hook; an empty one returns at once, so
    // Settle does not wait for them.
    SetSitePauseHook([](const SiteSearchContext&, std::chrono::milliseconds) {});
    dlg_.AliasMap.Set("17-1001", "Desert Rose Hotel and Casino");
    // Hotel 1010 has an empty name on site 17, so it must not appear among the names passed to the
    // site.
    dlg_.AliasMap.Set("17-1010", "");
    dlg_.m_bWatchList = 1;
    dlg_.m_nMaxSiteThreads = 2;
    std::vector<std::shared_ptr<SiteSearchContext>> slots;
    for (int i = 0; i < 3; ++i) {
        auto ctx = std::make_shared<SiteSearchContext>();
        ctx->nTravelSiteID = 17;
        ctx->szSiteName = "No engine here";
        ctx->hWndNotify = view_.Target();
        ctx->nSearchGeneration = 6;
        slots.push_back(ctx);
    }
    dlg_.m_ppSiteContexts->Replace(slots);
    dlg_.m_nOutstandingSites = 3;  // as the site map left it
    PrepareSearchLog(6, false);
    dlg_.SendSearchLog();
    ASSERT_TRUE(DeliverNext());
    // With a limit of 2, slots 0 and 1 start, and m_nNextSite is 2, the index of the first slot
    // still waiting.
    EXPECT_EQ(dlg_.m_nSitesRunning, 2);
    EXPECT_EQ(dlg_.m_nNextSite, 2);
    // The watch-list hotels with a name on the site.
    EXPECT_EQ(slots[0]->ppHotelNames, std::vector<std::string>{"Desert Rose Hotel and Casino"});
    // The two started sites report their end; the third waits for a free connection.
    Settle();
    // A set is used because the two workers can end in either order. The messages are drained here
    // instead of being delivered to the dialog.
    std::set<int> done;
    for (Message& m : view_.target.Drain())
        if (m.id == WM_SITE_SEARCH_DONE) done.insert(m.contextId);
    EXPECT_EQ(done, (std::set<int>{slots[0]->nContextId, slots[1]->nContextId}));
    SetSitePauseHook({});
}

TEST_F(SessionDlgTest, AnswerOfAnEarlierSearchStartsNothing) {
    ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
    PrepareSearchLog(3, false);
    dlg_.SendSearchLog();
    Settle();
    PrepareSearchLog(4, false);  // the next search starts before the answer is handled
    ASSERT_TRUE(DeliverNext());
    EXPECT_EQ(dlg_.m_bSearchIdSeen, 0);
    // The late answer does carry a SearchID, but accepting it would stop the timer and leave
    // generation 4 with the id of generation 3.
    EXPECT_TRUE(view_.scheduler.IsRunning(kSearchLogTimer));
    view_.scheduler.Advance(kSearchLogPeriodMs);
    ASSERT_TRUE(DeliverNext());
    EXPECT_EQ(dlg_.m_bSearchIdSeen, 1);
}

TEST_F(SessionDlgTest, SearchLogBringsTheLocationWhenNewerOrForced) {
    ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
    // The service offers version 1.0. Holding 1.0 fetches nothing unless forced, while 0.5 is
    // older and fetches without force.
    struct Case {
        double held;
        int forced;
        bool fetched;
    } cases[] = {{1.0, 0, false}, {1.0, 1, true}, {0.5, 0, true}};
    for (const Case& c : cases) {
        RecordingTarget target;
        auto request = std::make_unique<ServiceRequest>();
        PrepareSearchLog(1, false);
        request->path = dlg_.m_strSearchLogPath;
        request->replyWindow = target.Target();
        request->LocationID = 1;
        request->heldVersion = c.held;
        request->updateForced = c.forced;
        // Called directly, the thread function runs on the test's own thread. Each case has its
        // own target, which keeps the reply away from the dialog, and the version and force flag
        // come from the request, not from PrepareSearchLog.
        ServiceRequestThread(std::move(request));
        Message msg;
        ASSERT_TRUE(target.WaitNext(msg, 1s));
        std::unique_ptr<ServiceReply> reply = msg.Take<ServiceReply>();
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->success, 1);
        EXPECT_GE(reply->SearchID, 1);
        EXPECT_EQ(reply->hasBody, c.fetched);
        if (c.fetched) {
            EXPECT_DOUBLE_EQ(reply->locationVersion, 1.0);
            EXPECT_EQ(reply->bodyLength, static_cast<int>(reply->body.size()));
            EXPECT_NE(reply->body.find("HotelHeader="), std::string::npos);
        }
    }
}

TEST_F(SessionDlgTest, FailedCallPostsAnEmptyReply) {
    const int port = standIn_.PlainPort();
    standIn_.Stop();
    PointAtStandIn(port);
    RecordingTarget target;
    auto request = std::make_unique<ServiceRequest>();
    request->path = ServiceScriptPath("RF_AddSearchLog2.asp?UserID=1");
    request->replyWindow = target.Target();
    request->LocationID = 1;
    request->updateForced = 1;
    ServiceRequestThread(std::move(request));
    Message msg;
    ASSERT_TRUE(target.WaitNext(msg, 1s));
    std::unique_ptr<ServiceReply> reply = msg.Take<ServiceReply>();
    ASSERT_NE(reply, nullptr);
    // A failed call still posts a reply, so the receiver is not left waiting; -1 stands for no
    // SearchID. Forcing the location does not produce a body either.
    EXPECT_EQ(reply->SearchID, -1);
    EXPECT_EQ(reply->success, 0);
    EXPECT_FALSE(reply->hasBody);
    EXPECT_EQ(reply->bodyLength, 0);
}

TEST_F(SessionDlgTest, HeartbeatRunsOnTheClockAndShowsEachMessageOnce) {
    ASSERT_TRUE(LogInAsGuest());
    // The text holds a backslash followed by n or t, not control characters; the dialog turns
    // these into a CR LF pair and a tab. It also fills in the name placeholders, and the space
    // before the exclamation mark stays.
    service_.SetHeartbeatMessages(
        {{11, "", 1, "Hello %FIRSTNAME% %LASTNAME%!\\nSee\\tyou.", "http://127.0.0.1/news", "n/a"}});
    dlg_.m_nHeartbeatTimer = view_.Timers().SetTimer(kHeartbeatTimer, kHeartbeatPeriodMs);
    view_.scheduler.Advance(kHeartbeatPeriodMs - 1);
    Settle();
    EXPECT_EQ(CallsOf("rf_heartbeatex.asp"), 0u);
    view_.scheduler.Advance(1);
    ASSERT_TRUE(DeliverNext());
    ASSERT_EQ(view_.messageDialogs.size(), 1u);
    EXPECT_EQ(view_.messageDialogs[0].text, "Hello guest user !\r\nSee\tyou.");
    EXPECT_EQ(view_.messageDialogs[0].url, "http://127.0.0.1/news");
    EXPECT_EQ(view_.messageDialogs[0].urlCaption, "n/a");
    EXPECT_TRUE(view_.messageDialogs[0].showAutoClose);
    EXPECT_EQ(dlg_.ShownMessages.Get("11"), "TRUE");

    view_.scheduler.Advance(kHeartbeatPeriodMs);
    ASSERT_TRUE(DeliverNext());
    EXPECT_EQ(CallsOf("rf_heartbeatex.asp"), 2u);
    EXPECT_EQ(view_.messageDialogs.size(), 1u);  // shown once

    // A message that ends the program: shown without the auto-close box, then the window closes.
    service_.SetHeartbeatMessages({{12, "0", 0, "This version is retired.", "", ""}});
    view_.scheduler.Advance(kHeartbeatPeriodMs);
    ASSERT_TRUE(DeliverNext());
    ASSERT_EQ(view_.messageDialogs.size(), 2u);
    EXPECT_FALSE(view_.messageDialogs[1].showAutoClose);
    EXPECT_EQ(view_.calls.back(), "PostClose");
}

TEST_F(SessionDlgTest, AMessageThatEndsTheProgramDuringASearchEndsTheSearchSoTheCloseRuns) {
    ASSERT_TRUE(LogInAsGuest());
    // A search whose sites wait for their turn.
    std::vector<std::shared_ptr<SiteSearchContext>> slots;
    for (int i = 0; i < 3; ++i) {
        auto ctx = std::make_shared<SiteSearchContext>();
        ctx->nTravelSiteID = 17;
        ctx->hWndNotify = view_.Target();
        slots.push_back(ctx);
    }
    dlg_.m_ppSiteContexts->Replace(slots);
    // Three sites count as outstanding but none has been started, so no worker will finish this
    // search; handling the message has to end it.
    dlg_.m_nOutstandingSites = 3;
    dlg_.m_nSearchID = 5001;

    service_.SetHeartbeatMessages({{21, "", 0, "Roomfinch is closing for maintenance.", "", ""}});
    dlg_.OnTimer(kHeartbeatTimer);
    ASSERT_TRUE(DeliverNext());
    ASSERT_EQ(view_.messageDialogs.size(), 1u);
    EXPECT_FALSE(view_.messageDialogs[0].showAutoClose);
    EXPECT_EQ(view_.calls.back(), "PostClose");
    // The search has ended (its result log says so), so the close it asked for is not refused.
    EXPECT_EQ(dlg_.m_nOutstandingSites, 0);
    Settle();
    const auto logs = service_.CallsOf("rf_searchresultsex2.asp");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].target.find("&SearchID=5001&SearchCanceled=1&"), std::string::npos) << logs[0].target;
    RecordingShellWindow window(&view_.calls);
    EXPECT_TRUE(dlg_.OnClose(window, true));
    EXPECT_EQ(window.endResult, 2);
}

TEST_F(SessionDlgTest, NothingIsSentWithoutASession) {
    // A UserID alone is not enough: a SessionID of 0 and a missing one both mean no session, for
    // heartbeat and logoff alike.
    dlg_.UserInfo.Set("UserID", "5");
    dlg_.UserInfo.Set("SessionID", "0");
    dlg_.OnTimer(kHeartbeatTimer);
    dlg_.SendLogoff();
    dlg_.UserInfo.RemoveKey("SessionID");
    dlg_.OnTimer(kHeartbeatTimer);
    dlg_.SendLogoff();
    Settle();
    EXPECT_TRUE(service_.Calls().empty());
}

TEST_F(SessionDlgTest, ResultLogCarriesTheSiteStatistics) {
    ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
    HotelRatesModel rates(&dlg_);
    rates.m_nSiteColumns = 2;
    dlg_.m_pRatesTab = &rates;
    dlg_.SlotSites.SetInt("0", 17);
    dlg_.SlotSites.SetInt("1", 30);
    // Hotel 1: both sites at 100 (a tie). Hotel 2: only site 30. Hotel 3: no rate.
    const double totals[3][2] = {{100, 100}, {0, 80}, {0, 0}};
    for (int h = 0; h < 3; ++h) {
        std::unique_ptr<HotelResult> r = HotelResult::Make(1001 + h, 2, 1);
        for (int k = 0; k < 2; ++k) r->Slot(k)->dTotal = totals[h][k];
        r->dLowestPrice = h == 0 ? 100 : (h == 1 ? 80 : 0);
        dlg_.ResultTable.Add(std::move(r));
    }
    dlg_.m_nSearchID = 5007;
    dlg_.SendSearchResultsLog(true);
    Settle();
    ASSERT_EQ(CallsOf("rf_searchresultsex2.asp"), 1u);
    EXPECT_EQ(
        service_.CallsOf("rf_searchresultsex2.asp")[0].target,
        "/Roomfinch/Scripts/License/RF_SearchResultsEx2.asp?UserID=2001&SessionID=" + dlg_.UserInfo.Get("SessionID") +
            "&SearchID=5007&SearchCanceled=1&HotelsFound=3&Travelsites=2&T1=17&H1=1&C1=1&T2=30&H2=2&C2=2");
    // rates is a local and is destroyed before dlg_, which belongs to the fixture, so the dialog
    // must not keep its address.
    dlg_.m_pRatesTab = nullptr;
}

TEST_F(SessionDlgTest, LogoffEndsTheSession) {
    ASSERT_TRUE(LogIn("demo@roomfinch.test", standin::kDemoPassword));
    ASSERT_EQ(service_.OpenSessions(), 1);
    dlg_.SendLogoff();
    // No Settle comes before this check: the session has to be closed at the service by the time
    // SendLogoff returns.
    EXPECT_EQ(service_.OpenSessions(), 0);
    ASSERT_EQ(CallsOf("rf_logoff.asp"), 1u);
    EXPECT_EQ(service_.CallsOf("rf_logoff.asp")[0].target,
              "/Roomfinch/Scripts/License/RF_Logoff.asp?UserID=2001&SessionID=" + dlg_.UserInfo.Get("SessionID"));
}

TEST(ServiceMessages, VersionShownIdsAndNamesFollowTheRules) {
    RecordingView view;
    CRoomfinchDlg dlg(&view);
    dlg.UserInfo.Set("DemoUser", "FALSE");
    dlg.UserInfo.Set("FirstName", "Dana");
    dlg.UserInfo.Set("LastName", "Demo");
    dlg.ShownMessages.Set("5", "TRUE");
    CNameValueList messages;
    const std::string reply =
        "MessageHeader=MessageID|Version|KeepRunning|MessageText|MessageURL|MessageURLLabel\r\nMessages=5\r\n"
        "Message0=1|2.7|1|for 2.7 only||\r\n"
        "Message1=2||1|Dear %FIRSTNAME% %LASTNAME%|http://a.test/|Read\r\n"
        "Message2=3|2.75|1|for this version||\r\n"
        "Message3=5|0|0|shown before||\r\n"
        "Message4=6|0|1|every version||\r\n";
    ParseReplyTableToList(&messages, reply, "MessageHeader", "Messages", "Message");
    // Message 5 has KeepRunning 0 but counts as shown already, so it must not end the program, and
    // the result is true.
    EXPECT_TRUE(dlg.ShowServiceMessages(&messages));
    // The dialogs belong to ids 2, 3 and 6: an empty version and 0 fit every version, and 2.75 is
    // the running one. 2.7 does not match although 2.75 begins with it, yet id 1 is marked as
    // shown too.
    ASSERT_EQ(view.messageDialogs.size(), 3u);
    EXPECT_EQ(view.messageDialogs[0].text, "Dear Dana Demo");
    EXPECT_EQ(view.messageDialogs[1].text, "for this version");
    EXPECT_EQ(view.messageDialogs[2].text, "every version");
    for (const char* id : {"1", "2", "3", "5", "6"}) EXPECT_EQ(dlg.ShownMessages.Get(id), "TRUE") << id;
    // Shown once per installation, and a message to another version never.
    EXPECT_TRUE(dlg.ShowServiceMessages(&messages));
    EXPECT_EQ(view.messageDialogs.size(), 3u);
}

}  // namespace
