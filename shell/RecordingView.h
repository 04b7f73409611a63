// Test doubles of the main window: a manual clock with timers that fire only when the test moves
// the clock, and a view that records every call. Tests of every folder drive CRoomfinchDlg
// headless with them:
//
//     rf::RecordingView view;
//     CRoomfinchDlg dlg(&view);
//     view.scheduler.SetHandler([&](int id) { dlg.OnTimer(id); });
//     view.scheduler.Advance(15000);
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/ManualScheduler.h"
#include "shell/MainView.h"

namespace rf {
class SearchAutomationView;

class RecordingView final : public MainView {
public:
    MessageTarget Target() const override { return target.Target(); }
    Scheduler& Timers() override { return scheduler; }

    void RefreshGridRows(int firstRow, int count) override;
    void RefreshGrid() override;
    void CreatePage(Page page) override;
    void RemovePage(Page page) override;
    void ActivatePage(Page page) override;
    bool PageExists(Page page) const override { return pages.count(page) != 0; }
    int GetPageIndex(Page page) const override;
    void SetPageCaption(Page page, const std::string& caption) override;
    void SetPageTip(Page page, const std::string& tip) override;
    void SetStatusLine(const std::string& text) override;
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption = std::string(),
                              MessageButtons buttons = MessageButtons::Ok,
                              MessageIcon icon = MessageIcon::Information) override;
    void SetWindowTitle(const std::string& title) override;
    // Builds the model's rows as a window would and records "OpenProgressDialog <rows>"; fails
    // (recording "OpenProgressDialog failed") while progressDialogFails is set.
    bool OpenProgressDialog(SearchProgressModel& model) override;
    void CloseProgressDialog() override;
    // Records "OpenAutomationWindow" and "CloseAutomationWindow"; the open gives the model
    // automationView as its view and runs its initialisation.
    bool OpenAutomationWindow(SearchAutomationModel& model) override;
    void CloseAutomationWindow() override;
    // Records "RunBatchDialog" and runs batchDialog on the model (the test's user of the dialog);
    // -1 without one.
    int RunBatchDialog(BatchDialogModel& model) override;

    void ShowMessageDialog(const std::string& text, const std::string& url, const std::string& urlCaption,
                           bool showAutoClose) override;
    void PostClose() override { calls.push_back("PostClose"); }
    void EndMapStartup(const std::string& firstPage) override { calls.push_back("EndMapStartup " + firstPage); }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    static const char* PageName(Page page);

    // Every call but the timers', in order: "RefreshGridRows 3 1", "RefreshGrid", "CreatePage Map",
    // "RemovePage Map", "ActivatePage Map", "SetPageCaption Map <text>", "SetPageTip Map <text>",
    // "SetStatusLine <text>", "ShowMessage <caption>|<text>", "BeginWaitCursor", "EndWaitCursor",
    // "SetWindowTitle <text>", "OpenProgressDialog <rows>", "CloseProgressDialog".
    std::vector<std::string> calls;
    // Current state as the calls left it.
    std::set<Page> pages;
    std::vector<Page> sheet;  // the pages in the order of their tabs
    Page activePage = Page::Rates;
    std::map<Page, std::string> captions, tips;
    std::string statusLine;
    std::string title;
    bool progressDialogFails = false;
    SearchProgressModel* progressDialog = nullptr;  // the model of the open progress dialog
    int waitCursorDepth = 0;
    struct ShownMessage {
        std::string text, caption;
        MessageButtons buttons;
        MessageIcon icon;
    };
    std::vector<ShownMessage> messages;
    // Message dialogs shown ("ShowMessageDialog <url>|<text>" in calls).
    struct ShownMessageDialog {
        std::string text, url, urlCaption;
        bool showAutoClose;
    };
    std::vector<ShownMessageDialog> messageDialogs;

    // Answers given to ShowMessage, oldest first; when empty, Ok (or Yes for a Yes/No question).
    std::deque<MessageAnswer> answers;
    // Called after a page was created (true) or removed (false), so a test can set the dialog's
    // page pointer as the frame would.
    std::function<void(Page, bool created)> onPageChanged;
    // The Search Automation window's stand-in (given to the model when it opens) and the open model.
    SearchAutomationView* automationView = nullptr;
    SearchAutomationModel* automationWindow = nullptr;
    // What the batch dialog does while it runs modally (RunBatchDialog); its return is the result.
    std::function<int(BatchDialogModel&)> batchDialog;

    // Messages posted to Target() by worker threads; drain them and hand them to the dialog.
    RecordingTarget target;
    ManualScheduler scheduler;
};

}  // namespace rf
