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
#include <memory>
#include <string>

#include "platform/wx/WxMessages.h"
#include "platform/wx/WxScheduler.h"
#include "shell/CommandTable.h"
#include "shell/MainView.h"
#include "shell/RoomfinchDlgShell.h"

class CRoomfinchDlg;

class CWebBrowser2;
class wxButton;
class CCustomEdit;
class CPropertySheetCustom;
class CSearchProgressDlg;
class CSearchAutomationDlg;


// Makes the window of a page of the tab sheet; each page registers its own with
// CMainFrame::RegisterPage before the start-up runs. It sets the dialog's page pointer to the
// page's model; the frame clears the pointer when it removes the page.
using PageFactory = std::function<wxWindow*(wxWindow* sheet, CRoomfinchDlg& dlg)>;

class CMainFrame : public wxFrame, public rf::MainView, public rf::ShellWindow {
public:
    CMainFrame();
    ~CMainFrame() override;

    CRoomfinchDlg& Dlg() { return *m_dlg; }
    // The pages whose classes exist; the others show as disabled, empty pages. A null factory takes
    // a page's registration back (tests that make their own pages).
    static void RegisterPage(rf::Page page, PageFactory factory);
    // The login dialog, provided by the login's window; without it no login can complete.
    using LoginRunner = std::function<void(wxWindow* parent, CRoomfinchDlg& dlg, rf::LoginSession& session)>;
    static void SetLoginRunner(LoginRunner runner);
    // The result EndDialog gave (-1 while the window runs).
    int DialogResult() const { return m_nResult; }

    // --- rf::MainView ---
    rf::MessageTarget Target() const override { return m_sink.Target(); }
    rf::Scheduler& Timers() override { return m_timers; }
    void RefreshGridRows(int firstRow, int count) override;
    void RefreshGrid() override;
    void CreatePage(rf::Page page) override;
    void RemovePage(rf::Page page) override;
    void ActivatePage(rf::Page page) override;
    bool PageExists(rf::Page page) const override;
    void SetPageCaption(rf::Page page, const std::string& caption) override;
    void SetPageTip(rf::Page page, const std::string& tip) override;
    void SetStatusLine(const std::string& text) override { SetStatusLineText(text); }
    rf::MessageAnswer ShowMessage(const std::string& text, const std::string& caption, rf::MessageButtons buttons,
                                  rf::MessageIcon icon) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void StoreSettingsValues() override;
    void SetWindowTitle(const std::string& title) override;
    bool OpenProgressDialog(SearchProgressModel& model) override;
    void CloseProgressDialog() override;
    // The batch dialog of the model's kind (batch/ui/BatchDialogWindows.h), modal over this window.
    int RunBatchDialog(rf::BatchDialogModel& model) override;
    // The Search Automation window (batch/ui/SearchAutomationDlg.h), modeless over this window.
    bool OpenAutomationWindow(SearchAutomationModel& model) override;
    void CloseAutomationWindow() override;
    CSearchAutomationDlg* AutomationWindow() const { return m_pAutomationWnd; }
    // The progress dialog of the running search; null when none is open.
    CSearchProgressDlg* ProgressDialog() const { return m_pProgressDlg; }
    // The service's Message dialog (shell/ui/ServiceMessageDlg.h) and the close a service message asks for.
    void ShowMessageDialog(const std::string& text, const std::string& url, const std::string& urlCaption,
                           bool showAutoClose) override;
    void PostClose() override;
    // The map start-up's time ran out: the main dialog's OnMapStartupEnded.
    void EndMapStartup(const std::string& firstPage) override;

    // --- rf::ShellWindow ---
    void ShowUpdatingWindow(bool show) override;
    void RunLoginDialog(rf::LoginSession& session) override;
    void NavigateBanner(const std::string& url) override;
    void PrepareControls(const std::string& firstBrowserPage) override;
    void EndInitializing() override;
    void ApplyPlacement(bool havePlacement, const rf::WindowPlacement& placement) override;
    void FillCurrencyMenu(const std::vector<std::pair<int, std::string>>& entries, int checkedId) override;
    void CheckCurrencyMenuEntry(int id, bool checked) override;
    void DeleteMenuEntries(const std::vector<int>& ids) override;
    void FillFavoritesMenu(const std::vector<std::pair<int, std::string>>& entries) override;
    void FocusTabSheet() override;
    void EndDialog(int result) override;

    // The page window of a page that exists; null otherwise.
    wxWindow* PageWindow(rf::Page page) const;
    // Tab index of a page; -1 when it is not in the sheet.
    int GetPageIndex(rf::Page page) const;

