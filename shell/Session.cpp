/*
 * Talks to the service over HTTP, either directly through ServiceCall or on a worker thread that
 * answers with a window message. A Start function hands its request to a worker, which calls the
 * server, reads named values from the reply text and posts a ServiceReply to the request's window.
 * The default host, the port and the HTTP and SSL switches are globals read at each call, so they
 * must be set before the first one.
 */
#include "shell/Session.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/HttpClient.h"
#include "foundation/ServiceReply.h"
#include "foundation/TextUtil.h"
#include "platform/Threads.h"
#include "foundation/Globals.h"

// Only spaces are escaped, so "A B" becomes "A%20B"; other characters that need encoding must
// arrive encoded.
std::string ServiceScriptPath(std::string_view scriptAndQuery) {
    std::string path = "/Roomfinch/Scripts/License/";
    path.append(scriptAndQuery);
    rf::ReplaceAll(path, " ", "%20");
    return path;
}

// Formats twice: the first pass only measures, the second writes. "LocationID=%d" with 42 measures
// 13 and gets a buffer of 14 for the terminator, which the result leaves out.
std::string FormatServiceText(const char* pattern, ...) {
    std::va_list args;
    va_start(args, pattern);
    std::va_list again;
    // The measuring pass uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string out;
    // A formatting error gives a negative count and, like empty output, returns an empty string.
    if (n > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern, again);
        out.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

// Blocks until the request ends; the callers here take 0 as success. A null postBody means GET,
// while an empty string still sends a POST.
int ServiceCall(const std::string& path, std::string* reply, const std::string& host, const std::string* postBody,
                bool useProxy, const std::string& proxyHost, int proxyPort, const std::atomic<std::uint8_t>* cancel) {
    const std::string& server = host.empty() ? g_strServiceHost : host;
    const bool post = postBody != nullptr;
    // Declared outside the if so that the scope lasts through HttpRequest and ends with this call.
    std::optional<rf::HttpCancelScope> scope;
    if (cancel) scope.emplace(cancel);
    return HttpRequest(server.c_str(), g_nServicePort, post ? "POST" : "GET", path.c_str(), "", "",
                       post ? postBody->c_str() : "", reply, g_bServiceHttp11 != 0, useProxy, proxyHost.c_str(),
                       proxyPort, nullptr, g_bServiceSsl != 0, 3, false, false, false, false);
}

namespace {

void PostReply(const rf::MessageTarget& window, unsigned id, std::unique_ptr<ServiceReply> reply,
               std::uint64_t generation) {
    rf::Message msg(id, 0, 0);
    msg.generation = generation;
    msg.Attach(std::move(reply));
    window.Post(std::move(msg));  // a window that is gone frees the reply
}

void CopyBody(ServiceReply& out, std::string&& text) {
    // The length must come from out.body, since text has been moved from.
    out.body = std::move(text);
    out.bodyLength = static_cast<int>(out.body.size());
    out.hasBody = true;
}

}  // namespace

// Always returns 0; the outcome travels only in the message. A failed call still posts a reply, so
// the window learns that the request ended.
int ServiceRequestThread(std::unique_ptr<ServiceRequest> request, const std::atomic<std::uint8_t>* cancel) {
    if (!request) return 0;
    auto reply = std::make_unique<ServiceReply>();
    reply->kind = request->kind;
    std::string text;
    const std::string* body = request->hasPostBody ? &request->postBody : nullptr;
    const bool ok = ServiceCall(request->path, &text, request->host, body, false, std::string(), 80, cancel) == 0;
    if (ok && !request->replyWindow.IsNull()) {
        reply->success = rf::LeadingInt(GetReplyValue("Success", text)) == 1 ? 1 : 0;
        std::string searchId = GetReplyValue("SearchID", text);
        if (!searchId.empty()) reply->SearchID = static_cast<int>(rf::LeadingInt(searchId));
        const double version = rf::LeadingDouble(GetReplyValue("LocationVersion", text));
        // Fetches the location only when the server's is newer: held 3.0 against 3.5 does, 3.5
        // against 3.5 does not unless updateForced is set.
        if (request->LocationID > 0 && (version > request->heldVersion || request->updateForced)) {
            reply->locationVersion = version;
            std::string location;
            std::string path =
                ServiceScriptPath(FormatServiceText("RF_GetLocation.asp?LocationID=%d", request->LocationID));
            if (ServiceCall(path, &location, request->host, nullptr, false, std::string(), 80, cancel) == 0)
                CopyBody(*reply, std::move(location));
        }
        // Moves text away, so it has to follow the last GetReplyValue.
        if (request->kind == kServiceHeartbeat) CopyBody(*reply, std::move(text));
    }
    if (!request->replyWindow.IsNull())
        PostReply(request->replyWindow, WM_SERVICE_REPLY, std::move(reply), request->generation);
    return 0;
}

// Passes on the whole reply text whenever the call succeeds, even if its "Success" value is not 1.
int ServiceGetThread(std::unique_ptr<ServiceRequest> request, const std::atomic<std::uint8_t>* cancel) {
    if (!request) return 0;
    auto reply = std::make_unique<ServiceReply>();
    std::string text;
    const std::string* body = request->hasPostBody ? &request->postBody : nullptr;
    const bool ok = ServiceCall(request->path, &text, request->host, body, false, std::string(), 80, cancel) == 0;
    if (request->replyWindow.IsNull()) return 0;
    if (ok) {
        reply->success = rf::LeadingInt(GetReplyValue("Success", text)) == 1 ? 1 : 0;
        CopyBody(*reply, std::move(text));
    }
    PostReply(request->replyWindow, WM_SERVICE_GET_REPLY, std::move(reply), request->generation);
    return 0;
}

std::uint64_t StartServiceRequest(std::unique_ptr<ServiceRequest> request) {
    // The shared_ptr keeps the lambda copyable although the request is move-only. The first run
    // takes the request out; another would find null and return at once.
    auto shared = std::make_shared<std::unique_ptr<ServiceRequest>>(std::move(request));
    return rf::WorkerThreads::Instance().StartWithStopFlag(
        "service request",
        [shared](const std::atomic<std::uint8_t>* cancel) { ServiceRequestThread(std::move(*shared), cancel); });
}

std::uint64_t StartServiceGet(std::unique_ptr<ServiceRequest> request) {
    auto shared = std::make_shared<std::unique_ptr<ServiceRequest>>(std::move(request));
    return rf::WorkerThreads::Instance().StartWithStopFlag(
        "service get", [shared](const std::atomic<std::uint8_t>* cancel) { ServiceGetThread(std::move(*shared), cancel); });
}
