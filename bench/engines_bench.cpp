// Every built engine on its stand-in site's result pages for a city of many hotels, against one
// memmem pass over the same bytes and libxml2's HTML parse of them (the anchor a developer would
// reach for instead of the kit). One row per engine: microseconds per page and per posted record,
// and the ratios to memmem and to libxml2. Goal: at most 4 x memmem on every engine's pages.
//
// The city is the demo city's hotels cloned until the site's largest page is about 1 MB, listed on
// one page where the site's pages allow (DemoData::hotelsPerPage); sites whose interface pages give
// smaller pages, up to a few thousand hotels. Each engine first runs once against the stand-in,
// answered in-process (StandIn::Answer), and its replies are kept; the timed runs replay them
// through the test harness's transport. Outside the timed part: the replies' copy into place (the
// network's work) and the freeing of the posted records (the merge's). The three sides are timed
// in turns, and each keeps its best of several rounds.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "search/SiteRegistry.h"
#include "search/SiteSearchThread.h"
#include "tests/harness/EngineHarness.h"
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kPageGoal = 1024 * 1024;
constexpr int kMaxHotels = 4000;
constexpr int kRounds = 15;
constexpr char kAnchor[] = "<TABLE CLASS=anchor>";  // a marker the pages do not hold

struct BenchEngine {
    std::string key;
    bool batch = false;
    rf::EngineFunction engine = nullptr;
};

std::vector<BenchEngine> Engines() {
    std::vector<BenchEngine> out;
    for (const rf::EngineSite& site : rf::EngineSites())
        for (const rf::EngineRow& r : site.rows)
            if (r.engine) out.push_back({std::string(r.key), false, r.engine});
    for (const rf::EngineRow& r : rf::BatchEngineRows()) {
        bool seen = false;
        for (const BenchEngine& e : out) seen = seen || e.engine == r.engine;
        if (!seen) out.push_back({std::string(r.key), true, r.engine});
    }
    return out;
}

// The demo city with its hotels cloned to n, each clone spelt by every site as its original is.
rf::standin::DemoData City(int n) {
    const rf::standin::DemoData& demo = rf::standin::Demo();
    rf::standin::DemoData city;
    city.location = demo.location;
    city.prices = demo.prices;
    city.hotelsPerPage = n;
    for (int k = 0; k < n && !demo.hotels.empty(); ++k) {
        const std::size_t base = static_cast<std::size_t>(k) % demo.hotels.size();
        const std::string suffix = k < static_cast<int>(demo.hotels.size()) ? "" : " " + rf::FormatInt(k);
        rf::standin::DemoHotel h = demo.hotels[base];
        h.hotelId = k < static_cast<int>(demo.hotels.size()) ? h.hotelId : 100000 + k;
        h.name += suffix;
        for (const rf::standin::DemoSpelling& s : demo.spellings) {
            if (s.hotelId != demo.hotels[base].hotelId) continue;
            rf::standin::DemoSpelling c = s;
            c.hotelId = h.hotelId;
            c.name += suffix;
            city.spellings.push_back(std::move(c));
        }
        city.hotels.push_back(std::move(h));
    }
    return city;
}

// The site's id in the service's site list and its search key and hotel marker on the demo city's map.
struct SiteOf {
    int id = 0;
    std::string searchKey, separator;
};
SiteOf Site(const std::string& key) {
    SiteOf s;
    rf::standin::DataTable sites;
    if (rf::standin::ReadDataTable(std::string(RF_STANDIN_DATA_DIR) + "/service/sites.txt", sites))
        for (std::size_t r = 0; r < sites.rows.size(); ++r)
            if (rf::EqualsNoCase(sites.Get(r, "Name"), key))
                s.id = static_cast<int>(rf::LeadingInt(sites.Get(r, "TravelSiteID")));
    if (const rf::standin::StandInSite* site = rf::standin::FindStandInSite(key))
        if (!site->siteMap.empty()) {
            s.searchKey = std::string(site->siteMap.front().searchKey);
            s.separator = std::string(site->siteMap.front().separator);
        }
    return s;
}

