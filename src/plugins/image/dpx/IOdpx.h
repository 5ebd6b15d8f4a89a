#ifndef ZOLFB_IODPX_H
#define ZOLFB_IODPX_H

#include "DPXHeader.h"

#include <ZolFB/StreamingFrameBufferIO.h>
#include <string>

namespace ZolFB {

// The DPX image plug-in: reads DPX files of 8, 10, 12 and 16 bits per
// component (and Cineon files that carry a DPX name), writes 10-bit RGB DPX
// files with their film, television and source header fields.
class IOdpx : public StreamingFrameBufferIO
{
  public:
    // The layout of the frame buffers made from 10-bit data.
    enum StorageFormat : int
    {
        RGB8 = 0,
        RGB16 = 1,
        RGBA8 = 2,
        RGBA16 = 3,
        RGB10_A2 = 4,
        A2_BGR10 = 5,
        RGB8_PLANAR = 6,
        RGB16_PLANAR = 7
    };

    using DPXHeader = ZolFB::DPXHeader;
    using DPXImageInformation = ZolFB::DPXImageInformation;

    IOdpx(StorageFormat format, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync);
    // `formatName`: one of the enumerator names, or "RGB10" for RGB10_A2; any other text gives RGB8.
    IOdpx(const std::string& formatName, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync);
    ~IOdpx() override;

    std::string about() const override;
    void readImages(FrameBufferVector& buffers, const std::string& path, const ReadRequest& request) const override;
    void writeImage(const FrameBuffer& buffer, const std::string& path, const WriteRequest& request) const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;

    // "useChromaticies": the chromaticity flag handed to the Cineon reader.
    bool getBoolAttribute(const std::string& name) const override;
    void setBoolAttribute(const std::string& name, bool value) override;
    // "format": the storage format by name.
    std::string getStringAttribute(const std::string& name) const override;
    void setStringAttribute(const std::string& name, const std::string& value) override;

    StorageFormat storageFormat() const { return m_storageFormat; }
    bool useChromaticities() const { return m_useChromaticities; }

    // The header's fields as attributes of `fb`, and the colour description
    // implied by element `element`'s codes.
    void readAttrs(FrameBuffer& fb, DPXHeader& header, int element) const;

  private:
    void init();

    bool m_useChromaticities;
    StorageFormat m_storageFormat;
};

// A text attribute from a fixed-width header field: nothing when the field's
// first byte is 0 or 255; otherwise the bytes up to the first NUL (at most
// `width`), each byte above 126 replaced by "?".
void setAttr(FrameBuffer& fb, const char* name, const char* field, size_t width);

} // namespace ZolFB

#endif
