/*
 * Works out how many bytes of a buffer an image spans under OpenGL's pixel-store settings. A
 * caller takes the unpack or pack state from the current GL context, turns the pixel format into a
 * component count, and passes both to imageExtent. The sums there run through multiplyAdd, so an
 * overflow gives no value instead of a wrapped, too small count.
 */
#include "GLUImageExtent.h"

#include <GL/gl.h>

namespace Qz {

namespace {

int64_t integer(GLenum name)
{
    // Stays 0 if GL rejects the query and writes nothing.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// a x b + c, or nothing on overflow.
std::optional<uint64_t> multiplyAdd(uint64_t a, uint64_t b, uint64_t c)
{
    uint64_t product = 0, sum = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum)) return std::nullopt;
    return sum;
}

} // namespace

PixelStore PixelStore::unpack()
{
    return {integer(GL_UNPACK_ALIGNMENT), integer(GL_UNPACK_ROW_LENGTH), integer(GL_UNPACK_SKIP_ROWS),
            integer(GL_UNPACK_SKIP_PIXELS)};
}

PixelStore PixelStore::pack()
{
    return {integer(GL_PACK_ALIGNMENT), integer(GL_PACK_ROW_LENGTH), integer(GL_PACK_SKIP_ROWS),
            integer(GL_PACK_SKIP_PIXELS)};
}

int componentsOfFormat(int format)
{
    switch (format)
    {
    case GL_COLOR_INDEX:
    case GL_STENCIL_INDEX:
    case GL_DEPTH_COMPONENT:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
        return 1;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
    case GL_BGR:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    default:
        return 0;
    }
}

std::optional<uint64_t> imageExtent(const PixelStore& store, int64_t width, int64_t height, int components,
                                    int valueBytes)
{
    // This also keeps negative sizes out of the unsigned arithmetic below.
    if (width <= 0 || height <= 0) return 0;
    const uint64_t pixelBytes = uint64_t(components) * uint64_t(valueBytes);
    // A positive row length replaces the width as the distance between rows.
    const uint64_t rowPixels = store.rowLength > 0 ? uint64_t(store.rowLength) : uint64_t(width);
    auto rowBytes = multiplyAdd(rowPixels, pixelBytes, 0);
    if (!rowBytes) return std::nullopt;
    // Rows start on the alignment's multiples when values are smaller than it.
    const uint64_t alignment = store.alignment > 0 ? uint64_t(store.alignment) : 1;
    if (uint64_t(valueBytes) < alignment)
    {
        // Rounds up to a multiple: three RGB byte pixels take 9 bytes, and alignment 4 makes the
        // row (9 + 3) / 4 * 4 = 12.
        rowBytes = multiplyAdd((*rowBytes + alignment - 1) / alignment, alignment, 0);
        if (!rowBytes) return std::nullopt;
    }
    // The last row's start, then its pixels.
    const uint64_t rowsBefore = uint64_t(store.skipRows) + uint64_t(height) - 1;
    const auto lastRow = multiplyAdd(rowsBefore, *rowBytes, 0);
    const auto lead = multiplyAdd(uint64_t(store.skipPixels), pixelBytes, 0);
    if (!lastRow || !lead) return std::nullopt;
    const auto lastRowStart = multiplyAdd(1, *lastRow, *lead);
    if (!lastRowStart) return std::nullopt;
    // The last row carries no padding, so two such rows end at 12 + 9 = 21 bytes, not 24.
    return multiplyAdd(uint64_t(width), pixelBytes, *lastRowStart);
}

} // namespace Qz
