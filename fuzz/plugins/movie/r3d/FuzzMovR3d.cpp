// mov_r3d as the host drives it: the plug-in loaded, its SDK started from
// the plug-in folder, and each input a clip that is described, opened and
// read at its first and last frame. Frames are decoded only up to maxPixels
// (the size a clip names costs memory, not parsing).
#include <InputFile.h>
#include <SilentStreams.h>

#include <ZolMovie/MovieIO.h>
#include <ZolMovie/MovieReader.h>

#include <dlfcn.h>

#include <cstdlib>
#include <exception>
#include <memory>

namespace {

constexpr long maxPixels = 1 << 20;

struct Target
{
    ZolMovie::MovieIO* io = nullptr;
    ZolFuzz::InputFile file;
};

Target* target;

void readFrame(ZolMovie::MovieReader& reader, int frame)
{
    ZolMovie::Movie::ReadRequest request;
    request.frame = frame;
    ZolMovie::Movie::FrameBufferVector buffers;
    try
    {
        reader.imagesAtFrame(request, buffers);
    }
    catch (const std::exception&)
    {
    }
    for (ZolFB::FrameBuffer* fb : buffers) delete fb;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    const std::string path = std::string(ZOL_PLUGIN_DIR) + "/mov_r3d.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto create = library ? reinterpret_cast<ZolMovie::MovieIO* (*)()>(dlsym(library, "create")) : nullptr;
    if (!create) std::abort();
    target = new Target;
    target->io = create();
    target->io->setPluginPath(path);
    target->io->init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    target->file.assign(data, size);
    ZolMovie::MovieInfo info;
    try
    {
        target->io->getMovieInfo(target->file.path(), info);
    }
    catch (const std::exception&)
    {
        return 0;
    }
    if (long(info.width) * long(info.height) > maxPixels) return 0;
    std::unique_ptr<ZolMovie::MovieReader> reader(target->io->movieReader());
    if (!reader) std::abort(); // the SDK must have started
    try
    {
        reader->open(target->file.path());
    }
    catch (const std::exception&)
    {
        return 0;
    }
    readFrame(*reader, 1);
    readFrame(*reader, info.end);
    return 0;
}
