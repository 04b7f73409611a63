/*
 * Prepares the contexts of site searches and runs each on a worker thread. BuildRowContext and
 * BuildTopHotelContext start from the same shared fields and add those of the row or location.
 * StartBatchSiteSearchThread moves the context into a worker, where BatchSiteSearchThread picks
 * the engine by site name, runs it and posts the context back for TakeBatchContext to unpack.
 * Owner and worker share the context, and bCancel is how the owner tells the worker that no done
 * message is wanted.
 */
#include "batch/BatchSiteSearch.h"

#include "foundation/TextUtil.h"
#include "platform/Threads.h"
#include "search/SiteHosts.h"
#include "search/SiteRegistry.h"
#include "search/SiteSearchThread.h"

namespace rf {
namespace {

// The fields every batch context shares.
std::shared_ptr<SiteSearchContext> NewBatchContext(BatchSite site, const MessageTarget& window,
                                                   std::uint64_t generation) {
    const BatchSiteInfo& info = BatchSiteOf(site);
    auto ctx = std::make_shared<SiteSearchContext>();
    ctx->nChildren = 0;
    ctx->nBeds = 1;
    ctx->nRooms = 1;
    ctx->hWndNotify = window;
    ctx->nTravelSiteID = info.travelSiteId;
    // BatchEngines::Find picks the engine by this name, so the names in the site table must match
    // kKeys, apart from case.
    ctx->szSiteName = info.name;
    ctx->bUseProxy = 0;
    ctx->nProxyPort = 80;
    ctx->bEnabled = 1;
    ctx->bHotelList = 0;
    ctx->szSearchSeparator = "-";
    ctx->nSearchGeneration = generation;
    return ctx;
}

std::string OrbitzSiteHost() { return SiteHost("Orbitz", "SearchHost"); }

}  // namespace

const BatchEngines& BatchEngines::Built() {
    // Filled on the first call and kept until the program ends. The language makes workers that
    // arrive during that first call wait for it to finish.
    static const BatchEngines built = [] {
        BatchEngines e;
        for (const EngineRow& row : BatchEngineRows())
            if (row.engine) e.Set(row.key, row.engine);
        return e;
    }();
    return built;
}

int BatchEngines::Find(std::string_view siteName) {
    for (std::size_t k = 0; k < kKeys.size(); ++k)
        if (EqualsNoCase(siteName, kKeys[k])) return static_cast<int>(k);
    return -1;
}

bool BatchEngines::Set(std::string_view key, Engine engine) {
    const int k = Find(key);
    if (k < 0) return false;
    engines[static_cast<std::size_t>(k)] = std::move(engine);
    return true;
}

int BatchSiteSearchThread(std::shared_ptr<SiteSearchContext> ctx, const BatchEngines& engines) {
    if (!ctx) return 0;
    // A disabled context, or one whose site has no engine, skips the search but still goes on to
    // the done message, so its owner learns that it has ended.
    if (ctx->bEnabled) {
        const int k = BatchEngines::Find(ctx->szSiteName);
        const BatchEngines::Engine* engine = k >= 0 ? &engines.engines[static_cast<std::size_t>(k)] : nullptr;
        if (engine && *engine) {
            SiteSearchContext& c = *ctx;
            if (c.nHotelNames() <= 0) {
                CallSiteEngine(c, [&] { return (*engine)(&c); });
            } else {
                for (const std::string& name : c.ppHotelNames) {
                    // The engine receives nothing but the context, so the name has to be in place
                    // before each call.
                    c.szCurrentHotelName = name;
                    CallSiteEngine(c, [&] { return (*engine)(&c); });
                }
            }
        }
    }
    if (ctx->bCancel.load()) return 0;  // its owner has forgotten it; the last reference goes here
    Message done(WM_SITE_SEARCH_DONE, 0, 0);
    // The payload is a new shared reference, so the context outlives this thread's own reference
    // while the message waits.
    done.Attach(std::make_unique<std::shared_ptr<SiteSearchContext>>(ctx));
    PostSiteMessage(*ctx, std::move(done));
    return 0;
}

std::uint64_t StartBatchSiteSearchThread(std::shared_ptr<SiteSearchContext> ctx,
                                         std::shared_ptr<const BatchEngines> engines) {
    if (!ctx) return 0;
    // The weak reference and the name are both taken before ctx moves into the worker's closure.
    // The cancel callback holds only the weak one, so it does not keep a finished context alive;
    // once the context is gone, lock() gives null and the callback does nothing.
    std::weak_ptr<SiteSearchContext> weak = ctx;
    std::string name = "batch site " + ctx->szSiteName.str();
    return WorkerThreads::Instance().Start(
        std::move(name),
        [ctx = std::move(ctx), engines = std::move(engines)]() mutable {
            // The set is passed by reference, and the closure's shared pointer keeps it alive for
            // the whole run.
            BatchSiteSearchThread(std::move(ctx), engines ? *engines : BatchEngines::Built());
        },
        [weak] {
            if (auto c = weak.lock()) c->bCancel = 1;
        });
}

std::shared_ptr<SiteSearchContext> TakeBatchContext(Message& msg) {
    // The id is checked first because Take has to name the payload's type, and the done message is
    // the one posted here with this type.
    if (msg.id != WM_SITE_SEARCH_DONE) return nullptr;
    std::unique_ptr<std::shared_ptr<SiteSearchContext>> held = msg.Take<std::shared_ptr<SiteSearchContext>>();
    return held ? std::move(*held) : nullptr;
}

std::shared_ptr<SiteSearchContext> BuildRowContext(BatchContextKind kind, BatchSite site, const CNameValue& row,
                                                   int rowId, const BatchContextOptions& options) {
    // A null result can be passed on: BatchContexts::Add and StartBatchSiteSearchThread both
    // answer it with 0.
    if (!BatchRowStartable(row)) return nullptr;
    auto ctx = NewBatchContext(site, options.window, options.generation);
    ctx->nMonth = row.GetInt("ArrivalMonth");
    ctx->nDay = row.GetInt("ArrivalDay");
    ctx->nYear = row.GetInt("ArrivalYear");
    ctx->nNights = row.GetInt("Nights");
    ctx->nAdults = row.GetInt("Guests");
    ctx->szSearchKey = row.Get(RowKey(site, "SearchKey"));
    ctx->nLocationID = row.GetInt("LocationID");
    // A relaunch ignores the two factors in the options, so the row must already hold its TaxRate
    // and CurrencyExchangeRate.
    const bool relaunch = kind == BatchContextKind::kOrbitzRelaunch;
    ctx->dTaxRate = relaunch ? row.GetDouble("TaxRate") : options.taxRate;
    ctx->dCurrencyExchangeRate = relaunch ? row.GetDouble("CurrencyExchangeRate") : options.exchangeRate;
    // The alias goes in as the current name and as the one name of the list, both cut alike.
    ctx->szCurrentHotelName = row.Get(RowKey(site, "Alias"));
    ctx->ppHotelNames.assign(1, ctx->szCurrentHotelName.str());
    ctx->nPartnerTag = rowId;
    // The whole && expression is the condition: the result is 1 for Expedia in the two Orbitz
    // kinds and 0 in every other case.
    ctx->bQuickSearch = kind != BatchContextKind::kTravelwebLookup && site == BatchSite::kExpedia ? 1 : 0;
    if (kind == BatchContextKind::kTravelwebLookup) {
        ctx->bGetCancelPolicy = options.getCancelPolicy ? 1 : 0;
        ctx->bGetRoomType = options.getRoomType ? 1 : 0;
    }
    if (site == BatchSite::kOrbitz) {
        // The options' orbitzDepth and orbitzHost count only for the two Orbitz kinds; a Travelweb
        // lookup does not read them.
        if (kind == BatchContextKind::kTravelwebLookup) {
            ctx->nOrbitzDepth = 1;
            ctx->szOrbitzHost = OrbitzSiteHost();
        } else {
            ctx->nOrbitzDepth = options.orbitzDepth;
            ctx->szOrbitzHost = options.orbitzHost.empty() ? OrbitzSiteHost() : options.orbitzHost;
        }
    }
    return ctx;
}

std::shared_ptr<SiteSearchContext> BuildTopHotelContext(const TopHotelSearch& search) {
    auto ctx = NewBatchContext(search.site, search.window, search.generation);
    ctx->nMonth = search.arrivalMonth;
    ctx->nDay = search.arrivalDay;
    ctx->nYear = search.arrivalYear;
    ctx->nNights = search.nights;
    ctx->nAdults = 1;
    ctx->szSearchKey = search.searchKey;
    ctx->dTaxRate = 0.0;
    ctx->dCurrencyExchangeRate = 1.0;
    ctx->nLocationID = search.locationId;
    ctx->nPartnerTag = 0;
    ctx->bQuickSearch = 1;
    // No name is added to ppHotelNames, so the thread runs the engine once and the count set here
    // stands in for a list of hotels.
    ctx->nTopHotelCount = search.hotelCount;
    if (search.site == BatchSite::kOrbitz) {
        ctx->nOrbitzDepth = 1;
        ctx->szOrbitzHost = OrbitzSiteHost();
    }
    return ctx;
}

}  // namespace rf
