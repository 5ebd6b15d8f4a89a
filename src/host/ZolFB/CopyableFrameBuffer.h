#ifndef ZOLFB_COPYABLEFRAMEBUFFER_H
#define ZOLFB_COPYABLEFRAMEBUFFER_H

#include <ZolFB/FrameBuffer.h>

namespace ZolFB {

// A frame buffer that copies as a value: a copy holds its own pixels, planes,
// attributes and metadata (FrameBuffer::copyFrom). Records that carry one (an
// image description's attributes, a chapter's) are then copied whole by the
// compiler's copy, every field they have or gain included.
class CopyableFrameBuffer : public FrameBuffer
{
  public:
    CopyableFrameBuffer() = default;
    CopyableFrameBuffer(const CopyableFrameBuffer& other) : FrameBuffer() { copyFrom(&other); }
    CopyableFrameBuffer& operator=(const CopyableFrameBuffer& other)
    {
        copyFrom(&other);
        return *this;
    }
};

} // namespace ZolFB

#endif
