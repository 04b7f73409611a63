#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "foundation/HttpClient.h"
#include "tests/foundation/HttpTestSupport.h"

using namespace rf;
using namespace rf::test;
using namespace std::chrono_literals;

namespace {

class HttpClient : public HttpTestBase {
protected:
    void SetUp() override {
        HttpTestBase::SetUp();
        // Echo handlers: every path answers what it saw, and records it.
        standIn_.Handle("*", "/echo", [this](const httplib::Request& q, httplib::Response& r) {
            // Recorded before the answer is filled in, so a test that has its reply can read
            // seen_.Last() at once.
            seen_.Add(q);
            r.set_header("X-Seen-Target", q.target);
            r.set_content("echo:" + q.body, "text/plain");
        });
        standIn_.Handle("*", "/status/*", [this](const httplib::Request& q, httplib::Response& r) {
            seen_.Add(q);
            // "/status/" is 8 characters long, so "/status/404" leaves "404" and the reply gets
            // status 404.
            r.status = std::atoi(q.path.substr(8).c_str());
            r.set_content("status body " + std::to_string(r.status), "text/plain");
        });
    }

    double Seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }
};

TEST_F(HttpClient, StatusTable) {
    StartStandIn();
    struct Case {
        int status;
        int attempts;
        int result;
        std::size_t tries;
        std::size_t pauses;
    } cases[] = {
        {200, 3, 0, 1, 0},  {500, 3, 0, 1, 0},  {404, 3, -2, 3, 2},
        {302, 1, -2, 1, 0}, {204, 2, -2, 2, 1}, {404, 0, -2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " x" + std::to_string(c.attempts));
        std::size_t before = seen_.Size();
        // The list grows over the whole test, so it is emptied for each row; seen_ is compared by
        // its growth instead.
        pauses_.clear();
        std::string reply = "untouched";
        EXPECT_EQ(Get("/status/" + std::to_string(c.status), &reply, c.attempts), c.result);
        EXPECT_EQ(seen_.Size() - before, c.tries);
        ASSERT_EQ(Pauses().size(), c.pauses);
        for (auto p : Pauses()) EXPECT_EQ(p, 1000ms);
        if (c.result == 0) {
            // The raw header block, one empty line, the body.
            EXPECT_EQ(reply.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << reply;
            std::size_t blank = reply.find("\r\n\r\n");
            ASSERT_NE(blank, std::string::npos);
            EXPECT_EQ(reply.substr(blank + 4), "status body " + std::to_string(c.status));
            EXPECT_NE(reply.find("\r\nContent-Type: text/plain\r\n"), std::string::npos);
        } else {
            // A failing status leaves the caller's text alone, even after several attempts.
            EXPECT_EQ(reply, "untouched");
        }
    }
}

// The body arrives byte for byte: a NUL byte does not end a piece of it.
TEST_F(HttpClient, BodyKeptByteForByte) {
    // The 14 counts both NUL bytes of the literal. The body also holds an empty line of its own,
    // so headers and body must be split at the first one in the reply.
    const std::string body = std::string("page\0with\0nuls", 14) + std::string(5000, 'x') + std::string(1, '\0') +
                             "tail\xFF\r\n\r\nafter an empty line";
    standIn_.Handle("*", "/binary", [&body](const httplib::Request&, httplib::Response& r) {
        r.set_content(body, "application/octet-stream");
    });
    StartStandIn();
    std::string reply;
    ASSERT_EQ(Get("/binary", &reply), 0);
    EXPECT_EQ(BodyOf(reply), body);
}

TEST_F(HttpClient, RealPauseBetweenAttempts) {
    // Without the hook the client really sleeps between attempts.
    SetHttpRetryPause(nullptr);
    StartStandIn();
    std::string reply;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Get("/status/404", &reply, 2), -2);
    double s = Seconds(t0);
    // Two attempts have one pause of 1000 ms between them. The lower bound leaves a little slack,
    // and the upper one would catch a second pause after the last attempt.
    EXPECT_GE(s, 0.95);
    EXPECT_LT(s, 2.0);
}

