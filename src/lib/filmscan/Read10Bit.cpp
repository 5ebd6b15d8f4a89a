/*
 * Unpacks film scan pixels stored as 10-bit samples, three to a 32-bit word, into a frame buffer
 * as 8-bit, 16-bit or packed 10-bit pixels. Each reader first gives the frame buffer its shape,
 * then fills it from `data`, treating `bytes` as the amount of data present. One-word-per-pixel
 * formats go through eachPixel or readPlanes, while four-sample RGBA and 4:2:2 data keep their own
 * word and sample position because pixels there straddle words. readPixelWords picks a reader by
 * storage format. Nothing is kept between calls; the only shared state is the 10 to 16 bit table.
 */
#include "FilmScan/Read10Bit.h"

#include "PixelRows.h"

#include <iostream>

namespace ZolFB {
namespace Read10Bit {

using namespace FilmScan::PixelRows;

namespace {

// Index 0 is bits 31 to 22, index 1 bits 21 to 12 and index 2 bits 11 to 2; the lowest two bits
// are never looked at. The index must stay within 0 to 2, or the shift count turns negative.
inline unsigned sample(uint32_t word, int index) { return (word >> (22 - 10 * index)) & 0x3FF; }

// 10 to 8 bits, rounded: (v + 1) / 4, 1023 giving 255.
inline uint8_t to8(unsigned v) { return v == 1023 ? 255 : uint8_t((v + 1) >> 2); }

// 10 to 16 bits: v * 65535 / 1023 rounded down, from a table.
struct Table16
{
    uint16_t value[1024];
    Table16()
    {
        // The product peaks at 1023 * 65535 = 67042305, which fits 32 bits. As examples, 512 gives
        // 32799 and 1023 gives exactly 65535.
        for (unsigned v = 0; v < 1024; ++v) value[v] = uint16_t(v * 65535u / 1023u);
    }
};
const Table16 table16;

// The table has 1024 entries and no range check here, so `v` must come from sample(), whose mask
// keeps it at 1023 or less.
inline uint16_t to16(unsigned v) { return table16.value[v]; }

// One word per pixel: calls store(outRow, x, red, green, blue) for every
// pixel of every row within the budget.
template <typename Out, typename Store>
void eachPixel(const unsigned char* data, FrameBuffer& fb, int width, int height, size_t bytes, bool swap,
               Store store)
{
    const size_t rowBytes = size_t(width) * 4;
    // Must come before the loop, which stores only the first `rows` rows and leaves the others as
    // they are.
    clearIfShort(fb, bytes, rowBytes * size_t(height));
    const int rows = completeRows(bytes, rowBytes, height);
    for (int y = 0; y < rows; ++y)
    {
        const unsigned char* in = data + size_t(y) * rowBytes;
        Out* out = fb.scanline<Out>(y);
        // The flag is tested once a row rather than once a pixel, and each inner loop hands
        // loadWord a constant.
        if (swap)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t w = loadWord(in + size_t(x) * 4, true);
                store(out, x, sample(w, 0), sample(w, 1), sample(w, 2));
            }
        else
            for (int x = 0; x < width; ++x)
            {
                const uint32_t w = loadWord(in + size_t(x) * 4, false);
                store(out, x, sample(w, 0), sample(w, 1), sample(w, 2));
            }
    }
}

void interleaved(FrameBuffer& fb, int width, int height, int channels, FrameBuffer::DataType type)
{
    fb.restructure(width, height, 0, channels, type, nullptr, nullptr, FrameBuffer::TOPLEFT, true, 0, 0, nullptr,
                   false);
}

// `convert` is a lambda rather than a function: the compiler inlines a lambda
// into the loop, and through a captured function pointer it does not.
template <typename Out, typename Convert>
void readPlanes(const unsigned char* data, FrameBuffer& fb, int width, int height, size_t bytes, bool swap,
                FrameBuffer::DataType type, Convert convert)
{
    // The 4 is the number of input bytes a pixel takes: one word with red, green and blue.
    splitToPlanes<Out, 4>(data, fb, width, height, bytes, type, [=](const unsigned char* in, Out& r, Out& g, Out& b) {
        const uint32_t w = loadWord(in, swap);
        r = convert(sample(w, 0));
        g = convert(sample(w, 1));
        b = convert(sample(w, 2));
    });
}

// Division rounded up: ceilDiv(20, 3) is 22 / 3 = 7.
size_t ceilDiv(size_t a, size_t b) { return (a + b - 1) / b; }

void reportNonstandardLayout(const std::string& file, const char* how)
{
    std::cout << "INFO: " << how << std::endl;
    std::cout << "INFO: " << file << " is not following the DPX spec" << std::endl;
}

// Packed RGBA: four samples per pixel, three to a word, in the layout the byte
// count implies; `alpha` fills the fourth channel of one-word-per-pixel data.
template <typename Out, typename Convert>
void readRGBA(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
              size_t bytes, bool rgba, bool swap, FrameBuffer::DataType type, Out alpha, Convert convert)
{
    interleaved(fb, width, height, 4, type);
    // An empty image still gets its four-channel shape before the return.
    if (width == 0 || height == 0) return;
    if (!rgba)
    {
        eachPixel<Out>(data, fb, width, height, bytes, swap, [&](Out* out, int x, unsigned r, unsigned g, unsigned b) {
            out[4 * x] = convert(r);
            out[4 * x + 1] = convert(g);
            out[4 * x + 2] = convert(b);
            out[4 * x + 3] = alpha;
        });
        return;
    }
    // The layouts differ only when a row's samples do not fill whole words. A width of 5 gives 20
    // samples: Standard spends 7 words on them, Truncated 6, and RunOn starts the next row inside
    // the word where this one ended.
    const RGBALayout layout = rgbaLayout(width, height, bytes);
    clearIfShort(fb, bytes, rgbaLayoutBytes(layout, width, height));
    const size_t perRow = size_t(width) * 4;
    const size_t remainder = perRow % 3;
    if (layout == RGBALayout::Truncated) reportNonstandardLayout(file, "Reading as a truncated scanline file");
    if (layout == RGBALayout::RunOn) reportNonstandardLayout(file, "Read as a run-on scanline file");
    // For a width of 5 the truncated row converts 20 - 2 = 18 samples, so the last pixel lacks its
    // blue and alpha.
    const size_t converted = layout == RGBALayout::Truncated ? perRow - remainder : perRow;
    for (int y = 0; y < height; ++y)
    {
        // Position of the row's first sample: word and sample within the word.
        size_t word = 0;
        int k = 0;
        switch (layout)
        {
        case RGBALayout::Standard: word = size_t(y) * ceilDiv(perRow, 3); break;
        case RGBALayout::Truncated: word = size_t(y) * (perRow / 3); break;
        case RGBALayout::RunOn:
            // The multiplication has to come before the division, or the fractions of a word would
            // be lost. With 20 samples a row, row 1 starts at word 6, sample 2, and row 2 at word
            // 13, sample 1.
            word = size_t(y) * perRow / 3;
            k = int(size_t(y) * perRow % 3);
            break;
        }
        // Later rows start further on in the data, so once a row's first word is out of reach
        // there is nothing left to read.
        if (!wordWithin(bytes, word)) return;
        Out* out = fb.scanline<Out>(y);
        uint32_t w = loadWord(data + word * 4, swap);
        for (size_t c = 0; c < converted; ++c)
        {
            // The next word is loaded only when another sample is needed, so a row that ends
            // exactly at a word's end does not touch the word after it. In a run-on row `k` may
            // start at 1 or 2, making the first word a short one.
            if (k == 3)
            {
                k = 0;
                ++word;
                if (!wordWithin(bytes, word)) break;
                w = loadWord(data + word * 4, swap);
            }
            out[c] = convert(sample(w, k++));
        }
        // The truncated layout has no word for the row's last samples.
        std::fill(out + converted, out + perRow, Out(0));
    }
}

} // namespace

// Infers the layout from the byte count alone. For 5 by 3 pixels, 72 bytes (6 words a row) mean
// Truncated and 80 bytes (60 samples in 20 words) mean RunOn; counts that match neither, such as
// 84, are read as Standard. The Truncated test divides `bytes` by 4 and so tolerates up to three
// stray bytes, while RunOn must match exactly.
RGBALayout rgbaLayout(int width, int height, size_t bytes)
{
    const size_t samples = size_t(width) * 4;
    const size_t words = samples / 3;
    if (samples % 3 == 0) return RGBALayout::Standard;
    if (words * size_t(height) == bytes / 4) return RGBALayout::Truncated;
    if (4 * ceilDiv(samples * size_t(height), 3) == bytes) return RGBALayout::RunOn;
    return RGBALayout::Standard;
}

// The byte count that goes with each layout: 72, 80 and 84 for Truncated, RunOn and Standard at 5
// by 3 pixels. RunOn rounds up to a whole word once for the image, Standard once for each row. It
// has to agree with the arithmetic in rgbaLayout and with the row starts in readRGBA.
size_t rgbaLayoutBytes(RGBALayout layout, int width, int height)
{
    const size_t samples = size_t(width) * 4;
    switch (layout)
    {
    case RGBALayout::Truncated: return samples / 3 * 4 * size_t(height);
    case RGBALayout::RunOn: return 4 * ceilDiv(samples * size_t(height), 3);
    case RGBALayout::Standard: break;
    }
    return ceilDiv(samples, 3) * 4 * size_t(height);
}

void readRGB8(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height, size_t bytes,
              bool swap)
{
    interleaved(fb, width, height, 3, FrameBuffer::UCHAR);
    eachPixel<uint8_t>(data, fb, width, height, bytes, swap, [](uint8_t* out, int x, unsigned r, unsigned g, unsigned b) {
        out[3 * x] = to8(r);
        out[3 * x + 1] = to8(g);
        out[3 * x + 2] = to8(b);
    });
}

void readRGB16(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
               size_t bytes, bool swap)
{
    interleaved(fb, width, height, 3, FrameBuffer::USHORT);
    eachPixel<uint16_t>(data, fb, width, height, bytes, swap,
                        [](uint16_t* out, int x, unsigned r, unsigned g, unsigned b) {
                            out[3 * x] = to16(r);
                            out[3 * x + 1] = to16(g);
                            out[3 * x + 2] = to16(b);
                        });
}

void readRGBA8(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
               size_t bytes, bool rgba, bool swap)
{
    // The 255 is used only when `rgba` is false, that is, when the words carry no fourth sample.
    readRGBA<uint8_t>(file, data, fb, width, height, bytes, rgba, swap, FrameBuffer::UCHAR, uint8_t(255), to8);
}

void readRGBA16(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
                size_t bytes, bool rgba, bool swap)
{
    readRGBA<uint16_t>(file, data, fb, width, height, bytes, rgba, swap, FrameBuffer::USHORT, uint16_t(65535),
                       to16);
}

void readRGB8_PLANAR(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                     size_t bytes, bool swap)
{
    readPlanes<uint8_t>(data, fb, width, height, bytes, swap, FrameBuffer::UCHAR, [](unsigned v) { return to8(v); });
}

void readRGB16_PLANAR(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                      size_t bytes, bool swap)
{
    readPlanes<uint16_t>(data, fb, width, height, bytes, swap, FrameBuffer::USHORT,
                         [](unsigned v) { return to16(v); });
}

void readRGB10_A2(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                  size_t bytes, bool swap, bool share, unsigned char* block)
{
    // With `share` the frame buffer is handed `data` itself and nothing is copied below, so those
    // bytes must be writable if `swap` is set too.
    unsigned char* shared = share ? const_cast<unsigned char*>(data) : nullptr;
    fb.restructure(width, height, 0, 1, FrameBuffer::PACKED_R10_G10_B10_X2, shared, nullptr, FrameBuffer::TOPLEFT,
                   true, 0, 0, share ? block : nullptr, false);
    if (!share && fb.planeSize() > 0)
    {
        clearIfShort(fb, bytes, fb.planeSize());
        // Bounded by both sizes: surplus input is ignored, and short input leaves the end of the
        // plane to the clearing above.
        std::memcpy(fb.pixels(), data, std::min(bytes, fb.planeSize()));
    }
    // Runs after the copy because it swaps the words in place, in the frame buffer's pixels.
    if (swap)
    {
        uint32_t* words = fb.pixels<uint32_t>();
        const size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i) words[i] = __builtin_bswap32(words[i]);
    }
}

