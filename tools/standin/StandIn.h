// The stand-in: a local server that plays the Roomfinch service and the travel sites.
//
// One handler table sits behind two cpp-httplib listeners, plain HTTP and TLS, plus an optional
// proxy port for the embedded browser (ProxyRelay.h). A request is dispatched on its Host header
// (port stripped, lower-cased) and its path (lower-cased, query not included): first the handler
// of that exact host and path, then a handler registered for any host ("*") with that path, then
// path prefixes ("/images/*"), again first for the host and then for any host. Nothing found
// answers 404. Handlers read the request through cpp-httplib (req.target is the raw request
// target, req.params the query and form fields, req.body the body, req.version the HTTP version,
// req.ssl set for TLS) and fill the response.
//
// Tests start it in-process on ephemeral ports:
//   rf::standin::StandIn standIn;
//   standIn.Handle("www.site.test", "/search.asp", [](const httplib::Request& q, httplib::Response& r) {...});
//   ASSERT_TRUE(standIn.Start());
//   standIn.ConfigureClient(rf::Settings());   // Routes and CaFile, so HttpRequest reaches it
// To serve every stand-in site and the service, call rf::standin::AddAllSites(standIn) (Sites.h)
// before Start. Hosts registered before Start, every host of the site-host table
// (search/SiteHosts.h), "localhost", 127.0.0.1 and ::1 are named in the TLS certificate.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rf {
class ConfFile;
}

namespace rf::standin {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

struct StandInOptions {
    std::string bindAddress = "127.0.0.1";
    int plainPort = 0;                    // 0: an ephemeral port
    int tlsPort = 0;                      // 0: an ephemeral port; -1: no TLS listener
    int proxyPort = -1;                   // the browser proxy relay; 0: an ephemeral port; -1: none
    std::string certFolder;               // keeps the CA between runs; empty: a private temporary folder
    std::vector<std::string> extraHosts;  // further names for the certificate
};

class ProxyRelay;

class StandIn {
public:
    StandIn();
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // Registers a handler (replacing one of the same host and path). host "*" answers any host;
    // a path ending in "*" answers every path that starts with the text before it. Host and path
    // are matched without regard to letter case. May be called while running.
    void Handle(std::string_view host, std::string_view path, Handler handler);

    // Starts the listeners; false (with a message in Error()) when a port cannot be bound or the
    // certificate cannot be made. Returns once the listeners accept connections.
    bool Start(const StandInOptions& options = StandInOptions());
    // Stops the listeners and waits for running handlers; handlers that wait should use
    // SleepUnlessStopped. Called by the destructor.
    void Stop();

    int PlainPort() const { return plainPort_; }
    int TlsPort() const { return tlsPort_; }
    int ProxyPort() const { return proxyPort_; }
    const std::string& BindAddress() const { return options_.bindAddress; }
    const std::string& CaFile() const { return cert_.caFile; }
    const std::string& CertFile() const { return cert_.certFile; }
    const std::string& Error() const { return error_; }

    // The `Routes` setting that sends every host's port 443 to the TLS listener and port 80 to the
    // plain one.
    std::string Routes() const;
    // The `BrowserProxy` setting ("http://address:port"), or "" without a relay.
    std::string BrowserProxy() const;
    // The admin scripts' credential: a user name, and a password made at random for this stand-in.
    const std::string& AdminUser() const { return adminUser_; }
    const std::string& AdminPassword() const { return adminPassword_; }
    // Writes Routes and CaFile (and, when there is a relay, BrowserProxy and BrowserCertificate, the
    // server certificate) into the settings, and the admin scripts' AdminHost (the built-in one,
    // which the stand-in service answers), AdminUser and AdminPassword.
    void ConfigureClient(ConfFile& settings) const;

    // Waits up to `d`; returns false early when the stand-in stops. For handlers that stall.
    bool SleepUnlessStopped(std::chrono::milliseconds d) const;
    bool Stopping() const { return stopping_.load(); }

    // Number of requests dispatched so far (over both listeners).
    long RequestCount() const { return requests_.load(); }

    // Answers one request in-process, without the listeners (for the engines' benchmark, which
    // replays a site's pages through the HTTP client's test transport): the handler of the host
    // and path, with the query and a form body read into the parameters as the listeners read
    // them. A POST body is a form unless a Content-Type header says otherwise (libcurl's default).
    struct InProcessReply {
        int status = 0;
        std::string body;
        std::vector<std::string> setCookies;  // the values of the reply's Set-Cookie headers
    };
    InProcessReply Answer(std::string_view method, std::string_view host, std::string_view target,
                          std::string_view body, const std::vector<std::string>& headers = {});

private:
    struct Entry {
        std::string host;
        std::string path;  // without the trailing "*" for prefixes
        bool prefix = false;
        Handler handler;
    };
    const Handler* Find(const std::string& host, const std::string& path) const;
    void Dispatch(const httplib::Request& req, httplib::Response& res);
    void Configure(httplib::Server& server);

    StandInOptions options_;
    mutable std::shared_mutex tableMu_;
    std::unordered_map<std::string, Handler> exact_;  // "host path"
    std::vector<Entry> prefixes_;
    std::vector<std::string> hosts_;  // registered hosts, for the certificate

    std::unique_ptr<httplib::Server> plain_;
    std::unique_ptr<httplib::Server> tls_;
    std::unique_ptr<ProxyRelay> relay_;
    std::thread plainThread_;
    std::thread tlsThread_;
    int plainPort_ = 0;
    int tlsPort_ = 0;
    int proxyPort_ = 0;
    std::string tempFolder_;
    struct {
        std::string caFile, certFile, keyFile;
    } cert_;
    std::string error_;
    std::string adminUser_ = "rfadmin";
    std::string adminPassword_;
    std::atomic<bool> stopping_{false};
    std::atomic<long> requests_{0};
    mutable std::mutex stopMu_;
    mutable std::condition_variable stopCv_;
};

// The Host header's name: port stripped, lower-cased (rf::ToLower) ("Foo.Test:99" -> "foo.test", "[::1]:80" ->
// "[::1]").
std::string HostOfHeader(std::string_view hostHeader);

}  // namespace rf::standin