TEST_F(HttpClient, HeaderRules) {
    StartStandIn();
    // Body for the row that checks that a larger POST goes out without an Expect header. The table
    // keeps a pointer into this string, so it must outlive the loop.
    std::string kilo(3000, 'k');
    struct Case {
        const char* name;
        const char* verb;
        const char* body;
        // Whether the extra line goes out depends on verb and length: the 8-byte "X-A: bcd" is
        // sent with GET but dropped with POST, while the 16-byte "X-Long: 12345678" is sent with
        // POST.
        const char* extra;
        // These flags choose the content type and also affect Connection. xml alone gives text/xml
        // and "close"; xmlUtf8, or xml together with appXml, sends no Connection header. With no
        // flag set, a POST body is sent as a form.
        bool xml, xmlUtf8, appXml;
        const char* method;       // on the wire
        const char* contentType;  // "" for none
        const char* connection;   // "" for none
        const char* accept;
        // Covers the X-A and X-Long lines only. The "own accept" row therefore says false although
        // its line is sent; the accept column checks that one.
        bool extraSent;
    } cases[] = {
        {"get", "GET", "", nullptr, false, false, false, "GET", "", "Keep-Alive", "*/*", false},
        {"get 8-byte extra", "GET", "", "X-A: bcd", false, false, false, "GET", "", "Keep-Alive", "*/*", true},
        {"post 8-byte extra dropped", "POST", "a=1", "X-A: bcd", false, false, false, "POST",
         "application/x-www-form-urlencoded", "Keep-Alive", "*/*", false},
        {"lower-case post", "post", "a=1", "X-Long: 12345678", false, false, false, "POST",
         "application/x-www-form-urlencoded", "Keep-Alive", "*/*", true},
        {"post without body", "POST", "", nullptr, false, false, false, "POST", "", "Keep-Alive", "*/*", false},
        {"xml", "POST", "<a/>", nullptr, true, false, false, "POST", "text/xml", "close", "*/*", false},
        {"xml utf-8", "POST", "<a/>", nullptr, false, true, false, "POST", "text/xml; charset=utf-8", "", "*/*", false},
        {"xml and app xml", "POST", "<a/>", nullptr, true, false, true, "POST", "application/xml", "", "*/*", false},
        {"own accept", "GET", "", "Accept: text/html", false, false, false, "GET", "", "Keep-Alive", "text/html",
         false},
        {"big post", "POST", kilo.c_str(), nullptr, false, false, false, "POST", "application/x-www-form-urlencoded",
         "Keep-Alive", "*/*", false},
        {"other verb", "OPTIONS", "", nullptr, false, false, false, "OPTIONS", "", "Keep-Alive", "*/*", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reply;
        auto t0 = std::chrono::steady_clock::now();
        // After the path come user, password, body and reply. The rest are the HTTP/1.1 flag,
        // proxy use, proxy host, proxy port, extra header line, TLS, number of attempts,
        // no-cookies, and the three XML flags.
        ASSERT_EQ(HttpRequest("127.0.0.1", standIn_.PlainPort(), c.verb, "/echo", "", "", c.body, &reply, true, false,
                              "", 80, c.extra, false, 1, false, c.xml, c.xmlUtf8, c.appXml),
                  0);
        EXPECT_LT(Seconds(t0), 0.5);  // no "Expect: 100-continue" wait
        SeenRequest s = seen_.Last();
        EXPECT_EQ(s.method, c.method);
        EXPECT_EQ(s.Header("content-type"), c.contentType);
        EXPECT_EQ(s.Header("connection"), c.connection);
        EXPECT_EQ(s.Count("accept"), 1u);
        EXPECT_EQ(s.Header("accept"), c.accept);
        EXPECT_EQ(s.Count("expect"), 0u);
        EXPECT_EQ(s.Header("user-agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)");
        EXPECT_EQ(s.Count("x-a") + s.Count("x-long"), c.extraSent ? 1u : 0u);
        // c.method is the verb as sent, so the lower-case "post" row counts as a POST here too.
        bool bodySent = std::string(c.method) == "POST" && *c.body;
        EXPECT_EQ(s.body, bodySent ? c.body : "");
        // An empty POST still states its length, which tells the server that no body follows.
        if (std::string(c.method) == "POST" && !*c.body) {
            EXPECT_EQ(s.Header("content-length"), "0");
        }
        EXPECT_EQ(BodyOf(reply), std::string("echo:") + (bodySent ? c.body : ""));
    }
}

TEST_F(HttpClient, RequestTargetOnTheWire) {
    StartStandIn();
    // A space and "#" are escaped, since a raw "#" would start a fragment and cut off the rest. An
    // existing "%41" is neither decoded nor escaped again, and a missing leading slash is added.
    // Control bytes and bytes above ASCII are escaped, while the listed punctuation goes out as it
    // is.
    struct Case {
        std::string path, target;
    } cases[] = {
        {"/echo?q=a b#c&d=%41", "/echo?q=a%20b%23c&d=%41"},
        {"echo?x=1", "/echo?x=1"},
        {"/echo?n=caf\xE9\x01|{}^`\\\"<>'", "/echo?n=caf%E9%01|{}^`\\\"<>'"},
        {"/x/../echo", "/x/../echo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reply;
        // The growth of seen_ shows that exactly one request arrived, so Last() belongs to this
        // row.
        std::size_t before = seen_.Size();
        int rc = Get(c.path, &reply);
        if (c.path == "/x/../echo") {
            EXPECT_EQ(rc, -2);  // no dot-segment removal: "/x/../echo" is not "/echo"
            continue;
        }
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(seen_.Size(), before + 1);
        EXPECT_EQ(seen_.Last().target, c.target);
    }
}

TEST_F(HttpClient, HttpVersionFollowsTheFlag) {
    StartStandIn();
    for (bool http11 : {true, false}) {
        std::string reply;
        ASSERT_EQ(HttpRequest("127.0.0.1", standIn_.PlainPort(), "GET", "/echo", "", "", "", &reply, http11, false, "",
                              80, nullptr, false, 1, false, false, false, false),
                  0);
        EXPECT_EQ(seen_.Last().version, http11 ? "HTTP/1.1" : "HTTP/1.0");
    }
    // Over TLS as well: never HTTP/2.
    std::string reply;
    ASSERT_EQ(HttpRequest("secure.site.test", 443, "GET", "/echo", "", "", "", &reply, true, false, "", 80, nullptr,
                          true, 1, false, false, false, false),
              0);
    EXPECT_EQ(seen_.Last().version, "HTTP/1.1");
    EXPECT_TRUE(seen_.Last().tls);
}

TEST_F(HttpClient, CookiesSharedAcrossRequestsAndThreads) {
    standIn_.Handle("*", "/set", [](const httplib::Request& q, httplib::Response& r) {
        // The parameter arrives decoded: "c=session%3Dabc" makes the header "Set-Cookie:
        // session=abc; Path=/".
        r.set_header("Set-Cookie", q.get_param_value("c") + "; Path=/");
        r.set_content("set", "text/plain");
    });
    StartStandIn();
    std::string reply;
    // Sends one echo request and returns the Cookie header the server received, or "" if there was
    // none. It also checks that cookies never arrive in more than one header.
    auto cookieOf = [&](bool noCookies, const char* extra) {
        EXPECT_EQ(HttpRequest("127.0.0.1", standIn_.PlainPort(), "GET", "/echo", "", "", "", &reply, true, false, "",
                              80, extra, false, 1, noCookies, false, false, false),
                  0);
        SeenRequest s = seen_.Last();
        EXPECT_LE(s.Count("cookie"), 1u);
        return s.Header("cookie");
    };
    ASSERT_EQ(Get("/set?c=session%3Dabc", &reply), 0);
    EXPECT_EQ(cookieOf(false, nullptr), "session=abc");

    // Another thread sees and changes the same store.
    std::thread other([&] {
        std::string r;
        Get("/set?c=second%3D2", &r);
    });
    // The join comes before the next request, so the second cookie is already stored and
    // seen_.Last() is certain to be this thread's request.
    other.join();
    EXPECT_EQ(cookieOf(false, nullptr), "session=abc; second=2");

    // noCookies: nothing sent, and what the reply sets is not kept.
    EXPECT_EQ(cookieOf(true, nullptr), "");
    ASSERT_EQ(HttpRequest("127.0.0.1", standIn_.PlainPort(), "GET", "/set?c=third%3D3", "", "", "", &reply, true, false,
                          "", 80, nullptr, false, 1, true, false, false, false),
              0);
    EXPECT_EQ(cookieOf(false, nullptr), "session=abc; second=2");

    // An own Cookie header goes out alone.
    EXPECT_EQ(cookieOf(false, "Cookie: jscript=1"), "jscript=1");

    auto cookies = HttpCookies();
    // Only the two cookies set by ordinary requests are left: "third" came under noCookies, and
    // "jscript" was the caller's own header, which is not stored.
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0].domain, "127.0.0.1");
    HttpClearCookies();
    EXPECT_EQ(cookieOf(false, nullptr), "");
}

TEST_F(HttpClient, RedirectsFollowedAndLoopsEnd) {
    standIn_.Handle("*", "/r1", [](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("/echo?from=r1", 302);
        // Marks the first reply, so the test can tell whether its headers leak into the final one.
        r.set_header("X-Hop", "first");
    });
    standIn_.Handle("*", "/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop", 302); });
    StartStandIn();
    std::string reply;
    ASSERT_EQ(Get("/r1", &reply), 0);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u);
    // The reply holds only the last hop: neither the 302 status line nor its X-Hop header remains.
    EXPECT_EQ(reply.find("302"), std::string::npos);
    EXPECT_EQ(reply.find("X-Hop"), std::string::npos);
    EXPECT_EQ(seen_.Last().target, "/echo?from=r1");

    // A POST that is redirected with 302 continues as a GET.
    ASSERT_EQ(HttpRequest("127.0.0.1", standIn_.PlainPort(), "POST", "/r1", "", "", "a=1", &reply, true, false, "", 80,
                          nullptr, false, 1, false, false, false, false),
              0);
    EXPECT_EQ(seen_.Last().method, "GET");

    auto t0 = std::chrono::steady_clock::now();
    // Counted at the server, because the loop handler does not record in seen_.
    long before = standIn_.RequestCount();
    EXPECT_EQ(Get("/loop", &reply), -2);
    // A loop that hits the limit is not tried again: a second attempt would double the count.
    EXPECT_EQ(standIn_.RequestCount() - before, 21);  // the first request and 20 redirects
    EXPECT_LT(Seconds(t0), 2.0);
}

