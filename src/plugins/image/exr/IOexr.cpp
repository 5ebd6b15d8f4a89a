/*
 * Registers five OpenEXR file types with the host and keeps the reader's options, which the host
 * can query and change by attribute name. The constructor stores the options and gives each type
 * the same capability mask and compression list. An attribute name that is not matched here is
 * passed on to the base class. The stored options are handed to the read functions when an image
 * is read, so a change made through a setter applies from the next read on.
 */
#include "Exr/IOexr.h"

namespace ZolFB {

namespace {

// Readable, writable and the host's further bits.
const unsigned int exrCapabilities = 0x1186C;

FrameBufferIO::StringPairVector compressionList()
{
    // Each pair holds the compression's short name first, then the text that describes it.
    return {{"PIZ", "piz-based wavelet compression"},
            {"ZIP", "zlib compression, in blocks of 16 scan lines"},
            {"ZIPS", "zlib compression, one scan line at a time"},
            {"RLE", "run length encoding"},
            {"PXR24", "lossy 24-bit float compression"},
            {"B44", "lossy 4-by-4 pixel block compression, fixed compression rate"},
            {"B44A", "lossy 4-by-4 pixel block compression, flat fields are comressed more"},
            {"DWAA", "lossy DCT based compression, in blocks of 32 scanlines"},
            {"DWAB", "lossy DCT based compression, in blocks of 256 scanlines"},
            {"NONE", "uncompressed"}};
}

} // namespace

// The three io arguments go to the streaming base class; readImages gets them back through
// ioMethod(), ioSize() and ioMaxAsync() to choose how the file is opened.
IOexr::IOexr(bool rgbaOnly, bool convertYRYBY, bool planar3channel, bool inheritChannels, bool noOneChannelPlanes,
             bool stripAlpha, bool readWindowIsDisplayWindow, ReadWindow readWindow, WriteMethod writeMethod,
             IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO("IOexr", "m0", ioMethod, ioSize, ioMaxAsync),
      m_convertYRYBY(convertYRYBY),
      m_planar3channel(planar3channel),
      m_rgbaOnly(rgbaOnly),
      m_inheritChannels(inheritChannels),
      m_noOneChannelPlanes(noOneChannelPlanes),
      m_stripAlpha(stripAlpha),
      m_readWindowIsDisplayWindow(readWindowIsDisplayWindow),
      m_readWindow(readWindow),
      m_writeMethod(writeMethod)
{
    const StringPairVector compressions = compressionList();
    addType("exr", "OpenEXR Image", exrCapabilities, compressions);
    addType("txr", "TXR OpenEXR Image", exrCapabilities, compressions);
    addType("openexr", "OpenEXR Image", exrCapabilities, compressions);
    addType("aces", "Academy Color Encoding System Image", exrCapabilities, compressions);
    addType("sxr", "Stereo/Multiview/Multipart OpenEXR Image", exrCapabilities, compressions);
}

IOexr::~IOexr() = default;

std::string IOexr::about() const
{
    return "OpenEXR (" + std::to_string(2) + ")";
}

// The names tested here must stay in step with setBoolAttribute: an option added to one of the two
// alone would reach the base class in the other.
bool IOexr::getBoolAttribute(const std::string& name) const
{
    if (name == "convertYRYBY") return m_convertYRYBY;
    if (name == "planar3channel") return m_planar3channel;
    if (name == "rgbaOnly") return m_rgbaOnly;
    if (name == "inheritChannels") return m_inheritChannels;
    if (name == "noOneChannelPlanes") return m_noOneChannelPlanes;
    if (name == "stripAlpha") return m_stripAlpha;
    if (name == "readWindowIsDisplayWindow") return m_readWindowIsDisplayWindow;
    return FrameBufferIO::getBoolAttribute(name);
}

void IOexr::setBoolAttribute(const std::string& name, bool value)
{
    if (name == "convertYRYBY") m_convertYRYBY = value;
    else if (name == "planar3channel") m_planar3channel = value;
    else if (name == "rgbaOnly") m_rgbaOnly = value;
    else if (name == "inheritChannels") m_inheritChannels = value;
    else if (name == "noOneChannelPlanes") m_noOneChannelPlanes = value;
    else if (name == "stripAlpha") m_stripAlpha = value;
    else if (name == "readWindowIsDisplayWindow") m_readWindowIsDisplayWindow = value;
    else FrameBufferIO::setBoolAttribute(name, value);
}

// The enum converts to int implicitly, so the host sees the numeric value of the ReadWindow
// enumerator.
int IOexr::getIntAttribute(const std::string& name) const
{
    if (name == "readWindow") return m_readWindow;
    return StreamingFrameBufferIO::getIntAttribute(name);
}

void IOexr::setIntAttribute(const std::string& name, int value)
{
    // The caller passes the number of a ReadWindow enumerator, the same number getIntAttribute
    // returns; the cast does no conversion beyond that.
    if (name == "readWindow") m_readWindow = ReadWindow(value);
    else StreamingFrameBufferIO::setIntAttribute(name, value);
}

} // namespace ZolFB
