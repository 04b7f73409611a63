/*
 * Routes messages through one process-wide registry that maps ids to sinks. A target holds just an
 * id, so it can outlive its receiver; Post looks the id up and delivers under the registry lock.
 * Unregister takes the same lock, so it waits for a delivery in progress, and that sink gets
 * nothing afterwards.
 */
#include "platform/Messages.h"

#include <unordered_map>

namespace rf {
namespace {

struct Registry {
    std::mutex mu;
    std::unordered_map<std::uint64_t, MessageSink*> sinks;
    // Counting starts at 1 because 0 marks a null target. Ids are not reused, so an old target
    // cannot reach a later receiver.
    std::uint64_t next = 1;
};

Registry& TheRegistry() {
    static Registry* r = new Registry;  // never destroyed: threads may post during exit
    return *r;
}

}  // namespace

bool MessageTarget::Post(Message&& msg) const {
    if (id_ == 0) return false;
    Registry& r = TheRegistry();
    // Declared before the lock, so it is destroyed after the unlock; a payload destructor that
    // used the registry would otherwise deadlock on the mutex.
    Message local(std::move(msg));
    {
        std::lock_guard<std::mutex> lock(r.mu);
        auto it = r.sinks.find(id_);
        if (it != r.sinks.end()) {
            it->second->Deliver(std::move(local));
            return true;
        }
    }
    return false;  // `local` and its payload are freed here, outside the lock
}

bool MessageTarget::IsAlive() const {
    if (id_ == 0) return false;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mu);
    return r.sinks.count(id_) != 0;
}

MessageTargetRegistration::MessageTargetRegistration(MessageSink* sink) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mu);
    id_ = r.next++;
    r.sinks[id_] = sink;
}

MessageTargetRegistration::~MessageTargetRegistration() { Unregister(); }

void MessageTargetRegistration::Unregister() {
    // Makes a repeated call harmless, as when the destructor follows an explicit Unregister.
    if (id_ == 0) return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mu);
    r.sinks.erase(id_);
    id_ = 0;
}

RecordingTarget::RecordingTarget() : reg_(std::make_unique<MessageTargetRegistration>(this)) {}

RecordingTarget::~RecordingTarget() { reg_->Unregister(); }

void RecordingTarget::Deliver(Message&& msg) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        queue_.push_back(std::move(msg));
    }
    // Wakes all waiters because their conditions differ: one may need a single message, another n
    // of them.
    cv_.notify_all();
}

std::vector<Message> RecordingTarget::Drain() {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<Message> out;
    out.reserve(queue_.size());
    for (auto& m : queue_) out.push_back(std::move(m));
    queue_.clear();
    return out;
}

bool RecordingTarget::WaitNext(Message& out, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mu_);
    if (!cv_.wait_for(lock, timeout, [&] { return !queue_.empty(); })) return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool RecordingTarget::WaitForCount(std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mu_);
    // Counts what is queued now; messages already taken out no longer count.
    return cv_.wait_for(lock, timeout, [&] { return queue_.size() >= n; });
}

std::size_t RecordingTarget::Pending() const {
    std::lock_guard<std::mutex> lock(mu_);
    return queue_.size();
}

}  // namespace rf
