// The browser control against the in-process stand-in: the two-step load and its loading line,
// internal links and new windows, the HTTP client's cookies on a site's page through the proxy
// relay, printing, and script results that outlive their page.
#include "foundation/ui/WebBrowser2.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include "foundation/HttpClient.h"
#include "platform/wx/UiTestSupport.h"
#include "tests/ui/StandInUiTest.h"

using namespace std::chrono_literals;

namespace {

class WebBrowser : public StandInUiTest {
protected:
    void SetUp() override {
        rf::HttpClearCookies();
        StartStandIn({.sites = true, .browserProxy = true});
        frame = new wxFrame(nullptr, wxID_ANY, "browser", wxDefaultPosition, wxSize(640, 480));
        browser = new CWebBrowser2(frame, wxID_ANY, wxPoint(0, 0), wxSize(640, 480));
        ASSERT_NE(browser->View(), nullptr);
        frame->Show();
        browser->onStatusText = [this](const std::string& t) { statuses.push_back(t); };
        browser->onDocumentComplete = [this](const std::string& url) { documents.push_back(url); };
        browser->onDownloadBegin = [this] { ++begins; };
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        rf::PumpFor(50ms);
        rf::SetNewWindowRouter(nullptr);
        rf::HttpClearCookies();
        StopStandIn();
    }

    std::string Local(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(standIn.PlainPort()) + path;
    }
    bool WaitForDocument(std::size_t count = 1) {
        return rf::PumpUntil([&] { return documents.size() >= count && !browser->IsLoading(); }, 15s);
    }
    std::string Script(const std::string& script) {
        bool done = false;
        std::string out;
        browser->RunScript(script, [&](bool ok, const std::string& result) {
            done = true;
            out = ok ? result : "(error)";
        });
        EXPECT_TRUE(rf::PumpUntil([&] { return done; }, 10s)) << script;
        return out;
    }

    wxGUIEventLoop loop;
    wxEventLoopActivator activeLoop{&loop};
    wxFrame* frame = nullptr;
    CWebBrowser2* browser = nullptr;
    std::vector<std::string> statuses, documents;
    int begins = 0;
};

}  // namespace

TEST_F(WebBrowser, LoadsInTwoStepsAndEndsItsLoadingLine) {
    // A page that takes a while, so the line gains dots.
    standIn.Handle("127.0.0.1", "/rf-test/slow.html", [this](const httplib::Request&, httplib::Response& r) {
        standIn.SleepUnlessStopped(700ms);
        r.set_content("<html><head><title>Slow page</title></head><body>slow</body></html>", "text/html");
    });
    std::string title;
    browser->onTitleChange = [&](const std::string& t) { title = t; };
    const std::string url = Local("/rf-test/slow.html");
    browser->Navigate(url);
    EXPECT_EQ(browser->PendingURL(), url);  // the blank page comes first
    ASSERT_TRUE(WaitForDocument());

    EXPECT_EQ(documents, std::vector<std::string>{url});  // nothing of the blank step
    EXPECT_EQ(begins, 1);
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), "  Loading...");
    EXPECT_EQ(statuses[1], "  Loading....");  // a dot more every 250 ms
    EXPECT_EQ(statuses.back(), "  Done");
    EXPECT_FALSE(browser->IsLoading());
    EXPECT_TRUE(browser->PendingURL().empty());
    EXPECT_TRUE(rf::PumpUntil([&] { return browser->Title() == "Slow page" && title == "Slow page"; }, 5s))
        << browser->Title() << " / " << title;
    EXPECT_EQ(browser->LocationURL(), url);

    // A page loaded directly, as the results page does; a second load can go back.
    const std::string other = Local("/rf-test/slow.html?second");
    browser->NavigateDirect(other);
    ASSERT_TRUE(WaitForDocument(2));
    EXPECT_EQ(documents.back(), other);
    EXPECT_TRUE(browser->CanGoBack());
}

