/*
 * Gives CRoomfinchDlg its visible window: a frame with the menu bar, the client panel, the tab
 * sheet and a status text painted by hand. Menu choices and button clicks pass through OnMenu to
 * MainCommands, posted messages and timer ticks go to the dialog, and the dialog calls back
 * through its view to add pages and show windows. PrepareControls belongs before EndInitializing;
 * until then LayoutControls only repaints the status strip. Pages come from registered factories
 * and are kept in m_pages. EndDialog sets m_nResult, after which a close just destroys the frame.
 */
#include "shell/ui/MainFrame.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

#include <wx/iconbndl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <chrono>

#include "batch/ui/BatchDialogWindows.h"
#include "batch/ui/SearchAutomationDlg.h"
#include "foundation/ui/CustomEdit.h"
#include "foundation/ui/PropertySheetCustom.h"
#include "foundation/ui/UiText.h"
#include "foundation/ui/WebBrowser2.h"
#include "shell/results/HotelRatesModel.h"
#include "search/SiteSearch.h"
#include "shell/search/ui/SearchProgressDlg.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "shell/ui/BannerHooks.h"
#include "shell/ui/ServiceMessageDlg.h"
#include "shell/ui/SmallDlgs.h"

using namespace rf;

namespace {

// Sizes are raised to at least 1: a computed width of -1 would mean "default" to wx and not a
// size, so it becomes 1.
wxRect ToWx(const LayoutRect& r) { return wxRect(r.x, r.y, std::max(r.width, 1), std::max(r.height, 1)); }

void Place(wxWindow* w, const LayoutRect& r) {
    if (w) w->SetSize(ToWx(r));
}

// A static inside the function is built on first use, so RegisterPage works even when called while
// other files' static objects are being set up. TheLoginRunner does the same.
std::map<Page, PageFactory>& Factories() {
    static std::map<Page, PageFactory> factories;
    return factories;
}

CMainFrame::LoginRunner& TheLoginRunner() {
    static CMainFrame::LoginRunner runner;
    return runner;
}

}  // namespace

// A second registration for a page replaces the first, but a page already made keeps its window.
void CMainFrame::RegisterPage(Page page, PageFactory factory) { Factories()[page] = std::move(factory); }
void CMainFrame::SetLoginRunner(LoginRunner runner) { TheLoginRunner() = std::move(runner); }

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, "Roomfinch Pro", wxDefaultPosition, wxSize(1000, 750)), m_sink(this) {
    // The dialog is made before the panel, because CreateClientPanel hands a reference to it to
    // the banner's hooks.
    m_dlg = std::make_unique<CRoomfinchDlg>(this);
    m_timers.SetHandler([this](int id) { OnTimer(id); });
    SetMinSize(wxSize(MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT));
    // The big and small icons of the window.
    wxIconBundle icons;
    for (int size : {16, 32, 48}) {
        wxIcon icon;
        icon.CopyFromBitmap(ProgramIconBitmap(size));
        icons.AddIcon(icon);
    }
    SetIcons(icons);
    BuildMenuBar();
    CreateClientPanel();
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    // The buttons share the menu's handler since their ids are command ids. Button events also
    // climb here from the windows inside the frame, and IsOwnCommandEvent sorts those out.
    Bind(wxEVT_BUTTON, &CMainFrame::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateMenu, this);
    Bind(RF_EVT_MESSAGE, &CMainFrame::OnMessage, this);
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
        RefreshMenuState();
        e.Skip();
    });
    // Greying by role and state; the side-by-side list's rows count once its page exists.
    SetMenuStateSource([this] { return m_dlg->MenuStateNow(); });
    // The main dialog's own commands and messages (Exit among them).
    RegisterMainDialogHandlers();
}

// Messages are cut off first, then the windows that draw the dialog's models are dismissed. The
// dialog itself is destroyed after this body, as a member, and with its view cleared it cannot
// call into a frame that is going away.
CMainFrame::~CMainFrame() {
    m_sink.Unregister();
    CloseProgressDialog();  // it draws the dialog's model, which goes with the dialog
    CloseAutomationWindow();
    m_dlg->SetView(nullptr);
}

