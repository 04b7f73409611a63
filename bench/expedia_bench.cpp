// The Expedia engine on a 1 MB result page of many hotels, against one memmem pass over the same
// bytes for the hotel marker. Prints the ratio of the two (the goal is 3 or less).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "foundation/HttpClient.h"
#include "foundation/TextUtil.h"
#include "search/engines/Expedia.h"
#include "foundation/Globals.h"

namespace {

constexpr char kHotelMarker[] = "<FONT CLASS=HotNm>";

// A result page as the site writes it: its forms and the page links at the top; per hotel its
// picture, rating, description and amenities and a table of rooms with their prices and booking
// calls.
std::string ResultPage(std::size_t size) {
    std::string page =
        "<HTML><HEAD><TITLE>Hotel search results</TITLE><SCRIPT LANGUAGE=\"JavaScript\">var Hwrq=\"HW1\";"
        " var Sp=\"Searching\";</SCRIPT></HEAD><BODY>\n"
        "<FORM NAME=RDtl METHOD=POST ACTION=\"/pub/agent.dll?qscr=rdtl&itid=&itdx=&itty=\"></FORM>\n"
        "<FORM NAME=Rqst METHOD=POST ACTION=\"/pub/agent.dll?qscr=htwv&page=2\"></FORM>\n"
        "<TABLE><TR><TD>Page 1 of 9 <A HREF=\"javascript:MR(26,0,1,1,R2)\"><B>Next</B></A></TD></TR></TABLE>\n";
    std::string filler;
    for (int i = 0; i < 24; ++i)
        filler +=
            "<TR><TD VALIGN=TOP><FONT SIZE=-1 CLASS=small>Steps from the Strip, with a pool, a spa, three "
            "restaurants and free parking for guests.</FONT></TD><TD><IMG SRC=\"/img/amenity.gif\" "
            "WIDTH=16 HEIGHT=16 ALT=\"amenity\"></TD></TR>\n";
    for (int n = 0; page.size() < size; ++n) {
        std::string id = rf::FormatInt(1000 + n);
        page += "<TABLE WIDTH=100% CELLPADDING=2><TR><TD><IMG SRC=\"/img/hotels/" + id +
                ".jpg\" WIDTH=70></TD><TD><FONT CLASS=HotNm>Hotel " + id +
                "</FONT><BR><IMG SRC=\"/img/ratings/hotstar3.gif\"></TD></TR>\n" + filler;
        for (int r = 0; r < 2; ++r) {
            std::string rid = id + rf::FormatInt(r);
            page += "<TR><TD><FONT SIZE=-2 CLASS=small>&nbsp;<B>Room type " + rf::FormatInt(r) +
                    ", two queen beds</B></FONT></TD><TD ALIGN=RIGHT><FONT SIZE=-1><B>$1" + rf::FormatInt(r) +
                    "9.00</B></FONT></TD><TD><A HREF=\"javascript:RD(" + rid + ",'H" + rid + "','OLD',R" + rid +
                    ",I1,S1,0)\">Select</A></TD></TR>\n";
        }
        page += "</TABLE>\n";
    }
    page += "</BODY></HTML>\n";
    return page;
}

const std::string& Page() {
    static const std::string page = ResultPage(1024 * 1024);
    return page;
}

// Real time per iteration, in the benchmarks' unit (microseconds).
double g_parseUs = 0, g_memmemUs = 0;

void BM_ParseResultPage(benchmark::State& state) {
    const std::string& page = Page();
    // The first page; the next one is empty, which ends the run.
    rf::SetHttpTransport([&](const rf::HttpTransportRequest& request, rf::HttpTransportReply& reply) {
        reply.status = 200;
        // One copy of the page into the reply's buffer, as the network would fill it.
        if (request.target.find("page=2") == std::string::npos)
            reply.body.assign(page);
        else
            reply.body.assign("<HTML></HTML>");
        return true;
    });
    g_bTaxIncluded = 1;
    int hotels = 0;
    for (auto _ : state) {
        rf::RecordingTarget window;
        SiteSearchContext ctx;
        ctx.hWndNotify = window.Target();
        ctx.nTravelSiteID = 17;
        ctx.nMonth = 3;
        ctx.nDay = 14;
        ctx.nYear = 2009;
        ctx.nNights = 2;
        ctx.nAdults = 2;
        ctx.bQuickSearch = 1;  // no rate-detail request per room: the page alone
        ctx.bConsumer = 1;
        hotels = SearchExpedia(&ctx);
        benchmark::DoNotOptimize(window.Pending());
    }
    rf::SetHttpTransport(nullptr);
    state.counters["hotels"] = hotels;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_MemmemHotelMarker(benchmark::State& state) {
    const std::string& page = Page();
    int found = 0;
    for (auto _ : state) {
        found = 0;
        const char* p = page.data();
        const char* end = page.data() + page.size();
        while (const void* hit = memmem(p, static_cast<std::size_t>(end - p), kHotelMarker, sizeof kHotelMarker - 1)) {
            ++found;
            p = static_cast<const char*>(hit) + 1;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["hotels"] = found;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Recorder : benchmark::ConsoleReporter {
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& r : runs) {
                if (r.benchmark_name().find("BM_ParseResultPage") == 0) g_parseUs = r.GetAdjustedRealTime();
                if (r.benchmark_name().find("BM_MemmemHotelMarker") == 0) g_memmemUs = r.GetAdjustedRealTime();
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RegisterBenchmark("BM_ParseResultPage", BM_ParseResultPage)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_MemmemHotelMarker", BM_MemmemHotelMarker)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_memmemUs > 0) {
        double ratio = g_parseUs / g_memmemUs;
        std::printf("1 MB result page: engine %.0f us, memmem pass %.0f us, ratio %.2f (goal <= 3: %s)\n",
                    g_parseUs, g_memmemUs, ratio, ratio <= 3 ? "met" : "not met");
    }
    benchmark::Shutdown();
    return 0;
}
