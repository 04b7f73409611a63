// The wx side of the scheduler (platform/Scheduler.h): one wxTimer per id; each expiry calls the
// handler on the main thread. Windows that run timers (the main window, dialogs) hold one.
#pragma once

#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/Scheduler.h"

namespace rf {
// The window's timers: one wxTimer per id; each expiry calls the handler on the main thread.
class WxScheduler final : public Scheduler {
public:
    WxScheduler() = default;
    ~WxScheduler() override;
    int SetTimer(int id, int periodMs) override;
    void KillTimer(int id) override;
    std::int64_t NowMs() const override;
    void SetHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }
    bool IsRunning(int id) const;

private:
    std::map<int, std::unique_ptr<wxTimer>> timers_;
    std::function<void(int)> handler_;
};
}  // namespace rf
