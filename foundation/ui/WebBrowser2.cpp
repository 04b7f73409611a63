#include "foundation/ui/WebBrowser2.h"

#include <webkit2/webkit2.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <ctime>

#include "foundation/ConfFile.h"
#include "foundation/HttpClient.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/UiText.h"
#include "platform/wx/WebScripts.h"

namespace rf {
namespace {

std::shared_ptr<PagePrinter>& Printer() {
    static std::shared_ptr<PagePrinter> printer;  // main thread only
    return printer;
}

std::function<void(const std::string&)>& NewWindowRouter() {
    static std::function<void(const std::string&)> router;
    return router;
}

// The browser's own print dialog.
class DialogPagePrinter final : public PagePrinter {
public:
    void Print(wxWebView& view) override { view.Print(); }
};

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

bool IsBlank(const std::string& url) { return url.empty() || EqualsNoCase(url, "about:blank"); }
bool IsInternal(const std::string& url) { return StartsWithNoCase(url, "roomfinch:"); }
bool IsWeb(const std::string& url) { return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"); }

// The host of an http or https address ("" for others).
std::string HostOf(const std::string& url) {
    if (!IsWeb(url)) return std::string();
    std::size_t start = url.find("//") + 2;
    std::size_t end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (std::size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    if (!host.empty() && host.front() == '[') {
        std::size_t close = host.find(']');
        return close == std::string::npos ? std::string() : host.substr(1, close - 1);
    }
    if (std::size_t colon = host.find(':'); colon != std::string::npos) host.erase(colon);
    return host;
}

std::string WithoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// This WebKit ends the whole program when a page's script opens a window (window.open), while a
// link that opens one is only asked about, as every new window is here. So a page's window.open
// follows a link to the address instead (http, https and "roomfinch:" ones only), and gives the
// page no window back, as a window that was routed elsewhere.
constexpr char kWindowOpenScript[] = R"(
(function () {
  var open = function (url) {
    try {
      var a = document.createElement('a');
      a.href = url === undefined || url === null ? '' : String(url);
      if (!/^(https?|roomfinch):/i.test(a.href)) return null;
      a.target = '_blank';
      a.rel = 'noopener';
      a.style.display = 'none';
      (document.body || document.documentElement).appendChild(a);
      a.click();
      a.remove();
    } catch (e) {}
    return null;
  };
  try {
    Object.defineProperty(window, 'open', {value: open, writable: false, configurable: false});
  } catch (e) {
    window.open = open;
  }
})();
)";

}  // namespace

void RecordingPagePrinter::Print(wxWebView& view) { printed.push_back(ToBytes(view.GetCurrentURL())); }

std::shared_ptr<PagePrinter> SetPagePrinter(std::shared_ptr<PagePrinter> printer) {
    std::shared_ptr<PagePrinter> previous = std::move(Printer());
    Printer() = std::move(printer);
    return previous;
}

void SetNewWindowRouter(std::function<void(const std::string& url)> router) { NewWindowRouter() = std::move(router); }

void ApplyBrowserProxy() {
    WebKitWebContext* context = webkit_web_context_get_default();
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
    const std::string proxy = Settings().Get(kBrowserProxySetting);
    if (proxy.empty()) {
        webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
    } else {
        const std::string url = proxy.find("://") == std::string::npos ? "http://" + proxy : proxy;
        WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(url.c_str(), nullptr);
        webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
        webkit_network_proxy_settings_free(settings);
    }
    // The one certificate the browser accepts without a CA it knows: for the names it holds
    // itself, so the name check still holds for every other host.
    const std::string certFile = Settings().Get(kBrowserCertificateSetting);
    if (certFile.empty()) return;
    GError* error = nullptr;
    GTlsCertificate* cert = g_tls_certificate_new_from_file(certFile.c_str(), &error);
    if (!cert) {
        if (error) g_error_free(error);
        return;
    }
    if (GPtrArray* names = g_tls_certificate_get_dns_names(cert)) {
        for (guint i = 0; i < names->len; ++i) {
            gsize size = 0;
            auto* bytes = static_cast<const char*>(g_bytes_get_data(static_cast<GBytes*>(names->pdata[i]), &size));
            const std::string host(bytes ? bytes : "", bytes ? size : 0);
            if (!host.empty()) webkit_web_context_allow_tls_certificate_for_host(context, cert, host.c_str());
        }
        g_ptr_array_unref(names);
    }
    if (GPtrArray* addresses = g_tls_certificate_get_ip_addresses(cert)) {
        for (guint i = 0; i < addresses->len; ++i) {
            gchar* text = g_inet_address_to_string(static_cast<GInetAddress*>(addresses->pdata[i]));
            if (text) webkit_web_context_allow_tls_certificate_for_host(context, cert, text);
            g_free(text);
        }
        g_ptr_array_unref(addresses);
    }
    g_object_unref(cert);
}

}  // namespace rf

// One copy of cookies into the browser's store before a load; the load starts when the last
// cookie is in (or at once when the control has gone or another load was started meanwhile).
struct CookieCopy {
    std::weak_ptr<CWebBrowser2*> browser;
    unsigned long serial = 0;
    std::string url;
    int remaining = 0;

