#include "platform/wx/WebScripts.h"

#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <map>

namespace rf {
namespace {

struct ViewState {
    int pending = 0;
    bool released = false;
    unsigned long serial = 0;  // tells a view apart from a later one at the same address
};

std::map<wxWebView*, ViewState>& Views() {
    static std::map<wxWebView*, ViewState> views;  // main thread only
    return views;
}

unsigned long NextSerial() {
    static unsigned long serial = 0;
    return ++serial;
}

bool IsReleased(wxWebView* view, unsigned long serial) {
    auto it = Views().find(view);
    return it != Views().end() && it->second.released && it->second.serial == serial;
}

// The hidden window that holds released views until their scripts are done.
wxFrame* Parking() {
    static wxFrame* parking = nullptr;
    if (!parking) {
        parking = new wxFrame(nullptr, wxID_ANY, "web view parking");
        parking->Hide();
    }
    return parking;
}

void Finish(wxWebView* view) {
    Views().erase(view);
    view->Destroy();
}

void OnScriptResult(wxWebViewEvent& e) {
    e.Skip();  // the owner's own handler still sees the result
    auto* view = wxDynamicCast(e.GetEventObject(), wxWebView);
    auto it = Views().find(view);
    if (it == Views().end()) return;
    if (it->second.pending > 0) --it->second.pending;
    if (it->second.released && it->second.pending == 0) {
        // Not from inside the view's own callback: destroy it once the callback has returned.
        const unsigned long serial = it->second.serial;
        Parking()->CallAfter([view, serial] {
            if (IsReleased(view, serial)) Finish(view);
        });
    }
}

}  // namespace

void RunWebScript(wxWebView* view, const wxString& script, void* clientData) {
    if (!view) return;
    auto [it, added] = Views().try_emplace(view);
    if (added) {
        it->second.serial = NextSerial();
        view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &OnScriptResult);
    }
    if (it->second.released) return;
    ++it->second.pending;
    view->RunScriptAsync(script, clientData);
}

void ReleaseWebView(wxWebView* view) {
    if (!view) return;
    auto it = Views().find(view);
    if (it == Views().end() || it->second.pending == 0) {
        if (it != Views().end()) Views().erase(it);
        view->Destroy();
        return;
    }
    it->second.released = true;
    view->Hide();
    view->Reparent(Parking());
    // A result that never comes must not keep the view for ever.
    const unsigned long serial = it->second.serial;
    auto* timer = new wxTimer();
    timer->Bind(wxEVT_TIMER, [view, serial, timer](wxTimerEvent&) {
        if (IsReleased(view, serial)) Finish(view);
        timer->Stop();
        Parking()->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(10000);
}

int PendingWebScripts(wxWebView* view) {
    auto it = Views().find(view);
    return it == Views().end() ? 0 : it->second.pending;
}

}  // namespace rf
