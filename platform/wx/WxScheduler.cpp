/*
 * Maps timer ids to wxTimer objects, created on first use and destroyed by KillTimer or with the
 * scheduler; expiries go to the one shared handler.
 */
#include "platform/wx/WxScheduler.h"

#include <chrono>

namespace rf {

WxScheduler::~WxScheduler() {
    for (auto& [id, t] : timers_) t->Stop();
}

int WxScheduler::SetTimer(int id, int periodMs) {
    if (periodMs <= 0) return -1;
    // A new id gets an empty slot that is filled below; a known id keeps its timer and binding,
    // and Start restarts it with the new period.
    auto& t = timers_[id];
    if (!t) {
        t = std::make_unique<wxTimer>();
        t->Bind(wxEVT_TIMER, [this, id](wxTimerEvent&) {
            if (handler_) handler_(id);
        });
    }
    t->Start(periodMs);
    return id;
}

void WxScheduler::KillTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->Stop();
    timers_.erase(it);
}

bool WxScheduler::IsRunning(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->IsRunning();
}

std::int64_t WxScheduler::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace rf
