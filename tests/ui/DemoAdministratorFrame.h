// The main window of the stand-in's demo administrator, logged in through the login dialog as a
// user would, with a window's registration run before the start-up.
#pragma once

#include <wx/button.h>
#include <wx/textctrl.h>

#include <chrono>
#include <functional>

#include "platform/wx/UiTestSupport.h"
#include "shell/ui/MainFrame.h"
#include "tests/ui/LoginPresser.h"
#include "tools/standin/service/ServiceStandIn.h"

namespace rf::test {

// The shown main window, or null when the start-up or the login failed (the frame is then gone).
inline CMainFrame* OpenAsDemoAdministrator(const std::function<void()>& registerWindow) {
    LoginPresser presser;
    presser.Start([](CLoginDlg& login) -> wxButton* {
        login.EmailEdit()->SetValue("admin@roomfinch.test");
        login.PasswordEdit()->SetValue(rf::standin::kDemoPassword);
        return login.LogInButton();
    });
    auto* frame = new CMainFrame;
    registerWindow();
    const bool started = frame->Dlg().OnInitDialog(*frame);
    presser.Stop();
    if (started && rf::PumpUntil([&] { return frame->IsShown(); }, std::chrono::seconds(5))) return frame;
    frame->Destroy();
    return nullptr;
}

}  // namespace rf::test
