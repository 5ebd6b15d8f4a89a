#ifndef ZOLFB_IOCIN_H
#define ZOLFB_IOCIN_H

#include "CineonHeader.h"

#include <ZolFB/StreamingFrameBufferIO.h>
#include <string>

namespace ZolUtil {
class FileStream;
}

namespace ZolFB {

// The Cineon image plug-in: reads Cineon files (one big-endian word of 10-bit
// red, green and blue per pixel) into frame buffers of a chosen layout and
// writes frame buffers as linear Cineon files.
class IOcin : public StreamingFrameBufferIO
{
  public:
    // The layout of the frame buffers the reader fills.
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

    using FileInformation = Cineon::FileInformation;
    using ImageInformation = Cineon::ImageInformation;
    using DataFormatInformation = Cineon::DataFormatInformation;
    using ImageOriginInformation = Cineon::ImageOriginInformation;
    using FilmInformation = Cineon::FilmInformation;

    IOcin(StorageFormat format, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync);
    // `format`: one of the enumerator names, or "RGB10" for RGB10_A2; any other text gives RGB8.
    IOcin(const std::string& format, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync);
    ~IOcin() override;

    std::string about() const override;
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    // Reads from a stream that holds the whole file.
    void readImage(ZolUtil::FileStream& stream, FrameBuffer& fb, const std::string& path,
                   const ReadRequest& request) const;
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;

    // "useChromaticies": apply the file's chromaticities as primaries.
    bool getBoolAttribute(const std::string& name) const override;
    void setBoolAttribute(const std::string& name, bool value) override;
    // "format": the storage format by name.
    std::string getStringAttribute(const std::string& name) const override;
    void setStringAttribute(const std::string& name, const std::string& value) override;

    StorageFormat storageFormat() const { return m_format; }
    bool useChromaticities() const { return m_useChromaticities; }

    // The header's colour description and fields as attributes of `fb`.
    void readAttrs(FrameBuffer& fb, FileInformation& file, ImageInformation& image, DataFormatInformation& format,
                   ImageOriginInformation& origin, FilmInformation& film) const;

  private:
    void init();

    bool m_useChromaticities;
    StorageFormat m_format;
};

} // namespace ZolFB

#endif
