#ifndef ZOL_FUZZ_IMAGEPLUGINTARGET_H
#define ZOL_FUZZ_IMAGEPLUGINTARGET_H

#include "ImagePlugin.h"
#include "InputFile.h"
#include "OptionBits.h"
#include "SilentStreams.h"

#include <memory>

namespace ZolFuzz {

// A fuzz target over one image plug-in: each input's first `optionBytes`
// bytes go to `choose`, which sets the plug-in's options and fills the read
// request; the rest is the file that getImageInfo and readImages read.
template <size_t optionBytes, typename Choose>
class ImagePluginTarget
{
  public:
    ImagePluginTarget(const char* pluginName, Choose choose) : m_plugin(pluginName), m_choose(choose)
    {
        silenceStandardStreams();
    }

    void run(const uint8_t* data, size_t size)
    {
        OptionBits options;
        if (!options.split(data, size, optionBytes)) return;
        ZolFB::FrameBufferIO::ReadRequest request;
        m_choose(options, m_plugin.io(), request);
        m_file.assign(data, size);
        m_plugin.readAll(m_file.path(), request);
    }

  private:
    ImagePlugin m_plugin;
    InputFile m_file;
    Choose m_choose;
};

// Defines the fuzzer's entry points over an ImagePluginTarget of `plugin`
// (a name, "fmt_exr") taking `optionBytes` bytes for `choose`.
#define ZOL_IMAGE_PLUGIN_FUZZ_TARGET(plugin, optionBytes, choose)                                           \
    namespace {                                                                                            \
    ZolFuzz::ImagePluginTarget<optionBytes, decltype(&choose)>* fuzzTarget;                                \
    }                                                                                                      \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                     \
    {                                                                                                      \
        fuzzTarget = new ZolFuzz::ImagePluginTarget<optionBytes, decltype(&choose)>(plugin, choose);       \
        return 0;                                                                                          \
    }                                                                                                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                \
    {                                                                                                      \
        fuzzTarget->run(data, size);                                                                       \
        return 0;                                                                                          \
    }

// The options the film-scan plug-ins (DPX, Cineon) share: storage format,
// I/O method and size, chromaticities. Takes 7 bits.
void chooseFilmScanOptions(OptionBits& options, ZolFB::FrameBufferIO& io);

} // namespace ZolFuzz

#endif
