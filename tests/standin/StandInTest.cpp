#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/HttpClient.h"
#include "foundation/ConfFile.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "tools/standin/LocalCa.h"
#include "tools/standin/StandIn.h"

using namespace rf;
using namespace rf::standin;
using namespace std::chrono_literals;

namespace {

class StandInServer : public ::testing::Test {
protected:
    void SetUp() override { Settings().Clear(); }
    void TearDown() override {
        // StopEndsWaitingHandlers has already stopped the server by now, so Stop has to tolerate a
        // second call.
        standIn_.Stop();
        Settings().Clear();
    }
    // A failed ASSERT_TRUE returns from this helper only: the client is then left unconfigured
    // while the calling test runs on.
    void Start() {
        StandInOptions o;
        // The .test domain is reserved and has no public hosts, so these names are reachable only
        // through the routes that ConfigureClient sets.
        o.extraHosts = {"www.site.test", "other.site.test"};
        ASSERT_TRUE(standIn_.Start(o)) << standIn_.Error();
        standIn_.ConfigureClient(Settings());
    }
    // The body that host:port/path answers over the routed port 80 or 443.
    std::string Fetch(const std::string& host, const std::string& path, bool secure = false, const char* verb = "GET",
                      const char* body = "") {
        std::string reply;
        int rc = HttpRequest(host.c_str(), secure ? 443 : 80, verb, path.c_str(), "", "", body, &reply, true, false, "",
                             80, nullptr, secure, 1, true, false, false, false);
        if (rc != 0) return "failed";
        // The client returns the headers along with the body; the four characters skipped are the
        // two line ends that separate them.
        std::size_t blank = reply.find("\r\n\r\n");
        return reply.substr(blank + 4);
    }
    // The text is captured by value because the handler runs long after this call has returned.
    static Handler Says(std::string text) {
        return [text](const httplib::Request&, httplib::Response& r) { r.set_content(text, "text/plain"); };
    }

    StandIn standIn_;
};

// The site's entry is registered before the wildcard for the search page but after it for the
// images. A table that took simply the first or the last match would therefore fail one of the
// two; the more specific host and the longer prefix must win.
TEST_F(StandInServer, DispatchesOnHostAndLowerCasedPath) {
    standIn_.Handle("www.site.test", "/Search.ASP", Says("site search"));
    standIn_.Handle("*", "/search.asp", Says("any search"));
    standIn_.Handle("*", "/images/*", Says("any image"));
    standIn_.Handle("www.site.test", "/images/*", Says("site image"));
    standIn_.Handle("www.site.test", "/images/big/*", Says("site big image"));
    Start();
    // The query takes no part in the match, and the path registered in mixed case is found in
    // lower and upper case alike.
    EXPECT_EQ(Fetch("www.site.test", "/search.asp?x=1"), "site search");
    EXPECT_EQ(Fetch("WWW.Site.Test", "/SEARCH.asp"), "site search");
    EXPECT_EQ(Fetch("www.site.test", "/search.asp", true), "site search");  // TLS listener, same table
    EXPECT_EQ(Fetch("other.site.test", "/search.asp"), "any search");
    EXPECT_EQ(Fetch("other.site.test", "/images/a.gif"), "any image");
    EXPECT_EQ(Fetch("www.site.test", "/images/a.gif"), "site image");
    EXPECT_EQ(Fetch("www.site.test", "/images/big/a.gif"), "site big image");
    EXPECT_EQ(Fetch("www.site.test", "/nothing"), "failed");  // 404

    // The port of the Host header is not part of the name.
    std::string reply;
    // This goes straight to the plain port with an address as host, so only the Host header can
    // select the site's handler. Without it the wildcard would answer "any search".
    ASSERT_EQ(HttpRequest("127.0.0.1", standIn_.PlainPort(), "GET", "/search.asp", "", "", "", &reply, true, false, "",
                          80, "Host: www.site.test:8080", false, 1, true, false, false, false),
              0);
    EXPECT_NE(reply.find("site search"), std::string::npos);

    // A handler may be replaced while running.
    standIn_.Handle("*", "/search.asp", Says("new any search"));
    EXPECT_EQ(Fetch("other.site.test", "/search.asp"), "new any search");
}

TEST_F(StandInServer, PostsOfEveryBodySize) {
    // Answers "a|length of big|length of the body", which shows a truncated body as well as a
    // wrongly parsed one.
    standIn_.Handle("*", "/form", [](const httplib::Request& q, httplib::Response& r) {
        r.set_content(q.get_param_value("a") + "|" + std::to_string(q.get_param_value("big").size()) + "|" +
                          std::to_string(q.body.size()),
                      "text/plain");
    });
    Start();
    std::string big(20000, 'b');
    std::string body = "a=1&big=" + big;
    // The prefix "a=1&big=" has 8 characters, so the expected answer is "1|20000|20008".
    EXPECT_EQ(Fetch("www.site.test", "/form", false, "POST", body.c_str()), "1|20000|" + std::to_string(body.size()));
    // With an empty body, a comes from the query; the absent big reads as an empty string of size
    // 0.
    EXPECT_EQ(Fetch("www.site.test", "/form?a=2", false, "POST", ""), "2|0|0");
}

TEST_F(StandInServer, IdleKeepAliveConnectionsDoNotStarveRequests) {
    standIn_.Handle("*", "/ping", Says("pong"));
    Start();
    // Open a burst of connections and hold them idle, as browsers and keep-alive clients do.
    auto burst = std::chrono::steady_clock::now();
    std::vector<int> idle;
    // These sockets send nothing. A server that tied up a worker for each open connection would
    // run out of workers before reaching the ping.
    for (int i = 0; i < 40; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(standIn_.PlainPort()));
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        idle.push_back(fd);
    }
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Fetch("www.site.test", "/ping"), "pong");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
    EXPECT_LT(std::chrono::steady_clock::now() - burst, 500ms);  // no SYN retries behind a short backlog
    for (int fd : idle) ::close(fd);
}

