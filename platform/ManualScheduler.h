// A scheduler whose clock moves only when a test moves it: expiries fire in time order from
// Advance, on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Scheduler.h"

namespace rf {

class ManualScheduler final : public Scheduler {
public:
    // The clock starts at startMs (by default 2024-03-04 10:00:00 UTC).
    explicit ManualScheduler(std::int64_t startMs = 1709546400000LL) : now_(startMs) {}

    int SetTimer(int id, int periodMs) override;
    void KillTimer(int id) override;
    std::int64_t NowMs() const override { return now_; }

    // Called for each expiry; without a handler expiries are only counted.
    void SetHandler(std::function<void(int id)> handler) { handler_ = std::move(handler); }
    // Moves the clock forward, firing every expiry that falls within the step in time order
    // (timers due at the same moment in the order they were set). The handler may set and kill
    // timers, and they take effect at once.
    void Advance(std::int64_t ms);
    // Moves the clock without firing anything (for tests of the time itself).
    void SetNow(std::int64_t ms) { now_ = ms; }

    bool IsRunning(int id) const { return timers_.count(id) != 0; }
    // Period of a running timer; 0 when it does not run.
    int PeriodOf(int id) const;
    // How often the timer has fired since the scheduler was made.
    int FiredCount(int id) const;
    // "SetTimer <id> <period>" and "KillTimer <id>", in call order.
    std::vector<std::string> calls;

private:
    struct Timer {
        int period = 0;
        std::int64_t due = 0;
        std::uint64_t order = 0;
    };
    std::int64_t now_;
    std::uint64_t nextOrder_ = 0;
    std::map<int, Timer> timers_;
    std::map<int, int> fired_;
    std::function<void(int)> handler_;
};

}  // namespace rf
