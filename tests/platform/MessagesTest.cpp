/*
 * Checks that a posted message reaches its target with its fields and payload, and that worker
 * threads can be cancelled and joined. Messages go from a MessageTarget handle into a
 * RecordingTarget, whose Drain hands them to the test. The thread tests share one process-wide
 * WorkerThreads registry and compare exact live counts, so each must leave it empty for the next.
 */
#include "platform/Messages.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace rf;

namespace {
// Counts its living instances, which shows whether a payload was freed after its owner was moved
// away.
struct Tracked {
    static inline std::atomic<int> alive{0};
    int value;
    explicit Tracked(int v) : value(v) { ++alive; }
    ~Tracked() { --alive; }
};
}  // namespace

TEST(Messages, PayloadTravelsAndBelongsToReceiver) {
    RecordingTarget rec;
    Message m(WM_USER + 1, 7, -3);
    m.generation = 9;
    m.contextId = 4;
    m.Attach(std::make_unique<Tracked>(42));
    ASSERT_TRUE(rec.Target().Post(std::move(m)));
    auto got = rec.Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, WM_USER + 1);
    EXPECT_EQ(got[0].wParam, 7u);
    EXPECT_EQ(got[0].lParam, -3);
    EXPECT_EQ(got[0].generation, 9u);
    EXPECT_EQ(got[0].contextId, 4);
    EXPECT_EQ(got[0].Take<int>(), nullptr);  // wrong type leaves the payload in place
    auto t = got[0].Take<Tracked>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->value, 42);
}

TEST(Messages, PostToGoneTargetFreesPayload) {
    // Declared outside the block so that the handle outlives the recorder it points to.
    MessageTarget target;
    {
        RecordingTarget rec;
        target = rec.Target();
        EXPECT_TRUE(target.IsAlive());
    }
    EXPECT_FALSE(target.IsAlive());
    Message m(WM_USER + 2);
    m.Attach(std::make_unique<Tracked>(1));
    EXPECT_EQ(Tracked::alive.load(), 1);
    // The refused message is consumed all the same, and its payload is destroyed with it, so the
    // count falls from 1 to 0.
    EXPECT_FALSE(target.Post(std::move(m)));
    EXPECT_EQ(Tracked::alive.load(), 0);
    EXPECT_FALSE(MessageTarget().Post(WM_USER));
}

TEST(Messages, OrderKeptPerTargetAcrossThreads) {
    RecordingTarget rec;
    MessageTarget t = rec.Target();
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([t, k] {
            for (int i = 0; i < 500; ++i) t.Post(WM_USER + 10, static_cast<std::uintptr_t>(k), i);
        });
    // Joining before Drain makes sure that all 4 x 500 messages have been posted.
    for (auto& th : threads) th.join();
    auto got = rec.Drain();
    ASSERT_EQ(got.size(), 2000u);
    std::vector<std::intptr_t> last(4, -1);
    for (auto& m : got) {
        // wParam names the sender and lParam its running number. Senders may interleave, but each
        // one's numbers must rise by exactly one, starting from 0.
        EXPECT_EQ(m.lParam, last[m.wParam] + 1);
        last[m.wParam] = m.lParam;
    }
}

TEST(Threads, CancelAndJoinEndsCooperativeWorkers) {
    auto& workers = WorkerThreads::Instance();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // All three workers share one flag, kept alive by the captured pointers; the second callback
    // is the cancel action that sets it.
    for (int i = 0; i < 3; ++i)
        workers.Start("spin", [stop] { while (!*stop) std::this_thread::sleep_for(std::chrono::milliseconds(5)); },
                      [stop] { *stop = true; });
    EXPECT_EQ(workers.LiveCount(), 3u);
    EXPECT_TRUE(workers.CancelAndJoinAll(std::chrono::seconds(5)));
    EXPECT_EQ(workers.LiveCount(), 0u);
}

TEST(Threads, JoinWaitsForOneWorkerAndForgetsIt) {
    auto& workers = WorkerThreads::Instance();
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t id = workers.Start("held", [release, finished] {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *finished = true;
    });
    std::thread releaser([release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        *release = true;
    });
    workers.Join(id);
    // The worker sets this flag last, so a Join that returned early would find it false.
    EXPECT_TRUE(*finished);
    EXPECT_EQ(workers.LiveCount(), 0u);
    workers.Join(id);  // no longer registered: returns at once
    workers.Join(0);
    releaser.join();
}
