// CWebBrowser2: the program's one browser control, used by every window that shows a web page:
// the banner, the login window, the search progress window and the pages of the tab sheet. It is a
// panel holding a wxWebView (WebKitGTK) and keeps the rules all of them follow:
//
//   - Navigate loads in two steps, "about:blank" first and then the address; NavigateDirect loads
//     at once. The blank step is the control's own: the owner hears nothing of it, and Back and
//     Forward pass over it.
//   - Before a page of a site loads, the cookies the HTTP client holds for its host are copied into
//     the browser's cookie store (the two share one store in the original); before a local file
//     loads (a site's booking form the program wrote), every site's cookies are.
//   - "roomfinch://" links never load: they are vetoed and handed to onInternalLink. Every other
//     navigation first asks onBeforeNavigate, which may cancel it. A request for a new window
//     goes the same way: a "roomfinch://" link to onInternalLink, an http or https address to
//     onNewWindow, else to the new-window router (the Surf the Web page), else it opens in this
//     view; other addresses are dropped.
//   - The loading line: from the start of a page's download to its end the status text (onStatusText)
//     shows "  Loading..." with a dot more every 250 ms (timer 8), then "  Done".
//   - Page contents are read only through RunScript, whose continuation runs when the result is in;
//     a result that arrives after the control is gone is dropped, and the view lives on hidden
//     until WebKit has answered (rf::ReleaseWebView).
//   - Printing goes through the PagePrinter (the browser's print dialog; a recorder in tests).
//
// Addresses and texts are bytes as the core keeps them (Windows-1252). Main thread only.
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxWebView;
class wxWebViewEvent;

namespace rf {

// Prints the page a browser shows.
class PagePrinter {
public:
    virtual ~PagePrinter() = default;
    virtual void Print(wxWebView& view) = 0;
};

// Records what would have been printed (the addresses of the pages), and opens no dialog.
class RecordingPagePrinter final : public PagePrinter {
public:
    void Print(wxWebView& view) override;
    std::vector<std::string> printed;
};

// Installs the printer every browser prints with; null: the browser's own print dialog. Returns
// the one installed before.
std::shared_ptr<PagePrinter> SetPagePrinter(std::shared_ptr<PagePrinter> printer);

// Settings of roomfinch.conf for the embedded browser, which has its own network stack (Routes,
// CaFile and the HTTP client's cookies do not reach it):
//   BrowserProxy        "host:port" or "http://host:port": every page goes through this proxy
//   BrowserCertificate  a PEM file of one server certificate the browser accepts, for the hosts
//                       the certificate itself names and no other (the stand-in's certificate;
//                       the demo writes both settings)
inline constexpr char kBrowserProxySetting[] = "BrowserProxy";
inline constexpr char kBrowserCertificateSetting[] = "BrowserCertificate";

// Applies both settings to the browsers' network stack (without BrowserProxy the system's proxy
// settings apply again). Call it at start-up before a browser loads.
void ApplyBrowserProxy();

// Where new windows with an http or https address go when a browser has no onNewWindow of its
// own (the Surf the Web page sets it); null: they open in the browser that asked.
void SetNewWindowRouter(std::function<void(const std::string& url)> router);

// The loading line's texts and timer.
inline constexpr char kLoadingText[] = "  Loading...";
inline constexpr char kLoadingDoneText[] = "  Done";
inline constexpr int kLoadingTimerId = 8;
inline constexpr int kLoadingPeriodMs = 250;
inline constexpr int kLoadingMaxDots = 20;

}  // namespace rf

