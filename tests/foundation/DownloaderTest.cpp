#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/Downloader.h"
#include "platform/Folders.h"
#include "platform/Threads.h"
#include "tests/foundation/HttpTestSupport.h"

using namespace rf;
using namespace rf::test;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as an empty string, so tests that care whether a file is
// there ask Exists.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

class Downloader : public HttpTestBase {
protected:
    void SetUp() override {
        HttpTestBase::SetUp();
        folder_ = MakePrivateTempFolder();
        ASSERT_FALSE(folder_.empty());
        content_.resize(20000);
        // 7 is odd, so the pattern runs through all 256 byte values before it repeats. Zero bytes
        // and line ends are among them, so a body handled as text would not compare equal.
        for (std::size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>(i * 7);
        standIn_.Handle("files.site.test", "/f.exe", [this](const httplib::Request& q, httplib::Response& r) {
            seen_.Add(q);
            r.set_content(content_, "application/octet-stream");
        });
        standIn_.Handle("files.site.test", "/chunked", [this](const httplib::Request& q, httplib::Response& r) {
            // Recorded before the answer is made, so requests that end in an error count as
            // attempts too.
            seen_.Add(q);
            // The offset is the number of bytes sent so far: calls at 0, 10000 and 20000 each send
            // a piece, and the call at 30000 ends the body. If the sleep reports a stop, the
            // provider returns false and the response is broken off.
            r.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset >= 30000) {
                    sink.done();
                    return true;
                }
                return standIn_.SleepUnlessStopped(std::chrono::milliseconds(slowMs_)) &&
                       sink.write(std::string(10000, 'c').data(), 10000);
            });
        });
        standIn_.Handle("files.site.test", "/missing", [this](const httplib::Request& q, httplib::Response& r) {
            seen_.Add(q);
            r.status = 404;
            r.set_content("no such file", "text/html");
        });
        standIn_.Handle("files.site.test", "/cut", [this](const httplib::Request& q, httplib::Response& r) {
            seen_.Add(q);
            // Promises 1000 bytes, sends 7 and then returns false, so the client sees the
            // connection close before the body is complete.
            r.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                sink.write("partial", 7);
                return true;
            });
        });
    }
    void TearDown() override {
        // The done message comes before its worker has ended: every worker is joined before the
        // stand-in and the settings it reads go.
        EXPECT_TRUE(WorkerThreads::Instance().JoinAll(10s));
        HttpTestBase::TearDown();
        RemoveTree(folder_);
    }
    // Adds to the Routes setting as it stands once StartStandIn has run, and needs the port of the
    // running listener, so the order of the two steps matters.
    void StartWithAltPort() {
        standin::StandInOptions o;
        o.extraHosts = {"files.site.test"};
        StartStandIn(o);
        // Port 8443 of every host goes to the TLS listener as well.
        Settings().Set("Routes", Settings().Get("Routes") + ",:8443:127.0.0.1:" + std::to_string(standIn_.TlsPort()));
    }
    // Waits for the done message; the progress messages before it are kept in `progress`.
    std::unique_ptr<DownloadJob> WaitDone(RecordingTarget& rec,
                                          std::vector<std::pair<std::uintptr_t, std::intptr_t>>* progress = nullptr) {
        Message m;
        // The 10 seconds apply to each message and not to the whole download, so a slow one does
        // not time out while progress keeps coming.
        while (rec.WaitNext(m, 10s)) {
            if (m.id == WM_DOWNLOAD_PROGRESS) {
                if (progress) progress->emplace_back(m.wParam, m.lParam);
                continue;
            }
            EXPECT_EQ(m.id, WM_DOWNLOAD_DONE);
            EXPECT_EQ(m.wParam, 0u);
            // Ownership of the job moves from the message to the caller. After a timeout the
            // result is null, so callers check it before they use it.
            return m.Take<DownloadJob>();
        }
        ADD_FAILURE() << "no done message";
        return nullptr;
    }

    std::string folder_;
    std::string content_;
    int slowMs_ = 0;
};

