/*
 * Fetches one URL with a GET into a file, or into nothing, through a libcurl transfer whose
 * callbacks share one Attempt. The three public entry points end in RunDownload, which converts
 * the URL once and then calls RunAttempt until a try succeeds, the tries run out or a cancel is
 * seen. Header lines set the status and length before the body callback uses them. On the worker
 * path the thread owns the job until FinishThread moves it into the closing message.
 */
#include "foundation/Downloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/HttpClient.h"
#include "foundation/HttpClientCurl.h"
#include "foundation/TextUtil.h"
#include "platform/Threads.h"

namespace {

// Compared with strlen, so the terminator is not counted: 510 bytes pass, 511 are refused.
constexpr std::size_t kMaxUrl = 510;
constexpr long kChunk = 8192;
constexpr int kAttempts = 3;

// The URL as libcurl gets it; false when it cannot be split (no '/' after the host, an empty
// host, a port that is not a number).
bool SplitDownloadUrl(const std::string& url, std::string& curlUrl) {
    std::string rest = url;
    bool secure = false;
    // A URL that names neither scheme keeps its whole text and is treated as plain HTTP on port
    // 80.
    int port = 80;
    if (rf::StartsWithNoCase(rest, "http://")) {
        rest.erase(0, 7);
    } else if (rf::StartsWithNoCase(rest, "https://")) {
        rest.erase(0, 8);
        secure = true;
        port = 443;
    }
    std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0) return false;
    std::string host;
    if (!rf::http_detail::SplitHostPort(std::string_view(rest).substr(0, slash), port, host, port)) return false;
    return rf::http_detail::BuildUrl(secure, host, port, rf::EncodeRequestTarget(rest.substr(slash)), curlUrl);
}

// State of one try, handed to the callbacks as their user pointer. It borrows the job and the
// flags, which must outlive the transfer. Its counters start afresh with each try.
struct Attempt {
    DownloadJob* job = nullptr;
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<std::uint8_t>* threadCancel = nullptr;
    int fd = -1;
    long status = 0;
    long long length = -1;    // Content-Length of the current response, -1 when it gave none
    long long received = 0;   // body bytes of this attempt
    long long maxBody = 0;    // Http.MaxBodyBytes

    // A cancel can come from the job's owner, the worker's stop flag or the calling thread's flag;
    // the last two are optional and may be null.
    bool Cancelled() const {
        return job->cancelled.load() || (stop && stop->load()) || (threadCancel && threadCancel->load() != 0);
    }
};

// libcurl treats any return other than size * n as an error and ends the transfer, so every path
// reports the full count, also for lines that are not used.
size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    auto* a = static_cast<Attempt*>(user);
    std::string_view line(data, size * n);
    if (rf::http_detail::ReadStatusLine(line, a->status)) {
        // "HTTP/1.1 200 OK": a new response starts (after a redirect or an interim answer).
        a->length = -1;
        return size * n;
    }
    long long v = 0;
    if (rf::http_detail::ReadContentLength(line, v)) a->length = v;
    // The blank line closes a header block. Only here is the length passed on to the job, so that
    // of a redirect is never published. A length of 3000000000 is capped at 2147483647 to fit the
    // 32-bit field.
    if ((line == "\r\n" || line == "\n") && a->status >= 200 && a->status < 300 && a->length >= 0)
        a->job->contentLength = static_cast<std::int32_t>(std::min<long long>(a->length, INT32_MAX));
    return size * n;
}

size_t OnBody(char* data, size_t size, size_t n, void* user) {
    auto* a = static_cast<Attempt*>(user);
    std::size_t bytes = size * n;
    if (a->Cancelled() || a->status < 200 || a->status >= 300) return 0;  // ends the transfer
    // libcurl holds a body to the limit only when the answer states its length: a chunked one is
    // counted here as it arrives.
    if (static_cast<long long>(bytes) > a->maxBody - a->received) return 0;
    // A block that would overshoot is refused whole: with a limit of 10000 and 8192 bytes
    // received, at most 1808 more are accepted.
    a->received += static_cast<long long>(bytes);
    // write may take only part of the block, so the rest is offered again. Without a file fd is
    // -1, the loop is skipped and the bytes are merely counted.
    for (std::size_t done = 0; a->fd >= 0 && done < bytes;) {
        ssize_t w = ::write(a->fd, data + done, bytes - done);
        if (w <= 0) return 0;
        done += static_cast<std::size_t>(w);
    }
    DownloadJob& job = *a->job;
    // This total is not reset between tries: one broken off after 5000 bytes and then a full one
    // of 20000 end at 25000, so progress can exceed contentLength.
    job.bytesReceived += static_cast<std::int64_t>(bytes);
    if (!job.notifyWindow.IsNull())
        job.notifyWindow.Post(WM_DOWNLOAD_PROGRESS, static_cast<std::uintptr_t>(job.bytesReceived), job.contentLength);
    return bytes;
}

// libcurl also calls this while no data flows, so a cancel is noticed during a stalled transfer; a
// non-zero return aborts it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Attempt*>(user)->Cancelled() ? 1 : 0;
}

