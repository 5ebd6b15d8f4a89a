#include "Tiff/IOtiff.h"

#include "TiffCompression.h"

#include <tiffio.h>

namespace ZolFB {

namespace {

const unsigned int readWrite = 71212; // 0x1162C
const unsigned int readOnly = 71204;  // 0x11624

} // namespace

IOtiff::IOtiff(bool addAlpha, bool planar3channel, IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO("IOtiff", "m1", ioMethod, ioSize, ioMaxAsync), m_addAlpha(addAlpha),
      m_planar3channel(planar3channel)
{
    // libtiff prints nothing; its failures show in its results.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    const StringPairVector codecs = Tiff::compressionCodecs();
    addType("tif", "TIFF Image", readWrite, codecs);
    addType("tiff", "TIFF Image", readWrite, codecs);
    addType("sm", "Entropy (TIFF) Shadow Map", readOnly, codecs);
    for (const char* extension : {"tex", "tx", "txt"}) addType(extension, "PRMan (TIFF) Texture Map", readOnly, codecs);
    addType("tdl", "3delight (TIFF) Mip-Mapped Texture", readOnly, codecs);
    addType("shd", "3delight (TIFF) Shadow Map", readOnly, codecs);
}

IOtiff::~IOtiff() = default;

std::string IOtiff::about() const { return "TIFF (libtiff " + std::to_string(TIFFLIB_VERSION) + ")"; }

bool IOtiff::getBoolAttribute(const std::string& name) const
{
    if (name == "addAlphaTo3Channel") return m_addAlpha;
    if (name == "rgbPlanar") return m_planar3channel;
    return StreamingFrameBufferIO::getBoolAttribute(name);
}

void IOtiff::setBoolAttribute(const std::string& name, bool value)
{
    if (name == "addAlphaTo3Channel") m_addAlpha = value;
    else if (name == "rgbPlanar") m_planar3channel = value;
    else StreamingFrameBufferIO::setBoolAttribute(name, value);
}

} // namespace ZolFB
