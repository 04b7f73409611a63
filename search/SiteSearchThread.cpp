/*
 * Runs one site's search on its own thread, from choosing the engine to reporting the end. The
 * site name is turned into a table row once, and that row gives both the call form and the slot in
 * SiteEngines. RunAttempt makes the calls of one attempt, each passing through CallSiteEngine,
 * while SiteSearchThread decides whether to repeat, posts the end message and then clears the
 * slot. The context is shared with the owner, whose bCancel flag reaches the HTTP layer, the
 * per-hotel loop and the message box wait.
 */
#include "search/SiteSearchThread.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "foundation/HttpClient.h"
#include "foundation/TextUtil.h"
#include "platform/Threads.h"
#include "search/SiteNames.h"
#include "search/SiteRegistry.h"
#include "foundation/Globals.h"

using Form = SiteCallForm;

// A row's position is also its index in SiteEngines::engines. An array accepts fewer rows than
// kSiteKeyCount and leaves the rest with null keys, so change the count together with the table.
// The engine text is only a name; the function called is the one registered under the key. The
// leading blank in " Direct" is part of that key.
const std::array<SiteDispatchEntry, kSiteKeyCount> kSiteDispatchTable = {{
    {"HotelDiscounts", "SearchHotelDiscounts", Form::kOnce},
    {"A1-Discount-Hotels", "SearchA1DiscountHotels", Form::kOnce},
    {"BookVegas", "SearchBookVegas", Form::kOnce},
    {"TheReservationCompany", "SearchReservationCompany", Form::kOnce},
    {"LVTB", "SearchLVTB", Form::kOnce},
    {"Staybadger", "SearchStaybadger", Form::kOnce},
    {"TripReservations", "SearchTripReservations", Form::kOnce},
    {"HotelQuest", "SearchHotelQuest", Form::kOnce},
    {"AANHotels", "SearchAANHotels", Form::kOnce},
    {"800GoVegas", "Search800GoVegas", Form::kOnce},
    {"DestinationLasVegas", "SearchDestinationLasVegas", Form::kOnce},
    {kSiteNameLodgingCom, "SearchLodgingXml/SearchLodgingHtml", Form::kLodgingCom},
    {"LasVegasHotel", "SearchLasVegasHotel", Form::kOnce},
    {"Expedia", "SearchExpedia", Form::kPerHotel},
    {"WorryFreeVacations", "SearchWorryFreeVacations", Form::kOnce},
    {"QuikBook", "SearchQuikBook", Form::kOnce},
    {"OneTravel", "SearchOneTravel", Form::kOnce},
    {"InnTopia", "SearchInnTopia", Form::kOnce},
    {" Direct", "SearchDirectChains", Form::kOnce},
    {"TravelSwitch", "SearchTravelSwitch", Form::kOnce},
    {"HDN", "SearchHDN", Form::kOnce},
    {"TurboTrip", "SearchTurboTrip", Form::kOnce},
    {"Orbitz", "SearchOrbitz", Form::kPerHotel},
    {"RoomStar", "SearchRoomStar", Form::kOnce},
    {"HotelKingdom", "SearchHotelKingdom", Form::kOnce},
    {"Travel-Center", "SearchTravelCenter", Form::kOnce},
    {kSiteNamePlacesToStay, "SearchWorldRes", Form::kPerHotel},
    {kSiteNameJazzNetHotels, "SearchJazzNetHotels", Form::kOnce},
    {"Travelocity", "SearchTravelocity", Form::kPerHotel},
    {"TripGenius", "SearchTripGenius", Form::kOnce},
    {"AResTravel", "SearchAResTravel", Form::kOnce},
    {"HotelExpress", "SearchHotelExpress", Form::kOnce},
    {kSiteName1800NYHotels, "Search1800NYHotels", Form::kOnce},
    {"Galileo", "SearchGalileo", Form::kGalileo},
    {"OctopusTravel", "SearchOctopusTravel", Form::kOnce},
    {"HotelClub", "SearchHotelClub", Form::kOnce},
    {kSiteNameTravelweb, "SearchTravelweb", Form::kOnce},
    {"WorldChoiceTravel", "SearchNexres", Form::kOnce},
    {"Premiere Travel Company", "SearchNexres", Form::kOnce},
    {"Skoosh", "SearchSkoosh", Form::kOnce},
    {"Hermes Hotels", "SearchHermes", Form::kOnce},
    {"National Reservation Bureau", "SearchNRB", Form::kOnce},
}};

