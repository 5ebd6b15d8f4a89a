/*
 * Moves one pixel block between holders. The size m_pooledBytes travels with the pointer, because
 * a non-zero value is what sends the block back to the pool instead of to std::free.
 */
#include <ZolFB/PixelBlock.h>

#include "PixelPool.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace ZolFB {

PixelBlock PixelBlock::fromPool(size_t bytes)
{
    auto* block = static_cast<unsigned char*>(PixelPool::acquire(bytes));
    if (!block) throw std::bad_alloc();
    return PixelBlock(block, bytes);
}

PixelBlock PixelBlock::adopt(unsigned char* block) { return PixelBlock(block, 0); }

PixelBlock::PixelBlock(PixelBlock&& other) noexcept
    : m_block(std::exchange(other.m_block, nullptr)), m_pooledBytes(std::exchange(other.m_pooledBytes, 0))
{
}

PixelBlock& PixelBlock::operator=(PixelBlock&& other) noexcept
{
    if (this != &other)
    {
        // The old block goes back while m_pooledBytes still describes it; overwriting the members
        // first would leak it.
        reset();
        m_block = std::exchange(other.m_block, nullptr);
        m_pooledBytes = std::exchange(other.m_pooledBytes, 0);
    }
    return *this;
}

void PixelBlock::reset()
{
    if (m_pooledBytes)
        PixelPool::release(m_block, m_pooledBytes);
    else
        std::free(m_block);
    m_block = nullptr;
    m_pooledBytes = 0;
}

} // namespace ZolFB
