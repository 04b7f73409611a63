// The test harness of the site engines, shared by the tests, the engines' fuzz target and the
// engines' benchmark (header only; it needs no test framework).
//
//   rf::test::FakeSite site;                            // answers HttpRequest from memory
//   site.ServeFile("/search.asp", std::string(RF_FIXTURES_DIR) + "/foo/results1.html");
//   site.Serve("/detail.asp?id=7", "<HTML>...</HTML>");
//   rf::test::EngineRun run("Foo", 23);                 // a context of site Foo, id 23, the stay below
//   run.ctx.szSearchKey = "Las Vegas";
//   EXPECT_EQ(SearchFoo(&run.ctx), 4);
//   run.Collect();                                      // run.records, run.ids in the order posted
//   EXPECT_EQ(site.Requests()[0].body, "city=Las+Vegas&...");
//
// FakeSite installs the HTTP client's transport seam for its lifetime: every request is recorded
// and answered by the longest prefix of its target that was served (a request nothing answers
// fails, as a dropped connection would); the pauses of the site threads and of the HTTP client's
// retries are recorded instead of waited. EngineRun holds a context and the window it reports to;
// when it goes, even when a test throws, the program-wide settings (Globals) and roomfinch.conf's
// settings are reset to their built-in values, and the data folder it may have lent
// (rf::test::TempFolder) is removed and the program folder of before restored.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ConfFile.h"
#include "foundation/Globals.h"
#include "foundation/HttpClient.h"
#include "platform/Messages.h"
#include "search/SiteSearch.h"
#include "tests/platform/TestHelper.h"

namespace rf::test {

// A file's bytes; empty when it cannot be read.
inline std::string ReadFixtureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One request the fake site received.
struct FakeRequest {
    std::string method, host, target, body;
    std::vector<std::string> headers;
    bool secure = false;
    int port = 0;
    bool http11 = true;
    bool useCookies = true;  // false for noCookies and own "Cookie:" headers
    std::string proxy;       // "host:port" when a proxy was asked for, else ""
};

class FakeSite {
public:
    using Answer = std::function<std::string(const FakeRequest&)>;
    // For callers that keep the replies themselves (the benchmark): the reply's bytes, which must
    // stay until the request is answered, or null for a failed request.
    using Responder = std::function<const std::string*(const FakeRequest&)>;

    FakeSite() {
        rf::SetHttpTransport([this](const rf::HttpTransportRequest& rq, rf::HttpTransportReply& reply) {
            return Respond(rq, reply);
        });
        SetSitePauseHook([this](const SiteSearchContext&, std::chrono::milliseconds ms) {
            std::lock_guard<std::mutex> lock(mutex_);
            pauses_.push_back(ms.count());
        });
        rf::SetHttpRetryPause([](std::chrono::milliseconds) {});
    }
    ~FakeSite() {
        rf::SetHttpTransport(nullptr);
        SetSitePauseHook(nullptr);
        rf::SetHttpRetryPause(nullptr);
    }
    FakeSite(const FakeSite&) = delete;
    FakeSite& operator=(const FakeSite&) = delete;

    // Requests whose target starts with `prefix` get this body (status 200).
    FakeSite& Serve(std::string prefix, std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        fixed_[std::move(prefix)] = std::move(body);
        return *this;
    }
    FakeSite& ServeFile(std::string prefix, const std::string& path) {
        return Serve(std::move(prefix), ReadFixtureFile(path));
    }
    // Requests whose target starts with `prefix` get the body the answer makes.
    FakeSite& ServeWith(std::string prefix, Answer answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        made_[std::move(prefix)] = std::move(answer);
        return *this;
    }
    // Every request is answered by the responder (the prefixes above are then not used).
    void SetResponder(Responder responder) {
        std::lock_guard<std::mutex> lock(mutex_);
        responder_ = std::move(responder);
    }
    // Called with every request before it is answered (to cancel a run at a given point).
    std::function<void(const FakeRequest&)> onRequest;

    std::vector<FakeRequest> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::size_t RequestCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_.size();
    }
    void ClearRequests() {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
    }
    std::vector<long long> Pauses() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pauses_;
    }
    // The time spent writing the replies into place (the network's share of a request).
    std::chrono::nanoseconds CopyTime() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return copyTime_;
    }
    void ClearCopyTime() {
        std::lock_guard<std::mutex> lock(mutex_);
        copyTime_ = std::chrono::nanoseconds(0);
    }
    // Records no requests (for loops that measure).
    void KeepNoRecord(bool keepNone) { keepNone_ = keepNone; }