TEST_F(StandInServer, StopEndsWaitingHandlers) {
    // Written on a server thread and read by the test, hence atomic.
    std::atomic<bool> early{false};
    standIn_.Handle("*", "/wait", [&](const httplib::Request&, httplib::Response& r) {
        // A false result means the sleep was cut short by Stop, so early becomes true only in that
        // case.
        early = !standIn_.SleepUnlessStopped(30s);
        r.set_content("done", "text/plain");
    });
    Start();
    // Fetch blocks until the handler answers, so it needs its own thread. Stop may come only after
    // the request has been counted, or there would be no waiting handler to end.
    std::thread client([&] { Fetch("www.site.test", "/wait"); });
    while (standIn_.RequestCount() == 0) std::this_thread::sleep_for(5ms);
    auto t0 = std::chrono::steady_clock::now();
    standIn_.Stop();
    client.join();
    EXPECT_TRUE(early);
    // Far below the handler's 30 seconds, so a Stop that waited for the full sleep fails.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
}

TEST_F(StandInServer, SettingsForTheClient) {
    StandInOptions o;
    o.proxyPort = 0;
    ASSERT_TRUE(standIn_.Start(o)) << standIn_.Error();
    standIn_.ConfigureClient(Settings());
    EXPECT_EQ(Settings().Get("Routes"), ":443:127.0.0.1:" + std::to_string(standIn_.TlsPort()) +
                                            ",:80:127.0.0.1:" + std::to_string(standIn_.PlainPort()));
    EXPECT_EQ(Settings().Get("CaFile"), standIn_.CaFile());
    EXPECT_EQ(Settings().Get("BrowserProxy"), "http://127.0.0.1:" + std::to_string(standIn_.ProxyPort()));
    EXPECT_EQ(Settings().Get("BrowserCertificate"), standIn_.CertFile());
    EXPECT_EQ(::access(standIn_.CaFile().c_str(), R_OK), 0);
}

