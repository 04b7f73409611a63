/*
 * Checks what the user typed, builds the login path, sends it from a worker thread and keeps the
 * login log. For every request it is given, the worker posts one reply, whether or not the service
 * answered, and the reply's fields tell the two cases apart. WriteLoginLog masks the path itself,
 * but AppendLoginLog writes its text unchanged, so secrets have to be masked before that call.
 */
#include "shell/Login.h"

#include "foundation/File.h"
#include "foundation/HttpClient.h"
#include "foundation/SystemUtil.h"
#include "foundation/TextUtil.h"
#include "foundation/Utilities.h"
#include "platform/Threads.h"
#include "foundation/ImplementationSettings.h"
#include "shell/Session.h"

std::string GuestCredential() { return rf::ShellSetting(rf::setting::kGuestCredential); }

std::string BuildLoginPath(const std::string& email, const std::string& password, const std::string& ips,
                           const std::string& osInfo, int distributionPartnerId) {
    // Copies, because UrlEncode changes its argument in place. Unencoded, an '&' in the password
    // would end the value early.
    std::string e = email;
    std::string p = password;
    UrlEncode(e);
    UrlEncode(p);
    std::string query = "RF_LoginEx257.asp?Email=" + e + "&Password=" + p + "&Version=" + kClientVersion +
                        "&IP=" + ips + "&OSInfo=" + osInfo +
                        "&DistributionPartnerID=" + rf::FormatInt(distributionPartnerId);
    return ServiceScriptPath(query);
}

namespace {

// Writes the value after every occurrence of key (ignoring case) as "***", up to the next byte of
// `stops` or the end.
void MaskValues(std::string& text, std::string_view key, std::string_view stops) {
    // In "Password=ab&IP=1" the value runs from 9 up to 11, giving "Password=***&IP=1", and the
    // search goes on at 12.
    std::size_t at = 0;
    while ((at = rf::FindNoCase(text, key, at)) != std::string::npos) {
        std::size_t start = at + key.size();
        std::size_t end = text.find_first_of(stops, start);
        if (end == std::string::npos) end = text.size();
        text.replace(start, end - start, "***");
        // Continues behind the three stars, so the loop moves on even when the value was empty.
        at = start + 3;
    }
}

}  // namespace

std::string MaskLoginPath(const std::string& path, bool guest) {
    std::string out = path;
    MaskValues(out, "Password=", "&");
    // A guest's e-mail is the same credential as the password, so leaving it readable would reveal
    // what was just masked.
    if (guest) MaskValues(out, "Email=", "&");
    return out;
}

// The stops include '|' and line ends, so only the value is lost: "SessionID=12|Name=x" becomes
// "SessionID=***|Name=x".
std::string MaskLoginSecrets(std::string_view text) {
    std::string out(text);
    MaskValues(out, "Password=", "|&\r\n");
    MaskValues(out, "SessionID=", "|&\r\n");
    rf::MaskCookieValues(out, "***");  // the reply's header block keeps its session cookies
    return out;
}

// A null request posts nothing. Otherwise a failed or cancelled call still posts a reply, with
// hasText false and success 0, so the dialog is not left waiting.
int LoginThread(std::unique_ptr<LoginRequest> request, const std::atomic<std::uint8_t>* cancel) {
    if (!request) return 0;
    const std::string path = BuildLoginPath(request->email, request->password, GetLocalIPs(), GetWindowsVersionText(),
                                            request->DistributionPartnerID);
    auto reply = std::make_unique<LoginReply>();
    std::string text;
    if (ServiceCall(path, &text, std::string(), nullptr, request->useProxy != 0, request->proxyHost,
                    request->proxyPort, cancel) == 0) {
        reply->text = std::move(text);
        // Measured on reply->text, since `text` has been moved from.
        reply->length = static_cast<int>(reply->text.size());
        reply->hasText = true;
        reply->success = 1;
    }
    rf::Message msg(WM_LOGIN_REPLY, 0, 0);
    msg.Attach(std::move(reply));
    request->replyWindow.Post(std::move(msg));  // a dialog that has ended frees the reply
    return 0;
}

std::uint64_t StartLoginThread(std::unique_ptr<LoginRequest> request) {
    // A closure holding a unique_ptr cannot be copied; the shared_ptr around it keeps the closure
    // copyable. The request is moved out when the thread runs, so the closure is good for one run.
    auto shared = std::make_shared<std::unique_ptr<LoginRequest>>(std::move(request));
    // Both closures own the flag, so setting it after the login has ended still touches live
    // memory.
    auto cancel = std::make_shared<std::atomic<std::uint8_t>>(0);
    return rf::WorkerThreads::Instance().Start(
        "login", [shared, cancel] { LoginThread(std::move(*shared), cancel.get()); }, [cancel] { cancel->store(1); });
}

namespace {

// Removes blanks and tabs at the ends only; a text of nothing else becomes "".
std::string Trimmed(std::string_view text) {
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return std::string();
    std::size_t e = text.find_last_not_of(" \t");
    return std::string(text.substr(b, e - b + 1));
}

}  // namespace

bool IsPlausibleEmail(std::string_view email) {
    std::size_t at = email.find('@');
    if (at == std::string_view::npos) return false;
    std::size_t dot = email.rfind('.');
    return dot != std::string_view::npos && dot > at;
}

// The order decides the answer: both fields empty must be seen before either single one, or a
// guest login would ask for an e-mail. The guest credential is tested before the e-mail's form, so
// it gives GuestEmail whatever it looks like.
LoginCheck CheckLoginInput(std::string& email, std::string& password) {
    email = Trimmed(email);
    password = Trimmed(password);
    if (email.empty() && password.empty()) return LoginCheck::Guest;
    if (email.empty()) return LoginCheck::FocusEmail;
    if (password.empty()) return LoginCheck::FocusPassword;
    if (rf::EqualsNoCase(email, GuestCredential())) return LoginCheck::GuestEmail;
    if (!IsPlausibleEmail(email)) return LoginCheck::BadEmail;
    return LoginCheck::Named;
}

// The name is appended directly, so `folder` must end with its separator.
std::string LoginLogPath(const std::string& folder) { return folder + "Login.dbg"; }

bool WriteLoginLog(const std::string& folder, const CTime& now, const std::string& email, bool guest,
                   const std::string& loginPath) {
    std::string text = FormatServiceText("Logging in: %02d/%02d/%d %02d:%02d:%02d\r\n", now.GetMonth(), now.GetDay(),
                                         now.GetYear(), now.GetHour(), now.GetMinute(), now.GetSecond());
    if (guest)
        text += "Logging in anonymously...\r\n";
    else
        text += "Logging in with Email [" + email + "]\r\n";
    text += "Login URL[" + MaskLoginPath(loginPath, guest) + "]\r\n";
    CDiskFile file(LoginLogPath(folder), CDiskFile::modeWrite, 0600);
    // Success needs the open, the write and the close, so an error that shows only on closing is
    // reported too.
    return file.IsOpen() && file.Write(text) && file.Close();
}

bool AppendLoginLog(const std::string& folder, std::string_view text) {
    CDiskFile file(LoginLogPath(folder), CDiskFile::modeAppend, 0600);
    return file.IsOpen() && file.Write(text) && file.Close();
}
