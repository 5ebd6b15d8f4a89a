#ifndef ZOL_DEPTH_IOZ_H
#define ZOL_DEPTH_IOZ_H

#include <ZolFB/FrameBufferIO.h>

namespace ZolFB {

// Reads renderer depth files ("z", "zfile") into one-channel float buffers
// with their camera matrices as text attributes, marked as non-colour data.
// Nothing is written.
class IOz : public FrameBufferIO
{
  public:
    // With `clearFarDepths`, depths of 1e30 and more (the renderer's value for
    // pixels where nothing was hit) read as 0.
    explicit IOz(bool clearFarDepths);

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    // The request is not consulted.
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    // Depth files are not written: returns at once.
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;

  private:
    bool m_clearFarDepths;
};

} // namespace ZolFB

#endif
