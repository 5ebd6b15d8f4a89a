#include "VideoFrame.h"

#include "Counted.h"

#include <memory>

namespace DeckLinkStandIn {

long rowBytesFor(BMDPixelFormat pixelFormat, long width)
{
    switch (pixelFormat)
    {
    case bmdFormat8BitYUV: return 2 * width;
    case bmdFormat10BitYUV: return (width + 47) / 48 * 128; // 48 pixels in 128 bytes
    case bmdFormat8BitBGRA:
    case bmdFormat10BitRGBXLE: return 4 * width;
    case bmdFormat12BitRGBLE: return (width + 7) / 8 * 36; // 8 pixels in 36 bytes
    default: return -1;
    }
}

namespace {

class VideoFrame : public Counted<IDeckLinkMutableVideoFrame>
{
  public:
    VideoFrame(long width, long height, long rowBytes, BMDPixelFormat pixelFormat, BMDFrameFlags flags)
        : Counted("IDeckLinkMutableVideoFrame", IID_IDeckLinkMutableVideoFrame), m_width(width), m_height(height),
          m_rowBytes(rowBytes), m_pixelFormat(pixelFormat), m_flags(flags),
          m_bytes(new uint8_t[static_cast<size_t>(rowBytes * height)]())
    {
    }

    long GetWidth() override { return m_width; }
    long GetHeight() override { return m_height; }
    long GetRowBytes() override { return m_rowBytes; }
    BMDPixelFormat GetPixelFormat() override { return m_pixelFormat; }
    BMDFrameFlags GetFlags() override { return m_flags; }
    HRESULT SetFlags(BMDFrameFlags flags) override
    {
        m_flags = flags;
        return S_OK;
    }

  private:
    const long m_width;
    const long m_height;
    const long m_rowBytes;
    const BMDPixelFormat m_pixelFormat;
    BMDFrameFlags m_flags;
    const std::unique_ptr<uint8_t[]> m_bytes;
};

} // namespace

IDeckLinkMutableVideoFrame* makeVideoFrame(long width, long height, long rowBytes, BMDPixelFormat pixelFormat,
                                           BMDFrameFlags flags)
{
    return new VideoFrame(width, height, rowBytes, pixelFormat, flags);
}

} // namespace DeckLinkStandIn
