/*
 * Reads depth files into one-channel float buffers. getImageInfo decodes just the fixed-size
 * header itself, while readImage lets ZFile::Reader load the file and then copies the depths row
 * by row. Both end in setMatrices, so the header query and the full read give the same attributes
 * and colour marking.
 */
#include "IOz.h"

#include "ZFileReader.h"

#include <ZolExc/Throw.h>
#include <ZolFB/ColorSpace.h>
#include <ZolUtil/Path.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

namespace ZolFB {

namespace {

// Compared in double: a stored float 1e30 is really about 1.000000015e30, so it passes the >=
// test.
constexpr double farDepth = 1e30;

// The 16 values of a matrix in file order, each as a default stream prints a
// float, separated by single blanks.
std::string matrixText(const float* values)
{
    std::ostringstream text;
    // Default formatting keeps six significant digits: 0.1234567 is written as 0.123457.
    for (int i = 0; i < 16; ++i) text << (i ? " " : "") << values[i];
    return text.str();
}

void setMatrices(FrameBuffer& fb, const float* worldToScreen, const float* worldToCamera)
{
    fb.newAttribute("ZFile/worldToScreen", matrixText(worldToScreen));
    fb.newAttribute("ZFile/worldToCamera", matrixText(worldToCamera));
    fb.setPrimaryColorSpace(ColorSpace::NonColorData());
    fb.setTransferFunction(ColorSpace::Linear());
}

} // namespace

IOz::IOz(bool clearFarDepths) : FrameBufferIO("", "mz"), m_clearFarDepths(clearFarDepths)
{
    addType("z", "Pixar Z-Depth", 0x10004);
    addType("zfile", "Pixar Z-Depth", 0x10004);
}

std::string IOz::about() const { return "Pixar Z (depth) file"; }

void IOz::getImageInfo(const std::string& path, FBInfo& info) const
{
    // The deleter closes the file on the throwing paths too.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(ZolUtil::fopen(path, "rb"), std::fclose);
    if (!file) ZolExc::throwWith<IOException>("ZFile: cannot open ", path);
    unsigned char header[ZFile::Reader::headerBytes];
    const bool whole = std::fread(header, 1, sizeof header, file.get()) == sizeof header;
    uint32_t magic = 0;
    std::memcpy(&magic, header, 4);
    if (!whole || magic != ZFile::Reader::magicNumber) ZolExc::throwWith<IOException>("ZFile: not a z file: ", path);
    uint16_t width, height;
    float worldToScreen[16], worldToCamera[16];
    // Offsets follow the packed header: magic 4 bytes, width and height 2 each, then two 64-byte
    // matrices at 8 and 72, ending at 136.
    std::memcpy(&width, header + 4, 2);
    std::memcpy(&height, header + 6, 2);
    std::memcpy(worldToScreen, header + 8, 64);
    std::memcpy(worldToCamera, header + 72, 64);
    info.width = width;
    info.height = height;
    info.numChannels = 1;
    info.dataType = FrameBuffer::FLOAT;
    info.orientation = FrameBuffer::NATURAL;
    setMatrices(info.proxy, worldToScreen, worldToCamera);
}

void IOz::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    ZFile::Reader reader;
    reader.setInputFile(path);
    if (reader.failed() || !reader.loaded()) ZolExc::throwWith<IOException>("ZFile: error reading: ", path);
    // The buffer is reshaped only after the reader has succeeded, so a failed read leaves its
    // contents alone.
    fb.restructure(reader.width(), reader.height(), 0, 1, FrameBuffer::FLOAT);
    float* depths = reader.depths();
    // Widened before multiplying: 65535 x 65535 does not fit an int.
    const size_t count = size_t(reader.width()) * reader.height();
    if (m_clearFarDepths)
        for (size_t i = 0; i < count; ++i)
            if (double(depths[i]) >= farDepth) depths[i] = 0.0f;
    // The source rows are packed without gaps, but the buffer's rows are found through scanline(),
    // which allows for padding between them.
    for (int row = 0; row < reader.height(); ++row)
        std::memcpy(fb.scanline<float>(row), depths + size_t(row) * reader.width(), size_t(reader.width()) * 4);
    setMatrices(fb, reader.worldToScreen(), reader.worldToCamera());
}

void IOz::writeImage(const FrameBuffer&, const std::string&, const WriteRequest&) const {}

} // namespace ZolFB
