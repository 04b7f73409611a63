/*
 * Answers requests for many hosts from one handler table, reached through a plain listener, a TLS
 * listener or the in-process Answer, which all end in Dispatch. Start brings up the plain
 * listener, then TLS, then the relay, which needs the ports of both; a failure at any of these
 * steps goes through Stop, so nothing stays half started. Stop first raises the stopping flag to
 * wake waiting handlers, then ends and joins the listener threads before it destroys the servers.
 * tableMu_ guards the handler table and the host list, so handlers can be registered while
 * requests run.
 */
#include "tools/standin/StandIn.h"

#include <sys/socket.h>

#include <openssl/rand.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "foundation/TextUtil.h"
#include "maintenance/AdminScripts.h"
#include "foundation/ConfFile.h"
#include "platform/Folders.h"
#include "search/SiteHosts.h"
#include "tools/standin/LocalCa.h"
#include "tools/standin/ProxyRelay.h"

namespace rf::standin {
namespace {

// Bodies the stand-in accepts (the client's own limit is 64 MB too).
constexpr std::size_t kMaxRequestBody = 64u * 1024 * 1024;

// cpp-httplib listens with a backlog of 5, so a burst of connections (every site thread of a search
// at once) would wait for SYN retries; the listening socket gets a longer queue once bound.
template <class Base>
class Listener : public Base {
public:
    using Base::Base;
    // Call only after the bind, when svr_sock_ is a real socket; a second listen() on it just
    // changes the queue length. The socket is a protected member, hence the derived class.
    void WidenBacklog() { ::listen(this->svr_sock_, 512); }
};

std::string Key(const std::string& host, const std::string& path) { return host + ' ' + path; }

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Tells whether a request must wait for its body. The pre-routing handler runs before the body is
// read, so dispatching such a request there would show its handler an empty body. A POST with
// Content-Length 0, or with neither length nor Transfer-Encoding, counts as having none.
bool MethodWithBody(const httplib::Request& req) {
    if (req.method != "POST" && req.method != "PUT" && req.method != "PATCH" && req.method != "DELETE") return false;
    if (req.has_header("Transfer-Encoding")) return true;
    std::string length = req.get_header_value("Content-Length");
    return !length.empty() && length != "0";
}

}  // namespace

std::string HostOfHeader(std::string_view hostHeader) {
    std::string_view h = hostHeader;
    // An IPv6 literal has colons of its own, so the cut comes after the bracket; without a closing
    // bracket the text is kept whole.
    if (!h.empty() && h.front() == '[') {
        std::size_t close = h.find(']');
        if (close != std::string_view::npos) h = h.substr(0, close + 1);
    } else {
        std::size_t colon = h.find(':');
        if (colon != std::string_view::npos) h = h.substr(0, colon);
    }
    return ToLower(h);
}

StandIn::StandIn() {
    unsigned char bytes[12];
    // Throwing here means no StandIn can exist with an empty or predictable password.
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for the admin password");
    static constexpr char kHex[] = "0123456789abcdef";
    // Each byte gives two hex digits, high half first (0x3f gives "3f"), so 12 bytes make 24
    // characters.
    for (unsigned char b : bytes) {
        adminPassword_ += kHex[b >> 4];
        adminPassword_ += kHex[b & 15];
    }
}

StandIn::~StandIn() { Stop(); }

void StandIn::Handle(std::string_view host, std::string_view path, Handler handler) {
    std::string h = ToLower(host);
    std::string p = ToLower(path);
    std::unique_lock<std::shared_mutex> lock(tableMu_);
    // Repeats are fine, since Start removes them. A host registered after Start still gets answers
    // but is not in the certificate already made.
    if (h != "*") hosts_.push_back(h);
    if (!p.empty() && p.back() == '*') {
        p.pop_back();
        for (Entry& e : prefixes_) {
            if (e.host == h && e.path == p) {
                e.handler = std::move(handler);
                return;
            }
        }
        prefixes_.push_back(Entry{h, p, true, std::move(handler)});
        return;
    }
    exact_[Key(h, p)] = std::move(handler);
}

// The caller must hold tableMu_ and pass lower-cased text. The result points into the table, so it
// is good only while the lock is held.
const Handler* StandIn::Find(const std::string& host, const std::string& path) const {
    auto it = exact_.find(Key(host, path));
    if (it != exact_.end()) return &it->second;
    it = exact_.find(Key("*", path));
    if (it != exact_.end()) return &it->second;
    const Entry* best = nullptr;
    // The longest prefix wins within one host: "/images/big/a.gif" takes "/images/big/" over
    // "/images/". The return after each pass makes the host outrank length, so a short prefix of
    // the host itself beats a longer one of "*".
    for (const std::string& h : {host, std::string("*")}) {
        for (const Entry& e : prefixes_)
            if (e.host == h && StartsWith(path, e.path) && (!best || e.path.size() > best->path.size())) best = &e;
        if (best) return &best->handler;
    }
    return nullptr;
}

// Runs on the listeners' worker threads and on the thread that calls Answer, possibly several at
// once, so handlers must guard state they share.
void StandIn::Dispatch(const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    std::string host = HostOfHeader(req.get_header_value("Host"));
    std::string path = ToLower(req.path);
    Handler handler;
    {
        std::shared_lock<std::shared_mutex> lock(tableMu_);
        // The handler is copied so that it runs without the lock. A slow one then does not block
        // Handle, a handler may itself call Handle, and one replaced in mid-run stays alive until
        // it returns.
        if (const Handler* h = Find(host, path)) handler = *h;
    }
    // Also true for a registered handler that is an empty std::function, which would throw if
    // called.
    if (!handler) {
        res.status = 404;
        res.set_content("Not found\r\n", "text/plain");
        return;
    }
    try {
        // A throwing handler becomes a 500 with the message in its body, so tests see the cause
        // and Answer's caller gets a reply, not an exception.
        handler(req, res);
    } catch (const std::exception& e) {
        res.status = 500;
        res.set_content(std::string("Stand-in handler failed: ") + e.what() + "\r\n", "text/plain");
    } catch (...) {
        res.status = 500;
        res.set_content("Stand-in handler failed\r\n", "text/plain");
    }
}

StandIn::InProcessReply StandIn::Answer(std::string_view method, std::string_view host, std::string_view target,
                                        std::string_view body, const std::vector<std::string>& headers) {
    httplib::Request req;
    req.method = std::string(method);
    req.target = std::string(target);
    // Without a "?" this is npos, and substr then takes the whole target as the path. The false
    // below keeps "+" in the path as it is; only %XX is decoded.
    const std::size_t query = req.target.find('?');
    req.path = httplib::detail::decode_url(req.target.substr(0, query), false);
    if (query != std::string::npos) httplib::detail::parse_query_text(req.target.substr(query + 1), req.params);
    req.headers.emplace("Host", std::string(host));
    std::string contentType = "application/x-www-form-urlencoded";
    // "Content-Type: text/xml" gives that name and the value "text/xml", and also turns off the
    // form parsing below. Lines without a colon are skipped.
    for (const std::string& line : headers) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::string value(TrimText(std::string_view(line).substr(colon + 1)));
        if (EqualsNoCase(name, "Content-Type")) contentType = value;
        req.headers.emplace(std::move(name), std::move(value));
    }
    req.body = std::string(body);
    if (!req.body.empty() && StartsWithNoCase(contentType, "application/x-www-form-urlencoded"))
        httplib::detail::parse_query_text(req.body, req.params);
    httplib::Response res;
    Dispatch(req, res);
    InProcessReply reply{res.status < 0 ? 200 : res.status, res.body, {}};  // no status set: 200
    // Headers are a multimap and a reply may set several cookies, so the whole range is read.
    for (auto [it, end] = res.headers.equal_range("Set-Cookie"); it != end; ++it) reply.setCookies.push_back(it->second);
    return reply;
}

