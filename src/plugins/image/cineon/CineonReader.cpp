/*
 * Reads Cineon files through a FileStream that presents the whole file as one block of memory.
 * getImageInfo() loads and checks the header to describe the image, while readImage() also checks
 * the amount of pixel data and has Read10Bit unpack it in the chosen storage format. Both end by
 * passing the swapped header sections to readAttrs(). The checks run before pixels are touched, so
 * a damaged header raises an IOException first.
 */
#include <Cineon/IOcin.h>

#include <FilmScan/ImageSize.h>
#include <FilmScan/Read10Bit.h>

#include <ZolExc/Throw.h>
#include <ZolUtil/FileStream.h>

#include <algorithm>
#include <cstring>

namespace ZolFB {

namespace {

// Copies the header from the start of the file (a short file leaves the rest
// zero) into the machine's byte order; false when the magic number is wrong.
bool loadHeader(const void* data, size_t size, Cineon::Header& header)
{
    // Zeroing first means an empty or very short file has magic number 0 and is refused, instead
    // of being judged on leftover memory.
    std::memset(&header, 0, sizeof header);
    std::memcpy(&header, data, std::min(size, sizeof header));
    header.swap();
    return header.file.magic == Cineon::magicNumber;
}

void checkImage(const Cineon::Header& header, size_t size, const std::string& path)
{
    // loadHeader() accepts a short file once the magic number is there, so the full 2048 bytes are
    // required here before the size fields are believed.
    if (size < sizeof header) ZolExc::throwWith<IOException>("CIN: file truncated: ", path);
    const uint32_t width = header.image.channel[0].pixelsPerLine;
    const uint32_t height = header.image.channel[0].linesPerImage;
    if (FilmScan::plausibleImageSize(width, height)) return;
    ZolExc::throwWith<IOException>("CIN: bad image size ", width, " x ", height, ": ", path);
}

// The pixel data (three 10-bit samples per pixel) must be there in fair part
// before the buffer is made.
void checkDataSize(const Cineon::Header& header, size_t bytes, const std::string& path)
{
    const uint32_t width = header.image.channel[0].pixelsPerLine;
    const uint32_t height = header.image.channel[0].linesPerImage;
    if (FilmScan::plausibleDataSize(FilmScan::leastPixelDataBytes(width, height, 3, 10), bytes)) return;
    ZolExc::throwWith<IOException>("CIN: bad image size ", width, " x ", height, " for ", bytes,
                                   " bytes of pixel data: ", path);
}

// Codes 4 to 7 (rotated) count as 0 to 3; codes above 7 give 1.
FrameBuffer::Orientation frameBufferOrientation(int code)
{
    if (code > 7) return FrameBuffer::TOPLEFT;
    // The low two bits select the corner, so the rotation is lost: code 6 gives 6 & 3 = 2, top
    // right.
    switch (code & 3)
    {
    case 0: return FrameBuffer::TOPLEFT;
    case 1: return FrameBuffer::NATURAL;
    case 2: return FrameBuffer::TOPRIGHT;
    default: return FrameBuffer::BOTTOMRIGHT;
    }
}

ZolUtil::FileStream::Type streamType(StreamingFrameBufferIO::IOType method)
{
    // Stream types are numbered one lower than I/O methods. Methods 0 and 1 both give type 0, and
    // method 3 gives 2.
    return ZolUtil::FileStream::Type(method == 0 ? 0 : int(method) - 1);
}

} // namespace

void IOcin::getImageInfo(const std::string& path, FBInfo& info) const
{
    Cineon::Header header;
    bool cineon;
    size_t size;
    // If the unbuffered attempt throws for whatever reason, the file is opened again with
    // buffering. The header and size are copied out inside each block because the stream's memory
    // ends with it.
    try
    {
        ZolUtil::FileStream stream(path, ZolUtil::FileStream::Unbuffered, ioSize(), ioMaxAsync(), true);
        cineon = loadHeader(stream.data(), stream.size(), header);
        size = stream.size();
    }
    catch (...)
    {
        ZolUtil::FileStream stream(path, ZolUtil::FileStream::Buffered, ioSize(), ioMaxAsync(), true);
        cineon = loadHeader(stream.data(), stream.size(), header);
        size = stream.size();
    }
    // Tested outside the try block, so a wrong magic number does not trigger a second open.
    if (!cineon) ZolExc::throwWith<IOException>("CIN: cannot open ", path);
    checkImage(header, size, path);

    info.width = int(header.image.channel[0].pixelsPerLine);
    info.height = int(header.image.channel[0].linesPerImage);
    switch (m_storageFormat)
    {
    case RGB10_A2:
        // Packed formats hold all components of a pixel in one 32-bit value and so count as one
        // channel.
        info.numChannels = 1;
        info.dataType = FrameBuffer::PACKED_R10_G10_B10_X2;
        break;
    case A2_BGR10:
        info.numChannels = 1;
        info.dataType = FrameBuffer::PACKED_X2_B10_G10_R10;
        break;
    case RGB16:
    case RGBA16:
    case RGB16_PLANAR:
        info.numChannels = header.image.channelCount;
        info.dataType = FrameBuffer::USHORT;
        break;
    default:
        info.numChannels = header.image.channelCount;
        info.dataType = FrameBuffer::UCHAR;
        break;
    }
    info.orientation = frameBufferOrientation(header.image.orientation);
    // The proxy buffer carries the attributes to the caller without pixels being read.
    readAttrs(info.proxy, header.file, header.image, header.format, header.origin, header.film);
}

void IOcin::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const
{
    ZolUtil::FileStream stream(path, streamType(ioMethod()), ioSize(), ioMaxAsync(), true);
    readImage(stream, fb, path, request);
}

void IOcin::readImage(ZolUtil::FileStream& stream, FrameBuffer& fb, const std::string& path,
                      const ReadRequest&) const
{
    Cineon::Header header;
    if (!loadHeader(stream.data(), stream.size(), header)) ZolExc::throwWith<IOException>("CIN: cannot open ", path);
    const size_t size = stream.size();
    // Must precede the subtraction below, which would wrap around to a huge unsigned size if the
    // offset lay past the end.
    if (header.file.imageOffset >= size) ZolExc::throwWith<IOException>("CIN: file truncated: ", path);
    checkImage(header, size, path);

    // Never 0 here: the readers would take that as "no limit".
    const size_t available = size - header.file.imageOffset;
    checkDataSize(header, available, path);
    const unsigned char* data = static_cast<const unsigned char*>(stream.data()) + header.file.imageOffset;
    const int width = int(header.image.channel[0].pixelsPerLine);
    const int height = int(header.image.channel[0].linesPerImage);
    Read10Bit::readPixelWords(m_storageFormat, path, data, fb, width, height, available, true, false, nullptr);
    // Each pixel takes one 4-byte word, so 1920 x 1080 needs 8294400 bytes. With fewer, yet enough
    // to pass checkDataSize(), the image is kept and marked as partial.
    if (available < size_t(width) * size_t(height) * 4) fb.attribute<float>("PartialImage")->setValue(1.0f);

    const FrameBuffer::Orientation orientation = frameBufferOrientation(header.image.orientation);
    // Planar formats chain further buffers behind the first, and each of them needs the
    // orientation set.
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) plane->setOrientation(orientation);
    readAttrs(fb, header.file, header.image, header.format, header.origin, header.film);
}

} // namespace ZolFB
