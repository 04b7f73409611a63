// UI tests: acts on the first shown window of type T once it appears, from a timer, so inside the
// window's modal loop.
#pragma once

#include <wx/timer.h>
#include <wx/toplevel.h>

#include <chrono>
#include <functional>

#include "platform/wx/UiTestSupport.h"

template <class T>
class DialogActor {
public:
    explicit DialogActor(std::function<void(T&)> act) {
        timer_.Bind(wxEVT_TIMER, [this, act](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* dlg = dynamic_cast<T*>(w);
                if (!dlg || !dlg->IsShown() || done_) continue;
                done_ = true;
                timer_.Stop();
                rf::PumpFor(std::chrono::milliseconds(100));  // drawn before it is looked at
                act(*dlg);
                return;
            }
        });
        timer_.Start(50);
    }
    bool Done() const { return done_; }

private:
    wxTimer timer_;
    bool done_ = false;
};
