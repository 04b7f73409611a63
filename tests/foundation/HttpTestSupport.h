// Helpers of the HTTP and downloader tests: a stand-in started on ephemeral ports, settings that are
// put back after each test, and a recorder of what arrived on the wire.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/HttpClient.h"
#include "foundation/TextUtil.h"
#include "foundation/ConfFile.h"
#include "tools/standin/StandIn.h"

namespace rf::test {

struct SeenRequest {
    std::string method;
    std::string target;
    std::string version;
    std::string host;
    std::multimap<std::string, std::string> headers;  // names lower-cased
    std::string body;
    bool tls = false;

    std::size_t Count(const std::string& name) const { return headers.count(name); }
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class Recorder {
public:
    void Add(const httplib::Request& req) {
        SeenRequest s;
        s.method = req.method;
        s.target = req.target;
        s.version = req.version;
        s.host = req.get_header_value("Host");
        for (const auto& [k, v] : req.headers) s.headers.emplace(ToLower(k), v);
        s.body = req.body;
        s.tls = req.ssl != nullptr;
        std::lock_guard<std::mutex> lock(mu_);
        seen_.push_back(std::move(s));
    }
    std::vector<SeenRequest> All() const {
        std::lock_guard<std::mutex> lock(mu_);
        return seen_;
    }
    std::size_t Size() const {
        std::lock_guard<std::mutex> lock(mu_);
        return seen_.size();
    }
    SeenRequest Last() const {
        std::lock_guard<std::mutex> lock(mu_);
        return seen_.empty() ? SeenRequest() : seen_.back();
    }

private:
    mutable std::mutex mu_;
    std::vector<SeenRequest> seen_;
};

// Keeps the settings of a test apart: the process-wide settings are cleared before and after.
class HttpTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        Settings().Clear();
        HttpClearCookies();
        SetHttpRetryPause([this](std::chrono::milliseconds d) {
            std::lock_guard<std::mutex> lock(pauseMu_);
            pauses_.push_back(d);
        });
    }
    void TearDown() override {
        standIn_.Stop();
        SetHttpRetryPause(nullptr);
        SetHttpTransport(nullptr);
        Settings().Clear();
        HttpClearCookies();
    }
    // The certificate also names the test hosts "secure.site.test" and "far.site.test".
    void StartStandIn(standin::StandInOptions options = standin::StandInOptions()) {
        options.extraHosts.push_back("secure.site.test");
        options.extraHosts.push_back("far.site.test");
        ASSERT_TRUE(standIn_.Start(options)) << standIn_.Error();
        standIn_.ConfigureClient(Settings());
    }
    // GET or POST to the plain listener of the stand-in by its address.
    int Get(const std::string& path, std::string* reply, int attempts = 1) {
        return HttpRequest("127.0.0.1", standIn_.PlainPort(), "GET", path.c_str(), "", "", "", reply, true, false, "",
                           80, nullptr, false, attempts, false, false, false, false);
    }
    std::vector<std::chrono::milliseconds> Pauses() {
        std::lock_guard<std::mutex> lock(pauseMu_);
        return pauses_;
    }

    standin::StandIn standIn_;
    Recorder seen_;
    std::mutex pauseMu_;
    std::vector<std::chrono::milliseconds> pauses_;
};

// The body of a reply: the text after its first empty line.
inline std::string BodyOf(const std::string& reply) {
    std::size_t blank = reply.find("\r\n\r\n");
    return blank == std::string::npos ? std::string() : reply.substr(blank + 4);
}

}  // namespace rf::test
