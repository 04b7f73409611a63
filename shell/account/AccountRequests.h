// The requests of the account dialogs to the service: the user's details, the password and the
// Tell Others mail. Each carries the user's SessionID beside the UserID, so the service can refuse
// a request that does not come from the user's open session.
#pragma once

#include <string>
#include <string_view>

namespace rf {

// The user and the session a request acts for (UserInfo's "UserID" and "SessionID").
struct AccountSession {
    int userId = 0;
    int sessionId = 0;
};

// The account details of Change User Information, as the user record keeps them.
struct UserDetails {
    std::string FirstName, LastName, Email, Address1, Address2, City, State, Zip, Country, Phone, Fax;
    int SendEmail = 0;
};

// "/Roomfinch/Scripts/License/RF_UpdateUserInfoEx.asp?UserID=%d&SessionID=%d&Email=%s&FirstName=%s&
// LastName=%s&Address1=%s&Address2=%s&City=%s&State=%s&Zip=%s&Country=%s&Phone=%s&Fax=%s&SendEmail=%d":
// in each text every "'" doubled, then UrlEncoded; SendEmail 1 or 0.
std::string UpdateUserInfoPath(const AccountSession& session, const UserDetails& details);

// "/Roomfinch/Scripts/License/RF_ChangePassword.asp?UserID=%d&SessionID=%d&Password=%s&NewPassword=%s"
// with both passwords UrlEncoded.
std::string ChangePasswordPath(const AccountSession& session, const std::string& currentPassword,
                               const std::string& newPassword);
// The service confirmed the change: its reply has "Password" and it equals the new password.
bool PasswordChangeConfirmed(std::string_view reply, const std::string& newPassword);
// The service confirmed the update: its reply's "Success" is 1.
bool UserInfoUpdateConfirmed(std::string_view reply);

// One Tell Others mail: "RF_SendEmail.asp?FromEmail=%s&FromName=%s&ToEmail=%s&UserID=%d&SessionID=%d"
// (the three texts UrlEncoded) and the form body "EmailMessage=" with the whole message form-encoded.
struct TellOthersMail {
    std::string path;
    std::string body;
};
TellOthersMail BuildTellOthersMail(const AccountSession& session, const std::string& fromEmail,
                                   const std::string& fromName, const std::string& toEmail, const std::string& message);
// Sends it with the standard service call (POST, no proxy); the reply is not read.
void SendTellOthersMail(const AccountSession& session, const std::string& fromEmail, const std::string& fromName,
                        const std::string& toEmail, const std::string& message);

}  // namespace rf
