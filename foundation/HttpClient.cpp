/*
 * Sends blocking HTTP requests through libcurl and hands back each reply as one string: header
 * block, empty line, body. HttpRequest turns its arguments into a Prepared once, then makes
 * attempts until one completes with status 200 or 500, each through the installed transport or,
 * without one, through NetworkAttempt. Cookies live in one libcurl share used by all threads,
 * while the cancel flag and the spare reply buffer belong to the calling thread. The share exists
 * once HttpGlobalInit has run, which the Easy constructor sees to, and HttpGlobalCleanup has to
 * wait until the last handle is gone.
 */
#include "foundation/HttpClient.h"

#include <curl/curl.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/HttpClientCurl.h"
#include "foundation/TextUtil.h"
#include "foundation/ConfFile.h"

namespace rf {
namespace {

// The flag is borrowed, not owned: whoever registers it must keep it alive until another pointer,
// or null, takes its place. Null means that this thread's requests cannot be cancelled.
thread_local const std::atomic<std::uint8_t>* t_cancel = nullptr;

std::once_flag g_initOnce;
CURLSH* g_share = nullptr;
// One mutex for each kind of shared data, indexed by the kind libcurl passes to the lock
// callbacks.
std::mutex g_shareLocks[CURL_LOCK_DATA_LAST];

// The access kind is ignored, so readers take the mutex exclusively as well; a std::mutex has no
// shared mode.
void ShareLock(CURL*, curl_lock_data data, curl_lock_access, void*) { g_shareLocks[data].lock(); }
void ShareUnlock(CURL*, curl_lock_data data, void*) { g_shareLocks[data].unlock(); }

std::mutex g_hookMu;
// Held by shared pointer so that a request already using a hook keeps it alive while another
// thread installs a new one.
std::shared_ptr<const HttpTransport> g_transport;
std::shared_ptr<const HttpPause> g_pause;

// Takes the hook by reference so that the copy is made under the lock. A by-value parameter would
// be copied before the lock is held and could race with the setters.
template <class T>
std::shared_ptr<const T> LoadHook(const std::shared_ptr<const T>& hook) {
    std::lock_guard<std::mutex> lock(g_hookMu);
    return hook;
}

// Waits the pause between attempts, in short steps so a cancel ends it.
void CancellablePause(std::chrono::milliseconds total) {
    // The end is fixed once, so sleeps that overrun do not add up over the steps. With 1000 ms to
    // wait, a cancel is noticed after about one 20 ms step.
    auto end = std::chrono::steady_clock::now() + total;
    while (!HttpCancelRequested()) {
        auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
    }
}

// An installed hook replaces the wait completely and is given the same 1000 ms. It need not watch
// the cancel flag, because HttpRequest tests the flag again before the next attempt.
void PauseBetweenAttempts() {
    auto hook = LoadHook(g_pause);
    if (hook && *hook)
        (*hook)(std::chrono::milliseconds(1000));
    else
        CancellablePause(std::chrono::milliseconds(1000));
}

// What one attempt sends, built once per call from the arguments.
struct Prepared {
    HttpTransportRequest request;
    bool post = false;
    bool head = false;
    // The same credentials also stand in `request`, where a transport finds them; NetworkAttempt
    // reads these two.
    std::string user;
    std::string password;
};

// The header text of the request as the rules build it (lines separated by CR LF).
std::string BuildHeaderText(bool postWithBody, const char* extra, bool xml, bool xmlUtf8, bool appXml) {
    // The XML flags are tested in rising precedence, and each replaces the whole text set before
    // it. With both xml and xmlUtf8 set, the utf-8 type line is sent and the "Connection: close"
    // that came with xml is gone.
    std::string extraText = extra ? extra : "";
    std::string text;
    if (postWithBody) {
        text = "Content-Type: application/x-www-form-urlencoded";
        if (xml) text = "Content-Type: text/xml\r\nConnection: close";
        // No blank before the colon: servers reject "Content-Type :" as a malformed header.
        if (xmlUtf8) text = "Content-Type: text/xml; charset=utf-8";
        if (appXml) text = "Content-Type: application/xml";
        // Extra headers count here only above 10 characters, but above 5 in the branch without a
        // body. "X-A: 1" has 6 characters, so it goes out with a GET and is left out of a POST
        // that has a body.
        if (extraText.size() > 10) text += "\r\n" + extraText;
        if (text.find("Accept:") == std::string::npos) text += "\r\nAccept: */*";
    } else if (extraText.size() > 5) {
        text = extraText;
        if (text.find("Accept:") == std::string::npos) text += "\r\nAccept: */*";
    } else {
        text = "Accept: */*";
    }
    return text;
}

// Cuts the text at line feeds and strips the carriage returns, since libcurl adds the line ends
// itself. Empty lines are dropped, because one inside the list would end the header block early.
void SplitLines(const std::string& text, std::vector<std::string>& out) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (!line.empty()) out.push_back(std::move(line));
        start = end + 1;
    }
}

