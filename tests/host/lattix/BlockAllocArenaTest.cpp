/*
 * Checks an arena that carves small requests out of shared blocks and gives large ones a block of
 * their own. The constructor takes the block size and the largest size served from a shared block.
 */
#include <lattix/block_alloc_arena.h>

#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using lattix::block_alloc_arena;

TEST(BlockAllocArena, PiecesAreAlignedAndDisjoint)
{
    block_alloc_arena arena(16384, 8192);
    // The sizes sit around the 16-byte alignment, the 8192 limit and the 16384 block size; zero
    // must also give a valid address.
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 100, 4000, 8192, 8193, 16384, 40000, 3, 9000, 2};
    std::vector<std::pair<unsigned char*, std::size_t>> pieces;
    for (int round = 0; round < 20; ++round)
        for (std::size_t size : sizes)
        {
            auto* p = static_cast<unsigned char*>(arena.allocate(size));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % block_alloc_arena::alignment, 0u) << size;
            // Each piece is filled with its index modulo 256, so neighbours differ and an overlap
            // shows once all 280 pieces have been written.
            std::memset(p, static_cast<int>(pieces.size() & 0xFF), size);
            pieces.emplace_back(p, size);
        }
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const auto [p, size] = pieces[i];
        for (std::size_t b = 0; b < size; ++b)
            ASSERT_EQ(p[b], i & 0xFF) << "piece " << i << " overwritten";
    }
}

TEST(BlockAllocArena, SmallPiecesShareBlocksAndLargeOnesGetTheirOwn)
{
    block_alloc_arena arena(16384, 8192);
    // Takes 6400 bytes, well within one block.
    for (int i = 0; i < 100; ++i)
        arena.allocate(64);
    EXPECT_EQ(arena.reserved_bytes(), 16384u);
    arena.allocate(10000);
    EXPECT_EQ(arena.reserved_bytes(), 16384u + 10000 + 0); // 10000 is a multiple of 16
    arena.allocate(64); // still room in the first block
    EXPECT_EQ(arena.reserved_bytes(), 16384u + 10000);
}

TEST(BlockAllocArena, SizeThatOverflowsWhenAlignedThrows)
{
    block_alloc_arena arena(16384, 8192);
    EXPECT_THROW(arena.allocate(static_cast<std::size_t>(-1)), std::bad_alloc);
    // This is 2^64 - 15 with a 64-bit size_t, the smallest size that overflows: rounding up adds
    // 15 and wraps to 0, which would pass for an empty request.
    EXPECT_THROW(arena.allocate(static_cast<std::size_t>(-1) - 14), std::bad_alloc);
}
