#ifndef ZOLFB_PIXELBLOCK_H
#define ZOLFB_PIXELBLOCK_H

#include <cstddef>

namespace ZolFB {

// The pixel memory a frame buffer owns: a block from the pixel pool, given back
// to the pool, or a block adopted from the caller, given back to the C heap.
// Move-only; an empty block owns nothing.
class PixelBlock
{
  public:
    PixelBlock() = default;
    // `bytes` of undefined contents from the pixel pool; throws std::bad_alloc
    // when there is no memory.
    static PixelBlock fromPool(size_t bytes);
    // A block from std::malloc, freed with std::free.
    static PixelBlock adopt(unsigned char* block);

    ~PixelBlock() { reset(); }
    PixelBlock(PixelBlock&& other) noexcept;
    PixelBlock& operator=(PixelBlock&& other) noexcept;
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;

    unsigned char* get() const { return m_block; }
    explicit operator bool() const { return m_block != nullptr; }
    // Gives the block back and owns nothing.
    void reset();

  private:
    PixelBlock(unsigned char* block, size_t pooledBytes) : m_block(block), m_pooledBytes(pooledBytes) {}

    unsigned char* m_block = nullptr;
    size_t m_pooledBytes = 0; // size of a block from the pool; 0 for adopted blocks
};

} // namespace ZolFB

#endif
