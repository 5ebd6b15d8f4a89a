#include "PngFile.h"

#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>
#include <ZolUtil/Path.h>

#include <cstring>
#include <vector>

namespace ZolFB {
namespace PNG {

namespace {

// True when every chunk up to the end chunk lies within the file. libpng
// allocates what a chunk's length claims before it finds the data missing,
// so a damaged length would ask for gigabytes.
bool chunksFitFile(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return true; // not seekable: the library's reads will tell
    const long size = std::ftell(file);
    bool fit = true;
    for (long offset = 8; fit && offset < size;)
    {
        unsigned char header[8];
        if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(header, 1, 8, file) != 8)
        {
            fit = false;
            break;
        }
        const uint32_t length = uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3];
        fit = length <= uint32_t(PNG_UINT_31_MAX) && long(length) <= size - offset - 12;
        if (std::memcmp(header + 4, "IEND", 4) == 0) break;
        offset += 12 + long(length);
    }
    std::rewind(file);
    return fit;
}

} // namespace

ReadFile::ReadFile(const std::string& path) : m_path(path)
{
    m_calls.file = ZolUtil::fopen(path, "rb");
    if (!m_calls.file) ZolExc::throwWith<IOException>("PNG: cannot open ", path);
    if (!createReadStruct(m_calls)) ZolExc::throwWith<IOException>("PNG: error creating read struct ", path);
    if (!createReadInfo(m_calls)) ZolExc::throwWith<IOException>("PNG: error creating info struct ", path);
    // libpng accepts sides of a million pixels; refuse what no real image needs
    // before anything is allocated for it.
    if (!chunksFitFile(m_calls.file) || !readHeader(m_calls) || !FilmScan::plausibleImageSize(m_calls.width, m_calls.height) ||
        !setReadTransforms(m_calls))
        fail();
    const size_t sampleBytes = dataType() == FrameBuffer::USHORT ? 2 : 1;
    if (m_calls.rowBytes != size_t(m_calls.width) * size_t(m_calls.channels) * sampleBytes) fail();
}

ReadFile::Owner::~Owner()
{
    destroyRead(calls);
    if (calls.file) std::fclose(calls.file);
}

void ReadFile::fail() const { ZolExc::throwWith<IOException>("PNG: error reading ", m_path); }

FrameBuffer::DataType ReadFile::dataType() const
{
    return m_calls.bitDepth == 16 ? FrameBuffer::USHORT : FrameBuffer::UCHAR;
}

float ReadFile::pixelAspect() const
{
    const png_uint_32 x = png_get_x_pixels_per_meter(m_calls.png, m_calls.info);
    const png_uint_32 y = png_get_y_pixels_per_meter(m_calls.png, m_calls.info);
    return x >= 1 && y >= 1 ? float(double(y) / double(x)) : 1.0f;
}

void ReadFile::readInto(FrameBuffer& fb)
{
    fb.restructure(int(m_calls.width), int(m_calls.height), 0, m_calls.channels, dataType(), nullptr, nullptr,
                   FrameBuffer::TOPLEFT, true);
    std::vector<png_bytep> rows(m_calls.height);
    for (png_uint_32 i = 0; i < m_calls.height; ++i) rows[i] = fb.scanline<png_byte>(int(i));
    if (!readRows(m_calls, rows.data())) fail();
}

} // namespace PNG
} // namespace ZolFB
