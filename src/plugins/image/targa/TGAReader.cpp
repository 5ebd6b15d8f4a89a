#include "Targa/IOtarga.h"

#include "Targa/TGAAttributes.h"
#include "Targa/TGAOrientation.h"
#include "TGAPixels.h"

#include <ZolExc/Throw.h>
#include <ZolUtil/FileStream.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace ZolFB {

using namespace Targa;

namespace {

TGAFileHeader headerOf(const unsigned char* bytes, size_t size, const std::string& path)
{
    if (size < TGAFileHeader::fileSize) ZolExc::throwWith<IOException>("TARGA: cannot open ", path);
    const TGAFileHeader header = readHeader(bytes);
    checkHeader(header, path);
    return header;
}

// "TARGA/ImageIdentifier": the ID field (as much of it as the file holds) up to its first NUL.
void setImageIdentifier(FrameBuffer& fb, const TGAFileHeader& header, const unsigned char* bytes, size_t size)
{
    if (header.idLength == 0) return;
    const size_t held = std::min<size_t>(header.idLength, size - TGAFileHeader::fileSize);
    const char* id = reinterpret_cast<const char*>(bytes + TGAFileHeader::fileSize);
    fb.newAttribute("TARGA/ImageIdentifier", std::string(id, strnlen(id, held)));
}

} // namespace

void IOtarga::getImageInfo(const std::string& path, FBInfo& info) const
{
    std::ifstream in(path, std::ios::binary);
    if (!in) ZolExc::throwWith<IOException>("Unable to open TARGA file \"", path, "\" for reading");
    unsigned char bytes[TGAFileHeader::fileSize] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    const TGAFileHeader header = headerOf(bytes, size_t(in.gcount()), path);

    info.width = header.width;
    info.height = header.height;
    info.pixelAspect = 1.0f;
    info.dataType = FrameBuffer::UCHAR;
    info.orientation = orientationOf(header.descriptor);
    info.numChannels = (header.descriptor & 0x0F) == 0x0F ? 4 : 3;
    readAttributes(info.proxy, header);

    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    TGAFileFooter footer{};
    bool found = false;
    if (size >= std::streamoff(smallestFileWithFooter))
    {
        unsigned char footerBytes[TGAFileFooter::fileSize] = {};
        in.seekg(size - std::streamoff(sizeof footerBytes));
        in.read(reinterpret_cast<char*>(footerBytes), sizeof footerBytes);
        footer = readFooter(footerBytes);
        found = in.gcount() == std::streamsize(sizeof footerBytes) && footerPresent(footer);
    }
    setSignature(info.proxy, found);
    if (!found || footer.extensionOffset == 0) return;
    // A short read leaves zeros, which the size field then refuses.
    unsigned char area[extensionAreaSize] = {};
    in.clear();
    in.seekg(footer.extensionOffset);
    in.read(reinterpret_cast<char*>(area), sizeof area);
    readExtensionArea(info.proxy, area);
}

void IOtarga::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    const ZolUtil::FileStream stream(path, ZolUtil::FileStream::Type(ioMethod() == 0 ? 0 : int(ioMethod()) - 1),
                                     ioSize(), ioMaxAsync(), true);
    const auto* bytes = static_cast<const unsigned char*>(stream.data());
    const size_t size = stream.size();
    const TGAFileHeader header = headerOf(bytes, size, path);
    TGAFileFooter footer{};
    const bool found = findFooter(bytes, size, footer);

    fb.deleteAttribute("PartialImage");
    fb.restructure(header.width, header.height, 0, 4, FrameBuffer::UCHAR, nullptr, nullptr, FrameBuffer::NATURAL,
                   true, 0, 0, nullptr, false);
    fb.setOrientation(orientationOf(header.descriptor));
    setImageIdentifier(fb, header, bytes, size);

    const size_t offset = std::min(pixelDataOffset(header), size);
    const size_t pixelCount = size_t(header.width) * header.height;
    unsigned char* pixels = fb.pixels();
    const size_t decoded = header.imageType == RLETrueColor
                               ? decodeRLE(bytes + offset, size - offset, header.pixelDepth, pixels, pixelCount)
                               : decodeRaw(bytes + offset, size - offset, header.pixelDepth, pixels, pixelCount);
    if (decoded < pixelCount)
    {
        std::memset(pixels + decoded * 4, 0, (pixelCount - decoded) * 4);
        // A depth the reader does not decode leaves a black image, not a damaged one.
        if (decodableDepth(header.pixelDepth)) fb.newAttribute<double>("PartialImage", 1.0);
    }

    setSignature(fb, found);
    if (found && footer.extensionOffset != 0 && footer.extensionOffset <= size &&
        size - footer.extensionOffset >= extensionAreaSize)
        readExtensionArea(fb, bytes + footer.extensionOffset);
    readAttributes(fb, header);
}

} // namespace ZolFB