TEST_F(HttpClient, TlsVerifiedWithCaFileAndRouted) {
    StartStandIn();
    std::string reply;
    // Routes send every host's port 443 to the TLS listener; the certificate names the host.
    ASSERT_EQ(HttpRequest("secure.site.test", 443, "GET", "/echo", "", "", "", &reply, true, false, "", 80, nullptr,
                          true, 1, false, false, false, false),
              0);
    EXPECT_TRUE(seen_.Last().tls);
    EXPECT_EQ(seen_.Last().host, "secure.site.test");  // default port left out of the Host header

    // Without the CA the certificate does not verify.
    std::string caFile = Settings().Get("CaFile");
    Settings().Set("CaFile", "");
    std::size_t before = seen_.Size();
    reply = "untouched";
    EXPECT_EQ(HttpRequest("secure.site.test", 443, "GET", "/echo", "", "", "", &reply, true, false, "", 80, nullptr,
                          true, 1, false, false, false, false),
              -2);
    // The failed verification ends the connection before a request is sent, so no handler ran.
    EXPECT_EQ(seen_.Size(), before);
    EXPECT_EQ(reply, "untouched");

    // A host the certificate does not name fails even with the CA.
    Settings().Set("CaFile", caFile);
    EXPECT_EQ(HttpRequest("unnamed.other.test", 443, "GET", "/echo", "", "", "", &reply, true, false, "", 80, nullptr,
                          true, 1, false, false, false, false),
              -2);
}

