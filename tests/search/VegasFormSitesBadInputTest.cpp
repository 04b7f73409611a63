// The engines of the Las Vegas form sites on damaged and outsized replies: their stand-in pages cut
// anywhere, pages of nothing but hotel markers, a site that never answers. Each engine posts what it
// can read, returns its count and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "tests/harness/EngineHarness.h"
#include "tools/standin/Sites.h"
#include "tools/standin/StandIn.h"

int Search800GoVegas(SiteSearchContext* ctx);
int SearchAANHotels(SiteSearchContext* ctx);
int SearchBookVegas(SiteSearchContext* ctx);
int SearchDestinationLasVegas(SiteSearchContext* ctx);
int SearchLasVegasHotel(SiteSearchContext* ctx);
int SearchLVTB(SiteSearchContext* ctx);
int SearchReservationCompany(SiteSearchContext* ctx);
int SearchTravelSwitch(SiteSearchContext* ctx);
int SearchWorryFreeVacations(SiteSearchContext* ctx);

using namespace rf;

namespace {

struct Engine {
    const char* site;
    int (*search)(SiteSearchContext*);
    const char* searchKey;
    // Whether a request asks for the result page (the others get small pages of their own).
    std::function<bool(const rf::test::FakeRequest&)> results;
    const char* hotelMarker;
};

bool Post(const rf::test::FakeRequest& r) { return r.method == "POST"; }

const std::vector<Engine>& Engines() {
    static const std::vector<Engine> engines = {
        {"800GoVegas", Search800GoVegas, "LAS", Post, "<font face=\"verdana, arial, helvetica, sans-serif\" size=\"4\">"},
        {"AANHotels", SearchAANHotels, "LAS",
         [](const rf::test::FakeRequest& r) { return r.body.rfind("PageType=Hotel", 0) == 0; },
         "<font face=\"Arial,Helvetica\" color=\"#000000\" size=-1><b>"},
        {"BookVegas", SearchBookVegas, "1", Post, "\"><b>"},
        {"DestinationLasVegas", SearchDestinationLasVegas, "LAS", Post, "<form name=\"Form"},
        {"LasVegasHotel", SearchLasVegasHotel, "LAS", [](const rf::test::FakeRequest&) { return true; },
         "<FORM ACTION=\"reslvhs1.php3"},
        {"LVTB", SearchLVTB, "LAS", [](const rf::test::FakeRequest&) { return true; }, "<span class=\"bodyhead\">"},
        {"TheReservationCompany", SearchReservationCompany, "1", Post, "\"><b>"},
        {"TravelSwitch", SearchTravelSwitch, "LAS",
         [](const rf::test::FakeRequest& r) { return r.target.rfind("/travel/arc_process.cfm", 0) == 0; },
         "<a name=\"anchor_"},
        {"WorryFreeVacations", SearchWorryFreeVacations, "LAS", Post, "<form name=\"HotelBookingForm\""},
    };
    return engines;
}

struct SiteRun : rf::test::EngineRun {
    explicit SiteRun(const Engine& e) : EngineRun(e.site, 50) {
        ctx.szSearchKey = e.searchKey;
        ctx.dTaxRate = 0.12;
        ctx.szCountry = "USA";
        ctx.nLocationID = 1;
        g_bTaxIncluded = 1;
    }
    // Every record as the contract has it.
    void CheckRecords(const char* site) {
        Collect();
        for (const auto& r : records) {
            ASSERT_EQ(r->pNightlyRates.size(), 2u) << site;
            for (double n : r->pNightlyRates) EXPECT_GT(n, 5.0) << site;
            EXPECT_TRUE(std::isfinite(r->dTotal)) << site;
            EXPECT_NEAR(r->dTotal, r->dSubtotal + r->dTaxes, 1e-6) << site;
            if (r->BookingKind == 0 && !r->pszBooking.empty()) {
                EXPECT_EQ(r->pszBooking.rfind("https://", 0), 0u) << site;
            }
        }
    }
};

// One engine's replies from its stand-in site, answered in-process (the sites' session cookies kept
// as the shared cookie store would), and the records it posted.
struct Recorded {
    std::deque<std::string> replies;
    int count = 0;
};

Recorded Record(const Engine& e) {
    standin::StandIn standIn;
    standin::FindStandInSite(e.site)->add(standIn, standin::Demo());
    Recorded rec;
    rf::test::FakeSite site;
    rf::test::CookieJar cookies;
    site.SetResponder([&](const rf::test::FakeRequest& q) -> const std::string* {
        std::vector<std::string> headers = q.headers;
        cookies.AddTo(headers);
        standin::StandIn::InProcessReply a = standIn.Answer(q.method, q.host, q.target, q.body, headers);
        cookies.Take(a.setCookies);
        if (a.status != 200) return nullptr;
        rec.replies.push_back(std::move(a.body));
        return &rec.replies.back();
    });
    SiteRun run(e);
    rec.count = e.search(&run.ctx);
    return rec;
}

}  // namespace

