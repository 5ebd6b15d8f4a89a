#ifndef TARGA_IOTARGA_H
#define TARGA_IOTARGA_H

#include <Targa/TGAFile.h>

#include <ZolFB/StreamingFrameBufferIO.h>
#include <string>

namespace ZolFB {

// The Targa image plug-in: reads true-colour TGA files (raw or run-length
// encoded, 16, 24 or 32 bits per pixel) into 8-bit RGBA buffers with their
// header, footer and extension-area fields as "TARGA/" attributes; writes
// 8-bit RGB or RGBA buffers as raw or run-length TGA files.
class IOtarga : public StreamingFrameBufferIO
{
  public:
    using TGAFileHeader = Targa::TGAFileHeader;
    using TGAFileFooter = Targa::TGAFileFooter;
    using ImageType = Targa::ImageType;

    IOtarga(IOType ioMethod, size_t ioSize, int ioMaxAsync);
    ~IOtarga() override;

    std::string about() const override;
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
};

} // namespace ZolFB

#endif