TEST_F(HttpClient, LimitsEndBadReplies) {
    // Small limits keep the test short: each path below runs into one of them or, for "/cut", into
    // a connection that ends early.
    Settings().Set("Http.StallTimeout", "1");
    Settings().Set("Http.AttemptTimeout", "2");
    Settings().Set("Http.MaxBodyBytes", "100000");
    standIn_.Handle("*", "/stall", [this](const httplib::Request&, httplib::Response& r) {
        standIn_.SleepUnlessStopped(10s);
        r.set_content("late", "text/plain");
    });
    standIn_.Handle("*", "/endless", [this](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
            return standIn_.SleepUnlessStopped(100ms) && sink.write("0123456789", 10);
        });
    });
    standIn_.Handle("*", "/cut", [](const httplib::Request&, httplib::Response& r) {
        // Announces 1000 bytes but delivers 100, so the client must notice that the body is short
        // and not accept what it has.
        r.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) return false;  // closes the connection mid-body
            sink.write(std::string(100, 'x').data(), 100);
            return true;
        });
    });
    standIn_.Handle("*", "/huge", [](const httplib::Request&, httplib::Response& r) {
        // Sent with a Content-Length of 200000, so the limit of 100000 can be applied before any
        // of the body is read.
        r.set_content(std::string(200000, 'h'), "text/plain");
    });
    standIn_.Handle("*", "/hugechunked", [](const httplib::Request&, httplib::Response& r) {
        // A chunked reply states no length, so the client has to count while it reads. 12 pieces
        // of 8192 make 98304 bytes and the 13th makes 106496, which is over the limit.
        r.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 1000000) {
                sink.done();
                return true;
            }
            return sink.write(std::string(8192, 'c').data(), 8192);
        });
    });
    StartStandIn();
    struct Case {
        const char* path;
        double maxSeconds;
        // True where the header block and some of the body arrive before the attempt fails. The
        // call still returns -2, yet the caller's reply then holds that partial answer, so its
        // content says nothing about success.
        bool partialReply;
    } cases[] = {
        {"/stall", 2.5, false}, {"/endless", 3.0, true},     {"/cut", 1.0, true},
        {"/huge", 1.0, false},  {"/hugechunked", 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reply = "untouched";
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(Get(c.path, &reply), -2);
        EXPECT_LT(Seconds(t0), c.maxSeconds);
        if (c.partialReply)
            EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u);  // what the attempt read, as the old client left it
        else
            EXPECT_TRUE(reply == "untouched" || reply.size() < 100000);
    }
}

