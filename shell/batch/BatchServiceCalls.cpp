/*
 * Moves a hotel lookup onto a worker that answers the job's window with one reply, and packs a
 * batch upload as a request for the session's request thread.
 */
#include "shell/batch/BatchServiceCalls.h"

#include "platform/Threads.h"
#include "shell/Session.h"

namespace rf {

int HotelLookupThread(std::unique_ptr<HotelLookupJob> job, const std::atomic<std::uint8_t>* stop) {
    if (!job) return 0;
    auto reply = std::make_unique<HotelDataReply>();
    // Filled in before the call, so that a failed reply still says which row and lookup it belongs
    // to.
    reply->rowId = job->rowId;
    reply->lookup = job->lookup;
    std::string text;
    if (ServiceCall(ServiceScriptPath(job->path), &text, std::string(), nullptr, false, std::string(), 80, stop) == 0) {
        // The size is read before the move, which leaves text with unspecified contents.
        reply->length = static_cast<int>(text.size());
        reply->text = std::move(text);
        reply->ok = true;
    }
    if (!job->window.IsNull()) PostHotelDataReply(job->window, job->messageId, std::move(reply));
    return 0;
}

std::uint64_t StartHotelLookupThread(std::unique_ptr<HotelLookupJob> job) {
    // A lambda holding a unique_ptr cannot be copied; the shared_ptr around it makes the lambda
    // copyable while the job keeps one owner.
    auto shared = std::make_shared<std::unique_ptr<HotelLookupJob>>(std::move(job));
    return WorkerThreads::Instance().StartWithStopFlag(
        "hotel lookup", [shared](const std::atomic<std::uint8_t>* stop) { HotelLookupThread(std::move(*shared), stop); });
}

void StartBatchUpload(const std::string& scriptAndQuery) {
    auto request = std::make_unique<ServiceRequest>();
    request->path = ServiceScriptPath(scriptAndQuery);
    request->kind = kServiceResultLog;
    StartServiceRequest(std::move(request));
}

}  // namespace rf
