#include "shell/results/ui/WWWTab.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/settings.h>

#include <algorithm>

#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/CustomEdit.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"
#include "platform/wx/WxMessages.h"
#include "shell/RoomfinchDlg.h"
#include "shell/RoomfinchDlgShell.h"
#include "shell/ui/MainFrame.h"

namespace {

// The bytes of an address the user typed; false, after telling the user, when it holds a character
// that cannot be sent.
bool AddressBytes(CRoomfinchDlg& dlg, const wxString& text, std::string& out) {
    if (rf::ToBytesExact(text, out)) return true;
    if (dlg.View())
        dlg.View()->ShowMessage(
            "The address holds a character that cannot be sent. Please use only the letters, digits and signs of "
            "Western European languages.",
            std::string(), rf::MessageButtons::Ok, rf::MessageIcon::Warning);
    return false;
}

}  // namespace

void CWWWTab::Register() {
    CMainFrame::RegisterPage(rf::Page::WWW, [](wxWindow* sheet, CRoomfinchDlg& dlg) -> wxWindow* {
        return new CWWWTab(sheet, dlg);
    });
    // GO of the main window (Enter in its address box runs it too).
    CMainFrame::SetCommandHandler(rf::IDC_GO, [](CRoomfinchDlg& dlg) {
        CMainFrame* frame = CMainFrame::Of(dlg);
        std::string address;
        if (frame && frame->AddressBox() && AddressBytes(dlg, frame->AddressBox()->GetValue(), address))
            dlg.OnGo(address);
    });
}

CWWWTab::CWWWTab(wxWindow* parent, CRoomfinchDlg& dlg) : CBrowserPage(parent, 138), m_dlg(dlg), m_Model(&dlg) {
    using rf::ScaleWidth;
    CreateBrowser(IDC_BROWSER, m_Model);
    m_pLock = new wxStaticBitmap(this, IDC_LOCK, wxNullBitmap, wxDefaultPosition, wxSize(16, 16));
    m_pPrint = rf::NewBitmapButton(this, IDC_PRINT, "PRINT", wxDefaultPosition, wxSize(ScaleWidth(53), 26));
    m_pFavorites = rf::NewBitmapButton(this, IDC_FAVORITES, "FAVORITES", wxDefaultPosition, wxSize(ScaleWidth(81), 26));
    m_pBack = rf::NewBitmapButton(this, IDC_BACK, "BACK", wxDefaultPosition, wxSize(ScaleWidth(54), 26));
    m_pNext = rf::NewBitmapButton(this, IDC_NEXT, "FORWARD", wxDefaultPosition, wxSize(ScaleWidth(54), 26));
    m_pAddress = new CCustomEdit(this, IDC_ADDRESS);
    m_pGo = rf::NewBitmapButton(this, IDC_GO, "GO", wxDefaultPosition, wxSize(ScaleWidth(26), 26));

    // Initialisation.
    m_bLayoutSuppressed = false;
    m_pGo->SetToolTip("Press Go to visit the specified website");
    m_pAddress->SetToolTip("Enter the website you wish to visit here");
    m_pFavorites->SetToolTip("Press Location to see a list of preset locations to visit");
    m_pNext->SetToolTip("Press Forward to go forward a page");
    m_pBack->SetToolTip("Press Back to go back a page");
    m_pAddress->m_nNotifyMessage = static_cast<int>(rf::WM_EDIT_ENTER);
    m_pLock->Hide();
    m_Model.SetView(this);
    m_Model.OnInitDialog();

    m_pBrowser->onNavigateComplete = [this](const std::string& url) { m_Model.OnNavigateComplete2(url); };
    m_pBrowser->onDocumentComplete = [this](const std::string& url) { m_Model.OnDocumentComplete(url); };
    m_pBrowser->onTitleChange = [this](const std::string& title) { m_Model.OnTitleChange(title); };
    // The program's other browsers send the new windows they are asked for here.
    rf::SetNewWindowRouter([&dlg](const std::string& url) { dlg.ShowInSurfTab(url); });

    Bind(wxEVT_BUTTON, &CWWWTab::OnButton, this);
    Bind(RF_EVT_MESSAGE, &CWWWTab::OnEditEnter, this);
    Bind(wxEVT_MENU, &CWWWTab::OnFavoriteItem, this, rf::ID_FAVORITES_FIRST,
         rf::ID_FAVORITES_FIRST + rf::MAX_DYNAMIC_MENU_ENTRIES - 1);
    m_dlg.m_pWWWTab = &m_Model;
    LayoutPage();
}

