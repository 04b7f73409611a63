// CBrowserPage: what the Surf the Web page (CWWWTab) and the Website page (CWebsiteTab) share as
// windows: a browser control, Back, Next and Print, and a sunken status line that shows the
// loading line, with the browser view of their models (rf::BrowserPageView) over them.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <string>

#include "shell/results/BrowserPageView.h"

class CWebBrowser2;
class wxBitmap;
class wxButton;
class wxStaticText;

class CBrowserPage : public wxPanel, protected rf::BrowserPageView {
public:
    // Control ids the two templates share.
    enum : int { IDC_STATUS = 1118, IDC_NEXT = 1027, IDC_BACK = 1028, IDC_PRINT = 1030 };

    CBrowserPage(wxWindow* parent, int templateId);
    ~CBrowserPage() override;

    CWebBrowser2* Browser() const { return m_pBrowser; }
    wxStaticText* StatusLine() const { return m_pStatus; }
    // The page's button of that id (Back, Next, Print and the page's own); null for another id.
    virtual wxButton* Button(int id) const;

protected:
    // The lock icon of a secure page, 16 x 16.
    static wxBitmap LockBitmap();
    // Makes the browser (with its control id) and the status line, and lets the browser's events
    // reach the model: each document's commit and load, the title, back and forward, the loading
    // line.
    void CreateBrowser(int browserId, rf::BrowserPageModel& model);
    // Print, Back and Next of the page go to the model's; false for another button.
    static bool OnBrowserButton(int id, rf::BrowserPageModel& model);
    // Places the controls for the page's size (each resize calls it; nothing while the layout is
    // suppressed).
    virtual void LayoutPage() = 0;

    // rf::BrowserPageView
    void NavigateTwoStep(const std::string& url) override;
    void NavigateDirect(const std::string& url) override;
    void FocusBrowser() override;
    void GoBack() override;
    void GoForward() override;
    bool Print() override;
    std::string DocumentTitle() const override;
    void GetDocumentHtml(std::function<void(bool ok, const std::string& html)> then) override;
    std::string LocationURL() const override;
    void GetBodyHtml(std::function<void(bool ok, const std::string& html)> then) override;
    void EnableButton(rf::PageButton button, bool enable) override;
    void SetStatusText(const std::string& text) override;

    wxStaticText* m_pStatus = nullptr;
    wxButton* m_pBack = nullptr;
    wxButton* m_pNext = nullptr;
    wxButton* m_pPrint = nullptr;
    CWebBrowser2* m_pBrowser = nullptr;
    bool m_bLayoutSuppressed = true;  // until the page is initialised
};
