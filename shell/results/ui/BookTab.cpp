/*
 * Builds the booking page's controls over a BookModel, passes clicks and browser events to that
 * model, and draws what the model asks for through the view interface. The constructor creates the
 * controls first, then attaches the view and the callbacks, and finally publishes the model to the
 * main dialog. The destructor undoes these links while the child windows still exist. Layout
 * depends on a room list height measured once during construction.
 */
#include "shell/results/ui/BookTab.h"

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/UiScale.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"
#include "results/ui/CustomListCtrl.h"
#include "results/ui/CustomListStyle.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/MainFrame.h"

namespace {
// Rows the room list shows without scrolling.
constexpr int kRoomRowsShown = 5;
}  // namespace

// The new page has the tab sheet as its parent, which therefore destroys it.
void CBookTab::Register() {
    CMainFrame::RegisterPage(rf::Page::Book, [](wxWindow* sheet, CRoomfinchDlg& dlg) -> wxWindow* {
        return new CBookTab(sheet, dlg);
    });
}

// Layout stays suppressed until the controls exist, because a size event arriving earlier would
// lead LayoutPage to null pointers.
CBookTab::CBookTab(wxWindow* parent, CRoomfinchDlg& dlg) : CBrowserPage(parent, 136), m_dlg(dlg), m_Model(&dlg) {
    using rf::ScaleWidth;
    m_pInstruction = new wxStaticText(this, IDC_INSTRUCTION,
                                      "Select a room to book from the list below.  The cheapest rate is highlighted.  "
                                      "The booking page appears below.");
    // Comes before the list control, which is built over the model's m_Rooms, and before the
    // column tips are read.
    m_Model.OnInitDialog();
    m_pRooms = new CCustomListCtrl(this, IDC_ROOMS, &m_Model.m_Rooms);
    m_pRooms->m_pOwner = this;
    for (const auto& [column, tip] : m_Model.m_ColumnTips) m_pRooms->AddColumnTip(column, tip.c_str());
    // Creates m_pBrowser and m_pStatus and connects the back and forward states and the status
    // text; the page's other browser events are connected below.
    CreateBrowser(IDC_BROWSER, m_Model);
    m_pPrint = rf::NewBitmapButton(this, IDC_PRINT, "Print", wxDefaultPosition, wxSize(ScaleWidth(54), 26));
    m_pBack = rf::NewBitmapButton(this, IDC_BACK, "Back", wxDefaultPosition, wxSize(ScaleWidth(54), 26));
    m_pNext = rf::NewBitmapButton(this, IDC_NEXT, "Forward", wxDefaultPosition, wxSize(ScaleWidth(54), 26));
    m_pAddress = new wxStaticText(this, IDC_ADDRESS, "", wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END | wxBORDER_SUNKEN);
    m_pLock = new wxStaticBitmap(this, IDC_LOCK, wxNullBitmap, wxDefaultPosition, wxSize(16, 16));

    // Initialisation.
    m_bLayoutSuppressed = false;
    m_pAddress->SetToolTip("This page is where you book the hotel room through a travel site");
    m_pLock->Hide();
    m_pRooms->SyncWithModel();
    // The heading, five rows and 4 pixels more: a heading of 20 and rows of 18 give 20 + 90 + 4 =
    // 114.
    m_nRoomsHeight = m_pRooms->GetColLabelSize() + kRoomRowsShown * m_pRooms->GetDefaultRowSize() + 4;
    // Attached only now, since the model's calls through the view land on the controls made above.
    m_Model.SetView(this);
    m_pBrowser->SetLoadingDotsWrap(1);
    m_pBrowser->onDocumentComplete = [this](const std::string& url) { m_Model.OnDocumentComplete(url); };
    m_pBrowser->onDownloadComplete = [this] { m_Model.OnDownloadComplete(); };
    m_pBrowser->onLoadingTick = [this](int dots) { m_Model.OnLoadingTick(dots); };

    Bind(wxEVT_BUTTON, &CBookTab::OnButton, this);
    Bind(wxEVT_MENU, &CBookTab::OnBookCell, this, rf::ID_CELL_BOOK);
    m_pRooms->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CBookTab::OnRoomClick, this);
    m_dlg.m_pBookTab = &m_Model;
    // Lifting the suppression places nothing by itself, so the first layout is asked for here.
    LayoutPage();
}

