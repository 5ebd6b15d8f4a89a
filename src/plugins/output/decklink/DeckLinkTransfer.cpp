// Reading the host's pictures back from OpenGL into the board's frames.
#include "DeckLinkVideoDevice.h"

#include "DeckLinkOwned.h"

#include <ZolFB/PixelConverters.h>
#include <ZolGLF/GLFBO.h>

#include <algorithm>
#include <stdexcept>

namespace BmdOutput {

namespace {

// The frame's pixel memory, open for writing while it lives.
class FrameAccess
{
  public:
    // Gets the buffer interface, opens it and takes its address, throwing the given text if a step
    // fails. An object that exists therefore has a non-null address, and callers need no check of
    // their own.
    FrameAccess(IDeckLinkMutableVideoFrame* frame, const char* failure)
    {
        void* buffer = nullptr;
        if (frame->QueryInterface(IID_IDeckLinkVideoBuffer, &buffer) != S_OK || !buffer)
            throw std::runtime_error(failure);
        m_buffer.reset(static_cast<IDeckLinkVideoBuffer*>(buffer));
        if (m_buffer->StartAccess(bmdBufferAccessReadAndWrite) != S_OK) throw std::runtime_error(failure);
        if (m_buffer->GetBytes(&m_bytes) != S_OK || !m_bytes)
        {
            // The destructor does not run for a constructor that throws, so the access opened just
            // above has to be ended by hand here.
            m_buffer->EndAccess(bmdBufferAccessReadAndWrite);
            throw std::runtime_error(failure);
        }
    }
    // This body runs before m_buffer is destroyed, so the access ends while the interface is still
    // held.
    ~FrameAccess() { m_buffer->EndAccess(bmdBufferAccessReadAndWrite); }
    FrameAccess(const FrameAccess&) = delete;
    FrameAccess& operator=(const FrameAccess&) = delete;

    void* bytes() const { return m_bytes; }

