/*
 * Reads DPX files, and passes Cineon files found under a DPX name on to the Cineon reader. Both
 * entry points load the header first, which settles the byte order and blanks fields the file does
 * not hold. The information query then describes the first element, while the read walks the
 * elements, checks each one against the bytes present and picks an unpacking routine by bit depth,
 * descriptor and storage format. Where size, alignment and ownership allow, a frame buffer takes
 * over the file's memory instead of a copy. Attributes are read last, once the pixels are in
 * place.
 */
#include <DPX/IOdpx.h>

#include <Cineon/IOcin.h>
#include <FilmScan/ImageSize.h>
#include <FilmScan/Read10Bit.h>
#include <FilmScan/Read12Bit.h>
#include <FilmScan/Read16Bit.h>
#include <FilmScan/Read8Bit.h>

#include <ZolExc/Throw.h>
#include <ZolUtil/FileStream.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

namespace ZolFB {

using namespace DPX;

namespace {

// What the magic number says: SwappedDPX is a DPX file in the other byte order, whose pixel data
// needs swapping as well.
enum class FileKind
{
    DPX,
    SwappedDPX,
    Cineon,
    Unknown
};

// The generic part of the header (file, image and orientation information);
// the film and television parts that follow are optional.
const size_t genericHeaderSize = 1664;

// Copies the header from the start of the file and brings it into the
// machine's byte order. Bytes that the file does not hold as header (past its
// end, or from the image data on when that starts inside the optional part)
// read as undefined (all ones), never as pixel data.
FileKind loadHeader(const void* data, size_t size, DPXHeader& header)
{
    // The fill comes before the copy, so that fields beyond the end of a short file stay all ones.
    std::memset(&header, 0xFF, sizeof header);
    std::memcpy(&header, data, std::min(size, sizeof header));
    FileKind kind = FileKind::DPX;
    if (header.magic != DPXHeader::magicNumber)
    {
        // For Cineon and unknown files the header stays swapped, but the callers use just the kind
        // in those cases.
        header.swap();
        kind = header.magic == DPXHeader::magicNumber ? FileKind::SwappedDPX
               : header.magic == DPXHeader::cineonMagic ? FileKind::Cineon
                                                        : FileKind::Unknown;
    }
    if (kind == FileKind::DPX || kind == FileKind::SwappedDPX)
    {
        // The generic part is kept even when the offset is too small. An offset of 1800 clears
        // from byte 1800 on, an offset of 0 clears from 1664, and an undefined offset (all ones)
        // clears nothing.
        const size_t headerEnd = std::max<size_t>(header.imageOffset, genericHeaderSize);
        if (headerEnd < sizeof header)
            std::memset(reinterpret_cast<unsigned char*>(&header) + headerEnd, 0xFF, sizeof header - headerEnd);
    }
    return kind;
}

// Throws on an implausible size, so the code after a call can derive dimensions and byte counts
// without testing them again.
void checkImageSize(const DPXHeader& header, const std::string& path)
{
    if (FilmScan::plausibleImageSize(header.image.pixelsPerLine, header.image.linesPerElement)) return;
    ZolExc::throwWith<IOException>("DPX: bad image size ", header.image.pixelsPerLine, " x ",
                                   header.image.linesPerElement, ": ", path);
}

// Float data, and 10- or 12-bit data padded in the high bits, cannot be unpacked.
bool unsupportedPacking(int bitSize, int packing)
{
    // Callers deal with 10-bit data of packing 0 before they ask here. Of the 12-bit layouts,
    // packing 0 and 1 pass and 2 is refused.
    return bitSize == 32 || bitSize == 64 || ((bitSize == 10 || bitSize == 12) && packing == 2);
}

// The codes stand for RGB (50), RGBA (51) and 4:2:2 (100), which is how checkDataSize counts their
// samples.
bool supportedDescriptor(int descriptor) { return descriptor == 50 || descriptor == 51 || descriptor == 100; }

// An element must hold a fair part of the pixels its header declares (RGB,
// RGBA, or 4:2:2 with two samples per pixel) before its buffer is made.
void checkDataSize(const DPXHeader& header, int bitSize, int descriptor, size_t bytes, const std::string& path)
{
    const uint32_t width = header.image.pixelsPerLine, height = header.image.linesPerElement;
    const unsigned samples = descriptor == 100 ? 2 : descriptor == 51 ? 4 : 3;
    // This is a lower bound for plausibility, not a demand for complete data: an element that
    // passes may still be short, and is then read as a partial image.
    if (FilmScan::plausibleDataSize(FilmScan::leastPixelDataBytes(width, height, samples, unsigned(bitSize)), bytes)) return;
    ZolExc::throwWith<IOException>("DPX: bad image size ", width, " x ", height, " for ", bytes,
                                   " bytes of pixel data: ", path);
}

// The host's orientation of a DPX orientation code; -1 for codes above 7.
int frameBufferOrientation(int code)
{
    switch (code)
    {
    case 0:
    case 4: return FrameBuffer::TOPLEFT;
    case 1:
    case 6: return FrameBuffer::TOPRIGHT;
    case 2:
    case 5: return FrameBuffer::NATURAL;
    case 3:
    case 7: return FrameBuffer::BOTTOMRIGHT;
    default: return -1;
    }
}

// The data type announced for a storage format. It holds for 10- and 12-bit files; getImageInfo
// overrides it for 8- and 16-bit ones.
FrameBuffer::DataType descriptionType(IOdpx::StorageFormat format)
{
    switch (format)
    {
    case RGB16:
    case RGBA16:
    case RGB16_PLANAR: return FrameBuffer::USHORT;
    case RGB10_A2: return FrameBuffer::PACKED_R10_G10_B10_X2;
    case A2_BGR10: return FrameBuffer::PACKED_X2_B10_G10_R10;
    default: return FrameBuffer::UCHAR;
    }
}

ZolUtil::FileStream::Type streamType(StreamingFrameBufferIO::IOType method)
{
    // The two enumerations are offset by one: methods 0 and 1 both give stream type 0, method 2
    // gives 1, and so on.
    return ZolUtil::FileStream::Type(method == 0 ? 0 : int(method) - 1);
}

// The view list of a request names element `index` (by leading decimal digits).
bool requested(const FrameBufferIO::StringVector& views, int index)
{
    // atoi stops at the newline that getImageInfo puts after each view name, so "2\n" matches
    // element 2.
    for (const std::string& v : views)
        if (std::atoi(v.c_str()) == index) return true;
    return false;
}

} // namespace

void IOdpx::getImageInfo(const std::string& path, FBInfo& info) const
{
    DPXHeader header;
    FileKind kind;
    size_t size;
    try
    {
        ZolUtil::FileStream stream(path, ZolUtil::FileStream::Unbuffered, ioSize(), ioMaxAsync(), true);
        kind = loadHeader(stream.data(), stream.size(), header);
        size = stream.size();
    }
    catch (...)
    {
        // When the unbuffered open fails, a buffered stream over just the header's bytes is tried.
        // An exception from this second attempt reaches the caller. The size is needed below just
        // to see whether the generic header is there, so the short range is enough.
        ZolUtil::FileStream stream(path, 0, sizeof header, ZolUtil::FileStream::Buffered, ioSize(), ioMaxAsync(),
                                   true);
        kind = loadHeader(stream.data(), stream.size(), header);
        size = stream.size();
    }

    if (kind == FileKind::Cineon)
    {
        // The Cineon reader gets the same storage format and I/O settings, and fills in the whole
        // of info itself.
        const IOcin cineon(m_storageFormat, m_useChromaticities, ioMethod(), ioSize(),
                           ioMaxAsync());
        cineon.getImageInfo(path, info);
        return;
    }
    if (kind == FileKind::Unknown) ZolExc::throwWith<IOException>("DPX: cannot open ", path, " -- bad magic number");
    if (size < genericHeaderSize) ZolExc::throwWith<IOException>("DPX: file truncated: ", path);
    checkImageSize(header, path);

    // An undefined count reads as 65535, so it is capped at 8. A file with a single element gets
    // no view names.
    const int elements = std::min<int>(header.image.elementCount, 8);
    if (elements >= 2)
        for (int i = 0; i < elements; ++i) info.viewNames.push_back(std::to_string(i) + "\n");

    // The first element alone decides the description, even when the file has several.
    DPXImageElement& first = header.image.element[0];
    if (first.bitSize == 10 && first.packing == 0)
    {
        std::cerr << "WARNING: DPX metadata specifies unaligned pixels: ignoring" << std::endl;
        // The packing is changed in the local header before readAttrs sees it, so the attributes
        // are read from a header that says 1.
        first.packing = 1;
    }
    else if (unsupportedPacking(first.bitSize, first.packing))
        ZolExc::throwWith<UnsupportedException>("DPX: unsupported internal layout ", path);
    if (!supportedDescriptor(first.descriptor))
        ZolExc::throwWith<UnsupportedException>("DPX: unsupported internal layout ", path);

    info.width = int(header.image.pixelsPerLine);
    info.height = int(header.image.linesPerElement);
    // A zero or undefined term makes the ratio meaningless, and the aspect is then 1. With 1500000
    // over 1000000 it is 1.5.
    const bool aspectDefined = header.pixelAspectH != 0 && definedU32(header.pixelAspectH) &&
                               header.pixelAspectV != 0 && definedU32(header.pixelAspectV);
    info.pixelAspect = aspectDefined ? float(double(header.pixelAspectH) / double(header.pixelAspectV)) : 1.0f;
    const int orientation = frameBufferOrientation(header.image.orientation);
    // A code above 7, undefined included, is announced as top left. readImages differs here: it
    // leaves the orientation of the buffer alone in that case.
    info.orientation = FrameBuffer::Orientation(orientation < 0 ? FrameBuffer::TOPLEFT : orientation);
    info.dataType = descriptionType(m_storageFormat);
    // Data of 8 and 16 bits keeps its depth whatever storage format is set.
    if (first.bitSize == 8) info.dataType = FrameBuffer::UCHAR;
    if (first.bitSize == 16) info.dataType = FrameBuffer::USHORT;
    // Must run before the next line, which takes the channel count from the attributes.
    readAttrs(info.proxy, header, 0);
    info.numChannels = info.proxy.attributeValue<int>("ChannelsInFile");
}

void IOdpx::readImages(FrameBufferVector& buffers, const std::string& path, const ReadRequest& request) const
{
    ZolUtil::FileStream stream(path, streamType(ioMethod()), ioSize(), ioMaxAsync(), true);
    DPXHeader header;
    const FileKind kind = loadHeader(stream.data(), stream.size(), header);
    if (kind == FileKind::Unknown) ZolExc::throwWith<IOException>("DPX: cannot open ", path);
    if (kind == FileKind::Cineon)
    {
        const IOcin cineon(m_storageFormat, m_useChromaticities, ioMethod(), ioSize(),
                           ioMaxAsync());
        // The new buffer enters the caller's vector before anything can throw, so a failed read
        // does not leak it.
        buffers.push_back(new FrameBuffer);
        FrameBuffer& fb = *buffers.back();
        cineon.readImage(stream, fb, path, request);
        fb.newAttribute<std::string>("IOdpx/WARNING", "File is actually a Cineon file");
        return;
    }

    const bool swapped = kind == FileKind::SwappedDPX;
    unsigned char* const file = static_cast<unsigned char*>(stream.data());
    const size_t fileSize = stream.size();
    // The difference is signed so that an offset past the end shows as negative instead of
    // wrapping: 2000 bytes with offset 2048 gives -48, which the loop reports as truncated.
    const int64_t available = int64_t(fileSize) - int64_t(header.imageOffset);
    const int width = int(header.image.pixelsPerLine);
    const int height = int(header.image.linesPerElement);
    // Both factors are widened first, as the product may not fit in 32 bits.
    const size_t pixels = size_t(header.image.pixelsPerLine) * size_t(header.image.linesPerElement);
    const int elements = std::min<int>(header.image.elementCount, 8);
    std::string comment;

    for (int i = 0; i < elements; ++i)
    {
        // With no views in the request, element 0 alone is read.
        if (request.views.empty() ? i > 0 : !requested(request.views, i)) break;
        buffers.push_back(new FrameBuffer);
        FrameBuffer& fb = *buffers.back();
        if (available <= 0 || fileSize < genericHeaderSize)
            ZolExc::throwWith<IOException>("DPX: file truncated: ", path);
        checkImageSize(header, path);

        const DPXImageElement& element = header.image.element[i];
        const int b = element.bitSize, d = element.descriptor, p = element.packing;
        // The element's bytes: from its own offset, never past the end of the file.
        if (element.dataOffset >= fileSize) ZolExc::throwWith<IOException>("DPX: file truncated: ", path);
        // The smaller of two limits: the bytes after the image offset and those after this
        // element's own offset. In a file of 10000 bytes with offsets 2048 and 6000, that is
        // min(7952, 4000) = 4000. The check above keeps the subtraction from wrapping.
        const size_t budget = std::min(size_t(available), fileSize - element.dataOffset);

        if (b == 10 && p == 0)
        {
            // Four bytes per pixel is one 32-bit word for three 10-bit samples. The test decides
            // just the message and the comment; the read below takes the same path either way.
            if (budget == pixels * 4)
            {
                std::cout << "WARNING: DPX: image claims no padding but data size indicates otherwise, "
                          << "reading as if LSB padded" << std::endl;
                comment += "Assumed LSB padding from data size\n";
            }
        }
        else if (unsupportedPacking(b, p))
            ZolExc::throwWith<UnsupportedException>("DPX: unsupported internal layout ", path);
        if (!supportedDescriptor(d)) ZolExc::throwWith<UnsupportedException>("DPX: unsupported internal layout ", path);
        checkDataSize(header, b, d, budget, path);

        const unsigned char* data = file + element.dataOffset;
        // Whether the buffer may use the file's memory in place: the pixels must start on a
        // 16-byte boundary, and the stream must own its memory and not map the file. Each branch
        // adds its own conditions on format and size.
        const bool shareable = reinterpret_cast<uintptr_t>(data) % 16 == 0 && ioMethod() != MemoryMappedIO &&
                               stream.ownsData();
        bool shared = false;
        bool partial = false;
        // Stays false on the paths that do not deliver a fourth channel; the warning at the end of
        // the loop depends on it.
        bool allChannelsRead = false;

        if (b == 10 && d == 100)
        {
            Read10Bit::readYCrYCb8_422_PLANAR(path, data, fb, width, height, budget, swapped);
            allChannelsRead = true;
        }
        else if (b == 10)
        {
            allChannelsRead = true;
            const bool rgba = d == 51;
            if (rgba)
            {
                switch (m_storageFormat)
                {
                case RGB8:
                case RGBA8: Read10Bit::readRGBA8(path, data, fb, width, height, budget, true, swapped); break;
                case RGB16:
                case RGBA16: Read10Bit::readRGBA16(path, data, fb, width, height, budget, true, swapped); break;
                // Packed and planar formats have no 10-bit RGBA reader of their own here and get
                // 8-bit RGBA.
                default:
                    Read10Bit::readRGBA8(path, data, fb, width, height, budget, true, swapped);
                    comment += "Used non-spec scanline boundaries.\n";
                    break;
                }
                // The byte count of 10-bit RGBA depends on how its samples are laid out, so
                // completeness is measured against the layout that fits the budget.
                const Read10Bit::RGBALayout layout = Read10Bit::rgbaLayout(width, height, budget);
                partial = budget < Read10Bit::rgbaLayoutBytes(layout, width, height);
            }
            else
            {
                // Sharing needs the full four bytes per pixel, because a shared buffer would
                // otherwise reach past the end of the data. The file pointer passed along is the
                // start of the block that the buffer then depends on.
                shared = m_storageFormat == RGB10_A2 && shareable && budget >= pixels * 4;
                Read10Bit::readPixelWords(m_storageFormat, path, data, fb, width, height, budget, swapped, shared,
                                          file);
                partial = budget < pixels * 4;
            }
        }
        else if (b == 12)
        {
            if (p == 0)
            {
                // Unpadded, three 12-bit samples take 36 bits, or 4.5 bytes, rounded up: 3 pixels
                // need (27 + 1) / 2 = 14 bytes. The read is given whole 32-bit words, here 16
                // bytes, but no more than the budget.
                const size_t packedBytes = (pixels * 9 + 1) / 2;
                Read12Bit::readNoPaddingRGB16(path, data, fb, width, height, std::min(budget, (packedBytes + 3) / 4 * 4),
                                              swapped);
                partial = budget < packedBytes;
            }
            else
            {
                // Padded samples take 16 bits each, hence 6 bytes per pixel below. The result is
                // planar in either depth, even when the storage format is interleaved.
                switch (m_storageFormat)
                {
                case RGB16:
                case RGBA16:
                case RGB10_A2:
                case A2_BGR10:
                case RGB16_PLANAR:
                    Read12Bit::readRGB16_PLANAR(path, data, fb, width, height, budget, swapped);
                    break;
                default: Read12Bit::readRGB8_PLANAR(path, data, fb, width, height, budget, swapped); break;
                }
                partial = budget < pixels * 6;
            }
        }
        else if (b == 8)
        {
            allChannelsRead = true;
            if (d == 51)
            {
                shared = shareable && budget >= pixels * 4;
                Read8Bit::readRGBA8(path, data, fb, width, height, budget, swapped, shared, file);
                partial = budget < pixels * 4;
            }
            else
            {
                Read8Bit::readRGB8_PLANAR(path, data, fb, width, height, budget, swapped);
                partial = budget < pixels * 3;
            }
        }
        else if (b == 16)
        {
            if (d == 51)
            {
                allChannelsRead = true;
                shared = shareable && budget >= pixels * 8;
                Read16Bit::readRGBA16(path, data, fb, width, height, budget, true, swapped, shared, file);
                partial = budget < pixels * 8;
            }
            else
            {
                // Complete RGB data stays interleaved and is shared when RGB16 is asked for; in
                // other cases it is read into planes.
                if (m_storageFormat == RGB16 && shareable && budget >= pixels * 6)
                {
                    shared = true;
                    Read16Bit::readRGB16(path, data, fb, width, height, budget, swapped, true, file);
                }
                else
                    Read16Bit::readRGB16_PLANAR(path, data, fb, width, height, budget, swapped);
                partial = budget < pixels * 6;
            }
        }
        // Short data that passed checkDataSize is marked, not refused: 100 x 100 RGB in 8 bits
        // needs 30000 bytes, so 29000 would set this.
        if (partial) fb.newAttribute<float>("PartialImage", 1.0f);

        if (!comment.empty()) fb.newAttribute<std::string>("IOdpx/Comment", comment);
        std::ostringstream other;
        // The last part is the low 12 bits of the data address, its offset within a 4096-byte
        // block, which shows the alignment behind the sharing decision.
        other << (swapped ? "Swapped " : "") << (shared ? "Raw " : "") << " LSbs=0x" << std::hex
              << (reinterpret_cast<uintptr_t>(data) & 0xFFF) << " ";
        fb.newAttribute<std::string>("IOdpx/Other", other.str());
        // The buffer now refers to the stream's memory, so the stream must give it up before its
        // destructor runs. The ownsData() test above keeps a later element from taking the same
        // block.
        if (shared) stream.releaseData();

        const int orientation = frameBufferOrientation(header.image.orientation);
        // Planar results are a chain of buffers, and each plane carries its own orientation.
        if (orientation >= 0)
            for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
                plane->setOrientation(FrameBuffer::Orientation(orientation));
        readAttrs(fb, header, i);

        if (!allChannelsRead && fb.attributeValue<int>("ChannelsInFile") == 4)
            std::cerr << "WARNING: This type of RGBA DPX file is not currently supported." << std::endl;
    }
}

} // namespace ZolFB
