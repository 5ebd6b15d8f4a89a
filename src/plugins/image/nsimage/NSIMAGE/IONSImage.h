#ifndef NSIMAGE_IONSIMAGE_H
#define NSIMAGE_IONSIMAGE_H

#include <ZolFB/FrameBufferIO.h>

#include <string>

namespace ZolFB {

// The image types the platform's image classes decode: the file is loaded
// as an NSImage, made a bitmap through its TIFF representation and copied
// into an interleaved buffer, bottom row first, with the colour-space name
// and the EXIF dictionary as attributes. Does not write.
class IONSImage : public FrameBufferIO
{
  public:
    IONSImage();

    // From now on every call runs inside an autorelease pool of its own.
    static void useLocalMemoryPool();

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;
};

} // namespace ZolFB

#endif