int FindSiteKey(std::string_view siteName) {
    for (int i = 0; i < kSiteKeyCount; ++i)
        if (rf::EqualsNoCase(siteName, kSiteDispatchTable[i].key)) return i;
    return -1;
}

// Built on the first call and then kept, so engines have to be registered before that; a later
// registration is not picked up. clock and showMessageBox stay empty here, which makes RunAttempt
// use std::time and ShowSiteMessageBox.
const SiteEngines& SiteEngines::Built() {
    static const SiteEngines built = [] {
        SiteEngines e;
        for (const rf::EngineSite& site : rf::EngineSites()) {
            for (const rf::EngineRow& row : site.rows)
                if (row.engine) e.Set(row.key, row.engine);
            // The test keeps a site without a Lodging engine from overwriting one that an earlier
            // site supplied.
            if (site.lodgingXml) e.lodgingXml = site.lodgingXml;
            if (site.lodgingHtml) e.lodgingHtml = site.lodgingHtml;
        }
        return e;
    }();
    return built;
}

bool SiteEngines::Set(std::string_view key, Engine engine) {
    int row = FindSiteKey(key);
    if (row < 0) return false;
    engines[row] = std::move(engine);
    return true;
}

int CallSiteEngine(SiteSearchContext& ctx, const std::function<int()>& call) {
    try {
        // The scope lives inside the try block, so it is also left when the engine throws, before
        // the handler returns 0.
        rf::HttpCancelScope cancel(&ctx.bCancel);
        return call();
    } catch (...) {
        return 0;
    }
}

namespace {

int CallEngine(SiteSearchContext& ctx, const std::function<int()>& fn) { return CallSiteEngine(ctx, fn); }

// The two fields are separate because counts are summed over hotels and a negative one can hide
// records already posted.
struct Attempt {
    int count = 0;
    bool posted = false;  // some call of the attempt posted records
};

// lodgingFirstAttempt belongs to the caller and outlives the attempt, so a change made here is
// seen by the next one. A row without an engine leaves the count at 0.
Attempt RunAttempt(SiteSearchContext& ctx, int row, const SiteEngines& engines, bool& lodgingFirstAttempt) {
    Attempt a;
    if (row < 0) return a;  // a name that matches no key runs no engine
    const SiteDispatchEntry& entry = kSiteDispatchTable[row];
    const SiteEngines::Engine& engine = engines.engines[row];
    switch (entry.form) {
        case Form::kOnce:
            if (engine) a.count = CallEngine(ctx, [&] { return engine(&ctx); });
            break;
        case Form::kPerHotel:
            if (!engine) break;
            if (ctx.nHotelNames() < 1) {
                a.count = CallEngine(ctx, [&] { return engine(&ctx); });
                break;
            }
            for (const std::string& name : ctx.ppHotelNames) {
                if (ctx.bCancel.load()) break;
                // The engine receives nothing but the context, so the name has to be stored before
                // each call. Names returning 2, -1 and 3 give a count of 4 with posted set.
                ctx.szCurrentHotelName = name;
                int n = CallEngine(ctx, [&] { return engine(&ctx); });
                a.count += n;
                if (n > 0) a.posted = true;
            }
            break;
        case Form::kLodgingCom:
            // The XML engine wins for a Cendant user or the general setting, and may then post
            // without a rate. The consumer setting uses the same engine with that flag off, and
            // the HTML engine is left for the remaining case.
            if (ctx.bCendantUser || g_bUseLodgingXml) {
                if (engines.lodgingXml) a.count = CallEngine(ctx, [&] { return engines.lodgingXml(&ctx, true); });
            } else if (g_bUseLodgingXmlForConsumers) {
                if (engines.lodgingXml) a.count = CallEngine(ctx, [&] { return engines.lodgingXml(&ctx, false); });
            } else {
                // The flag is copied and cleared before the call, so only the first HTML attempt
                // can get true; the second and third get false.
                bool flag = lodgingFirstAttempt;
                lodgingFirstAttempt = false;
                if (engines.lodgingHtml) a.count = CallEngine(ctx, [&] { return engines.lodgingHtml(&ctx, flag); });
            }
            break;
        case Form::kGalileo: {
            if (!engine) break;
            std::time_t start = engines.clock ? engines.clock() : std::time(nullptr);
            a.count = CallEngine(ctx, [&] { return engine(&ctx); });
            // Taken before the box is shown, so the time the user leaves it open is not measured.
            std::time_t end = engines.clock ? engines.clock() : std::time(nullptr);
            if (g_bTimeSearches) {
                long long s = static_cast<long long>(end - start);
                char text[160];
                // 125 seconds are shown as 02:05.
                std::snprintf(text, sizeof text, "%d threads took %02d:%02d  to process %d properties.",
                              ctx.nGalileoConcurrency, static_cast<int>((s / 60) % 60), static_cast<int>(s % 60),
                              a.count);
                if (engines.showMessageBox)
                    engines.showMessageBox(ctx, text, "Galileo Results");
                else
                    ShowSiteMessageBox(ctx, text, "Galileo Results");
            }
            break;
        }
    }
    if (a.count > 0) a.posted = true;
    return a;
}

}  // namespace

