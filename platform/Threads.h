// The registry of the process's worker threads (site searches, service requests, downloads,
// click reports). At close every live worker is asked to stop and joined within a time limit,
// before anything it reads is destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace rf {

class WorkerThreads {
public:
    static WorkerThreads& Instance();

    // Runs fn on a new thread. cancel, when given, is called by CancelAndJoinAll to ask fn to
    // stop early (it must not block). Returns the worker's id.
    std::uint64_t Start(std::string name, std::function<void()> fn, std::function<void()> cancel = {});
    // Runs fn on a new thread with a stop byte of its own, which CancelAndJoinAll sets; fn reads
    // it (a request hands it to its HTTP calls). Returns the worker's id.
    std::uint64_t StartWithStopFlag(std::string name, std::function<void(const std::atomic<std::uint8_t>* stop)> fn);

    // Waits until the worker `id` has ended and joins it; returns at once for an id that is not (or
    // no longer) registered. For the workers that a worker starts and must outlive.
    void Join(std::uint64_t id);

    // Asks every live worker to stop and waits for all of them, at most `timeout` in all.
    // True when every worker ended; workers still running afterwards are detached.
    bool CancelAndJoinAll(std::chrono::milliseconds timeout);

    // Waits (without cancelling) until no worker runs, at most `timeout`.
    bool JoinAll(std::chrono::milliseconds timeout);

    std::size_t LiveCount() const;

    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

private:
    WorkerThreads();
    struct Impl;
    Impl* impl_;
};

}  // namespace rf
