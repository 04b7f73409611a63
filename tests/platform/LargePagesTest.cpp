#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace rf;

namespace {

struct Block {
    unsigned char* at;
    std::size_t size;
    unsigned char mark;
};

bool Aligned(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

// Blocks of every size, pooled and not, each filled with its own mark: all aligned, none
// overlapping another (every mark is still whole once all are made), freed ones handed out again.
void AllocateFillAndCheck(unsigned seed, int rounds) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> sizes(1, kPoolLargest + 4000);
    std::vector<Block> blocks;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 300; ++i) {
            const std::size_t size = sizes(random);
            auto* at = static_cast<unsigned char*>(AllocatePooled(size));
            ASSERT_TRUE(Aligned(at, kPoolAlignment)) << size;
            const auto mark = static_cast<unsigned char>(random());
            std::memset(at, mark, size);
            blocks.push_back({at, size, mark});
        }
        for (const Block& b : blocks) {
            for (std::size_t i = 0; i < b.size; i += 61) ASSERT_EQ(b.at[i], b.mark);
            ASSERT_EQ(b.at[b.size - 1], b.mark);
        }
        // Free every other block; the rest stay for the next round.
        std::vector<Block> kept;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (i % 2 == 0) {
                FreePooled(blocks[i].at, blocks[i].size);
            } else {
                kept.push_back(blocks[i]);
            }
        }
        blocks = std::move(kept);
    }
    for (const Block& b : blocks) FreePooled(b.at, b.size);
}

}  // namespace

TEST(LargePages, PooledBlocksAreAlignedApartAndHandedOutAgain) {
    AllocateFillAndCheck(1, 8);

    // A freed block of the pool serves the next request of its size.
    void* first = AllocatePooled(200);
    FreePooled(first, 200);
    void* again = AllocatePooled(250);  // the same size class (193 to 256 bytes)
    EXPECT_EQ(again, first);
    FreePooled(again, 250);

    // Several threads at once.
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) threads.emplace_back([t] { AllocateFillAndCheck(100 + t, 6); });
    for (std::thread& t : threads) t.join();
}

TEST(LargePages, LargeBlocksAndTheirContainers) {
    for (std::size_t size : {std::size_t{1000}, std::size_t{600} << 10, std::size_t{5} << 20}) {
        auto* at = static_cast<unsigned char*>(AllocateLarge(size, 64));
        ASSERT_TRUE(Aligned(at, 64));
        std::memset(at, 0x5a, size);
        EXPECT_EQ(at[size - 1], 0x5a);
        FreeLarge(at, size, 64);
    }
    std::vector<std::uint64_t, LargePageAllocator<std::uint64_t>> table(std::size_t{1} << 20);
    for (std::size_t i = 0; i < table.size(); i += 4099) table[i] = i;
    table.resize(table.size() * 2);
    EXPECT_EQ(table[4099], 4099u);
    std::vector<std::uint64_t, PooledAllocator<std::uint64_t>> pooled(100, 7);
    pooled.push_back(8);
    EXPECT_EQ(pooled[99] + pooled[100], 15u);
}
