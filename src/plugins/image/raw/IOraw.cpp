/*
 * Decodes a camera raw file into a frame buffer, or only describes it, through one RawProcessor
 * per call. A full read sets LibRaw's parameters, opens and develops the file, copies the samples
 * into planes and then attaches the attributes. An info request stops after opening, so it never
 * pays for unpacking or developing. The options fixed at construction are the only state shared
 * between calls, and neither path changes them.
 */
#include "RAW/IOraw.h"

#include "RawAttributes.h"
#include "RawPlanes.h"
#include "RawProcessor.h"

#include <ZolFB/ColorSpace.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace ZolFB {

namespace {

const char* const rawTypes[][2] = {
    {"arw", "Sony/Minolta RAW"},      {"bay", "Casio Bayer RAW"},
    {"cr2", "Canon RAW 2"},           {"cr3", "Canon RAW 3"},
    {"crw", "Canon RAW"},             {"dc2", "Kodak RAW 3"},
    {"dcr", "Kodak RAW"},             {"dng", "Digital NeGative"},
    {"erf", "Epson RAW"},             {"fff", "Imacon/Hasselblad RAW"},
    {"k25", "Kodak RAW 4"},           {"kdc", "Kodak RAW 2"},
    {"mdc", "Sony/Minolta RAW 4"},    {"mos", "CREO Photo RAW"},
    {"mrw", "Sony/Minolta RAW 3"},    {"nef", "Nikon Electronic Format"},
    {"orf", "Olympus RAW"},           {"pef", "Pentax RAW"},
    {"ptx", "Pentax RAW 2"},          {"pxn", "Fotoman RAW"},
    {"raf", "Fuji RAW"},              {"raw", "Panasonic/Casio/Leica RAW"},
    {"rdc", "Ricoh RAW"},             {"rwl", "Leica RAW"},
    {"srf", "Sony/Minolta RAW 2"},    {"rmf", "Canon Raw Media Format"},
};

// Readable, plus the host's bit for trying the plug-in on any extension.
constexpr unsigned int readable = 0x4;
constexpr unsigned int anyExtension = 0x10000;

int threadCount(int requested)
{
    // Any value but -1 passes through unchanged. Otherwise adding 0.5 before floor rounds to
    // nearest: 8 processors give 6, and 6 give 4.5, which becomes 5.
    if (requested != -1) return requested;
    return int(std::floor(double(std::thread::hardware_concurrency()) * 0.75 + 0.5));
}

// The scale that normalises a developed image: its largest white-balance
// multiplier when that lies in [1, 2.8], else 1.
double derivedScale(const float (&preMul)[4])
{
    // Multipliers 2.1, 1, 1.4, 1 give 2.1; a largest value of 3.0 falls outside the range and
    // gives 1.
    const float m = *std::max_element(preMul, preMul + 4);
    return (m > 2.8f || m < 1.0f) ? 1.0 : double(m);
}

} // namespace

IOraw::IOraw(int threads, double scale, std::string primaries, bool bruteForce)
    : FrameBufferIO("IOraw", "n"), m_threads(threadCount(threads)), m_scale(scale), m_primaries(std::move(primaries))
{
    // With bruteForce every type is registered with 0x10004, otherwise with 0x4.
    const unsigned int capabilities = bruteForce ? readable | anyExtension : readable;
    for (const auto& type : rawTypes) addType(type[0], type[1], capabilities, {});
}

std::string IOraw::about() const { return std::string("RAW (LibRaw: ") + LibRaw::version() + ")"; }

void IOraw::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    RawProcessor raw(path);
    // A reference into the decoder's own data, so these settings must be in place before process()
    // develops the image.
    libraw_output_params_t& params = raw.data().params;
    params.use_camera_wb = 1;
    params.output_color = m_primaries == "AdobeRGB" ? 2 : 1;
    params.output_bps = 16;
    // Gamma power and slope of 1 keep the samples linear, which the Linear transfer function set
    // later relies on.
    params.gamm[0] = 1.0;
    params.gamm[1] = 1.0;
    params.adjust_maximum_thr = 0.0f;
    params.no_auto_bright = 1;
    raw.open();
    raw.process();

    // The scale is only recorded as an attribute below; the pixels are not multiplied by it.
    const double scale = m_scale == -1.0 ? derivedScale(raw.data().color.pre_mul) : m_scale;
    copyPlanes(raw, fb);
    fb.newAttribute(ColorSpace::LinearScale(), float(scale));
    // Must follow copyPlanes, which lays the buffer out as NATURAL; this call sets the final
    // TOPLEFT orientation.
    setFBAttributes(fb, raw.data(), m_primaries);
}

void IOraw::getImageInfo(const std::string& path, FBInfo& info) const
{
    RawProcessor raw(path);
    raw.open();
    setFBAttributes(info.proxy, raw.data(), m_primaries);
    int bits = 0;
    raw.libRaw().get_mem_image_format(&info.width, &info.height, &info.numChannels, &bits);
    // The file's bit depth is dropped because readImage delivers 16-bit planes for 8-bit samples
    // too.
    info.dataType = FrameBuffer::USHORT;
    info.orientation = FrameBuffer::TOPLEFT;
}

} // namespace ZolFB