TEST_F(HttpClient, CancelEndsARequestQuickly) {
    // Real pauses are in force, so a cancelled request that carried on with its remaining attempts
    // would overrun the time limit below.
    SetHttpRetryPause(nullptr);
    standIn_.Handle("*", "/stall", [this](const httplib::Request&, httplib::Response& r) {
        standIn_.SleepUnlessStopped(20s);
        r.set_content("late", "text/plain");
    });
    StartStandIn();
    std::atomic<std::uint8_t> cancel{0};
    // Starts at 1, which is neither success nor failure, so a worker that never stored a result
    // would be noticed.
    std::atomic<int> result{1};
    // A plain variable is enough: it is written by the worker and read only after join().
    std::chrono::steady_clock::time_point ended;
    std::thread worker([&] {
        // The scope has to be opened on the thread that makes the request, because the flag
        // applies per thread.
        HttpCancelScope scope(&cancel);
        std::string reply;
        result = Get("/stall", &reply, 3);
        ended = std::chrono::steady_clock::now();
    });
    // Gives the worker time to get into the stalled request, so the flag interrupts a running
    // transfer and not one that has yet to start.
    std::this_thread::sleep_for(300ms);
    auto cancelledAt = std::chrono::steady_clock::now();
    cancel = 1;
    worker.join();
    EXPECT_EQ(result, -2);
    // The handler would hold the reply for 20 s, so ending within 1.5 s can only come from the
    // flag.
    EXPECT_LT(std::chrono::duration<double>(ended - cancelledAt).count(), 1.5);
    EXPECT_EQ(SetHttpCancelFlag(nullptr), nullptr);  // the scope is per thread
}

TEST_F(HttpClient, ProxyArgumentsAndEnvironment) {
    standIn_.Handle("far.site.test", "/echo", [this](const httplib::Request& q, httplib::Response& r) {
        seen_.Add(q);
        r.set_content("far", "text/plain");
    });
    standin::StandInOptions o;
    // Port 0 lets the system pick a free port; the real number is read from ProxyPort() after the
    // start.
    o.proxyPort = 0;
    StartStandIn(o);
    Settings().Set("Routes", "");  // only the proxy can reach the stand-in now
    std::string reply;
    int proxyPort = standIn_.ProxyPort();
    for (bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        ASSERT_EQ(HttpRequest("far.site.test", secure ? 443 : 80, "GET", "/echo", "", "", "", &reply, true, true,
                              "127.0.0.1", proxyPort, nullptr, secure, 1, false, false, false, false),
                  0);
        EXPECT_EQ(BodyOf(reply), "far");
        EXPECT_EQ(seen_.Last().tls, secure);
        EXPECT_EQ(seen_.Last().host, "far.site.test");
        // The server sees the plain path in both rounds, although an http request to a proxy names
        // the full URL and an https one goes through a tunnel.
        EXPECT_EQ(seen_.Last().target, "/echo");
    }
    // useProxy with an empty host: the environment decides.
    std::string proxy = "http://127.0.0.1:" + std::to_string(proxyPort);
    ::setenv("http_proxy", proxy.c_str(), 1);
    // A plain EXPECT is used because an ASSERT could return before the variable is unset, and
    // later tests would then run with this proxy.
    EXPECT_EQ(HttpRequest("far.site.test", 80, "GET", "/echo", "", "", "", &reply, true, true, "", 80, nullptr, false,
                          1, false, false, false, false),
              0);
    ::unsetenv("http_proxy");
    EXPECT_EQ(BodyOf(reply), "far");
}

