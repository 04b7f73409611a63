// The file downloader: one file over HTTP or HTTPS into a local file.
//
// StartDownload runs the download on a worker thread of its own (registered with rf::WorkerThreads)
// and reports to a MessageTarget: WM_DOWNLOAD_PROGRESS after every chunk (wParam bytes received so
// far, lParam the response's Content-Length or 0), then WM_DOWNLOAD_DONE once, whose payload is the
// DownloadJob (take it with msg.Take<DownloadJob>(); it then belongs to the receiver). DownloadFile
// runs the same download in the calling thread.
//
// A download is a plain GET (no extra headers), up to three attempts without a pause, the body
// written in chunks of at most 8192 bytes. Only a 2xx answer counts: any other status fails the
// attempt, and so does a body longer than Http.MaxBodyBytes, whether or not the answer gave its
// length. The body goes to localPath + ".part" (made anew, mode 0600), which is renamed to
// localPath when the whole body arrived; a failed or cancelled download removes the ".part" file
// and leaves localPath as it was.
// An empty localPath reads the body and throws it away. The HTTP client's settings apply (CaFile,
// Routes, the Http.* limits; see foundation/HttpClient.h), and so does the shared cookie store.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Messages.h"

constexpr unsigned WM_DOWNLOAD_PROGRESS = rf::WM_USER + 6500;  // wParam bytesReceived, lParam contentLength
constexpr unsigned WM_DOWNLOAD_DONE = rf::WM_USER + 6501;      // payload: the DownloadJob

// One download. The owner writes only `cancelled` while it runs, and reads the job after
// WM_DOWNLOAD_DONE.
struct DownloadJob {
    rf::MessageTarget notifyWindow;      // receives the two messages; null for DownloadFile
    std::atomic<bool> cancelled{false};  // set by the owner to stop; also set when the download fails
    std::atomic<bool> succeeded{false};  // the whole body arrived, without cancellation
    std::atomic<bool> finished{false};   // the download has ended, either way
    std::int32_t result = 0;             // 0, or -1 when the download failed
    std::string url;                     // at most 510 bytes
    std::string user;                    // HTTP authentication at the server, or empty (at most 511 bytes)
    std::string password;
    std::string localPath;           // the file to write; empty: the body is thrown away
    std::int32_t contentLength = 0;  // the response's Content-Length, 0 when it gave none
    std::int64_t bytesReceived = 0;  // bytes received by this job, over all its attempts
    std::int32_t tag = 0;            // the caller's number, returned untouched
};

// Starts a download on a worker thread and returns at once; null without starting anything when
// notifyWindow is null or url is null, empty or longer than 510 bytes. The pointer stays valid until
// WM_DOWNLOAD_DONE is received and serves only to set `cancelled`.
DownloadJob* StartDownload(rf::MessageTarget notifyWindow, const char* url, const char* localPath, const char* user,
                           const char* password, int tag);

// Downloads in the calling thread; true only when the file was downloaded. False at once when url
// or localPath is null, or url is empty or longer than 510 bytes. A cancel byte installed with
// rf::HttpCancelScope ends it as well.
bool DownloadFile(const char* url, const char* localPath, const char* user, const char* password);

// The download procedure (the worker thread's body): runs the job, then posts WM_DOWNLOAD_DONE with
// it when it has a notifyWindow (the job is freed otherwise). Returns 0.
unsigned DownloadThread(std::unique_ptr<DownloadJob> job);
