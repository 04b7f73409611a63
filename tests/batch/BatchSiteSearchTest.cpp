/*
 * Checks the worker that runs one site's engine over the hotel names of a context, the tables that
 * keep rows and contexts by number, and the builders that turn a row or a top-hotel search into a
 * context. The search tests mostly call the thread function directly with fake engines and then
 * drain the recorded messages, whose order matters; one test starts a real thread and joins it
 * first. The builder tests run no engine: they compare the fields of contexts built from rates and
 * options chosen to show where a value came from.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "batch/BatchRows.h"
#include "batch/BatchSiteSearch.h"
#include "foundation/Globals.h"
#include "platform/Threads.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/engines/EngineKit.h"

using namespace rf;
using namespace std::chrono_literals;

namespace {

// What one engine call saw.
struct Call {
    // Copies, because the context's current name changes from one call to the next.
    std::string site, name;
};

// An engine set whose four engines record their calls and return `result`; "Expedia" also posts
// one offer per call.
struct FakeEngines {
    std::vector<Call> calls;
    int result = 0;
    std::function<void(SiteSearchContext&)> during;  // runs inside each call
    BatchEngines set;

    // The engines keep a pointer to this object, so it must stay in place and outlive a thread
    // that uses the set or a copy of it.
    FakeEngines() {
        for (std::string_view key : BatchEngines::kKeys) {
            set.Set(key, [this, key](SiteSearchContext* ctx) {
                // Recorded before anything below can throw, so a call that an exception breaks off
                // still counts.
                calls.push_back({std::string(key), ctx->szCurrentHotelName.str()});
                if (key == "Expedia") {
                    auto rec = NewRecord(*ctx);
                    rec->szHotelName = ctx->szCurrentHotelName.str();
                    PostHotelRate(*ctx, std::move(rec));
                }
                // Comes after the offer is posted, so a Stop set here doesn't hold back the offer
                // of the same call.
                if (during) during(*ctx);
                return result;
            });
        }
    }
};

std::shared_ptr<SiteSearchContext> Context(const RecordingTarget& window, const char* site,
                                           std::vector<std::string> names) {
    auto ctx = std::make_shared<SiteSearchContext>();
    ctx->hWndNotify = window.Target();
    ctx->szSiteName = site;
    ctx->bEnabled = 1;
    ctx->nNights = 2;
    ctx->ppHotelNames = std::move(names);
    // A number the tests look for again in the done message, to see that it was carried over from
    // the context.
    ctx->nSearchGeneration = 5;
    return ctx;
}

}  // namespace

TEST(BatchSiteSearchThread, CallsTheSitesEngineOncePerNameAndHandsTheContextBack) {
    struct Case {
        const char* site;
        std::vector<std::string> names;
        std::vector<std::string> calledWith;  // the current name of each call
        const char* engine;                   // the engine that ran ("" for none)
    } cases[] = {
        {"Expedia", {"A", "B", "C"}, {"A", "B", "C"}, "Expedia"},
        {"Orbitz", {}, {""}, "Orbitz"},        // a top-hotel context: one call, the name as it stands
        {"travelocity", {"T"}, {"T"}, "Travelocity"},  // the site name compares ignoring case
        {"HOTELDISCOUNTS", {"H"}, {"H"}, "HotelDiscounts"},
        {"LodgingCom", {"L"}, {}, ""},  // not one of the four: no engine, the done message all the same
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since the checks below are the same lines for each
        // case.
        SCOPED_TRACE(c.site);
        FakeEngines fake;
        RecordingTarget window;
        auto ctx = Context(window, c.site, c.names);
        // Runs on the test's own thread, so its messages are there to drain when it returns.
        BatchSiteSearchThread(ctx, fake.set);
        std::vector<std::string> names;
        for (const Call& call : fake.calls) {
            // Not reached for LodgingCom, which records no call; the comparison of the names below
            // covers that case.
            EXPECT_EQ(call.site, c.engine);
            names.push_back(call.name);
        }
        EXPECT_EQ(names, c.calledWith);
        std::vector<Message> messages = window.Drain();
        ASSERT_FALSE(messages.empty());
        Message& done = messages.back();
        EXPECT_EQ(done.id, WM_SITE_SEARCH_DONE);
        EXPECT_EQ(done.wParam, 0u);
        EXPECT_EQ(done.lParam, 0);
        EXPECT_EQ(done.contextId, ctx->nContextId);
        EXPECT_EQ(done.generation, 5u);
        // Compares pointers: the message hands back the very same context, not a copy. It is taken
        // out of the message, which must still be in the vector at this point.
        EXPECT_EQ(TakeBatchContext(done), ctx);
        // The offers the engine posted come before it.
        EXPECT_EQ(messages.size() - 1, std::string_view(c.engine) == "Expedia" ? c.names.size() : 0u);
    }
}

TEST(BatchSiteSearchThread, NeverRetriesAndAnExceptionEndsOnlyThatCall) {
    FakeEngines fake;
    fake.result = 0;  // "nothing": the interactive thread would try again
    RecordingTarget window;
    BatchSiteSearchThread(Context(window, "Expedia", {"A"}), fake.set);
    EXPECT_EQ(fake.calls.size(), 1u);

    fake.calls.clear();
    // The engines read result and during through the fake when they are called, so changes made
    // after the set was built take effect.
    fake.result = -1;
    int thrown = 0;
    fake.during = [&](SiteSearchContext& ctx) {
        // Throws only the first time B comes up, so a retry of B would go through and show as a
        // fourth call.
        if (ctx.szCurrentHotelName == "B" && thrown++ == 0) throw std::runtime_error("engine fault");
    };
    BatchSiteSearchThread(Context(window, "Orbitz", {"A", "B", "C"}), fake.set);
    EXPECT_EQ(fake.calls.size(), 3u);  // the fault ended B's call, C still ran
    std::vector<Message> messages = window.Drain();
    ASSERT_FALSE(messages.empty());
    // The window still holds the messages of the first run as well, so only the last one is looked
    // at.
    EXPECT_EQ(messages.back().id, WM_SITE_SEARCH_DONE);
}

TEST(BatchSiteSearchThread, ADisabledContextRunsNoEngineButReports) {
    FakeEngines fake;
    RecordingTarget window;
    auto ctx = Context(window, "Expedia", {"A"});
    // The site and the name would run the Expedia fake; the flag alone keeps it from being called.
    ctx->bEnabled = 0;
    BatchSiteSearchThread(ctx, fake.set);
    EXPECT_TRUE(fake.calls.empty());
    std::vector<Message> messages = window.Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, WM_SITE_SEARCH_DONE);
}

TEST(BatchSiteSearchThread, CancelledMidRunPostsNoDoneButTheOffersCome) {
    FakeEngines fake;
    RecordingTarget window;
    auto ctx = Context(window, "Expedia", {"A", "B"});
    fake.during = [](SiteSearchContext& c) {
        // Set during the call for A, yet B is still called, as the two offers below show: here the
        // flag holds back the done message, not the remaining names.
        if (c.szCurrentHotelName == "A") c.bCancel = 1;  // Stop, while the engine runs
    };
    // Watches the context without keeping it alive. The test's own reference is moved into the
    // thread below, as otherwise this could not expire.
    std::weak_ptr<SiteSearchContext> weak = ctx;
    auto shared = std::make_shared<BatchEngines>(fake.set);
    ASSERT_NE(StartBatchSiteSearchThread(std::move(ctx), shared), 0u);
    // Joined before the messages are drained, so that no offer comes late, and before the fake
    // that the engines point to goes away.
    ASSERT_TRUE(WorkerThreads::Instance().JoinAll(10s));
    std::vector<Message> messages = window.Drain();
    ASSERT_EQ(messages.size(), 2u);  // one offer per call, no done message
    for (Message& m : messages) EXPECT_EQ(m.id, WM_HOTEL_RATE);
    EXPECT_TRUE(weak.expired());  // the thread let go of it
}

TEST(BatchSiteSearchThread, BuiltSetHoldsTheBatchEngines) {
    const BatchEngines& built = BatchEngines::Built();
    // Find gives an index into engines, or -1 for an unknown name, so its result is fit as a
    // subscript only for a known site.
    EXPECT_TRUE(built.engines[BatchEngines::Find("Expedia")]);
    EXPECT_TRUE(built.engines[BatchEngines::Find("Orbitz")]);
    EXPECT_EQ(BatchEngines::Find("orbitz"), 2);
    EXPECT_EQ(BatchEngines::Find("Galileo"), -1);
}

TEST(BatchRows, NumbersFromTwoAndContextsById) {
    // Numbering starts at 2: the first row gets 2 and the second 3, so 0 and 1 name no row and 4
    // is one past the last.
    BatchRows rows;
    EXPECT_EQ(rows.Find(0), nullptr);
    EXPECT_EQ(rows.Find(1), nullptr);
    const int a = rows.Add(std::make_unique<CNameValue>());
    const int b = rows.Add(std::make_unique<CNameValue>());
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    EXPECT_NE(rows.Find(b), nullptr);
    EXPECT_EQ(rows.Find(4), nullptr);

    BatchContexts contexts;
    auto ctx = std::make_shared<SiteSearchContext>();
    const int id = contexts.Add(ctx);
    EXPECT_EQ(id, ctx->nContextId);
    EXPECT_EQ(contexts.Find(id), ctx);
    EXPECT_EQ(contexts.Find(0), nullptr);
    // Cancel does two things: it raises the flag, which a worker holding the context can still
    // see, and it drops the context from the table, so the second call finds nothing and returns
    // false.
    EXPECT_TRUE(contexts.Cancel(id));
    EXPECT_EQ(ctx->bCancel.load(), 1);
    EXPECT_EQ(contexts.Find(id), nullptr);
    EXPECT_FALSE(contexts.Cancel(id));
}

TEST(BatchRows, TheValueRulePinsTheStoredTexts) {
    CNameValue row;
    SetRowCode(row, "ExpediaAverage", -2);
    SetRowDash(row, "HotelID");
    // A code given to SetRowValue is stored like a price, with six decimals: -3 becomes
    // "-3.000000", while SetRowCode stores -2 as "-2". Code that compares the texts must know
    // which of the two wrote them.
    SetRowValue(row, "OrbitzSaver", -3);
    SetRowValue(row, "OrbitzSaverAve", 129.5);
    EXPECT_EQ(row.Get("ExpediaAverage"), "-2");
    EXPECT_EQ(row.Get("HotelID"), "-");
    EXPECT_EQ(row.Get("OrbitzSaver"), "-3.000000");
    EXPECT_EQ(row.Get("OrbitzSaverAve"), "129.500000");
    EXPECT_EQ(RowKey(BatchSite::kHotelDiscounts, "pIDTS"), "HRNpIDTS");
    EXPECT_EQ(BatchSiteById(30)->name, "Orbitz");
    EXPECT_EQ(BatchSiteById(22), nullptr);
}

namespace {

// A row as the Orbitz lookup leaves it.
std::unique_ptr<CNameValue> LookedUpRow(int nights) {
    auto row = std::make_unique<CNameValue>();
    row->SetInt("ArrivalMonth", 3);
    row->SetInt("ArrivalDay", 14);
    row->SetInt("ArrivalYear", 2008);
    row->SetInt("Nights", nights);
    row->Set("Guests", "1");
    row->SetInt("LocationID", 7);
    // Both rates differ from those in the options of the test below (0.125 against 0.1, 1.5
    // against 1.0), so a context shows which source its builder used.
    row->SetDouble("TaxRate", 0.125);
    row->SetDouble("CurrencyExchangeRate", 1.5);
    row->Set("ExpediaAlias", "Desert Rose");
    row->Set("ExpediaSearchKey", "178276");
    // Longer than the 127 characters a context keeps of a name, to bring out the cut.
    row->Set("OrbitzAlias", std::string(140, 'n'));
    row->Set("OrbitzSearchKey", "Las Vegas, NV");
    return row;
}

}  // namespace

TEST(BatchContexts, RowContextsOfTheThreeBuilders) {
    RecordingTarget window;
    auto row = LookedUpRow(2);
    BatchContextOptions options;
    options.window = window.Target();
    options.taxRate = 0.1;
    options.exchangeRate = 1.0;
    options.orbitzDepth = 0;
    options.orbitzHost = "";
    options.getCancelPolicy = true;
    options.getRoomType = true;

    // The 9 is found again as nPartnerTag, which ties the context to its caller's number.
    auto expedia = BuildRowContext(BatchContextKind::kOrbitzLookup, BatchSite::kExpedia, *row, 9, options);
    ASSERT_TRUE(expedia);
    EXPECT_EQ(expedia->nTravelSiteID, 17);
    EXPECT_EQ(expedia->szSiteName, "Expedia");
    EXPECT_EQ(expedia->nMonth, 3);
    EXPECT_EQ(expedia->nDay, 14);
    EXPECT_EQ(expedia->nYear, 2008);
    EXPECT_EQ(expedia->nNights, 2);
    EXPECT_EQ(expedia->nAdults, 1);
    EXPECT_EQ(expedia->nChildren, 0);
    EXPECT_EQ(expedia->nBeds, 1);
    EXPECT_EQ(expedia->nRooms, 1);
    EXPECT_EQ(expedia->nProxyPort, 80);
    EXPECT_EQ(expedia->szSearchKey, "178276");
    EXPECT_EQ(expedia->szCurrentHotelName, "Desert Rose");
    EXPECT_EQ(expedia->ppHotelNames, std::vector<std::string>{"Desert Rose"});
    EXPECT_EQ(expedia->nPartnerTag, 9);
    EXPECT_EQ(expedia->nLocationID, 7);
    // The lookup takes the rates from the options, although the row holds 0.125 and 1.5.
    EXPECT_DOUBLE_EQ(expedia->dTaxRate, 0.1);
    EXPECT_DOUBLE_EQ(expedia->dCurrencyExchangeRate, 1.0);
    EXPECT_EQ(expedia->bQuickSearch, 1);
    EXPECT_EQ(expedia->bEnabled, 1);
    EXPECT_EQ(expedia->szSearchSeparator, "-");
    EXPECT_EQ(expedia->bGetCancelPolicy, 0);  // the Orbitz dialog's contexts have neither option
    EXPECT_EQ(expedia->nTopHotelCount, 0);
    EXPECT_EQ(expedia->nOrbitzDepth, 0);
    EXPECT_TRUE(expedia->szOrbitzHost.empty());

    auto orbitz = BuildRowContext(BatchContextKind::kOrbitzLookup, BatchSite::kOrbitz, *row, 9, options);
    EXPECT_EQ(orbitz->bQuickSearch, 0);
    EXPECT_EQ(orbitz->szOrbitzHost, SiteHost("Orbitz", "SearchHost"));  // the option is empty
    // The 140 letters of the alias are cut to 127, and the entry in the name list is cut to the
    // same text, so the two still compare equal.
    EXPECT_EQ(orbitz->szCurrentHotelName.size(), 127u);                  // cut alike
    EXPECT_EQ(orbitz->ppHotelNames[0], orbitz->szCurrentHotelName.str());
    options.orbitzDepth = 1;
    options.orbitzHost = "orbitz.option.test";
    orbitz = BuildRowContext(BatchContextKind::kOrbitzLookup, BatchSite::kOrbitz, *row, 9, options);
    EXPECT_EQ(orbitz->nOrbitzDepth, 1);
    EXPECT_EQ(orbitz->szOrbitzHost, "orbitz.option.test");

    // Same row and options as before, with only the kind changed, so a difference comes from the
    // kind.
    auto relaunch = BuildRowContext(BatchContextKind::kOrbitzRelaunch, BatchSite::kExpedia, *row, 9, options);
    EXPECT_DOUBLE_EQ(relaunch->dTaxRate, 0.125);  // read back from the row
    EXPECT_DOUBLE_EQ(relaunch->dCurrencyExchangeRate, 1.5);
    EXPECT_EQ(relaunch->bQuickSearch, 1);

    // With the option at 0, the depth of 1 found below can only come from the Travelweb kind
    // itself. The host option is still set from above, and the Travelweb context doesn't take it
    // either.
    options.orbitzDepth = 0;
    auto travelweb = BuildRowContext(BatchContextKind::kTravelwebLookup, BatchSite::kExpedia, *row, 9, options);
    EXPECT_EQ(travelweb->bQuickSearch, 0);
    EXPECT_EQ(travelweb->bGetCancelPolicy, 1);
    EXPECT_EQ(travelweb->bGetRoomType, 1);
    auto travelwebOrbitz = BuildRowContext(BatchContextKind::kTravelwebLookup, BatchSite::kOrbitz, *row, 9, options);
    EXPECT_EQ(travelwebOrbitz->nOrbitzDepth, 1);
    EXPECT_EQ(travelwebOrbitz->szOrbitzHost, SiteHost("Orbitz", "SearchHost"));

    // A stay of no nights is never started.
    EXPECT_EQ(BuildRowContext(BatchContextKind::kTravelwebLookup, BatchSite::kExpedia, *LookedUpRow(0), 9, options),
              nullptr);
    // An empty row has neither dates nor nights and must be turned down as well.
    CNameValue undated;
    EXPECT_FALSE(BatchRowStartable(undated));
}

TEST(BatchContexts, TopHotelContext) {
    RecordingTarget window;
    TopHotelSearch search;
    search.window = window.Target();
    search.site = BatchSite::kOrbitz;
    search.arrivalMonth = 5;
    search.arrivalDay = 1;
    search.arrivalYear = 2009;
    search.nights = 2;
    search.locationId = 4;
    search.searchKey = "Las Vegas, NV";
    search.hotelCount = 25;
    auto ctx = BuildTopHotelContext(search);
    EXPECT_EQ(ctx->nTravelSiteID, 30);
    EXPECT_EQ(ctx->nAdults, 1);
    EXPECT_EQ(ctx->nPartnerTag, 0);
    EXPECT_EQ(ctx->nTopHotelCount, 25);
    // No names, only a count of 25: as in the first test, the worker then makes one call, with the
    // current name left empty.
    EXPECT_EQ(ctx->nHotelNames(), 0);
    EXPECT_TRUE(ctx->szCurrentHotelName.empty());
    EXPECT_EQ(ctx->bQuickSearch, 1);
    // The search sets no rates, and these values leave an amount as it is: no tax, and an exchange
    // rate of 1.
    EXPECT_DOUBLE_EQ(ctx->dTaxRate, 0.0);
    EXPECT_DOUBLE_EQ(ctx->dCurrencyExchangeRate, 1.0);
    EXPECT_EQ(ctx->nOrbitzDepth, 1);
    EXPECT_EQ(ctx->szOrbitzHost, SiteHost("Orbitz", "SearchHost"));
    EXPECT_EQ(ctx->szSearchKey, "Las Vegas, NV");
    search.site = BatchSite::kExpedia;
    EXPECT_EQ(BuildTopHotelContext(search)->nTravelSiteID, 17);
}
