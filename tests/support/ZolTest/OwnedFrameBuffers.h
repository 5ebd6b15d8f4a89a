#ifndef ZOL_TEST_OWNEDFRAMEBUFFERS_H
#define ZOL_TEST_OWNEDFRAMEBUFFERS_H

#include <ZolFB/FrameBufferIO.h>

#include <memory>
#include <string>
#include <vector>

namespace ZolTest {

// Frame buffers a plug-in handed out, deleted with the vector.
using OwnedFrameBuffers = std::vector<std::unique_ptr<ZolFB::FrameBuffer>>;

// Takes over every buffer of `raw`, which is left empty.
inline OwnedFrameBuffers own(ZolFB::FrameBufferIO::FrameBufferVector& raw)
{
    OwnedFrameBuffers owned;
    for (ZolFB::FrameBuffer* fb : raw) owned.emplace_back(fb);
    raw.clear();
    return owned;
}

// What `io` reads from `path`; the buffers it handed out before throwing are deleted.
inline OwnedFrameBuffers readImages(const ZolFB::FrameBufferIO& io, const std::string& path,
                                    const ZolFB::FrameBufferIO::ReadRequest& request = {})
{
    ZolFB::FrameBufferIO::FrameBufferVector raw;
    try
    {
        io.readImages(raw, path, request);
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
