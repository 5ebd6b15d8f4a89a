#include "DecodingState.h"

#include <algorithm>
#include <map>
#include <utility>

namespace ZolFB {
namespace HTJ2K {

namespace {

// What OpenJPH keeps besides sample buffers, counted generously.
constexpr double precinctObject = 256;
constexpr double blockHeader = 64;
constexpr double bandObject = 512;
constexpr double spare = 1.5;

ojph::ui64 ceilShift(ojph::ui64 value, ojph::ui32 shift)
{
    return shift >= 63 ? (value != 0) : (value + (ojph::ui64(1) << shift) - 1) >> shift;
}

// The state of one tile-component of `width` x `height` samples; raises
// `scratchLevels` to the tag-tree depth its precincts need.
double tileComponentState(ojph::ui64 width, ojph::ui64 height, const CodingLayout& layout, ojph::ui32& scratchLevels)
{
    double bytes = 0;
    for (int r = int(layout.levels); r >= 0; --r)
    {
        const ojph::ui32 halvings = layout.levels - ojph::ui32(r);
        const ojph::ui64 resolutionWidth = ceilShift(width, halvings);
        const ojph::ui64 resolutionHeight = ceilShift(height, halvings);
        if (resolutionWidth == 0 || resolutionHeight == 0) continue;
        const ojph::ui32 precinctWidth = layout.precinctWidthLog2At(r);
        const ojph::ui32 precinctHeight = layout.precinctHeightLog2At(r);
        bytes += double(ceilShift(resolutionWidth, precinctWidth) + 1) *
                     double(ceilShift(resolutionHeight, precinctHeight) + 1) * precinctObject +
                 6.0 * double(resolutionWidth + 1) * 4;
        // Sub-bands: the lowest resolution's one, three of half the size above it.
        const ojph::ui32 bandShift = r ? 1 : 0;
        const ojph::ui32 bandPrecinctWidth = precinctWidth - std::min(bandShift, precinctWidth);
        const ojph::ui32 bandPrecinctHeight = precinctHeight - std::min(bandShift, precinctHeight);
        const ojph::ui32 blockWidth = std::min(layout.blockWidthLog2, bandPrecinctWidth);
        const ojph::ui32 blockHeight = std::min(layout.blockHeightLog2, bandPrecinctHeight);
        scratchLevels = std::max({scratchLevels, bandPrecinctWidth - blockWidth, bandPrecinctHeight - blockHeight});
        const ojph::ui64 bandWidth = ceilShift(resolutionWidth, bandShift);
        const ojph::ui64 bandHeight = ceilShift(resolutionHeight, bandShift);
        const double across = double(ceilShift(bandWidth, blockWidth) + 1);
        const double down = double(ceilShift(bandHeight, blockHeight) + 1);
        const double stride = double(((ojph::ui64(1) << blockWidth) + 7) & ~ojph::ui64(7));
        const double band = across * stride * double(ojph::ui64(1) << blockHeight) * 4 + across * down * blockHeader +
                            double(bandWidth + 1) * 4 + bandObject;
        bytes += (r ? 3 : 1) * band;
    }
    return bytes;
}

// The lengths of the tiles across [near, far) of the reference grid, tiles
// of `size` from `origin`, each with how many tiles have it.
std::vector<std::pair<ojph::ui64, ojph::ui64>> tileSpans(ojph::ui64 near, ojph::ui64 far, ojph::ui64 origin,
                                                         ojph::ui64 size)
{
    const ojph::ui64 first = (near - origin) / size;
    const ojph::ui64 last = (far - 1 - origin) / size;
    if (first == last) return {{far - near, 1}};
    std::vector<std::pair<ojph::ui64, ojph::ui64>> spans{{origin + (first + 1) * size - near, 1},
                                                         {far - (origin + last * size), 1}};
    if (last - first > 1) spans.push_back({size, last - first - 1});
    return spans;
}

} // namespace

ojph::ui64 decodingStateBytes(const ImageGrid& grid, const CodingLayout& layout)
{
    std::map<std::pair<ojph::ui32, ojph::ui32>, double> samplings; // components of each sampling
    for (const ImageGrid::Component& c : grid.components) samplings[{c.xStep, c.yStep}] += 1;
    ojph::ui32 scratchLevels = 0;
    double bytes = 0;
    for (const auto& [columnWidth, columns] : tileSpans(grid.left, grid.right, grid.tileLeft, grid.tileWidth))
        for (const auto& [rowHeight, rows] : tileSpans(grid.top, grid.bottom, grid.tileTop, grid.tileHeight))
            for (const auto& [steps, count] : samplings)
            {
                // A tile-component is at most one sample larger than its share.
                const ojph::ui64 width = (columnWidth + steps.first - 1) / steps.first + 1;
                const ojph::ui64 height = (rowHeight + steps.second - 1) / steps.second + 1;
                bytes += double(columns) * double(rows) * count *
                         tileComponentState(width, height, layout, scratchLevels);
            }
    // Four tag trees of 4^levels leaves and their upper levels.
    bytes += 4.0 * (4.0 * double(ojph::ui64(1) << (2 * std::min(scratchLevels, ojph::ui32(30)))) + 2) / 3;
    const double most = 1.8e19;
    return ojph::ui64(std::min(bytes * spare, most));
}

} // namespace HTJ2K
} // namespace ZolFB