// One engine's run over its pages, kept for the replays.
struct Recorded {
    std::deque<std::string> replies;  // the bodies, in the order the engine asked for them
    std::size_t bytes = 0, largest = 0;
    int records = 0;
};

void Prepare(rf::test::EngineRun& run, const BenchEngine& e, const SiteOf& site) {
    g_bTaxIncluded = 1;
    run.ctx.szSearchKey = site.searchKey;
    run.ctx.szSearchSeparator = site.separator;
    run.ctx.dTaxRate = 0.12;
    run.ctx.szCountry = "USA";
    run.ctx.bQuickSearch = 1;  // no detail request per room: the result pages
    run.ctx.bConsumer = e.batch ? 0 : 1;
    run.ctx.nPartnerTag = e.batch ? 2 : 0;
}

// Runs the engine against the stand-in of that city, answered in-process; keeps every reply.
Recorded Record(const BenchEngine& e, const SiteOf& site, const rf::standin::DemoData& city) {
    rf::standin::StandIn standIn;
    rf::standin::AddStandInSites(standIn, city);
    Recorded rec;
    rf::test::FakeSite fake;
    rf::test::CookieJar cookies;  // the sites that keep their session in cookies
    fake.SetResponder([&](const rf::test::FakeRequest& q) -> const std::string* {
        std::vector<std::string> headers = q.headers;
        cookies.AddTo(headers);
        rf::standin::StandIn::InProcessReply a = standIn.Answer(q.method, q.host, q.target, q.body, headers);
        cookies.Take(a.setCookies);
        if (a.status != 200) return nullptr;
        rec.bytes += a.body.size();
        rec.largest = std::max(rec.largest, a.body.size());
        rec.replies.push_back(std::move(a.body));
        return &rec.replies.back();
    });
    rf::test::EngineRun run(e.key, site.id);
    Prepare(run, e, site);
    e.engine(&run.ctx);
    run.Collect();
    rec.records = static_cast<int>(run.records.size());
    return rec;
}

// Freeing leaves thousands of small free blocks (a parsed document's nodes, the posted records) that
// the allocator sorts out at its next large allocation; that belongs to the freeing, so each side
// has it done before its clock starts.
void TidyAllocator() {
    void* block = std::malloc(4u << 20);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

// One timed run of the engine on the recorded replies: its time less the replies' copy into place;
// the records are freed after the clock stops.
double EngineSeconds(const BenchEngine& e, const SiteOf& site, const Recorded& rec) {
    rf::test::FakeSite fake;
    fake.KeepNoRecord(true);
    std::size_t next = 0;
    fake.SetResponder([&](const rf::test::FakeRequest&) -> const std::string* {
        return next < rec.replies.size() ? &rec.replies[next++] : nullptr;
    });
    rf::test::EngineRun run(e.key, site.id);
    Prepare(run, e, site);
    TidyAllocator();
    const Clock::time_point start = Clock::now();
    e.engine(&run.ctx);
    const Clock::duration spent = Clock::now() - start - fake.CopyTime();
    run.Discard();
    return std::chrono::duration<double>(spent).count();
}

double MemmemSeconds(const Recorded& rec) {
    TidyAllocator();
    const Clock::time_point start = Clock::now();
    std::size_t found = 0;
    for (const std::string& page : rec.replies)
        found += memmem(page.data(), page.size(), kAnchor, sizeof kAnchor - 1) != nullptr;
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Libxml2Seconds(const Recorded& rec) {
    TidyAllocator();
    const Clock::time_point start = Clock::now();
    for (const std::string& page : rec.replies) {
        htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, nullptr,
                                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        if (doc) xmlFreeDoc(doc);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Row {
    BenchEngine engine;
    SiteOf site;
    Recorded rec;
    int hotels = 0;
    double engine_s = 1e9, memmem_s = 1e9, libxml2_s = 1e9;
};

std::vector<Row>& Rows() {
    static std::vector<Row> rows;
    return rows;
}

// The city for an engine: cloned until its largest page is about 1 MB (or kMaxHotels).
void Calibrate(Row& row) {
    int n = 200;
    for (int pass = 0; pass < 3; ++pass) {
        rf::standin::DemoData city = City(n);
        row.rec = Record(row.engine, row.site, city);
        row.hotels = n;
        if (row.rec.largest == 0) return;
        const double scale = static_cast<double>(kPageGoal) / static_cast<double>(row.rec.largest);
        if (scale > 0.95 && scale < 1.05) return;
        const int wanted = std::clamp(static_cast<int>(n * scale), 1, kMaxHotels);
        if (wanted == n) return;
        n = wanted;
    }
}

void BM_Engine(benchmark::State& state, Row* row) {
    for (auto _ : state) state.SetIterationTime(EngineSeconds(row->engine, row->site, row->rec));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * row->rec.bytes));
}
void BM_Memmem(benchmark::State& state, Row* row) {
    for (auto _ : state) state.SetIterationTime(MemmemSeconds(row->rec));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * row->rec.bytes));
}
void BM_Libxml2(benchmark::State& state, Row* row) {
    for (auto _ : state) state.SetIterationTime(Libxml2Seconds(row->rec));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * row->rec.bytes));
}

}  // namespace