TEST(VegasFormSitesBadInput, StandInPagesCutAnywhere) {
    setenv("TZ", "America/Los_Angeles", 1);
    tzset();
    for (const Engine& e : Engines()) {
        const Recorded normal = Record(e);
        ASSERT_GT(normal.count, 0) << e.site;
        // The first replies (the opening pages, the result pages, a hotel's quote), each cut in
        // turn while the others stand.
        for (std::size_t cutReply = 0; cutReply < std::min<std::size_t>(normal.replies.size(), 4); ++cutReply) {
            const std::string& full = normal.replies[cutReply];
            const std::size_t step = 1 + full.size() / 300;
            for (std::size_t n = 0; n < full.size(); n += step) {
                const std::string cut = full.substr(0, n);
                rf::test::FakeSite site;
                site.KeepNoRecord(true);
                std::size_t next = 0;
                site.SetResponder([&](const rf::test::FakeRequest&) -> const std::string* {
                    const std::size_t i = next++;
                    if (i >= normal.replies.size()) return nullptr;
                    return i == cutReply ? &cut : &normal.replies[i];
                });
                SiteRun run(e);
                const int count = e.search(&run.ctx);
                EXPECT_GE(count, 0) << e.site;
                EXPECT_LE(count, normal.count) << e.site << " reply " << cutReply << " cut at " << n;
                run.CheckRecords(e.site);
            }
        }
    }
}

TEST(VegasFormSitesBadInput, PagesOfBareHotelMarkersEndQuickly) {
    // Four megabytes of hotel markers with nothing to read after them: no hotel looks through the rest
    // of the page for what its own block lacks.
    for (const Engine& e : Engines()) {
        for (const std::string& unit : {std::string(e.hotelMarker), std::string(e.hotelMarker) + "A<td $9"}) {
            std::string page;
            while (page.size() < (4u << 20)) page += unit;
            const std::string small = "<html>TransID\" value=\"T1\"</html>";
            rf::test::FakeSite site;
            site.KeepNoRecord(true);
            site.SetResponder([&](const rf::test::FakeRequest& q) -> const std::string* {
                return e.results(q) ? &page : &small;
            });
            SiteRun run(e);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(e.search(&run.ctx), 0) << e.site;
            // Tens of milliseconds; a search of the page per hotel takes seconds.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << e.site << " " << unit;
        }
    }
}

TEST(VegasFormSitesBadInput, EmptyRepliesAndASiteThatNeverAnswers) {
    for (const Engine& e : Engines()) {
        {
            rf::test::FakeSite site;
            site.Serve("", "");
            SiteRun run(e);
            EXPECT_EQ(e.search(&run.ctx), 0) << e.site;
            EXPECT_LE(site.RequestCount(), 4u) << e.site;  // the opening pages, then the search: once each
        }
        {
            rf::test::FakeSite site;  // every request fails
            SiteRun run(e);
            EXPECT_EQ(e.search(&run.ctx), 0) << e.site;
            EXPECT_LE(site.RequestCount(), 9u) << e.site;  // 3 attempts each, never a page loop
        }
        {
            rf::test::FakeSite site;
            site.Serve("", "<html>x</html>");
            SiteRun run(e);
            run.ctx.bCancel = 1;  // cancelled before the first request
            EXPECT_EQ(e.search(&run.ctx), 0) << e.site;
            EXPECT_EQ(site.RequestCount(), 0u) << e.site;
            run.Collect();
            EXPECT_TRUE(run.ids.empty()) << e.site;
        }
    }
}
