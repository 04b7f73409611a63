/*
 * Posts messages that own a payload to a window and counts the live payloads, so that one lost or
 * leaked on any path shows. The window's sink gives out a target that can be copied to a worker
 * thread and kept after the window is gone. A message can end in three ways here: taken by the
 * handler, dropped with its window, or refused by a late post.
 */
#include "platform/wx/UiTestSupport.h"
#include "platform/wx/WxMessages.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <thread>

namespace {

struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

class Receiver : public wxFrame {
public:
    Receiver() : wxFrame(nullptr, wxID_ANY, "receiver"), sink_(this) {
        Bind(RF_EVT_MESSAGE, [this](RfMessageEvent& e) {
            order.push_back(e.Msg().lParam);
            // The payload dies with p at the end of this statement, so none is alive once the last
            // message is handled.
            if (auto p = e.Msg().Take<Counted>()) ++payloads;
        });
    }
    ~Receiver() override { sink_.Unregister(); }
    rf::MessageTarget Target() const { return sink_.Target(); }
    std::vector<long> order;
    int payloads = 0;

private:
    rf::WxMessageSink sink_;
};

}  // namespace

TEST(WxMessages, WorkerPostsArriveInOrderOnTheMainThread) {
    auto* w = new Receiver;
    rf::MessageTarget t = w->Target();
    std::thread worker([t] {
        for (int i = 0; i < 100; ++i) {
            rf::Message m(rf::WM_USER + 1, 0, i);
            // The messages 0, 10, up to 90 carry a payload, which makes the ten expected below.
            if (i % 10 == 0) m.Attach(std::make_unique<Counted>());
            t.Post(std::move(m));
        }
    });
    // Joining before any pumping keeps the two threads from changing the plain counter at the same
    // time.
    worker.join();
    ASSERT_TRUE(rf::PumpUntil([&] { return w->order.size() == 100; }, std::chrono::seconds(5)));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(w->order[i], i);
    EXPECT_EQ(w->payloads, 10);
    EXPECT_EQ(Counted::alive, 0);
    w->Destroy();
    rf::PumpFor(std::chrono::milliseconds(20));
}

TEST(WxMessages, QueuedPayloadsAreFreedWithTheWindow) {
    auto* w = new Receiver;
    rf::MessageTarget t = w->Target();
    for (int i = 0; i < 5; ++i) {
        rf::Message m(rf::WM_USER + 2, 0, i);
        m.Attach(std::make_unique<Counted>());
        t.Post(std::move(m));
    }
    EXPECT_EQ(Counted::alive, 5);
    delete w;  // never pumped: the queued events go with the window
    EXPECT_EQ(Counted::alive, 0);
    rf::Message late(rf::WM_USER + 2);
    late.Attach(std::make_unique<Counted>());
    EXPECT_FALSE(t.Post(std::move(late)));
    EXPECT_EQ(Counted::alive, 0);
}
