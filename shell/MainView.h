// What CRoomfinchDlg needs of its window. The main frame (shell/ui) implements it over the wx
// widgets; tests use RecordingView (shell/RecordingView.h). Everything here is called on the
// main thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/Messages.h"
#include "platform/Scheduler.h"

class SearchProgressModel;
class SearchAutomationModel;

namespace rf {
class BatchDialogModel;

// Timer ids of the main window and their periods in milliseconds. The automation limit (6) has
// the period of its queue entry: TimerPeriodForTimeout gives it.
enum TimerId : int {
    kHeartbeatTimer = 3,     // heartbeat to the service
    kSearchLogTimer = 5,     // search-log retry until the service answers with a SearchID
    kAutomationTimer = 6,    // time limit of an automated search
    kPageLoadingTimer = 8,   // loading line of a browser page
    kCendantIdleTimer = 12,  // CendantUser idle tick
    kMapStartupTimer = 13,   // limit of the map start-up
};
inline constexpr int kHeartbeatPeriodMs = 300000;
inline constexpr int kSearchLogPeriodMs = 15000;
inline constexpr int kPageLoadingPeriodMs = 250;
inline constexpr int kCendantIdlePeriodMs = 1000;
inline constexpr int kMapStartupPeriodMs = 10000;

// The pages of the tab sheet.
enum class Page { Rates, Results, Website, Map, Book, WWW, SmartSearch };
// The text of a page's tab when the page is made.
const char* PageCaption(Page page);

// Buttons and answers of a message to the user.
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class MainView {
public:
    virtual ~MainView() = default;

    // Where worker threads post their messages for the main dialog (hWndNotify of the Parts).
    virtual MessageTarget Target() const = 0;
    virtual Scheduler& Timers() = 0;

    // The side-by-side grid: rows firstRow..firstRow+count-1 of its model changed; or the whole
    // model (rows added, removed, re-sorted, columns rebuilt).
    virtual void RefreshGridRows(int firstRow, int count) = 0;
    virtual void RefreshGrid() = 0;

    // Pages. Creating a page that exists, or removing or activating one that does not, does
    // nothing. The frame sets the dialog's page pointer (m_pMapTab and the others) as it creates
    // and removes the page.
    virtual void CreatePage(Page page) = 0;
    virtual void RemovePage(Page page) = 0;
    virtual void ActivatePage(Page page) = 0;
    virtual bool PageExists(Page page) const = 0;
    // The page's position in the sheet (pages made at start-up first, in their order, then the
    // pages that come and go, in the order they were made); -1 when it is not there.
    virtual int GetPageIndex(Page page) const = 0;
    virtual void SetPageCaption(Page page, const std::string& caption) = 0;
    virtual void SetPageTip(Page page, const std::string& tip) = 0;

    // The embossed status line at the bottom of the window.
    virtual void SetStatusLine(const std::string& text) = 0;

    // A modal message to the user; returns the button pressed. An empty caption shows the
    // program's title.
    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& caption = std::string(),
                                      MessageButtons buttons = MessageButtons::Ok,
                                      MessageIcon icon = MessageIcon::Information) = 0;

    // The window's title.
    virtual void SetWindowTitle(const std::string& title) { (void)title; }

    // The search progress dialog over its model: made modeless with the main window as owner, its
    // rows built (SearchProgressModel::BuildSiteRows), placed at the top right of the screen and
    // shown. False when it cannot be made (a view without one cannot). Closing destroys the window;
    // the model belongs to the main dialog.
    virtual bool OpenProgressDialog(SearchProgressModel& model) {
        (void)model;
        return false;
    }
    virtual void CloseProgressDialog() {}
    // The modeless Search Automation window over its model, the main window its parent and owner:
    // placed centred across the screen 5 pixels below the main window's top and shown; the window
    // sets itself as the model's view and runs its initialisation. False when it cannot be made.
    // Closing destroys the window; the model belongs to the main dialog.
    virtual bool OpenAutomationWindow(SearchAutomationModel& model) {
        (void)model;
        return false;
    }
    virtual void CloseAutomationWindow() {}

    // A partner batch dialog (Orbitz Processing, Travelweb Processing) over its model, modal with
    // the main window as owner: returns once it has closed, with its result; -1 when the view has
    // no dialog of the model's kind.
    virtual int RunBatchDialog(BatchDialogModel& model) {
        (void)model;
        return -1;
    }

    // The Message dialog of a service message or of the map failure, modal: the text, a "Goto URL"
    // button when the URL is longer than 9 characters (captioned urlCaption unless that is empty or
    // "n/a", else the URL), and the auto-close check box when showAutoClose; it closes itself after
    // 60 seconds unless the box is cleared. A view without the dialog shows the text as a message.
    virtual void ShowMessageDialog(const std::string& text, const std::string& url, const std::string& urlCaption,
                                   bool showAutoClose) {
        (void)url;
        (void)urlCaption;
        (void)showAutoClose;
        ShowMessage(text);
    }

    // Asks the window to run its close sequence once the current handler has returned (WM_CLOSE
    // posted to the window).
    virtual void PostClose() {}

    // The map start-up has ended without the map site (its time ran out): the side-by-side page's
    // Search button gets its normal bitmaps and is enabled, the tab sheet takes the focus, and the
    // Surf the Web page is sent to firstPage.
    virtual void EndMapStartup(const std::string& firstPage) { (void)firstPage; }

    // The wait cursor while a long step runs on the main thread; calls nest.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Called by CRoomfinchDlg::SaveSettings first: the window stores its placement into
    // m_Placement and lets the side-by-side page move its control values (dates, party, city, sort,
    // column widths, per-site widths) into the dialog. Does nothing by default.
    virtual void StoreSettingsValues() {}
};

}  // namespace rf
