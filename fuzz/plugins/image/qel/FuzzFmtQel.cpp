// fmt_qel as the host drives it (getImageInfo, then readImages), and the
// stream read that also takes the text form, through the plug-in's code
// linked in. The input's first byte chooses the I/O method (2 bits) and
// whether the file is read as a stream too (1 bit); the rest is the file.
#include <ImagePlugin.h>
#include <InputFile.h>
#include <OptionBits.h>
#include <SilentStreams.h>

#include <QelImage/IOqel.h>

#include <sstream>

namespace {

ZolFuzz::ImagePlugin* plugin;
ZolFuzz::InputFile* file;
ZolFB::IOqel* streamReader;

void readAsStream(const uint8_t* data, size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    ZolFB::FrameBufferIO::FrameBufferVector fbs;
    try
    {
        streamReader->readImageStream(fbs, stream, "input", {});
    }
    catch (const std::exception&)
    {
    }
    for (ZolFB::FrameBuffer* fb : fbs) delete fb;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    plugin = new ZolFuzz::ImagePlugin("fmt_qel");
    file = new ZolFuzz::InputFile();
    streamReader = new ZolFB::IOqel(ZolFB::StreamingFrameBufferIO::StandardIO, 61440, 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZolFuzz::OptionBits options;
    if (!options.split(data, size, 1)) return 0;
    plugin->io().setIntAttribute("ioMethod", int(options.take(2)));
    const bool asStream = options.flag();
    file->assign(data, size);
    plugin->readAll(file->path(), {});
    if (asStream) readAsStream(data, size);
    return 0;
}
