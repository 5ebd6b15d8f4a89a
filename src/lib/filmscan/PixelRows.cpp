/*
 * Moves uncompressed pixel rows into frame buffers, either interleaved or split into three planes.
 * Each path first reshapes the buffer, then clears it if the data is short, then converts only
 * complete rows. The order matters, because clearing works on the planes the reshape made and
 * would wipe rows already converted. Sharing skips the last two steps, as the buffer then uses the
 * caller's memory.
 */
#include "PixelRows.h"

namespace ZolFB {
namespace FilmScan {
namespace PixelRows {

void clearPlanes(FrameBuffer& fb)
{
    // Starts at the buffer itself, which is the first plane, and skips planes without pixels.
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
        if (plane->pixels() && plane->planeSize()) std::memset(plane->pixels(), 0, plane->planeSize());
}

void rgbPlanes(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type)
{
    fb.restructurePlanar(width, height, FrameBuffer::StringVector{"R", "G", "B"}, type, FrameBuffer::TOPLEFT);
}

void copyInterleaved(const unsigned char* data, FrameBuffer& fb, int width, int height, size_t bytes,
                     int channels, FrameBuffer::DataType type, bool swap, bool share, unsigned char* block)
{
    // Constness is cast away because the buffer takes this memory as its own pixels, and the swap
    // below writes to it.
    unsigned char* shared = share ? const_cast<unsigned char*>(data) : nullptr;
    fb.restructure(width, height, 0, channels, type, shared, nullptr, FrameBuffer::TOPLEFT, true, 0, 0,
                   share ? block : nullptr, false);
    const bool shorts = type == FrameBuffer::USHORT;
    const size_t rowBytes = size_t(width) * size_t(channels) * FrameBuffer::bytesPerChannel(type);
    if (share)
    {
        if (shorts && swap)
        {
            // Covers the full image whatever `bytes` says, so shared data must hold width * height
            // pixels.
            const size_t count = rowBytes / 2 * size_t(height);
            uint16_t* words = fb.pixels<uint16_t>();
            for (size_t i = 0; i < count; ++i) words[i] = __builtin_bswap16(words[i]);
        }
        return;
    }
    clearIfShort(fb, bytes, rowBytes * size_t(height));
    // Two pixels of three 16-bit channels make 12-byte rows: 30 bytes give 2 rows, the 6 left over
    // are not copied, and further rows stay black.
    const int rows = completeRows(bytes, rowBytes, height);
    for (int y = 0; y < rows; ++y)
    {
        unsigned char* out = fb.scanline<unsigned char>(y);
        std::memcpy(out, data + size_t(y) * rowBytes, rowBytes);
        if (shorts && swap)
        {
            uint16_t* words = reinterpret_cast<uint16_t*>(out);
            for (size_t i = 0; i < rowBytes / 2; ++i) words[i] = __builtin_bswap16(words[i]);
        }
    }
}

namespace {

// Planes of Out from three 16-bit words a pixel, each word made a sample by `convert`.
template <typename Out, typename Convert>
void splitShorts(const unsigned char* data, FrameBuffer& fb, int width, int height, size_t bytes,
                 FrameBuffer::DataType type, bool swap, Convert convert)
{
    // The 6 is the pixel size in bytes, matching the offsets 0, 2 and 4 below.
    splitToPlanes<Out, 6>(data, fb, width, height, bytes, type, [=](const unsigned char* in, Out& r, Out& g, Out& b) {
        r = convert(loadShort(in, swap));
        g = convert(loadShort(in + 2, swap));
        b = convert(loadShort(in + 4, swap));
    });
}

} // namespace

void splitShortsToPlanes(const unsigned char* data, FrameBuffer& fb, int width, int height, size_t bytes,
                         FrameBuffer::DataType type, bool swap)
{
    // The word 0x1234 stays whole in 16-bit planes and becomes 0x12 in 8-bit ones, after any byte
    // swap.
    if (type == FrameBuffer::USHORT)
        splitShorts<uint16_t>(data, fb, width, height, bytes, type, swap, [](uint16_t s) { return s; });
    else
        splitShorts<uint8_t>(data, fb, width, height, bytes, type, swap, [](uint16_t s) { return uint8_t(s >> 8); });
}

} // namespace PixelRows
} // namespace FilmScan
} // namespace ZolFB
