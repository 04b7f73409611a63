/*
 * Puts a window around the model for a hotel's website, with the browser, three buttons and a
 * caption line. The constructor makes the controls, connects the model to this page and publishes
 * it through the main dialog; the destructor takes both links back. Clicks go to the model through
 * OnBrowserButton, and the model sets the caption through SetCaptionLine.
 */
#include "shell/results/ui/WebsiteTab.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <algorithm>

#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"

void CWebsiteTab::Register() {
    CMainFrame::RegisterPage(rf::Page::Website, [](wxWindow* sheet, CRoomfinchDlg& dlg) -> wxWindow* {
        return new CWebsiteTab(sheet, dlg);
    });
}

CWebsiteTab::CWebsiteTab(wxWindow* parent, CRoomfinchDlg& dlg)
    : CBrowserPage(parent, 132), m_dlg(dlg), m_Model(&dlg) {
    CreateBrowser(IDC_BROWSER, m_Model);
    m_pBack = new wxButton(this, IDC_BACK, "&Back");
    m_pNext = new wxButton(this, IDC_NEXT, "&Next");
    m_pPrint = new wxButton(this, IDC_PRINT, "&Print");
    m_pCaption = new wxStaticText(this, IDC_CAPTION, "", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END | wxBORDER_RAISED);

    // Initialisation.
    m_bLayoutSuppressed = false;
    m_pCaption->SetToolTip("This page is where you look at the website of a hotel");
    m_Model.SetView(this);

    Bind(wxEVT_BUTTON, &CWebsiteTab::OnButton, this);
    m_dlg.m_pWebsiteTab = &m_Model;
    // Comes last because the layout measures the buttons and needs every control to exist.
    LayoutPage();
}

CWebsiteTab::~CWebsiteTab() {
    m_Model.SetView(nullptr);
    // Another page's model may have taken this place, so the pointer is cleared only if it is
    // still ours.
    if (m_dlg.m_pWebsiteTab == &m_Model) m_dlg.m_pWebsiteTab = nullptr;
}

// Print, Back and Next at the top left in their own sizes, the caption line beside them to the
// right edge as high as Print, the browser below and the status line at the bottom.
void CWebsiteTab::LayoutPage() {
    using rf::ScaleWidth;
    const wxSize c = GetClientSize();
    const int W = c.GetWidth(), H = c.GetHeight();
    const int S = m_pStatus->GetBestSize().GetHeight();
    // The positions add up the buttons' own widths with 5 units between neighbours. With three
    // buttons 75 wide and units equal to pixels, Back stands at 80, Next at 160 and the caption at
    // 240.
    const wxSize print = m_pPrint->GetBestSize(), back = m_pBack->GetBestSize(), next = m_pNext->GetBestSize();
    const int Pw = print.GetWidth(), Bw = back.GetWidth(), Nw = next.GetWidth(), Ph = print.GetHeight();
    m_pPrint->SetSize(0, 0, Pw, Ph);
    m_pBack->SetSize(Pw + ScaleWidth(5), 0, Bw, back.GetHeight());
    m_pNext->SetSize(Pw + Bw + ScaleWidth(10), 0, Nw, next.GetHeight());
    // The caption line ends at the page's right edge.
    const int captionLeft = Pw + Bw + Nw + ScaleWidth(15);
    m_pCaption->SetSize(captionLeft, 0, std::max(W - captionLeft, 1), Ph);
    m_pBrowser->SetSize(0, Ph, std::max(W, 1), std::max(H - S - Ph, 1));
    m_pStatus->SetSize(0, H - S - 1, std::max(W - 1, 1), S + 2);
    m_pPrint->Refresh();
    m_pCaption->Refresh();
}

void CWebsiteTab::OnButton(wxCommandEvent& e) {
    // A click that OnBrowserButton does not take is passed on to the parent windows.
    if (!OnBrowserButton(e.GetId(), m_Model)) e.Skip();
}

void CWebsiteTab::SetCaptionLine(const std::string& text) { m_pCaption->SetLabel(rf::FromBytes(text)); }
