#ifndef DPX_IODPX_H
#define DPX_IODPX_H

#include <DPX/DPXHeader.h>

#include <FilmScan/FilmScanIO.h>
#include <string>

namespace ZolFB {

// The DPX image plug-in: reads DPX files of 8, 10, 12 and 16 bits per
// component (and Cineon files that carry a DPX name), writes 10-bit RGB DPX
// files with their film, television and source header fields.
class IOdpx : public FilmScanIO
{
  public:
    using DPXHeader = DPX::DPXHeader;
    using DPXImageInformation = DPX::DPXImageInformation;

    IOdpx(StorageFormat format, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync);
    // `formatName`: one of the enumerator names, or "RGB10" for RGB10_A2; any other text gives RGB8.
    IOdpx(const std::string& formatName, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync);
    ~IOdpx() override;

    std::string about() const override;
    void readImages(FrameBufferVector& buffers, const std::string& path, const ReadRequest& request) const override;
    void writeImage(const FrameBuffer& buffer, const std::string& path, const WriteRequest& request) const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;

    // The header's fields as attributes of `fb`, and the colour description
    // implied by element `element`'s codes.
    void readAttrs(FrameBuffer& fb, DPXHeader& header, int element) const;

  private:
    void init();
};

// A text attribute from a fixed-width header field: nothing when the field's
// first byte is 0 or 255; otherwise the bytes up to the first NUL (at most
// `width`), each byte above 126 replaced by "?".
void setAttr(FrameBuffer& fb, const char* name, const char* field, size_t width);

} // namespace ZolFB

#endif
