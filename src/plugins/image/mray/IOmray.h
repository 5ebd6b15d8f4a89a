#ifndef ZOL_MRAY_IOMRAY_H
#define ZOL_MRAY_IOMRAY_H

#include <ZolFB/FrameBufferIO.h>

namespace ZolFB {

// Reads mental ray stub files: text files that stand for a rendered image
// with its size and a few further values. The image is a blank one-channel
// 8-bit buffer of that size carrying every field as a text attribute.
class IOmray : public FrameBufferIO
{
  public:
    IOmray();

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    // The request is not consulted.
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
};

} // namespace ZolFB

#endif
