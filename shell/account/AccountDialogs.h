// The account dialogs without their widgets: Change User Information (CChangeUserInfoDlg, dialog
// 145), Change Password (CChangePasswordDlg, 144) and Tell Others About Roomfinch (CTellOthersDlg,
// 214). The wx dialogs in shell/ui draw these models: they put the control values into the members
// before each handler runs and show what the handler asks through AccountDialogView. Each request
// goes synchronously on the main thread with the standard service call.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/Messages.h"
#include "shell/MainView.h"
#include "shell/account/AccountRequests.h"

class CNameValue;

namespace rf {

// What the account dialogs need of their window.
class AccountDialogView {
public:
    virtual ~AccountDialogView() = default;
    virtual void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // Gives a control the focus, with its text selected when selectAll.
    virtual void FocusControl(int id, bool selectAll) = 0;
    virtual void EndDialog(int result) = 0;
    // The wait cursor while the mails go out.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Tell Others: Send enabled or not.
    virtual void EnableSend(bool enable) { (void)enable; }
};

// The proxy values of the main dialog that two of the requests take.
struct ProxyValues {
    bool use = false;
    std::string host;
    int port = 80;
};

class ChangeUserInfoModel {
public:
    enum : int {
        IDC_FIRST_NAME = 1040,
        IDC_LAST_NAME = 1041,
        IDC_EMAIL = 1034,
        IDC_ADDRESS1 = 1043,
        IDC_ADDRESS2 = 1044,
        IDC_CITY = 1045,
        IDC_STATE = 1065,
        IDC_ZIP = 1047,
        IDC_COUNTRY = 1066,
        IDC_PHONE = 1049,
        IDC_FAX = 1050,
        IDC_SEND_EMAIL = 1123,
    };
    // The state codes (an empty entry first, "Other" last) and the 243 countries of the combos.
    static const std::vector<std::string>& StateCodes();
    static const std::vector<std::string>& CountryNames();
    // The tooltip of each control that has one (Ok is control 1, Cancel 2).
    static const std::vector<std::pair<int, const char*>>& ToolTips();
    // The longest text each edit takes (0 for the combos, which take any).
    static std::size_t LimitOf(int id);
    // The edits in the order of the details: (control id, member).
    std::vector<std::pair<int, std::string*>> Texts();

    AccountSession m_Session;
    UserDetails m_Details;  // in: the user record's values; out (1): what the service stored
    ProxyValues m_Proxy;
    AccountDialogView* m_pView = nullptr;

    // Checks the values in order (lengths, then the required fields), sends them and ends the
    // dialog with 1 when the service confirms; otherwise it tells why and the dialog stays open.
    void OnOK();
};

class ChangePasswordModel {
public:
    enum : int { IDC_CURRENT = 1039, IDC_NEW = 1040, IDC_RETYPED = 1041 };
    static const std::vector<std::pair<int, const char*>>& ToolTips();

    AccountSession m_Session;
    std::string m_strStoredPassword;                   // the user record's password, handed in
    std::string m_strCurrent, m_strNew, m_strRetyped;  // what the user typed
    ProxyValues m_Proxy;
    AccountDialogView* m_pView = nullptr;

    // The typed passwords compared exactly, then the change sent; ends with 1 only when the service
    // confirms the new password, with 0 when it does not.
    void OnOK();
};

class TellOthersModel {
public:
    enum : int {
        IDC_FIRST_RECIPIENT = 1224,  // 1224..1228
        IDC_MESSAGE = 1167,
        IDC_EMAIL = 1034,
        IDC_NAME = 1092,
    };
    static constexpr int kRecipients = 5;

    const CNameValue* m_pUserInfo = nullptr;  // handed in
    std::array<std::string, kRecipients> m_strRecipients;
    std::string m_strMessage;  // lines ended by CR LF; Windows-1252 bytes (0x92 the apostrophe)
    std::string m_strEmail;
    std::string m_strName;
    AccountDialogView* m_pView = nullptr;

    // The sender from the user record (not for the guest), the invitation, Send disabled.
    void OnInitDialog();
    // Any edit changed: Send is enabled by CanSend.
    void OnFieldChange();
    // A sender's e-mail with '@', a message and a name, and at least one recipient with '@'.
    bool CanSend() const;
    // One mail per recipient that holds '@', then the dialog ends with 1.
    void OnOK();

    // The invitation: the register page for the guest (or a user without a UserID), else the
    // user's referral page.
    static std::string InvitationText(bool guest, int userId);
};

}  // namespace rf
