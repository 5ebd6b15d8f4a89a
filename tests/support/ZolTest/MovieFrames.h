#ifndef ZOL_TEST_MOVIEFRAMES_H
#define ZOL_TEST_MOVIEFRAMES_H

#include <ZolMovie/MovieReader.h>
#include <ZolTest/OwnedFrameBuffers.h>

namespace ZolTest {

// The buffers `reader` gives for one frame; those it handed out before
// throwing are deleted.
inline OwnedFrameBuffers readFrame(ZolMovie::MovieReader& reader, int frame)
{
    ZolMovie::Movie::ReadRequest request;
    request.frame = frame;
    ZolMovie::Movie::FrameBufferVector raw;
    try
    {
        reader.imagesAtFrame(request, raw);
    }
    catch (...)
    {
        own(raw);
        throw;
    }
    return own(raw);
}

} // namespace ZolTest

#endif
