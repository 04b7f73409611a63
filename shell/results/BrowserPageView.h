// The models of the browser pages (the Surf the Web page, WWWModel, and the Website page,
// WebsiteModel): what they need of their window (BrowserPageView: the page's browser control and
// the controls around it, which the wx pages implement over CWebBrowser2 and tests record), and
// the part of their logic they share (BrowserPageModel). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CRoomfinchDlg;

namespace rf {

// The controls of a browser page a model enables or disables.
enum class PageButton { Back, Next, Print };

class BrowserPageView {
public:
    virtual ~BrowserPageView() = default;

    // The browser: the address after "about:blank" (the blank step is the control's own), or at
    // once; back and forward through its history; printing (false while nothing is shown).
    virtual void NavigateTwoStep(const std::string& url) = 0;
    virtual void NavigateDirect(const std::string& url) = 0;
    virtual void FocusBrowser() = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual bool Print() = 0;
    // The title of the document shown ("" when it has none).
    virtual std::string DocumentTitle() const = 0;
    // The document body's form inputs as the old browser wrote its outer HTML (upper-case tag,
    // unquoted attributes, the value before the name: <INPUT type=hidden value=X name=Y>), each
    // from its live value; `then` gets false when the document has no body. Never called after
    // the page is gone.
    virtual void GetDocumentHtml(std::function<void(bool ok, const std::string& html)> then) = 0;

    // The address of the document shown ("" when none).
    virtual std::string LocationURL() const { return std::string(); }
    // The outer HTML of the document's body as it stands now; `then` gets false when the document
    // has no body. Never called after the page is gone.
    virtual void GetBodyHtml(std::function<void(bool ok, const std::string& html)> then) {
        if (then) then(false, std::string());
    }

    virtual void EnableButton(PageButton button, bool enable) = 0;
    virtual void SetStatusText(const std::string& text) = 0;

    // The Surf the Web page's address box, lock icon and Favorites popup (items: command id and
    // text, in order).
    virtual void SetAddressText(const std::string& text) { (void)text; }
    virtual void ShowLock(bool shown) { (void)shown; }
    virtual void PopupFavorites(const std::vector<std::pair<int, std::string>>& items) { (void)items; }
    // The Website page's caption line.
    virtual void SetCaptionLine(const std::string& text) { (void)text; }
};

// What the two models share: the main dialog, the window, the click report of every address they
// show, and the buttons and loading line that only pass through to the browser.
class BrowserPageModel {
public:
    explicit BrowserPageModel(CRoomfinchDlg* pMainDlg);
    virtual ~BrowserPageModel() = default;

    // The page's window (set by the page; null: nothing is drawn).
    void SetView(BrowserPageView* view) { m_pView = view; }

    CRoomfinchDlg* m_pMainDlg;
    // Reports an address to the service (by default on a click-report thread with the user's
    // UserID and SessionID); tests record it instead.
    std::function<void(const std::string& address)> m_fnReport;

    // Back and forward as the browser can go (after each commit and each load).
    void OnCommandStateChange(bool canGoBack, bool canGoForward);
    // The loading line's text.
    void OnStatusText(const std::string& text);
    void OnBack();
    void OnNext();
    void OnPrint();

protected:
    void Report(const std::string& address);
    BrowserPageView* m_pView = nullptr;
};

}  // namespace rf
