#ifndef FILMSCAN_FILMSCANIO_H
#define FILMSCAN_FILMSCANIO_H

#include <FilmScan/StorageFormat.h>
#include <ZolFB/StreamingFrameBufferIO.h>
#include <string>

namespace ZolFB {

// What the DPX and Cineon plug-in objects share: the storage format of the
// frame buffers they make and whether they apply a file's chromaticities,
// both also reachable as the host's attributes "format" (by name) and
// "useChromaticies".
class FilmScanIO : public StreamingFrameBufferIO
{
  public:
    using StorageFormat = ZolFB::StorageFormat;

    StorageFormat storageFormat() const { return m_storageFormat; }
    bool useChromaticities() const { return m_useChromaticities; }

    bool getBoolAttribute(const std::string& name) const override;
    void setBoolAttribute(const std::string& name, bool value) override;
    // An unknown format name leaves the format as it is.
    std::string getStringAttribute(const std::string& name) const override;
    void setStringAttribute(const std::string& name, const std::string& value) override;

  protected:
    FilmScanIO(const std::string& identifier, const std::string& sortKey, StorageFormat format,
               bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync);

    bool m_useChromaticities;
    StorageFormat m_storageFormat;
};

} // namespace ZolFB

#endif
