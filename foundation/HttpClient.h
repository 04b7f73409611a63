// The HTTP client: every request of the program to the Roomfinch service and to the travel sites.
//
// HttpRequest sends one HTTP or HTTPS request built from plain arguments, tries it a given number of
// times one second apart, and gives back the last response's raw header block, an empty line and
// the body. It runs on libcurl with a fresh easy handle for every attempt (no connection outlives
// an attempt) and is safe to call from any number of threads at once.
//
// Rules that hold for every request:
// - Status 200 and 500 succeed (0); anything else, every transport error, a cancel or a limit
//   fails the attempt, and the call returns -2 once its attempts are used up. The reply is replaced
//   only by an attempt that got status 200 or 500 (after a read error it holds what was read);
//   otherwise it is left as it was. The body is kept byte for byte.
// - One process-wide cookie store is shared by every request and thread. A request with noCookies,
//   or whose extraHeaders (longer than 5 bytes) hold "Cookie:", neither sends nor updates it: only
//   its own Cookie header goes out.
// - The request line says HTTP/1.1 or HTTP/1.0 as http11 asks (never HTTP/2). No "Expect:" header
//   is sent. Redirects are followed (at most 20); the reply holds the last response's headers.
// - The path goes out as given, except that blanks, "#", control bytes and bytes >= 0x80 are
//   percent-encoded and a missing leading "/" is added.
// - TLS is always verified against the system's CAs and, when set, the CA file of `CaFile`.
// - Proxy: useProxy with a proxy host sends the request through that proxy; otherwise the
//   http_proxy / https_proxy / no_proxy environment applies, as the system's proxy settings did.
//
// Settings read through rf::Settings() (roomfinch.conf) on every attempt:
//   Http.ConnectTimeout   seconds to set up a connection (TCP and TLS)          default 30
//   Http.StallTimeout     seconds a transfer may move no byte before it fails    default 60
//   Http.AttemptTimeout   seconds one attempt may take in all                    default 300
//   Http.MaxBodyBytes     a body larger than this fails the attempt              default 67108864 (64 MB)
//   CaFile                a PEM file of further CAs to trust                     default none
//   Routes                host:port pairs sent to other addresses, each "HOST:PORT:ADDRESS:PORT"
//                         (libcurl's connect-to form; an empty HOST or PORT matches every host or
//                         port), separated by commas or blanks. ":443:127.0.0.1:8443" sends every
//                         HTTPS request to 127.0.0.1:8443; the Host header, SNI and the certificate
//                         check keep the original host.
// The downloader (foundation/Downloader.h) reads the same settings.
//
// Cancel: a thread that may be asked to stop (a site search) installs its cancel byte with
// rf::HttpCancelScope. A request of that thread then ends within about 1.5 s of the byte being
// set, and no further attempt or pause follows.
//
// Start-up: rf::HttpGlobalInit() runs once in main before any thread starts; rf::HttpGlobalCleanup()
// at the very end, after every worker thread was joined.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One request, tried up to `attempts` times with 1000 ms between attempts. Returns 0 when an
// attempt got status 200 or 500 and read the whole body (reply = raw header block, CR LF, body),
// -2 otherwise, at once when attempts is 0 or less. Arguments:
//   host          server name, without scheme or port
//   port          TCP port
//   verb          "GET", "POST" (in any letter case) or another method
//   path          path and query, starting with "/"
//   user/password credentials for HTTP authentication at the server; "" or NULL for none
//   body          request body, sent only with POST; "" or NULL for none
//   reply         receives the response
//   http11        true: HTTP/1.1, false: HTTP/1.0
//   useProxy, proxyHost, proxyPort   the proxy server to use (ignored when proxyHost is empty)
//   extraHeaders  further header lines separated by CR LF, no trailing CR LF; NULL for none.
//                 Sent on a POST with a body when longer than 10 bytes, on other requests when
//                 longer than 5 bytes.
//   secure        true: HTTPS
//   attempts      how many times the request is tried
//   noCookies     true: the shared cookie store is neither sent nor updated
//   xml           body is XML: "Content-Type: text/xml" and "Connection: close"
//   xmlUtf8       body is XML in UTF-8: "Content-Type: text/xml; charset=utf-8"
//   appXml        body is XML: "Content-Type: application/xml"
// The content type of a POST with a body is form data unless one of the three flags is set; the
// last flag set wins. "Accept: */*" is added unless the header text already holds "Accept:".
int HttpRequest(const char* host, int port, const char* verb, const char* path, const char* user, const char* password,
                const char* body, std::string* reply, bool http11, bool useProxy, const char* proxyHost, int proxyPort,
                const char* extraHeaders, bool secure, int attempts, bool noCookies, bool xml, bool xmlUtf8,
                bool appXml);

// GET of a full URL: HTTPS on port 443 when the URL starts with "https://" (any letter case), else
// port 80; a port written after the host ("host:8080") is used; a URL without a path asks for "/".
// Three attempts, HTTP/1.1, cookies kept. body = the reply after its first empty line (the whole
// reply when it has none), whatever the result. Returns the result of HttpRequest.
int HttpGetUrl(const std::string& url, std::string* body);

