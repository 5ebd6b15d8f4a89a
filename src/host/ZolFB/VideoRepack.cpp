/*
 * Separates interleaved 16-bit video samples into one plane per component without changing their
 * values. The two semi-planar converters differ only in the chroma width they pass to
 * semiPlanarToPlanar, which copies luma row by row and splits chroma pair by pair. The packed
 * converter deals out the four samples of each pixel in turn.
 */
#include <ZolFB/PixelConverters.h>
#include <cstdint>
#include <cstring>

namespace ZolFB {

namespace {

uint16_t sampleAt(const void* base, size_t byteOffset)
{
    uint16_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + byteOffset, 2);
    return v;
}

void putSample(void* base, size_t byteOffset, uint16_t v)
{
    std::memcpy(static_cast<unsigned char*>(base) + byteOffset, &v, 2);
}

// Luma copied, chroma pairs of width `chromaWidth` split into two planes.
void semiPlanarToPlanar(int width, int height, int chromaWidth, const void* sourceY, const void* sourceUV,
                        int sourceYLineSize, int sourceUVLineSize, void* targetY, void* targetU, void* targetV,
                        int targetYLineSize, int targetULineSize, int targetVLineSize)
{
    for (int y = 0; y < height; ++y)
    {
        // Copies only the width * 2 bytes of pixels, because the two line sizes may differ;
        // padding after a target row is left untouched.
        std::memcpy(static_cast<unsigned char*>(targetY) + size_t(y) * size_t(targetYLineSize),
                    static_cast<const unsigned char*>(sourceY) + size_t(y) * size_t(sourceYLineSize),
                    size_t(width) * 2);
        const size_t in = size_t(y) * size_t(sourceUVLineSize);
        for (int x = 0; x < chromaWidth; ++x)
        {
            // A chroma pair takes 4 bytes in the source and 2 in each target: for x = 3, U is read
            // at byte 12 and V at byte 14 of the row, and both land at byte 6 of theirs.
            putSample(targetU, size_t(y) * size_t(targetULineSize) + size_t(x) * 2,
                      sampleAt(sourceUV, in + size_t(x) * 4));
            putSample(targetV, size_t(y) * size_t(targetVLineSize) + size_t(x) * 2,
                      sampleAt(sourceUV, in + size_t(x) * 4 + 2));
        }
    }
}

} // namespace

void packedAYUV64_to_planarYUVA16(int width, int height, const void* source, void* targetY, void* targetU,
                                  void* targetV, void* targetA)
{
    void* targets[4] = {targetA, targetY, targetU, targetV}; // source order A, Y, U, V
    // A negative size counts as 0, since a direct cast to size_t would give an enormous count.
    // Rows have no padding, so the picture is one run of pixels.
    const size_t pixels = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 4; ++c) putSample(targets[c], i * 2, sampleAt(source, i * 8 + size_t(c) * 2));
}

void planarP210_to_planarYUV422P16(int width, int height, const void* sourceY, const void* sourceUV,
                                   int sourceYLineSize, int sourceUVLineSize, void* targetY, void* targetU,
                                   void* targetV, int targetYLineSize, int targetULineSize, int targetVLineSize)
{
    // Rounding up keeps the last column's chroma at odd widths: width 5 has 3 pairs.
    semiPlanarToPlanar(width, height, (width + 1) / 2, sourceY, sourceUV, sourceYLineSize, sourceUVLineSize,
                       targetY, targetU, targetV, targetYLineSize, targetULineSize, targetVLineSize);
}

void planarP416_to_planarYUV444P16(int width, int height, const void* sourceY, const void* sourceUV,
                                   int sourceYLineSize, int sourceUVLineSize, void* targetY, void* targetU,
                                   void* targetV, int targetYLineSize, int targetULineSize, int targetVLineSize)
{
    semiPlanarToPlanar(width, height, width, sourceY, sourceUV, sourceYLineSize, sourceUVLineSize, targetY,
                       targetU, targetV, targetYLineSize, targetULineSize, targetVLineSize);
}

} // namespace ZolFB
