// Messages from worker threads to windows.
//
// A MessageTarget is a copyable weak handle to something that receives messages: a window of the
// UI (through platform/wx), or a recording target in tests. Posting never waits for the receiver;
// a message posted to a target that is gone is destroyed on the spot, which frees its payload.
// Messages to one target arrive in the order they were posted.
#pragma once

#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace rf {

constexpr unsigned WM_USER = 0x0400;

// Base of every owned payload a message can carry.
struct MessagePayload {
    virtual ~MessagePayload() = default;
};

// Wraps an owned object of any type as a payload.
template <class T>
struct OwnedPayload final : MessagePayload {
    explicit OwnedPayload(std::unique_ptr<T> v) : value(std::move(v)) {}
    std::unique_ptr<T> value;
};

struct Message {
    unsigned id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    // Search generation and sending context of site messages (0 for other messages).
    std::uint64_t generation = 0;
    int contextId = 0;
    std::unique_ptr<MessagePayload> payload;

    Message() = default;
    Message(unsigned id_, std::uintptr_t w = 0, std::intptr_t l = 0) : id(id_), wParam(w), lParam(l) {}
    Message(Message&&) noexcept = default;
    Message& operator=(Message&&) noexcept = default;

    template <class T>
    Message& Attach(std::unique_ptr<T> value) {
        payload = std::make_unique<OwnedPayload<T>>(std::move(value));
        return *this;
    }
    // Takes the payload out when it holds a T; null otherwise (the payload then stays).
    template <class T>
    std::unique_ptr<T> Take() {
        auto* p = dynamic_cast<OwnedPayload<T>*>(payload.get());
        if (!p) return nullptr;
        std::unique_ptr<T> out = std::move(p->value);
        payload.reset();
        return out;
    }
    template <class T>
    T* Peek() const {
        auto* p = dynamic_cast<OwnedPayload<T>*>(payload.get());
        return p ? p->value.get() : nullptr;
    }
};

// What a receiver implements. Deliver is called on the posting thread while the registry lock is
// held: it must only queue the message (never block, never post again).
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Deliver(Message&& msg) = 0;
};

class MessageTarget {
public:
    MessageTarget() = default;

    // Posts the message; false (and the message destroyed) when the target is gone or null.
    bool Post(Message&& msg) const;
    bool Post(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const {
        return Post(Message(id, wParam, lParam));
    }
    // True while the receiver is registered.
    bool IsAlive() const;
    bool IsNull() const { return id_ == 0; }
    std::uint64_t Id() const { return id_; }

    friend bool operator==(const MessageTarget& a, const MessageTarget& b) { return a.id_ == b.id_; }

private:
    friend class MessageTargetRegistration;
    explicit MessageTarget(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

// Registers a sink for as long as it lives. A window holds one and destroys it first thing in its
// destructor, so nothing is delivered to a half-destroyed window.
class MessageTargetRegistration {
public:
    explicit MessageTargetRegistration(MessageSink* sink);
    ~MessageTargetRegistration();
    MessageTargetRegistration(const MessageTargetRegistration&) = delete;
    MessageTargetRegistration& operator=(const MessageTargetRegistration&) = delete;

    MessageTarget Target() const { return MessageTarget(id_); }
    void Unregister();

private:
    std::uint64_t id_ = 0;
};

// A target for tests and for headless owners: it queues what it receives; the owner drains it on
// its own thread.
class RecordingTarget final : public MessageSink {
public:
    RecordingTarget();
    ~RecordingTarget() override;

    MessageTarget Target() const { return reg_->Target(); }
    void Deliver(Message&& msg) override;

    // Takes every queued message, oldest first.
    std::vector<Message> Drain();
    // Takes the oldest queued message, waiting up to the timeout; false when none came.
    bool WaitNext(Message& out, std::chrono::milliseconds timeout);
    // Waits until at least n messages are queued.
    bool WaitForCount(std::size_t n, std::chrono::milliseconds timeout);
    std::size_t Pending() const;

private:
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Message> queue_;
    std::unique_ptr<MessageTargetRegistration> reg_;
};

}  // namespace rf
