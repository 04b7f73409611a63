// The session with the Roomfinch service: the standard service call, the records the session's
// worker threads take and post, and the two worker threads themselves.
//
// A session request is a GET of "/Roomfinch/Scripts/License/" + script + "?" + query on the
// service host and port, with every blank of the path sent as "%20" and nothing else encoded.
// ServiceRequestThread carries the search log (and the location download it may bring along),
// the heartbeat, the result log and the uploads; ServiceGetThread carries plain GETs whose whole
// reply goes back (the site map). Each posts one message with a ServiceReply payload, which the
// receiver owns; a post to a window that is gone frees it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Messages.h"

// Window messages of the session's worker threads (wParam 0, the payload a ServiceReply).
inline constexpr unsigned WM_SERVICE_REPLY = rf::WM_USER + 8;
inline constexpr unsigned WM_SERVICE_GET_REPLY = rf::WM_USER + 16;

// Kinds of a ServiceRequest.
enum ServiceRequestKind : int {
    kServiceSearchLog = 0,   // search log: SearchID and the location download
    kServiceResultLog = 1,   // result log and batch uploads (no reply window)
    kServiceHeartbeat = 2,   // heartbeat: the reply text is handed back
    kServiceBookedFlag = 3,  // booked-flag report (no reply window)
};

// One request for a worker thread, which owns it.
struct ServiceRequest {
    std::string path;  // the script path and query, as ServiceScriptPath gives it
    bool hasPostBody = false;
    std::string postBody;           // only with hasPostBody (never for the session requests)
    std::string host;               // empty: the service host g_strServiceHost
    rf::MessageTarget replyWindow;  // null: no reply is made and the reply is not examined
    int kind = kServiceSearchLog;
    int LocationID = 0;        // search log only
    double heldVersion = 0.0;  // search log only: the version of the location data held
    int updateForced = 0;      // search log only: 1 when the location "NeedsUpdating"
    // The search the request belongs to; the reply message carries it as its generation, so a
    // reply of an earlier search is known as stale (0 for requests outside a search).
    std::uint64_t generation = 0;
};

// The reply a worker thread posts; the receiver owns it.
struct ServiceReply {
    int SearchID = -1;             // the reply's "SearchID" when non-empty, else -1
    bool hasBody = false;          // a body was copied (even an empty one)
    std::string body;              // a reply text: the location body, the heartbeat or the GET reply
    int bodyLength = 0;            // 0 when there is no body
    std::uint8_t success = 0;      // the reply's "Success" is the number 1
    double locationVersion = 0.0;  // the reply's "LocationVersion" when a location was fetched
    int kind = kServiceSearchLog;  // the request's kind: only a search log's SearchID counts
};

// "/Roomfinch/Scripts/License/" + scriptAndQuery with every blank written "%20".
std::string ServiceScriptPath(std::string_view scriptAndQuery);

// printf-style text of a service path pattern (numbers are formatted in the "C" locale's way).
std::string FormatServiceText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The standard service call: one HttpRequest of the path to the host (empty: g_strServiceHost) on
// g_nServicePort, "GET" (or "POST" with body when given), g_bServiceHttp11, g_bServiceSsl,
// 3 attempts, cookies kept. The proxy values are handed over as the callers give them. cancel,
// when given, ends the request early once it is set. 0 on success (status 200 or 500), -2 on
// failure; reply receives the headers, an empty line and the body.
int ServiceCall(const std::string& path, std::string* reply, const std::string& host = std::string(),
                const std::string* postBody = nullptr, bool useProxy = false,
                const std::string& proxyHost = std::string(), int proxyPort = 80,
                const std::atomic<std::uint8_t>* cancel = nullptr);

// The worker-thread procedures: each handles one request and returns 0. They run on a thread of
// their own (StartServiceRequest, StartServiceGet); cancel is that thread's stop flag.
int ServiceRequestThread(std::unique_ptr<ServiceRequest> request, const std::atomic<std::uint8_t>* cancel = nullptr);
int ServiceGetThread(std::unique_ptr<ServiceRequest> request, const std::atomic<std::uint8_t>* cancel = nullptr);

// Start the procedures on a registered worker thread (rf::WorkerThreads); the thread's cancel ends
// its request early. The worker's id.
std::uint64_t StartServiceRequest(std::unique_ptr<ServiceRequest> request);
std::uint64_t StartServiceGet(std::unique_ptr<ServiceRequest> request);