TEST_F(HttpClient, ServerCredentials) {
    standIn_.Handle("*", "/private", [](const httplib::Request& q, httplib::Response& r) {
        // A request without the expected header gets a 401, which the client reports as -2.
        if (q.get_header_value("Authorization") != "Basic YWdlbnQ6c2VjcmV0") {
            r.status = 401;
            r.set_header("WWW-Authenticate", "Basic realm=\"stand-in\"");
            return;
        }
        r.set_content("in", "text/plain");
    });
    StartStandIn();
    std::string reply;
    EXPECT_EQ(Get("/private", &reply), -2);
    EXPECT_EQ(HttpRequest("127.0.0.1", standIn_.PlainPort(), "GET", "/private", "agent", "secret", "", &reply, true,
                          false, "", 80, nullptr, false, 1, false, false, false, false),
              0);
    EXPECT_EQ(BodyOf(reply), "in");
}

TEST_F(HttpClient, TransportSeamAnswersFromMemory) {
    std::vector<HttpTransportRequest> asked;
    // Takes the place of the network. Returning false means no answer at all; returning true hands
    // over a status that is judged like one from a server, so "/missing" with its 404 is tried
    // again.
    SetHttpTransport([&](const HttpTransportRequest& r, HttpTransportReply& out) {
        asked.push_back(r);
        if (r.target == "/down") return false;
        out.status = r.target == "/missing" ? 404 : 200;
        out.body = "from memory";
        return true;
    });
    std::string reply;
    EXPECT_EQ(HttpRequest("www.any.test", 443, "post", "/x y", "", "", "a=1", &reply, false, false, "", 80,
                          "Cookie: k=v", true, 3, false, false, false, false),
              0);
    // The transport gave no header block, so the client makes up a status line. It says HTTP/1.1
    // even though this request asked for 1.0, and the reason text is empty.
    EXPECT_EQ(reply, "HTTP/1.1 200 \r\n\r\nfrom memory");
    ASSERT_EQ(asked.size(), 1u);
    // The URL names the port even where it is the default for the scheme, and the path is already
    // escaped.
    EXPECT_EQ(asked[0].url, "https://www.any.test:443/x%20y");
    EXPECT_EQ(asked[0].method, "POST");
    EXPECT_EQ(asked[0].body, "a=1");
    EXPECT_FALSE(asked[0].http11);
    // The no-cookies argument is false here, so it is the caller's own Cookie line that switches
    // the shared store off.
    EXPECT_FALSE(asked[0].useCookies);
    EXPECT_EQ(asked[0].headers.front(), "Content-Type: application/x-www-form-urlencoded");

    asked.clear();
    EXPECT_EQ(HttpRequest("www.any.test", 80, "GET", "/missing", "", "", "", &reply, true, false, "", 80, nullptr,
                          false, 3, false, false, false, false),
              -2);
    EXPECT_EQ(asked.size(), 3u);
    // Three failed attempts have two pauses between them. This is checked before the next request,
    // which may add pauses of its own.
    EXPECT_EQ(Pauses().size(), 2u);
    EXPECT_EQ(HttpRequest("www.any.test", 80, "GET", "/down", "", "", "", &reply, true, false, "", 80, nullptr, false,
                          2, false, false, false, false),
              -2);
}

