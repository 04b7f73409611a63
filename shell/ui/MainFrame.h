// The main window: a wxFrame (a dialog cannot hold a menu bar) that keeps the main dialog's
// behaviour: it closes only through its close sequence, never by Enter or Escape. It draws the
// banner, the address bar, the category buttons, the tab sheet and the engraved status line, and
// forwards its commands, timers and worker messages to the wx-free main dialog.
#pragma once

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <string>

#include "platform/wx/WxMessages.h"
#include "shell/RoomfinchDlgShell.h"

class wxWebView;
class wxButton;
class CCustomEdit;
class CPropertySheetCustom;

class CMainFrame : public wxFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    // --- building (the start-up sequence calls these in its order) ---
    // The tab sheet with its controls: the button bitmaps, the address box, the first placement.
    void CreateSheetAndControls(const std::string& firstBrowserPage);
    // Deletes entries by command id (the menu pruning); the currency submenu is kept by handle.
    void DeleteMenuEntries(const std::vector<int>& ids);
    // Replaces the currency placeholder by entries (text per id); checks `checkedId` when > 0.
    void FillCurrencyMenu(const std::vector<std::pair<int, std::string>>& entries, int checkedId);
    // Replaces the favorites placeholder by entries.
    void FillFavoritesMenu(const std::vector<std::pair<int, std::string>>& entries);
    // Ends the start-up: no layout before this.
    void EndInitializing();
    // The saved placement, or the normal rectangle (20, 20)..(screen - 40) maximised.
    void ApplyPlacement(bool havePlacement, const wxRect& saved, bool savedMaximized);
    void NavigateBanner(const std::string& url);

    // --- running window ---
    void SetStatusText(const std::string& text);
    const std::string& StatusText() const { return m_strStatusText; }
    // Registers what a command does; a command without one stays disabled.
    void SetCommandHandler(int id, std::function<void()> handler);
    bool HasCommandHandler(int id) const { return m_commands.count(id) > 0; }
    // What greys the menu entries (read each time a popup opens).
    void SetMenuStateSource(std::function<rf::MenuState()> source) { m_menuState = std::move(source); }
    // True when the entry exists and is enabled after the greying rules (for tests and the menu).
    bool IsCommandEnabled(int id) const;
    void RefreshMenuState();

    // Asked before the window closes: false keeps it open. Unvetoable closes skip the answer.
    void SetCloseHandler(std::function<bool(bool canVeto)> handler) { m_onClose = std::move(handler); }

    rf::MessageTarget Target() const { return m_sink.Target(); }
    void SetMessageHandler(std::function<void(rf::Message&)> handler) { m_onMessage = std::move(handler); }

    CPropertySheetCustom* TabSheet() const { return m_TabSheet; }
    wxWebView* Banner() const { return m_Banner; }
    CCustomEdit* AddressBox() const { return m_edtAddress; }
    wxPanel* ClientPanel() const { return m_panel; }
    wxMenu* CurrencyMenu() const { return m_currencyMenu; }
    wxMenu* FavoritesMenu() const { return m_favoritesMenu; }

    // wx keeps menu ids below 32767: the menu's commands (32771..32836) are shifted down by 16384
    // in the wx menu; every function of this class takes and gives the commands' own ids.
    static int ToWxId(int commandId) { return commandId > 32767 ? commandId - kWxIdShift : commandId; }
    static int FromWxId(int wxId) {
        return wxId >= 32771 - kWxIdShift && wxId <= 32836 - kWxIdShift ? wxId + kWxIdShift : wxId;
    }
    static constexpr int kWxIdShift = 16384;

    // Places every control for the current client size (nothing while initialising).
    void LayoutControls();

private:
    void BuildMenuBar();
    void CreateClientPanel();
    void OnSize(wxSizeEvent& e);
    void OnPaintPanel(wxPaintEvent& e);
    void OnClose(wxCloseEvent& e);
    void OnMenu(wxCommandEvent& e);
    void OnUpdateMenu(wxUpdateUIEvent& e);
    void OnMessage(RfMessageEvent& e);

    rf::WxMessageSink m_sink;
    wxPanel* m_panel = nullptr;
    wxWebView* m_Banner = nullptr;
    wxStaticText* m_stcAddress = nullptr;
    CCustomEdit* m_edtAddress = nullptr;
    wxButton* m_btnGo = nullptr;
    wxButton* m_btnTellOthers = nullptr;
    wxButton* m_btnCategory[8] = {};
    wxWindow* m_sheetPlaceholder = nullptr;
    CPropertySheetCustom* m_TabSheet = nullptr;
    wxMenu* m_currencyMenu = nullptr;
    wxMenu* m_favoritesMenu = nullptr;
    bool m_bInitializing = true;
    std::string m_strStatusText;
    std::map<int, std::function<void()>> m_commands;
    std::function<rf::MenuState()> m_menuState;
    std::function<bool(bool)> m_onClose;
    std::function<void(rf::Message&)> m_onMessage;
};
