#ifndef TIFF_IOTIFF_H
#define TIFF_IOTIFF_H

#include <ZolFB/StreamingFrameBufferIO.h>
#include <string>

namespace ZolFB {

// The TIFF image plug-in over libtiff: reads strips or tiles, contiguous or
// separate planes, 1 to 32 bits per sample (signed samples as float), and
// every other photometric interpretation through libtiff's RGBA raster, with
// the file's tags as "TIFF/" and "EXIF/" attributes; writes 8-bit, 16-bit and
// float TIFF with any compression of its table. Texture and shadow-map files
// of several renderers are TIFF files under other extensions.
class IOtiff : public StreamingFrameBufferIO
{
  public:
    IOtiff(bool addAlpha, bool planar3channel, IOType ioMethod, size_t ioSize, int ioMaxAsync);
    ~IOtiff() override;

    std::string about() const override;
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;

    // "addAlphaTo3Channel" and "rgbPlanar"; other names go to the base.
    bool getBoolAttribute(const std::string& name) const override;
    void setBoolAttribute(const std::string& name, bool value) override;

  private:
    bool m_addAlpha;       // RGB files of three samples are read through the RGBA raster, with alpha
    bool m_planar3channel; // kept for the host; nothing reads it
};

} // namespace ZolFB

#endif
