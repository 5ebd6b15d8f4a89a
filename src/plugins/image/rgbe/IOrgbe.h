#ifndef ZOL_RGBE_IORGBE_H
#define ZOL_RGBE_IORGBE_H

#include <ZolFB/FrameBufferIO.h>

namespace ZolFB {

// Reads and writes Radiance RGBE images ("rgbe", "hdr"): 3-channel float
// buffers in linear Rec. 709, stored with the format's shared-exponent
// pixels, run-length coded per scan line where the width allows.
class IOrgbe : public FrameBufferIO
{
  public:
    IOrgbe();

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    // The request is not consulted.
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    // R, G and B (or the first three channels) as float, top row first. The
    // request is not consulted. A failed write leaves no file.
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;
};

} // namespace ZolFB

#endif
