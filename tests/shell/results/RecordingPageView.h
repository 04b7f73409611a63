// A browser page's window for the headless tests of WWWModel and WebsiteModel: records every call
// as one line ("NavigateTwoStep <url>", "EnableButton Print 1", ...) and keeps the state the calls
// leave. GetDocumentHtml keeps its continuation until the test answers it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/results/BrowserPageView.h"

namespace rf::test {

// Stands in for a page's window without showing anything: commands append to one ordered log,
// setters overwrite plain public fields, and the title and location getters return what those
// fields hold. Navigating changes neither title nor location, so a test sets these itself. The two
// HTML reads finish only when the test calls the matching Answer method, which lets it act between
// request and reply.
class RecordingPageView final : public BrowserPageView {
public:
    void NavigateTwoStep(const std::string& url) override { calls.push_back("NavigateTwoStep " + url); }
    void NavigateDirect(const std::string& url) override { calls.push_back("NavigateDirect " + url); }
    void FocusBrowser() override { calls.push_back("FocusBrowser"); }
    void GoBack() override { calls.push_back("GoBack"); }
    void GoForward() override { calls.push_back("GoForward"); }
    bool Print() override {
        calls.push_back("Print");
        return true;
    }
    std::string DocumentTitle() const override { return title; }
    void GetDocumentHtml(std::function<void(bool ok, const std::string& html)> then) override {
        calls.push_back("GetDocumentHtml");
        // One slot only: a second request before the answer replaces the first continuation, which
        // then never runs.
        pendingRead = std::move(then);
    }
    std::string LocationURL() const override { return location; }
    void GetBodyHtml(std::function<void(bool ok, const std::string& html)> then) override {
        calls.push_back("GetBodyHtml");
        pendingBody = std::move(then);
    }
    void EnableButton(PageButton button, bool enable) override {
        // Indexed by the enum's numeric value, as is enabled, so both must follow PageButton's
        // order and grow with it. Value 2 with false clears enabled[2] and logs "EnableButton
        // Print 0".
        static const char* const names[] = {"Back", "Next", "Print"};
        enabled[static_cast<int>(button)] = enable;
        calls.push_back(std::string("EnableButton ") + names[static_cast<int>(button)] + (enable ? " 1" : " 0"));
    }
    // Kept as state only; like ShowLock, it adds no line to calls, so exact comparisons of the log
    // don't see it.
    void SetStatusText(const std::string& text) override { status = text; }
    void SetAddressText(const std::string& text) override {
        address = text;
        calls.push_back("SetAddressText " + text);
    }
    void ShowLock(bool shown) override { lock = shown; }
    void PopupFavorites(const std::vector<std::pair<int, std::string>>& items) override {
        calls.push_back("PopupFavorites");
        popup = items;
    }
    void SetCaptionLine(const std::string& text) override {
        captionLine = text;
        calls.push_back("SetCaptionLine " + text);
    }

    // Answers the pending GetDocumentHtml (false: nothing was asked).
    bool AnswerRead(bool ok, const std::string& html) {
        if (!pendingRead) return false;
        auto then = std::move(pendingRead);
        // Emptied before the call, so a continuation that asks again keeps its new request, and a
        // second answer without one returns false.
        pendingRead = nullptr;
        then(ok, html);
        return true;
    }
    // Answers the pending GetBodyHtml (false: nothing was asked).
    bool AnswerBody(bool ok, const std::string& html) {
        if (!pendingBody) return false;
        auto then = std::move(pendingBody);
        pendingBody = nullptr;
        then(ok, html);
        return true;
    }
    bool IsEnabled(PageButton button) const { return enabled[static_cast<int>(button)]; }

    std::vector<std::string> calls;
    std::string title, status, address, captionLine;
    bool lock = false;
    // Buttons count as enabled until the first EnableButton says otherwise.
    bool enabled[3] = {true, true, true};
    std::vector<std::pair<int, std::string>> popup;
    std::function<void(bool, const std::string&)> pendingRead, pendingBody;
    std::string location;  // what LocationURL gives
};

}  // namespace rf::test