CWWWTab::~CWWWTab() {
    rf::SetNewWindowRouter(nullptr);
    m_Model.SetView(nullptr);
    if (m_dlg.m_pWWWTab == &m_Model) m_dlg.m_pWWWTab = nullptr;
}

wxButton* CWWWTab::Button(int id) const {
    if (id == IDC_FAVORITES) return m_pFavorites;
    if (id == IDC_GO) return m_pGo;
    return CBrowserPage::Button(id);
}

// ---- layout ----

// The top row: Favorites, the address box, GO, BACK, NEXT and PRINT, the right-hand ones placed
// from the right edge; the browser below it, and the status line with the lock icon at the bottom.
// Widths across are in the units of the 8-point dialog font; the row is as high as its tallest
// control (GTK's address box is taller than the template's).
void CWWWTab::LayoutPage() {
    using rf::ScaleWidth;
    const wxSize c = GetClientSize();
    const int W = c.GetWidth(), H = c.GetHeight();
    const int S = m_pStatus->GetBestSize().GetHeight();
    const int editHeight = std::max(21, m_pAddress->GetBestSize().GetHeight());
    const int rowTop = 10, rowHeight = std::max(26, editHeight);
    const int buttonTop = rowTop + (rowHeight - 26) / 2;
    auto place = [](wxWindow* w, int x, int y, int width, int height) {
        w->SetSize(x, y, std::max(width, 1), std::max(height, 1));
    };
    const int browserTop = rowTop + rowHeight + 9;
    place(m_pBrowser, 0, browserTop, W, H - S - browserTop);
    place(m_pFavorites, ScaleWidth(5), buttonTop, ScaleWidth(81), 26);
    const int addressLeft = ScaleWidth(91);
    place(m_pAddress, addressLeft, rowTop + (rowHeight - editHeight) / 2, W - ScaleWidth(213) - addressLeft,
          editHeight);
    place(m_pGo, W - ScaleWidth(207), buttonTop, ScaleWidth(26), 26);
    place(m_pBack, W - ScaleWidth(176), buttonTop, ScaleWidth(54), 26);
    place(m_pNext, W - ScaleWidth(117), buttonTop, ScaleWidth(54), 26);
    place(m_pPrint, W - ScaleWidth(58), buttonTop, ScaleWidth(53), 26);
    place(m_pStatus, 0, H - S - 1, W - 17, S + 2);
    // The lock icon stands centred on the status line, at the right edge.
    m_pLock->SetSize(W - 16, H - S / 2 - 8, 16, 16);
    for (wxWindow* w : {static_cast<wxWindow*>(m_pAddress), static_cast<wxWindow*>(m_pGo),
                        static_cast<wxWindow*>(m_pBack), static_cast<wxWindow*>(m_pNext),
                        static_cast<wxWindow*>(m_pPrint)})
        w->Refresh();
}

// ---- buttons, keys and the Favorites popup ----

void CWWWTab::Go() {
    std::string address;
    if (AddressBytes(m_dlg, m_pAddress->GetValue(), address)) m_Model.OnGo(address);
}

void CWWWTab::OnButton(wxCommandEvent& e) {
    switch (e.GetId()) {
        case IDC_GO: Go(); break;
        case IDC_NEXT: m_Model.OnNext(); break;
        case IDC_BACK: m_Model.OnBack(); break;
        case IDC_FAVORITES: m_Model.OnFavorites(); break;
        case IDC_PRINT: m_Model.OnPrint(); break;
        default: e.Skip(); break;
    }
}

void CWWWTab::OnEditEnter(RfMessageEvent& e) {
    if (e.Msg().id == rf::WM_EDIT_ENTER && e.GetEventObject() == m_pAddress)
        Go();
    else
        e.Skip();
}

void CWWWTab::OnFavoriteItem(wxCommandEvent& e) { m_Model.OnFavoriteItem(e.GetId()); }

void CWWWTab::PopupFavorites(const std::vector<std::pair<int, std::string>>& items) {
    wxMenu menu;
    for (const auto& [id, name] : items) menu.Append(id, rf::FromBytes(name));
    // Its top left corner at the button's bottom right corner, less 2 pixels each way.
    const wxRect r = m_pFavorites->GetRect();
    PopupMenu(&menu, wxPoint(r.GetRight() + 1 - 2, r.GetBottom() + 1 - 2));
}

void CWWWTab::SetAddressText(const std::string& text) { m_pAddress->ChangeValue(rf::FromBytes(text)); }

void CWWWTab::ShowLock(bool shown) {
    if (shown && !m_pLock->GetBitmap().IsOk()) m_pLock->SetBitmap(LockBitmap());
    m_pLock->Show(shown);
}
