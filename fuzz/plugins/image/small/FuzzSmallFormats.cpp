// The small-format readers (fmt_mray, fmt_yuv, fmt_depth, fmt_rgbe, fmt_sgi,
// fmt_rla) as the host drives them, in one target so that each gets its
// share of a short run: the input's first byte picks the reader (its low
// three bits, modulo 6) and, in its fourth bit, whether every channel is
// read; the rest is the file.
#include <ImagePlugin.h>
#include <InputFile.h>
#include <OptionBits.h>
#include <SilentStreams.h>

#include <memory>
#include <vector>

namespace {

const char* const readers[] = {"fmt_mray", "fmt_yuv", "fmt_depth", "fmt_rgbe", "fmt_sgi", "fmt_rla"};

struct Target
{
    std::vector<std::unique_ptr<ZolFuzz::ImagePlugin>> plugins;
    ZolFuzz::InputFile file;
};

Target* target;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    target = new Target;
    for (const char* name : readers) target->plugins.push_back(std::make_unique<ZolFuzz::ImagePlugin>(name));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZolFuzz::OptionBits options;
    if (!options.split(data, size, 1)) return 0;
    const size_t reader = options.take(3) % std::size(readers);
    ZolFB::FrameBufferIO::ReadRequest request;
    request.allChannels = options.flag();
    target->file.assign(data, size);
    target->plugins[reader]->readAll(target->file.path(), request);
    return 0;
}