    static void Added(GObject* manager, GAsyncResult* result, gpointer data) {
        auto* copy = static_cast<std::shared_ptr<CookieCopy>*>(data);
        webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
        if (--(*copy)->remaining == 0) {
            if (auto alive = (*copy)->browser.lock(); alive && (*alive)->m_loadSerial == (*copy)->serial)
                (*alive)->LoadNow((*copy)->url);
        }
        delete copy;
    }
};

CWebBrowser2::CWebBrowser2(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_loadingTimer(this, rf::kLoadingTimerId),
      m_readyTimer(this, rf::kLoadingTimerId + 1),
      m_alive(std::make_shared<CWebBrowser2*>(this)) {
    m_view = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, size);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_view) sizer->Add(m_view, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_TIMER, &CWebBrowser2::OnLoadingTimer, this, rf::kLoadingTimerId);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnReady(); }, rf::kLoadingTimerId + 1);
    if (!m_view) return;
    m_readyTimer.StartOnce(3000);
    m_view->AddUserScript(rf::kWindowOpenScript, wxWEBVIEW_INJECT_AT_DOCUMENT_START);
    m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &CWebBrowser2::OnNavigating, this);
    m_view->Bind(wxEVT_WEBVIEW_NAVIGATED, &CWebBrowser2::OnNavigated, this);
    m_view->Bind(wxEVT_WEBVIEW_LOADED, &CWebBrowser2::OnLoaded, this);
    m_view->Bind(wxEVT_WEBVIEW_ERROR, &CWebBrowser2::OnError, this);
    m_view->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CWebBrowser2::OnNewWindowEvent, this);
    m_view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &CWebBrowser2::OnScriptResult, this);
    m_view->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &CWebBrowser2::OnTitleChanged, this);
}

CWebBrowser2::~CWebBrowser2() {
    m_loadingTimer.Stop();
    m_readyTimer.Stop();
    m_alive.reset();
    m_scripts.clear();
    if (!m_view) return;
    m_view->Unbind(wxEVT_WEBVIEW_NAVIGATING, &CWebBrowser2::OnNavigating, this);
    m_view->Unbind(wxEVT_WEBVIEW_NAVIGATED, &CWebBrowser2::OnNavigated, this);
    m_view->Unbind(wxEVT_WEBVIEW_LOADED, &CWebBrowser2::OnLoaded, this);
    m_view->Unbind(wxEVT_WEBVIEW_ERROR, &CWebBrowser2::OnError, this);
    m_view->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &CWebBrowser2::OnNewWindowEvent, this);
    m_view->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, &CWebBrowser2::OnScriptResult, this);
    m_view->Unbind(wxEVT_WEBVIEW_TITLE_CHANGED, &CWebBrowser2::OnTitleChanged, this);
    // A script still under way keeps the view (hidden) until WebKit has answered it.
    GetSizer()->Detach(m_view);
    rf::ReleaseWebView(m_view);
    m_view = nullptr;
}

// ---- navigation ----

void CWebBrowser2::Navigate(const std::string& url) {
    if (url.empty() || !m_view) return;
    m_pending = url;
    m_pendingTwoStep = true;
    ++m_loadSerial;  // a cookie copy under way loads nothing now
    if (m_ready) StartBlank();
}

void CWebBrowser2::NavigateDirect(const std::string& url) {
    if (url.empty() || !m_view) return;
    m_pending = url;
    m_pendingTwoStep = false;
    ++m_loadSerial;
    if (m_ready) LoadPending();
}

void CWebBrowser2::OnReady() {
    if (m_ready) return;
    m_ready = true;
    m_readyTimer.Stop();
    if (m_pending.empty()) return;
    if (m_pendingTwoStep)
        StartBlank();
    else
        LoadPending();
}

void CWebBrowser2::StartBlank() {
    m_phase = Phase::Blank;
    m_view->LoadURL(wxWebViewDefaultURLStr);
    // Only a browser the user sees takes the focus: a tab sheet shows the page of the window that
    // has it, so a page loading behind another would come to the front.
    if (IsShownOnScreen()) m_view->SetFocus();
}

void CWebBrowser2::LoadPending() {
    std::string url;
    url.swap(m_pending);
    m_phase = url.empty() ? Phase::Idle : Phase::Committing;
    if (!url.empty()) LoadWithCookies(url);
}