// Replies are built in reused buffers; each one still holds exactly its own header block, empty
// line and body, whatever the transport does with the body it is handed (assigns a longer or a
// shorter text, appends) and whatever the caller's reply held before.
TEST_F(HttpClient, RepliesInReusedBuffers) {
    std::string body;
    std::string headers;
    bool append = false;
    SetHttpTransport([&](const HttpTransportRequest& r, HttpTransportReply& out) {
        if (r.target == "/down") return false;
        out.status = 200;
        out.headerBlock = headers;
        // Hands the body over in two parts. Splitting at 3 needs a body at least that long, since
        // substr throws past the end; the rows that append have 299000 and 5 bytes.
        if (append) {
            out.body += body.substr(0, 3);
            out.body += body.substr(3);
        } else {
            out.body = body;
        }
        return true;
    });
    auto get = [&](const char* path, std::string& reply) {
        return HttpRequest("www.any.test", 80, "GET", path, "", "", "", &reply, true, false, "", 80, nullptr, false, 1,
                           false, false, false, false);
    };
    // Long and short bodies take turns, so anything left of a 300000-byte reply would show in the
    // 10-byte one after it.
    struct Case {
        std::size_t size;
        const char* headers;
        bool append;
    } cases[] = {{300000, "", false},
                 {10, "", false},
                 {300000, "HTTP/1.1 200 OK\r\nX-A: 1\r\n", false},
                 {299000, "", true},
                 {5, "HTTP/1.0 200\r\n", true},
                 {0, "", false}};
    std::string reply = "before";
    for (const Case& c : cases) {
        body.assign(c.size, 'b');
        // One different byte in the middle exposes a shifted body: size 5 gives "bbmbb".
        if (c.size > 2) body[c.size / 2] = 'm';
        headers = c.headers;
        append = c.append;
        ASSERT_EQ(get("/page", reply), 0);
        // Without a header block the made-up status line is expected, so the row of size 0 gives
        // "HTTP/1.1 200 \r\n\r\n" and nothing more.
        EXPECT_EQ(reply, (headers.empty() ? std::string("HTTP/1.1 200 \r\n") : headers) + "\r\n" + body);
        std::string kept = reply;
        EXPECT_EQ(get("/down", reply), -2);  // a failed request leaves the reply as it was
        EXPECT_EQ(reply, kept);
    }
}

// Over the network the body goes straight behind the header block; header lines that come after
// the body (the trailer of a chunked reply) still join the block in front of it.
TEST_F(HttpClient, TrailerLinesJoinTheHeaderBlock) {
    // A bare socket is used so that the test controls each byte of the chunked reply and its
    // trailer.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0, so bind picks a free one; getsockname writes it back into addr for the
    // request below.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening starts before the thread does, so the client can connect even if accept has not
    // been reached yet.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::thread server([listener] {
        int c = ::accept(listener, nullptr, nullptr);
        if (c < 0) return;
        std::string request;
        char buf[1024];
        // A GET has no body, so the empty line ends the request.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // Each chunk gives its size first: 5 for "hello", 6 for " world", and 0 for the end. The
        // trailer line follows, then an empty line.
        const std::string reply =
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Check\r\n\r\n"
            "5\r\nhello\r\n6\r\n world\r\n0\r\nX-Check: done\r\n\r\n";
        ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::shutdown(c, SHUT_WR);
        // Reads until the client closes. Closing with unread data could reset the connection and
        // lose the reply on its way.
        while (::recv(c, buf, sizeof buf, 0) > 0) {
        }
        ::close(c);
    });
    std::string reply;
    EXPECT_EQ(HttpRequest("127.0.0.1", ntohs(addr.sin_port), "GET", "/t", "", "", "", &reply, true, false, "", 80,
                          nullptr, false, 1, false, false, false, false),
              0);
    server.join();
    ::close(listener);
    // X-Check is placed before the empty line, although it came last on the wire. The chunk sizes
    // are gone from the body, while the Transfer-Encoding line stays in the block.
    EXPECT_EQ(reply,
              "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Check\r\nX-Check: done\r\n\r\n"
              "hello world");
}

TEST_F(HttpClient, BadArgumentsFailWithoutNetwork) {
    StartStandIn();
    std::string reply = "untouched";
    EXPECT_EQ(HttpRequest("127.0.0.1", standIn_.PlainPort(), "GET", "/echo", "", "", "", nullptr, true, false, "", 80,
                          nullptr, false, 1, false, false, false, false),
              -2);
    // Each pair has one bad part: a null or empty host, a host with a space or "@", or a port
    // outside 1 to 65535.
    for (auto [host, port] :
         {std::pair<const char*, int>{nullptr, 80}, {"", 80}, {"a b", 80}, {"h@x", 80}, {"ok", 0}, {"ok", 70000}}) {
        EXPECT_EQ(HttpRequest(host, port, "GET", "/echo", "", "", "", &reply, true, false, "", 80, nullptr, false, 2,
                              false, false, false, false),
                  -2);
    }
    EXPECT_EQ(reply, "untouched");
    // The count is still zero, so none of these calls reached a handler.
    EXPECT_EQ(seen_.Size(), 0u);
}