void StandIn::Configure(httplib::Server& server) {
    // The default pool is pinned by idle keep-alive connections; 64 workers and a short keep-alive.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_keep_alive_timeout(1);
    server.set_payload_max_length(kMaxRequestBody);
    // Requests without a body are dispatched before cpp-httplib's router (which would cut the target
    // and match regular expressions); those with a body come back through the catch-all routes below
    // once the body can be read.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Unhandled passes the request on to the routes below, which call Dispatch themselves;
        // each request is therefore dispatched at most once.
        if (MethodWithBody(req)) return httplib::Server::HandlerResponse::Unhandled;
        Dispatch(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    // The content reader bypasses cpp-httplib's 8 KB limit on form bodies.
    auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        // Multipart bodies are refused unread, so over the listeners no handler sees one.
        if (req.is_multipart_form_data()) {
            res.status = 415;
            return;
        }
        // The request is const and its body is still unread; the copy is what gets the body and
        // the form fields.
        httplib::Request copy = req;
        bool ok = reader([&](const char* data, std::size_t n) {
            copy.body.append(data, n);
            // Returning false stops the reading. The size is checked after the append, so the copy
            // can pass the limit by one chunk before the request ends in 413.
            return copy.body.size() <= kMaxRequestBody;
        });
        if (!ok) {
            res.status = 413;
            return;
        }
        // Form fields are added to those of the query, so a name present in both has both values.
        if (StartsWithNoCase(copy.get_header_value("Content-Type"), "application/x-www-form-urlencoded"))
            httplib::detail::parse_query_text(copy.body, copy.params);
        Dispatch(copy, res);
    };
    // Unlike ".", this class also matches line breaks, so no decoded path slips past the routes.
    const char* all = "[\\s\\S]*";
    server.Post(all, withBody);
    server.Put(all, withBody);
    server.Patch(all, withBody);
    server.Delete(all, withBody);
}

