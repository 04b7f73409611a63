// The main dialog's account commands: Tell Others, Change Password and Change User Information.
#include "shell/DialogRunner.h"
#include "shell/RoomfinchDlg.h"
#include "shell/account/AccountDialogs.h"

namespace {

rf::ProxyValues ProxyOf(const CRoomfinchDlg& d) { return {d.m_bUseProxy != 0, d.m_strProxyHost, d.m_nProxyPort}; }

rf::AccountSession SessionOf(const CNameValue& user) { return {user.GetInt("UserID"), user.GetInt("SessionID")}; }

// The details of the user record and back, by the record's keys.
struct DetailKey {
    const char* key;
    // A pointer to member lets one table serve both directions, reading the record into the model
    // and writing it back.
    std::string rf::UserDetails::*member;
};
// Both loops of OnChangeUserInfo walk this list, so a text detail missing here would be neither
// shown nor saved. SendEmail is handled apart because it is an int and the members here are
// strings.
constexpr DetailKey kDetailKeys[] = {
    {"FirstName", &rf::UserDetails::FirstName},
    {"LastName", &rf::UserDetails::LastName},
    {"Email", &rf::UserDetails::Email},
    {"Address1", &rf::UserDetails::Address1},
    {"Address2", &rf::UserDetails::Address2},
    {"City", &rf::UserDetails::City},
    {"State", &rf::UserDetails::State},
    {"Zip", &rf::UserDetails::Zip},
    {"Country", &rf::UserDetails::Country},
    {"Phone", &rf::UserDetails::Phone},
    {"Fax", &rf::UserDetails::Fax},
};

}  // namespace

void CRoomfinchDlg::OnTellOthers() {
    rf::TellOthersModel model;
    // The model gets a pointer to the live record, not a copy of it.
    model.m_pUserInfo = &UserInfo;
    rf::RunDialog(model);
}

void CRoomfinchDlg::OnChangePassword() {
    if (UserInfo.GetBool("DemoUser")) return;
    rf::ChangePasswordModel model;
    model.m_Session = SessionOf(UserInfo);
    model.m_strStoredPassword = UserInfo.Get("Password");
    model.m_Proxy = ProxyOf(*this);
    // The record takes the new password only when the dialog ends with 1. LaunchAnotherInstance
    // later reads the same "Password" value to hand it to a further copy.
    if (rf::RunDialog(model) == 1) UserInfo.Set("Password", model.m_strNew);
}

void CRoomfinchDlg::OnChangeUserInfo() {
    if (UserInfo.GetBool("DemoUser")) return;
    rf::ChangeUserInfoModel model;
    model.m_Session = SessionOf(UserInfo);
    for (const DetailKey& k : kDetailKeys) model.m_Details.*k.member = UserInfo.Get(k.key);
    // Exactly 1 counts as on; a stored 2 would be taken as 0.
    model.m_Details.SendEmail = UserInfo.GetInt("SendEmail") == 1 ? 1 : 0;
    model.m_Proxy = ProxyOf(*this);
    if (rf::RunDialog(model) != 1) return;
    // Reached only after result 1, so a cancelled dialog leaves the record as it was.
    for (const DetailKey& k : kDetailKeys) UserInfo.Set(k.key, model.m_Details.*k.member);
    UserInfo.SetInt("SendEmail", model.m_Details.SendEmail ? 1 : 0);
}
