#include "PixelPool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace ZolFB {
namespace PixelPool {

namespace {

// Smaller blocks come quickly enough from the heap.
const size_t smallestKept = size_t(1) << 20;
const size_t mostBlocks = 8;
const size_t mostBytes = size_t(256) << 20;

struct Kept
{
    void* block;
    size_t bytes;
};

struct Pool
{
    std::mutex mutex;
    std::vector<Kept> blocks;
    size_t bytes = 0;

    ~Pool()
    {
        for (const Kept& k : blocks) std::free(k.block);
    }
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

// Under AddressSanitizer every block is fresh, so a use after free still shows,
// and filled with a pattern no test image is made of: 127 in bytes, 32639 in
// 16 bits, not a number in half floats and about 3e38 in floats.
// gcc says so with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOL_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ZOL_ADDRESS_SANITIZER)
const bool sanitizing = true;
#else
const bool sanitizing = false;
#endif
const int fillByte = 0x7F;

} // namespace

void* acquire(size_t bytes)
{
    if (!sanitizing && bytes >= smallestKept)
    {
        Pool& p = pool();
        void* block = nullptr;
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            for (size_t i = 0; i < p.blocks.size(); ++i)
                if (p.blocks[i].bytes == bytes)
                {
                    block = p.blocks[i].block;
                    p.bytes -= bytes;
                    p.blocks.erase(p.blocks.begin() + long(i));
                    break;
                }
        }
        if (block) return block;
    }
    void* block = std::malloc(bytes);
    return sanitizing && block ? std::memset(block, fillByte, bytes) : block;
}

void release(void* block, size_t bytes)
{
    if (!block) return;
    if (!sanitizing && bytes >= smallestKept)
    {
        Pool& p = pool();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.blocks.size() < mostBlocks && p.bytes + bytes <= mostBytes)
        {
            p.blocks.push_back({block, bytes});
            p.bytes += bytes;
            return;
        }
    }
    std::free(block);
}

} // namespace PixelPool
} // namespace ZolFB
