#ifndef OIIO_IOOIIO_H
#define OIIO_IOOIIO_H

#include <ZolFB/FrameBufferIO.h>

#include <string>

namespace ZolFB {

// The formats OpenImageIO reads: one subimage per read, picked by a view name
// ("View N") or, for Photoshop documents, a layer name ("Layer N"), with the
// file's metadata and ICC profile as attributes. Does not write.
class IOoiio : public FrameBufferIO
{
  public:
    IOoiio();

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;
};

} // namespace ZolFB

#endif