// Builds the bar from a flat list of lines, with target naming the menu being filled. For Popup,
// Item, SubmenuBegin, Item, SubmenuEnd, Item, the first and last items land in the popup and the
// middle one in the submenu. The list must open with a Popup, since target is null before it, and
// submenus do not nest.
void CMainFrame::BuildMenuBar() {
    auto* bar = new wxMenuBar;
    wxMenu* popup = nullptr;
    wxString popupTitle;
    wxMenu* target = nullptr;  // the popup, or the submenu being filled
    wxString submenuTitle;
    wxMenu* submenu = nullptr;
    auto flush = [&] {
        if (popup) bar->Append(popup, popupTitle);
    };
    for (const MenuLine& l : MainMenuLines()) {
        switch (l.kind) {
            case MenuLine::Popup:
                // A popup joins the bar only when the next one begins; the flush after the loop
                // adds the last.
                flush();
                popup = new wxMenu;
                popupTitle = wxString::FromUTF8(l.text);
                target = popup;
                // The match is on the exact text, ampersand included. If the caption changes here
                // or in the menu lines alone, FillFavoritesMenu finds no menu and does nothing.
                if (popupTitle == "F&avorites") m_favoritesMenu = popup;
                break;
            case MenuLine::Item:
                target->Append(ToWxId(l.id), wxString::FromUTF8(l.text));
                break;
            case MenuLine::Separator:
                target->AppendSeparator();
                break;
            case MenuLine::SubmenuBegin:
                submenu = new wxMenu;
                submenuTitle = wxString::FromUTF8(l.text);
                target = submenu;
                break;
            case MenuLine::SubmenuEnd:
                popup->AppendSubMenu(submenu, submenuTitle);
                // The submenu is taken as the Currency menu whatever its title, so a second
                // submenu in the list would take its place.
                m_currencyMenu = submenu;
                target = popup;
                break;
        }
    }
    flush();
    SetMenuBar(bar);
}

void CMainFrame::CreateClientPanel() {
    m_panel = wxXmlResource::Get()->LoadPanel(this, "IDD_ROOMFINCH_DIALOG");
    if (!m_panel) m_panel = new wxPanel(this, 102);  // resources missing: an empty client area
    m_panel->Bind(wxEVT_PAINT, &CMainFrame::OnPaintPanel, this);
    // The address box tells its parent, the panel, about Enter (WM_EDIT_ENTER).
    m_panel->Bind(RF_EVT_MESSAGE, &CMainFrame::OnMessage, this);
    m_panel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    // The banner browser goes where its placeholder is (XRC names a placeholder "<name>_container").
    if (wxWindow* ph = m_panel->FindWindow("1000_container")) {
        // The rectangle is read before Destroy, which deletes the placeholder.
        const wxRect r = ph->GetRect();
        ph->Destroy();
        m_Banner = new CWebBrowser2(m_panel, IDC_BANNER, r.GetPosition(), r.GetSize());
        AttachBannerHooks(*m_Banner, *m_dlg);
    }
    // FindWindow gives null for a control the panel lacks, as with the empty panel above, and
    // wxDynamicCast passes that on. Code that uses these pointers has to allow for null.
    m_stcAddress = wxDynamicCast(m_panel->FindWindow(IDC_ADDRESS_LABEL), wxStaticText);
    // The label's fixed 45 pixels hold "Address:" in a small font.
    if (m_stcAddress) m_stcAddress->SetFont(m_stcAddress->GetFont().Smaller());
    m_edtAddress = wxDynamicCast(m_panel->FindWindow(IDC_ADDRESS), CCustomEdit);
    m_btnGo = wxDynamicCast(m_panel->FindWindow(IDC_GO), wxButton);
    m_btnTellOthers = wxDynamicCast(m_panel->FindWindow(IDC_TELLOTHERS), wxButton);
    for (int k = 0; k < 8; ++k)
        *CategoryButton(k) = wxDynamicCast(m_panel->FindWindow(kCategoryButtonIds[k]), wxButton);
    // The tab sheet goes where its placeholder is; pages are added to it as they are made.
    wxRect r(0, 66, 100, 100);
    if (wxWindow* ph = m_panel->FindWindow("TABSHEET_container")) {
        r = ph->GetRect();
        ph->Destroy();
    }
    m_TabSheet = new CPropertySheetCustom(m_panel, wxID_ANY, r.GetPosition(), r.GetSize());
    // Which of the two result pages was shown last.
    m_TabSheet->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& e) {
        wxWindow* shown = m_TabSheet->GetPage(static_cast<size_t>(e.GetSelection()));
        // Only windows listed in m_pages are reported; a tab that is not there changes without a
        // word to the dialog.
        for (const auto& [page, window] : m_pages)
            if (shown && window == shown) m_dlg->OnPageActivated(page);
        e.Skip();
    });
    // Nothing but the banner and the sheet shows until the start-up has placed the controls.
    for (wxWindow* w : m_panel->GetChildren())
        if (w != m_Banner && w != m_TabSheet) w->Hide();
}

