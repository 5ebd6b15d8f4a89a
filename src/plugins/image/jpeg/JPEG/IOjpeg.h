#ifndef JPEG_IOJPEG_H
#define JPEG_IOJPEG_H

#include <ZolFB/StreamingFrameBufferIO.h>

#include <cstddef>
#include <string>

namespace ZolFB {

// JPEG (JFIF) images through libjpeg: read as 8-bit RGB(A), grey or CMYK, or
// as planar Y, U, V at their coded sizes, with the EXIF fields, the ICC
// profile, comments and coding parameters as attributes; written as RGB with
// a quality and a pixel aspect.
class IOjpeg : public StreamingFrameBufferIO
{
  public:
    enum StorageFormat
    {
        PlanarYUV = 1, // YCbCr files whose blocks allow it as planes Y, U, V
        RGBA = 2       // three-component files as RGBA
    };

    IOjpeg(StorageFormat format, IOType ioMethod, size_t ioSize, int ioMaxAsync);

    StorageFormat storageFormat() const { return m_format; }

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;

  private:
    StorageFormat m_format;
};

} // namespace ZolFB

#endif