// Null strings become defaults: "/" for the path, GET for the verb, empty for the rest. `ok`
// reports only whether a URL could be built; the other fields are filled in either case, and
// HttpRequest makes no attempt when it is false.
Prepared Prepare(const char* host, int port, const char* verb, const char* path, const char* user, const char* password,
                 const char* body, bool http11, bool useProxy, const char* proxyHost, int proxyPort,
                 const char* extraHeaders, bool secure, bool noCookies, bool xml, bool xmlUtf8, bool appXml, bool& ok) {
    Prepared p;
    HttpTransportRequest& r = p.request;
    r.host = host ? host : "";
    r.port = port;
    r.secure = secure;
    r.http11 = http11;
    // Encoded before the URL is built, so that a transport reading `target` and libcurl reading
    // `url` see the same request target.
    r.target = EncodeRequestTarget(path ? path : "/");
    ok = http_detail::BuildUrl(secure, r.host, port, r.target, r.url);

    const char* method = (verb && *verb) ? verb : "GET";
    p.post = EqualsNoCase(method, "POST");
    p.head = EqualsNoCase(method, "HEAD");
    r.method = p.post ? "POST" : (EqualsNoCase(method, "GET") ? "GET" : method);
    bool postWithBody = p.post && body && *body;
    if (postWithBody) r.body = body;

    std::size_t extraLen = extraHeaders ? std::strlen(extraHeaders) : 0;
    // A caller that supplies its own "Cookie:" header takes this request out of the shared jar, so
    // the two sets of cookies are not mixed. The length test comes first and also keeps strstr
    // away from a null pointer.
    r.useCookies = !(noCookies || (extraLen > 5 && std::strstr(extraHeaders, "Cookie:") != nullptr));

    std::string text = BuildHeaderText(postWithBody, extraHeaders, xml, xmlUtf8, appXml);
    SplitLines(text, r.headers);
    // Keep-alive is asked for unless the body is XML; no connection is reused either way.
    if (!xml && !xmlUtf8 && !appXml && FindNoCase(text, "Connection:") == std::string::npos)
        r.headers.push_back("Connection: Keep-Alive");
    // Headers libcurl would add on its own, which are no part of the request.
    r.headers.push_back("Expect:");
    // A POST without a body gets no type line from BuildHeaderText, and libcurl would fill the gap
    // with its form type. A name with nothing after the colon removes that header.
    if (p.post && !postWithBody) r.headers.push_back("Content-Type:");

    if (useProxy && proxyHost && *proxyHost) r.proxy = std::string(proxyHost) + ":" + std::to_string(proxyPort);
    p.user = user ? user : "";
    p.password = password ? password : "";
    r.user = p.user;
    r.password = p.password;
    return p;
}

// One spare reply buffer per thread. The caller's old buffer, which a new reply replaces, is kept
// here, and the thread's next reply is built in it: a thread that reads page after page (a site
// engine) then neither allocates nor grows a buffer of a page's size for every page. A buffer above
// 8 MB is not kept.
constexpr std::size_t kMaxSpareReply = 8 * 1024 * 1024;
thread_local std::string t_spareReply;

// The swap leaves the thread's spare empty until KeepSpareReply refills it, so two requests never
// build in the same buffer. clear() drops the text but keeps the capacity, which is the point of
// the spare.
std::string TakeSpareReply() {
    std::string buffer;
    buffer.swap(t_spareReply);
    buffer.clear();
    return buffer;
}

// Only a buffer larger than the present spare is taken. With a 64 KB spare, a 40 KB buffer stays
// with the caller and is freed there.
void KeepSpareReply(std::string&& buffer) {
    if (buffer.capacity() <= kMaxSpareReply && buffer.capacity() > t_spareReply.capacity())
        t_spareReply = std::move(buffer);
}