  private:
    Owned<IDeckLinkVideoBuffer> m_buffer;
    void* m_bytes = nullptr;
};

} // namespace

// Sizes both the pixel buffers and m_readBack, so the two read-back methods agree. The floor of 4
// means a 2-byte format still takes 4 bytes per pixel, while an 8-byte one keeps its 8. An index
// outside the current list throws.
size_t DeckLinkVideoDevice::readBackPixelSize() const
{
    return std::max<size_t>(4, pixelSizeInBytes(m_dataFormats.at(m_dataFormat).internalFormat));
}

// Needs the picture size that open reads from the board. A stereo device starts two reads per
// transfer and so gets twice the buffers: a ring size of 5 makes 10, each 1920 * 1080 * 4 =
// 8294400 bytes for a 4-byte picture of that size.
void DeckLinkVideoDevice::bind(const ZolGLF::GLVideoDevice*) const
{
    if (m_usePBO)
        m_pboRing.create(m_ringBufferSize * (m_stereo ? 2 : 1), readBackPixelSize() * m_width * m_height,
                         GL_STATIC_READ);
    resetClock();
}

void DeckLinkVideoDevice::bind2(const ZolGLF::GLVideoDevice* left, const ZolGLF::GLVideoDevice*) const
{
    // One call serves both eyes, because the ring made there is already doubled for stereo.
    bind(left);
}

void DeckLinkVideoDevice::unbind() const
{
    if (!m_usePBO) return;
    m_pboRing.destroy();
    // These point into the ring just destroyed; left set, the next transfer would collect from a
    // dead slot.
    m_lastPBO[0] = m_lastPBO[1] = nullptr;
}

void DeckLinkVideoDevice::transfer(const ZolGLF::GLFBO* fbo) const
{
    // While closed the frame ring may be empty, and transferChannel takes its front without
    // asking.
    if (!m_isOpen) return;
    transferChannel(0, fbo);
    advanceRun();
    reportSkippedFrame();
}

void DeckLinkVideoDevice::transfer2(const ZolGLF::GLFBO* left, const ZolGLF::GLFBO* right) const
{
    if (!m_isOpen) return;
    // Each channel collects its own read of the previous transfer, so with
    // either method the left frame of a pair carries the left picture.
    transferChannel(0, left);
    // The right eye must come second: each call takes the next frame of the ring, so left gets
    // frame 2k and right gets 2k + 1, the one a pair is looked up by.
    transferChannel(1, right);
    advanceRun();
}

void DeckLinkVideoDevice::transferChannel(size_t channel, const ZolGLF::GLFBO* fbo) const
{
    fbo->bind(GL_FRAMEBUFFER);
    // The oldest frame is taken and put straight at the back, so it comes round again after
    // m_outputRingSize calls: with 5 frames, the first one is filled again by the sixth call.
    IDeckLinkMutableVideoFrame* frame = m_outputFrames.front();
    m_outputFrames.pop_front();
    m_outputFrames.push_back(frame);
    if (m_usePBO)
        transferChannelPBO(channel, fbo, frame);
    else
        transferChannelReadPixels(fbo, frame);
    // The second channel fills the right eyes, which key their pairs.
    if (channel == 1)
        m_currentStereoProvider = stereoProviderFor(frame);
    else if (!m_stereo)
        m_currentOutputFrame = frame;
}

void DeckLinkVideoDevice::transferChannelPBO(size_t channel, const ZolGLF::GLFBO* fbo,
                                             IDeckLinkMutableVideoFrame* frame) const
{
    const size_t slot = m_stereo && channel == 0 ? 1 : 0;
    // The frame receives the picture whose read was started one transfer earlier, which gives the
    // GPU time to finish it. On the first transfer after bind nothing is pending and the frame's
    // memory is left as it was.
    if (ZolGLF::PixelPackRing::Slot* previous = m_lastPBO[slot])
    {
        // Cleared before collecting, so a conversion that throws does not leave the same slot to
        // be collected twice.
        m_lastPBO[slot] = nullptr;
        ZolGLF::PixelPackRing::collect(previous, [&](const void* pixels) { convertInto(pixels, frame); });
    }
    m_lastPBO[slot] = m_pboRing.start(fbo, GLsizei(m_width), GLsizei(m_height), m_glFormat,
                                      ZolGLF::readBackType(m_glType));
}

void DeckLinkVideoDevice::transferChannelReadPixels(const ZolGLF::GLFBO* fbo, IDeckLinkMutableVideoFrame* frame) const
{
    const BMDPixelFormat pixelFormat = m_dataFormats.at(m_dataFormat).pixelFormat;
    // Only these frames hold a read-back pixel in the same 4 bytes; the others
    // are read whole and converted as the pixel buffers are.
    if (pixelFormat == bmdFormat8BitBGRA || pixelFormat == bmdFormat10BitRGBXLE)
    {
        const FrameAccess access(frame, "Failed to get output video frame buffer");
        glReadPixels(0, 0, GLsizei(m_width), GLsizei(m_height), m_glFormat, m_glType, access.bytes());
    }
    else
    {
        // The size stays the same for a given format and mode, so repeated transfers reuse the
        // memory.
        m_readBack.resize(readBackPixelSize() * m_width * m_height);
        glReadPixels(0, 0, GLsizei(m_width), GLsizei(m_height), m_glFormat, ZolGLF::readBackType(m_glType),
                     m_readBack.data());
        convertInto(m_readBack.data(), frame);
    }
    fbo->endExternalReadback();
}

void DeckLinkVideoDevice::convertInto(const void* readBack, IDeckLinkMutableVideoFrame* frame) const
{
    const DeckLinkDataFormat& data = m_dataFormats.at(m_dataFormat);
    const int w = int(m_width), h = int(m_height);
    // The board may pad its rows, so its row length is passed apart from that of the read-back,
    // which is tightly packed.
    const size_t rowBytes = size_t(frame->GetRowBytes());
    // The frame stays open while it is written, so the board never reads half a picture.
    const FrameAccess access(frame, "Failed to get video frame buffer");
    void* bytes = access.bytes();
    // The order of the tests matters. The second one takes every internal format numbered above
    // YCbCr8_422 as 10-bit 4:2:2, so it depends on the order of that enumeration; the RGB cases
    // are reached only by lower values.
    if (data.internalFormat == ZolApp::VideoDevice::YCbCr8_422)
        subsample422_8bit_UYVY_MP(w, h, readBack, bytes);
    else if (data.internalFormat > ZolApp::VideoDevice::YCbCr8_422)
        subsample422_10bit_MP(w, h, readBack, bytes, m_width * 4, rowBytes);
    else if (m_glType == GL_UNSIGNED_INT_10_10_10_2)
        convert_ABGR10_to_RGBA10_MP(w, h, readBack, bytes);
    else if (data.pixelFormat == bmdFormat12BitRGBLE)
        convert_RGB16_to_RGB12_MP(w, h, readBack, bytes, m_width * 6, rowBytes);
    else
        FastMemcpy_MP(bytes, readBack, m_width * m_height * 4);
}

} // namespace BmdOutput
