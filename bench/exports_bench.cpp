// The exports over a large search: the Group by Hotel layout and the grid page for 2,000 against
// 200 hotels, each priced by 40 sites for 14 nights. The work per hotel is constant (one pass over
// its sites and nights, text appended once), so ten times the hotels should take ten times as
// long: the program prints the time ratio / 10 (goal: at most 1.2). "best" is the fastest of the
// passes, the figure least disturbed by other work on the machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NameValue.h"
#include "results/ExportLayouts.h"
#include "results/ListModel.h"
#include "results/ResultTable.h"

namespace {

constexpr int kSites = 40;
constexpr int kNights = 14;

// Counts the bytes and keeps none (a file's cost is the disk's, not the layout's).
class CountingSink final : public rf::ExportSink {
public:
    bool Write(std::string_view bytes) override {
        size += bytes.size();
        return true;
    }
    std::size_t size = 0;
};

struct World {
    std::vector<std::unique_ptr<HotelResult>> results;
    std::vector<std::unique_ptr<CNameValue>> hotels;
    ListModel grid;
    rf::ExportInput in;

    explicit World(int count) {
        for (int k = 0; k < kSites; ++k) in.sites.push_back({k + 1, "Site " + std::to_string(k + 1)});
        in.locationName = "Las Vegas, NV";
        in.checkIn.wYear = 2026, in.checkIn.wMonth = 3, in.checkIn.wDay = 7;
        in.checkOut.wYear = 2026, in.checkOut.wMonth = 3, in.checkOut.wDay = 21;
        in.pageNights = in.searchNights = kNights;
        in.currency = "$";
        in.grid = &grid;
        for (int c = 0; c < 9 + kSites; ++c) grid.InsertColumn(c, "c");
        for (int h = 0; h < count; ++h) {
            auto rec = std::make_unique<CNameValue>();
            rec->SetInt("HotelID", h + 1);
            rec->Set("Name", "Hotel number " + std::to_string(h + 1) + ", Strip");
            rec->Set("Address", std::to_string(h + 1) + " Las Vegas Blvd");
            rec->Set("City", "Las Vegas");
            rec->Set("State", "NV");
            rec->Set("Zip", "89109");
            auto r = HotelResult::Make(h + 1, kSites, kNights);
            r->nNights = kNights;
            r->szName = rec->Get("Name");
            const int row = grid.AppendRow(r->szName, h + 1);
            for (int k = 0; k < kSites; ++k) {
                SiteRate& s = *r->Slot(k);
                for (int n = 0; n < kNights; ++n) s.pNightlyRates[static_cast<std::size_t>(n)] = 80 + (h * 7 + k * 3 + n) % 90;
                s.dSubtotal = 1400;
                s.dTaxes = 140;
                s.dTotal = 1540 + k;
                grid.SetCellText(row, 9 + k, "$" + std::to_string(1540 + k) + ".00");
            }
            grid.SetCellText(row, 7, "$1540.00");
            grid.SetCellText(row, 8, "$39.00");
            in.rows.push_back({r.get(), rec.get(), row});
            results.push_back(std::move(r));
            hotels.push_back(std::move(rec));
        }
    }
};

template <class F>
double BestSeconds(int passes, F f) {
    double best = 1e9;
    for (int p = 0; p < passes; ++p) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    World small(200), large(2000);
    std::size_t bytes = 0;
    const auto csv = [&bytes](const World& w) {
        CountingSink sink;
        rf::WriteResultsCsv(w.in, rf::kGroupByHotel, sink, nullptr);
        bytes = sink.size;
    };
    const auto grid = [&bytes](const World& w) {
        CountingSink sink;
        rf::WriteResultsGridHtml(w.in, sink);
        bytes = sink.size;
    };
    std::printf("%-14s %12s %12s %14s %12s\n", "export", "200 (ms)", "2000 (ms)", "bytes at 2000", "ratio / 10");
    const auto row = [&](const char* name, auto run) {
        const double a = BestSeconds(15, [&] { run(small); });
        const double b = BestSeconds(5, [&] { run(large); });
        std::printf("%-14s %12.3f %12.3f %14zu %12.2f\n", name, a * 1e3, b * 1e3, bytes, b / a / 10);
    };
    // The memory floor of the grid page: the same cells read and as many bytes appended to one
    // string, without any formatting. What grows beyond ten times here is the cost of memory that
    // no longer fits the caches, not the page's work.
    const auto floor = [&bytes](const World& w) {
        static const std::string pad(100, 'x');
        std::string out;
        out.reserve(2048 + w.in.sites.size() * 48 + w.in.rows.size() * (400 + w.in.sites.size() * 72));
        for (const rf::ExportRow& r : w.in.rows)
            for (int c = 0; c < 9 + kSites; ++c) {
                out += w.grid.CellText(r.gridRow, c);
                out += pad;
            }
        CountingSink sink;
        sink.Write(out);
        bytes = sink.size;
    };
    row("group by hotel", csv);
    row("grid page", grid);
    row("memory floor", floor);
    return 0;
}