void CWebBrowser2::LoadWithCookies(const std::string& url) {
    const unsigned long serial = ++m_loadSerial;
    const std::string host = rf::HostOf(url);
    const long long now = static_cast<long long>(std::time(nullptr));
    std::vector<rf::HttpCookie> cookies;
    if (!host.empty()) {
        cookies = rf::HttpCookiesForHost(host, now);
    } else if (rf::StartsWithNoCase(url, "file:")) {
        // A page of our own (a site's booking form written to a file) goes on to the site it
        // posts to: every site's cookies go with it, as they would from one shared store.
        for (rf::HttpCookie& c : rf::HttpCookies())
            if (c.expires == 0 || c.expires > now) cookies.push_back(std::move(c));
    }
    if (cookies.empty()) {
        LoadNow(url);
        return;
    }
    WebKitWebView* native = static_cast<WebKitWebView*>(m_view->GetNativeBackend());
    WebKitCookieManager* manager = webkit_web_context_get_cookie_manager(webkit_web_view_get_context(native));
    auto copy = std::make_shared<CookieCopy>();
    copy->browser = m_alive;
    copy->serial = serial;
    copy->url = url;
    copy->remaining = static_cast<int>(cookies.size());
    for (const rf::HttpCookie& c : cookies) {
        std::string domain = c.domain;
        while (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
        // A leading dot makes it a domain cookie in the browser's store; without, it is the host's.
        if (c.includeSubdomains || (!c.domain.empty() && c.domain.front() == '.')) domain.insert(0, ".");
        SoupCookie* cookie = soup_cookie_new(c.name.c_str(), c.value.c_str(), domain.c_str(),
                                             c.path.empty() ? "/" : c.path.c_str(), -1);
        if (c.expires > 0) {
            SoupDate* date = soup_date_new_from_time_t(static_cast<time_t>(c.expires));
            soup_cookie_set_expires(cookie, date);
            soup_date_free(date);
        }
        soup_cookie_set_secure(cookie, c.secure);
        soup_cookie_set_http_only(cookie, c.httpOnly);
        webkit_cookie_manager_add_cookie(manager, cookie, nullptr, &CookieCopy::Added,
                                         new std::shared_ptr<CookieCopy>(copy));
        soup_cookie_free(cookie);
    }
}

void CWebBrowser2::LoadNow(const std::string& url) {
    if (m_view) m_view->LoadURL(rf::FromBytes(url));
}

// The blank pages of the history (the view's own first page and each blank step) are passed over:
// back and forward go to the nearest page of a site.
void* CWebBrowser2::NearestHistoryPage(int direction) const {
    if (!m_view) return nullptr;
    WebKitBackForwardList* list =
        webkit_web_view_get_back_forward_list(static_cast<WebKitWebView*>(m_view->GetNativeBackend()));
    for (int n = direction;; n += direction) {
        WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, n);
        if (!item) return nullptr;
        const char* uri = webkit_back_forward_list_item_get_uri(item);
        if (!rf::IsBlank(uri ? uri : "")) return item;
    }
}

void CWebBrowser2::GoToHistoryPage(int direction) {
    if (auto* item = static_cast<WebKitBackForwardListItem*>(NearestHistoryPage(direction)))
        webkit_web_view_go_to_back_forward_list_item(static_cast<WebKitWebView*>(m_view->GetNativeBackend()), item);
}

void CWebBrowser2::GoBack() { GoToHistoryPage(-1); }
void CWebBrowser2::GoForward() { GoToHistoryPage(1); }

void CWebBrowser2::Reload() {
    if (m_view) m_view->Reload();
}

bool CWebBrowser2::CanGoBack() const { return NearestHistoryPage(-1) != nullptr; }
bool CWebBrowser2::CanGoForward() const { return NearestHistoryPage(1) != nullptr; }
bool CWebBrowser2::IsBusy() const { return m_view && m_view->IsBusy(); }
std::string CWebBrowser2::LocationURL() const { return m_view ? rf::ToBytes(m_view->GetCurrentURL()) : std::string(); }
std::string CWebBrowser2::Title() const { return m_view ? rf::ToBytes(m_view->GetCurrentTitle()) : std::string(); }

bool CWebBrowser2::Print() {
    if (!m_view || rf::IsBlank(LocationURL())) return false;
    if (std::shared_ptr<rf::PagePrinter> printer = rf::Printer()) {
        printer->Print(*m_view);
    } else {
        rf::DialogPagePrinter dialog;
        dialog.Print(*m_view);
    }
    return true;
}

// ---- scripts ----

void CWebBrowser2::RunScript(const std::string& script, ScriptResult then) {
    if (!m_view) {
        if (then) CallAfter([then] { then(false, std::string()); });
        return;
    }
    const std::uintptr_t serial = ++m_scriptSerial;
    m_scripts[serial] = std::move(then);
    rf::RunWebScript(m_view, rf::FromBytes(script), reinterpret_cast<void*>(serial));
}

