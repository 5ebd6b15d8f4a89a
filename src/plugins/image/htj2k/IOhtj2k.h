#ifndef ZOL_HTJ2K_IOHTJ2K_H
#define ZOL_HTJ2K_IOHTJ2K_H

#include <ZolFB/StreamingFrameBufferIO.h>

namespace ZolFB {

// Reads raw HTJ2K code-stream files ("j2c") through decodeHTJ2K. Writing and
// every other operation are the base's.
class IOhtj2k : public StreamingFrameBufferIO
{
  public:
    IOhtj2k(IOType ioMethod, size_t ioSize, int ioMaxAsync);

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    // The request is not consulted.
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
};

} // namespace ZolFB

#endif