namespace rf {

// Once per process, before any thread starts (curl_global_init and the shared cookie store).
// HttpRequest calls it on first use as well, but only main runs it before threads exist.
// False when libcurl could not be started (the program then ends with a message).
bool HttpGlobalInit();
// At the end of the process, after every worker thread has been joined.
void HttpGlobalCleanup();

// The cancel byte of the calling thread's requests (null: none). Returns the previous one.
const std::atomic<std::uint8_t>* SetHttpCancelFlag(const std::atomic<std::uint8_t>* flag);
// True when the calling thread's cancel byte is set.
bool HttpCancelRequested();

// Installs a cancel byte for the calling thread for as long as it lives:
//   rf::HttpCancelScope scope(&context->bCancel);
class HttpCancelScope {
public:
    explicit HttpCancelScope(const std::atomic<std::uint8_t>* flag) : previous_(SetHttpCancelFlag(flag)) {}
    ~HttpCancelScope() { SetHttpCancelFlag(previous_); }
    HttpCancelScope(const HttpCancelScope&) = delete;
    HttpCancelScope& operator=(const HttpCancelScope&) = delete;

private:
    const std::atomic<std::uint8_t>* previous_;
};

// The limits of the settings above, as one attempt reads them.
struct HttpLimits {
    long connectSeconds = 30;
    long stallSeconds = 60;
    long attemptSeconds = 300;
    long long maxBodyBytes = 64LL * 1024 * 1024;
};
HttpLimits CurrentHttpLimits();

// ---------------------------------------------------------------------------------------------
// Test seam. When a transport is set, every attempt of HttpRequest is answered by it instead of
// the network, with every rule above the transfer itself still applied (status table, attempts,
// pauses, reply building). Only tests and fuzzers set it; set it before the threads that use it
// start, and clear it with nullptr.
struct HttpTransportRequest {
    std::string url;  // scheme://host:port/target as libcurl would get it
    std::string host;
    int port = 0;
    std::string method;                // as sent: "POST" for a post in any letter case
    std::string target;                // the encoded request target
    std::vector<std::string> headers;  // the header lines HttpRequest adds, in order
    std::string body;                  // the body sent (empty when none)
    bool secure = false;
    bool http11 = true;
    bool useCookies = true;  // false for noCookies and own "Cookie:" headers
    std::string proxy;       // "host:port" when a proxy was asked for, else ""
    std::string user, password;  // the connection's credentials ("" for none)
};
struct HttpTransportReply {
    long status = 0;          // the final status code
    std::string headerBlock;  // status line and header lines, each ended by CR LF; made up when empty
    std::string body;

    // The fast way for large pages: writes the whole reply (the header block as above, made up from
    // `status` when empty, the empty line, then `bytes`) into the buffer of `body`, in place, so the
    // seam moves nothing. Set `status` (and `headerBlock`) first.
    void WriteWhole(std::string_view bytes);
    bool whole = false;  // set by WriteWhole: `body` holds the whole reply
};
// Returns false for a transport failure (the attempt fails as a lost connection would).
using HttpTransport = std::function<bool(const HttpTransportRequest&, HttpTransportReply&)>;
void SetHttpTransport(HttpTransport transport);

// The pause between attempts (1000 ms). Tests and fuzzers may replace how it is waited; nullptr
// restores the real, cancellable wait.
using HttpPause = std::function<void(std::chrono::milliseconds)>;
void SetHttpRetryPause(HttpPause pause);

// ---------------------------------------------------------------------------------------------
// The shared cookie store (for copying a site's cookies into the embedded browser, and for tests).
struct HttpCookie {
    std::string domain;  // as stored; a leading "." or includeSubdomains marks a domain cookie
    bool includeSubdomains = false;
    std::string path;
    bool secure = false;
    long long expires = 0;  // seconds since 1970; 0 for a session cookie
    std::string name;
    std::string value;
    bool httpOnly = false;
};
std::vector<HttpCookie> HttpCookies();
void HttpClearCookies();
// True when a request to the host would send the cookie by its domain: the host is the cookie's
// domain, or, for a domain cookie, ends with "." and that domain (letter case ignored).
bool CookieDomainMatches(const HttpCookie& cookie, std::string_view host);
// The stored cookies a request to the host would send by their domain, expired ones left out
// (now: seconds since 1970).
std::vector<HttpCookie> HttpCookiesForHost(std::string_view host, long long now);

// Writes the value of every cookie in the text's "Set-Cookie:" and "Cookie:" header lines (the
// names matched at the start of a line, without regard to case) as `mask`, so a log may keep a
// reply's header block but never a session cookie. A Set-Cookie line keeps its attributes.
void MaskCookieValues(std::string& text, std::string_view mask);

// The request target as it goes on the wire: a leading "/" added when missing; blanks, "#", control
// bytes and bytes >= 0x80 percent-encoded; everything else as given.
std::string EncodeRequestTarget(std::string_view path);

}  // namespace rf
