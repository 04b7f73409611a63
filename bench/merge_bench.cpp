// Merging posted offers into the result table and the grid: 50 offers per hotel from 40 sites,
// over 200 hotels (10,000 offers) and over 2,000 hotels (100,000 offers). The work per offer is
// constant (keyed look-ups of the hotel, its result and its grid row), so the instructions per
// offer stay the same; any search of the rows or the table by name would grow with the hotels.
// What still grows is the cost of reaching memory that no longer fits the caches, which the
// memory-floor benchmark measures on its own.
//
// Only the merges are timed. The set-up (the hotel map, the alias lookup and the merge's index,
// from the location reply) and the freeing of the table and the grid after a search are timed
// apart. The program ends with a table: microseconds per offer at both sizes, their ratio and the
// memory floor beside them (goals for the merge: at most 1 us per offer at 10,000 offers, a ratio
// of at most 1.3). "best" is the fastest pass over all the offers, the figure least disturbed by
// other work on the machine.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/TextUtil.h"
#include "shell/results/HotelRatesModel.h"
#include "search/SiteSearch.h"
#include "shell/MainView.h"
#include "shell/RoomfinchDlg.h"

namespace {

constexpr int kSites = 40;
constexpr int kOffersPerHotel = 50;
constexpr int kNights = 2;
constexpr int kLocation = 7;

// A window that draws nothing.
class QuietScheduler final : public rf::Scheduler {
public:
    int SetTimer(int id, int) override { return id; }
    void KillTimer(int) override {}
    std::int64_t NowMs() const override { return 1709546400000LL; }
};

class QuietView final : public rf::MainView {
public:
    rf::MessageTarget Target() const override { return {}; }
    rf::Scheduler& Timers() override { return scheduler_; }
    void RefreshGridRows(int, int) override {}
    void RefreshGrid() override {}
    void CreatePage(rf::Page) override {}
    void RemovePage(rf::Page) override {}
    void ActivatePage(rf::Page) override {}
    bool PageExists(rf::Page) const override { return false; }
    int GetPageIndex(rf::Page) const override { return -1; }
    void SetPageCaption(rf::Page, const std::string&) override {}
    void SetPageTip(rf::Page, const std::string&) override {}
    void SetStatusLine(const std::string&) override {}
    rf::MessageAnswer ShowMessage(const std::string&, const std::string&, rf::MessageButtons,
                                  rf::MessageIcon) override {
        return rf::MessageAnswer::Ok;
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

private:
    QuietScheduler scheduler_;
};

int SiteId(int s) { return 100 + s; }
std::string SiteHotelName(int hotel, int s) {
    return "Hotel " + std::to_string(hotel) + " by site " + std::to_string(s);
}

// A location of `hotels` hotels, each with an alias on every site, and a search over 40 sites.
struct World {
    QuietView view;
    CRoomfinchDlg dlg{&view};
    HotelRatesModel rates{&dlg};
    int hotels;

    // The location reply of `hotels` hotels with their aliases.
    static std::string Reply(int hotels) {
        std::string reply = "HotelHeader=HotelID|LocationID|Name|City|Class|Latitude|Longitude|Enabled\r\n";
        reply += "Hotels=" + std::to_string(hotels) + "\r\n";
        for (int h = 0; h < hotels; ++h) {
            reply += "Hotel" + std::to_string(h) + "=" + std::to_string(1000 + h) + "|7|Hotel number " +
                     std::to_string(h) + "|Springfield|3|39." + std::to_string(h % 100) + "|-89.6|1\r\n";
        }
        reply += "HotelAliases=";
        for (int h = 0; h < hotels; ++h) {
            for (int s = 0; s < kSites; ++s) {
                reply += std::to_string(SiteId(s)) + "-" + std::to_string(1000 + h) + "=" + SiteHotelName(h, s) + "|";
            }
        }
        reply += "\r\n";
        return reply;
    }

    World(int n, const std::string& reply) : hotels(n) {
        dlg.ApplyLocationBody(kLocation, 1.0, reply);
        dlg.m_nLocationID = kLocation;
        dlg.m_strCity = "Springfield";
        dlg.m_dRefLatitude = 39.5;
        dlg.m_dRefLongitude = -89.5;
        dlg.m_pRatesTab = &rates;
        for (int c = 0; c < 9 + kSites; ++c) rates.m_List.InsertColumn(c, "c");
        for (int s = 0; s < kSites; ++s) dlg.SiteColumns.SetInt(rf::FormatInt(SiteId(s)), s);
        rates.m_nNights = kNights;
        rates.m_nSiteColumns = kSites;
    }

