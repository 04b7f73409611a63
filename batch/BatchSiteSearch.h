// The batch site-search thread and the contexts the batch dialogs build for it.
//
// Each site search of a batch row (or of a top-hotel location) runs on its own worker thread:
//   auto ctx = rf::BuildRowContext(rf::BatchContextKind::kOrbitzLookup, rf::BatchSite::kExpedia,
//                                  row, rowId, options);   // null for a row of no nights
//   row.SetInt(rf::RowKey(rf::BatchSite::kExpedia, "pIDTS"), contexts.Add(ctx));
//   rf::StartBatchSiteSearchThread(ctx);
// The thread runs the engine of the context's site once for each name of ppHotelNames (once, with
// the context as it stands, when there are none), never again; the engine posts its offers
// (WM_HOTEL_RATE) to the context's window meanwhile. Then, unless the context was cancelled, it
// posts WM_SITE_SEARCH_DONE with wParam 0, the context's id in Message::contextId and the context
// itself as the payload (TakeBatchContext). A cancelled context gets no done message: the thread
// drops it, and its offers posted before still arrive.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "batch/BatchRows.h"
#include "foundation/NameValue.h"
#include "platform/Messages.h"
#include "search/SiteSearch.h"

namespace rf {

// The batch thread's own engine set: the sites it knows, tried in this order, compared ignoring
// case. "Orbitz" is the batch Orbitz engine (SearchOrbitzBatch), not the interactive one.
struct BatchEngines {
    using Engine = std::function<int(SiteSearchContext*)>;
    static constexpr std::array<std::string_view, 4> kKeys = {"HotelDiscounts", "Expedia", "Orbitz", "Travelocity"};

    std::array<Engine, 4> engines;  // by kKeys; an empty one runs nothing

    // The engines built into this program: the batch rows the engines register
    // (search/SiteRegistry.h).
    static const BatchEngines& Built();
    // The key of a site name, -1 for none of the four.
    static int Find(std::string_view siteName);
    // Sets the engine of a key; false when it is none of the four.
    bool Set(std::string_view key, Engine engine);
};

// The thread procedure; returns 0. A null context returns at once.
int BatchSiteSearchThread(std::shared_ptr<SiteSearchContext> ctx, const BatchEngines& engines = BatchEngines::Built());
// Starts it on a registered worker thread (closing the program cancels the context); the worker's id.
// Tests pass an engine set of their own.
std::uint64_t StartBatchSiteSearchThread(std::shared_ptr<SiteSearchContext> ctx,
                                         std::shared_ptr<const BatchEngines> engines = nullptr);
// The context a done message carries; null for any other message.
std::shared_ptr<SiteSearchContext> TakeBatchContext(Message& msg);

// Which dialog step builds a row's context; they differ in a few fields.
enum class BatchContextKind {
    kOrbitzLookup,     // the Orbitz dialog's lookup reply: QuickSearch on Expedia; the Orbitz options
    kOrbitzRelaunch,   // its relaunch of a stalled search: as the lookup, the row's own TaxRate and
                       // CurrencyExchangeRate
    kTravelwebLookup,  // the Travelweb dialog's lookup reply: no QuickSearch; its two search options;
                       // Orbitz at depth 1 on the Orbitz site's host
};

struct BatchContextOptions {
    MessageTarget window;        // the dialog
    double taxRate = 0.0;        // the TaxRate of the row's location; 0.0 when it was not found
    double exchangeRate = 1.0;   // its CurrencyExchangeRate; 1.0 when it was not found
    int orbitzDepth = 0;         // Orbitz lookup: the page-mode option
    std::string orbitzHost;      // Orbitz lookup: the server option; empty for the Orbitz site's host
    bool getCancelPolicy = false;  // Travelweb lookup: its two search options
    bool getRoomType = false;
    std::uint64_t generation = 0;  // stamped on the search's messages (nSearchGeneration)
};

// A row's context for one site: the row's stay, guests, LocationID, the site's search key and
// alias (as the current name and the one name of ppHotelNames), the row's number as nPartnerTag,
// no proxy, separator "-", enabled. Null for a row that may not start (BatchRowStartable).
std::shared_ptr<SiteSearchContext> BuildRowContext(BatchContextKind kind, BatchSite site, const CNameValue& row,
                                                   int rowId, const BatchContextOptions& options);

// The one search of a location in the top-hotel walk.
struct TopHotelSearch {
    MessageTarget window;
    BatchSite site = BatchSite::kExpedia;  // Expedia or Orbitz
    int arrivalMonth = 0, arrivalDay = 0, arrivalYear = 0, nights = 0;
    int locationId = 0;
    std::string searchKey;  // "SearchKey" of the location's site-map entry for the site
    int hotelCount = 0;     // how many hotels to list
    std::uint64_t generation = 0;
};
// No row (nPartnerTag 0), no name, one adult, QuickSearch, tax rate 0.0, exchange rate 1.0; Orbitz
// at depth 1 on the Orbitz site's host.
std::shared_ptr<SiteSearchContext> BuildTopHotelContext(const TopHotelSearch& search);

}  // namespace rf