// Returns the address of the member, so CreateClientPanel can fill the pointer through it as well
// as read it. The order must match kCategoryButtonIds, kCategoryButtonCaptions and the layout's
// buttons, where 0 is Hotels; k must be 0 to 7, as it is not checked.
wxButton** CMainFrame::CategoryButton(int k) {
    wxButton** const buttons[8] = {&m_btnHotels,    &m_btnAirfare,  &m_btnRentalCars, &m_btnCruises,
                                   &m_btnVacations, &m_btnPackages, &m_btnGroups,     &m_btnAmazon};
    return buttons[k];
}

void CMainFrame::PrepareControls(const std::string& firstBrowserPage) {
    // Bitmaps of the category buttons, the GO button and the Tell Others button.
    for (int k = 0; k < 8; ++k) ApplyButtonBitmaps(*CategoryButton(k), kCategoryButtonCaptions[k]);
    ApplyButtonBitmaps(m_btnGo, "GO");
    ApplyButtonBitmaps(m_btnTellOthers, "TELL OTHERS");
    if (m_edtAddress) {
        // Makes Enter in the address box send WM_EDIT_ENTER, which reaches the dialog through the
        // panel's binding to OnMessage.
        m_edtAddress->m_nNotifyMessage = static_cast<int>(WM_EDIT_ENTER);
        m_edtAddress->ChangeValue(FromBytes(firstBrowserPage));
    }
    // First placement: banner and sheet only.
    const wxSize c = m_panel->GetClientSize();
    MainLayout first = ComputeFirstLayout(c.GetWidth(), c.GetHeight());
    Place(m_Banner, first.banner);
    Place(m_TabSheet, first.sheet);
}

void CMainFrame::EndInitializing() {
    // Must come before LayoutControls, which otherwise returns before it places anything. The
    // children are shown first here because CreateClientPanel hid all but the banner and the
    // sheet.
    m_bInitializing = false;
    for (wxWindow* w : m_panel->GetChildren()) w->Show();
    if (m_TabSheet) m_TabSheet->OnInitDialog();
    LayoutControls();
    RefreshMenuState();
}

void CMainFrame::ApplyPlacement(bool havePlacement, const WindowPlacement& p) {
    const wxRect saved(p.left, p.top, p.right - p.left, p.bottom - p.top);
    // An empty or inverted rectangle counts as no placement: left 100 and right 900 give a width
    // of 800, but right 100 gives 0 and the default below is used.
    if (havePlacement && saved.GetWidth() > 0 && saved.GetHeight() > 0) {
        SetSize(saved);
        Show();
        if (p.showCmd == 3) Maximize();  // shown maximised
        return;
    }
    // The normal rectangle runs from (20, 20) to the screen's size less 40, then maximised
    // (without a window manager, as under Xvfb, maximising does nothing).
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // On a 1920 by 1080 screen this gives 1860 by 1020, so the right edge is at 1880 and the
    // bottom at 1040, each 40 short of the screen. The size is set before Maximize so that
    // restoring the window has a sensible rectangle to return to.
    SetSize(wxRect(20, 20, screen.GetWidth() - 40 - 20, screen.GetHeight() - 40 - 20));
    Show();
    Maximize();
}

