#include "platform/wx/UiTestSupport.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <map>
#include <memory>
#include <thread>

namespace rf {
namespace {

void PumpOnce() {
    if (!wxTheApp) return;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop) {
        while (loop->Pending()) loop->Dispatch();
    }
    wxTheApp->ProcessPendingEvents();
    if (loop) loop->ProcessIdle();
    else wxTheApp->ProcessIdle();
}

}  // namespace

bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    // Without an active loop the display's own events (drawing, WebKit's work) are never run.
    std::unique_ptr<wxGUIEventLoop> ownLoop;
    std::unique_ptr<wxEventLoopActivator> activator;
    if (!wxEventLoopBase::GetActive()) {
        ownLoop = std::make_unique<wxGUIEventLoop>();
        activator = std::make_unique<wxEventLoopActivator>(ownLoop.get());
    }
    auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        PumpOnce();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

bool SaveScreenshot(const std::string& path, wxWindow* window) {
    wxScreenDC screen;
    wxRect rect;
    if (window) {
        rect = window->GetScreenRect();
    } else {
        int w = 0, h = 0;
        screen.GetSize(&w, &h);
        rect = wxRect(0, 0, w, h);
    }
    if (rect.width <= 0 || rect.height <= 0) return false;
    wxBitmap bmp(rect.width, rect.height);
    wxMemoryDC mem(bmp);
    mem.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    mem.SelectObject(wxNullBitmap);
    static bool handlers = (wxInitAllImageHandlers(), true);
    (void)handlers;
    return bmp.ConvertToImage().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

double NonBlankFraction(const std::string& path, int* width, int* height) {
    static bool handlers = (wxInitAllImageHandlers(), true);
    (void)handlers;
    wxImage img;
    if (!img.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) return -1;
    if (width) *width = img.GetWidth();
    if (height) *height = img.GetHeight();
    const unsigned char* d = img.GetData();
    std::size_t n = static_cast<std::size_t>(img.GetWidth()) * img.GetHeight();
    if (n == 0) return 0;
    std::map<unsigned, std::size_t> counts;
    for (std::size_t i = 0; i < n; ++i) ++counts[(d[3 * i] << 16) | (d[3 * i + 1] << 8) | d[3 * i + 2]];
    std::size_t most = 0;
    for (auto& [c, k] : counts) most = std::max(most, k);
    return 1.0 - static_cast<double>(most) / static_cast<double>(n);
}

}  // namespace rf
