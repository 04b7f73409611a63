// libcurl set-up shared by the HTTP client and the downloader (not for other callers).
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "foundation/HttpClient.h"

namespace rf::http_detail {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)";

// The calling thread's cancel byte (rf::HttpCancelScope), or null.
const std::atomic<std::uint8_t>* ThreadCancelFlag();

// Owns one easy handle and the lists it points to, for one attempt.
class Easy {
public:
    Easy();
    ~Easy();
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;

    CURL* get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    // Adds a request header line (kept until the handle goes).
    void AddHeader(const std::string& line) { headers_ = curl_slist_append(headers_, line.c_str()); }
    // Sets CURLOPT_HTTPHEADER from the lines added.
    void ApplyHeaders() { curl_easy_setopt(h_, CURLOPT_HTTPHEADER, headers_); }
    // HTTP authentication at the server (Basic or Digest, as the server asks), when either is set.
    void SetCredentials(const std::string& user, const std::string& password);
    // The header, body and progress callbacks, all given `data`.
    void SetCallbacks(curl_write_callback onHeader, curl_write_callback onBody, curl_xferinfo_callback onProgress,
                      void* data);
    // The options of every request of the program: signals off, http(s) only, TLS verified with
    // `CaFile`, `Routes`, the limits, redirects, the user agent, and the cookie store when asked.
    void ApplyCommon(const HttpLimits& limits, bool useCookies);

private:
    CURL* h_ = nullptr;
    curl_slist* headers_ = nullptr;
    curl_slist* routes_ = nullptr;
};

// "http(s)://host:port" + target; false when the host cannot be put into a URL (empty, or holding
// a blank, a control byte or one of "/?#@\") or the port is outside 1..65535.
bool BuildUrl(bool secure, std::string_view host, int port, std::string_view target, std::string& url);

// Feeds one header line as libcurl reports it into a raw header block: a status line starts a new
// block (the response after a redirect or an interim response), the empty line that ends a block is
// left out, and each line is stored ended by CR LF. Returns true for a status line.
bool AddHeaderLine(std::string& block, std::string_view line);

// The status code of a status line ("HTTP/1.1 200 OK"): false for any other line; `status` is 0
// when no number follows the version.
bool ReadStatusLine(std::string_view line, long& status);
// The number of a "Content-Length: " header line (the name in any letter case); false for any
// other line or a value that does not start with a number.
bool ReadContentLength(std::string_view line, long long& length);

// One line of libcurl's cookie list (Netscape form: domain, subdomains, path, secure, expires,
// name, value, tab-separated; "#HttpOnly_" before the domain); false when a field is missing.
bool ParseCookieLine(std::string_view line, HttpCookie& cookie);

// Splits "host:port" at its last colon when only digits follow; "[v6]:port" likewise.
// defaultPort stays when there is no port; false when the text after the colon is not a port.
bool SplitHostPort(std::string_view hostPort, int defaultPort, std::string& host, int& port);

}  // namespace rf::http_detail
