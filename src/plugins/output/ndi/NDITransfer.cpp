// The per-frame path: read-back, conversion to the wire layout, sending.
#include "NDIVideoDevice.h"

#include <ZolFB/PixelConverters.h>
#include <ZolGLF/GLFBO.h>

#include <algorithm>
#include <cstring>

namespace NDI {

void NDIVideoDevice::bind(const ZolGLF::GLVideoDevice*) const
{
    // Four bytes per pixel holds for each offered format, P216 included, since it is read as
    // packed 4:4:4 and converted later. At 1920x1080 a slot takes 8,294,400 bytes. The basic
    // method needs no ring.
    if (m_usePBO) m_pboRing.create(m_ringSize, m_width * m_height * 4, GL_STREAM_READ);
    resetClock();
}

void NDIVideoDevice::bind2(const ZolGLF::GLVideoDevice* left, const ZolGLF::GLVideoDevice*) const { bind(left); }

void NDIVideoDevice::unbind() const
{
    m_pboRing.destroy();
    // The pending slot came from the ring just destroyed, so the next transfer must not collect
    // it.
    m_pending = nullptr;
}

void NDIVideoDevice::transfer(const ZolGLF::GLFBO* fbo) const
{
    if (!m_open) return;
    transferChannel(fbo);
    incrementClock();
}

void NDIVideoDevice::transfer2(const ZolGLF::GLFBO* left, const ZolGLF::GLFBO* right) const
{
    if (!m_open) return;
    // Read-back through pixel buffers sends each frame one call late, so the
    // right eye is read first and the eyes still go out left, right.
    if (m_usePBO)
    {
        transferChannel(right);
        transferChannel(left);
    }
    else
    {
        transferChannel(left);
        transferChannel(right);
    }
    incrementClock();
}

void NDIVideoDevice::transferChannel(const ZolGLF::GLFBO* fbo) const
{
    // Done before either read-back path, as glReadPixels takes its pixels from the bound
    // framebuffer.
    fbo->bind(GL_FRAMEBUFFER);
    // The oldest buffer moves to the back and is filled again. Moving a vector hands over its
    // storage, so no pixels are copied and the other buffers keep their addresses. With a ring of
    // one, the same buffer is used each time.
    m_sendBuffers.push_back(std::move(m_sendBuffers.front()));
    m_sendBuffers.pop_front();
    unsigned char* dst = m_sendBuffers.back().data();
    if (m_usePBO)
        transferChannelPBO(fbo, dst);
    else
        transferChannelReadPixels(fbo, dst);
    m_currentSendBuffer = dst;

    const int w = m_videoFrame.xres;
    const int h = m_videoFrame.yres;
    if (m_videoFrame.FourCC == NDIlib_FourCC_video_type_P216)
    {
        // The conversion has already turned the picture upright.
        m_videoFrame.line_stride_in_bytes = 2 * w;
        m_videoFrame.p_data = dst;
    }
    else
    {
        // OpenGL's first row is the bottom one: hand the rows over last first.
        m_videoFrame.line_stride_in_bytes = -4 * w;
        m_videoFrame.p_data = dst + size_t(4 * w) * size_t(h - 1);
    }

    // Must precede the video send, so that a frame's sound is handed over before its picture.
    if (m_audioPresent) sendAudio();
    // This send is synchronous: NDI no longer needs the buffer once it returns.
    NDIlib_send_send_video_v2(m_sender, &m_videoFrame);
}

void NDIVideoDevice::copyToWire(const unsigned char* src, unsigned char* dst) const
{
    // P216 splits the packed pixels into a luma plane at dst and a chroma plane width * height * 2
    // bytes further on. The other layouts match the read-back byte for byte and are simply copied.
    if (m_videoFrame.FourCC == NDIlib_FourCC_video_type_P216)
        packedYUV444_10bits_to_P216_MP(int(m_width), int(m_height), src, dst, dst + m_width * m_height * 2,
                                       4 * m_width, 2 * m_width, true);
    else
        FastMemcpy_MP(dst, src, m_width * m_height * 4);
}

void NDIVideoDevice::transferChannelPBO(const ZolGLF::GLFBO* fbo, unsigned char* dst) const
{
    // Finish the read-back the previous call started.
    if (ZolGLF::PixelPackRing::Slot* pending = m_pending)
    {
        // Cleared before collecting, so an exception on the way cannot leave the same slot to be
        // collected twice.
        m_pending = nullptr;
        ZolGLF::PixelPackRing::collect(pending, [&](const void* pixels) {
            copyToWire(static_cast<const unsigned char*>(pixels), dst);
        });
    }
    // Started only after the older one is collected. Its pixels reach a send buffer at the next
    // call; on the first call after open() nothing is pending and the buffer goes out still
    // zeroed.
    m_pending =
        m_pboRing.start(fbo, GLsizei(m_width), GLsizei(m_height), m_glFormat, ZolGLF::readBackType(m_glType));
}

void NDIVideoDevice::transferChannelReadPixels(const ZolGLF::GLFBO* fbo, unsigned char* dst) const
{
    if (m_videoFrame.FourCC == NDIlib_FourCC_video_type_P216)
    {
        // The same read and conversion as the pixel-buffer path, so both send the same planes.
        m_readBack.resize(m_width * m_height * 4);
        glReadPixels(0, 0, GLsizei(m_width), GLsizei(m_height), m_glFormat, ZolGLF::readBackType(m_glType),
                     m_readBack.data());
        copyToWire(m_readBack.data(), dst);
    }
    else
    {
        // The wire layout equals the read-back here, so the pixels go straight into the send
        // buffer. The call waits for the GPU, but the frame is sent in the same transfer.
        glReadPixels(0, 0, GLsizei(m_width), GLsizei(m_height), m_glFormat, m_glType, dst);
    }
    fbo->endExternalReadback();
}

void NDIVideoDevice::sendAudio() const
{
    // The half the last transferAudio filled.
    const size_t half = m_audioHalf == 1 ? 0 : 1;
    const size_t halfBytes = m_audioBuffer.size() / 2;
    unsigned char* data = m_audioBuffer.data() + half * halfBytes;
    const int samples = int(m_halfSamples[half]);
    // The three descriptors differ only in sample type; open() has already set their rate and
    // channel count. Counts are per channel, not totals over the channels.
    switch (m_sampleFormat)
    {
    case ZolAudio::Float32Format:
        m_audio32f.no_samples = samples;
        m_audio32f.p_data = reinterpret_cast<float*>(data);
        NDIlib_util_send_send_audio_interleaved_32f(m_sender, &m_audio32f);
        break;
    case ZolAudio::Int16Format:
        m_audio16.no_samples = samples;
        m_audio16.p_data = reinterpret_cast<int16_t*>(data);
        NDIlib_util_send_send_audio_interleaved_16s(m_sender, &m_audio16);
        break;
    // Int32 lands here, the only other sample format in the audio table.
    default:
        m_audio32.no_samples = samples;
        m_audio32.p_data = reinterpret_cast<int32_t*>(data);
        NDIlib_util_send_send_audio_interleaved_32s(m_sender, &m_audio32);
        break;
    }
}

void NDIVideoDevice::transferAudio(void* samples, size_t count) const
{
    // Also protects the modulo below, as the cadence is empty until the first open().
    if (!m_open) return;
    if (!samples)
    {
        // Later video frames then go out without sound until samples arrive again.
        m_audioPresent = false;
        return;
    }
    m_audioPresent = true;
    // The cadence entry of the frame this audio goes with.
    const size_t frameSamples = m_cadence[m_frameCount % m_cadence.size()];
    const size_t sampleBytes = m_bytesPerSample * m_channels;
    const size_t halfBytes = m_audioBuffer.size() / 2;
    unsigned char* half = m_audioBuffer.data() + m_audioHalf * halfBytes;
    // The cadence, not the caller, decides the length: surplus samples are dropped and missing
    // ones become silence. For 16-bit stereo with 1602 samples due and 1600 given, 6400 bytes are
    // copied and 8 are zeroed.
    const size_t copied = std::min(count, frameSamples) * sampleBytes;
    std::memcpy(half, samples, copied);
    std::memset(half + copied, 0, frameSamples * sampleBytes - copied);
    m_halfSamples[m_audioHalf] = frameSamples;
    // Switches halves last, so sendAudio() finds the finished one on the other side.
    m_audioHalf ^= 1;
}

bool NDIVideoDevice::willBlockOnTransfer() const { return false; }
bool NDIVideoDevice::readyForTransfer() const { return true; }

} // namespace NDI
