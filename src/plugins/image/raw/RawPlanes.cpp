/*
 * Splits LibRaw's interleaved developed image into three separate 16-bit planes. The layout is
 * queried and checked first, then the buffer is shaped, the samples are fetched into a temporary
 * array and dealt out. The image must already be developed when copyPlanes is called.
 */
#include "RawPlanes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZolFB {

namespace {

struct MemImageFormat
{
    int width = 0;
    int height = 0;
    int colors = 0;
    int bits = 0;
};

// LibRaw's interleaved samples, 8-bit ones widened to the full 16-bit range.
std::vector<uint16_t> interleavedSamples(RawProcessor& raw, const MemImageFormat& f, size_t pixels)
{
    const size_t samples = pixels * size_t(f.colors);
    std::vector<uint16_t> wide(samples);
    // Stays empty for 16-bit images, which LibRaw writes straight into wide; the widening loop
    // then runs zero times.
    std::vector<uint8_t> narrow(f.bits == 8 ? samples : 0);
    void* target = f.bits == 8 ? static_cast<void*>(narrow.data()) : static_cast<void*>(wide.data());
    // Rows are packed without padding, as the flat indexing in copyPlanes expects: 100 pixels of 3
    // colours at 16 bits take 600 bytes.
    const int stride = int(size_t(f.width) * size_t(f.colors) * size_t(f.bits / 8));
    const int status = raw.libRaw().copy_mem_image(target, stride, 0);
    if (status != LIBRAW_SUCCESS) raw.fail(libraw_strerror(status));
    // Multiplying by 257 repeats the byte in both halves, so 0 stays 0, 128 becomes 32896 and 255
    // becomes 65535.
    for (size_t i = 0; i < narrow.size(); ++i) wide[i] = uint16_t(narrow[i] * 257);
    return wide;
}

} // namespace

void copyPlanes(RawProcessor& raw, FrameBuffer& fb)
{
    MemImageFormat f;
    raw.libRaw().get_mem_image_format(&f.width, &f.height, &f.colors, &f.bits);
    if ((f.colors != 1 && f.colors != 3) || (f.bits != 8 && f.bits != 16))
        raw.fail(std::to_string(f.colors) + " colours of " + std::to_string(f.bits) + " bits are not supported");

    fb.restructurePlanar(f.width, f.height, {1, 1, 1}, {1, 1, 1}, {"R", "G", "B"}, FrameBuffer::USHORT,
                         FrameBuffer::NATURAL, 1);
    const size_t pixels = size_t(f.width) * size_t(f.height);
    if (pixels == 0) return;
    const std::vector<uint16_t> image = interleavedSamples(raw, f, pixels);

    uint16_t* planes[3] = {fb.pixels<uint16_t>(), fb.nextPlane()->pixels<uint16_t>(),
                           fb.nextPlane()->nextPlane()->pixels<uint16_t>()};
    const size_t step = size_t(f.colors);
    // With one colour both offsets are 0 and the step is 1, so all planes take the same sample.
    // With three, pixel 2 reads samples 6, 7 and 8.
    const size_t green = f.colors == 3 ? 1 : 0;
    const size_t blue = f.colors == 3 ? 2 : 0;
    for (size_t i = 0; i < pixels; ++i)
    {
        planes[0][i] = image[i * step];
        planes[1][i] = image[i * step + green];
        planes[2][i] = image[i * step + blue];
    }
}

} // namespace ZolFB
