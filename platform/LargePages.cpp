#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace rf {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* AllocateLarge(std::size_t bytes, std::size_t alignment) {
    if (bytes < kHugePage) return ::operator new(bytes, std::align_val_t(alignment));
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
    if (bytes < kHugePage) {
        ::operator delete(block, std::align_val_t(alignment));
        return;
    }
    munmap(block, Rounded(bytes));
}

}  // namespace rf