    // --- running window ---
    void SetStatusLineText(const std::string& text);
    const std::string& StatusText() const { return m_strStatusText; }
    // Registers what a command does, in the main window's command table (rf::MainCommands()):
    // callable from the owner's own file at any time, before the start-up too. A command without a
    // handler stays disabled; the greying rules apply on top of the rule given here.
    static void SetCommandHandler(int id, std::function<void(CRoomfinchDlg&)> handler, rf::CommandRule enabled = {}) {
        rf::MainCommands().SetCommandHandler(id, std::move(handler), std::move(enabled));
    }
    static void SetCommandRange(int first, int last, rf::CommandHandler handler, rf::CommandRule enabled = {}) {
        rf::MainCommands().SetCommandRange(first, last, std::move(handler), std::move(enabled));
    }
    // Registers the handler of a worker message of the main window.
    static void SetMessageHandler(unsigned messageId, rf::MessageHandler handler) {
        rf::MainCommands().SetMessageHandler(messageId, std::move(handler));
    }
    static bool HasCommandHandler(int id) { return rf::MainCommands().HasCommandHandler(id); }
    // What greys the menu entries (read each time a popup opens).
    void SetMenuStateSource(std::function<rf::MenuState()> source) { m_menuState = std::move(source); }
    // True when the entry exists and is enabled after the greying rules (for tests and the menu).
    bool IsCommandEnabled(int id) const;
    void RefreshMenuState();
    // The frame of a main dialog (null when the dialog's view is another).
    static CMainFrame* Of(CRoomfinchDlg& dlg);

    CPropertySheetCustom* TabSheet() const { return m_TabSheet; }
    // The banner browser; its owner (the banner's own file) sets its hooks.
    CWebBrowser2* Banner() const { return m_Banner; }
    CCustomEdit* AddressBox() const { return m_edtAddress; }
    wxPanel* ClientPanel() const { return m_panel; }
    wxMenu* CurrencyMenu() const { return m_currencyMenu; }
    wxMenu* FavoritesMenu() const { return m_favoritesMenu; }

    // wx keeps window and menu ids below 32768: a command id from 32768 up (the menu's commands
    // are 32771..32836) is shifted down by 16384 in the wx menu, and every wx id from 16384 up is
    // shifted back; ids below stay. No control of the program has an id in 16384..32767. Every
    // function of this class takes and gives the commands' own ids.
    static constexpr int kWxIdShift = 16384;
    static int ToWxId(int commandId) { return commandId >= 2 * kWxIdShift ? commandId - kWxIdShift : commandId; }
    static int FromWxId(int wxId) { return wxId >= kWxIdShift && wxId < 2 * kWxIdShift ? wxId + kWxIdShift : wxId; }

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
    rf::MenuState CurrentMenuState() const;
    // True for an event of the frame's own controls or menu, not of a page's.
    bool IsOwnCommandEvent(const wxEvent& e) const;
    void OnTimer(int id);

    rf::WxMessageSink m_sink;
    rf::WxScheduler m_timers;
    std::unique_ptr<CRoomfinchDlg> m_dlg;
    CSearchProgressDlg* m_pProgressDlg = nullptr;
    CSearchAutomationDlg* m_pAutomationWnd = nullptr;
    std::map<rf::Page, wxWindow*> m_pages;
    int m_nResult = -1;
    wxPanel* m_panel = nullptr;
    CWebBrowser2* m_Banner = nullptr;
    wxStaticText* m_stcAddress = nullptr;
    CCustomEdit* m_edtAddress = nullptr;
    wxButton* m_btnGo = nullptr;
    wxButton* m_btnTellOthers = nullptr;
    // The category buttons of the link bar.
    wxButton* m_btnHotels = nullptr;
    wxButton* m_btnAirfare = nullptr;
    wxButton* m_btnRentalCars = nullptr;
    wxButton* m_btnCruises = nullptr;
    wxButton* m_btnVacations = nullptr;
    wxButton* m_btnPackages = nullptr;
    wxButton* m_btnGroups = nullptr;
    wxButton* m_btnAmazon = nullptr;
    // The same in the order of rf::kCategoryButtonIds.
    wxButton** CategoryButton(int k);
    wxRect m_normalRect;  // the last size while neither maximised nor minimised
    CPropertySheetCustom* m_TabSheet = nullptr;
    wxMenu* m_currencyMenu = nullptr;
    wxMenu* m_favoritesMenu = nullptr;
    bool m_bInitializing = true;
    std::string m_strStatusText;
    std::function<rf::MenuState()> m_menuState;
};