// May be called again on the same object: the handlers stay, while listeners and ports are made
// anew.
bool StandIn::Start(const StandInOptions& options) {
    Stop();
    options_ = options;
    error_.clear();
    // Must follow the Stop above, which sets the flag; left true, it would make each
    // SleepUnlessStopped return at once.
    stopping_ = false;

    // Binds, widens the queue, then accepts on a thread of its own. A failed bind leaves -1 in the
    // port, which the caller's Stop sets back to 0.
    auto listen = [this](auto& server, int port, std::thread& thread, int& bound) {
        bound = port == 0 ? server.bind_to_any_port(options_.bindAddress)
                          : (server.bind_to_port(options_.bindAddress, port) ? port : -1);
        if (bound <= 0) return false;
        server.WidenBacklog();
        // The thread holds a reference to the server, so the server must outlive it; Stop joins
        // before it resets.
        thread = std::thread([&server] { server.listen_after_bind(); });
        // Waits for the accept loop in 2 ms steps, 500 at most, so about one second before Start
        // reports failure.
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return server.is_running();
    };

    auto plain = std::make_unique<Listener<httplib::Server>>();
    // plain_ holds the base type, which has no WidenBacklog; this reference keeps the full type
    // for the call below.
    Listener<httplib::Server>& plainRef = *plain;
    plain_ = std::move(plain);
    Configure(*plain_);
    if (!listen(plainRef, options_.plainPort, plainThread_, plainPort_)) {
        error_ = "cannot listen on " + options_.bindAddress + ":" + std::to_string(options_.plainPort);
        Stop();
        return false;
    }

    if (options_.tlsPort >= 0) {
        std::string folder = options_.certFolder;
        // tempFolder_ is set only for a folder made here, so Stop never deletes the caller's
        // certFolder.
        if (folder.empty()) folder = tempFolder_ = MakePrivateTempFolder();
        std::vector<std::string> names = {"localhost", "127.0.0.1", "::1"};
        if (options_.bindAddress != "0.0.0.0") names.push_back(options_.bindAddress);
        for (const std::string& h : AllSiteHosts()) names.push_back(h);
        {
            std::shared_lock<std::shared_mutex> lock(tableMu_);
            names.insert(names.end(), hosts_.begin(), hosts_.end());
        }
        names.insert(names.end(), options_.extraHosts.begin(), options_.extraHosts.end());
        // The sources overlap, and unique drops only neighbours that are equal, so the sort has to
        // come first.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        ServerCertificate cert;
        if (!MakeServerCertificate(folder, names, cert, &error_)) {
            Stop();
            return false;
        }
        cert_.caFile = cert.caFile;
        cert_.certFile = cert.certFile;
        cert_.keyFile = cert.keyFile;
        auto tls = std::make_unique<Listener<httplib::SSLServer>>(cert.certFile.c_str(), cert.keyFile.c_str());
        Listener<httplib::SSLServer>& tlsRef = *tls;
        tls_ = std::move(tls);
        if (!tls_->is_valid()) {
            error_ = "the TLS listener does not accept the certificate";
            Stop();
            return false;
        }
        Configure(*tls_);
        if (!listen(tlsRef, options_.tlsPort, tlsThread_, tlsPort_)) {
            error_ = "cannot listen on " + options_.bindAddress + ":" + std::to_string(options_.tlsPort);
            Stop();
            return false;
        }
    }

    if (options_.proxyPort >= 0) {
        std::string target = options_.bindAddress == "0.0.0.0" ? "127.0.0.1" : options_.bindAddress;
        relay_ = std::make_unique<ProxyRelay>();
        proxyPort_ = relay_->Start(options_.bindAddress, options_.proxyPort, target, plainPort_, tlsPort_);
        if (proxyPort_ <= 0) {
            error_ = "cannot listen on the proxy port " + std::to_string(options_.proxyPort);
            Stop();
            return false;
        }
    }
    return true;
}