class CWebBrowser2 : public wxPanel {
public:
    CWebBrowser2(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    ~CWebBrowser2() override;

    // The web view; null when WebKit could not make one (every call then does nothing).
    wxWebView* View() const { return m_view; }

    // Shows the address: "about:blank" first, then the address. An empty address does nothing.
    void Navigate(const std::string& url);
    // Shows the address at once.
    void NavigateDirect(const std::string& url);
    // Back and forward through the history, passing over its blank pages (the view's own first
    // page and the blank steps), so they go from page to page as the user saw them.
    void GoBack();
    void GoForward();
    void Reload();
    bool CanGoBack() const;
    bool CanGoForward() const;
    bool IsBusy() const;
    // The address and title of the document shown.
    std::string LocationURL() const;
    std::string Title() const;
    // The address that will load once the blank step is done ("" when none waits).
    const std::string& PendingURL() const { return m_pending; }

    // Prints the page through the PagePrinter; false (nothing printed) while no page is shown.
    bool Print();

    // Runs the script on the page; `then` gets whether it ran and its result as text. It is never
    // called after this control is gone.
    using ScriptResult = std::function<void(bool ok, const std::string& result)>;
    void RunScript(const std::string& script, ScriptResult then);

    // The loading line: the dot count goes from 0 up to 20 and then back to wrapTo (0 by default;
    // the Book page counts 1 to 20).
    void SetLoadingDotsWrap(int wrapTo) { m_dotsWrap = wrapTo; }
    bool IsLoading() const { return m_loadingTimer.IsRunning(); }
    int LoadingDots() const { return m_dots; }

    // What the owner hears. Each is optional.
    // A navigation is about to start; true cancels it (BeforeNavigate2's cancel flag). The blank
    // step and "roomfinch://" links never come here.
    std::function<bool(const std::string& url)> onBeforeNavigate;
    // A "roomfinch://" link, vetoed in the view (from a navigation or a new window); called after
    // the view's event has returned.
    std::function<void(const std::string& url)> onInternalLink;
    // A new window asked for with an http or https address; called after the view's event.
    std::function<void(const std::string& url)> onNewWindow;
    // The document has been committed (NavigateComplete2) and has loaded (DocumentComplete).
    std::function<void(const std::string& url)> onNavigateComplete;
    std::function<void(const std::string& url)> onDocumentComplete;
    // The document's title came or changed (WebKit may give it after the document has loaded).
    std::function<void(const std::string& title)> onTitleChange;
    // The download of a page begins and ends (the loading line starts and stops with them).
    std::function<void()> onDownloadBegin;
    std::function<void()> onDownloadComplete;
    // Back and forward became possible or not (after each commit and each load).
    std::function<void(bool canGoBack, bool canGoForward)> onCommandStateChange;
    // The status line's text, and each tick of the loading line with its dot count.
    std::function<void(const std::string& text)> onStatusText;
    std::function<void(int dots)> onLoadingTick;

private:
    void OnNavigating(wxWebViewEvent& e);
    void OnNavigated(wxWebViewEvent& e);
    void OnLoaded(wxWebViewEvent& e);
    void OnError(wxWebViewEvent& e);
    void OnNewWindowEvent(wxWebViewEvent& e);
    void OnTitleChanged(wxWebViewEvent& e);
    void OnScriptResult(wxWebViewEvent& e);
    void OnLoadingTimer(wxTimerEvent& e);
    void OnReady();
    void StartBlank();
    void LoadPending();
    void LoadWithCookies(const std::string& url);
    void LoadNow(const std::string& url);
    void BeginLoading();
    void CompleteLoading();
    void Status(const std::string& text);
    void CommandState();
    void Route(const std::string& url, bool newWindow);
    bool IsSameDocument(const std::string& url) const;
    // The nearest history item in that direction (-1 back, 1 forward) that is not a blank page (a
    // WebKitBackForwardListItem); null when there is none.
    void* NearestHistoryPage(int direction) const;
    void GoToHistoryPage(int direction);

    wxWebView* m_view = nullptr;
    wxTimer m_loadingTimer;
    int m_dots = 0;
    int m_dotsWrap = 0;
    // The view's own first page (about:blank) loads when the view is made; a load asked for
    // before it has finished waits for it, since that page's late events would pass for its own.
    bool m_ready = false;
    wxTimer m_readyTimer;  // ends the wait should that page never finish
    // Where a load this control started stands: the blank step runs, or the address is asked for
    // and not committed yet (events that end an earlier load are not its own).
    enum class Phase { Idle, Blank, Committing };
    Phase m_phase = Phase::Idle;
    std::string m_pending;  // the address after the blank step (or once the view is ready)
    bool m_pendingTwoStep = true;
    // Each load this control starts; a cookie copy that finishes for an older one loads nothing.
    unsigned long m_loadSerial = 0;
    std::uintptr_t m_scriptSerial = 0;
    std::map<std::uintptr_t, ScriptResult> m_scripts;
    // Lives as long as the control: callbacks of WebKit hold a weak copy.
    std::shared_ptr<CWebBrowser2*> m_alive;

    friend struct CookieCopy;
};
