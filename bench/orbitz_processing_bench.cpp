// The Orbitz Processing model over 3,000 and 30,000 stays with instant fakes: every lookup is
// answered at once with a known hotel (one stay in ten repeats an earlier property, which the
// model serves from that row), every site search posts one offer of the row's hotel and ends. The
// run imports the stays file, runs to its end with fifteen rows in flight and writes the results
// file. Prints the time per row at 30,000 over the time per row at 3,000; the goal is at most 1.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "batch/OrbitzProcessingModel.h"
#include "foundation/Globals.h"
#include "foundation/TextUtil.h"
#include "platform/Folders.h"
#include "platform/ManualScheduler.h"
#include "platform/Messages.h"

namespace {

using namespace rf;

// Stands in for the dialog: what the model posts to Target() gathers in `target` until RunRows
// drains it, and nothing here advances `timers`. ReadValues and ShowValues are empty, so RunRows
// puts its settings straight on the model's fields.
struct BenchView final : OrbitzProcessingView {
    RecordingTarget target;
    ManualScheduler timers;
    void ReadValues() override {}
    void ShowValues() override {}
    std::string ChooseFile(const OrbitzFileChoice&) override { return ""; }
    void PostCommand(int) override {}
    void PostClose() override {}
    MessageTarget Target() const override { return target.Target(); }
    Scheduler& Timers() override { return timers; }
};

// The id is what follows the first colon, so an alias "X:10004" gives "10004". Without a colon,
// find returns npos, npos + 1 wraps to 0 and the whole alias becomes the id.
std::string HotelReply(const std::string& alias) {
    const std::string id = alias.substr(alias.find(':') + 1);
    return "HTTP/1.1 200 OK\r\n\r\n<PRE>\r\nHotelID=" + id + "\r\nLocationID=1\r\nHotelName=Hotel " + id +
           "\r\nLocationName=Las Vegas\r\nHotelAddress=1 Strip\r\nHotelCity=Las Vegas\r\nHotelState=NV\r\nHotelZip="
           "89109\r\nHotelCountry=USA\r\nExpediaAlias=E " +
           id + "\r\nExpediaSearchKey=1\r\nHRNAlias=H " + id + "\r\nHRNSearchKey=1\r\nTravelocityAlias=T " + id +
           "\r\nTravelocitySearchKey=1\r\nOrbitzAlias=O " + id +
           "\r\nOrbitzSearchKey=Las Vegas\r\nHotelLatitude=36.1\r\nHotelLongitude=-115.1\r\nLocationLatitude=36.2\r\n"
           "LocationLongitude=-115.2\r\n</PRE>";
}

// Seconds for one run of `rows` stays.
double RunRows(int rows, const std::string& folder) {
    const std::string stays = folder + "/stays-" + std::to_string(rows) + ".txt";
    {
        // The inner block closes the stream, and so flushes it, before the model opens the file.
        std::ofstream out(stays, std::ios::binary);
        for (int i = 0; i < rows; ++i) {
            // Row 9 repeats row 4 and row 19 repeats row 14. The repeated row's index ends in 4,
            // so it is never a repeat itself, and 3,000 rows hold 2,700 distinct properties.
            const int property = i % 10 == 9 ? i - 5 : i;  // one in ten repeats an earlier property
            // The day runs from 1 to 28 and starts over (row 27 gives 28, row 28 gives 1), so each
            // date exists.
            out << "HI\t" << (10000 + property) << "\t03/" << (1 + i % 28) << "/2030\t1\t2\n";
        }
    }
    const std::string results = folder + "/results-" + std::to_string(rows) + ".txt";
    std::remove(results.c_str());

    // The view, the user and the locations are declared before the model, which works through
    // pointers to them, so they are destroyed after it.
    BenchView view;
    CNameValue user;
    CNameValueList locations;
    OrbitzProcessingSession session;
    session.programFolder = folder;
    session.userInfo = &user;
    session.locationList = &locations;
    OrbitzProcessingModel model(std::move(session));
    std::deque<std::unique_ptr<HotelLookupJob>> lookups;
    std::deque<std::shared_ptr<SiteSearchContext>> searches;
    // Both start hooks only queue the work. The loop below answers it later, so the model is never
    // re-entered from inside its own call to a hook.
    model.m_fnStartLookup = [&](std::unique_ptr<HotelLookupJob> job) { lookups.push_back(std::move(job)); };
    model.m_fnStartSiteThread = [&](std::shared_ptr<SiteSearchContext> ctx) { searches.push_back(std::move(ctx)); };
    model.m_fnUpload = [](const std::string&) {};
    // The index counts from zero: 14 selects fifteen rows in flight.
    model.threadsIndex = 14;
    model.SetView(&view);

    // The clock starts after the stays file is written, so the time covers import, run and results
    // but not the making of the input.
    const auto start = std::chrono::steady_clock::now();
    model.OnInitDialog();
    model.ReadOrbitzInputFile(stays, false);
    model.StartTransactions();
    // Each pass delivers the posted messages, then answers at most one lookup and one search.
    // `any` records whether the pass did something; a pass that did nothing would repeat forever.
    while (model.running) {
        bool any = false;
        for (Message& m : view.target.Drain()) {
            model.OnMessage(m);
            any = true;
        }
        if (!lookups.empty()) {
            // The job leaves the queue before OnMessage runs, because handling the reply can start
            // another lookup and append to the same queue.
            std::unique_ptr<HotelLookupJob> job = std::move(lookups.front());
            lookups.pop_front();
            const std::string alias = model.Row(job->rowId)->Get("OrbitzInternalAlias");
            auto reply = std::make_unique<HotelDataReply>();
            reply->text = HotelReply(alias);
            reply->length = static_cast<int>(reply->text.size());
            reply->ok = true;
            // The row and lookup numbers go back unchanged, so the reply can be matched to the
            // request it answers.
            reply->rowId = job->rowId;
            reply->lookup = job->lookup;
            Message msg(WM_HOTEL_DATA_REPLY, 0, 0);
            msg.Attach(std::move(reply));
            model.OnMessage(msg);
            any = true;
        }
        if (!searches.empty()) {
            std::shared_ptr<SiteSearchContext> ctx = std::move(searches.front());
            searches.pop_front();
            auto rec = std::make_unique<HOTEL_ROOM_INFO>();
            rec->nPartnerTag = ctx->nPartnerTag;
            rec->nTravelSiteID = ctx->nTravelSiteID;
            rec->szHotelName = ctx->szCurrentHotelName.str();
            rec->nNights = 2;
            // The price follows the site, so sites differ: site 7 gives a subtotal of 207 and,
            // with 20 of taxes, a total of 227.
            rec->dSubtotal = 200 + ctx->nTravelSiteID;
            rec->dTotal = rec->dSubtotal + 20;
            rec->dTaxes = 20;
            rec->dOrbitzSaverAverage = 99;
            rec->dOrbitzSaverTotal = 220;
            Message rate(WM_HOTEL_RATE, 0, 0);
            rate.Attach(std::move(rec));
            model.OnMessage(rate);
            // The end of the search is delivered after its offer, so the offer has been handled by
            // the time the model hears that the site is done.
            Message done(WM_SITE_SEARCH_DONE, 0, 0);
            done.Attach(std::make_unique<std::shared_ptr<SiteSearchContext>>(ctx));
            model.OnMessage(done);
            any = true;
        }
        if (!any) break;  // nothing left to answer: a fault of the model
    }
    model.WriteOrbitzResults(results);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A run that stalled still returns its time, so this line on stderr is the only sign that the
    // figure covers an incomplete run.
    if (model.running) std::fprintf(stderr, "the run of %d rows did not end\n", rows);
    std::remove(stays.c_str());
    std::remove(results.c_str());
    return seconds;
}

// Set by main before the benchmarks run, since a benchmark function receives nothing but its
// state.
std::string g_folder;

void BM_OrbitzProcessing(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RunRows(static_cast<int>(state.range(0)), g_folder));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrbitzProcessing)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    g_folder = MakePrivateTempFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The best of three runs of each size.
    double small = 1e9, large = 1e9;
    // The sizes alternate, so a slow spell of the machine is likelier to touch both. The minimum
    // drops the disturbed runs, and dividing by the row count gives seconds per row.
    for (int i = 0; i < 3; ++i) {
        small = std::min(small, RunRows(3000, g_folder) / 3000);
        large = std::min(large, RunRows(30000, g_folder) / 30000);
    }
    // For example, 40 us per row at 3,000 and 50 us at 30,000 give 1.25, which meets the goal.
    const double ratio = large / small;
    std::printf("per row: %.1f us at 3,000, %.1f us at 30,000; 30,000 over 3,000 %.2f (goal <= 1.5: %s)\n",
                small * 1e6, large * 1e6, ratio, ratio <= 1.5 ? "met" : "missed");
    benchmark::Shutdown();
    RemoveTree(g_folder);
    // A missed goal shows only in the printed line; the exit status is 0 either way.
    return 0;
}
