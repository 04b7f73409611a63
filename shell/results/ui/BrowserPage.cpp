#include "shell/results/ui/BrowserPage.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/webview.h>

#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"

namespace {

// The document body's form inputs, written as the old browser wrote its outer HTML (upper-case
// tag, unquoted attributes, the value before the name), each from its live value; the capture of
// the map site's "__VIEWSTATE" reads that form. "" when the document has no body.
constexpr char kDocumentInputsScript[] = R"(
(function () {
  if (!document.body) return '';
  var out = ['<BODY>'];
  var inputs = document.body.getElementsByTagName('input');
  for (var i = 0; i < inputs.length; i++) {
    var e = inputs[i];
    out.push('<INPUT type=' + (e.type || 'text') + ' value=' + e.value + (e.name ? ' name=' + e.name : '') + '>');
  }
  out.push('</BODY>');
  return out.join('');
})()
)";

// The body's outer HTML as the document holds it now; "" when it has no body.
constexpr char kBodyHtmlScript[] = "document.body ? document.body.outerHTML : ''";

}  // namespace

// The lock icon of a secure page, 16 x 16: a shackle over a golden body.
wxBitmap CBrowserPage::LockBitmap() {
    wxBitmap bmp(16, 16, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.Clear();
        dc.SetPen(wxPen(wxColour(96, 96, 96), 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRoundedRectangle(4, 1, 8, 10, 3);
        dc.SetPen(wxPen(wxColour(128, 96, 0)));
        dc.SetBrush(wxBrush(wxColour(230, 180, 40)));
        dc.DrawRectangle(2, 7, 12, 8);
        dc.SetPen(wxPen(wxColour(96, 64, 0)));
        dc.DrawLine(8, 9, 8, 13);
    }
    return bmp;
}

CBrowserPage::CBrowserPage(wxWindow* parent, int templateId)
    : wxPanel(parent, templateId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL) {
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        if (!m_bLayoutSuppressed) LayoutPage();
    });
}

wxButton* CBrowserPage::Button(int id) const {
    switch (id) {
        case IDC_PRINT: return m_pPrint;
        case IDC_BACK: return m_pBack;
        case IDC_NEXT: return m_pNext;
        default: return nullptr;
    }
}

CBrowserPage::~CBrowserPage() {
    // The browser goes with the page's children, after the model: it tells nothing more.
    if (!m_pBrowser) return;
    m_pBrowser->onNavigateComplete = nullptr;
    m_pBrowser->onDocumentComplete = nullptr;
    m_pBrowser->onTitleChange = nullptr;
    m_pBrowser->onCommandStateChange = nullptr;
    m_pBrowser->onStatusText = nullptr;
}

void CBrowserPage::CreateBrowser(int browserId, rf::BrowserPageModel& model) {
    m_pStatus = new wxStaticText(this, IDC_STATUS, "", wxDefaultPosition, wxDefaultSize,
                                 wxST_NO_AUTORESIZE | wxBORDER_SUNKEN);
    m_pBrowser = new CWebBrowser2(this, browserId);
    m_pBrowser->onCommandStateChange = [&model](bool back, bool forward) { model.OnCommandStateChange(back, forward); };
    m_pBrowser->onStatusText = [&model](const std::string& text) { model.OnStatusText(text); };
}

bool CBrowserPage::OnBrowserButton(int id, rf::BrowserPageModel& model) {
    switch (id) {
        case IDC_PRINT: model.OnPrint(); return true;
        case IDC_BACK: model.OnBack(); return true;
        case IDC_NEXT: model.OnNext(); return true;
        default: return false;
    }
}

void CBrowserPage::NavigateTwoStep(const std::string& url) { m_pBrowser->Navigate(url); }
void CBrowserPage::NavigateDirect(const std::string& url) { m_pBrowser->NavigateDirect(url); }

void CBrowserPage::FocusBrowser() {
    // A page behind another keeps it there (the tab sheet shows the page of the focused window).
    if (m_pBrowser->View() && IsShownOnScreen()) m_pBrowser->View()->SetFocus();
}

void CBrowserPage::GoBack() { m_pBrowser->GoBack(); }
void CBrowserPage::GoForward() { m_pBrowser->GoForward(); }
bool CBrowserPage::Print() { return m_pBrowser->Print(); }
std::string CBrowserPage::DocumentTitle() const { return m_pBrowser->Title(); }

void CBrowserPage::GetDocumentHtml(std::function<void(bool ok, const std::string& html)> then) {
    m_pBrowser->RunScript(kDocumentInputsScript, [then](bool ok, const std::string& html) {
        if (then) then(ok && !html.empty(), html);
    });
}

std::string CBrowserPage::LocationURL() const { return m_pBrowser->LocationURL(); }

void CBrowserPage::GetBodyHtml(std::function<void(bool ok, const std::string& html)> then) {
    m_pBrowser->RunScript(kBodyHtmlScript, [then](bool ok, const std::string& html) {
        if (then) then(ok && !html.empty(), html);
    });
}

void CBrowserPage::EnableButton(rf::PageButton button, bool enable) {
    wxButton* b = button == rf::PageButton::Back ? m_pBack : (button == rf::PageButton::Next ? m_pNext : m_pPrint);
    if (b) b->Enable(enable);
}

void CBrowserPage::SetStatusText(const std::string& text) {
    m_pStatus->SetLabel(rf::FromBytes(text));
    m_pStatus->Update();  // each tick of the loading line shows at once
}
