#ifndef ZOLFB_EXRWRITEPREPARATION_H
#define ZOLFB_EXRWRITEPREPARATION_H

#include <OpenEXR/ImfPixelType.h>
#include <ZolFB/FrameBufferIO.h>
#include <memory>

namespace ZolFB {
namespace Exr {

// A frame buffer made ready for an EXR writer: half or float samples, one
// plane unless planes are kept on request, linear Rec. 709 where the request
// allows it and the image needs it, the image's top row last. The caller's
// buffer is never changed; copies belong to this object.
class ExrPreparedBuffer
{
  public:
    // Throws ZolFB::Exception for a data type that cannot be written, and for
    // a kept plane whose size is not the image's divided by a whole sampling.
    ExrPreparedBuffer(const FrameBuffer& input, const FrameBufferIO::WriteRequest& request, bool aces);

    const FrameBuffer& buffer() const { return *m_current; }
    Imf::PixelType pixelType() const { return m_pixelType; }
    // The sampling of a plane of the prepared buffer.
    int xSampling(const FrameBuffer& plane) const { return m_current->width() / plane.width(); }
    int ySampling(const FrameBuffer& plane) const { return m_current->height() / plane.height(); }

  private:
    void replace(const FrameBuffer* next);
    void checkPlaneSampling() const;

    const FrameBuffer* m_input;
    const FrameBuffer* m_current;
    std::unique_ptr<const FrameBuffer> m_owned;
    Imf::PixelType m_pixelType = Imf::HALF;
};

} // namespace Exr
} // namespace ZolFB

#endif
