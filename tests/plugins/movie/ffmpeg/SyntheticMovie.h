#ifndef MOVIEFFMPEG_TEST_SYNTHETICMOVIE_H
#define MOVIEFFMPEG_TEST_SYNTHETICMOVIE_H

#include <ZolMovie/Movie.h>
#include <cstdint>
#include <functional>
#include <string>

// A source movie made in memory: RGBA pictures of 8-bit samples that carry
// their frame number, and per channel a sine (or any sample function).
// Hooks make it a bad source: a throw at one frame, no picture, a picture of
// another size.
class SyntheticMovie : public ZolMovie::Movie
{
  public:
    // The sample of channel `channel` (R, G, B, A) at (x, y) of frame `frame`:
    // smooth gradients, the frame number in blue, opaque alpha.
    static uint8_t sample(int x, int y, int channel, int frame);
    // Sample `index` (from time 0) of audio channel `channel`: 0.5 x sine of
    // 440 x (channel + 1) Hz.
    static float sine(int channel, int64_t index, double rate);

    struct Shape
    {
        int width = 64;
        int height = 48;
        int first = 1;
        int last = 24;
        float fps = 24.0f;
        bool video = true;
        int audioChannels = 2; // 0: no audio
        double audioRate = 48000.0;
    };
    explicit SyntheticMovie(const Shape& shape);

    std::function<float(int channel, int64_t index)> audio; // default: sine
    int throwAtFrame = -1;     // imagesAtFrame throws for this frame
    bool noPicture = false;    // imagesAtFrame hands out nothing
    int pictureWidth = 0;      // non-zero: pictures this wide instead
    ZolFB::FrameBuffer::DataType dataType = ZolFB::FrameBuffer::UCHAR;
    ZolFB::FrameBuffer::Orientation orientation = ZolFB::FrameBuffer::TOPLEFT;
    int pictureRequests = 0;

    ZolMovie::MovieInfo& description() { return m_info; }

    void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) override;
    void identifiersAtFrame(const ReadRequest& request, StringVector& ids) override;
    size_t audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer) override;
};

#endif
