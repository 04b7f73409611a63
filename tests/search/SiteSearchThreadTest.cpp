/*
 * Runs SiteSearchThread against scripted engines and checks what reaches the window. The thread
 * finds its engine by the context's site name, calls it for up to three attempts while the result
 * is 0, posts a done message with the count unless the search was cancelled, and clears its own
 * slot. Most tests call it directly on the test's thread with a hook that replaces the pauses, so
 * results can be read as soon as it returns. The hook and the g_ flags are shared by the whole
 * process and have to be put back after use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "platform/Threads.h"
#include "search/SiteNames.h"
#include "search/SiteRegistry.h"
#include "search/SiteSearchThread.h"

namespace {

// Records the pauses of the site threads instead of waiting them out.
struct PauseRecorder {
    std::vector<long long> pauses;
    std::mutex mutex;
    // The hook captures this, so the recorder has to outlive every search that may pause while it
    // is installed.
    PauseRecorder() {
        SetSitePauseHook([this](const SiteSearchContext&, std::chrono::milliseconds ms) {
            std::lock_guard<std::mutex> lock(mutex);
            pauses.push_back(ms.count());
        });
    }
    // Passing null removes the hook, which would otherwise point at a destroyed recorder.
    ~PauseRecorder() { SetSitePauseHook(nullptr); }
};

// One search ready to run: a context wired to a recording window and placed in slot 0 of its own
// table. Generation 3 is an arbitrary mark that DoneCounts expects to find again in the messages.
struct Site {
    rf::RecordingTarget window;
    std::shared_ptr<SiteSearchContext> ctx = std::make_shared<SiteSearchContext>();
    std::shared_ptr<SiteSlotTable> slots = std::make_shared<SiteSlotTable>();

    explicit Site(const char* name, int siteId = 17) {
        ctx->szSiteName = name;
        ctx->nTravelSiteID = siteId;
        ctx->hWndNotify = window.Target();
        ctx->nSearchGeneration = 3;
        slots->Replace({ctx});
    }
    // The done messages the window got: their count fields, read as the receiver reads them.
    std::vector<int> DoneCounts() {
        // An empty result means that no done message was posted, which differs from a vector
        // holding one 0. Other messages drained along the way are dropped.
        std::vector<int> out;
        for (auto& m : window.Drain()) {
            if (m.id != WM_SITE_SEARCH_DONE) continue;
            EXPECT_EQ(m.wParam, static_cast<std::uintptr_t>(ctx->nTravelSiteID));
            EXPECT_EQ(m.generation, 3u);
            EXPECT_EQ(m.contextId, ctx->nContextId);
            out.push_back(SiteDoneCount(m.lParam));
        }
        return out;
    }
};

// Builds an engine set in which just one key has an engine. Set reports whether it accepted the
// key, so a misspelt key fails here instead of looking like an engine that found nothing.
SiteEngines With(const char* key, SiteEngines::Engine engine) {
    SiteEngines e;
    EXPECT_TRUE(e.Set(key, std::move(engine)));
    return e;
}

}  // namespace

TEST(SiteDispatcher, AllKeysInOrderIgnoringCase) {
    ASSERT_EQ(kSiteDispatchTable.size(), 42u);
    EXPECT_STREQ(kSiteDispatchTable[0].key, "HotelDiscounts");
    EXPECT_STREQ(kSiteDispatchTable[13].key, "Expedia");
    EXPECT_EQ(kSiteDispatchTable[13].form, SiteCallForm::kPerHotel);
    EXPECT_STREQ(kSiteDispatchTable[18].key, " Direct");
    EXPECT_STREQ(kSiteDispatchTable[41].key, "National Reservation Bureau");
    EXPECT_EQ(FindSiteKey("lodgingcom"), 11);
    EXPECT_EQ(FindSiteKey("LODGINGCOM"), 11);
    EXPECT_EQ(FindSiteKey("expedia"), 13);
    EXPECT_EQ(FindSiteKey("Direct"), -1);  // the key has its leading blank
    EXPECT_EQ(FindSiteKey("premiere travel company"), 38);
    EXPECT_EQ(FindSiteKey("Nowhere"), -1);
    int perHotel = 0;
    // Each comparison adds 0 or 1, so the sum is the number of rows called once per hotel name.
    for (const auto& e : kSiteDispatchTable) perHotel += e.form == SiteCallForm::kPerHotel;
    EXPECT_EQ(perHotel, 4);
    EXPECT_EQ(kSiteDispatchTable[FindSiteKey("Galileo")].form, SiteCallForm::kGalileo);
}

// The built engines are exactly the rows the engines register: each key the dispatcher knows, none
// twice; every other key runs nothing.
TEST(SiteDispatcher, BuiltEnginesAreTheRegisteredRows) {
    const SiteEngines& built = SiteEngines::Built();
    std::set<int> registered;
    for (const rf::EngineSite& site : rf::EngineSites()) {
        SCOPED_TRACE(std::string(site.engine));
        EXPECT_FALSE(site.engine.empty());
        for (const rf::EngineRow& row : site.rows) {
            const int key = FindSiteKey(row.key);
            // This has to stop the test, because -1 cast to size_t would index far outside the
            // table in the next check.
            ASSERT_GE(key, 0) << row.key << " is no key of the dispatcher";
            EXPECT_STREQ(kSiteDispatchTable[static_cast<std::size_t>(key)].key, std::string(row.key).c_str())
                << "spelt as the site list spells it";
            EXPECT_TRUE(registered.insert(key).second) << row.key << " registered twice";
            EXPECT_NE(row.engine, nullptr);
        }
        // LodgingCom has two engines held in their own members instead of an entry in
        // built.engines. Its key is therefore added by hand here, which also catches an ordinary
        // row claiming it, and the loop below skips it.
        if (site.lodgingXml || site.lodgingHtml) {
            EXPECT_TRUE(registered.insert(FindSiteKey(kSiteNameLodgingCom)).second);
        }
    }
    for (int k = 0; k < kSiteKeyCount; ++k) {
        if (kSiteDispatchTable[static_cast<std::size_t>(k)].form == SiteCallForm::kLodgingCom) continue;
        // The check works both ways: a registered key without an engine fails, and so does an
        // engine under a key nobody registered.
        EXPECT_EQ(static_cast<bool>(built.engines[static_cast<std::size_t>(k)]), registered.count(k) == 1)
            << kSiteDispatchTable[static_cast<std::size_t>(k)].key;
    }
    EXPECT_TRUE(built.engines[FindSiteKey("Expedia")]);
    EXPECT_TRUE(built.engines[FindSiteKey("HotelExpress")]);
    std::set<std::string> batchKeys;
    // Batch keys are lowered before insertion, so two rows differing only in case count as
    // duplicates.
    for (const rf::EngineRow& row : rf::BatchEngineRows()) EXPECT_TRUE(batchKeys.insert(rf::ToLower(row.key)).second);
    EXPECT_EQ(batchKeys.count("expedia"), 1u);
}

// Only a result of 0 leads to another attempt, three at most, with a pause of 1000 ms between
// attempts and none after the last. For {0, 4} the first call gives 0, one pause follows, the
// second call gives 4 and the thread reports 4. A result of -1 is final and is reported as it is.
TEST(SiteSearchThread, AttemptRuleAndPauses) {
    struct Case {
        std::vector<int> results;  // what the engine returns, attempt by attempt
        int calls;
        std::vector<long long> pauses;
        int reported;
    } cases[] = {
        {{0, 0, 0}, 3, {1000, 1000}, 0}, {{0, 4}, 2, {1000}, 4}, {{-1}, 1, {}, -1}, {{7}, 1, {}, 7},
        {{0, 0, 2}, 3, {1000, 1000}, 2},
    };
    for (const auto& c : cases) {
        PauseRecorder pauses;
        Site site("OneTravel");
        int calls = 0;
        SiteEngines engines = With("OneTravel", [&](SiteSearchContext*) { return c.results[calls++]; });
        // The thread's return value is 0 whatever the count; the result travels in the done
        // message alone.
        EXPECT_EQ(SiteSearchThread(site.ctx, site.slots, engines), 0);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(pauses.pauses, c.pauses);
        EXPECT_EQ(site.DoneCounts(), std::vector<int>{c.reported});
        EXPECT_EQ(site.slots->Get(0), nullptr);  // the thread cleared its slot
    }
}

// An engine whose site answered for good without offers ends the attempts and is reported done
// with 0, at once.
TEST(SiteSearchThread, AnEngineThatSaysNoRetryIsReportedDoneWithZero) {
    PauseRecorder pauses;
    Site site("HotelDiscounts", 2);
    int calls = 0;
    SiteEngines engines = With("HotelDiscounts", [&](SiteSearchContext* ctx) {
        ++calls;
        // The flag is set during the call, so the thread has to look at it after the engine
        // returns and before it pauses.
        ctx->bNoRetry = 1;
        return 0;
    });
    SiteSearchThread(site.ctx, site.slots, engines);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pauses.pauses.empty());
    EXPECT_EQ(site.DoneCounts(), std::vector<int>{0});
}

// A per-hotel engine is called once for each name, and the results are added up as they are,
// failures included: 4 - 1 + 2 = 5. The name is copied into szCurrentHotelName before each call.
// The upper-case site name also shows that the lookup ignores case.
TEST(SiteSearchThread, PerHotelLoopSumsAndCopiesEachName) {
    PauseRecorder pauses;
    Site site("EXPEDIA");
    site.ctx->ppHotelNames = {"Hotel A", "Hotel B", "Hotel C"};
    std::vector<std::string> seen;
    std::vector<int> results = {4, -1, 2};
    SiteEngines engines = With("Expedia", [&](SiteSearchContext* ctx) {
        seen.push_back(ctx->szCurrentHotelName.str());
        return results[seen.size() - 1];
    });
    SiteSearchThread(site.ctx, site.slots, engines);
    EXPECT_EQ(seen, (std::vector<std::string>{"Hotel A", "Hotel B", "Hotel C"}));
    EXPECT_EQ(site.DoneCounts(), std::vector<int>{5});
    EXPECT_TRUE(pauses.pauses.empty());

    // No names: one call with an empty name.
    Site empty("Expedia");
    seen.clear();
    SiteEngines once = With("Expedia", [&](SiteSearchContext* ctx) {
        seen.push_back(ctx->szCurrentHotelName.str());
        return 1;
    });
    SiteSearchThread(empty.ctx, empty.slots, once);
    EXPECT_EQ(seen, std::vector<std::string>{""});

    // Names that add up to 0 although one of them posted: no second attempt (it would post again).
    PauseRecorder pauses2;
    Site zero("Orbitz", 30);
    zero.ctx->ppHotelNames = {"A", "B"};
    int calls = 0;
    std::vector<int> r2 = {1, -1};
    // The sum is 1 - 1 = 0, which would normally mean another attempt. The modulo keeps the index
    // valid should one happen, and the call count would then be 4 instead of 2.
    SiteEngines e2 = With("Orbitz", [&](SiteSearchContext*) { return r2[calls++ % 2]; });
    SiteSearchThread(zero.ctx, zero.slots, e2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(zero.DoneCounts(), std::vector<int>{0});
}

// The cancel flag is tested before each name, so no engine call is made and the attempt yields 0.
// The attempt loop itself does not look at the flag, hence the two pauses. The done message is
// withheld, yet the slot is still cleared.
TEST(SiteSearchThread, CancelledBeforeTheFirstNameRunsItsAttemptsAndReportsNothing) {
    PauseRecorder pauses;
    Site site("Travelocity", 15);
    site.ctx->ppHotelNames = {"A", "B"};
    site.ctx->bCancel = 1;
    int calls = 0;
    SiteEngines engines = With("Travelocity", [&](SiteSearchContext*) { return ++calls; });
    SiteSearchThread(site.ctx, site.slots, engines);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pauses.pauses.size(), 2u);  // 0 means "try again": every attempt stops at once
    EXPECT_TRUE(site.DoneCounts().empty());
    EXPECT_EQ(site.slots->Get(0), nullptr);
}

// Cancelling normally suppresses the done message. bFinishedEarly marks a cancel that came from
// success, and the count is then still reported; the second half sets bCancel alone and gets
// silence.
TEST(SiteSearchThread, FinishedEarlyStillReports) {
    PauseRecorder pauses;
    Site site("HotelDiscounts", 2);
    SiteEngines engines = With("HotelDiscounts", [&](SiteSearchContext* ctx) {
        ctx->bFinishedEarly = 1;  // the merge found every watched hotel
        ctx->bCancel = 1;
        return 3;
    });
    SiteSearchThread(site.ctx, site.slots, engines);
    EXPECT_EQ(site.DoneCounts(), std::vector<int>{3});

    Site stopped("HotelDiscounts", 2);
    SiteEngines stop = With("HotelDiscounts", [&](SiteSearchContext* ctx) {
        ctx->bCancel = 1;  // the user's Stop, or a Refresh
        return 3;
    });
    SiteSearchThread(stopped.ctx, stopped.slots, stop);
    EXPECT_TRUE(stopped.DoneCounts().empty());
}

// Two choices are traced here. The XML engine runs if either global switch is on or the context is
// a Cendant user's, otherwise the HTML engine does. The HTML flag is true on the first attempt
// only, and only with g_bCancelFirstLodgingSearch set. The XML flag is false when just the
// consumer switch selected that engine.
TEST(SiteSearchThread, LodgingComEngineChoiceAndFirstAttemptFlag) {
    PauseRecorder pauses;
    // These flags are global, so their values are kept and restored at the end for the tests that
    // follow.
    std::uint8_t savedCancelFirst = g_bCancelFirstLodgingSearch, savedXml = g_bUseLodgingXml,
                 savedConsumers = g_bUseLodgingXmlForConsumers;
    std::vector<std::string> calls;
    SiteEngines engines;
    // Returning 0 makes the HTML engine use all three attempts, which shows how its flag changes
    // between them. The XML engine returns 1 and is called once.
    engines.lodgingHtml = [&](SiteSearchContext*, bool flag) {
        calls.push_back(flag ? "html+" : "html-");
        return 0;
    };
    engines.lodgingXml = [&](SiteSearchContext*, bool flag) {
        calls.push_back(flag ? "xml+" : "xml-");
        return 1;
    };

    g_bCancelFirstLodgingSearch = 1;
    g_bUseLodgingXml = 0;
    g_bUseLodgingXmlForConsumers = 0;
    Site html("lodgingCOM", 14);
    SiteSearchThread(html.ctx, html.slots, engines);
    EXPECT_EQ(calls, (std::vector<std::string>{"html+", "html-", "html-"}));

    calls.clear();
    g_bCancelFirstLodgingSearch = 0;
    Site html2("LodgingCom", 14);
    SiteSearchThread(html2.ctx, html2.slots, engines);
    EXPECT_EQ(calls, (std::vector<std::string>{"html-", "html-", "html-"}));

    calls.clear();
    g_bUseLodgingXmlForConsumers = 1;
    Site consumers("LodgingCom", 14);
    SiteSearchThread(consumers.ctx, consumers.slots, engines);
    EXPECT_EQ(calls, std::vector<std::string>{"xml-"});

    calls.clear();
    Site cendant("LodgingCom", 14);
    // The consumer switch is still on from the step before, so the change from "xml-" to "xml+"
    // comes from this field alone.
    cendant.ctx->bCendantUser = 1;
    SiteSearchThread(cendant.ctx, cendant.slots, engines);
    EXPECT_EQ(calls, std::vector<std::string>{"xml+"});

    calls.clear();
    g_bUseLodgingXmlForConsumers = 0;
    g_bUseLodgingXml = 1;
    Site sw("LodgingCom", 14);
    SiteSearchThread(sw.ctx, sw.slots, engines);
    EXPECT_EQ(calls, std::vector<std::string>{"xml+"});

    g_bCancelFirstLodgingSearch = savedCancelFirst;
    g_bUseLodgingXml = savedXml;
    g_bUseLodgingXmlForConsumers = savedConsumers;
}

// A site without a usable engine behaves like one that found nothing: three attempts, two pauses
// and a reported 0. HotelExpress has a built engine and still ends with the same outcome.
TEST(SiteSearchThread, UnknownKeysUnbuiltEnginesAndHotelExpressCountZero) {
    std::vector<std::string> names = {"Nowhere Travel", "HotelExpress"};
    // The unbuilt key is looked up at run time, so the test keeps working as engines are added;
    // once every such key has one, the list simply stays shorter.
    for (const SiteDispatchEntry& e : kSiteDispatchTable)  // a key whose engine is not built yet, while there is one
        if (e.form == SiteCallForm::kOnce && !SiteEngines::Built().engines[FindSiteKey(e.key)]) {
            names.push_back(e.key);
            break;
        }
    for (const std::string& name : names) {
        PauseRecorder pauses;
        Site site(name.c_str(), 99);
        SiteSearchThread(site.ctx, site.slots);  // the built engines
        EXPECT_EQ(pauses.pauses.size(), 2u) << name;
        EXPECT_EQ(site.DoneCounts(), std::vector<int>{0}) << name;
    }
    // A null context is tolerated and returns at once.
    EXPECT_EQ(SiteSearchThread(nullptr, nullptr), 0);
}

// An exception must not leave the thread function, where it would end the process; it counts as a
// result of 0. The slot holds another context by then, so clearing by identity finds no match and
// leaves it in place.
TEST(SiteSearchThread, EngineExceptionsCountZeroAndTheSlotOfARefreshStays) {
    PauseRecorder pauses;
    Site site("OneTravel", 20);
    auto fresh = std::make_shared<SiteSearchContext>();
    site.slots->Set(0, fresh);  // a Refresh replaced this context
    SiteEngines engines = With("OneTravel", [&](SiteSearchContext*) -> int { throw std::runtime_error("page"); });
    SiteSearchThread(site.ctx, site.slots, engines);
    EXPECT_EQ(site.DoneCounts(), std::vector<int>{0});
    EXPECT_EQ(site.slots->Get(0), fresh);
}

// With g_bTimeSearches on, a Galileo search ends with a box giving the elapsed time. The 5 comes
// from nGalileoConcurrency and the 12 from the engine's result. The text shows minutes and seconds
// only: 3725 - 3600 = 125 seconds, printed as 02:05.
TEST(SiteSearchThread, GalileoTimingBox) {
    PauseRecorder pauses;
    std::uint8_t saved = g_bTimeSearches;
    g_bTimeSearches = 1;
    Site site("Galileo", 40);
    site.ctx->nGalileoConcurrency = 5;
    std::time_t now = 1000;
    SiteEngines engines = With("Galileo", [&](SiteSearchContext*) {
        now += 3725;  // 1 h 2 min 5 s
        return 12;
    });
    // The clock reads the variable the engine advances, so the elapsed time is exact and no real
    // time passes.
    engines.clock = [&] { return now; };
    std::vector<std::string> boxes;
    // Replacing the box keeps the search from blocking, since nothing on this thread would answer
    // a real request.
    engines.showMessageBox = [&](SiteSearchContext&, const std::string& text, const std::string& title) {
        boxes.push_back(title + "|" + text);
    };
    SiteSearchThread(site.ctx, site.slots, engines);
    EXPECT_EQ(boxes, std::vector<std::string>{"Galileo Results|5 threads took 02:05  to process 12 properties."});
    EXPECT_EQ(site.DoneCounts(), std::vector<int>{12});
    g_bTimeSearches = saved;
}

// ShowSiteMessageBox posts a request and blocks its caller until the receiver destroys that
// request. It therefore needs a thread of its own here, while the test plays the window.
TEST(SiteSearchThread, MessageBoxRequestWaitsForTheReceiver) {
    rf::RecordingTarget window;
    SiteSearchContext ctx;
    ctx.hWndNotify = window.Target();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        ShowSiteMessageBox(ctx, "text", "title");
        returned = true;
    });
    rf::Message m;
    ASSERT_TRUE(window.WaitNext(m, std::chrono::seconds(5)));
    EXPECT_EQ(m.id, WM_SITE_MESSAGE_BOX);
    // Take moves ownership to the test, so the lifetime of this pointer now decides how long the
    // worker waits.
    auto request = m.Take<SiteMessageBoxRequest>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->text, "text");
    // The delay gives a call that failed to wait enough time to return and set the flag, so the
    // next check can catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());  // the box is still open
    request.reset();                // the user closed it
    worker.join();
    EXPECT_TRUE(returned.load());

    SiteSearchContext gone;  // no window: the request is freed at once and nothing waits
    ShowSiteMessageBox(gone, "text", "title");
}

// The pauses are real here, as no recorder is installed. CancelAndJoinAll sets the context's
// cancel flag and waits up to five seconds for the thread. After the join the slot and messages
// can be read without a race; the cancelled search has reported nothing but has cleared its slot.
TEST(SiteSearchThread, StartedThroughTheWorkerRegistryAndCancelledAtClose) {
    Site site("Nowhere Travel", 20);
    // Built engines only: a site no key names runs nothing and pauses twice; close cancels it.
    StartSiteSearchThread(site.ctx, site.slots);
    EXPECT_TRUE(rf::WorkerThreads::Instance().CancelAndJoinAll(std::chrono::seconds(5)));
    EXPECT_EQ(site.ctx->bCancel.load(), 1);
    EXPECT_TRUE(site.DoneCounts().empty());
    EXPECT_EQ(site.slots->Get(0), nullptr);
}
