#include "platform/wx/UiTestSupport.h"
#include "platform/wx/WebScripts.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/webview.h>

// A view released while its script is under way lives on until the result is in, so WebKit's
// completion never reaches a destroyed view; the owner's window is gone at once.
TEST(WebScripts, AViewReleasedWithAScriptUnderWayOutlivesItsOwner) {
    for (int round = 0; round < 5; ++round) {
        auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
        wxWebView* view = wxWebView::New(owner, wxID_ANY, "about:blank");
        ASSERT_NE(view, nullptr);
        owner->Show();
        bool loaded = false;
        view->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent&) { loaded = true; });
        view->SetPage("<html><body><p>page</p></body></html>", "");
        rf::PumpUntil([&] { return loaded; }, std::chrono::seconds(10));
        rf::RunWebScript(view, "document.body.outerHTML");
        EXPECT_EQ(rf::PendingWebScripts(view), 1);
        rf::ReleaseWebView(view);
        owner->Destroy();
        // Well before the parking limit of 10 s: the result itself ends the view.
        EXPECT_TRUE(rf::PumpUntil([&] { return rf::PendingWebScripts(view) == 0; }, std::chrono::seconds(5)));
        rf::PumpFor(std::chrono::milliseconds(50));
    }
}
