/*
 * Fills two tables: one from a model type to the function that builds its dialog and runs it, the
 * other from a command or message id to a call on the main dialog object. The two registrations
 * don't depend on each other, and neither opens a dialog itself: the lambdas stored here run
 * later, when a model is run or a command arrives.
 */
#include "shell/ui/ShellDialogs.h"

#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/ui/AccountDlgs.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SmallDlgs.h"

namespace {

// The runner of a model type: its dialog, owned by the main window.
template <class Dialog, class Model>
void Register() {
    // Nothing is captured, so the runner can be kept as long as needed; the dialog lives on the
    // stack for one run and works on the caller's own model.
    rf::SetDialogRunner<Model>([](Model& model) {
        Dialog dlg(CModelDialog::DefaultParent(), model);
        return dlg.Run();
    });
}

}  // namespace

void RegisterShellDialogs() {
    Register<CChangeUserInfoDlg, rf::ChangeUserInfoModel>();
    Register<CChangePasswordDlg, rf::ChangePasswordModel>();
    Register<CTellOthersDlg, rf::TellOthersModel>();
    Register<CNetworkConnectionsDlg, rf::NetworkConnectionsModel>();
    Register<CTipsDlg, rf::TipsModel>();
    Register<CAboutDlg, rf::AboutModel>();
}

void RegisterShellDialogCommands() {
    for (int id : {int(rf::ID_FILE_TELL_OTHERS), int(rf::ID_HELP_TELL_OTHERS), rf::IDC_TELLOTHERS})
        CMainFrame::SetCommandHandler(id, [](CRoomfinchDlg& dlg) { dlg.OnTellOthers(); });
    CMainFrame::SetCommandHandler(rf::ID_CHANGE_PASSWORD, [](CRoomfinchDlg& dlg) { dlg.OnChangePassword(); });
    CMainFrame::SetCommandHandler(rf::ID_CHANGE_USER_INFO, [](CRoomfinchDlg& dlg) { dlg.OnChangeUserInfo(); });
    CMainFrame::SetCommandHandler(rf::ID_NETWORK_CONNECTIONS, [](CRoomfinchDlg& dlg) { dlg.OnNetworkConnections(); });
    CMainFrame::SetCommandHandler(rf::ID_TIPS, [](CRoomfinchDlg& dlg) { dlg.OnTips(); });
    CMainFrame::SetCommandHandler(rf::ID_ABOUT, [](CRoomfinchDlg& dlg) { dlg.OnAbout(); });
    CMainFrame::SetMessageHandler(rf::WM_SHOW_TIPS, [](CRoomfinchDlg& dlg, rf::Message&) { dlg.OnShowTipsAtStartup(); });
}
