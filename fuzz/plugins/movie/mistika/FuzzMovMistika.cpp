// The Mistika movie reader as the host drives it: the storage format comes
// from the input's first byte, the file from the rest; an opened movie is
// asked for its first and last frames, one beyond each end, and identifiers.
#include <InputFile.h>
#include <OptionBits.h>
#include <SilentStreams.h>

#include <Mistika/MovieMistika.h>

#include <climits>
#include <exception>
#include <memory>

namespace {

const ZolFB::StorageFormat formats[] = {ZolFB::RGB8,     ZolFB::RGBA8,  ZolFB::RGB8_PLANAR, ZolFB::RGB10_A2,
                                        ZolFB::RGB16,    ZolFB::RGBA16, ZolFB::RGB16_PLANAR, ZolFB::RGB8_PLANAR};

void readFrame(ZolMovie::MovieMistika& reader, int frame)
{
    ZolMovie::Movie::ReadRequest request;
    request.frame = frame;
    ZolMovie::Movie::StringVector ids;
    reader.identifiersAtFrame(request, ids);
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZolFuzz::OptionBits options;
    if (!options.split(data, size, 1)) return 0;
    ZolMovie::MovieMistika::pixelFormat = formats[options.take(3)];
    static ZolFuzz::InputFile file;
    file.assign(data, size);

    ZolMovie::MovieMistika reader;
    try
    {
        reader.open(file.path());
    }
    catch (const std::exception&)
    {
        return 0;
    }
    const ZolMovie::MovieInfo& info = reader.info();
    for (const long long frame : {(long long)info.start, (long long)info.end, info.start - 1LL, info.end + 1LL})
        if (frame >= INT_MIN && frame <= INT_MAX) readFrame(reader, int(frame));
    return 0;
}
