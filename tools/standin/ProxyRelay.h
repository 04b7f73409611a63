// The stand-in's proxy port for the embedded browser (the `BrowserProxy` setting).
//
// The browser has its own network stack, which `Routes` does not reach; it is pointed at this
// relay instead. A CONNECT request (HTTPS) is answered "200 Connection established" and its bytes
// are relayed to the TLS listener; a request in absolute form ("GET http://host/path HTTP/1.1") is
// rewritten to origin form with "Connection: close" and relayed to the plain listener. Whatever
// host the browser asks for, the stand-in answers it; nothing leaves the machine.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rf::standin {

class ProxyRelay {
public:
    ProxyRelay() = default;
    ~ProxyRelay();
    ProxyRelay(const ProxyRelay&) = delete;
    ProxyRelay& operator=(const ProxyRelay&) = delete;

    // Listens on bindAddress:port (0: ephemeral); CONNECT goes to targetAddress:tlsPort, absolute-form
    // requests to targetAddress:plainPort. Returns the port, or -1.
    int Start(const std::string& bindAddress, int port, const std::string& targetAddress, int plainPort, int tlsPort);
    // Closes the listener and every relayed connection, and joins their threads.
    void Stop();

private:
    struct Connection {
        int client = -1;
        int server = -1;
        std::atomic<bool> done{false};
        std::thread thread;
    };
    void AcceptLoop();
    void Serve(Connection& c);

    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::string target_;
    int plainPort_ = 0;
    int tlsPort_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex mu_;
    std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace rf::standin
