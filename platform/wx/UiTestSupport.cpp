#include "platform/wx/UiTestSupport.h"

#include <gdk/gdk.h>
#include <wx/app.h>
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
    if (loop)
        loop->ProcessIdle();
    else
        wxTheApp->ProcessIdle();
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
    if (window) {
        // The screen holds what is on top: the window's own top-level window goes there first.
        if (wxWindow* top = wxGetTopLevelParent(window)) top->Raise();
        window->Update();
        PumpFor(std::chrono::milliseconds(200));
    }
    // Read from the X server each time (a wxScreenDC blit on GTK 3 can give the pixels of an
    // earlier capture).
    GdkWindow* root = gdk_get_default_root_window();
    if (!root) return false;
    wxRect rect =
        window ? window->GetScreenRect() : wxRect(0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (rect.width <= 0 || rect.height <= 0) return false;
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, rect.x, rect.y, rect.width, rect.height);
    if (!shot) return false;
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", &error, nullptr);
    if (error) g_error_free(error);
    g_object_unref(shot);
    static bool handlers = (wxInitAllImageHandlers(), true);  // callers read the file back as a wxImage
    (void)handlers;
    return saved;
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