    // What the sites post: 50 offers per hotel spread over the 40 sites. Each site posts its offers
    // in an order of its own (its result pages); at most 6 sites run at once (the default number of
    // connections) and their posts interleave; when one ends, the next site starts.
    struct OfferPlan {
        int hotel, site;
        double subtotal;
    };
    std::vector<OfferPlan> Plan() const {
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> price(50.0, 500.0);
        std::vector<std::vector<OfferPlan>> perSite(kSites);
        for (int h = 0; h < hotels; ++h) {
            for (int j = 0; j < kOffersPerHotel; ++j) {
                const int s = (h * 7 + j) % kSites;
                perSite[static_cast<std::size_t>(s)].push_back({h, s, price(random)});
            }
        }
        for (auto& site : perSite) std::shuffle(site.begin(), site.end(), random);
        constexpr std::size_t kRunning = 6;
        std::vector<std::size_t> running, next;  // sites posting now, and how far each got
        std::size_t nextSite = 0;
        std::vector<OfferPlan> plan;
        plan.reserve(static_cast<std::size_t>(hotels) * kOffersPerHotel);
        while (nextSite < perSite.size() || !running.empty()) {
            while (running.size() < kRunning && nextSite < perSite.size()) {
                running.push_back(nextSite++);
                next.push_back(0);
            }
            for (std::size_t i = 0; i < running.size();) {
                const auto& site = perSite[running[i]];
                if (next[i] < site.size()) plan.push_back(site[next[i]++]);
                if (next[i] >= site.size()) {
                    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                    next.erase(next.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }
        }
        return plan;
    }
    static std::unique_ptr<HOTEL_ROOM_INFO> MakeOffer(const OfferPlan& p) {
        auto rec = std::make_unique<HOTEL_ROOM_INFO>();
        rec->nTravelSiteID = SiteId(p.site);
        rec->szHotelName = SiteHotelName(p.hotel, p.site);
        rec->nNights = kNights;
        rec->dSubtotal = p.subtotal;
        rec->dTaxes = p.subtotal * 0.12;
        rec->dTotal = rec->dSubtotal + rec->dTaxes;
        rec->pNightlyRates = {rec->dSubtotal / 2, rec->dSubtotal / 2};
        rec->pszBooking = "https://book.test/hotel?id=" + std::to_string(p.hotel);
        rec->szRoomType = "Standard room";
        return rec;
    }

    void Reset() {
        rates.m_List.DeleteAllRows();
        dlg.FreeResults();
        dlg.m_nRatesMerged = 0;
    }
};

// The processor time of this thread: the merge runs on one thread and waits for nothing, so this
// is its time on a quiet machine, without the time the thread waits for a processor on a busy one.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Records reach the merge a few hundred at a time, as the window's message queue hands them over
// fresh from the engines; each batch is made outside the timing, and only the merges are timed.
void BM_MergeOffers(benchmark::State& state) {
    constexpr std::size_t kBatch = 256;
    const int hotels = static_cast<int>(state.range(0));
    World world(hotels, World::Reply(hotels));
    const std::vector<World::OfferPlan> plan = world.Plan();
    std::vector<std::unique_ptr<HOTEL_ROOM_INFO>> batch;
    batch.reserve(kBatch);
    double best = 0;
    for (auto _ : state) {
        world.Reset();
        double seconds = 0;
        for (std::size_t first = 0; first < plan.size(); first += kBatch) {
            batch.clear();
            for (std::size_t i = first; i < std::min(plan.size(), first + kBatch); ++i)
                batch.push_back(World::MakeOffer(plan[i]));
            const double start = ThreadSeconds();
            for (auto& rec : batch) world.dlg.MergeHotelRate(std::move(rec));
            seconds += ThreadSeconds() - start;
        }
        state.SetIterationTime(seconds);
        if (best == 0 || seconds < best) best = seconds;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * plan.size()));
    state.counters["offers"] = static_cast<double>(plan.size());
    state.counters["best_ns"] = best * 1e9 / static_cast<double>(plan.size());
}
BENCHMARK(BM_MergeOffers)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseManualTime();

// The set-up the merge needs, timed apart: the location reply read into the hotel map and the
// alias map, the alias lookup and the merge's index built from them.
void BM_SetUp(benchmark::State& state) {
    const int hotels = static_cast<int>(state.range(0));
    const std::string reply = World::Reply(hotels);
    for (auto _ : state) {
        auto world = std::make_unique<World>(hotels, reply);
        benchmark::DoNotOptimize(world.get());
        state.PauseTiming();  // the dialog's own end is not part of it
        world.reset();
        state.ResumeTiming();
    }
    state.counters["offers"] = static_cast<double>(hotels * kOffersPerHotel);
}
BENCHMARK(BM_SetUp)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Freeing the table and the grid rows after a search, timed apart (a new search does it first).
void BM_FreeTable(benchmark::State& state) {
    const int hotels = static_cast<int>(state.range(0));
    World world(hotels, World::Reply(hotels));
    const std::vector<World::OfferPlan> plan = world.Plan();
    for (auto _ : state) {
        state.PauseTiming();
        for (const World::OfferPlan& p : plan) world.dlg.MergeHotelRate(World::MakeOffer(p));
        state.ResumeTiming();
        world.Reset();
    }
    state.counters["offers"] = static_cast<double>(plan.size());
}
BENCHMARK(BM_FreeTable)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor that the memory of the machine sets: the same offers, in the same order, each reading
// one hash entry among 40 per hotel (as the alias lookup) and one site slot of its hotel (as the
// result table), and nothing else. Its ratio is what a merge without any linear step can reach.
void BM_MemoryFloor(benchmark::State& state) {
    const int hotels = static_cast<int>(state.range(0));
    World world(hotels, World::Reply(hotels));
    const std::vector<World::OfferPlan> plan = world.Plan();
    std::unordered_map<int, int> aliases;
    for (int h = 0; h < world.hotels; ++h) {
        for (int s = 0; s < kSites; ++s) aliases[h * kSites + s] = h;
    }
    struct Slot {
        double total;
        char rest[56];
    };
    std::vector<Slot> slots(static_cast<std::size_t>(world.hotels) * kSites);
    for (auto _ : state) {
        for (const World::OfferPlan& p : plan) {
            const int h = aliases.find(p.hotel * kSites + p.site)->second;
            Slot& slot = slots[static_cast<std::size_t>(h) * kSites + static_cast<std::size_t>(p.site)];
            if (slot.total <= 0 || p.subtotal < slot.total) slot.total = p.subtotal;
        }
        benchmark::ClobberMemory();
    }
    state.counters["offers"] = static_cast<double>(plan.size());
}
BENCHMARK(BM_MemoryFloor)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the figures of each run beside the console output: per offer (mean and best) or per run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double perOffer = 0;  // ns, mean over the iterations
        double best = 0;      // ns, the fastest iteration (where measured)
        double perRun = 0;    // ms per iteration
    };
    std::map<std::string, Figures> figures;  // "name/hotels"
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto offers = run.counters.find("offers");
            if (offers == run.counters.end() || run.iterations == 0) continue;
            // Manual times are the merge's own processor time; the others are taken as processor
            // time too, so that a busy machine's waits for a processor count in none of them.
            const bool manual = run.run_name.time_type == "manual_time";
            const double seconds =
                (manual ? run.real_accumulated_time : run.cpu_accumulated_time) / static_cast<double>(run.iterations);
            Figures& f = figures[run.run_name.function_name + "/" + run.run_name.args];
            f.perOffer = seconds * 1e9 / offers->second.value;
            f.perRun = seconds * 1e3;
            if (auto best = run.counters.find("best_ns"); best != run.counters.end()) f.best = best->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto find = [&](const std::string& name, int hotels) -> const SummaryReporter::Figures* {
        auto it = reporter.figures.find(name + "/" + std::to_string(hotels));
        return it == reporter.figures.end() ? nullptr : &it->second;
    };
    std::printf("\n%-44s %14s %14s %7s\n", "", "10,000 offers", "100,000 offers", "ratio");
    const auto row = [&](const char* what, const char* name, double SummaryReporter::Figures::*field, double scale,
                         const char* format) {
        const auto* small = find(name, 200);
        const auto* large = find(name, 2000);
        if (!small || !large || small->*field <= 0) return;
        char a[32], b[32];
        std::snprintf(a, sizeof a, format, small->*field * scale);
        std::snprintf(b, sizeof b, format, large->*field * scale);
        std::printf("%-44s %14s %14s %7.2f\n", what, a, b, large->*field / small->*field);
    };
    row("merge, us per offer (mean)", "BM_MergeOffers", &SummaryReporter::Figures::perOffer, 1e-3, "%.3f");
    row("merge, us per offer (best pass)", "BM_MergeOffers", &SummaryReporter::Figures::best, 1e-3, "%.3f");
    row("memory floor, us per offer", "BM_MemoryFloor", &SummaryReporter::Figures::perOffer, 1e-3, "%.3f");
    row("set-up: hotel map, alias lookup, index, ms", "BM_SetUp", &SummaryReporter::Figures::perRun, 1, "%.1f");
    row("freeing the table and the grid, ms", "BM_FreeTable", &SummaryReporter::Figures::perRun, 1, "%.1f");
    std::printf("goals for the merge: at most 1 us per offer at 10,000 offers; ratio at most 1.30\n");
    benchmark::Shutdown();
    return 0;
}
