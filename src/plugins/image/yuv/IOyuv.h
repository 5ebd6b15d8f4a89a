#ifndef ZOL_YUV_IOYUV_H
#define ZOL_YUV_IOYUV_H

#include <ZolFB/FrameBufferIO.h>

namespace ZolFB {

// Reads headerless 8-bit 4:2:2 frames (U, Y, V, Y per pixel pair, top row
// first) of six known sizes into a full-width Y plane and half-width U and V
// planes marked as Rec. 601 YCbCr.
class IOyuv : public FrameBufferIO
{
  public:
    IOyuv();

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    // The request is not consulted.
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
};

} // namespace ZolFB

#endif
