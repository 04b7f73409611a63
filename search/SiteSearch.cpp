/*
 * Carries results from the site searches to the window that follows them, and holds the contexts
 * they share. Messages go through the first PostSiteMessage, which stamps them with the search
 * generation and context id, so a receiver can tell which search and site sent them. SiteSlotTable
 * guards its slots with a mutex and hands out shared pointers, so a context obtained from Get
 * stays alive after its slot is cleared or replaced.
 */
#include "search/SiteSearch.h"

#include <thread>

namespace {
// Atomic, so contexts created on different threads still get different ids.
std::atomic<int> g_nextContextId{1};

std::mutex g_pauseHookMutex;
SitePauseHook g_pauseHook;
}  // namespace

SiteSearchContext::SiteSearchContext() : nContextId(g_nextContextId.fetch_add(1)) {}

bool PostSiteMessage(const SiteSearchContext& ctx, rf::Message msg) {
    msg.generation = ctx.nSearchGeneration;
    msg.contextId = ctx.nContextId;
    return ctx.hWndNotify.Post(std::move(msg));
}

bool PostSiteMessage(const SiteSearchContext& ctx, unsigned id, std::uintptr_t wParam, std::intptr_t lParam) {
    return PostSiteMessage(ctx, rf::Message(id, wParam, lParam));
}

bool PostHotelRate(const SiteSearchContext& ctx, std::unique_ptr<HOTEL_ROOM_INFO> record) {
    rf::Message msg(WM_HOTEL_RATE, 0, 0);
    // The message takes over the record; the caller's pointer is empty afterwards.
    msg.Attach(std::move(record));
    return PostSiteMessage(ctx, std::move(msg));
}

std::intptr_t SiteDoneLParam(int count) {
    // The count sits in 16 bits above the low word, with 0xFFFF kept for a negative count. 3
    // becomes 0x30000, while 70000 is capped and reads back as 65534.
    unsigned field = count < 0 ? 0xFFFFu : static_cast<unsigned>(std::min(count, 0xFFFE));
    return static_cast<std::intptr_t>(field) << 16;
}

int SiteDoneCount(std::intptr_t lParam) {
    unsigned field = static_cast<unsigned>((lParam >> 16) & 0xFFFF);
    return field == 0xFFFFu ? -1 : static_cast<int>(field);
}

int SiteSlotTable::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(slots_.size());
}

std::shared_ptr<SiteSearchContext> SiteSlotTable::Get(int k) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The table may have been replaced since the caller read Count(), so an index out of range
    // gives null.
    if (k < 0 || k >= static_cast<int>(slots_.size())) return nullptr;
    return slots_[k];
}

void SiteSlotTable::Set(int k, std::shared_ptr<SiteSearchContext> ctx) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (k < 0 || k >= static_cast<int>(slots_.size())) return;
    slots_[k] = std::move(ctx);
}

void SiteSlotTable::Replace(std::vector<std::shared_ptr<SiteSearchContext>> slots) {
    std::vector<std::shared_ptr<SiteSearchContext>> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old.swap(slots_);
        slots_ = std::move(slots);
    }
    // `old` drops its references outside the lock
}

bool SiteSlotTable::ClearSlotOf(const SiteSearchContext* ctx) {
    if (!ctx) return false;
    // Declared before the lock, so it is destroyed after the mutex is released and a context's
    // destructor never runs under it.
    std::shared_ptr<SiteSearchContext> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& slot : slots_) {
        if (slot.get() == ctx) {
            dropped = std::move(slot);
            slot.reset();
            return true;
        }
    }
    return false;
}

void SitePause(const SiteSearchContext& ctx, std::chrono::milliseconds pause) {
    SitePauseHook hook;
    {
        std::lock_guard<std::mutex> lock(g_pauseHookMutex);
        // Copied under the lock but called outside it, so a long pause does not block
        // SetSitePauseHook.
        hook = g_pauseHook;
    }
    if (hook) {
        hook(ctx, pause);
        return;
    }
    constexpr auto kStep = std::chrono::milliseconds(50);
    auto end = std::chrono::steady_clock::now() + pause;
    while (!ctx.bCancel.load()) {
        auto now = std::chrono::steady_clock::now();
        if (now >= end) break;
        // Sleeps in short steps so that a cancel is noticed within about 50 ms: a pause of 120 ms
        // sleeps roughly 50, 50 and 20.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kStep, end - now));
    }
}

namespace {
std::atomic<SiteHotelLookup> g_siteHotelLookup{nullptr};
}  // namespace

void SetSiteHotelLookup(SiteHotelLookup lookup) { g_siteHotelLookup.store(lookup); }

bool SiteHotelKnown(const std::string& siteHotelName, int travelSiteId, int locationId) {
    // Loaded once, so the null test and the call use the same pointer. Without a lookup, no hotel
    // counts as known.
    SiteHotelLookup lookup = g_siteHotelLookup.load();
    return lookup && lookup(siteHotelName.c_str(), travelSiteId, locationId);
}

void SetSitePauseHook(SitePauseHook hook) {
    std::lock_guard<std::mutex> lock(g_pauseHookMutex);
    g_pauseHook = std::move(hook);
}
