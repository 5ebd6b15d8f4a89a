/*
 * Loads a depth file front to back. setInputFile opens a stream of its own and hands it to
 * setInputStream, which runs readHeader and then readDepthArray; the order matters because the
 * header supplies the size and the byte-order flag that the depths need. A false from either step
 * sets the failed flag and is never thrown.
 */
#include "ZFileReader.h"

#include <FilmScan/ImageSize.h>

#include <cstring>

namespace ZFile {

namespace {

uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }
uint16_t swap16(uint16_t v) { return __builtin_bswap16(v); }

// The bytes are reversed as an integer, since a reversed pattern held as a float could be a NaN
// whose bits change on loading.
void swapFloats(float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        bits = swap32(bits);
        std::memcpy(&values[i], &bits, 4);
    }
}

// The bytes left in `stream` from its current position, or -1 when it cannot tell.
std::streamoff bytesLeft(std::istream& stream)
{
    // The position is restored after measuring, so the depths are read from just behind the
    // header.
    const std::streampos here = stream.tellg();
    if (here < 0 || !stream.seekg(0, std::ios::end)) return -1;
    const std::streampos end = stream.tellg();
    stream.seekg(here);
    return end < here ? -1 : std::streamoff(end - here);
}

} // namespace

Reader::Reader() = default;

Reader::~Reader() { closeFile(); }

int Reader::setInputFile(const std::string& path)
{
    auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
    if (!file->is_open())
    {
        m_failed = true;
        return 0;
    }
    // The old stream is dropped only once the new file is open; a failed open leaves it in place.
    closeFile();
    m_stream = file.release();
    m_ownsStream = true;
    return setInputStream(m_stream, path);
}

int Reader::setInputStream(std::istream* stream, const std::string& name)
{
    m_name = name;
    m_stream = stream;
    if (!readHeader() || !readDepthArray())
    {
        m_failed = true;
        return 0;
    }
    m_notLoaded = false;
    return 1;
}

bool Reader::readHeader()
{
    unsigned char header[headerBytes];
    if (!m_stream->read(reinterpret_cast<char*>(header), headerBytes)) return false;
    std::memcpy(&m_magic, header, 4);
    std::memcpy(&m_width, header + 4, 2);
    std::memcpy(&m_height, header + 6, 2);
    std::memcpy(m_worldToScreen, header + 8, 64);
    std::memcpy(m_worldToCamera, header + 72, 64);
    // A reversed magic number means the other byte order: a width of 640 (0x0280) first reads as
    // 32770 (0x8002) and is swapped back.
    if (m_magic == swap32(magicNumber))
    {
        m_swapped = true;
        m_magic = magicNumber;
        m_width = swap16(m_width);
        m_height = swap16(m_height);
        swapFloats(m_worldToScreen, 16);
        swapFloats(m_worldToCamera, 16);
    }
    return m_magic == magicNumber;
}

bool Reader::readDepthArray()
{
    // The header's size is checked against what the file holds before the
    // array is made, so a short or hostile file asks for nothing it lacks.
    if (!ZolFB::FilmScan::plausibleImageSize(m_width, m_height)) return false;
    const size_t count = size_t(m_width) * m_height;
    const std::streamoff left = bytesLeft(*m_stream);
    // 640 x 480 needs 1228800 bytes; surplus bytes are ignored, and an unknown length (-1) leaves
    // the verdict to the read below.
    if (left >= 0 && uint64_t(left) < count * 4) return false;
    m_depths.reset(new float[count]);
    if (!m_stream->read(reinterpret_cast<char*>(m_depths.get()), std::streamsize(count * 4))) return false;
    if (m_swapped) swapFloats(m_depths.get(), count);
    return true;
}

// Clearing both members lets the destructor run after an explicit close without deleting twice.
void Reader::closeFile()
{
    if (m_ownsStream) delete m_stream;
    m_stream = nullptr;
    m_ownsStream = false;
}

} // namespace ZFile