TEST(LocalCa, NamesEveryHostAndKeepsTheCa) {
    std::string dir = MakePrivateTempFolder();
    ServerCertificate first, second;
    std::string error;
    ASSERT_TRUE(MakeServerCertificate(dir + "certs", {"www.site.test", "127.0.0.1", "localhost"}, first, &error))
        << error;
    // The same folder with another host: the server certificate must change while the CA stays.
    ASSERT_TRUE(MakeServerCertificate(dir + "certs", {"other.site.test"}, second, &error)) << error;
    auto read = [](const std::string& path) {
        std::ifstream f(path);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    };
    EXPECT_EQ(read(first.caFile), read(second.caFile));  // the CA is reused
    FILE* f = std::fopen(second.certFile.c_str(), "r");
    ASSERT_NE(f, nullptr);
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    ASSERT_NE(cert, nullptr);
    EXPECT_EQ(X509_check_host(cert, "other.site.test", 0, 0, nullptr), 1);
    // The names of the earlier call must not carry over into the new certificate.
    EXPECT_NE(X509_check_host(cert, "www.site.test", 0, 0, nullptr), 1);
    X509_free(cert);
    struct stat st {};
    ASSERT_EQ(::stat((dir + "certs/ca.key").c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    RemoveTree(dir);
}

TEST(LocalCa, ServesUnderTheCaOfTheSetUpScript) {
    std::string dir = MakePrivateTempFolder();
    std::string script = std::string(RF_STANDIN_DATA_DIR) + "/../make-ca.sh";
    pid_t pid = StartProcess({script, dir + "certs"});
    ASSERT_GT(pid, 0);
    // An empty optional fails this comparison just as a non-zero exit code does.
    EXPECT_EQ(WaitProcess(pid, std::chrono::seconds(30)), std::optional<int>(0));
    auto read = [](const std::string& path) {
        std::ifstream f(path);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    };
    std::string caBefore = read(dir + "certs/ca.pem");
    ASSERT_NE(caBefore.find("BEGIN CERTIFICATE"), std::string::npos);

    // There is no fixture here, so the test clears the shared Settings itself, before and after.
    Settings().Clear();
    StandIn standIn;
    StandInOptions o;
    o.certFolder = dir + "certs";
    o.extraHosts = {"www.site.test"};
    ASSERT_TRUE(standIn.Start(o)) << standIn.Error();
    EXPECT_EQ(read(standIn.CaFile()), caBefore);  // the script's CA is the one in use
    standIn.Handle("www.site.test", "/ok", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("fine", "text/plain");
    });
    standIn.ConfigureClient(Settings());
    std::string reply;
    EXPECT_EQ(HttpRequest("www.site.test", 443, "GET", "/ok", "", "", "", &reply, true, false, "", 80, nullptr, true, 1,
                          true, false, false, false),
              0);
    EXPECT_NE(reply.find("fine"), std::string::npos);
    standIn.Stop();
    Settings().Clear();
    RemoveTree(dir);
}

// In-process answers take the handler a listener would, with the query and a form body as parameters.
TEST(StandInNames, AnswersInProcessAsTheListenersDo) {
    // Never started: Answer needs the handler table only.
    StandIn standIn;
    standIn.Handle("www.site.test", "/search.asp", [](const httplib::Request& q, httplib::Response& r) {
        r.set_content(q.method + " " + q.get_param_value("city") + "|" + q.get_param_value("n") + "|" +
                          q.get_header_value("Host") + "|" + q.body,
                      "text/html");
    });
    StandIn::InProcessReply a = standIn.Answer("POST", "WWW.Site.test", "/Search.asp?city=Las+Vegas", "n=2&x=%26");
    EXPECT_EQ(a.status, 200);
    // The city comes from the query with its plus decoded to a space, and n from the form body.
    // The host keeps the case it was sent in although the lookup ignores case, and the raw body
    // stays undecoded.
    EXPECT_EQ(a.body, "POST Las Vegas|2|WWW.Site.test|n=2&x=%26");
    StandIn::InProcessReply xml =
        standIn.Answer("POST", "www.site.test", "/search.asp", "n=3", {"Content-Type: text/xml"});
    EXPECT_EQ(xml.body, "POST ||www.site.test|n=3");  // not a form: no parameters from the body
    EXPECT_EQ(standIn.Answer("GET", "other.test", "/search.asp", "").status, 404);
    // The request answered with 404 counts too.
    EXPECT_EQ(standIn.RequestCount(), 3);
}

TEST(StandInNames, HostOfHeader) {
    EXPECT_EQ(HostOfHeader("Foo.Test:99"), "foo.test");
    EXPECT_EQ(HostOfHeader("foo.test"), "foo.test");
    // The colons inside the brackets belong to the IPv6 address; only the one after the closing
    // bracket starts a port.
    EXPECT_EQ(HostOfHeader("[::1]:8080"), "[::1]");
    EXPECT_EQ(HostOfHeader(""), "");
}

}  // namespace
