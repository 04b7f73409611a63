// The login request: its records, the worker thread that sends it, the checks of what the user
// typed, and the login log.
//
// The login log "<program folder>Login.dbg" is written anew at every attempt and never holds the
// password: the login path is written with its Password value (and, for a guest, its Email value)
// as "***". The reply handler appends the reply with every Password assignment masked, and a
// successful login deletes the file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/TimeValue.h"
#include "platform/Messages.h"

// Posted by LoginThread to the login dialog (wParam 0, the payload a LoginReply).
inline constexpr unsigned WM_LOGIN_REPLY = rf::WM_USER + 4;

// The client's version as it is sent, compared and shown.
inline constexpr char kClientVersion[] = "2.75";
inline constexpr double kClientVersionNumber = 2.75;

// Longest e-mail and password the login takes (the request's fields hold 127 characters).
inline constexpr std::size_t kMaxLoginField = 127;

// One login for LoginThread, which owns it.
struct LoginRequest {
    std::string email;     // at most 127 characters
    std::string password;  // at most 127 characters
    std::uint8_t useProxy = 0;
    std::string proxyHost;
    int proxyPort = 80;
    rf::MessageTarget replyWindow;
    int DistributionPartnerID = 0;
};

// What LoginThread posts; the receiver owns it.
struct LoginReply {
    bool hasText = false;  // the request was answered
    std::string text;      // the reply: headers, an empty line and the body
    int length = 0;
    std::uint8_t success = 0;
};

// The anonymous credential: the e-mail and the password of a guest login (a setting).
std::string GuestCredential();

// The path of the login request: "/Roomfinch/Scripts/License/RF_LoginEx257.asp?Email=%s&
// Password=%s&Version=2.75&IP=%s&OSInfo=%s&DistributionPartnerID=%d", the e-mail and password
// UrlEncoded, then every blank of the path written "%20".
std::string BuildLoginPath(const std::string& email, const std::string& password, const std::string& ips,
                           const std::string& osInfo, int distributionPartnerId);

// The path as the login log shows it: the Password value (and for a guest the Email value too)
// replaced by "***".
std::string MaskLoginPath(const std::string& path, bool guest);

// The text with the value of every "Password=" and "SessionID=" assignment (keys in any letter
// case, "NewPassword=" included) written "***": up to the next '|', '&', CR or LF.
std::string MaskLoginSecrets(std::string_view text);

// The worker-thread procedure: sends the login and posts WM_LOGIN_REPLY. Returns 0. cancel, when
// given, ends the request early once it is set (the reply then tells of no answer).
int LoginThread(std::unique_ptr<LoginRequest> request, const std::atomic<std::uint8_t>* cancel = nullptr);
// Starts it on a registered worker thread, which the close cancels; the worker's id.
std::uint64_t StartLoginThread(std::unique_ptr<LoginRequest> request);

// What OnOK does with the typed values (after trimming).
enum class LoginCheck {
    Guest,          // both empty: a guest login
    Named,          // a named login with a valid e-mail
    FocusEmail,     // e-mail empty, password given: focus the e-mail edit
    FocusPassword,  // e-mail given, password empty: focus the password edit
    GuestEmail,     // the e-mail is the anonymous credential (any letter case): "Invalid login"
    BadEmail,       // no '@', or its last '.' does not follow the first '@': "Invalid login"
};
// Trims blanks on both sides of both values in place and checks them.
LoginCheck CheckLoginInput(std::string& email, std::string& password);
// The e-mail holds '@' and its last '.' comes after the first '@'.
bool IsPlausibleEmail(std::string_view email);

// "<folder>Login.dbg".
std::string LoginLogPath(const std::string& folder);
// Writes the login log anew (mode 0600): the local time of `now`, the e-mail line or the guest
// line, and the masked login path. False when the file cannot be written.
bool WriteLoginLog(const std::string& folder, const CTime& now, const std::string& email, bool guest,
                   const std::string& loginPath);
// Appends text to the login log (created when missing).
bool AppendLoginLog(const std::string& folder, std::string_view text);