// m_Model is destroyed before the base class and the child windows, so nothing may call into it
// afterwards. The two callbacks cleared here are those the base destructor leaves alone; it clears
// the others.
CBookTab::~CBookTab() {
    if (m_pBrowser) {
        m_pBrowser->onDownloadComplete = nullptr;
        m_pBrowser->onLoadingTick = nullptr;
    }
    // Detached before the rooms are cleared, so that clearing them cannot reach the page through
    // the view.
    m_Model.SetView(nullptr);
    m_Model.ClearRooms();
    // The pointer is reset only while it is still this page's, so a newer page's model stays
    // reachable.
    if (m_dlg.m_pBookTab == &m_Model) m_dlg.m_pBookTab = nullptr;
}

// The instruction line at the top, the room list below it, the button row with the address line,
// the browser, and the status line with the lock icon at its right end; widths across in the
// dialog font's units.
void CBookTab::LayoutPage() {
    using rf::ScaleWidth;
    const wxSize c = GetClientSize();
    const int W = c.GetWidth(), H = c.GetHeight();
    const int S = m_pStatus->GetBestSize().GetHeight();
    auto place = [](wxWindow* w, int x, int y, int width, int height) {
        // At least 1 each way, because wxWidgets reads a size of -1 as "default" and a small
        // window can make these differences negative.
        w->SetSize(x, y, std::max(width, 1), std::max(height, 1));
    };
    const int left = ScaleWidth(20);
    const wxSize text = m_pInstruction->GetBestSize();
    place(m_pInstruction, left, 5, std::min(text.GetWidth(), std::max(W - left, 1)), text.GetHeight());
    // The rows stack downwards: a text height of 15 puts the list at 30, and a list height of 114
    // puts the buttons at 159 and the browser at 185.
    const int listTop = 5 + text.GetHeight() + 10;
    place(m_pRooms, left, listTop, W - 2 * left, m_nRoomsHeight);
    const int rowTop = listTop + m_nRoomsHeight + 15;
    place(m_pPrint, 0, rowTop, ScaleWidth(54), 26);
    place(m_pBack, ScaleWidth(59), rowTop, ScaleWidth(54), 26);
    place(m_pNext, ScaleWidth(118), rowTop, ScaleWidth(54), 26);
    const int addressLeft = ScaleWidth(176);
    place(m_pAddress, addressLeft, rowTop, W - addressLeft, 26);
    const int browserTop = rowTop + 26;
    // The browser takes what is left above the status line: with H = 600, S = 16 and a top of 185
    // it is 397 high and ends at 582, where the status line starts.
    place(m_pBrowser, 0, browserTop, W, H - S - 2 - browserTop);
    place(m_pStatus, 0, H - S - 2, W - 17, S + 2);
    // The status line stops one pixel short of the icon. With the same numbers the icon's top is
    // 583, centred in the line from 582 to 600.
    m_pLock->SetSize(W - 16, H - S / 2 - 9, 16, 16);
    m_pPrint->Refresh();
    m_pAddress->Refresh();
    m_pLock->Refresh();
}

void CBookTab::OnButton(wxCommandEvent& e) {
    // Buttons other than Print, Back and Forward are passed on to further handlers.
    if (!OnBrowserButton(e.GetId(), m_Model)) e.Skip();
}

void CBookTab::OnBookCell(wxCommandEvent&) { m_Model.BookSelectedRoom(); }

void CBookTab::OnRoomClick(wxGridEvent& e) {
    // Lets the grid carry on with its own handling of the click.
    e.Skip();
    m_Model.OnRoomListClick(m_pRooms->CancelCellPress());
}

// The address as it stands ("&" is no mnemonic here).
void CBookTab::SetAddressText(const std::string& text) { m_pAddress->SetLabelText(rf::FromBytes(text)); }

void CBookTab::ShowLock(bool shown) {
    // The icon is drawn when first needed and then kept for later secure pages.
    if (shown && !m_pLock->GetBitmap().IsOk()) m_pLock->SetBitmap(LockBitmap());
    m_pLock->Show(shown);
}