// One attempt's response, built as the reply is: the body goes straight behind the header block
// and its empty line, so the reply is never copied once the transfer ends.
struct Transfer {
    std::string headers;                        // the header block so far
    std::string reply;                          // once the body has begun: the header block, CR LF and the body so far
    std::size_t bodyStart = std::string::npos;  // where the body begins in `reply`; npos before it
    long long maxBody = 0;
    const std::atomic<std::uint8_t>* cancel = nullptr;

    std::size_t BodySize() const { return bodyStart == std::string::npos ? 0 : reply.size() - bodyStart; }
    // Writes the reply from its start: header block, then the empty line. `headers` is left
    // intact, because a trailer needs the block again. The reserve leaves room for one libcurl
    // write of the largest size, so the first piece of body does not reallocate.
    void StartReply() {
        reply.reserve(headers.size() + 2 + CURL_MAX_WRITE_SIZE);
        reply.assign(headers);
        reply.append("\r\n");
        bodyStart = reply.size();
    }
    // The whole reply (after the transfer).
    std::string Take() {
        // OnBody does not run for a reply without a body, such as the answer to a HEAD, so the
        // header block and empty line are put together here. If nothing arrived at all, the result
        // is just CR LF.
        if (bodyStart == std::string::npos) StartReply();
        return std::move(reply);
    }
};

// libcurl calls this once per header line, including the lines of each redirect on the way.
// AddHeaderLine starts the block afresh at every status line, so only the final response's headers
// remain. Returning fewer bytes than were given would abort the transfer.
size_t OnHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->bodyStart != std::string::npos) {
        // A header line after the body has begun (a trailer): the block in front of the body grows.
        std::string body = t->reply.substr(t->bodyStart);
        http_detail::AddHeaderLine(t->headers, std::string_view(data, size * n));
        // The body had to be copied out first, because StartReply overwrites the reply from the
        // front.
        t->StartReply();
        t->reply.append(body);
        return size * n;
    }
    http_detail::AddHeaderLine(t->headers, std::string_view(data, size * n));
    return size * n;
}

size_t OnBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * n;
    // Tested before appending, so the body never grows past the limit. With a limit of 1000 and
    // 900 bytes held, a piece of 100 is accepted and one of 101 ends the transfer. This also
    // covers replies that announce no length, which libcurl's own size limit cannot refuse in
    // advance.
    if (static_cast<long long>(t->BodySize() + bytes) > t->maxBody) return 0;  // fails the transfer
    if (t->bodyStart == std::string::npos) t->StartReply();
    t->reply.append(data, bytes);
    return bytes;
}

// A non-zero return makes libcurl abandon the transfer, which is how a cancel ends a request
// already under way. Relaxed order is enough because the flag guards no other data.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return (t->cancel && t->cancel->load(std::memory_order_relaxed)) ? 1 : 0;
}