// Can be called at any time, even twice or after a failed Start: each step checks that its part
// exists.
void StandIn::Stop() {
    {
        // The flag changes under the mutex so that a handler between its check and its wait cannot
        // miss the wake-up and sleep out its full time.
        std::lock_guard<std::mutex> lock(stopMu_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    // The relay goes first because it forwards to the listeners. Both listeners are told to stop
    // before either thread is joined.
    if (relay_) relay_->Stop();
    if (plain_) plain_->stop();
    if (tls_) tls_->stop();
    if (plainThread_.joinable()) plainThread_.join();
    if (tlsThread_.joinable()) tlsThread_.join();
    relay_.reset();
    plain_.reset();
    tls_.reset();
    plainPort_ = tlsPort_ = proxyPort_ = 0;
    if (!tempFolder_.empty()) {
        RemoveTree(tempFolder_);
        tempFolder_.clear();
    }
}

std::string StandIn::Routes() const {
    std::string address = options_.bindAddress == "0.0.0.0" ? "127.0.0.1" : options_.bindAddress;
    std::string routes;
    if (tlsPort_ > 0) routes = ":443:" + address + ":" + std::to_string(tlsPort_);
    if (!routes.empty()) routes += ",";
    routes += ":80:" + address + ":" + std::to_string(plainPort_);
    return routes;
}

std::string StandIn::BrowserProxy() const {
    if (proxyPort_ <= 0) return std::string();
    std::string address = options_.bindAddress == "0.0.0.0" ? "127.0.0.1" : options_.bindAddress;
    return "http://" + address + ":" + std::to_string(proxyPort_);
}

// Call after a successful Start: before it the ports are 0, and Routes would send clients to port
// 0.
void StandIn::ConfigureClient(ConfFile& settings) const {
    settings.Set("Routes", Routes());
    if (!cert_.caFile.empty()) settings.Set("CaFile", cert_.caFile);
    if (proxyPort_ > 0) {
        settings.Set("BrowserProxy", BrowserProxy());
        // The browser knows no CA of ours: it accepts this server certificate for the names in it.
        if (!cert_.certFile.empty()) settings.Set("BrowserCertificate", cert_.certFile);
    }
    settings.Set(rf::admin::kAdminHost, rf::admin::kDefaultAdminHost);
    settings.Set(rf::admin::kAdminUser, adminUser_);
    settings.Set(rf::admin::kAdminPassword, adminPassword_);
}

bool StandIn::SleepUnlessStopped(std::chrono::milliseconds d) const {
    std::unique_lock<std::mutex> lock(stopMu_);
    // wait_for returns the predicate's value, so true means stopping and is negated. The predicate
    // also absorbs spurious wake-ups, and makes the call return at once when the stop came first.
    return !stopCv_.wait_for(lock, d, [this] { return stopping_.load(); });
}

}  // namespace rf::standin
