#ifndef QZ_MODULES_GLU_GLUIMAGEEXTENT_H
#define QZ_MODULES_GLU_GLUIMAGEEXTENT_H

#include <cstdint>
#include <optional>

namespace Qz {

// The pixel-store state GLU reads (unpack) or writes (pack) an image with.
struct PixelStore
{
    int64_t alignment = 4;
    int64_t rowLength = 0;
    int64_t skipRows = 0;
    int64_t skipPixels = 0;

    // The current context's state.
    static PixelStore unpack();
    static PixelStore pack();
};

// Components per pixel of a pixel format; 0 for a format GLU does not take.
int componentsOfFormat(int format);

// The bytes from the start of the buffer to the end of the last pixel GLU
// touches of a width x height image laid out by `store`, with `components`
// values of `valueBytes` each per pixel: what an array handed to GLU must
// hold. 0 for an empty image; nothing when the count needs more than 64 bits.
std::optional<uint64_t> imageExtent(const PixelStore& store, int64_t width, int64_t height, int components,
                                    int valueBytes);

} // namespace Qz

#endif