// One attempt over the network: `reply` receives the header block, an empty line and the body.
// Returns the final status (0 when none came) and whether the transfer completed.
bool NetworkAttempt(const Prepared& p, const HttpLimits& limits, std::string& reply, long& status) {
    status = 0;
    http_detail::Easy easy;
    if (!easy) return false;
    CURL* h = easy.get();
    const HttpTransportRequest& r = p.request;
    easy.ApplyCommon(limits, r.useCookies);

    Transfer t;
    t.reply = std::move(reply);  // an empty buffer to build the reply in
    t.maxBody = limits.maxBodyBytes;
    t.cancel = t_cancel;

    curl_easy_setopt(h, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, r.http11 ? CURL_HTTP_VERSION_1_1 : CURL_HTTP_VERSION_1_0);
    if (p.post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        // libcurl keeps this pointer instead of copying the text, so `p` must stay unchanged until
        // the transfer ends. It is set for an empty body too; with a null pointer libcurl would
        // ask a read callback for the data.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.body.c_str());
    } else if (p.head) {
        // This sends a HEAD and also tells libcurl to expect no body. Changing only the verb would
        // leave it waiting for one.
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (r.method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    for (const std::string& line : r.headers) easy.AddHeader(line);
    easy.ApplyHeaders();
    easy.SetCredentials(p.user, p.password);
    if (!r.proxy.empty()) curl_easy_setopt(h, CURLOPT_PROXY, r.proxy.c_str());
    easy.SetCallbacks(OnHeader, OnBody, OnProgress, &t);

    CURLcode rc = curl_easy_perform(h);
    // Status and text are collected even when the transfer failed. A body cut off at the size
    // limit still reports its 200, and HttpRequest relies on the separate return value to tell it
    // from a complete reply.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    reply = t.Take();
    return rc == CURLE_OK;
}

// One attempt through the test transport, the reply built as above. The transport's body is filled
// in the buffer `reply` brings (a transport that assigns or appends to it writes in place), and the
// header block goes in front of it there when the buffer has room for it.
// The header block of a transport's reply: its own, or one made up from the status; then the empty line.
void AppendSeamHeader(const HttpTransportReply& r, std::string& out) {
    // For a transport that gives only status 404, the result is "HTTP/1.1 404 " with its line end,
    // then the empty line. With neither block nor status, only the empty line is written. A block
    // supplied by the transport must end in CR LF itself.
    if (r.headerBlock.empty() && r.status > 0) {
        out += "HTTP/1.1 ";
        out += std::to_string(r.status);
        out += " \r\n";
    } else {
        out += r.headerBlock;
    }
    out += "\r\n";
}

bool SeamAttempt(const HttpTransport& transport, const Prepared& p, std::string& reply, long& status) {
    HttpTransportReply out;
    out.body = std::move(reply);
    out.body.clear();
    bool ok = transport(p.request, out);
    status = out.status;
    // A reply made by WriteWhole already has its header in front of the body; adding one here
    // would double it.
    if (out.whole) {
        reply = std::move(out.body);
        return ok;
    }
    {
        std::string header;
        AppendSeamHeader(out, header);
        out.headerBlock = std::move(header);
    }
    // Inserting in front is done only when it cannot reallocate. With a capacity of 4096 and a
    // body of 4000 bytes, a 90-byte header goes in place. One of 120 bytes needs a new string, and
    // the old buffer then becomes the thread's spare.
    if (out.body.capacity() - out.body.size() >= out.headerBlock.size()) {
        out.body.insert(0, out.headerBlock);
        reply = std::move(out.body);
    } else {
        reply = std::string();
        reply.reserve(out.headerBlock.size() + out.body.size());
        reply.append(out.headerBlock).append(out.body);
        KeepSpareReply(std::move(out.body));
    }
    return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
namespace http_detail {

const std::atomic<std::uint8_t>* ThreadCancelFlag() { return t_cancel; }

// The global start-up has to come before the first handle is made. If no handle can be made, h_
// stays null, so users of the class test the object before setting options.
Easy::Easy() {
    HttpGlobalInit();
    h_ = curl_easy_init();
}

Easy::~Easy() {
    // The handle goes first because libcurl does not copy the two lists; it refers to them as long
    // as it exists. Freeing a null list does nothing.
    if (h_) curl_easy_cleanup(h_);
    curl_slist_free_all(headers_);
    curl_slist_free_all(routes_);
}

// Without a name and a password no authentication is set up at all. With both methods allowed,
// libcurl picks the one the server offers, which can cost an extra exchange inside one attempt.
void Easy::SetCredentials(const std::string& user, const std::string& password) {
    if (user.empty() && password.empty()) return;
    curl_easy_setopt(h_, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(h_, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(h_, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
}

void Easy::SetCallbacks(curl_write_callback onHeader, curl_write_callback onBody, curl_xferinfo_callback onProgress,
                        void* data) {
    curl_easy_setopt(h_, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h_, CURLOPT_HEADERDATA, data);
    curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h_, CURLOPT_WRITEDATA, data);
    // libcurl calls the progress function only with this switched off. Without it a running
    // transfer would not notice a cancel.
    curl_easy_setopt(h_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h_, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h_, CURLOPT_XFERINFODATA, data);
}

void Easy::ApplyCommon(const HttpLimits& limits, bool useCookies) {
    // Keeps libcurl from using signals for its timeouts; signals act on the whole process and do
    // not mix with several request threads.
    curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps "/../" and "/./" in the path as the caller wrote them; libcurl would otherwise fold
    // them away.
    curl_easy_setopt(h_, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(h_, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h_, CURLOPT_MAXREDIRS, 20L);
    // With a proxy tunnel, the proxy's own answer to CONNECT would otherwise reach OnHeader as if
    // it were part of the reply.
    curl_easy_setopt(h_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h_, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string caFile = Settings().Get("CaFile");
    if (!caFile.empty()) curl_easy_setopt(h_, CURLOPT_CAINFO, caFile.c_str());

    // Each entry has libcurl's form HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT. It changes only
    // where the connection goes: the URL, the Host header and the certificate check keep the
    // original name.
    std::string routes = Settings().Get("Routes");
    std::size_t i = 0;
    while (i < routes.size()) {
        std::size_t end = routes.find_first_of(", \t;", i);
        if (end == std::string::npos) end = routes.size();
        // Neighbouring separators give an empty piece, as the blank after the comma in "one, two"
        // does, and it is skipped.
        if (end > i) routes_ = curl_slist_append(routes_, routes.substr(i, end - i).c_str());
        i = end + 1;
    }
    if (routes_) curl_easy_setopt(h_, CURLOPT_CONNECT_TO, routes_);

    curl_easy_setopt(h_, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(h_, CURLOPT_TIMEOUT, limits.attemptSeconds);
    // Together with the next option this ends a transfer that stays below 1 byte per second for
    // stallSeconds, well before the limit on the whole attempt may be reached.
    curl_easy_setopt(h_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h_, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    curl_easy_setopt(h_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));

    if (useCookies) {
        // Joins the handle to the common jar, and naming a cookie file switches libcurl's cookie
        // engine on. A request that skips both neither sends jar cookies nor stores those of the
        // reply.
        curl_easy_setopt(h_, CURLOPT_SHARE, g_share);
        curl_easy_setopt(h_, CURLOPT_COOKIEFILE, "");
    }
}

// Leaves `url` untouched when it returns false. The target must already begin with "/", as
// EncodeRequestTarget ensures. The port is always written, and a bare IPv6 host gets brackets so
// its colons are not taken for the port: "::1" with 8080 becomes "[::1]:8080".
bool BuildUrl(bool secure, std::string_view host, int port, std::string_view target, std::string& url) {
    if (host.empty() || port < 1 || port > 65535) return false;
    // These characters would end the host part early or turn its beginning into a user name, and
    // the URL would then name a different host.
    for (unsigned char c : host)
        if (c <= 0x20 || c == 0x7F || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\') return false;
    url.assign(secure ? "https://" : "http://");
    bool v6 = host.find(':') != std::string_view::npos && host.front() != '[';
    if (v6) url += '[';
    url += host;
    if (v6) url += ']';
    url += ':';
    url += std::to_string(port);
    url += target;
    return true;
}

// Returns true only for a status line. Such a line empties the block first, so after a redirect or
// an interim 100 reply only the latest response is kept. The empty line that closes a header is
// not stored; whoever builds the reply adds it.
bool AddHeaderLine(std::string& block, std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    bool status = line.size() >= 5 && line.substr(0, 5) == "HTTP/";
    if (status) block.clear();
    if (line.empty()) return false;
    block.append(line);
    block.append("\r\n");
    return status;
}

// True for any line that begins with "HTTP/", with status 0 when no number follows the first
// blank. "HTTP/1.1 404 Not Found" gives 404, as the parse stops at the next blank.
bool ReadStatusLine(std::string_view line, long& status) {
    if (line.substr(0, 5) != "HTTP/") return false;
    status = 0;
    std::size_t sp = line.find(' ');
    if (sp != std::string_view::npos) std::from_chars(line.data() + sp + 1, line.data() + line.size(), status);
    return true;
}

bool ReadContentLength(std::string_view line, long long& length) {
    constexpr std::string_view kKey = "content-length: ";
    if (!StartsWithNoCase(line, kKey)) return false;
    return std::from_chars(line.data() + kKey.size(), line.data() + line.size(), length).ec == std::errc();
}

// Reads libcurl's cookie file format: seven fields parted by tabs. The first six are cut at their
// tabs and the rest of the line is the value, so a value may be empty or contain tabs itself. With
// fewer than six tabs it returns false and leaves `c` alone.
bool ParseCookieLine(std::string_view line, HttpCookie& c) {
    std::string_view f[6];
    std::size_t start = 0;
    for (std::string_view& field : f) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) return false;
        field = line.substr(start, tab - start);
        start = tab + 1;
    }
    c = HttpCookie();
    c.domain = std::string(f[0]);
    constexpr std::string_view kHttpOnly = "#HttpOnly_";
    // libcurl marks an HttpOnly cookie by this prefix on the domain field, so such a line is no
    // comment despite its "#".
    if (c.domain.compare(0, kHttpOnly.size(), kHttpOnly) == 0) {
        c.httpOnly = true;
        c.domain.erase(0, kHttpOnly.size());
    }
    c.includeSubdomains = f[1] == "TRUE";
    c.path = std::string(f[2]);
    c.secure = f[3] == "TRUE";
    std::from_chars(f[4].data(), f[4].data() + f[4].size(), c.expires);
    c.name = std::string(f[5]);
    c.value = std::string(line.substr(start));
    return true;
}

// "name:8080" gives name and 8080, and "[::1]:8080" gives ::1 and 8080. "::1" has more than one
// colon and no bracket, so it is all host, and "[::1]" keeps its brackets, which BuildUrl accepts.
// On failure `host` is unchanged, but `port` already holds the default.
bool SplitHostPort(std::string_view hostPort, int defaultPort, std::string& host, int& port) {
    port = defaultPort;
    std::size_t colon = hostPort.rfind(':');
    std::size_t bracket = hostPort.rfind(']');
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket) ||
        (bracket == std::string_view::npos && hostPort.find(':') != colon)) {
        host.assign(hostPort);  // no port, or a bare IPv6 address
        return true;
    }
    std::string_view digits = hostPort.substr(colon + 1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The text after the colon must be a whole number from 1 to 65535; "name:" and "name:80x" are
    // refused instead of falling back to the default port.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < 1 || value > 65535)
        return false;
    host.assign(hostPort.substr(0, colon));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    port = value;
    return true;
}

}  // namespace http_detail

// ---------------------------------------------------------------------------------------------
bool HttpGlobalInit() {
    static bool started = false;
    // Threads that arrive during the first call wait here until it is done, so each of them finds
    // the share ready. The outcome is kept, and a failed start is not tried again.
    std::call_once(g_initOnce, [] {
        started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        g_share = curl_share_init();
        // The lock callbacks must be in place before any handle uses the share, since libcurl does
        // no locking of its own.
        curl_share_setopt(g_share, CURLSHOPT_LOCKFUNC, ShareLock);
        curl_share_setopt(g_share, CURLSHOPT_UNLOCKFUNC, ShareUnlock);
        curl_share_setopt(g_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        started = started && g_share != nullptr;
    });
    return started;
}

// For the end of the program: the once-flag stays spent, so a later HttpGlobalInit does not build
// the share again. No handle may still be attached, as libcurl refuses to free a share in use. A
// second call finds null and does nothing.
void HttpGlobalCleanup() {
    if (g_share) {
        curl_share_cleanup(g_share);
        g_share = nullptr;
        curl_global_cleanup();
    }
}

// Returns the former flag so that a caller can put it back when its own work is done, which lets
// such scopes nest.
const std::atomic<std::uint8_t>* SetHttpCancelFlag(const std::atomic<std::uint8_t>* flag) {
    const std::atomic<std::uint8_t>* previous = t_cancel;
    t_cancel = flag;
    return previous;
}

bool HttpCancelRequested() { return t_cancel && t_cancel->load(std::memory_order_relaxed) != 0; }

HttpLimits CurrentHttpLimits() {
    HttpLimits l;
    const ConfFile& s = Settings();
    // Zero and negative settings fall back to the built-in limit. To libcurl a zero attempt
    // timeout would mean no limit at all.
    auto positive = [](long long v, long long fallback) { return v > 0 ? v : fallback; };
    l.connectSeconds = static_cast<long>(positive(s.GetInt("Http.ConnectTimeout", l.connectSeconds), l.connectSeconds));
    l.stallSeconds = static_cast<long>(positive(s.GetInt("Http.StallTimeout", l.stallSeconds), l.stallSeconds));
    l.attemptSeconds = static_cast<long>(positive(s.GetInt("Http.AttemptTimeout", l.attemptSeconds), l.attemptSeconds));
    l.maxBodyBytes = positive(s.GetInt("Http.MaxBodyBytes", l.maxBodyBytes), l.maxBodyBytes);
    return l;
}

// Set `status` or `headerBlock` before calling, because the header is composed here and not later.
// `bytes` must not point into `body`, which is cleared first. The single reserve lets both parts
// go in without a second allocation.
void HttpTransportReply::WriteWhole(std::string_view bytes) {
    body.clear();
    std::string header;
    AppendSeamHeader(*this, header);
    body.reserve(header.size() + bytes.size());
    body.append(header).append(bytes);
    whole = true;
}

// An empty function stores null, which sends requests over the network again. HttpRequest loads
// the transport once, so a request already running keeps the old one for all its attempts.
void SetHttpTransport(HttpTransport transport) {
    auto p = transport ? std::make_shared<const HttpTransport>(std::move(transport)) : nullptr;
    std::lock_guard<std::mutex> lock(g_hookMu);
    g_transport = std::move(p);
}

void SetHttpRetryPause(HttpPause pause) {
    auto p = pause ? std::make_shared<const HttpPause>(std::move(pause)) : nullptr;
    std::lock_guard<std::mutex> lock(g_hookMu);
    g_pause = std::move(p);
}

// A new handle joined to the share is enough to read the jar; no request is made. The list libcurl
// returns belongs to the caller and is freed below, and lines that do not parse are left out.
std::vector<HttpCookie> HttpCookies() {
    std::vector<HttpCookie> out;
    http_detail::Easy easy;
    if (!easy) return out;
    curl_easy_setopt(easy.get(), CURLOPT_SHARE, g_share);
    curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "");
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
    for (curl_slist* it = list; it; it = it->next) {
        HttpCookie c;
        if (it->data && http_detail::ParseCookieLine(it->data, c)) out.push_back(std::move(c));
    }
    curl_slist_free_all(list);
    return out;
}

bool CookieDomainMatches(const HttpCookie& cookie, std::string_view host) {
    std::string_view domain = cookie.domain;
    const bool domainCookie = cookie.includeSubdomains || (!domain.empty() && domain.front() == '.');
    while (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
    if (domain.empty() || host.empty()) return false;
    if (EqualsNoCase(host, domain)) return true;
    return domainCookie && host.size() > domain.size() + 1 && host[host.size() - domain.size() - 1] == '.' &&
           EqualsNoCase(host.substr(host.size() - domain.size()), domain);
}

std::vector<HttpCookie> HttpCookiesForHost(std::string_view host, long long now) {
    std::vector<HttpCookie> out;
    for (HttpCookie& c : HttpCookies())
        if (CookieDomainMatches(c, host) && (c.expires == 0 || c.expires > now)) out.push_back(std::move(c));
    return out;
}

// Empties the shared jar, so the cookies are gone for every thread, not just the caller.
void HttpClearCookies() {
    http_detail::Easy easy;
    if (!easy) return;
    curl_easy_setopt(easy.get(), CURLOPT_SHARE, g_share);
    curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

// Rewrites only cookie lines. With the mask "***", "Cookie: a=1; b=2" becomes "Cookie: a=***;
// b=***", and "Set-Cookie: sid=abc; Path=/" becomes "Set-Cookie: sid=***; Path=/". Names,
// attributes and line ends stay as they were.
void MaskCookieValues(std::string& text, std::string_view mask) {
    if (FindNoCase(text, "cookie:") == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    bool changed = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        const bool set = StartsWithNoCase(line, "Set-Cookie:");
        if (!set && !StartsWithNoCase(line, "Cookie:")) {
            out.append(line);
        } else {
            // Every "name=value" item of a Cookie line; only the first item of a Set-Cookie line
            // (the others are its attributes).
            std::size_t at = line.find(':') + 1;
            out.append(line.substr(0, at));
            bool first = true;
            while (at <= line.size()) {
                std::size_t stop = line.find(';', at);
                if (stop == std::string_view::npos) stop = line.size();
                std::string_view item = line.substr(at, stop - at);
                // `cr` marks where the item ends without its carriage returns; they are copied
                // after the mask so that the line end survives.
                std::size_t cr = item.size();
                while (cr > 0 && item[cr - 1] == '\r') --cr;
                if (first || !set) {
                    std::size_t eq = item.find('=');
                    // An item without "=" is masked from its first character that is not a blank,
                    // as it may be a bare value. A blank item or an empty value leaves keep equal
                    // to cr, and no mask is written.
                    std::size_t keep = eq == std::string_view::npos ? item.find_first_not_of(' ') : eq + 1;
                    if (keep == std::string_view::npos || keep > cr) keep = cr;
                    out.append(item.substr(0, keep));
                    if (keep < cr) out.append(mask);
                    out.append(item.substr(cr));
                } else {
                    out.append(item);
                }
                first = false;
                if (stop == line.size()) break;
                out += ';';
                at = stop + 1;
            }
            changed = true;
        }
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    if (changed) text = std::move(out);
}

// Encodes what cannot stand in a request line, and "#", which would start a fragment and cut the
// target short: "a b#c" becomes "/a%20b%23c". "%" and "?" pass through, so text that is already
// encoded is not encoded twice and a query stays a query.
std::string EncodeRequestTarget(std::string_view path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size() + 8);
    if (path.empty() || path.front() != '/') out += '/';
    for (unsigned char c : path) {
        if (c <= 0x20 || c == '#' || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace rf

// ---------------------------------------------------------------------------------------------
int HttpRequest(const char* host, int port, const char* verb, const char* path, const char* user, const char* password,
                const char* body, std::string* reply, bool http11, bool useProxy, const char* proxyHost, int proxyPort,
                const char* extraHeaders, bool secure, int attempts, bool noCookies, bool xml, bool xmlUtf8,
                bool appXml) {
    // Returns 0 once a transfer completes with status 200 or 500, otherwise -2. If the first of
    // three attempts gives 503 and the second a full 200, there is one pause, no third attempt,
    // and the result is 0.
    if (attempts <= 0 || !reply) return -2;
    bool valid = false;
    rf::Prepared p = rf::Prepare(host, port, verb, path, user, password, body, http11, useProxy, proxyHost, proxyPort,
                                 extraHeaders, secure, noCookies, xml, xmlUtf8, appXml, valid);
    auto transport = rf::LoadHook(rf::g_transport);
    int result = -2;
    for (int left = attempts; left > 0 && result != 0;) {
        if (rf::HttpCancelRequested()) break;
        std::string got = rf::TakeSpareReply();
        long status = 0;
        bool complete = false;
        if (valid) {
            complete = (transport && *transport) ? rf::SeamAttempt(*transport, p, got, status)
                                                 : rf::NetworkAttempt(p, rf::CurrentHttpLimits(), got, status);
        }
        if (status == 200 || status == 500) {
            // Handed over even when the transfer broke off, so the caller may hold a partial reply
            // along with -2; a later attempt that gets a 200 or 500 replaces it. The swap brings
            // the caller's old buffer back for reuse.
            reply->swap(got);
            if (complete) result = 0;
        }
        rf::KeepSpareReply(std::move(got));  // the caller's old buffer, or this attempt's unused one
        --left;
        if (result != 0 && left > 0 && !rf::HttpCancelRequested()) rf::PauseBetweenAttempts();
    }
    return result;
}

// Makes a GET with up to three attempts. "site.test/a" without a scheme goes by plain HTTP to port
// 80 with the path "/a"; an https URL defaults to 443. A malformed port gives -2 without a
// request.
int HttpGetUrl(const std::string& url, std::string* body) {
    bool secure = rf::StartsWithNoCase(url, "https://");
    std::size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t slash = url.find('/', start);
    std::string hostPart = url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    std::string path = slash == std::string::npos ? "/" : url.substr(slash);
    std::string host;
    int port = 0;
    std::string reply;
    int result = -2;
    if (rf::http_detail::SplitHostPort(hostPart, secure ? 443 : 80, host, port))
        result = HttpRequest(host.c_str(), port, "GET", path.c_str(), "", "", "", &reply, true, false, nullptr, 0,
                             nullptr, secure, 3, false, false, false, false);
    // Filled on failure as well, with whatever part of a reply arrived or with an empty string, so
    // the result code decides whether it counts. The cut is at the first empty line, which ends
    // the header block; later ones belong to the body.
    if (body) {
        std::size_t blank = reply.find("\r\n\r\n");
        *body = blank == std::string::npos ? reply : reply.substr(blank + 4);
    }
    return result;
}