int SiteSearchThread(std::shared_ptr<SiteSearchContext> ctx, std::shared_ptr<SiteSlotTable> slots,
                     const SiteEngines& engines) {
    if (!ctx) return 0;
    bool lodgingFirstAttempt = g_bCancelFirstLodgingSearch != 0;
    const int row = FindSiteKey(ctx->szSiteName);

    constexpr int kAttempts = 3;
    int count = 0;
    // A site that finds nothing is called three times with two pauses, none after the last. A
    // count of -1 is not zero, so a fatal failure ends the loop at once and is reported as such.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        Attempt a = RunAttempt(*ctx, row, engines, lodgingFirstAttempt);
        count = a.count;
        // A per-hotel attempt whose results add up to 0 although some name posted records (1 and -1)
        // is not repeated: a repeat would post those records again.
        if (count != 0 || a.posted) break;
        if (ctx->bNoRetry) break;  // the site has answered for good
        if (attempt < kAttempts) SitePause(*ctx, std::chrono::milliseconds(1000));
    }

    // A plain cancel ends silently. With bFinishedEarly also set, the end is still reported, as it
    // is for a search that was not cancelled. A count of 5 travels as 5 << 16, or 327680.
    if (!(ctx->bCancel.load() && !ctx->bFinishedEarly.load()))
        PostSiteMessage(*ctx, WM_SITE_SEARCH_DONE, static_cast<std::uintptr_t>(ctx->nTravelSiteID),
                        SiteDoneLParam(count));
    // The slot is found by context pointer, so a thread ending late leaves alone a slot that now
    // holds a newer search's context.
    if (slots) slots->ClearSlotOf(ctx.get());
    return 0;
}

std::uint64_t StartSiteSearchThread(std::shared_ptr<SiteSearchContext> ctx, std::shared_ptr<SiteSlotTable> slots) {
    if (!ctx) return 0;
    // The cancel callback holds only a weak reference, so it does not keep a finished context
    // alive. This and the name are made before ctx is moved into the thread's lambda.
    std::weak_ptr<SiteSearchContext> weak = ctx;
    std::string name = "site " + ctx->szSiteName.str();
    return rf::WorkerThreads::Instance().Start(
        std::move(name),
        [ctx = std::move(ctx), slots = std::move(slots)]() mutable {
            SiteSearchThread(std::move(ctx), std::move(slots));
        },
        [weak] {
            if (auto c = weak.lock()) c->bCancel = 1;
        });
}

// Kept apart from the request so the waiting thread can still lock and read it after the receiver
// has destroyed the request.
struct SiteMessageBoxRequest::State {
    std::mutex mutex;
    std::condition_variable cv;
    bool closed = false;
};

SiteMessageBoxRequest::SiteMessageBoxRequest(std::string text_, std::string title_)
    : text(std::move(text_)), title(std::move(title_)), state(std::make_shared<State>()) {}

SiteMessageBoxRequest::~SiteMessageBoxRequest() {
    {
        // Setting the flag under the lock means the waiter cannot miss the change between testing
        // it and going to sleep.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->closed = true;
    }
    state->cv.notify_all();
}

void ShowSiteMessageBox(SiteSearchContext& ctx, const std::string& text, const std::string& title) {
    auto request = std::make_unique<SiteMessageBoxRequest>(text, title);
    // Copied before the request is attached, because the request may already be destroyed when the
    // post returns.
    std::shared_ptr<SiteMessageBoxRequest::State> state = request->state;
    rf::Message msg(WM_SITE_MESSAGE_BOX, static_cast<std::uintptr_t>(ctx.nTravelSiteID), 0);
    msg.Attach(std::move(request));
    PostSiteMessage(ctx, std::move(msg));  // a request that is not delivered is freed here: closed
    // Setting bCancel does not signal the condition variable, so the wait wakes every 100 ms to
    // look at it. After a cancel the thread moves on even if the box is still open.
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->closed && !ctx.bCancel.load()) state->cv.wait_for(lock, std::chrono::milliseconds(100));
}