void CWebBrowser2::OnScriptResult(wxWebViewEvent& e) {
    e.Skip();
    auto it = m_scripts.find(reinterpret_cast<std::uintptr_t>(e.GetClientData()));
    if (it == m_scripts.end()) return;
    ScriptResult then = std::move(it->second);
    m_scripts.erase(it);
    if (then) then(!e.IsError(), rf::ToBytes(e.GetString()));
}

// ---- the view's events ----

bool CWebBrowser2::IsSameDocument(const std::string& url) const {
    return url.find('#') != std::string::npos && rf::WithoutFragment(url) == rf::WithoutFragment(LocationURL());
}

void CWebBrowser2::OnNavigating(wxWebViewEvent& e) {
    const std::string url = rf::ToBytes(e.GetURL());
    if (!m_ready || rf::IsBlank(url)) return;  // the view's first page, the blank step
    if (rf::IsInternal(url)) {
        e.Veto();
        Route(url, false);
        return;
    }
    if (onBeforeNavigate && onBeforeNavigate(url)) {
        e.Veto();
        if (m_phase == Phase::Committing && e.GetTarget().empty()) m_phase = Phase::Idle;
        return;
    }
    // A frame of the page, or a jump inside the document, is no download of a page of its own.
    if (e.GetTarget().empty() && !IsSameDocument(url)) BeginLoading();
}

void CWebBrowser2::OnNavigated(wxWebViewEvent& e) {
    const std::string url = rf::ToBytes(e.GetURL());
    if (!m_ready || m_phase == Phase::Blank || rf::IsBlank(url)) return;
    m_phase = Phase::Idle;
    if (!IsLoading()) BeginLoading();
    if (onNavigateComplete) onNavigateComplete(url);
    CommandState();
}

void CWebBrowser2::OnLoaded(wxWebViewEvent& e) {
    const std::string url = rf::ToBytes(e.GetURL());
    // Not from inside the view's own event: a load started there loses its events.
    if (!m_ready) {
        CallAfter([this] { OnReady(); });
        return;
    }
    if (m_phase == Phase::Blank) {
        if (rf::IsBlank(url)) CallAfter([this] { LoadPending(); });
        return;
    }
    // The end of the blank step or of an earlier load, seen under the new address.
    if (m_phase == Phase::Committing || rf::IsBlank(url)) return;
    CompleteLoading();
    if (onDocumentComplete) onDocumentComplete(url);
    CommandState();
}

void CWebBrowser2::OnError(wxWebViewEvent&) {
    if (!m_ready) {
        CallAfter([this] { OnReady(); });
        return;
    }
    CompleteLoading();
}

void CWebBrowser2::OnTitleChanged(wxWebViewEvent& e) {
    if (m_ready && m_phase != Phase::Blank && onTitleChange) onTitleChange(rf::ToBytes(e.GetString()));
}

void CWebBrowser2::OnNewWindowEvent(wxWebViewEvent& e) { Route(rf::ToBytes(e.GetURL()), true); }

void CWebBrowser2::Route(const std::string& url, bool newWindow) {
    // After the view's event has returned: the handler may open windows or change pages.
    CallAfter([this, url, newWindow] {
        if (rf::IsInternal(url)) {
            if (onInternalLink) onInternalLink(url);
            return;
        }
        if (!newWindow || !rf::IsWeb(url)) return;  // javascript:, file: and the like: dropped
        if (onNewWindow)
            onNewWindow(url);
        else if (rf::NewWindowRouter())
            rf::NewWindowRouter()(url);
        else
            Navigate(url);
    });
}

void CWebBrowser2::CommandState() {
    if (onCommandStateChange) onCommandStateChange(CanGoBack(), CanGoForward());
}

// ---- the loading line ----

void CWebBrowser2::BeginLoading() {
    m_dots = 0;
    Status(rf::kLoadingText);
    m_loadingTimer.Start(rf::kLoadingPeriodMs);
    if (onDownloadBegin) onDownloadBegin();
}

void CWebBrowser2::OnLoadingTimer(wxTimerEvent&) {
    m_dots = m_dots >= rf::kLoadingMaxDots ? m_dotsWrap : m_dots + 1;
    Status(rf::kLoadingText + std::string(static_cast<std::size_t>(m_dots), '.'));
    if (onLoadingTick) onLoadingTick(m_dots);
}

void CWebBrowser2::CompleteLoading() {
    if (m_loadingTimer.IsRunning()) {
        m_loadingTimer.Stop();
        Status(rf::kLoadingDoneText);
    }
    if (onDownloadComplete) onDownloadComplete();
}

void CWebBrowser2::Status(const std::string& text) {
    if (onStatusText) onStatusText(text);
}