void readA2_BGR10(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                  size_t bytes, bool swap)
{
    fb.restructure(width, height, 0, 1, FrameBuffer::PACKED_X2_B10_G10_R10, nullptr, nullptr, FrameBuffer::TOPLEFT,
                   true, 0, 0, nullptr, false);
    eachPixel<uint32_t>(data, fb, width, height, bytes, swap,
                        [](uint32_t* out, int x, unsigned r, unsigned g, unsigned b) {
                            // Red ends up in the lowest ten bits, blue in bits 20 to 29, and the
                            // top two bits stay 0. Samples 1, 2 and 3 give 1 + 2048 + 3145728 =
                            // 3147777.
                            out[x] = r | (g << 10) | (b << 20);
                        });
}

// Splits a stream of Cb, Y, Cr, Y samples into three planes. Each row starts on a fresh word, yet
// the place in the four-sample cycle carries over. A row of width 5 that starts at Cb takes 10
// samples in 4 words and ends with phase 2, so the next row opens with Cr. Rows must therefore be
// read in order.
void readYCrYCb8_422_PLANAR(const std::string&, const unsigned char* data, FrameBuffer& fb, int width,
                            int height, size_t bytes, bool swap)
{
    fb.restructurePlanar(width, height, FrameBuffer::Samplings{1, 2, 2}, FrameBuffer::Samplings{1, 1, 1},
                         FrameBuffer::StringVector{"Y", "U", "V"}, FrameBuffer::UCHAR, FrameBuffer::TOPLEFT, 1);
    if (width == 0 || height == 0) return;
    FrameBuffer* uPlane = fb.nextPlane();
    FrameBuffer* vPlane = uPlane->nextPlane();
    const int chromaWidth = uPlane->width();
    // A row takes at most two samples a pixel, one more for the carried phase,
    // and a partly used last word.
    clearIfShort(fb, bytes, (ceilDiv(size_t(width) * 2 + 1, 3) + 1) * 4 * size_t(height));
    size_t word = 0;
    int phase = 0; // 0 Cb, 1 Y, 2 Cr, 3 Y; carried from row to row
    for (int y = 0; y < height; ++y)
    {
        if (!wordWithin(bytes, word)) return;
        uint8_t* outY = fb.scanline<uint8_t>(y);
        uint8_t* outU = uPlane->scanline<uint8_t>(y);
        uint8_t* outV = vPlane->scanline<uint8_t>(y);
        int countY = 0, countU = 0, countV = 0;
        uint32_t w = loadWord(data + word * 4, swap);
        int k = 0;
        // Only Y samples count towards the end of a row, so a row always stops just after one.
        while (countY < width)
        {
            if (k == 3)
            {
                k = 0;
                ++word;
                if (!wordWithin(bytes, word)) return;
                w = loadWord(data + word * 4, swap);
            }
            // The low two bits are dropped without rounding, unlike to8: 3 becomes 0 here but 1
            // there.
            const uint8_t value = uint8_t(sample(w, k++) >> 2);
            switch (phase)
            {
            case 0:
                // Chroma beyond the plane's width is read and dropped, which keeps the phase right
                // without writing past the row.
                if (countU < chromaWidth) outU[countU++] = value;
                break;
            case 2:
                if (countV < chromaWidth) outV[countV++] = value;
                break;
            default: outY[countY++] = value; break;
            }
            phase = (phase + 1) & 3;
        }
        ++word; // the rest of a partly used word is skipped
    }
}

