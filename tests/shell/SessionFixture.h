// A client session against the in-process stand-in service: the stand-in on an ephemeral plain
// port, the service globals pointing at it, a main dialog on a recording view, and a recording
// login view for the login model.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/FoundationGlobals.h"
#include "foundation/HttpClient.h"
#include "foundation/ConfFile.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "foundation/Globals.h"
#include "shell/LoginModel.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "shell/Session.h"
#include "tools/standin/StandIn.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace rf::test {

// Records what the login model asks of its window.
class RecordingLoginView final : public LoginView {
public:
    MessageTarget Target() const override { return target.Target(); }
    void UpdateControls() override { calls.push_back("UpdateControls"); }
    void EnableInput(bool enable) override {
        inputEnabled = enable;
        calls.push_back(enable ? "EnableInput" : "DisableInput");
    }
    void EnableExit(bool enable) override { exitEnabled = enable; }
    void SetStatus(const std::string& text) override {
        status = text;
        statuses.push_back(text);
    }
    void ShowProgress(int low, int high, int position) override {
        progressShown = true;
        progress = {low, high, position};
    }
    void HideProgress() override { progressShown = false; }
    void FocusEmail(bool selectAll) override { calls.push_back(selectAll ? "FocusEmail selected" : "FocusEmail"); }
    void FocusPassword() override { calls.push_back("FocusPassword"); }
    void ShowCentred() override { calls.push_back("ShowCentred"); }
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon) override {
        messages.push_back({caption, text});
    }
    void Navigate(const std::string& url) override { navigated.push_back(url); }
    void OpenInBrowser(const std::string& url) override { opened.push_back(url); }
    void EndDialog(int r) override {
        ended = true;
        result = r;
    }
    void Pause(int) override {}
    // Forgets what was recorded (the target stays).
    void Reset() {
        calls.clear();
        navigated.clear();
        opened.clear();
        messages.clear();
        status.clear();
        statuses.clear();
        inputEnabled = exitEnabled = true;
        progressShown = ended = false;
        progress.clear();
        result = -1;
    }

    RecordingTarget target;
    std::vector<std::string> calls, navigated, opened;
    std::vector<std::pair<std::string, std::string>> messages;  // caption, text
    std::string status;
    std::vector<std::string> statuses;
    bool inputEnabled = true, exitEnabled = true, progressShown = false, ended = false;
    std::vector<int> progress;
    int result = -1;
};

// Runs one login through the model: the typed values, the login thread, and the reply handed to the
// model; true when a reply came and was handled.
inline bool RunLogin(LoginModel& model, RecordingLoginView& view, const std::string& email,
                     const std::string& password) {
    model.m_strEmail = email;
    model.m_strPassword = password;
    if (!model.OnOK()) return false;
    Message reply;
    if (!view.target.WaitNext(reply, std::chrono::seconds(10))) return false;
    EXPECT_EQ(reply.id, WM_LOGIN_REPLY);
    model.OnLoginReply(reply.Take<LoginReply>());
    return true;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings().Clear();
        ResetGlobals();
        folder_ = MakePrivateTempFolder();
        ASSERT_FALSE(folder_.empty());
        g_strProgramFolder = folder_;
        SetHttpRetryPause([](std::chrono::milliseconds) {});
        ASSERT_TRUE(service_.Load(std::string(RF_STANDIN_DATA_DIR) + "/")) << service_.Error();
        service_.Register(standIn_);
        standin::StandInOptions options;
        options.tlsPort = -1;
        ASSERT_TRUE(standIn_.Start(options)) << standIn_.Error();
        PointAtStandIn(standIn_.PlainPort());
        model_.m_strFolder = folder_;
    }
    void TearDown() override {
        WorkerThreads::Instance().JoinAll(std::chrono::seconds(10));
        standIn_.Stop();
        SetHttpRetryPause(nullptr);
        Settings().Clear();
        ResetGlobals();
        RemoveTree(folder_);
    }
    static void PointAtStandIn(int port) {
        g_strServiceHost = "127.0.0.1";
        g_nServicePort = port;
        g_bServiceSsl = 0;
    }

    // Runs a login with the typed values; true when a reply came and was handled.
    bool LogIn(const std::string& email, const std::string& password) {
        return RunLogin(model_, loginView_, email, password);
    }
    bool LogInAsGuest() { return LogIn("", ""); }

    // Hands the next worker message for the main dialog to it; false when none came in time.
    bool DeliverNext(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        Message msg;
        if (!view_.target.WaitNext(msg, wait)) return false;
        if (msg.id == WM_SERVICE_REPLY) dlg_.OnServiceReply(msg);
        delivered_.push_back(msg.id);
        return true;
    }

    std::string folder_;
    standin::StandIn standIn_;
    standin::ServiceStandIn service_{standin::Demo()};
    RecordingView view_;
    CRoomfinchDlg dlg_{&view_};
    RecordingLoginView loginView_;
    LoginModel model_{&dlg_, &loginView_};
    std::vector<unsigned> delivered_;
};

}  // namespace rf::test
