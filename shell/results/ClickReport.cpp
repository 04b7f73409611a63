/*
 * Turns an address into a request path and sends it from a worker thread. StartUrlClickReport
 * builds the whole path on the calling thread, so the worker owns one finished string and reads no
 * user data.
 */
#include "shell/results/ClickReport.h"

#include "foundation/Utilities.h"
#include "platform/Threads.h"
#include "shell/Session.h"

namespace rf {

ClickReportParts SplitAddressForReport(std::string_view address) {
    ClickReportParts parts;
    std::size_t rest = 0;
    if (const std::size_t slashes = address.find("//"); slashes != std::string_view::npos) {
        rest = slashes + 2;
        parts.protocol.assign(address.substr(0, rest));
    } else {
        parts.protocol = "http://";
    }
    const std::size_t slash = address.find('/', rest);
    if (slash == std::string_view::npos) {
        parts.server.assign(address.substr(rest));
        parts.path = "/";
    } else {
        parts.server.assign(address.substr(rest, slash - rest));
        parts.path.assign(address.substr(slash));
    }
    return parts;
}

namespace {

std::string EncodedCut(std::string text, std::size_t limit) {
    // The limit counts characters before encoding, so the result can be longer than the limit.
    if (text.size() > limit) text.resize(limit);
    UrlEncode(text);
    return text;
}

// UrlEncode writes every '%' of the text as "%25", so each '%' of its result starts an escape.
std::string CutEncoded(std::string encoded, std::size_t limit) {
    if (encoded.size() <= limit) return encoded;
    std::size_t n = limit;
    // Drops an escape that the cut would split. With limit 4, "abc%20" becomes "abc" and "ab%20x"
    // becomes "ab", while "a%20bc" keeps its complete escape as "a%20".
    if (encoded[n - 1] == '%')
        n -= 1;
    else if (n >= 2 && encoded[n - 2] == '%')
        n -= 2;
    encoded.resize(n);
    return encoded;
}

}  // namespace

std::string ClickReportPath(int userId, int sessionId, std::string_view address) {
    ClickReportParts parts = SplitAddressForReport(address);
    UrlEncode(parts.path);
    const std::string protocol = EncodedCut(std::move(parts.protocol), kClickProtocolMax);
    const std::string server = EncodedCut(std::move(parts.server), kClickServerMax);
    const std::string path = CutEncoded(std::move(parts.path), kClickPathMax);
    return ServiceScriptPath(FormatServiceText("RF_AddURLClick.asp?UserID=%d&SessionID=%d&Protocol=%s&Server=%s&URL=%s",
                                               userId, sessionId, protocol.c_str(), server.c_str(), path.c_str()));
}

int UrlClickReportThread(std::unique_ptr<UrlClickReport> report, const std::atomic<std::uint8_t>* stop) {
    if (!report) return 0;
    std::string reply;
    ServiceCall(report->path, &reply, std::string(), nullptr, false, std::string(), 80, stop);
    return 0;
}

std::uint64_t StartUrlClickReport(int userId, int sessionId, const std::string& address) {
    if (address.empty()) return 0;
    // The shared holder keeps the lambda copyable, which a captured unique_ptr would not. The
    // report is moved out when the lambda runs, so it can be sent only once.
    auto report = std::make_shared<std::unique_ptr<UrlClickReport>>(
        std::make_unique<UrlClickReport>(UrlClickReport{ClickReportPath(userId, sessionId, address)}));
    return WorkerThreads::Instance().StartWithStopFlag(
        "click report",
        [report](const std::atomic<std::uint8_t>* stop) { UrlClickReportThread(std::move(*report), stop); });
}

}  // namespace rf