TEST_F(WebBrowser, InternalLinksAreVetoedAndRoutedAndNewWindowsRouted) {
    standIn.Handle("127.0.0.1", "/rf-test/links.html", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><body><a id=rates href=\"roomfinch://HotelRates\">rates</a>"
                      "<a id=odd href=\"roomfinch://NoSuchCommand?x=1\">odd</a>"
                      "<a id=away href=\"/rf-test/away.html\">away</a></body></html>",
                      "text/html");
    });
    standIn.Handle("127.0.0.1", "/rf-test/away.html", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><body>away</body></html>", "text/html");
    });
    // Windows the page's scripts open (window.open ends the program in this WebKit unless the
    // control turns it into a link) count as new-window requests here without a user's click.
    webkit_settings_set_javascript_can_open_windows_automatically(
        webkit_web_view_get_settings(static_cast<WebKitWebView*>(browser->View()->GetNativeBackend())), TRUE);
    std::vector<std::string> internal, newWindows, asked;
    browser->onInternalLink = [&](const std::string& url) { internal.push_back(url); };
    browser->onBeforeNavigate = [&](const std::string& url) {
        asked.push_back(url);
        return url.find("away") != std::string::npos;  // the page's own rule: this one is cancelled
    };
    const std::string page = Local("/rf-test/links.html");
    browser->NavigateDirect(page);
    ASSERT_TRUE(WaitForDocument());

    Script("document.getElementById('rates').click(); document.getElementById('odd').click(); 1");
    ASSERT_TRUE(rf::PumpUntil([&] { return internal.size() == 2; }, 5s));
    EXPECT_EQ(internal, (std::vector<std::string>{"roomfinch://HotelRates", "roomfinch://NoSuchCommand?x=1"}));
    Script("document.getElementById('away').click(); 1");
    ASSERT_TRUE(rf::PumpUntil([&] { return asked.size() == 2; }, 5s));
    rf::PumpFor(300ms);
    EXPECT_EQ(browser->LocationURL(), page);  // neither the internal links nor the cancelled one left the page
    EXPECT_EQ(documents.size(), 1u);

    // New windows: an internal one to the link handler, a web one to the page's handler, others dropped.
    browser->onNewWindow = [&](const std::string& url) { newWindows.push_back(url); };
    Script("window.open('roomfinch://Map'); window.open('javascript:alert(1)'); window.open('" +
           Local("/rf-test/popup.html") + "'); 1");
    ASSERT_TRUE(rf::PumpUntil([&] { return !newWindows.empty() && internal.size() == 3; }, 5s));
    rf::PumpFor(200ms);
    EXPECT_EQ(newWindows, std::vector<std::string>{Local("/rf-test/popup.html")});
    EXPECT_EQ(internal.back(), "roomfinch://Map");

    // Without a handler of its own: the router (the Surf page) takes it.
    std::vector<std::string> routed;
    browser->onNewWindow = nullptr;
    rf::SetNewWindowRouter([&](const std::string& url) { routed.push_back(url); });
    Script("window.open('" + Local("/rf-test/popup.html") + "'); 1");
    ASSERT_TRUE(rf::PumpUntil([&] { return !routed.empty(); }, 5s));
    EXPECT_EQ(routed, std::vector<std::string>{Local("/rf-test/popup.html")});
}

TEST_F(WebBrowser, ASitePageSeesTheHttpClientsCookiesForItsHostOnly) {
    // The HTTP client gets two cookies: one of the Expedia site, one of another site.
    standIn.Handle("www.expedia.test", "/rf-test/login", [](const httplib::Request&, httplib::Response& r) {
        r.set_header("Set-Cookie", "rfSession=expedia42; Path=/");
        r.set_content("ok", "text/plain");
    });
    standIn.Handle("www.orbitz.test", "/rf-test/login", [](const httplib::Request&, httplib::Response& r) {
        r.set_header("Set-Cookie", "rfOther=orbitz7; Path=/");
        r.set_content("ok", "text/plain");
    });
    standIn.Handle("www.expedia.test", "/rf-test/cookies.html", [](const httplib::Request& q, httplib::Response& r) {
        r.set_content("<html><body>" + q.get_header_value("Cookie") + "</body></html>", "text/html");
    });
    std::string reply;
    ASSERT_EQ(HttpRequest("www.expedia.test", 443, "GET", "/rf-test/login", nullptr, nullptr, nullptr, &reply, true,
                          false, nullptr, 0, nullptr, true, 1, false, false, false, false),
              0);
    ASSERT_EQ(HttpRequest("www.orbitz.test", 80, "GET", "/rf-test/login", nullptr, nullptr, nullptr, &reply, true,
                          false, nullptr, 0, nullptr, false, 1, false, false, false, false),
              0);
    ASSERT_EQ(rf::HttpCookies().size(), 2u);

    // The booking page of the site, over TLS through the proxy relay, with the stand-in's certificate.
    const std::string url = "https://www.expedia.test/rf-test/cookies.html";
    browser->Navigate(url);
    ASSERT_TRUE(WaitForDocument()) << browser->LocationURL();
    EXPECT_EQ(browser->LocationURL(), url);
    EXPECT_EQ(Script("document.cookie"), "rfSession=expedia42");
    EXPECT_NE(Script("document.body.innerText").find("rfSession=expedia42"), std::string::npos);
}

TEST_F(WebBrowser, PrintsToThePagePrinterAndDropsScriptResultsOfAGonePage) {
    auto recorder = std::make_shared<rf::RecordingPagePrinter>();
    auto previous = rf::SetPagePrinter(recorder);
    EXPECT_FALSE(browser->Print());  // nothing loaded: nothing printed, no dialog
    standIn.Handle("127.0.0.1", "/rf-test/print.html", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><body>print me</body></html>", "text/html");
    });
    const std::string url = Local("/rf-test/print.html");
    browser->Navigate(url);
    ASSERT_TRUE(WaitForDocument());
    EXPECT_TRUE(browser->Print());
    EXPECT_EQ(recorder->printed, std::vector<std::string>{url});
    rf::SetPagePrinter(previous);

    // The page goes while its script runs: the continuation never comes, nothing breaks.
    bool called = false;
    browser->RunScript("document.body.innerHTML", [&](bool, const std::string&) { called = true; });
    frame->Destroy();
    frame = nullptr;
    rf::PumpFor(800ms);
    EXPECT_FALSE(called);
}

