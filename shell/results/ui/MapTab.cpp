/*
 * Puts a window around a MapModel: the constructor makes the controls, gives the model this page
 * as its view and publishes the model through the main dialog. Button clicks, finished downloads
 * and leaving the page go to the model, and the caption text comes back through SetCaptionLine.
 * The destructor undoes these links before the model, a member of the page, is destroyed.
 */
#include "shell/results/ui/MapTab.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include <algorithm>

#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"

void CMapTab::Register() {
    CMainFrame::RegisterPage(rf::Page::Map, [](wxWindow* sheet, CRoomfinchDlg& dlg) -> wxWindow* {
        return new CMapTab(sheet, dlg);
    });
}

CMapTab::CMapTab(wxWindow* parent, CRoomfinchDlg& dlg) : CBrowserPage(parent, 134), m_dlg(dlg), m_Model(&dlg) {
    using rf::ScaleWidth;
    CreateBrowser(IDC_BROWSER, m_Model);
    // LayoutPage uses these controls without null checks, so they are made before
    // m_bLayoutSuppressed is cleared.
    m_pPrint = rf::NewBitmapButton(this, IDC_PRINT, "Print", wxDefaultPosition, wxSize(ScaleWidth(54), 26));
    m_pBack = rf::NewBitmapButton(this, IDC_BACK, "Back", wxDefaultPosition, wxSize(ScaleWidth(54), 26));
    m_pNext = rf::NewBitmapButton(this, IDC_NEXT, "Next", wxDefaultPosition, wxSize(ScaleWidth(54), 26));
    m_pCaption = new wxStaticText(this, IDC_CAPTION, "", wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END | wxBORDER_RAISED);

    // Initialisation.
    m_bLayoutSuppressed = false;
    m_pCaption->SetToolTip("This page is where you look at a hotel on a map");
    m_Model.SetView(this);
    m_pBrowser->onDownloadComplete = [this] { m_Model.OnDownloadComplete(); };

    Bind(wxEVT_BUTTON, &CMapTab::OnButton, this);
    // Leaving the page reads the map's centre again.
    m_pSheet = parent;
    m_pSheet->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CMapTab::OnSheetPageChanged, this);
    m_dlg.m_pMapTab = &m_Model;
    LayoutPage();
}

CMapTab::~CMapTab() {
    m_pSheet->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CMapTab::OnSheetPageChanged, this);
    // The base class destroys the child windows after m_Model is gone, so a late download must
    // find no hook.
    if (m_pBrowser) m_pBrowser->onDownloadComplete = nullptr;
    m_Model.SetView(nullptr);
    // Cleared only while it still names this model, so the model of another page stays reachable.
    if (m_dlg.m_pMapTab == &m_Model) m_dlg.m_pMapTab = nullptr;
}

void CMapTab::OnSheetPageChanged(wxAuiNotebookEvent& e) {
    e.Skip();
    auto* sheet = dynamic_cast<wxAuiNotebook*>(m_pSheet);
    const bool active = sheet && sheet->GetCurrentPage() == this;
    // Only the step from current to not current counts; a switch between two other pages finds
    // m_bActive false and does nothing.
    if (m_bActive && !active) m_Model.OnKillActive();
    m_bActive = active;
}

// Print, Back and Next at the top left, the caption line beside them to the right edge, the
// browser below and the status line at the bottom; widths across in the dialog font's units.
void CMapTab::LayoutPage() {
    using rf::ScaleWidth;
    const wxSize c = GetClientSize();
    const int W = c.GetWidth(), H = c.GetHeight();
    const int S = m_pStatus->GetBestSize().GetHeight();
    // Sizes stay at 1 or more, because wxWidgets reads -1 as "default" and not as a size.
    auto place = [](wxWindow* w, int x, int y, int width, int height) {
        w->SetSize(x, y, std::max(width, 1), std::max(height, 1));
    };
    place(m_pPrint, 0, 0, ScaleWidth(54), 26);
    place(m_pBack, ScaleWidth(59), 0, ScaleWidth(54), 26);
    place(m_pNext, ScaleWidth(118), 0, ScaleWidth(54), 26);
    const int captionLeft = ScaleWidth(177);
    place(m_pCaption, captionLeft, 0, W - captionLeft, 26);
    // With H = 600 and S = 16 the browser is 556 high and ends at 582, where the status line
    // begins.
    place(m_pBrowser, 0, 26, W, H - S - 2 - 26);
    place(m_pStatus, 0, H - S - 2, W, S + 2);
    m_pPrint->Refresh();
    m_pCaption->Refresh();
}

void CMapTab::OnButton(wxCommandEvent& e) {
    if (!OnBrowserButton(e.GetId(), m_Model)) e.Skip();
}

// The caption as it stands (a hotel name's "&" is no mnemonic).
void CMapTab::SetCaptionLine(const std::string& text) { m_pCaption->SetLabelText(rf::FromBytes(text)); }
