#include "TiffPixels.h"

#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>

#include <algorithm>
#include <cstring>

namespace ZolFB {
namespace Tiff {

namespace {

// A tile may be larger than the image, but not beyond this or the image's own
// size: larger tiles come from damaged or hostile headers.
const uint64_t plainTileBytes = uint64_t(64) << 20;
// No tile side beyond the largest image side the reader takes.
const uint32_t maxTileSide = FilmScan::maxFilmScanDimension;

// The bytes a file row of `pixels` pixels holds: what the target takes from
// each row that libtiff hands out.
uint64_t rowBytesOf(uint64_t pixels, const TiffImage& image)
{
    const uint64_t samples = image.separate() ? 1 : image.samples;
    return (pixels * samples * image.bits + 7) / 8;
}

// Contiguous 16-bit samples of S channels dealt out to a plane each, in one pass.
template <int S>
void deal(const unsigned char* fileRow, int columns, unsigned char* const* planeRows)
{
    for (int i = 0; i < columns; ++i)
        for (int c = 0; c < S; ++c) std::memcpy(planeRows[c] + size_t(i) * 2, fileRow + (size_t(i) * S + size_t(c)) * 2, 2);
}

} // namespace

PixelTarget::PixelTarget(FrameBuffer& fb, Layout layout, const SampleConverter& converter, int samplesPerPixel,
                         bool flipped)
    : m_layout(layout), m_converter(converter), m_samples(samplesPerPixel), m_flipped(flipped)
{
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) m_planes.push_back(plane);
}

unsigned char* PixelTarget::rowStart(FrameBuffer& plane, int y) const
{
    return plane.scanline<unsigned char>(m_flipped ? plane.height() - 1 - y : y);
}

void PixelTarget::put(const unsigned char* fileRow, int x, int columns, int y, int sample)
{
    const size_t bytes = m_converter.bufferSampleBytes();
    switch (m_layout)
    {
    case Layout::Interleaved:
        m_converter.convert(fileRow, 0, 1, size_t(columns) * m_samples, rowStart(*m_planes[0], y) + size_t(x) * m_samples * bytes, 1);
        return;
    case Layout::Dealt:
    {
        unsigned char* planeRows[4];
        for (int c = 0; c < m_samples; ++c) planeRows[c] = rowStart(*m_planes[size_t(c)], y) + size_t(x) * bytes;
        switch (m_samples)
        {
        case 2: deal<2>(fileRow, columns, planeRows); return;
        case 3: deal<3>(fileRow, columns, planeRows); return;
        default: deal<4>(fileRow, columns, planeRows); return;
        }
    }
    case Layout::Separate:
        m_converter.convert(fileRow, 0, 1, size_t(columns), rowStart(*m_planes[size_t(sample)], y) + size_t(x) * bytes, 1);
        return;
    }
}

unsigned char* PixelTarget::directRow(int y, int sample, size_t fileRowBytes)
{
    if (!m_converter.copies() || m_layout == Layout::Dealt) return nullptr;
    FrameBuffer& plane = *m_planes[m_layout == Layout::Separate ? size_t(sample) : 0];
    if (size_t(plane.width()) * plane.bytesPerPixel() != fileRowBytes) return nullptr;
    return rowStart(plane, y);
}

void PixelTarget::clear(int sample, int x0, int x1, int y0, int y1)
{
    for (size_t p = 0; p < m_planes.size(); ++p)
    {
        if (m_layout == Layout::Separate && p != size_t(sample)) continue;
        FrameBuffer& plane = *m_planes[p];
        const size_t pixel = plane.bytesPerPixel();
        for (int y = y0; y < y1; ++y)
            std::memset(rowStart(plane, y) + size_t(x0) * pixel, 0, size_t(x1 - x0) * pixel);
    }
}

bool readStrips(TIFF* tif, const TiffImage& image, int planes, PixelTarget& target)
{
    const int width = int(image.width), height = int(image.height);
    const size_t lineBytes = size_t(TIFFScanlineSize64(tif));
    // libtiff fills lineBytes; a damaged file may make that less than a row.
    const size_t scratchBytes = std::max<size_t>(lineBytes, rowBytesOf(image.width, image));
    std::vector<unsigned char> line;
    for (int s = 0; s < planes; ++s)
        for (int y = 0; y < height; ++y)
        {
            unsigned char* direct = target.directRow(y, s, lineBytes);
            if (!direct && line.empty()) line.resize(scratchBytes);
            if (TIFFReadScanline(tif, direct ? direct : line.data(), uint32_t(y), uint16_t(s)) < 0)
            {
                target.clear(s, 0, width, y, height);
                for (int later = s + 1; later < planes; ++later) target.clear(later, 0, width, 0, height);
                return false;
            }
            if (!direct) target.put(line.data(), 0, width, y, s);
        }
    return true;
}

bool readTiles(TIFF* tif, const TiffImage& image, int planes, PixelTarget& target, const std::string& path)
{
    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    const uint64_t tileBytes = TIFFTileSize64(tif), rowBytes = TIFFTileRowSize64(tif);
    const uint64_t imageBytes = rowBytesOf(image.width, image) * image.height;
    if (tileWidth == 0 || tileHeight == 0 || tileWidth > maxTileSide || tileHeight > maxTileSide ||
        rowBytes < rowBytesOf(tileWidth, image) || rowBytes > tileBytes / tileHeight ||
        tileBytes > std::max(plainTileBytes, imageBytes))
        ZolExc::throwWith<UnsupportedException>("TIFF: Unsupported tile size (", tileWidth, " x ", tileHeight,
                                                ") trying to read ", path);
    const int width = int(image.width), height = int(image.height);
    const int tw = int(std::min<uint32_t>(tileWidth, image.width)), th = int(std::min<uint32_t>(tileHeight, image.height));
    std::vector<unsigned char> tile(tileBytes);
    for (int s = 0; s < planes; ++s)
        for (int y = 0; y < height; y += int(tileHeight))
            for (int x = 0; x < width; x += int(tileWidth))
            {
                const int bandEnd = std::min(height, y + th);
                if (TIFFReadTile(tif, tile.data(), uint32_t(x), uint32_t(y), 0, uint16_t(s)) < 0)
                {
                    target.clear(s, x, width, y, bandEnd);
                    target.clear(s, 0, width, bandEnd, height);
                    for (int later = s + 1; later < planes; ++later) target.clear(later, 0, width, 0, height);
                    return false;
                }
                const int columns = std::min(tw, width - x);
                for (int r = 0; r < bandEnd - y; ++r) target.put(tile.data() + size_t(r) * rowBytes, x, columns, y + r, s);
            }
    return true;
}

bool readRGBA(TIFF* tif, const TiffImage& image, FrameBuffer& fb)
{
    // Parts libtiff cannot decode stay black.
    std::memset(fb.pixels(), 0, fb.planeSize());
    // The raster's 32-bit words hold R, G, B, A from the lowest byte up: the
    // buffer's byte order on a little-endian machine.
    return TIFFReadRGBAImage(tif, image.width, image.height, fb.pixels<uint32_t>(), 0) != 0;
}

} // namespace Tiff
} // namespace ZolFB
