/*
 * Keeps the ARRI raw decoding settings and exposes them to the host as named int, double and
 * string attributes. Each setter matches a name, converts or limits the value and stores it in a
 * member; each getter reads the same member back. A name that is not matched goes on to
 * StreamingFrameBufferIO, so the base class's own attributes keep working. Texts for debayer,
 * colour space and downscale mode are translated to and from indices by the ARI helper functions.
 */
#include "ARI/IOari.h"

#include "AriSettings.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <thread>

namespace ZolFB {

namespace {

constexpr unsigned int readable = 0x4;

// Three quarters of the hardware threads, rounded to nearest: 8 give 6, and 6 give 4.5, which
// becomes 5. The standard lets hardware_concurrency() return 0 when the count is unknown, and then
// the result is 0 as well.
int defaultThreads() { return int(std::floor(double(std::thread::hardware_concurrency()) * 0.75 + 0.5)); }

} // namespace

IOari::IOari(IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO("IOari", "m6", ioMethod, ioSize, ioMaxAsync), m_threads(defaultThreads())
{
    addType("ari", "ARRI Raw", readable);
}

std::string IOari::about() const { return "ARRI RAW (Plimb)"; }

// -1 restores the default count; other values are stored as given, without a range check.
void IOari::setThreads(int threads) { m_threads = threads == -1 ? defaultThreads() : threads; }

int IOari::getIntAttribute(const std::string& name) const
{
    if (name == "sharpness") return m_sharpness;
    if (name == "proxyFactor") return m_proxyFactor;
    if (name == "iso") return m_iso;
    if (name == "enableColorimetricMode") return m_colorimetric ? 1 : 0;
    return StreamingFrameBufferIO::getIntAttribute(name);
}

void IOari::setIntAttribute(const std::string& name, int value)
{
    if (name == "sharpness")
        m_sharpness = value;
    else if (name == "proxyFactor")
        m_proxyFactor = std::clamp(value, 0, 3);
    else if (name == "iso")
        m_iso = value;
    else if (name == "enableColorimetricMode")
        m_colorimetric = value != 0;
    else if (name == "downsamplingCrispness")
    {
        // The old name writes the same member as 'sharpness'. The getter does not know it, so
        // reading it back goes to the base class.
        std::cerr << "DEPRECATION WARNING fmt_arriraw: Use option 'sharpness' instead of 'downsamplingCrispness'."
                  << std::endl;
        m_sharpness = value;
    }
    else
        StreamingFrameBufferIO::setIntAttribute(name, value);
}

double IOari::getDoubleAttribute(const std::string& name) const
{
    return name == "anamorphFactor" ? m_anamorphFactor : StreamingFrameBufferIO::getDoubleAttribute(name);
}

void IOari::setDoubleAttribute(const std::string& name, double value)
{
    if (name == "anamorphFactor")
        m_anamorphFactor = value;
    else if (name == "downsamplingSqueeze")
    {
        std::cerr << "DEPRECATION WARNING fmt_arriraw: Use option 'anamorphFactor' instead of 'downsamplingSqueeze'."
                  << std::endl;
        m_anamorphFactor = value;
    }
    else
        StreamingFrameBufferIO::setDoubleAttribute(name, value);
}

std::string IOari::getStringAttribute(const std::string& name) const
{
    if (name == "debayer") return ARI::debayerName(m_debayer);
    if (name == "colorspace") return ARI::colorSpaceName(m_colorSpace);
    if (name == "downScaleMode")
    {
        // An empty name means the current mode has no text, and the query then falls through to
        // the base class.
        const std::string mode = ARI::downscaleModeName(m_downscaleMode);
        if (!mode.empty()) return mode;
    }
    return StreamingFrameBufferIO::getStringAttribute(name);
}

void IOari::setStringAttribute(const std::string& name, const std::string& value)
{
    if (name == "debayer")
    {
        // An unknown name gives a negative index and leaves the previous choice in place, without
        // an error.
        const int index = ARI::debayerIndexNamed(value);
        if (index < 0) return;
        m_debayer = index;
        // The fast debayer has no SDK mode of its own here, so m_sdkDebayer keeps the last one
        // chosen.
        if (index != ARI::fastDebayer) m_sdkDebayer = ARI::sdkDebayerMode(index);
    }
    else if (name == "colorspace")
    {
        const int space = ARI::colorSpaceNamed(value);
        if (space >= 0) m_colorSpace = space;
    }
    else if (name == "downScaleMode")
    {
        const int mode = ARI::downscaleModeNamed(value);
        if (mode >= 0) m_downscaleMode = mode;
    }
    else
        StreamingFrameBufferIO::setStringAttribute(name, value);
}

// The type is registered as readable alone, so a write request does nothing and returns normally.
void IOari::writeImage(const FrameBuffer&, const std::string&, const WriteRequest&) const {}

} // namespace ZolFB
