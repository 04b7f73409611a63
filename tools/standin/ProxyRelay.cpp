/*
 * Accepts browser connections on one thread and serves each on a thread of its own, which reads
 * the request head, connects to the fixed target and then copies bytes until one side ends. The
 * host in the request never chooses where the connection goes. A pipe ties the threads together:
 * stopping writes one byte that nobody reads, so the pipe stays readable and wakes every poll that
 * includes it. The mutex guards the connection list, while a connection's sockets belong to its
 * own thread.
 */
#include "tools/standin/ProxyRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "foundation/TextUtil.h"

namespace rf::standin {
namespace {

// Tested before each further read, so the buffer can pass this size by one read of up to 4096
// bytes.
constexpr std::size_t kMaxHead = 64 * 1024;

// Takes a dotted IPv4 address and resolves no names. The caller owns the returned descriptor; -1
// covers a bad address as well as a failed connect.
int ConnectTo(const std::string& address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error return instead of a SIGPIPE that would end the process.
bool SendAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool SendText(int fd, const std::string& s) { return SendAll(fd, s.data(), s.size()); }

// Copies bytes both ways until either side closes or the relay stops (wake becomes readable).
void Pump(int a, int b, int wake) {
    char buf[16384];
    for (;;) {
        pollfd p[3] = {{a, POLLIN, 0}, {b, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(p, 3, -1) < 0) return;
        // Looked at before the sockets, so a stop wins over data still waiting.
        if (p[2].revents) return;
        for (int i = 0; i < 2; ++i) {
            // Hang-ups and errors set revents too; recv then reports zero or an error, which ends
            // the copying in both directions. Serve closes the sockets.
            if (!p[i].revents) continue;
            int from = i == 0 ? a : b, to = i == 0 ? b : a;
            ssize_t r = ::recv(from, buf, sizeof buf, 0);
            if (r <= 0 || !SendAll(to, buf, static_cast<std::size_t>(r))) return;
        }
    }
}

// Reads the request head (up to the empty line); what came after it stays in `rest`.
bool ReadHead(int fd, int wake, std::string& head, std::string& rest) {
    // A single read can run past the head: "CONNECT h:443 HTTP/1.1", its empty line and "XY" leave
    // "XY" in `rest`, which Serve must forward before pumping.
    std::string data;
    char buf[4096];
    for (;;) {
        std::size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = data.substr(0, end + 4);
            rest = data.substr(end + 4);
            return true;
        }
        if (data.size() > kMaxHead) return false;
        pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        // The 30 seconds limit each wait for more bytes, not the whole head.
        if (::poll(p, 2, 30000) <= 0 || p[1].revents) return false;
        ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) return false;
        data.append(buf, static_cast<std::size_t>(r));
    }
}

// "GET http://host:port/path?q HTTP/1.1" + headers -> "GET /path?q HTTP/1.1", Connection: close.
bool RewriteAbsolute(const std::string& head, std::string& out) {
    std::size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    std::size_t sp1 = line.find(' ');
    std::size_t sp2 = line.rfind(' ');
    // Fewer than two spaces means the line lacks a method, target or version.
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    // A target already in origin form, such as "/path", is refused here and Serve answers 400.
    if (!StartsWithNoCase(target, "http://")) return false;
    std::size_t slash = target.find('/', 7);
    std::string hostPort = target.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    std::string path = slash == std::string::npos ? "/" : target.substr(slash);
    // The piece from `sp2` on still starts with its space, so none is added before the version.
    out = line.substr(0, sp1 + 1) + path + line.substr(sp2) + "\r\n";
    bool haveHost = false;
    std::size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        std::size_t e = head.find("\r\n", pos);
        if (e == std::string::npos || e == pos) break;
        std::string h = head.substr(pos, e - pos);
        std::string name = ToLower(h.substr(0, h.find(':')));
        pos = e + 2;
        // These headers concern the browser's connection to the relay and are replaced by the
        // single Connection line below.
        if (name == "connection" || name == "proxy-connection" || name == "keep-alive") continue;
        if (name == "host") haveHost = true;
        out += h + "\r\n";
    }
    if (!haveHost) out += "Host: " + hostPort + "\r\n";
    // Pump passes later bytes on unchanged, so a second request on this connection would not be
    // rewritten. Asking the server to close after one response makes the browser open a new
    // connection for the next.
    out += "Connection: close\r\n\r\n";
    return true;
}

}  // namespace

ProxyRelay::~ProxyRelay() { Stop(); }

int ProxyRelay::Start(const std::string& bindAddress, int port, const std::string& targetAddress, int plainPort,
                      int tlsPort) {
    target_ = targetAddress;
    plainPort_ = plainPort;
    tlsPort_ = tlsPort;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, bindAddress.c_str(), &a.sin_addr) != 1) return -1;
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) return -1;
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t len = sizeof a;
    // getsockname writes the bound port back into `a`, which is how port 0 yields a real number.
    // The pipe is made last, so on failure only the listener needs closing.
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listen_);
        listen_ = -1;
        return -1;
    }
    stopping_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return ntohs(a.sin_port);
}

void ProxyRelay::Stop() {
    // Makes a repeated call, or the destructor after an explicit Stop, do nothing.
    if (listen_ < 0) return;
    stopping_ = true;
    char b = 1;
    (void)!::write(wake_[1], &b, 1);
    // The accept thread ends first; after that no connection can be added to the list taken below.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::list<std::unique_ptr<Connection>> all;
    {
        std::lock_guard<std::mutex> lock(mu_);
        all.swap(connections_);
    }
    // The pipe and listener are closed only after these joins, because the threads still poll them
    // until they return.
    for (auto& c : all)
        if (c->thread.joinable()) c->thread.join();
    ::close(listen_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    listen_ = -1;
    wake_[0] = wake_[1] = -1;
}

void ProxyRelay::AcceptLoop() {
    for (;;) {
        pollfd p[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 || p[1].revents || stopping_) return;
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mu_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            // Finished connections are reaped when the next one arrives, or in Stop. The join is
            // short, since `done` is set by the thread's last statement.
            if ((*it)->done) {
                (*it)->thread.join();
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
        auto c = std::make_unique<Connection>();
        c->client = fd;
        // The pointer stays good while the list changes, because the list holds unique_ptrs and
        // the Connection itself never moves.
        Connection* raw = c.get();
        c->thread = std::thread([this, raw] { Serve(*raw); });
        connections_.push_back(std::move(c));
    }
}

void ProxyRelay::Serve(Connection& c) {
    std::string head, rest;
    if (ReadHead(c.client, wake_[0], head, rest)) {
        if (StartsWithNoCase(head, "connect ")) {
            c.server = ConnectTo(target_, tlsPort_);
            if (c.server < 0) {
                // `server` is still -1 here, so the cleanup below closes the client alone.
                SendText(c.client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            } else if (SendText(c.client, "HTTP/1.1 200 Connection established\r\n\r\n") &&
                       (rest.empty() || SendText(c.server, rest))) {
                Pump(c.client, c.server, wake_[0]);
            }
        } else {
            std::string rewritten;
            if (!RewriteAbsolute(head, rewritten)) {
                SendText(c.client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            } else if ((c.server = ConnectTo(target_, plainPort_)) < 0) {
                SendText(c.client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            } else if (SendText(c.server, rewritten) && (rest.empty() || SendText(c.server, rest))) {
                Pump(c.client, c.server, wake_[0]);
            }
        }
    }
    if (c.server >= 0) ::close(c.server);
    ::close(c.client);
    // Must come last: once it is set, the accept thread may join this thread and destroy `c`.
    c.done = true;
}

}  // namespace rf::standin
