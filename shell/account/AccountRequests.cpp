/*
 * Builds the request paths and the mail body for the account dialogs, and checks the service's
 * replies. A path begins as a script name with the user and session numbers, takes its texts
 * through QueryText, and goes through ServiceScriptPath last. The path builders and the two checks
 * make no call themselves: the caller sends the path and then hands the reply text to the check
 * that belongs to it. SendTellOthersMail is the exception, building its mail and sending it in one
 * step.
 */
#include "shell/account/AccountRequests.h"

#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "shell/Session.h"

namespace rf {
namespace {

// A typed text for a query: apostrophes doubled (the service's rule), then UrlEncoded.
std::string QueryText(std::string text, bool doubleQuotes = false) {
    // Doubling works on the raw text, so it comes before the encoding: O'Neil becomes O''Neil
    // first, and UrlEncode then sees both apostrophes.
    if (doubleQuotes) ReplaceAll(text, "'", "''");
    UrlEncode(text);
    return text;
}

}  // namespace

std::string UpdateUserInfoPath(const AccountSession& s, const UserDetails& d) {
    std::string query =
        "RF_UpdateUserInfoEx.asp?UserID=" + FormatInt(s.userId) + "&SessionID=" + FormatInt(s.sessionId);
    // The table points at the fields of d rather than copying them, and its order is the order of
    // the parameters in the query.
    const std::pair<const char*, const std::string*> texts[] = {{"Email", &d.Email},
                                                                {"FirstName", &d.FirstName},
                                                                {"LastName", &d.LastName},
                                                                {"Address1", &d.Address1},
                                                                {"Address2", &d.Address2},
                                                                {"City", &d.City},
                                                                {"State", &d.State},
                                                                {"Zip", &d.Zip},
                                                                {"Country", &d.Country},
                                                                {"Phone", &d.Phone},
                                                                {"Fax", &d.Fax}};
    // An empty detail is still sent, as in "&Fax=", so the query carries all eleven keys whatever
    // the user left blank.
    for (const auto& [key, value] : texts) query += std::string("&") + key + "=" + QueryText(*value, true);
    query += std::string("&SendEmail=") + (d.SendEmail ? "1" : "0");
    return ServiceScriptPath(query);
}

std::string ChangePasswordPath(const AccountSession& s, const std::string& currentPassword,
                               const std::string& newPassword) {
    // Unlike the user details, the passwords keep their apostrophes single;
    // PasswordChangeConfirmed likewise compares with the password as typed.
    return ServiceScriptPath("RF_ChangePassword.asp?UserID=" + FormatInt(s.userId) +
                             "&SessionID=" + FormatInt(s.sessionId) + "&Password=" + QueryText(currentPassword) +
                             "&NewPassword=" + QueryText(newPassword));
}

bool PasswordChangeConfirmed(std::string_view reply, const std::string& newPassword) {
    // A reply without the key is no confirmation, even of an empty new password.
    return reply.find("Password=") != std::string_view::npos && GetReplyValue("Password", reply) == newPassword;
}

// A Success value that LeadingInt reads as any number other than 1 counts as no confirmation.
bool UserInfoUpdateConfirmed(std::string_view reply) { return LeadingInt(GetReplyValue("Success", reply)) == 1; }

TellOthersMail BuildTellOthersMail(const AccountSession& s, const std::string& fromEmail, const std::string& fromName,
                                   const std::string& toEmail, const std::string& message) {
    TellOthersMail mail;
    mail.path = ServiceScriptPath("RF_SendEmail.asp?FromEmail=" + QueryText(fromEmail) +
                                  "&FromName=" + QueryText(fromName) + "&ToEmail=" + QueryText(toEmail) +
                                  "&UserID=" + FormatInt(s.userId) + "&SessionID=" + FormatInt(s.sessionId));
    // The message travels in the body, so its length adds nothing to the path.
    mail.body = "EmailMessage=" + FormEncode(message);
    return mail;
}

void SendTellOthersMail(const AccountSession& s, const std::string& fromEmail, const std::string& fromName,
                        const std::string& toEmail, const std::string& message) {
    const TellOthersMail mail = BuildTellOthersMail(s, fromEmail, fromName, toEmail, message);
    std::string reply;
    // Handing over a body makes this call a POST. The call's result is dropped along with the
    // reply, so the caller learns nothing about the delivery.
    ServiceCall(mail.path, &reply, std::string(), &mail.body);
}

}  // namespace rf
