#include "shell/ui/MainFrame.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/webview.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

#include "foundation/ui/CustomEdit.h"
#include "foundation/ui/PropertySheetCustom.h"
#include "shell/ui/ButtonBitmaps.h"

using namespace rf;

namespace {

wxRect ToWx(const LayoutRect& r) { return wxRect(r.x, r.y, std::max(r.width, 1), std::max(r.height, 1)); }

wxString FromBytes(const std::string& s) { return wxString(s.c_str(), wxCSConv("windows-1252")); }

void Place(wxWindow* w, const LayoutRect& r) {
    if (w) w->SetSize(ToWx(r));
}

}  // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, "Roomfinch Pro", wxDefaultPosition, wxSize(1000, 750)), m_sink(this) {
    SetMinSize(wxSize(MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT));
    BuildMenuBar();
    CreateClientPanel();
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    Bind(wxEVT_BUTTON, &CMainFrame::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateMenu, this);
    Bind(RF_EVT_MESSAGE, &CMainFrame::OnMessage, this);
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
        RefreshMenuState();
        e.Skip();
    });
}

CMainFrame::~CMainFrame() { m_sink.Unregister(); }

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
                flush();
                popup = new wxMenu;
                popupTitle = wxString::FromUTF8(l.text);
                target = popup;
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
    m_panel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    // The banner browser goes where its placeholder is (XRC names a placeholder "<name>_container").
    if (wxWindow* ph = m_panel->FindWindow("1000_container")) {
        const wxRect r = ph->GetRect();
        ph->Destroy();
        m_Banner = wxWebView::New(m_panel, IDC_BANNER, "about:blank", r.GetPosition(), r.GetSize());
    }
    m_stcAddress = wxDynamicCast(m_panel->FindWindow(IDC_ADDRESS_LABEL), wxStaticText);
    m_edtAddress = wxDynamicCast(m_panel->FindWindow(IDC_ADDRESS), CCustomEdit);
    m_btnGo = wxDynamicCast(m_panel->FindWindow(IDC_GO), wxButton);
    m_btnTellOthers = wxDynamicCast(m_panel->FindWindow(IDC_TELLOTHERS), wxButton);
    for (int k = 0; k < 8; ++k)
        m_btnCategory[k] = wxDynamicCast(m_panel->FindWindow(kCategoryButtonIds[k]), wxButton);
    m_sheetPlaceholder = m_panel->FindWindow("TABSHEET_container");
    // Nothing but the banner and the sheet shows until the start-up has placed the controls.
    for (wxWindow* w : m_panel->GetChildren())
        if (w != m_Banner && w != m_sheetPlaceholder) w->Hide();
}

void CMainFrame::CreateSheetAndControls(const std::string& firstBrowserPage) {
    wxRect r(0, 66, 100, 100);
    if (m_sheetPlaceholder) {
        r = m_sheetPlaceholder->GetRect();
        m_sheetPlaceholder->Destroy();
        m_sheetPlaceholder = nullptr;
    }
    m_TabSheet = new CPropertySheetCustom(m_panel, wxID_ANY, r.GetPosition(), r.GetSize());
    // Bitmaps of the category buttons, the GO button and the Tell Others button.
    for (int k = 0; k < 8; ++k) ApplyButtonBitmaps(m_btnCategory[k], kCategoryButtonCaptions[k]);
    ApplyButtonBitmaps(m_btnGo, "GO");
    ApplyButtonBitmaps(m_btnTellOthers, "TELL OTHERS");
    if (m_edtAddress) {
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
    m_bInitializing = false;
    for (wxWindow* w : m_panel->GetChildren()) w->Show();
    if (m_TabSheet) m_TabSheet->OnInitDialog();
    LayoutControls();
}

void CMainFrame::ApplyPlacement(bool havePlacement, const wxRect& saved, bool savedMaximized) {
    if (havePlacement && saved.GetWidth() > 0 && saved.GetHeight() > 0) {
        SetSize(saved);
        if (savedMaximized) Maximize();
        return;
    }
    const wxRect screen = wxDisplay(0u).GetClientArea();
    SetSize(wxRect(20, 20, screen.GetWidth() - 40 - 20, screen.GetHeight() - 40 - 20));
    Maximize();  // without a window manager this does nothing
}

void CMainFrame::NavigateBanner(const std::string& url) {
    if (m_Banner && !url.empty()) m_Banner->LoadURL(wxString::FromUTF8(url));
}

void CMainFrame::LayoutControls() {
    if (!m_panel) return;
    m_panel->RefreshRect(wxRect(10, m_panel->GetClientSize().GetHeight() - 27, m_panel->GetClientSize().GetWidth(), 25),
                         false);
    if (m_bInitializing) return;
    const wxSize c = m_panel->GetClientSize();
    int bw = BUTTON_WIDTH, bh = BUTTON_HEIGHT;
    MainLayout l = ComputeMainLayout(c.GetWidth(), c.GetHeight(), bw, bh);
    Place(m_Banner, l.banner);
    Place(m_btnCategory[0], l.buttons[0]);
    Place(m_stcAddress, l.addressLabel);
    Place(m_edtAddress, l.address);
    Place(m_btnGo, l.go);
    Place(m_btnTellOthers, l.tellOthers);
    for (int k = 1; k < 8; ++k) Place(m_btnCategory[k], l.buttons[k]);
    Place(m_TabSheet, l.sheet);
}

void CMainFrame::OnSize(wxSizeEvent& e) {
    e.Skip();  // the frame sizes its one client panel
    CallAfter([this] { LayoutControls(); });
}

void CMainFrame::SetStatusText(const std::string& text) {
    m_strStatusText = text;
    if (m_panel) m_panel->Refresh(false);
}

void CMainFrame::OnPaintPanel(wxPaintEvent&) {
    wxPaintDC dc(m_panel);
    if (m_strStatusText.empty()) return;
    const wxSize c = m_panel->GetClientSize();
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
        if (wxMenuItem* item = bar->FindItem(ToWxId(id), &owner)) owner->Destroy(item);
    }
    bar->Refresh();
}