void CMainFrame::StoreSettingsValues() {
    WindowPlacement& p = m_dlg->m_Placement;
    p.length = 44;
    p.flags = 0;
    // ApplyPlacement looks only for 3, so a window stored while minimised, as 2, comes back in its
    // normal size and not hidden from the user.
    p.showCmd = IsMaximized() ? 3 : (IsIconized() ? 2 : 1);
    // The normal rectangle: while maximised the frame keeps it as its restored size.
    const wxRect r = IsMaximized() ? m_normalRect : GetRect();
    // With no normal rectangle recorded yet the width is 0, and the bounds already in the
    // placement are kept.
    if (r.GetWidth() > 0) {
        p.left = r.x;
        p.top = r.y;
        p.right = r.x + r.width;
        p.bottom = r.y + r.height;
    }
    if (m_dlg->m_pRatesTab) m_dlg->m_pRatesTab->StoreSettingsValues();
}

void CMainFrame::NavigateBanner(const std::string& url) {
    if (m_Banner) m_Banner->NavigateDirect(url);
}

void CMainFrame::LayoutControls() {
    if (!m_panel) return;
    // The status text is painted on the panel, not held by a control, so its strip is invalidated
    // at each layout, even during the start-up.
    m_panel->RefreshRect(wxRect(10, m_panel->GetClientSize().GetHeight() - 27, m_panel->GetClientSize().GetWidth(), 25),
                         false);
    if (m_bInitializing) return;
    const wxSize c = m_panel->GetClientSize();
    int bw = BUTTON_WIDTH, bh = BUTTON_HEIGHT;
    MainLayout l = ComputeMainLayout(c.GetWidth(), c.GetHeight(), bw, bh);
    Place(m_Banner, l.banner);
    Place(m_btnHotels, l.buttons[0]);  // its size gives bw and bh
    Place(m_stcAddress, l.addressLabel);
    Place(m_edtAddress, l.address);
    Place(m_btnGo, l.go);
    Place(m_btnTellOthers, l.tellOthers);
    for (int k = 1; k < 8; ++k) Place(*CategoryButton(k), l.buttons[k]);
    Place(m_TabSheet, l.sheet);
}

void CMainFrame::OnSize(wxSizeEvent& e) {
    e.Skip();  // the frame sizes its one client panel
    // Recorded only in the normal state, so that StoreSettingsValues still has the restored
    // rectangle while the frame is maximised.
    if (!IsMaximized() && !IsIconized()) m_normalRect = GetRect();
    // Put off because the panel gets its new size only after this handler, through the skipped
    // event; a layout done now would use the old client size.
    CallAfter([this] { LayoutControls(); });
}

void CMainFrame::SetStatusLineText(const std::string& text) {
    m_strStatusText = text;
    if (m_panel) m_panel->Refresh(false);
}

