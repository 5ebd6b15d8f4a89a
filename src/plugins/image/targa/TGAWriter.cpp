#include "Targa/IOtarga.h"

#include "Targa/TGAOrientation.h"

#include <FilmScan/CheckedOutputFile.h>
#include <FilmScan/WorkingBuffer.h>
#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ZolFB {

using namespace Targa;

namespace {

// The largest side a header's 16-bit fields hold.
const int maxSide = 65535;

using Bytes = std::vector<unsigned char>;

void putLittle16(unsigned char* p, int value)
{
    p[0] = uint8_t(value & 0xFF);
    p[1] = uint8_t((value >> 8) & 0xFF);
}

// The buffer as 8-bit RGB or RGBA in one plane, in linear Rec. 709 when it
// carries a colour description the file cannot.
void prepare(FilmScan::WorkingBuffer& working)
{
    if (working->numPlanes() > 1) working.replace(mergePlanes(working.get()));
    if (working->hasPrimaries() || working->isYUV() || working->isYRYBY() ||
        (working->dataType() >= FrameBuffer::PACKED_R10_G10_B10_X2 && working->dataType() < FrameBuffer::UNSET))
        working.replace(convertToLinearRGB709(working.get()));
    if (working->dataType() != FrameBuffer::UCHAR) working.replace(copyConvert(working.get(), FrameBuffer::UCHAR));
}

Bytes header(const FrameBuffer& fb, bool rle)
{
    const int channels = fb.numChannels();
    Bytes h(TGAFileHeader::fileSize, 0);
    h[2] = rle ? RLETrueColor : UncompressedTrueColor;
    putLittle16(&h[12], fb.width());
    putLittle16(&h[14], fb.height());
    h[16] = uint8_t(channels * 8);
    h[17] = uint8_t(originBits(fb.orientation()) | (channels == 4 ? 8 : 0));
    return h;
}

// One row's pixels in the file's order: B, G, R[, A].
void toFileOrder(const unsigned char* row, int width, int channels, unsigned char* out)
{
    for (int x = 0; x < width; ++x, row += channels, out += channels)
    {
        out[0] = row[2], out[1] = row[1], out[2] = row[0];
        if (channels == 4) out[3] = row[3];
    }
}

// Appends the packets of `count` equal pixels: run packets of up to 128
// pixels, or a single raw pixel.
void writeRLE(Bytes& out, const unsigned char* pixel, size_t pixelSize, size_t count)
{
    if (count < 2)
    {
        out.push_back(0);
        out.insert(out.end(), pixel, pixel + pixelSize);
        return;
    }
    while (count > 0)
    {
        const size_t n = std::min<size_t>(count, 128);
        out.push_back(uint8_t((n - 1) | 0x80));
        out.insert(out.end(), pixel, pixel + pixelSize);
        count -= n;
    }
}

// A row's packets; none crosses the row's end.
void encodeRow(Bytes& out, const unsigned char* pixels, int width, size_t pixelSize)
{
    size_t runStart = 0;
    for (size_t k = 1; k <= size_t(width); ++k)
    {
        if (k < size_t(width) && std::memcmp(pixels + k * pixelSize, pixels + runStart * pixelSize, pixelSize) == 0)
            continue;
        writeRLE(out, pixels + runStart * pixelSize, pixelSize, k - runStart);
        runStart = k;
    }
}

} // namespace

void IOtarga::writeImage(const FrameBuffer& buffer, const std::string& path, const WriteRequest& request) const
{
    FilmScan::WorkingBuffer working(buffer);
    prepare(working);
    const FrameBuffer& fb = *working;
    const int channels = fb.numChannels();
    if ((channels != 3 && channels != 4) || fb.width() < 1 || fb.height() < 1 || fb.width() > maxSide ||
        fb.height() > maxSide)
        ZolExc::throwWith<IOException>("TARGA: cannot write TARGA file ", path);
    const bool rle = request.codec == "RLE";

    FilmScan::CheckedOutputFile out(path);
    const Bytes head = header(fb, rle);
    bool written = out.write(head.data(), head.size());
    Bytes row(size_t(fb.width()) * channels), packets;
    for (int y = 0; y < fb.height() && written; ++y)
    {
        toFileOrder(fb.scanline<unsigned char>(y), fb.width(), channels, row.data());
        if (!rle)
        {
            written = out.write(row.data(), row.size());
            continue;
        }
        packets.clear();
        encodeRow(packets, row.data(), fb.width(), size_t(channels));
        written = out.write(packets.data(), packets.size());
    }
    if (!written || !out.commit()) ZolExc::throwWith<IOException>("TARGA: cannot write TARGA file ", path);
}

} // namespace ZolFB
