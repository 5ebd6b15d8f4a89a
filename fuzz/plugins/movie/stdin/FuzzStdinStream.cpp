// The standard-input movie reader as the host drives it: the input's first
// line is the source name's settings, the rest arrives on standard input
// as the frame stream, each frame read by a small format that keeps the
// frame's bytes as one row of pixels.
#include <MovieStdinFB.h>
#include <SilentStreams.h>
#include <ZolExc/Exception.h>
#include <ZolFB/GenericIO.h>
#include <ZolUtil/FileStream.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

class BytesIO : public ZolFB::FrameBufferIO
{
  public:
    BytesIO() : ZolFB::FrameBufferIO("FuzzBytes", "a") { addType("bytes", "frame bytes", 1); }

    void readImage(ZolFB::FrameBuffer& fb, const std::string& path, const ReadRequest&) const override
    {
        const ZolUtil::FileStream stream(path, ZolUtil::FileStream::Buffered, 0, 0, true);
        if (stream.size() == 0) throw ZolFB::IOException("bytes: empty frame");
        fb.restructure(static_cast<int>(stream.size()), 1, 1, 1, ZolFB::FrameBuffer::UCHAR);
        std::memcpy(fb.pixels(), stream.data(), stream.size());
        if (stream.size() > 1) fb.newAttribute<int>("Progress", static_cast<const char*>(stream.data())[0]);
    }
};

// Puts `size` bytes on standard input, ended (the input fits the pipe).
void feedStdin(const uint8_t* data, size_t size)
{
    int ends[2];
    if (::pipe(ends) != 0) return;
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    if (size > 0 && ::write(ends[1], data, size) < 0) {}
    ::close(ends[1]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    ZolFB::GenericIO::addPlugin(new BytesIO);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* lineEnd = std::find(data, data + size, '\n');
    const std::string settings(data, lineEnd);
    const size_t streamStart = lineEnd == data + size ? size : size_t(lineEnd - data) + 1;
    feedStdin(data + streamStart, size - streamStart);

    ZolMovie::MovieStdinFB reader;
    try
    {
        reader.open("/fuzz/bytes," + settings + ".stdinfb");
    }
    catch (const ZolExc::Exception&)
    {
        return 0;
    }
    const ZolMovie::MovieInfo& info = reader.info();
    ZolMovie::Movie::FrameBufferVector buffers;
    ZolMovie::Movie::StringVector ids;
    ZolMovie::Movie::ReadRequest request;
    for (int frame : {info.start, info.start + 1, info.end, 0})
    {
        request.frame = frame;
        reader.imagesAtFrame(request, buffers);
        reader.identifiersAtFrame(request, ids);
    }
    for (ZolFB::FrameBuffer* fb : buffers) delete fb;
    return 0;
}