void CMainFrame::OnPaintPanel(wxPaintEvent&) {
    // The paint DC is made even when there is no text, since wx needs one in every paint handler
    // to mark the area as drawn.
    wxPaintDC dc(m_panel);
    if (m_strStatusText.empty()) return;
    const wxSize c = m_panel->GetClientSize();
    // With a client height of 700 the strip starts at y 673 and is 25 high, which leaves 2 pixels
    // below it. LayoutControls invalidates the same strip, so the two must change together.
    wxRect r(10, c.GetHeight() - 27, c.GetWidth() - 10, 25);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(m_panel->GetFont());
    const wxString text = FromBytes(m_strStatusText);
    // Twice: in the highlight colour one pixel right and down, then in the shadow colour.
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    dc.DrawLabel(text, wxRect(r.x + 1, r.y + 1, r.width, r.height), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    dc.DrawLabel(text, r, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

void CMainFrame::DeleteMenuEntries(const std::vector<int>& ids) {
    wxMenuBar* bar = GetMenuBar();
    for (int id : ids) {
        wxMenu* owner = nullptr;
        // FindItem looks through submenus too and reports the menu that owns the item, which is
        // the one that must destroy it. Ids that are not in the bar are passed over.
        if (wxMenuItem* item = bar->FindItem(ToWxId(id), &owner)) owner->Destroy(item);
    }
    bar->Refresh();
}

void CMainFrame::FillCurrencyMenu(const std::vector<std::pair<int, std::string>>& entries, int checkedId) {
    if (!m_currencyMenu) return;
    if (wxMenuItem* ph = m_currencyMenu->FindItem(ToWxId(ID_CURRENCY_PLACEHOLDER))) m_currencyMenu->Destroy(ph);
    for (auto& [id, text] : entries) m_currencyMenu->AppendCheckItem(id, FromBytes(text));
    // wx asserts when asked to check an id the menu lacks, hence the search first. A checkedId of
    // 0 or less leaves every new entry unchecked.
    if (checkedId > 0 && m_currencyMenu->FindItem(checkedId)) m_currencyMenu->Check(checkedId, true);
}

void CMainFrame::CheckCurrencyMenuEntry(int id, bool checked) {
    // By the entry's id: where the submenu stands in the Options menu depends on the roles.
    if (m_currencyMenu && m_currencyMenu->FindItem(id)) m_currencyMenu->Check(id, checked);
}

void CMainFrame::FillFavoritesMenu(const std::vector<std::pair<int, std::string>>& entries) {
    if (!m_favoritesMenu) return;
    if (wxMenuItem* ph = m_favoritesMenu->FindItem(ToWxId(ID_FAVORITES_PLACEHOLDER))) m_favoritesMenu->Destroy(ph);
    for (auto& [id, text] : entries) m_favoritesMenu->Append(id, FromBytes(text));
    GetMenuBar()->Refresh();
}

MenuState CMainFrame::CurrentMenuState() const { return m_menuState ? m_menuState() : MenuState(); }

// The one test behind greyed menu items, the buttons and the update events, so that they agree.
bool CMainFrame::IsCommandEnabled(int id) const { return MainCommands().IsEnabled(id, *m_dlg, CurrentMenuState()); }

// Null when the dialog's view is not a CMainFrame, or once the frame's destructor has cleared it.
CMainFrame* CMainFrame::Of(CRoomfinchDlg& dlg) { return dynamic_cast<CMainFrame*>(dlg.View()); }

// Walks the menus recursively and sets each entry by its own command; an entry that opens a
// submenu is not greyed itself. Menu ids go through FromWxId, while the buttons carry their
// command ids as they are.
void CMainFrame::RefreshMenuState() {
    wxMenuBar* bar = GetMenuBar();
    if (!bar) return;
    std::function<void(wxMenu*)> walk = [&](wxMenu* m) {
        for (wxMenuItem* item : m->GetMenuItems()) {
            if (item->IsSubMenu()) walk(item->GetSubMenu());
            else if (!item->IsSeparator()) item->Enable(IsCommandEnabled(FromWxId(item->GetId())));
        }
    };
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) walk(bar->GetMenu(i));
    // The buttons follow their commands.
    for (int k = 0; k < 8; ++k)
        if (wxButton* b = *CategoryButton(k)) b->Enable(IsCommandEnabled(b->GetId()));
    if (m_btnGo) m_btnGo->Enable(IsCommandEnabled(IDC_GO));
    if (m_btnTellOthers) m_btnTellOthers->Enable(IsCommandEnabled(IDC_TELLOTHERS));
}

bool CMainFrame::IsOwnCommandEvent(const wxEvent& e) const {
    // The menu's events come from its menus; of the windows only the category buttons, GO and
    // Tell Others are commands. The other windows, the frame and the pages among them, send their
    // button and update events here too, under ids of their own.
    auto* w = wxDynamicCast(e.GetEventObject(), wxWindow);
    // A menu event's object is a wxMenu, not a window, so the cast gives null. A button on a tab
    // page has that page as its parent and fails the next test.
    if (!w) return true;
    if (w->GetParent() != m_panel) return false;
    const int id = w->GetId();
    return id == IDC_GO || id == IDC_TELLOTHERS ||
           std::find(std::begin(kCategoryButtonIds), std::end(kCategoryButtonIds), id) != std::end(kCategoryButtonIds);
}

void CMainFrame::OnUpdateMenu(wxUpdateUIEvent& e) {
    // Submenu entries (the Currency submenu) carry ids of wx's own; they stay as they are.
    const int id = FromWxId(e.GetId());
    if (!IsOwnCommandEvent(e) || id <= 0) {
        e.Skip();
        return;
    }
    e.Enable(IsCommandEnabled(id));
}

// An event that is not a command of this window is skipped, so that other handlers still get it.
void CMainFrame::OnMenu(wxCommandEvent& e) {
    const int id = FromWxId(e.GetId());
    if (!IsOwnCommandEvent(e) || !MainCommands().HasCommandHandler(id)) {
        e.Skip();
        return;
    }
    MainCommands().Run(id, *m_dlg, CurrentMenuState());
}

void CMainFrame::OnMessage(RfMessageEvent& e) { m_dlg->DispatchMessage(e.Msg()); }

void CMainFrame::OnTimer(int id) { m_dlg->OnTimer(id); }

// A result of -1 means the dialog still runs. Then the dialog decides, and its refusal counts only
// if the event can be vetoed; a forced close goes through regardless. Otherwise EndDialog has
// already run and the frame has only to go.
void CMainFrame::OnClose(wxCloseEvent& e) {
    const bool canVeto = e.CanVeto();
    if (m_nResult != -1) {  // already ended
        Destroy();
        return;
    }
    if (!m_dlg->OnClose(*this, canVeto) && canVeto) e.Veto();
}

void CMainFrame::FocusTabSheet() {
    if (m_TabSheet) m_TabSheet->SetFocus();
}

// A frame's Destroy is deferred until pending events are handled, so the timer handler is removed
// first; a late tick would otherwise still reach the dialog after its end.
void CMainFrame::EndDialog(int result) {
    m_nResult = result;
    m_timers.SetHandler({});
    Destroy();
}

// ---- pages ----

wxWindow* CMainFrame::PageWindow(Page page) const {
    auto it = m_pages.find(page);
    return it == m_pages.end() ? nullptr : it->second;
}

// Looked up afresh by window at each call, because indexes shift: when tab 0 goes, tab 2 becomes
// tab 1. The result is -1 for a page that does not exist, and callers must test for it.
int CMainFrame::GetPageIndex(Page page) const {
    wxWindow* w = PageWindow(page);
    return w && m_TabSheet ? m_TabSheet->GetPageIndex(w) : -1;
}

bool CMainFrame::PageExists(Page page) const { return m_pages.count(page) != 0; }

void CMainFrame::CreatePage(Page page) {
    if (PageExists(page) || !m_TabSheet) return;
    auto it = Factories().find(page);
    // A page whose own window is not built is left out: with no results page the side-by-side
    // page comes first.
    if (it == Factories().end() || !it->second) return;
    wxWindow* w = it->second(m_TabSheet, *m_dlg);
    if (!w) return;
    // The map entry is what PageExists and the page-changed handler go by, so it is made before
    // the tab; a second call for the same page then does nothing.
    m_pages[page] = w;
    m_TabSheet->AddPage(w, rf::PageCaption(page), false);
}

void CMainFrame::RemovePage(Page page) {
    // The index must be taken before the erase, since GetPageIndex finds the window through
    // m_pages. DeletePage destroys the window, so the dialog's pointer to it is cleared as well.
    const int index = GetPageIndex(page);
    if (index < 0) return;
    m_pages.erase(page);
    m_TabSheet->DeletePage(static_cast<size_t>(index));
    m_dlg->ClearPagePointer(page);
}

void CMainFrame::ActivatePage(Page page) {
    const int index = GetPageIndex(page);
    if (index >= 0) m_TabSheet->SetSelection(static_cast<size_t>(index));
}

void CMainFrame::SetPageCaption(Page page, const std::string& caption) {
    const int index = GetPageIndex(page);
    if (index >= 0) m_TabSheet->SetPageText(static_cast<size_t>(index), FromBytes(caption));
}

void CMainFrame::SetPageTip(Page page, const std::string& tip) {
    const int index = GetPageIndex(page);
    if (index >= 0) m_TabSheet->SetPageToolTip(static_cast<size_t>(index), FromBytes(tip));
}

// The row range is ignored: the whole Rates page is repainted, without erasing its background,
// just as in RefreshGrid.
void CMainFrame::RefreshGridRows(int, int) {
    if (wxWindow* w = PageWindow(Page::Rates)) w->Refresh(false);
}

void CMainFrame::RefreshGrid() {
    if (wxWindow* w = PageWindow(Page::Rates)) w->Refresh(false);
}

void CMainFrame::ShowMessageDialog(const std::string& text, const std::string& url, const std::string& urlCaption,
                                   bool showAutoClose) {
    ShowServiceMessageDialog(IsShown() ? this : nullptr, text, url, urlCaption, showAutoClose);
}

void CMainFrame::EndMapStartup(const std::string& firstPage) { m_dlg->OnMapStartupEnded(firstPage); }

void CMainFrame::PostClose() {
    // Queued so that the caller returns before the close begins. Close is not forced, so the
    // dialog can still refuse it in OnClose.
    CallAfter([this] { Close(); });
}

MessageAnswer CMainFrame::ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                                      MessageIcon icon) {
    long style = 0;
    switch (buttons) {
        case MessageButtons::Ok: style |= wxOK; break;
        case MessageButtons::OkCancel: style |= wxOK | wxCANCEL; break;
        case MessageButtons::YesNo: style |= wxYES_NO; break;
    }
    switch (icon) {
        case MessageIcon::None: break;
        case MessageIcon::Information: style |= wxICON_INFORMATION; break;
        case MessageIcon::Warning: style |= wxICON_WARNING; break;
        case MessageIcon::Error: style |= wxICON_ERROR; break;
        case MessageIcon::Question: style |= wxICON_QUESTION; break;
    }
    // The frame is the parent only while it shows, so a message during the start-up does not
    // depend on a hidden window.
    wxMessageDialog box(IsShown() ? this : nullptr, FromBytes(text),
                        caption.empty() ? wxString("Roomfinch Pro") : FromBytes(caption), style);
    switch (box.ShowModal()) {
        case wxID_CANCEL: return MessageAnswer::Cancel;
        case wxID_YES: return MessageAnswer::Yes;
        case wxID_NO: return MessageAnswer::No;
        default: return MessageAnswer::Ok;
    }
}

void CMainFrame::SetWindowTitle(const std::string& title) { SetTitle(FromBytes(title)); }

// A window still open from an earlier search is dismissed first, so there is at most one. The new
// one draws the model it is given, which must therefore stay alive until CloseProgressDialog.
bool CMainFrame::OpenProgressDialog(SearchProgressModel& model) {
    CloseProgressDialog();
    m_pProgressDlg = CSearchProgressDlg::Open(this, model);
    return m_pProgressDlg != nullptr;
}

int CMainFrame::RunBatchDialog(rf::BatchDialogModel& model) { return rf::RunBatchDialogWindow(this, model); }

bool CMainFrame::OpenAutomationWindow(SearchAutomationModel& model) {
    CloseAutomationWindow();
    m_pAutomationWnd = CSearchAutomationDlg::Open(this, model);
    // False only when no window came up while the dialog still has its m_pAutomationDlg; if that
    // pointer is null by now, the call counts as done even without a window.
    return m_pAutomationWnd != nullptr || !m_dlg->m_pAutomationDlg;
}

// Clearing the pointer makes a second call do nothing, so opening a window and destroying the
// frame can both call this without asking. CloseProgressDialog works the same way.
void CMainFrame::CloseAutomationWindow() {
    if (m_pAutomationWnd) m_pAutomationWnd->Dismiss();
    m_pAutomationWnd = nullptr;
}

void CMainFrame::CloseProgressDialog() {
    if (m_pProgressDlg) m_pProgressDlg->Dismiss();
    m_pProgressDlg = nullptr;
}

// wx counts nested calls, so each BeginWaitCursor needs its own EndWaitCursor before the normal
// cursor returns.
void CMainFrame::BeginWaitCursor() { wxBeginBusyCursor(); }
void CMainFrame::EndWaitCursor() { wxEndBusyCursor(); }

void CMainFrame::ShowUpdatingWindow(bool show) { CUpdatingDlg::ShowUpdating(show); }

void CMainFrame::RunLoginDialog(LoginSession& session) {
    // Set beforehand, so that without a registered runner the session reads as a login that did
    // not succeed; RunLoginWindow overwrites it with RunLogin's result.
    session.result = 0;
    if (TheLoginRunner()) TheLoginRunner()(this, *m_dlg, session);
}
