#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace rf {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block comes from the heap: a huge page would hold it many times over.
constexpr std::size_t kLargeFrom = std::size_t{64} << 10;

std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Blocks are kept by size in steps of kPoolAlignment. The freed ones of a size are noted in a list
// of their own rather than linked through the blocks: taking one then reads nothing of the block,
// whose memory is cold by then (a result's forty nightly arrays would be forty misses one after
// the other).
constexpr std::size_t kClasses = kPoolLargest / kPoolAlignment + 1;

struct Pool {
    std::mutex lock;
    std::vector<void*> free[kClasses];
    char* next = nullptr;  // the unused part of the newest mapping
    char* end = nullptr;
};

// Never destroyed: blocks may still be freed while static objects are.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

std::size_t ClassOf(std::size_t bytes) { return (bytes + kPoolAlignment - 1) / kPoolAlignment; }

}  // namespace

void* AllocateLarge(std::size_t bytes, std::size_t alignment) {
    if (kSanitized || bytes < kLargeFrom) return ::operator new(bytes, std::align_val_t(alignment));
    if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
    // Map one huge page more than needed and keep the part that starts on a huge-page boundary.
    const std::size_t size = Rounded(bytes);
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a hint: refused, the pages stay small
    return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* block, std::size_t bytes, std::size_t alignment) noexcept {
    if (!block) return;
    if (kSanitized || bytes < kLargeFrom) {
        ::operator delete(block, std::align_val_t(alignment));
        return;
    }
    munmap(block, Rounded(bytes));
}

void* AllocatePooled(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (kSanitized || bytes > kPoolLargest) return ::operator new(bytes, std::align_val_t(kPoolAlignment));
    const std::size_t cls = ClassOf(bytes);
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    std::vector<void*>& freed = pool.free[cls];
    if (!freed.empty()) {
        void* block = freed.back();
        freed.pop_back();
        return block;
    }
    const std::size_t size = cls * kPoolAlignment;
    if (static_cast<std::size_t>(pool.end - pool.next) < size) {
        // The rest of the old mapping (less than the largest block) is left unused.
        pool.next = static_cast<char*>(AllocateLarge(kHugePage, kPoolAlignment));
        pool.end = pool.next + kHugePage;
    }
    void* block = pool.next;
    pool.next += size;
    return block;
}

void FreePooled(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (kSanitized || bytes > kPoolLargest) {
        ::operator delete(block, std::align_val_t(kPoolAlignment));
        return;
    }
    const std::size_t cls = ClassOf(bytes);
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    try {
        pool.free[cls].push_back(block);
    } catch (const std::bad_alloc&) {
        // No memory to note the block in: it stays unused.
    }
}

}  // namespace rf
