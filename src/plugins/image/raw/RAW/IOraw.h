#ifndef RAW_IORAW_H
#define RAW_IORAW_H

#include <ZolFB/FrameBufferIO.h>

#include <string>

namespace ZolFB {

// Camera raw files through LibRaw: linear 16-bit R, G and B planes in sRGB or
// Adobe RGB primaries, with the white balance and shooting values as
// attributes. Does not write.
class IOraw : public FrameBufferIO
{
  public:
    // threads -1: three quarters of the processors. scale -1.0: derived from
    // each file's white balance. primaries "AdobeRGB" or anything else for sRGB.
    // bruteForce: offer every type to the host for files of any extension.
    IOraw(int threads, double scale, std::string primaries, bool bruteForce);

    std::string about() const override;
    void getImageInfo(const std::string& path, FBInfo& info) const override;
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;

  private:
    [[maybe_unused]] int m_threads; // kept for the host; LibRaw chooses its own threads
    double m_scale;
    std::string m_primaries;
};

} // namespace ZolFB

#endif
