#ifndef CINEON_IOCIN_H
#define CINEON_IOCIN_H

#include <Cineon/CineonHeader.h>

#include <FilmScan/FilmScanIO.h>
#include <string>

namespace ZolUtil {
class FileStream;
}

namespace ZolFB {

// The Cineon image plug-in: reads Cineon files (one big-endian word of 10-bit
// red, green and blue per pixel) into frame buffers of a chosen layout and
// writes frame buffers as linear Cineon files.
class IOcin : public FilmScanIO
{
  public:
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

    // The header's colour description and fields as attributes of `fb`.
    void readAttrs(FrameBuffer& fb, FileInformation& file, ImageInformation& image, DataFormatInformation& format,
                   ImageOriginInformation& origin, FilmInformation& film) const;

  private:
    void init();
};

} // namespace ZolFB

#endif
