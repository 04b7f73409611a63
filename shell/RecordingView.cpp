/*
 * Logs each call as one line of text and then applies its effect to plain members, so a test can
 * check both the sequence of calls and the state they leave. The page methods share the set of
 * existing pages, the tab order and the text maps; a page call that has no effect is still logged.
 * Message answers and the batch dialog's behaviour come from the test, while the progress and
 * automation methods work on the caller's model and keep only a pointer to it.
 */
#include "shell/RecordingView.h"

#include "batch/SearchAutomationModel.h"

#include <algorithm>

#include "foundation/TextUtil.h"
#include "shell/search/SearchRunProgress.h"

namespace rf {

// ---- RecordingView ----

const char* RecordingView::PageName(Page page) {
    switch (page) {
        case Page::Rates:
            return "Rates";
        case Page::Results:
            return "Results";
        case Page::Website:
            return "Website";
        case Page::Map:
            return "Map";
        case Page::Book:
            return "Book";
        case Page::WWW:
            return "WWW";
        case Page::SmartSearch:
            return "SmartSearch";
    }
    // Reached only for a value outside the enumerators, since each of them returns above.
    return "?";
}

void RecordingView::RefreshGridRows(int firstRow, int count) {
    calls.push_back("RefreshGridRows " + std::to_string(firstRow) + " " + std::to_string(count));
}

void RecordingView::RefreshGrid() { calls.push_back("RefreshGrid"); }

void RecordingView::CreatePage(Page page) {
    calls.push_back(std::string("CreatePage ") + PageName(page));
    // A second creation stops here, so a page has one tab and the callback runs once per real
    // change.
    if (!pages.insert(page).second) return;
    sheet.push_back(page);
    // Runs last, so the callback already finds the page in the set and in the tab order.
    if (onPageChanged) onPageChanged(page, true);
}

void RecordingView::RemovePage(Page page) {
    calls.push_back(std::string("RemovePage ") + PageName(page));
    if (pages.erase(page) == 0) return;
    std::erase(sheet, page);
    // The texts go with the page, so a page made again starts without its old caption and tip.
    captions.erase(page);
    tips.erase(page);
    if (onPageChanged) onPageChanged(page, false);
}

int RecordingView::GetPageIndex(Page page) const {
    auto it = std::find(sheet.begin(), sheet.end(), page);
    // Positions close up after a removal: with Rates, Map, Book in the sheet, Book is 2, and 1
    // once Map has gone.
    return it == sheet.end() ? -1 : static_cast<int>(it - sheet.begin());
}

void RecordingView::ActivatePage(Page page) {
    calls.push_back(std::string("ActivatePage ") + PageName(page));
    if (pages.count(page)) activePage = page;
}

void RecordingView::SetPageCaption(Page page, const std::string& caption) {
    calls.push_back(std::string("SetPageCaption ") + PageName(page) + " " + caption);
    if (pages.count(page)) captions[page] = caption;
}

void RecordingView::SetPageTip(Page page, const std::string& tip) {
    calls.push_back(std::string("SetPageTip ") + PageName(page) + " " + tip);
    if (pages.count(page)) tips[page] = tip;
}

void RecordingView::SetStatusLine(const std::string& text) {
    calls.push_back("SetStatusLine " + text);
    statusLine = text;
}

MessageAnswer RecordingView::ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                                         MessageIcon icon) {
    calls.push_back("ShowMessage " + caption + "|" + text);
    messages.push_back({text, caption, buttons, icon});
    // Each message uses up one queued answer, which is not checked against the buttons shown.
    if (!answers.empty()) {
        MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

void RecordingView::SetWindowTitle(const std::string& text) {
    calls.push_back("SetWindowTitle " + text);
    title = text;
}

bool RecordingView::OpenProgressDialog(SearchProgressModel& model) {
    // The failure returns before the model is touched, so its rows stay as they were.
    if (progressDialogFails) {
        calls.push_back("OpenProgressDialog failed");
        return false;
    }
    model.BuildSiteRows(668, 262, 130);  // the template's size at 2 pixels per dialog unit
    calls.push_back("OpenProgressDialog " + FormatInt(static_cast<long long>(model.m_Rows.size())));
    progressDialog = &model;
    return true;
}

int RecordingView::RunBatchDialog(BatchDialogModel& model) {
    calls.push_back("RunBatchDialog");
    // Calling an empty std::function would throw, hence the test.
    return batchDialog ? batchDialog(model) : -1;
}

void RecordingView::CloseProgressDialog() {
    calls.push_back("CloseProgressDialog");
    progressDialog = nullptr;
}

bool RecordingView::OpenAutomationWindow(SearchAutomationModel& model) {
    calls.push_back("OpenAutomationWindow");
    automationWindow = &model;
    // The view is set before the initialisation, which may already use it.
    model.SetView(automationView);
    model.OnInitDialog();
    return true;
}

void RecordingView::CloseAutomationWindow() {
    calls.push_back("CloseAutomationWindow");
    // The model outlives the window, so it must let go of the view while the pointer to it is
    // still held.
    if (automationWindow) automationWindow->SetView(nullptr);
    automationWindow = nullptr;
}

void RecordingView::ShowMessageDialog(const std::string& text, const std::string& url, const std::string& urlCaption,
                                      bool showAutoClose) {
    // The log line leaves out the button caption and the auto-close flag; the record below has
    // them. No queued answer is used.
    calls.push_back("ShowMessageDialog " + url + "|" + text);
    messageDialogs.push_back({text, url, urlCaption, showAutoClose});
}

void RecordingView::BeginWaitCursor() {
    calls.push_back("BeginWaitCursor");
    ++waitCursorDepth;
}

void RecordingView::EndWaitCursor() {
    calls.push_back("EndWaitCursor");
    // An unmatched end leaves the depth at 0 and shows only in the log.
    if (waitCursorDepth > 0) --waitCursorDepth;
}

}  // namespace rf