TEST_F(Downloader, DownloadsWithProgressAndRenames) {
    StartWithAltPort();
    RecordingTarget rec;
    std::string path = folder_ + "f.exe";
    struct Case {
        std::string url;
        bool tls;
    } cases[] = {{"http://files.site.test/f.exe", false}, {"HTTPS://files.site.test:8443/f.exe", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ::unlink(path.c_str());
        DownloadJob* started = StartDownload(rec.Target(), c.url.c_str(), path.c_str(), "", "", 7);
        ASSERT_NE(started, nullptr);
        std::vector<std::pair<std::uintptr_t, std::intptr_t>> progress;
        auto job = WaitDone(rec, &progress);
        ASSERT_TRUE(job);
        // The pointer from StartDownload is the same object that the done message delivers. The
        // message's receiver owns it, so the raw pointer must not be deleted and is dangling once
        // `job` is gone.
        EXPECT_EQ(job.get(), started);
        EXPECT_TRUE(job->succeeded);
        EXPECT_TRUE(job->finished);
        EXPECT_FALSE(job->cancelled);
        EXPECT_EQ(job->result, 0);
        EXPECT_EQ(job->tag, 7);
        EXPECT_EQ(job->contentLength, 20000);
        EXPECT_EQ(job->bytesReceived, 20000);
        // 20000 bytes in pieces of at most 8192 need at least three: 8192 + 8192 + 3616.
        ASSERT_GE(progress.size(), 3u);  // chunks of at most 8192 bytes
        EXPECT_EQ(progress.back(), (std::pair<std::uintptr_t, std::intptr_t>(20000, 20000)));
        EXPECT_EQ(ReadFile(path), content_);
        EXPECT_FALSE(Exists(path + ".part"));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(seen_.Last().tls, c.tls);
        EXPECT_EQ(seen_.Last().target, "/f.exe");
        EXPECT_EQ(seen_.Last().Header("accept"), "*/*");
    }
}

TEST_F(Downloader, ProgressWithoutContentLength) {
    StartWithAltPort();
    RecordingTarget rec;
    // With an empty path the body is still received and counted, and the job succeeds without a
    // target file being named.
    ASSERT_NE(StartDownload(rec.Target(), "http://files.site.test/chunked", "", nullptr, nullptr, 0), nullptr);
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> progress;
    auto job = WaitDone(rec, &progress);
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->succeeded);
    EXPECT_EQ(job->bytesReceived, 30000);
    ASSERT_FALSE(progress.empty());
    // The second number is the total size, which stays 0 when the server sends no Content-Length.
    for (auto& p : progress) EXPECT_EQ(p.second, 0);
}

TEST_F(Downloader, FailuresKeepTheOldFile) {
    StartWithAltPort();
    RecordingTarget rec;
    std::string path = folder_ + "thumb.gif";
    struct Case {
        const char* url;
        // Requests the server must see: a failed transfer is tried three times in all, while a URL
        // that cannot be used fails before anything is sent.
        std::size_t requests;
    } cases[] = {
        {"http://files.site.test/missing", 3},  // an error page is not a download
        {"http://files.site.test/cut", 3},      // a connection that closes mid-body
        {"http://files.site.test", 0},          // no path: fails at once
        {"http://files.site.test:http/f.exe", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << "old";
        }
        // Read anew for each case, because the DownloadFile call at the end of the loop adds
        // requests of its own.
        std::size_t before = seen_.Size();
        ASSERT_NE(StartDownload(rec.Target(), c.url, path.c_str(), "", "", 1), nullptr);
        auto job = WaitDone(rec);
        ASSERT_TRUE(job);
        EXPECT_FALSE(job->succeeded);
        // A failed job is marked cancelled as well, though nobody cancelled it, so this flag alone
        // does not tell the two apart.
        EXPECT_TRUE(job->cancelled);
        EXPECT_TRUE(job->finished);
        EXPECT_EQ(job->result, -1);
        EXPECT_EQ(seen_.Size() - before, c.requests);
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_FALSE(Exists(path + ".part"));
        EXPECT_FALSE(DownloadFile(c.url, path.c_str(), "", ""));
    }
}

