// The search run with real site threads and engines that hang, fail or post offers: Stop, a new
// Search at once, and closing during a search, which cancels and joins every thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Threads.h"
#include "search/SiteSearchThread.h"
#include "tests/search/SearchWorld.h"

namespace {

using namespace std::chrono_literals;

struct ThreadWorld : SearchWorld {
    SiteEngines engines;
    std::atomic<int> hangingCalls{0};
    std::atomic<int> lateOffers{0};

    ThreadWorld() {
        SetSitePauseHook([](const SiteSearchContext&, std::chrono::milliseconds) {});
        // Site 17 finds one offer; site 2 hangs until it is cancelled, then posts one late offer;
        // site 31 fails.
        engines.Set("HotelDiscounts", [](SiteSearchContext* ctx) {
            auto rec = std::make_unique<HOTEL_ROOM_INFO>();
            rec->nTravelSiteID = ctx->nTravelSiteID;
            rec->szHotelName = "Grand Plaza Hotel";
            rec->nNights = 1;
            rec->pNightlyRates = {200};
            rec->dSubtotal = rec->dTotal = 200;
            PostHotelRate(*ctx, std::move(rec));
            return 1;
        });
        engines.Set("Orbitz", [this](SiteSearchContext* ctx) {
            ++hangingCalls;
            while (!ctx->bCancel.load()) std::this_thread::sleep_for(2ms);
            auto rec = std::make_unique<HOTEL_ROOM_INFO>();
            rec->nTravelSiteID = ctx->nTravelSiteID;
            rec->szHotelName = "GRAND PLAZA";
            rec->nNights = 1;
            rec->pNightlyRates = {50};
            rec->dSubtotal = rec->dTotal = 50;
            PostHotelRate(*ctx, std::move(rec));
            ++lateOffers;
            return 1;
        });
        engines.Set("QuikBook", [](SiteSearchContext*) { return -1; });
        dlg.m_fnStartSiteThread = [this](std::shared_ptr<SiteSearchContext> ctx, std::shared_ptr<SiteSlotTable> slots) {
            started.push_back(ctx);
            std::weak_ptr<SiteSearchContext> weak = ctx;
            rf::WorkerThreads::Instance().Start(
                "site", [ctx, slots, this] { SiteSearchThread(ctx, slots, engines); },
                [weak] {
                    if (auto c = weak.lock()) c->bCancel = 1;
                });
        };
    }
    ~ThreadWorld() {
        rf::WorkerThreads::Instance().CancelAndJoinAll(5s);
        SetSitePauseHook(nullptr);
    }

    // Hands the site threads' messages to the dialog until pred holds.
    bool PumpUntil(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!pred()) {
            rf::Message m;
            if (!view.target.WaitNext(m, 50ms)) {
                if (std::chrono::steady_clock::now() > end) return false;
                continue;
            }
            dlg.OnSiteMessage(m);
        }
        return true;
    }
};

TEST(SearchRunThreads, HangingAndFailingSitesStopAndSearchAgainAtOnce) {
    ThreadWorld w;
    w.Search(3);
    w.Answer();
    ASSERT_EQ(w.started.size(), 3u);
    // The finding site and the failing one end; the hanging one keeps the search open.
    ASSERT_TRUE(w.PumpUntil([&] { return w.dlg.m_nOutstandingSites == 1; }));
    EXPECT_EQ(w.RowState(0), "complete");
    EXPECT_EQ(w.RowState(2), "complete");
    EXPECT_EQ(w.RowState(1), "contacting...");
    EXPECT_EQ(w.Cell(101, 9), "$200.00");

    // Closing is refused while a site searches.
    rf::RecordingShellWindow window(&w.view.calls);
    EXPECT_FALSE(w.dlg.OnClose(window, true));

    // Stop, then at once a new Search: the stopped site's late offer must not reach the new grid.
    w.dlg.EndSearch();
    EXPECT_EQ(w.dlg.m_nOutstandingSites, 0);
    w.Search(2);
    w.Answer();
    ASSERT_TRUE(w.PumpUntil([&] { return w.hangingCalls.load() == 2 && w.dlg.m_nOutstandingSites == 1; }));
    // The stopped site's late offer has been posted: hand over everything queued, then look.
    ASSERT_TRUE(w.PumpUntil([&] { return w.lateOffers.load() == 1 && w.view.target.Pending() == 0; }));
    ASSERT_TRUE(w.Row(101) >= 0);
    EXPECT_EQ(w.Cell(101, 9), "$200.00");
    EXPECT_EQ(w.Cell(101, 10), "");  // no "$50.00" from the old search

    // Closing that cannot be refused cancels the hanging site and joins every thread.
    EXPECT_TRUE(w.dlg.OnClose(window, false));
    EXPECT_EQ(rf::WorkerThreads::Instance().LiveCount(), 0u);
}

}  // namespace
