// Memory on huge pages for the tables that are read at random, so that reading them does not walk
// the page tables at nearly every read, as it does once a table outgrows what the processor's
// translation buffers cover with 4 KB pages (and a walk is dear in a virtual machine).
//
// Two forms. A large block (64 KB or more: one table) is mapped on its own, rounded up to whole
// huge pages, and offered to the kernel for transparent huge pages. Small blocks (the records of the result
// table and the rows of the lists) come from a pool that carves them out of such mappings and
// keeps freed ones by size for the next request; the pool keeps its memory for the rest of the
// run. Where the system keeps huge pages off, both are ordinary memory. Under a sanitizer every
// block comes from the heap, so that its checks see each one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace rf {

// `bytes` of memory aligned to `alignment` (at most 4096); throws std::bad_alloc. Freed with
// FreeLarge and the same size and alignment.
void* AllocateLarge(std::size_t bytes, std::size_t alignment);
void FreeLarge(void* block, std::size_t bytes, std::size_t alignment) noexcept;

// A block of the pool, aligned to kPoolAlignment; throws std::bad_alloc. Blocks above
// kPoolLargest come from the heap. Freed with FreePooled and the same size. Any thread.
constexpr std::size_t kPoolAlignment = 64;
constexpr std::size_t kPoolLargest = 16384;
void* AllocatePooled(std::size_t bytes);
void FreePooled(void* block, std::size_t bytes) noexcept;

// The allocator of containers that hold one table (a block of 64 KB or more gets a huge page of
// its own).
template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateLarge(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const noexcept {
        return true;
    }
};

// The allocator of containers whose buffers come from the pool.
template <class T>
struct PooledAllocator {
    static_assert(alignof(T) <= kPoolAlignment, "the pool aligns its blocks to 64 bytes");
    using value_type = T;
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocatePooled(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreePooled(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector in the pool holds the same as an ordinary one when their elements are equal.
template <class T>
bool operator==(const std::vector<T, PooledAllocator<T>>& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace rf
