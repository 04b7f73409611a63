#include "shell/RecordingView.h"

#include <algorithm>

#include "foundation/TextUtil.h"
#include "search/SearchRunProgress.h"

namespace rf {

// ---- ManualScheduler ----

int ManualScheduler::SetTimer(int id, int periodMs) {
    const int period = std::max(periodMs, 10);  // the shortest period a window timer has
    timers_[id] = Timer{period, now_ + period, nextOrder_++};
    calls.push_back("SetTimer " + std::to_string(id) + " " + std::to_string(periodMs));
    return id;
}

void ManualScheduler::KillTimer(int id) {
    timers_.erase(id);
    calls.push_back("KillTimer " + std::to_string(id));
}

int ManualScheduler::PeriodOf(int id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second.period;
}

int ManualScheduler::FiredCount(int id) const {
    auto it = fired_.find(id);
    return it == fired_.end() ? 0 : it->second;
}

void ManualScheduler::Advance(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due > end) continue;
            if (next == timers_.end() || it->second.due < next->second.due ||
                (it->second.due == next->second.due && it->second.order < next->second.order))
                next = it;
        }
        if (next == timers_.end()) break;
        const int id = next->first;
        now_ = next->second.due;
        next->second.due += next->second.period;
        ++fired_[id];
        if (handler_) handler_(id);  // may set or kill timers, this one included
    }
    now_ = end;
}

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
    return "?";
}

void RecordingView::RefreshGridRows(int firstRow, int count) {
    calls.push_back("RefreshGridRows " + std::to_string(firstRow) + " " + std::to_string(count));
}

void RecordingView::RefreshGrid() { calls.push_back("RefreshGrid"); }

void RecordingView::CreatePage(Page page) {
    calls.push_back(std::string("CreatePage ") + PageName(page));
    if (!pages.insert(page).second) return;
    if (onPageChanged) onPageChanged(page, true);
}

void RecordingView::RemovePage(Page page) {
    calls.push_back(std::string("RemovePage ") + PageName(page));
    if (pages.erase(page) == 0) return;
    captions.erase(page);
    tips.erase(page);
    if (onPageChanged) onPageChanged(page, false);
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
    if (progressDialogFails) {
        calls.push_back("OpenProgressDialog failed");
        return false;
    }
    model.BuildSiteRows(668, 262, 130);  // the template's size at 2 pixels per dialog unit
    calls.push_back("OpenProgressDialog " + FormatInt(static_cast<long long>(model.m_Rows.size())));
    progressDialog = &model;
    return true;
}

void RecordingView::CloseProgressDialog() {
    calls.push_back("CloseProgressDialog");
    progressDialog = nullptr;
}

void RecordingView::ShowMessageDialog(const std::string& text, const std::string& url, const std::string& urlCaption,
                                      bool showAutoClose) {
    calls.push_back("ShowMessageDialog " + url + "|" + text);
    messageDialogs.push_back({text, url, urlCaption, showAutoClose});
}

void RecordingView::BeginWaitCursor() {
    calls.push_back("BeginWaitCursor");
    ++waitCursorDepth;
}

void RecordingView::EndWaitCursor() {
    calls.push_back("EndWaitCursor");
    if (waitCursorDepth > 0) --waitCursorDepth;
}

}  // namespace rf
