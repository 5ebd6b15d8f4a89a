#ifndef ZOL_SGI_IOSGI_H
#define ZOL_SGI_IOSGI_H

#include <ZolFB/FrameBufferIO.h>

namespace ZolFB {

// Reads SGI images, 8 or 16 bits per value, stored verbatim or run-length
// coded, in either byte order, into one plane per channel. Writing is the
// base's.
class IOsgi : public FrameBufferIO
{
  public:
    IOsgi();

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    // The request is not consulted.
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
};

} // namespace ZolFB

#endif
