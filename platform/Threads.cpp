/*
 * Keeps the worker threads in a list guarded by one mutex. Start adds a worker and launches its
 * thread; when the work ends, the worker sets its done flag under that mutex and signals the
 * condition variable on which Join, JoinAll and CancelAndJoinAll wait. A finished worker stays
 * listed until a later Start or one of those calls joins and removes it.
 */
#include "platform/Threads.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace rf {

struct WorkerThreads::Impl {
    struct Worker {
        std::uint64_t id = 0;
        std::string name;
        std::thread thread;
        std::function<void()> cancel;
        bool done = false;
    };
    mutable std::mutex mu;
    std::condition_variable cv;
    std::list<std::shared_ptr<Worker>> workers;
    std::uint64_t next = 1;

    // Joins finished workers. Called with the lock held; joining a finished thread is immediate.
    void Reap() {
        for (auto it = workers.begin(); it != workers.end();) {
            // Setting done is the worker's last step that needs the mutex, so joining it with the
            // lock held cannot deadlock.
            if ((*it)->done) {
                if ((*it)->thread.joinable()) (*it)->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool WaitAll(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout) {
        // The wait gives up the lock, which lets workers set done; those that finished are reaped
        // even after a timeout.
        bool all = cv.wait_for(lock, timeout, [&] {
            for (auto& w : workers)
                if (!w->done) return false;
            return true;
        });
        Reap();
        return all;
    }
};

WorkerThreads& WorkerThreads::Instance() {
    static WorkerThreads* w = new WorkerThreads;  // outlives static destruction on purpose
    return *w;
}

WorkerThreads::WorkerThreads() : impl_(new Impl) {}

std::uint64_t WorkerThreads::Start(std::string name, std::function<void()> fn, std::function<void()> cancel) {
    auto w = std::make_shared<Impl::Worker>();
    w->name = std::move(name);
    w->cancel = std::move(cancel);
    // Held until the thread member is assigned, so a worker that ends at once cannot be seen as
    // done before its handle is stored.
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->Reap();
    w->id = impl_->next++;
    impl_->workers.push_back(w);
    Impl* impl = impl_;
    w->thread = std::thread([impl, w, fn = std::move(fn)] {
        try {
            fn();
        } catch (...) {
            // A worker reports through its messages; an escaped exception ends only the worker.
        }
        {
            std::lock_guard<std::mutex> l(impl->mu);
            w->done = true;
        }
        impl->cv.notify_all();
    });
    return w->id;
}

std::uint64_t WorkerThreads::StartWithStopFlag(std::string name,
                                               std::function<void(const std::atomic<std::uint8_t>* stop)> fn) {
    // Both closures own the byte, so it outlives the registry's entry while fn still reads it.
    auto flag = std::make_shared<std::atomic<std::uint8_t>>(0);
    return Start(
        std::move(name), [fn = std::move(fn), flag] { fn(flag.get()); }, [flag] { flag->store(1); });
}

void WorkerThreads::Join(std::uint64_t id) {
    std::unique_lock<std::mutex> lock(impl_->mu);
    auto it = std::find_if(impl_->workers.begin(), impl_->workers.end(),
                           [id](const std::shared_ptr<Impl::Worker>& w) { return w->id == id; });
    if (it == impl_->workers.end()) return;
    // The wait below releases the lock, and another call may reap this worker meanwhile. The
    // copied pointer keeps it alive, joinable() prevents a second join, and remove() then finds
    // nothing. A worker must not pass its own id: it would wait for itself.
    std::shared_ptr<Impl::Worker> w = *it;
    impl_->cv.wait(lock, [&] { return w->done; });
    if (w->thread.joinable()) w->thread.join();
    impl_->workers.remove(w);
}

bool WorkerThreads::CancelAndJoinAll(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(impl_->mu);
    // cancel runs with the mutex held, so it must not call back into this class.
    for (auto& w : impl_->workers)
        if (!w->done && w->cancel) w->cancel();
    bool all = impl_->WaitAll(lock, timeout);
    if (!all) {
        // Destroying a joinable std::thread terminates the program, so detaching comes before the
        // list is cleared. A detached worker still locks the mutex at its end, which works because
        // the registry is never deleted.
        for (auto& w : impl_->workers)
            if (w->thread.joinable()) w->thread.detach();
        impl_->workers.clear();
    }
    return all;
}

bool WorkerThreads::JoinAll(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(impl_->mu);
    return impl_->WaitAll(lock, timeout);
}

std::size_t WorkerThreads::LiveCount() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    std::size_t n = 0;
    for (auto& w : impl_->workers)
        if (!w->done) ++n;
    return n;
}

}  // namespace rf
