// Memory for large tables that are read at random. A block of at least one huge page (2 MB) is
// mapped on its own and offered to the kernel for transparent huge pages (madvise), so that a
// read anywhere in it does not walk the page tables as ordinary 4 KB pages would, one walk per
// read once the table outgrows what the processor's translation buffers cover. Where the system
// keeps huge pages off, the block is ordinary memory; smaller blocks come from the heap.
#pragma once

#include <cstddef>
#include <new>

namespace rf {

// `bytes` of memory aligned to `alignment` (at most 4096); throws std::bad_alloc. Freed with
// FreeLarge and the same size and alignment.
void* AllocateLarge(std::size_t bytes, std::size_t alignment);
void FreeLarge(void* block, std::size_t bytes, std::size_t alignment) noexcept;

// The allocator of containers that hold such a table.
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

}  // namespace rf
