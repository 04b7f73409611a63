/*
 * Fetches the Orbitz lists and search batches on worker threads. The Start functions move their
 * request or window into a worker, the thread functions work out the path and message id, and
 * FetchAndPost makes the call and posts the result. A failed fetch is posted too, with ok left
 * unset, so the waiting dialog hears of it.
 */
#include "shell/batch/OrbitzFeedCalls.h"

#include <string>

#include "foundation/ServiceReply.h"
#include "platform/Threads.h"
#include "shell/Session.h"

namespace rf {
namespace {

// One GET of the path; the reply posted to the window. A reply with a status other than 200 is
// the service failing (an error page has no list), as is no reply.
void FetchAndPost(const std::string& path, const MessageTarget& window, unsigned messageId,
                  const std::atomic<std::uint8_t>* stop) {
    auto reply = std::make_unique<OrbitzFeedReply>();
    std::string text;
    // ServiceCall also returns 0 for a status 500, so FailedStatus must look at the text before it
    // may pass as a list.
    if (ServiceCall(path, &text, std::string(), nullptr, false, std::string(), 80, stop) == 0 && !FailedStatus(text)) {
        reply->length = static_cast<int>(text.size());
        reply->body = std::move(text);
        reply->ok = true;
    }
    // With a null window nothing is posted, and the reply is freed as it goes out of scope.
    if (!window.IsNull()) PostOrbitzFeedReply(window, messageId, std::move(reply));
}

// Shares the start of the threads that own a request. The request sits in a shared_ptr so the
// lambda can be copied; running it moves the request out, so it serves for one run.
template <class Request, class Thread>
void StartOwned(const char* name, std::unique_ptr<Request> request, Thread thread) {
    auto shared = std::make_shared<std::unique_ptr<Request>>(std::move(request));
    WorkerThreads::Instance().StartWithStopFlag(
        name, [shared, thread](const std::atomic<std::uint8_t>* stop) { thread(std::move(*shared), stop); });
}

}  // namespace

int FetchOmhListThread(MessageTarget window, const std::atomic<std::uint8_t>* stop) {
    FetchAndPost(kOmhListPath, window, WM_ORBITZ_LIST_REPLY, stop);
    return 0;
}

int FetchChainCodeListThread(std::unique_ptr<ChainCodeListRequest> request, const std::atomic<std::uint8_t>* stop) {
    // A null request ends the thread with nothing fetched and nothing posted, since the window to
    // answer is part of the request.
    if (request) FetchAndPost(ChainCodeListPath(*request), request->window, WM_ORBITZ_LIST_REPLY, stop);
    return 0;
}

int FetchSearchBatchThread(std::unique_ptr<SearchBatchRequest> request, const std::atomic<std::uint8_t>* stop) {
    if (request) FetchAndPost(SearchBatchPath(*request), request->window, WM_ORBITZ_BATCH_REPLY, stop);
    return 0;
}

void StartFetchOmhList(MessageTarget window) {
    WorkerThreads::Instance().StartWithStopFlag(
        "OMH list", [window](const std::atomic<std::uint8_t>* stop) { FetchOmhListThread(window, stop); });
}

void StartFetchChainCodeList(std::unique_ptr<ChainCodeListRequest> request) {
    StartOwned("chain-code list", std::move(request), FetchChainCodeListThread);
}

void StartFetchSearchBatch(std::unique_ptr<SearchBatchRequest> request) {
    StartOwned("search batch", std::move(request), FetchSearchBatchThread);
}

}  // namespace rf
