// fmt_arriraw as the host drives it: the first byte chooses the debayer mode,
// colour space, downscale mode and proxy factor; the rest is the file. The
// header parsing and attributes run on every input; the planes are made only
// for images of at most maxPixels (the size a header names costs memory, not
// parsing).
#include <ImagePlugin.h>
#include <InputFile.h>
#include <OptionBits.h>
#include <SilentStreams.h>

#include <exception>
#include <memory>

namespace {

constexpr uint64_t maxPixels = 1 << 22;

struct Target
{
    ZolFuzz::ImagePlugin plugin{"fmt_arriraw"};
    ZolFuzz::InputFile file;
};

Target* target;

uint32_t word(const uint8_t* data, size_t size, size_t at)
{
    if (at + 4 > size) return 0;
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
           uint32_t(data[at + 3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    target = new Target;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZolFuzz::OptionBits options;
    if (!options.split(data, size, 1)) return 0;
    ZolFB::FrameBufferIO& io = target->plugin.io();
    const bool fast = options.flag();
    io.setStringAttribute("debayer", fast ? "fast" : "ADA_5_SW");
    io.setStringAttribute("colorspace", options.flag() ? "ACES" : "LogC_WideGamut");
    const char* modes[] = {"NATIVE_3414PX", "HD_FROM_2880PX", "ZZFOUR_K_DCI_1_78_FROM_3414PX", "SD_FROM_2880PX"};
    io.setStringAttribute("downScaleMode", modes[options.take(2)]);
    io.setIntAttribute("proxyFactor", int(options.take(2)));
    target->file.assign(data, size);

    ZolFB::FBInfo info;
    try
    {
        io.getImageInfo(target->file.path(), info);
    }
    catch (const std::exception&)
    {
    }
    const uint64_t full = uint64_t(word(data, size, 60)) * word(data, size, 64);
    const uint64_t decoded = uint64_t(uint32_t(info.width)) * uint32_t(info.height);
    if ((fast ? full : decoded) > maxPixels) return 0;
    try
    {
        auto fb = std::make_unique<ZolFB::FrameBuffer>();
        io.readImage(*fb, target->file.path(), {});
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
