// The clock and the timers a window gives its owner: the main dialog, the batch and maintenance
// models take one, so their timing is tested with a manual clock (platform/ManualScheduler.h).
#pragma once

#include <cstdint>
#include <ctime>

namespace rf {

// Period of the automation timer for a time limit in minutes: -1 means 15 seconds, 0 or less no
// timer (0 is returned).
inline int TimerPeriodForTimeout(int minutes) {
    if (minutes == -1) return 15000;
    return minutes > 0 ? minutes * 60000 : 0;
}

// The clock and the timers of the window. A timer repeats at its period until it is killed; each
// expiry calls the owner's OnTimer(id) on the main thread.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Starts the timer, or restarts it with the new period when it runs. Returns id, or -1 when
    // no timer could be made (the Parts keep the result in the timer's member).
    virtual int SetTimer(int id, int periodMs) = 0;
    // Stops the timer; nothing happens when it does not run.
    virtual void KillTimer(int id) = 0;
    // Wall-clock time in milliseconds since 1970 (local dates are taken from it).
    virtual std::int64_t NowMs() const = 0;
    std::time_t Now() const { return static_cast<std::time_t>(NowMs() / 1000); }
};

}  // namespace rf
