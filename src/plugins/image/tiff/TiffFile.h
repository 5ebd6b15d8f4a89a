#ifndef TIFF_TIFFFILE_H
#define TIFF_TIFFFILE_H

#include "TiffStream.h"

#include <ZolFB/StreamingFrameBufferIO.h>
#include <ZolUtil/FileStream.h>

#include <tiffio.h>

#include <memory>
#include <string>

namespace ZolFB {
namespace Tiff {

// The most libtiff may allocate at once for one file (a strip, a tile, its
// decoding state). Hostile headers ask for far more; a real strip or tile of
// this size would be a strip of a 2-gigapixel image.
constexpr tmsize_t maxLibraryAllocation = tmsize_t(1) << 30;

// A TIFF file open for reading: libtiff's own file access for I/O method 0,
// the host's file stream (the whole file in memory) for the others. Closed
// when the object goes.
class TiffFile
{
  public:
    // Throws ZolFB::Exception `failure` followed by the path in double quotes
    // when the file cannot be read or libtiff does not take it.
    TiffFile(const std::string& path, StreamingFrameBufferIO::IOType method, size_t ioSize, int ioMaxAsync,
             const char* failure);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* handle() const { return m_tif; }

  private:
    std::unique_ptr<ZolUtil::FileStream> m_stream;
    StreamHandle m_position{};
    TIFF* m_tif = nullptr;
};

} // namespace Tiff
} // namespace ZolFB

#endif
