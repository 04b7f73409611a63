/*
 * Simulates window timers, held in a map by id, against a clock that stands still between calls.
 * Advance jumps from one expiry to the next, so the handler sees NowMs equal to the moment its
 * timer was due.
 */
#include "platform/ManualScheduler.h"

#include <algorithm>

namespace rf {

int ManualScheduler::SetTimer(int id, int periodMs) {
    const int period = std::max(periodMs, 10);  // the shortest period a window timer has
    // Setting a running id again replaces it: its period restarts from now.
    timers_[id] = Timer{period, now_ + period, nextOrder_++};
    calls.push_back("SetTimer " + std::to_string(id) + " " + std::to_string(periodMs));
    return id;
}

void ManualScheduler::KillTimer(int id) {
    timers_.erase(id);
    calls.push_back("KillTimer " + std::to_string(id));
}

int ManualScheduler::PeriodOf(int id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second.period;
}

int ManualScheduler::FiredCount(int id) const {
    auto it = fired_.find(id);
    return it == fired_.end() ? 0 : it->second;
}

void ManualScheduler::Advance(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    for (;;) {
        // The search starts afresh each round, since the handler may have changed the map.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due > end) continue;
            if (next == timers_.end() || it->second.due < next->second.due ||
                (it->second.due == next->second.due && it->second.order < next->second.order))
                next = it;
        }
        if (next == timers_.end()) break;
        const int id = next->first;
        now_ = next->second.due;
        // Rescheduling comes before the handler, which may erase this entry. With period 10 set at
        // 0, Advance(25) fires at 10 and 20, leaving 30 due.
        next->second.due += next->second.period;
        ++fired_[id];
        if (handler_) handler_(id);  // may set or kill timers, this one included
    }
    now_ = end;
}

}  // namespace rf