TEST_F(HttpClient, GetUrl) {
    standIn_.Handle("plain.site.test", "/page", [this](const httplib::Request& q, httplib::Response& r) {
        seen_.Add(q);
        r.set_content("page body", "text/html");
    });
    standIn_.Handle("plain.site.test", "/", [this](const httplib::Request& q, httplib::Response& r) {
        seen_.Add(q);
        r.set_content("root", "text/html");
    });
    StartStandIn();
    std::string port = std::to_string(standIn_.PlainPort());
    struct Case {
        std::string url;
        int result;
        std::string body;
        bool tls;
        std::string target;
    } cases[] = {
        {"http://plain.site.test/page?next=https://elsewhere", 0, "page body", false, "/page?next=https://elsewhere"},
        {"HTTPS://plain.site.test/page", 0, "page body", true, "/page"},
        {"plain.site.test", 0, "root", false, "/"},
        {"http://127.0.0.1:" + port + "/echo", 0, "echo:", false, "/echo"},
        {"http://plain.site.test:notaport/page", -2, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string body = "untouched";
        std::size_t before = seen_.Size();
        EXPECT_EQ(HttpGetUrl(c.url, &body), c.result);
        // HttpGetUrl hands back the body without headers. On failure it empties the string, unlike
        // HttpRequest, which leaves "untouched" in place for bad arguments.
        EXPECT_EQ(body, c.body);
        if (c.result == 0) {
            // Stops the test if nothing arrived, as Last() would then describe an earlier row.
            ASSERT_EQ(seen_.Size(), before + 1);
            EXPECT_EQ(seen_.Last().tls, c.tls);
            EXPECT_EQ(seen_.Last().target, c.target);
        }
    }
}

TEST(HttpEncode, RequestTarget) {
    EXPECT_EQ(EncodeRequestTarget(""), "/");
    EXPECT_EQ(EncodeRequestTarget("a"), "/a");
    // Tab, DEL and the bytes from 0x80 up are escaped, while the "%20" already there passes
    // through unchanged.
    EXPECT_EQ(EncodeRequestTarget("/a b#c\t\x7F\x80\xFF%20"), "/a%20b%23c%09%7F%80%FF%20");
    EXPECT_EQ(EncodeRequestTarget("/Scripts/x.asp?a=1&b=%41+c"), "/Scripts/x.asp?a=1&b=%41+c");
}

TEST(HttpLogMask, CookieValuesOfHeaderLines) {
    // Only header lines count, matched in any case and at the start of a line. Set-Cookie hides
    // the cookie's value but keeps attributes such as path, while Cookie hides the value of each
    // pair. A part without "=" is hidden whole, so "a=1; b=two; c" becomes "a=***; b=***; ***". An
    // empty value stays empty.
    struct Case {
        std::string text, masked;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nSet-Cookie: ASPSESSIONIDQACTRBSD=KLMNOPQ; path=/\r\nContent-Length: 4\r\n\r\nbody",
         "HTTP/1.1 200 OK\r\nSet-Cookie: ASPSESSIONIDQACTRBSD=***; path=/\r\nContent-Length: 4\r\n\r\nbody"},
        {"set-cookie:sid=1\nCOOKIE: a=1; b=two; c\n", "set-cookie:sid=***\nCOOKIE: a=***; b=***; ***\n"},
        {"Cookie: jscript=1", "Cookie: jscript=***"},
        {"Set-Cookie: empty=; Secure\r\n", "Set-Cookie: empty=; Secure\r\n"},
        {"X-Cookie: a=1\r\n<p>Cookie: not at a line start</p>", "X-Cookie: a=1\r\n<p>Cookie: not at a line start</p>"},
        {"Set-Cookie:", "Set-Cookie:"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // Masks in place, so the table's text is copied first.
        MaskCookieValues(text, "***");
        EXPECT_EQ(text, c.masked);
    }
}

}  // namespace
