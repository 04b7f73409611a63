#include "search/SiteSearch.h"

#include <new>
#include <string>
#include <vector>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define RF_RECORD_POOL 0  // the address sanitizer sees every record's use after it is freed
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RF_RECORD_POOL 0
#endif
#endif
#ifndef RF_RECORD_POOL
#define RF_RECORD_POOL 1
#endif

namespace {

// The pool of record blocks: the blocks of freed records, up to a few thousand (about 4 MB); beyond
// that they go back to the general allocator. Beside them the room of freed records' booking texts
// (up to 4 KB each) and rates, half as many. It lives as long as the process (records may still be
// freed while it ends).
struct RecordPool {
    static constexpr std::size_t kMaxKept = 4096;
    static constexpr std::size_t kMaxSpares = 2048;
    static constexpr std::size_t kMaxTextRoom = 4096;
    std::mutex mutex;
    std::vector<void*> free;
    std::vector<std::string> texts;
    std::vector<std::vector<double>> rates;
    RecordPool() {
        free.reserve(kMaxKept);
        texts.reserve(kMaxSpares);
        rates.reserve(kMaxSpares);
    }
};

RecordPool& Pool() {
    static RecordPool* pool = new RecordPool;
    return *pool;
}

}  // namespace

void* HOTEL_ROOM_INFO::operator new(std::size_t size) {
    if (RF_RECORD_POOL && size == sizeof(HOTEL_ROOM_INFO)) {
        RecordPool& pool = Pool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.free.empty()) {
            void* block = pool.free.back();
            pool.free.pop_back();
            return block;
        }
    }
    return ::operator new(size);
}

HOTEL_ROOM_INFO::~HOTEL_ROOM_INFO() {
    if (!RF_RECORD_POOL) return;
    const bool text = pszBooking.capacity() > 15 && pszBooking.capacity() <= RecordPool::kMaxTextRoom;
    const bool rates = pNightlyRates.capacity() > 0 && pNightlyRates.capacity() <= 64;
    if (!text && !rates) return;
    RecordPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (text && pool.texts.size() < RecordPool::kMaxSpares) pool.texts.push_back(std::move(pszBooking));
    if (rates && pool.rates.size() < RecordPool::kMaxSpares) pool.rates.push_back(std::move(pNightlyRates));
}

namespace {

// The last spare of a pool's list, emptied (its room kept), or a new empty one.
template <class T>
T TakeSpare(std::vector<T> RecordPool::*list) {
    T spare;
    if (RF_RECORD_POOL) {
        RecordPool& pool = Pool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        std::vector<T>& spares = pool.*list;
        if (!spares.empty()) {
            spare = std::move(spares.back());
            spares.pop_back();
        }
    }
    spare.clear();
    return spare;
}

}  // namespace

std::string SpareRecordText() { return TakeSpare(&RecordPool::texts); }

std::vector<double> SpareRecordRates() { return TakeSpare(&RecordPool::rates); }

void HOTEL_ROOM_INFO::operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (RF_RECORD_POOL && size == sizeof(HOTEL_ROOM_INFO)) {
        RecordPool& pool = Pool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.free.size() < RecordPool::kMaxKept) {
            pool.free.push_back(block);
            return;
        }
    }
    ::operator delete(block);
}

namespace {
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
    msg.Attach(std::move(record));
    return PostSiteMessage(ctx, std::move(msg));
}

std::intptr_t SiteDoneLParam(int count) {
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
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kStep, end - now));
    }
}

void SetSitePauseHook(SitePauseHook hook) {
    std::lock_guard<std::mutex> lock(g_pauseHookMutex);
    g_pauseHook = std::move(hook);
}
