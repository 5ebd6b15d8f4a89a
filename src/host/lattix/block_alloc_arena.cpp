/*
 * Serves small requests by moving a pointer through a shared block and gives larger ones a block
 * of their own; both kinds go on one list, which the destructor frees.
 */
#include "lattix/block_alloc_arena.h"

#include <algorithm>
#include <new>

namespace lattix {

namespace {

std::size_t round_up(std::size_t size)
{
    // Sizes within 15 bytes of the maximum would wrap round in the sum below and come out tiny.
    if (size > static_cast<std::size_t>(-1) - (block_alloc_arena::alignment - 1))
        throw std::bad_alloc();
    // The mask needs a power of two: 17 gives (17 + 15) & ~15 = 32.
    return (size + block_alloc_arena::alignment - 1) & ~(block_alloc_arena::alignment - 1);
}

} // namespace

block_alloc_arena::block_alloc_arena(std::size_t block_size, std::size_t large_object_size)
    : m_block_size(round_up(std::max<std::size_t>(block_size, alignment))),
      m_large_object_size(std::min(large_object_size, m_block_size))
{
}

block_alloc_arena::~block_alloc_arena()
{
    for (unsigned char* block : m_blocks)
        ::operator delete(block, std::align_val_t(alignment));
}

unsigned char* block_alloc_arena::new_block(std::size_t size)
{
    // Makes room first, so the push_back below cannot throw and leak the new block.
    m_blocks.reserve(m_blocks.size() + 1);
    auto* block = static_cast<unsigned char*>(::operator new(size, std::align_val_t(alignment)));
    m_blocks.push_back(block);
    m_reserved += size;
    return block;
}

void* block_alloc_arena::allocate(std::size_t size)
{
    const std::size_t rounded = round_up(std::max<std::size_t>(size, 1));
    if (rounded > m_large_object_size)
        return new_block(rounded);
    // Whatever is left of the old block is given up, not reused.
    if (rounded > m_left)
    {
        m_next = new_block(m_block_size);
        m_left = m_block_size;
    }
    void* result = m_next;
    m_next += rounded;
    m_left -= rounded;
    return result;
}

} // namespace lattix
