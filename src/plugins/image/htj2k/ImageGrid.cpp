/*
 * Turns the body of a SIZ segment into a checked grid and derives sizes and counts from it.
 * readImageGrid has to succeed first: the other methods divide by the tile sizes and sampling
 * steps and subtract offsets, relying on the rules it enforces. Component sizes come from
 * sampleSpan, and leastStreamBytes combines the tile count with precinct counts. Sums are done in
 * 64 bits because grid coordinates may use all 32.
 */
#include "ImageGrid.h"

#include <algorithm>

namespace ZolFB {
namespace HTJ2K {

namespace {

ojph::ui64 ceilDivide(ojph::ui64 a, ojph::ui64 b) { return (a + b - 1) / b; }

ojph::ui32 bigEndian(const std::vector<ojph::ui8>& bytes, size_t at, int count)
{
    ojph::ui32 value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// Samples of a component over [near, far) of the reference grid with `step`.
ojph::ui64 sampleSpan(ojph::ui64 near, ojph::ui64 far, ojph::ui64 step)
{
    // Counts the multiples of step in the range: for [1, 10) with step 2 this is 5 - 1 = 4, the
    // positions 2, 4, 6 and 8.
    return ceilDivide(far, step) - ceilDivide(near, step);
}

// Precincts of 2^15 samples over samples [first, first + count).
ojph::ui64 largestPrecincts(ojph::ui64 first, ojph::ui64 count)
{
    constexpr ojph::ui64 precinct = ojph::ui64(1) << 15;
    // Precincts are anchored at 0, not at the first sample, so 2 samples from 32767 on touch two
    // of them: ceil(32769 / 32768) - 0 = 2.
    return count == 0 ? 0 : ceilDivide(first + count, precinct) - first / precinct;
}

} // namespace

ojph::ui32 ImageGrid::componentWidth(size_t c) const
{
    return ojph::ui32(sampleSpan(left, right, components[c].xStep));
}

ojph::ui32 ImageGrid::componentHeight(size_t c) const
{
    return ojph::ui32(sampleSpan(top, bottom, components[c].yStep));
}

ojph::ui64 ImageGrid::tiles() const
{
    const ojph::ui64 most = 65537;
    // Each direction is capped before multiplying, so the product stays near 2^32 and cannot
    // overflow 64 bits.
    const ojph::ui64 across = std::min(ceilDivide(ojph::ui64(right) - tileLeft, tileWidth), most);
    const ojph::ui64 down = std::min(ceilDivide(ojph::ui64(bottom) - tileTop, tileHeight), most);
    return std::min(across * down, most);
}

ojph::ui64 ImageGrid::leastStreamBytes() const
{
    // The 40 is the SIZ marker, its length field and the 36 fixed bytes of its body. A 100 x 100
    // image with one component and one tile needs 2 + 40 + 3 + 14 + 1 = 60 bytes.
    ojph::ui64 bytes = 2 + 40 + 3 * components.size() + 14 * tiles();
    for (const Component& c : components)
    {
        const ojph::ui64 across = largestPrecincts(ceilDivide(left, c.xStep), sampleSpan(left, right, c.xStep));
        const ojph::ui64 down = largestPrecincts(ceilDivide(top, c.yStep), sampleSpan(top, bottom, c.yStep));
        bytes += across * down;
    }
    return bytes;
}

bool readImageGrid(const std::vector<ojph::ui8>& body, ImageGrid& grid)
{
    if (body.size() < 36) return false;
    grid.right = bigEndian(body, 2, 4);
    grid.bottom = bigEndian(body, 6, 4);
    grid.left = bigEndian(body, 10, 4);
    grid.top = bigEndian(body, 14, 4);
    grid.tileWidth = bigEndian(body, 18, 4);
    grid.tileHeight = bigEndian(body, 22, 4);
    grid.tileLeft = bigEndian(body, 26, 4);
    grid.tileTop = bigEndian(body, 30, 4);
    const ojph::ui32 count = bigEndian(body, 34, 2);
    // The first tile must contain the image's near corner. Tile offsets at or before the image's
    // edges also keep the subtractions in tiles() from wrapping.
    if (grid.right <= grid.left || grid.bottom <= grid.top || grid.tileWidth == 0 || grid.tileHeight == 0 ||
        grid.tileLeft > grid.left || grid.tileTop > grid.top ||
        ojph::ui64(grid.tileLeft) + grid.tileWidth <= grid.left ||
        ojph::ui64(grid.tileTop) + grid.tileHeight <= grid.top)
        return false;
    if (count < 1 || count > 16384 || body.size() != 36 + 3 * size_t(count)) return false;
    grid.components.clear();
    for (size_t c = 0; c < count; ++c)
    {
        // The low seven bits hold the depth less one and the top bit the sign: 0x87 is 8 bits,
        // signed.
        const ojph::ui8 depth = body[36 + 3 * c];
        const ImageGrid::Component component{ojph::ui32(depth & 0x7F) + 1, (depth & 0x80) != 0, body[37 + 3 * c],
                                             body[38 + 3 * c]};
        if (component.bitDepth > 38 || component.xStep == 0 || component.yStep == 0) return false;
        grid.components.push_back(component);
    }
    return true;
}

} // namespace HTJ2K
} // namespace ZolFB
