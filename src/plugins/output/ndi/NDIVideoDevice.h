#ifndef NDI_NDIVIDEODEVICE_H
#define NDI_NDIVIDEODEVICE_H

#include "NDIFormats.h"

#include <NDI/NDILib.h>
#include <ZolGLF/GL.h>
#include <ZolGLF/GLBindableVideoDevice.h>
#include <ZolGLF/PixelPackRing.h>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace NDI {

class NDIModule;

// One NDI source: each frame the host hands over is read back from OpenGL,
// put in the wire layout of the data format and sent, after the frame's audio.
// Stereo pairs go out as consecutive frames. Everything runs on the host's
// OpenGL thread.
class NDIVideoDevice : public ZolGLF::GLBindableVideoDevice
{
  public:
    NDIVideoDevice(NDIModule* module, const std::string& name);
    ~NDIVideoDevice() override;

    size_t numVideoFormats() const override;
    VideoFormat videoFormatAtIndex(size_t index) const override;
    void setVideoFormat(size_t index) override;
    size_t currentVideoFormat() const override;
    size_t numDataFormats() const override;
    DataFormat dataFormatAtIndex(size_t index) const override;
    void setDataFormat(size_t index) override;
    size_t currentDataFormat() const override;
    size_t numAudioFormats() const override;
    // Throws std::out_of_range past the last format.
    AudioFormat audioFormatAtIndex(size_t index) const override;
    void setAudioFormat(size_t index) override;
    size_t currentAudioFormat() const override;
    size_t numSyncModes() const override;
    // Throws std::out_of_range past the last mode.
    SyncMode syncModeAtIndex(size_t index) const override;
    void setSyncMode(size_t index) override;
    size_t currentSyncMode() const override;
    size_t numSyncSources() const override;
    SyncSource syncSourceAtIndex(size_t index) const override;
    size_t currentSyncSource() const override;
    Timing timing() const override;
    VideoFormat format() const override;
    size_t width() const override;
    size_t height() const override;
    double deviceLatency() const override;
    size_t asyncMaxMappedBuffers() const override;
    // The exact samples of five frames, which repeat at every rate offered.
    void audioFrameSizeSequence(std::vector<size_t>& sizes) const override;
    void open(const std::vector<std::string>& args) override;
    void close() override;
    bool isOpen() const override;
    void clearCaches() const override;

    void bind(const ZolGLF::GLVideoDevice* device) const override;
    void bind2(const ZolGLF::GLVideoDevice* left, const ZolGLF::GLVideoDevice* right) const override;
    void unbind() const override;
    void transfer(const ZolGLF::GLFBO* fbo) const override;
    void transfer2(const ZolGLF::GLFBO* left, const ZolGLF::GLFBO* right) const override;
    // The audio of the next frame: at most that frame's cadence entry of
    // sample frames is taken from `count`, the rest is silence; null stops audio.
    void transferAudio(void* samples, size_t count) const override;
    bool willBlockOnTransfer() const override;
    bool readyForTransfer() const override;

    // The verbose option of the last open.
    static bool m_isInfoFeedback;

  private:
    void freeBuffers();
    void transferChannel(const ZolGLF::GLFBO* fbo) const;
    void transferChannelPBO(const ZolGLF::GLFBO* fbo, unsigned char* dst) const;
    void transferChannelReadPixels(const ZolGLF::GLFBO* fbo, unsigned char* dst) const;
    // The read-back (in `src`, rows bottom first) into the wire layout at dst.
    void copyToWire(const unsigned char* src, unsigned char* dst) const;
    void sendAudio() const;

    std::vector<NDIDataFormat> m_dataFormats;
    std::vector<NDIVideoFormat> m_videoFormats;
    NDIlib_send_instance_t m_sender = nullptr;
    mutable NDIlib_video_frame_v2_t m_videoFrame;
    mutable NDIlib_audio_frame_interleaved_16s_t m_audio16;
    mutable NDIlib_audio_frame_interleaved_32s_t m_audio32;
    mutable NDIlib_audio_frame_interleaved_32f_t m_audio32f;
    mutable std::deque<std::vector<unsigned char>> m_sendBuffers;
    mutable unsigned char* m_currentSendBuffer = nullptr;
    mutable std::vector<unsigned char> m_readBack; // direct read-back awaiting conversion
    mutable ZolGLF::PixelPackRing m_pboRing;
    mutable ZolGLF::PixelPackRing::Slot* m_pending = nullptr; // the read started by the last transfer
    mutable bool m_audioPresent = false;
    mutable std::vector<unsigned char> m_audioBuffer; // two halves, each for the largest cadence entry
    mutable size_t m_audioHalf = 0;                   // the half the next transferAudio fills
    mutable size_t m_halfSamples[2] = {0, 0};         // sample frames held by each half
    std::vector<size_t> m_cadence;                    // sample frames per frame, five frames
    bool m_usePBO = true;
    size_t m_ringSize;
    bool m_open = false;
    size_t m_width = 0;
    size_t m_height = 0;
    size_t m_audioFormat = 0;
    size_t m_videoFormat = 0;
    size_t m_dataFormat = 0;
    size_t m_syncMode = 0;
    size_t m_bytesPerSample = 0;
    size_t m_channels = 0;
    ZolAudio::Format m_sampleFormat = ZolAudio::Int16Format;
    GLenum m_glFormat = 0;
    GLenum m_glType = 0;
};

} // namespace NDI

#endif