int main(int argc, char** argv) {
    ResetGlobals();
    xmlInitParser();
    for (const BenchEngine& e : Engines()) {
        Row row;
        row.engine = e;
        row.site = Site(e.key);
        Calibrate(row);
        if (row.rec.replies.empty()) {
            std::printf("%s: its stand-in answered nothing; no row\n", e.key.c_str());
            continue;
        }
        Rows().push_back(std::move(row));
    }

    benchmark::Initialize(&argc, argv);
    for (Row& row : Rows()) {
        const std::string name = row.engine.key + (row.engine.batch ? " (batch)" : "");
        benchmark::RegisterBenchmark(("Engine/" + name).c_str(), BM_Engine, &row)->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Memmem/" + name).c_str(), BM_Memmem, &row)->UseManualTime()->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Libxml2/" + name).c_str(), BM_Libxml2, &row)->UseManualTime()->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();

    // The table: the three sides in turns, the best of each.
    for (int round = 0; round < kRounds; ++round) {
        for (Row& row : Rows()) {
            row.engine_s = std::min(row.engine_s, EngineSeconds(row.engine, row.site, row.rec));
            row.memmem_s = std::min(row.memmem_s, MemmemSeconds(row.rec));
            row.libxml2_s = std::min(row.libxml2_s, Libxml2Seconds(row.rec));
        }
    }
    std::printf("\n%-28s %7s %6s %8s %9s %11s %12s %10s %11s\n", "engine", "hotels", "pages", "KB/page", "us/page",
                "us/record", "memmem us", "x memmem", "x libxml2");
    bool met = true;
    for (const Row& row : Rows()) {
        const double pages = static_cast<double>(row.rec.replies.size());
        const double ratio = row.engine_s / row.memmem_s;
        met = met && ratio <= 4.0;
        std::printf("%-28s %7d %6zu %8.0f %9.1f %11.3f %12.1f %10.2f %11.4f\n",
                    (row.engine.key + (row.engine.batch ? " (batch)" : "")).c_str(), row.hotels,
                    row.rec.replies.size(), static_cast<double>(row.rec.bytes) / pages / 1024,
                    row.engine_s * 1e6 / pages, row.rec.records > 0 ? row.engine_s * 1e6 / row.rec.records : 0.0,
                    row.memmem_s * 1e6 / pages, ratio, row.engine_s / row.libxml2_s);
    }
    std::printf("goal: every engine at most 4 x memmem on its pages: %s\n", met ? "met" : "missed");
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
