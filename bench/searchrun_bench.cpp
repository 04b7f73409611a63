// The search run's pool against the loopback stand-in: 40 sites, each of which fetches one page
// that the stand-in answers after a fixed latency, run through the main dialog's pool under 2, 4,
// 6 and 8 connections. Prints measured / ideal, where ideal = ceil(40 / connections) x the sites'
// fixed latency; the goal is at most 1.05.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "foundation/HttpClient.h"
#include "foundation/NameValue.h"
#include "foundation/TextUtil.h"
#include "platform/Threads.h"
#include "shell/results/HotelRatesModel.h"
#include "search/SiteSearchThread.h"
#include "foundation/Globals.h"
#include "shell/RecordingView.h"
#include "shell/RoomfinchDlg.h"
#include "tools/standin/StandIn.h"

namespace {

using namespace std::chrono_literals;

constexpr int kSites = 40;
constexpr auto kLatency = 100ms;

rf::standin::StandIn* g_standIn = nullptr;

// Every site's engine: one page from the stand-in.
int FetchOnePage(SiteSearchContext*) {
    std::string reply;
    const int rc = HttpRequest("127.0.0.1", g_standIn->PlainPort(), "GET", "/site/results.asp", "", "", "", &reply, true,
                               false, "", 80, nullptr, false, 1, false, false, false, false);
    return rc == 0 ? 1 : -1;
}

const SiteEngines& BenchEngines() {
    static const SiteEngines engines = [] {
        SiteEngines e;
        for (const SiteDispatchEntry& entry : kSiteDispatchTable) e.Set(entry.key, FetchOnePage);
        e.lodgingXml = [](SiteSearchContext* c, bool) { return FetchOnePage(c); };
        e.lodgingHtml = [](SiteSearchContext* c, bool) { return FetchOnePage(c); };
        return e;
    }();
    return engines;
}

// A site map reply naming the first n sites for location 1.
std::string SiteMap(int n) {
    std::string r = "Success=1\r\nRFLMapHeader=LocationID-TravelSiteID|SearchKey|SearchSeparator\r\nRFLMapEntries=" +
                    rf::FormatInt(n) + "\r\n";
    for (int i = 0; i < n; ++i) r += "RFLMap" + rf::FormatInt(i) + "=1-" + rf::FormatInt(100 + i) + "|k|-\r\n";
    return r;
}

// Seconds from the start of the first site thread to the end of the search.
double RunSearch(int sites, int connections) {
    rf::RecordingView view;
    CRoomfinchDlg dlg(&view);
    HotelRatesModel page(&dlg);
    dlg.m_pRatesTab = &page;
    auto loc = std::make_unique<CNameValue>();
    loc->ParseAssignments("LocationID=1|Name=Bench City|State=NV|Country=USA", '|');
    dlg.LocationList.Add(std::move(loc));
    for (int i = 0; i < sites; ++i) {
        auto site = std::make_unique<CNameValue>();
        site->SetInt("TravelSiteID", 100 + i);
        site->Set("Name", kSiteDispatchTable[static_cast<std::size_t>(i)].key);
        site->Set("DisplayName", "Site " + rf::FormatInt(i));
        site->SetInt("UseWebsite", 1);
        dlg.TravelSites.Add(std::move(site));
    }
    dlg.m_nLocationID = 1;
    page.OnInitDialog(view.scheduler.Now());
    dlg.m_nMaxSiteThreads = connections;
    dlg.m_fnStartSiteThread = [](std::shared_ptr<SiteSearchContext> ctx, std::shared_ptr<SiteSlotTable> slots) {
        rf::WorkerThreads::Instance().Start("site", [ctx, slots] { SiteSearchThread(ctx, slots, BenchEngines()); });
    };
    dlg.OnLocationMap(true, SiteMap(sites));
    const auto t0 = std::chrono::steady_clock::now();
    dlg.BeginSiteSearches();
    while (dlg.m_nOutstandingSites > 0) {
        rf::Message m;
        if (view.target.WaitNext(m, 10s)) dlg.OnSiteMessage(m);
        else break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rf::WorkerThreads::Instance().JoinAll(5s);
    return seconds;
}

void BM_SearchRun(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    for (auto _ : state) state.SetIterationTime(RunSearch(kSites, connections));
}
BENCHMARK(BM_SearchRun)->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    rf::HttpGlobalInit();
    ResetGlobals();
    rf::standin::StandIn standIn;
    standIn.Handle("*", "/site/results.asp", [&standIn](const httplib::Request&, httplib::Response& r) {
        standIn.SleepUnlessStopped(kLatency);
        r.set_content("<html><body>one page of rates</body></html>", "text/html");
    });
    rf::standin::StandInOptions options;
    options.tlsPort = -1;
    if (!standIn.Start(options)) {
        std::fprintf(stderr, "stand-in: %s\n", standIn.Error().c_str());
        return 1;
    }
    g_standIn = &standIn;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The ideal: every wave of `connections` sites takes exactly the sites' fixed latency, so any
    // overhead per site (its thread, its request, the messages) shows in the ratio.
    const double latency = std::chrono::duration<double>(kLatency).count();
    std::printf("one site alone: %.1f ms (page latency %lld ms)\n", RunSearch(1, 2) * 1000,
                static_cast<long long>(kLatency.count()));
    bool met = true;
    for (int connections : {2, 4, 6, 8}) {
        const double measured = RunSearch(kSites, connections);
        const double ideal = ((kSites + connections - 1) / connections) * latency;
        const double ratio = measured / ideal;
        met = met && ratio <= 1.05;
        std::printf("%d connections: %d sites in %.1f ms, ideal %.1f ms, measured / ideal %.3f (goal <= 1.05: %s)\n",
                    connections, kSites, measured * 1000, ideal * 1000, ratio, ratio <= 1.05 ? "met" : "missed");
    }
    std::printf("search run pool: goal %s\n", met ? "met" : "missed");
    benchmark::Shutdown();
    standIn.Stop();
    return 0;
}
