// HttpRequest against bare libcurl: 1,000 GETs of a small page from the loopback stand-in each way.
// Both make a fresh easy handle (a new connection) per request, as HttpRequest must. Prints the
// ratio of the two times, the median of several passes; the goal is at most 1.2.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/HttpClient.h"
#include "foundation/ConfFile.h"
#include "tools/standin/StandIn.h"

namespace {

rf::standin::StandIn* g_standIn = nullptr;
const std::string kPage(2048, 'p');

size_t Collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

bool ViaHttpRequest() {
    std::string reply;
    return HttpRequest("127.0.0.1", g_standIn->PlainPort(), "GET", "/Scripts/page.asp?id=7", "", "", "", &reply, true,
                       false, "", 80, nullptr, false, 1, false, false, false, false) == 0;
}

bool ViaBareCurl() {
    std::string url = "http://127.0.0.1:" + std::to_string(g_standIn->PlainPort()) + "/Scripts/page.asp?id=7";
    std::string body;
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(h);
    curl_easy_cleanup(h);
    return rc == CURLE_OK;
}

void BM_HttpRequest(benchmark::State& state) {
    for (auto _ : state)
        if (!ViaHttpRequest()) state.SkipWithError("request failed");
}
BENCHMARK(BM_HttpRequest)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_BareCurl(benchmark::State& state) {
    for (auto _ : state)
        if (!ViaBareCurl()) state.SkipWithError("request failed");
}
BENCHMARK(BM_BareCurl)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Seconds for n requests one way.
double Time(bool (*one)(), int n) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) one();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    rf::HttpGlobalInit();
    rf::standin::StandIn standIn;
    standIn.Handle("*", "/scripts/page.asp",
                   [](const httplib::Request&, httplib::Response& r) { r.set_content(kPage, "text/html"); });
    rf::standin::StandInOptions options;
    options.tlsPort = -1;
    if (!standIn.Start(options)) {
        std::fprintf(stderr, "stand-in: %s\n", standIn.Error().c_str());
        return 1;
    }
    g_standIn = &standIn;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The ratio, from interleaved rounds of 200 so drift affects both ways alike; the median of five
    // passes of 1,000 each (the pass whose ratio is the middle one).
    struct Pass {
        double ours, bare;
        double Ratio() const { return ours / bare; }
    };
    std::vector<Pass> passes;
    for (int pass = 0; pass < 5; ++pass) {
        Pass p{0, 0};
        for (int round = 0; round < 5; ++round) {
            p.ours += Time(ViaHttpRequest, 200);
            p.bare += Time(ViaBareCurl, 200);
        }
        passes.push_back(p);
    }
    std::sort(passes.begin(), passes.end(), [](const Pass& a, const Pass& b) { return a.Ratio() < b.Ratio(); });
    const Pass& median = passes[passes.size() / 2];
    std::printf("1000 requests, median of %zu passes: HttpRequest %.3f s, bare libcurl %.3f s, ratio %.3f "
                "(passes %.3f to %.3f; goal <= 1.2: %s)\n",
                passes.size(), median.ours, median.bare, median.Ratio(), passes.front().Ratio(), passes.back().Ratio(),
                median.Ratio() <= 1.2 ? "met" : "missed");
    benchmark::Shutdown();
    standIn.Stop();
    return 0;
}