private:
    bool Respond(const rf::HttpTransportRequest& rq, rf::HttpTransportReply& reply) {
        FakeRequest r{rq.method, rq.host,  rq.target,     rq.body,  rq.headers,
                      rq.secure, rq.port, rq.http11, rq.useCookies, rq.proxy};
        if (!keepNone_) {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(r);
        }
        if (onRequest) onRequest(r);
        const std::string* bytes = nullptr;
        std::string made;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (responder_) {
                Responder responder = responder_;
                lock.unlock();
                bytes = responder(r);
            } else {
                std::size_t fixedLength = 0, madeLength = 0;
                const std::string* fixedMatch = LongestPrefix(fixed_, r.target, fixedLength);
                const Answer* madeMatch = LongestPrefix(made_, r.target, madeLength);
                if (madeMatch && (!fixedMatch || madeLength >= fixedLength)) {
                    Answer answer = *madeMatch;
                    lock.unlock();
                    made = answer(r);
                    bytes = &made;
                } else {
                    bytes = fixedMatch;
                }
            }
        }
        if (!bytes) return false;
        const auto start = std::chrono::steady_clock::now();
        reply.status = 200;
        reply.WriteWhole(*bytes);
        const auto spent = std::chrono::steady_clock::now() - start;
        std::lock_guard<std::mutex> lock(mutex_);
        copyTime_ += std::chrono::duration_cast<std::chrono::nanoseconds>(spent);
        return true;
    }

    // The entry of the longest key that starts `target`, and that key's length.
    template <class Map>
    static const typename Map::mapped_type* LongestPrefix(const Map& map, const std::string& target,
                                                          std::size_t& length) {
        const typename Map::mapped_type* best = nullptr;
        for (const auto& [prefix, value] : map) {
            if (target.compare(0, prefix.size(), prefix) != 0) continue;
            if (!best || prefix.size() >= length) {
                best = &value;
                length = prefix.size();
            }
        }
        return best;
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::string> fixed_;
    std::map<std::string, Answer> made_;
    Responder responder_;
    std::vector<FakeRequest> requests_;
    std::vector<long long> pauses_;
    std::chrono::nanoseconds copyTime_{0};
    bool keepNone_ = false;
};

// The cookies of a replay of a site's pages (the benchmark's and the tests' in-process stand-in),
// kept and sent back as the shared cookie store does: every cookie a reply sets, by name, goes with
// every later request that has no Cookie header of its own.
//   jar.AddTo(headers); reply = standIn.Answer(..., headers); jar.Take(reply.setCookies);
class CookieJar {
public:
    // Set-Cookie values ("name=value; path=/").
    void Take(const std::vector<std::string>& setCookies) {
        for (const std::string& c : setCookies) {
            const std::string pair = c.substr(0, c.find(';'));
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) continue;
            cookies_[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
    }
    void AddTo(std::vector<std::string>& headers) const {
        if (cookies_.empty()) return;
        for (const std::string& h : headers)
            if (h.size() >= 7 && (h.compare(0, 7, "Cookie:") == 0 || h.compare(0, 7, "cookie:") == 0)) return;
        std::string line = "Cookie: ";
        for (const auto& [name, value] : cookies_) {
            if (line.size() > 8) line += "; ";
            line += name + "=" + value;
        }
        headers.push_back(std::move(line));
    }

private:
    std::map<std::string, std::string> cookies_;
};

// The stay of a test context: check-in 14 March 2009 (a Saturday), two nights, two adults.
struct TestStay {
    int year = 2009, month = 3, day = 14, nights = 2, adults = 2;
};

// Resets the program-wide settings and roomfinch.conf's settings to their built-in values when it
// goes (also when a test throws).
class GlobalsReset {
public:
    GlobalsReset() = default;
    ~GlobalsReset() {
        rf::Settings().Clear();
        ResetGlobals();
    }
    GlobalsReset(const GlobalsReset&) = delete;
    GlobalsReset& operator=(const GlobalsReset&) = delete;
};

// A context of one site for an engine, reporting to a recording window, and what the engine posted.
struct EngineRun {
    GlobalsReset reset;  // first member: reset last, after the context and the window are gone
    rf::RecordingTarget window;
    SiteSearchContext ctx;
    std::vector<std::unique_ptr<HOTEL_ROOM_INFO>> records;  // in the order posted
    std::vector<unsigned> ids;                              // every message id, in order
    std::vector<int> contextIds;                            // the context id each message carried

    EngineRun(std::string_view siteName, int siteId, const TestStay& stay = TestStay()) {
        ctx.hWndNotify = window.Target();
        ctx.szSiteName = siteName;
        ctx.nTravelSiteID = siteId;
        ctx.nYear = stay.year;
        ctx.nMonth = stay.month;
        ctx.nDay = stay.day;
        ctx.nNights = stay.nights;
        ctx.nAdults = stay.adults;
        ctx.nRooms = 1;
        ctx.dCurrencyExchangeRate = 1.0;
    }
    // Takes the messages posted so far: their ids, and the records they carry.
    void Collect() {
        for (auto& m : window.Drain()) {
            ids.push_back(m.id);
            contextIds.push_back(m.contextId);
            if (m.id == WM_HOTEL_RATE) records.push_back(m.Take<HOTEL_ROOM_INFO>());
        }
    }
    // Drops the messages posted so far without looking at them.
    void Discard() { window.Drain(); }
    // A private data folder as the program folder (engine debug logs) for the run's lifetime; the
    // program folder of before comes back with the run's end.
    const std::string& UseDataFolder() {
        if (!folder_) {
            savedFolder_ = g_strProgramFolder;
            folder_ = std::make_unique<TempFolder>();
        }
        g_strProgramFolder = folder_->Path();
        return folder_->Path();
    }
    ~EngineRun() {
        if (folder_) g_strProgramFolder = savedFolder_;
    }
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

private:
    std::string savedFolder_;
    std::unique_ptr<TempFolder> folder_;
};

}  // namespace rf::test
