#include <Cineon/IOcin.h>
#include "ZolImg/CineonIff.h"

#include <FilmScan/WorkingBuffer.h>

#include <ZolFB/Operations.h>

#include <cstring>
#include <memory>
#include <vector>

namespace ZolFB {

namespace {

using FloatImage = ZolImg::CineonIff::FloatImage;
using Pixel = ZolMath::Vec4<float>;

// The float pixels of a buffer as an RGBA image: a view when the buffer holds
// exactly RGBA rows without padding, otherwise gathered into `storage` (alpha 1).
FloatImage* floatImage(const FrameBuffer& fb, std::vector<Pixel>& storage)
{
    const int width = fb.width(), height = fb.height(), channels = fb.numChannels();
    if (channels == 4 && fb.scanlineSize() == size_t(width) * sizeof(Pixel))
        return new FloatImage(width, height, const_cast<Pixel*>(fb.pixels<Pixel>()));
    storage.assign(size_t(width) * size_t(height), Pixel(0.0f, 0.0f, 0.0f, 1.0f));
    for (int y = 0; y < height; ++y)
    {
        const float* row = fb.scanline<float>(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels && c < 4; ++c) storage[size_t(y) * width + x][c] = row[x * channels + c];
    }
    return new FloatImage(width, height, storage.data());
}

} // namespace

void IOcin::writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest&) const
{
    FilmScan::WorkingBuffer current(fb);
    if (current->numPlanes() > 1) current.replace(mergePlanes(current.get()));
    if (current->hasPrimaries() || current->isYUV() || current->isYRYBY() ||
        current->dataType() >= FrameBuffer::PACKED_R10_G10_B10_X2)
        current.replace(convertToLinearRGB709(current.get()));
    if (fb.numChannels() != 4)
    {
        FrameBuffer::StringVector names{"R", "G", "B"};
        if (current->hasChannel("A")) names.push_back("A");
        current.replace(channelMap(current.get(), names));
    }
    if (current->dataType() != FrameBuffer::FLOAT) current.replace(copyConvert(current.get(), FrameBuffer::FLOAT));

    // The file's rows run from the top, left to right; the writer takes row 0 as the bottom.
    switch (current->orientation())
    {
    case FrameBuffer::TOPLEFT: flip(current.editable()); break;
    case FrameBuffer::TOPRIGHT:
        flip(current.editable());
        flop(current.editable());
        break;
    case FrameBuffer::BOTTOMRIGHT: flop(current.editable()); break;
    default: break;
    }

    std::vector<Pixel> storage;
    const std::unique_ptr<FloatImage> image(floatImage(*current, storage));
    ZolImg::CineonIff::write(image.get(), path.c_str(), 0, 0, 0, false);
}

} // namespace ZolFB