TEST_F(Downloader, BodiesOverTheLimitFailWithOrWithoutALength) {
    StartWithAltPort();
    std::string path = folder_ + "thumb.gif";
    struct Case {
        const char* url;
        const char* limit;
        bool ok;
    } cases[] = {
        {"http://files.site.test/chunked", "29999", false},  // no Content-Length: counted as it comes
        {"http://files.site.test/chunked", "30000", true},
        {"http://files.site.test/f.exe", "19999", false},
        {"http://files.site.test/f.exe", "20000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " limit " + c.limit);
        // Set while the server is already running: the limit applies from the next download on. A
        // body of exactly the limit is still accepted.
        Settings().Set("Http.MaxBodyBytes", c.limit);
        {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << "old";
        }
        EXPECT_EQ(DownloadFile(c.url, path.c_str(), "", ""), c.ok);
        // In the accepted cases the limit equals the body size, so it doubles as the expected file
        // size. In the others the 3 bytes of "old" must remain.
        EXPECT_EQ(ReadFile(path).size(), c.ok ? static_cast<std::size_t>(std::atoi(c.limit)) : 3u);
        EXPECT_FALSE(Exists(path + ".part"));
    }
}

TEST_F(Downloader, ALinkInPlaceOfThePartFileIsNotWrittenThrough) {
    StartWithAltPort();
    const std::string path = folder_ + "f.exe", victim = folder_ + "victim";
    {
        std::ofstream f(victim, std::ios::binary);
        f << "untouched";
    }
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".part").c_str()), 0);
    EXPECT_TRUE(DownloadFile("http://files.site.test/f.exe", path.c_str(), "", ""));
    EXPECT_EQ(ReadFile(path), content_);
    // ReadFile follows links, so the check on `path` could pass even if the body had gone through
    // the link. The victim's content tells the difference.
    EXPECT_EQ(ReadFile(victim), "untouched");
}

TEST_F(Downloader, CancelStopsAfterTheCurrentChunk) {
    // Spreads the three pieces over about 300 ms, which leaves time to cancel after the first
    // progress message.
    slowMs_ = 100;
    StartWithAltPort();
    RecordingTarget rec;
    std::string path = folder_ + "big";
    DownloadJob* job = StartDownload(rec.Target(), "http://files.site.test/chunked", path.c_str(), "", "", 0);
    ASSERT_NE(job, nullptr);
    Message first;
    ASSERT_TRUE(rec.WaitNext(first, 5s));
    EXPECT_EQ(first.id, WM_DOWNLOAD_PROGRESS);
    // The job is still alive here even if the worker has finished, since the done message that
    // owns it has not been taken yet.
    job->cancelled = true;
    auto done = WaitDone(rec);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->succeeded);
    EXPECT_EQ(done->result, -1);
    EXPECT_LT(done->bytesReceived, 30000);
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + ".part"));
    EXPECT_EQ(seen_.Size(), 1u);  // no further attempt once cancelled
}

TEST_F(Downloader, ArgumentsAndUrlLength) {
    StartWithAltPort();
    RecordingTarget rec;
    EXPECT_EQ(StartDownload(MessageTarget(), "http://files.site.test/f.exe", "", "", "", 0), nullptr);
    EXPECT_EQ(StartDownload(rec.Target(), nullptr, "", "", "", 0), nullptr);
    EXPECT_EQ(StartDownload(rec.Target(), "", "", "", "", 0), nullptr);
    EXPECT_FALSE(DownloadFile("http://files.site.test/f.exe", nullptr, "", ""));

    std::string url = "http://files.site.test/f.exe?pad=";
    // Pads the URL to 510 characters, the longest accepted; the one "p" added further down makes
    // 511, which both calls refuse. The server picks its handler by path, so the padding does not
    // change the body.
    url += std::string(510 - url.size(), 'p');
    ASSERT_EQ(url.size(), 510u);
    std::string path = folder_ + "sync.bin";
    EXPECT_TRUE(DownloadFile(url.c_str(), path.c_str(), "", ""));
    EXPECT_EQ(ReadFile(path), content_);
    url += "p";
    EXPECT_FALSE(DownloadFile(url.c_str(), path.c_str(), "", ""));
    EXPECT_EQ(StartDownload(rec.Target(), url.c_str(), path.c_str(), "", "", 0), nullptr);
    // A refused start returns null and posts nothing, so a caller must not wait for a done
    // message.
    EXPECT_EQ(rec.Pending(), 0u);
}

TEST_F(Downloader, CloseCancelsRunningDownloads) {
    slowMs_ = 300;
    StartWithAltPort();
    RecordingTarget rec;
    ASSERT_NE(StartDownload(rec.Target(), "http://files.site.test/chunked", "", "", "", 0), nullptr);
    // Cancels while the server is still in its 300 ms wait before the first piece, with the worker
    // waiting for data.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(WorkerThreads::Instance().CancelAndJoinAll(3s));
    // A cancelled worker still posts its done message, which waits in the queue after the join and
    // hands over the job.
    auto job = WaitDone(rec);
    ASSERT_TRUE(job);
    EXPECT_FALSE(job->succeeded);
}

}  // namespace
