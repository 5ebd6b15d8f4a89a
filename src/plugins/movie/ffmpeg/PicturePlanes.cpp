/*
 * Builds and turns planar pictures held as chains of single-channel frame buffers.
 * configureYUVPlanes() lays out planes that match a decoder's line sizes, and quarterTurn() makes
 * a turned copy of an existing chain. In both, the first plane is returned and owns the planes
 * chained behind it.
 */
#include "FFmpeg/PicturePlanes.h"

#include <cstring>

namespace ZolMovie {
namespace FFmpeg {

namespace {

using FB = ZolFB::FrameBuffer;

// Chains `plane` after the planes of `chain`, which then owns it.
void appendOwned(FB& chain, std::unique_ptr<FB> plane)
{
    chain.appendPlane(plane.get());
    // Ownership is given up only after the chain has taken the plane, so an exception while
    // appending still frees it.
    plane.release();
}

// Pixel (r, c) moves to row c, column h - 1 - r, a clockwise turn if row 0 is the top. In a plane
// 3 wide and 2 high, (0, 0) goes to (0, 1) and (1, 2) to (2, 0). The copy has no padding, whatever
// the source had.
std::unique_ptr<FB> turnedPlane(const FB& plane)
{
    const int w = plane.width(), h = plane.height();
    const size_t bytes = FB::bytesPerChannel(plane.dataType());
    const FB::StringVector names{plane.channelName(0)};
    auto turned = std::make_unique<FB>(FB::PixelCoordinates, h, w, 0, 1, plane.dataType(), nullptr, &names,
                                       plane.orientation(), true, 0, 0);
    for (int r = 0; r < h; ++r)
    {
        const unsigned char* source = plane.scanline<unsigned char>(r);
        for (int c = 0; c < w; ++c)
            std::memcpy(turned->scanline<unsigned char>(c) + size_t(h - 1 - r) * bytes, source + size_t(c) * bytes,
                        bytes);
    }
    return turned;
}

} // namespace

std::unique_ptr<FB> configureYUVPlanes(FB::DataType type, int width, int height, int lumaLineSize,
                                       int chromaLineSize, int chromaFactorX, int chromaFactorY, bool alpha,
                                       FB::Orientation orientation)
{
    const int bps = type == FB::UCHAR ? 1 : 2;
    // Rows needed to reach a multiple of 8: 540 rows get 4 more, 1080 get none.
    const auto extra = [](int rows) { return rows % 8 ? 8 - rows % 8 : 0; };
    const auto plane = [&](const char* name, int w, int h, int lineSize) {
        const FB::StringVector names{name};
        // The line size is in bytes and the padding in pixels: 1984 bytes at 2 bytes per sample
        // hold 992 samples, so a width of 960 leaves 32. The line size must cover the width.
        return std::make_unique<FB>(FB::PixelCoordinates, w, h, 0, 1, type, nullptr, &names, orientation, true,
                                    extra(h), lineSize / bps - w);
    };
    // Rounds up so that an odd edge keeps its chroma sample: width 1921 with factor 2 gives 961.
    const int cw = (width + chromaFactorX - 1) / chromaFactorX;
    const int ch = (height + chromaFactorY - 1) / chromaFactorY;
    std::unique_ptr<FB> y = plane("Y", width, height, lumaLineSize);
    appendOwned(*y, plane("U", cw, ch, chromaLineSize));
    appendOwned(*y, plane("V", cw, ch, chromaLineSize));
    if (alpha) appendOwned(*y, plane("A", width, height, lumaLineSize));
    return y;
}

std::unique_ptr<FB> quarterTurn(const FB& picture)
{
    std::unique_ptr<FB> first = turnedPlane(picture);
    // Each plane turns by its own size, so subsampled chroma works too. The order of planes is
    // kept and the source is not changed.
    for (const FB* plane = picture.nextPlane(); plane; plane = plane->nextPlane())
        appendOwned(*first, turnedPlane(*plane));
    return first;
}

} // namespace FFmpeg
} // namespace ZolMovie