// One attempt; true when the whole body of a 2xx answer arrived and is in place.
bool RunAttempt(DownloadJob& job, const std::string& curlUrl, const std::atomic<bool>* stop) {
    Attempt a;
    a.job = &job;
    a.stop = stop;
    a.threadCancel = rf::http_detail::ThreadCancelFlag();
    const rf::HttpLimits limits = rf::CurrentHttpLimits();
    a.maxBody = limits.maxBodyBytes;
    // An empty name means no file at all. Otherwise every try starts with an empty file, so bytes
    // of a broken try never end up in front of those of the next.
    std::string part = job.localPath.empty() ? std::string() : job.localPath + ".part";
    if (!part.empty()) {
        // Made anew: a ".part" left behind, or a link put in its place, is never written through.
        ::unlink(part.c_str());
        a.fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (a.fd < 0) return false;
    }
    rf::http_detail::Easy easy;
    bool ok = false;
    if (easy) {
        CURL* h = easy.get();
        easy.ApplyCommon(limits, true);
        curl_easy_setopt(h, CURLOPT_URL, curlUrl.c_str());
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        // Bounds the blocks that OnBody receives, and with them the amount of data between two
        // progress messages.
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kChunk);
        easy.AddHeader("Accept: */*");
        easy.AddHeader("Connection: Keep-Alive");
        easy.ApplyHeaders();
        easy.SetCredentials(job.user, job.password);
        easy.SetCallbacks(OnHeader, OnBody, OnProgress, &a);
        CURLcode rc = curl_easy_perform(h);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // Cancelled is asked once more because a cancel may arrive after the last block, when no
        // callback is left to notice it.
        ok = rc == CURLE_OK && status >= 200 && status < 300 && !a.Cancelled();
    }
    // Closing comes before the rename, since close can report a write error that was held back.
    // The rename stays within one folder and replaces an existing localPath in one step, so a
    // reader finds either the old file or the complete new one.
    if (a.fd >= 0 && ::close(a.fd) != 0) ok = false;
    if (ok && !part.empty() && std::rename(part.c_str(), job.localPath.c_str()) != 0) ok = false;
    return ok;
}

void RunDownload(DownloadJob& job, const std::atomic<bool>* stop) {
    std::string curlUrl;
    if (SplitDownloadUrl(job.url, curlUrl)) {
        for (int i = 0; i < kAttempts; ++i) {
            if (job.cancelled || (stop && *stop) || rf::HttpCancelRequested()) break;
            if (RunAttempt(job, curlUrl, stop)) {
                // Set before finished, so a thread that sees finished can rely on the outcome.
                job.succeeded = true;
                job.finished = true;
                return;
            }
        }
    }
    // Also reached when the URL could not be split or a cancel stopped the loop before the first
    // try; unlink then simply finds nothing or removes an old leftover.
    if (!job.localPath.empty()) ::unlink((job.localPath + ".part").c_str());
    job.result = -1;
    job.succeeded = false;
    job.cancelled = true;
    job.finished = true;
}

bool UrlAccepted(const char* url) { return url && *url && std::strlen(url) <= kMaxUrl; }

// Null optional texts become empty strings. The url must not be null, which UrlAccepted has
// checked for both callers.
std::unique_ptr<DownloadJob> NewJob(const char* url, const char* localPath, const char* user, const char* password) {
    auto job = std::make_unique<DownloadJob>();
    job->url = url;
    if (user) job->user = user;
    if (password) job->password = password;
    if (localPath) job->localPath = localPath;
    return job;
}

void FinishThread(std::unique_ptr<DownloadJob> job, const std::atomic<bool>* stop) {
    RunDownload(*job, stop);
    if (!job->notifyWindow.IsNull()) {
        // Copied out first, because the job that holds notifyWindow is moved into the message in
        // the next statement. A job without a window is freed when this function returns.
        rf::MessageTarget target = job->notifyWindow;
        target.Post(std::move(rf::Message(WM_DOWNLOAD_DONE).Attach(std::move(job))));
    }
}

}  // namespace

DownloadJob* StartDownload(rf::MessageTarget notifyWindow, const char* url, const char* localPath, const char* user,
                           const char* password, int tag) {
    if (notifyWindow.IsNull() || !UrlAccepted(url)) return nullptr;
    std::unique_ptr<DownloadJob> job = NewJob(url, localPath, user, password);
    job->notifyWindow = notifyWindow;
    job->tag = tag;
    // Taken before ownership moves on; moving the unique_ptr does not change the address of the
    // job.
    DownloadJob* raw = job.get();
    // The job may be freed by its receiver before the worker is reaped, so closing cancels the
    // worker through a flag of its own.
    struct Run {
        std::unique_ptr<DownloadJob> job;
        std::atomic<bool> stop{false};
    };
    // Both callbacks share this object, so the stop flag still exists when closing sets it, even
    // if the job has already been handed over and freed.
    auto run = std::make_shared<Run>();
    run->job = std::move(job);
    rf::WorkerThreads::Instance().Start(
        "download", [run] { FinishThread(std::move(run->job), &run->stop); }, [run] { run->stop = true; });
    return raw;
}

bool DownloadFile(const char* url, const char* localPath, const char* user, const char* password) {
    // Only a null localPath is refused here; an empty one passes and the body is discarded.
    if (!UrlAccepted(url) || !localPath) return false;
    std::unique_ptr<DownloadJob> job = NewJob(url, localPath, user, password);
    RunDownload(*job, nullptr);
    return job->succeeded;
}

unsigned DownloadThread(std::unique_ptr<DownloadJob> job) {
    if (job) FinishThread(std::move(job), nullptr);
    return 0;
}
