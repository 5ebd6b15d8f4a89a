#ifndef PNG_IOPNG_H
#define PNG_IOPNG_H

#include <ZolFB/FrameBufferIO.h>

#include <string>

namespace ZolFB {

// PNG images through libpng: read as 8- or 16-bit buffers (palettes, grey
// below 8 bits and transparency expanded) with the colour and text chunks as
// attributes; written as 8- or 16-bit grey, grey and alpha, RGB or RGBA.
class IOpng : public FrameBufferIO
{
  public:
    IOpng();

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;
};

} // namespace ZolFB

#endif