// RGB8 and every format without a case of its own end in the default. The RGBA formats pass false
// for `rgba`, so they read one word per pixel and get full alpha. `share` and `block` matter only
// to RGB10_A2; the other readers convert into the frame buffer.
void readPixelWords(StorageFormat format, const std::string& file, const unsigned char* data, FrameBuffer& fb,
                    int width, int height, size_t bytes, bool swap, bool share, unsigned char* block)
{
    switch (format)
    {
    case RGB16: readRGB16(file, data, fb, width, height, bytes, swap); break;
    case RGBA8: readRGBA8(file, data, fb, width, height, bytes, false, swap); break;
    case RGBA16: readRGBA16(file, data, fb, width, height, bytes, false, swap); break;
    case RGB10_A2: readRGB10_A2(file, data, fb, width, height, bytes, swap, share, block); break;
    case A2_BGR10: readA2_BGR10(file, data, fb, width, height, bytes, swap); break;
    case RGB8_PLANAR: readRGB8_PLANAR(file, data, fb, width, height, bytes, swap); break;
    case RGB16_PLANAR: readRGB16_PLANAR(file, data, fb, width, height, bytes, swap); break;
    default: readRGB8(file, data, fb, width, height, bytes, swap); break;
    }
}

void planarConfig(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type)
{
    rgbPlanes(fb, width, height, type);
}

} // namespace Read10Bit
} // namespace ZolFB
