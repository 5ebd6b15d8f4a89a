#ifndef ZOL_FUZZ_IMAGEPLUGIN_H
#define ZOL_FUZZ_IMAGEPLUGIN_H

#include <ZolFB/FrameBufferIO.h>

#include <string>

namespace ZolFuzz {

// An image plug-in as the host loads it: dlopen from the build's plug-in
// folder and `create` (with the options variable unset, so defaults), kept
// for the whole run.
class ImagePlugin
{
  public:
    explicit ImagePlugin(const std::string& name);
    ImagePlugin(const ImagePlugin&) = delete;
    ImagePlugin& operator=(const ImagePlugin&) = delete;

    ZolFB::FrameBufferIO& io() const { return *m_io; }

    // What the host does with a file: getImageInfo, then readImages with
    // `request`. A failure the host reports (a std::exception, which every
    // ZolExc::Exception is) ends that call; any other exception escapes. The
    // buffers read are deleted.
    void readAll(const std::string& path, const ZolFB::FrameBufferIO::ReadRequest& request) const;

  private:
    ZolFB::FrameBufferIO* m_io = nullptr;
};

} // namespace ZolFuzz

#endif
