// The click report: every address the program shows in its own browser pages is told to the
// service with "RF_AddURLClick.asp" (the user's UserID and SessionID, and the address split into
// its protocol, server and path), on a registered worker thread of its own that posts nothing
// back. The request path holds the SessionID: it is never written to a log.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rf {

// An address split for the report: the protocol up to and including the first "//" ("http://"
// when there is none, the rest then starting at the address's beginning); the server from there
// up to the next '/'; the path from that '/' on ("/" when there is none).
struct ClickReportParts {
    std::string protocol, server, path;
};
ClickReportParts SplitAddressForReport(std::string_view address);

// The field limits of the report: protocol, server and the encoded path.
inline constexpr std::size_t kClickProtocolMax = 16;
inline constexpr std::size_t kClickServerMax = 64;
inline constexpr std::size_t kClickPathMax = 255;

// The report's request path: "/Roomfinch/Scripts/License/RF_AddURLClick.asp?UserID=%d&
// SessionID=%d&Protocol=%s&Server=%s&URL=%s". The protocol and the server are cut to 16 and 64
// characters and then percent-encoded (UrlEncode), so that nothing in them can add a field of
// their own to the query; the path is encoded and then cut to 255 characters, never inside a
// "%XX".
std::string ClickReportPath(int userId, int sessionId, std::string_view address);

// The record a report thread owns.
struct UrlClickReport {
    std::string path;
};

// The worker-thread procedure: one GET of the path to the service (ServiceCall: 3 attempts,
// secure and HTTP/1.1 as the service settings say); the reply and its result are ignored. stop
// ends the request early. Returns 0.
int UrlClickReportThread(std::unique_ptr<UrlClickReport> report, const std::atomic<std::uint8_t>* stop = nullptr);

// Reports the address for the user on a registered worker thread (rf::WorkerThreads, so the close
// sequence joins it); an empty address reports nothing. The worker's id, 0 when none started.
std::uint64_t StartUrlClickReport(int userId, int sessionId, const std::string& address);

}  // namespace rf