void CMainFrame::FillCurrencyMenu(const std::vector<std::pair<int, std::string>>& entries, int checkedId) {
    if (!m_currencyMenu) return;
    if (wxMenuItem* ph = m_currencyMenu->FindItem(ToWxId(ID_CURRENCY_PLACEHOLDER))) m_currencyMenu->Destroy(ph);
    for (auto& [id, text] : entries) m_currencyMenu->AppendCheckItem(id, FromBytes(text));
    if (checkedId > 0 && m_currencyMenu->FindItem(checkedId)) m_currencyMenu->Check(checkedId, true);
}

void CMainFrame::FillFavoritesMenu(const std::vector<std::pair<int, std::string>>& entries) {
    if (!m_favoritesMenu) return;
    if (wxMenuItem* ph = m_favoritesMenu->FindItem(ToWxId(ID_FAVORITES_PLACEHOLDER))) m_favoritesMenu->Destroy(ph);
    for (auto& [id, text] : entries) m_favoritesMenu->Append(id, FromBytes(text));
    GetMenuBar()->Refresh();
}

void CMainFrame::SetCommandHandler(int id, std::function<void()> handler) {
    if (handler) m_commands[id] = std::move(handler);
    else m_commands.erase(id);
}

bool CMainFrame::IsCommandEnabled(int id) const {
    // "Update All Locations" has no action and is always enabled; every other entry needs the
    // handler its command brings.
    if (id != ID_UPDATE_ALL_LOCATIONS && !m_commands.count(id)) return false;
    if (!m_menuState) return true;
    return !IsMenuEntryGreyed(id, m_menuState());
}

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
    for (wxButton* b : m_btnCategory)
        if (b) b->Enable(IsCommandEnabled(b->GetId()));
    if (m_btnGo) m_btnGo->Enable(m_commands.count(IDC_GO) > 0);
    if (m_btnTellOthers) m_btnTellOthers->Enable(m_commands.count(IDC_TELLOTHERS) > 0);
}

void CMainFrame::OnUpdateMenu(wxUpdateUIEvent& e) {
    const int id = FromWxId(e.GetId());
    if ((id >= ID_FAVORITES_FIRST && id < ID_CURRENCY_FIRST + MAX_DYNAMIC_MENU_ENTRIES) ||
        (id >= 32771 && id <= 32836))
        e.Enable(IsCommandEnabled(id));
    else e.Skip();
}

void CMainFrame::OnMenu(wxCommandEvent& e) {
    const int id = FromWxId(e.GetId());
    auto it = m_commands.find(id);
    if (it == m_commands.end()) {
        e.Skip();
        return;
    }
    if (!IsCommandEnabled(id)) return;
    auto handler = it->second;  // the handler may replace itself
    handler();
}

void CMainFrame::OnMessage(RfMessageEvent& e) {
    if (e.Msg().id == WM_EDIT_ENTER) {
        auto it = m_commands.find(IDC_GO);
        if (it != m_commands.end()) it->second();
        return;
    }
    if (m_onMessage) m_onMessage(e.Msg());
}

void CMainFrame::OnClose(wxCloseEvent& e) {
    const bool canVeto = e.CanVeto();
    if (m_onClose && !m_onClose(canVeto) && canVeto) {
        e.Veto();
        return;
    }
    Destroy();
}
