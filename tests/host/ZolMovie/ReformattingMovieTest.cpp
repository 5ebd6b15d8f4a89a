/*
 * Puts ReformattingMovie over small in-memory movies and checks frame choice, pixel layout and
 * audio against values worked out by hand. The main source writes frame, column and row into its
 * pixels and time into its audio, so each result reveals which source sample it came from. A
 * second source replaces the pictures with YUV and is strict about the audio buffer it gets. The
 * tests set the output format first and then make requests; images come back as raw pointers that
 * the receiver must delete.
 */
#include <ZolMovie/ReformattingMovie.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <gtest/gtest.h>

using namespace ZolMovie;
using ZolFB::FrameBuffer;

namespace {

// A 4x2 RGB 8-bit movie at 24 fps, frames 1..24; pixel (x, y) of frame f holds
// R = f, G = x, B = y (row 0 stored first, bottom-first orientation); mono
// audio at 8000 Hz whose sample n is n / 8000.
class SourceMovie : public Movie
{
  public:
    SourceMovie()
    {
        m_info.width = 4;
        m_info.height = 2;
        m_info.start = 1;
        m_info.end = 24;
        m_info.fps = 24.0f;
        m_info.video = m_info.audio = true;
        m_info.audioSampleRate = 8000.0;
        m_info.audioChannels = {ZolAudio::FrontCenter};
        m_info.orientation = FrameBuffer::NATURAL;
    }

    void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) override
    {
        auto* fb = new FrameBuffer(4, 2, 3, FrameBuffer::UCHAR);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
            {
                unsigned char* p = fb->scanline<unsigned char>(y) + 3 * x;
                // One byte holds the frame number, which is enough for frames up to 255.
                p[0] = static_cast<unsigned char>(request.frame);
                p[1] = static_cast<unsigned char>(x);
                p[2] = static_cast<unsigned char>(y);
            }
        // Lets a test see whether attributes of the source image reach the reformatted one.
        fb->newAttribute<std::string>("Source", "yes");
        buffers.push_back(fb);
    }
    void identifiersAtFrame(const ReadRequest& request, StringVector& ids) override
    {
        ids.push_back("frame" + std::to_string(request.frame));
    }
    size_t audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer) override
    {
        // Rounding matters because a product such as 0.001 * 8000 may land just below 8, and
        // truncation would lose a sample. The margin is added at both ends: 8 samples with a
        // margin of 2 give 12.
        const size_t n = size_t(std::llround(request.duration * 8000.0)) + 2 * request.margin;
        buffer.reconfigure(n, info().audioChannels, 8000.0, request.startTime, 0);
        // The buffer begins margin samples before startTime, so index margin holds the value for
        // startTime itself.
        const double first = request.startTime * 8000.0 - request.margin;
        for (size_t i = 0; i < n; ++i) buffer.pointer()[i] = float((first + double(i)) / 8000.0);
        return n;
    }
};

} // namespace

TEST(ReformattingMovie, PicksSourceFramesByTime)
{
    // Declared before the wrapper, which gets only its address, so that it is destroyed after it.
    SourceMovie source;
    ReformattingMovie movie(&source);
    movie.setFPS(48.0f);
    EXPECT_EQ(movie.info().end, 48);
    // Output frame f starts at (f - 1) / 48 s. Frame 2 starts at 1/48 s, still inside source frame
    // 1; frame 3 starts at 2/48 = 1/24 s, where source frame 2 begins. Frames 100 and -5 lie
    // outside the movie and are held at its last and first frame.
    const struct { int out, in; } cases[] = {{1, 1}, {2, 1}, {3, 2}, {48, 24}, {100, 24}, {-5, 1}};
    for (const auto& c : cases) EXPECT_EQ(movie.sourceFrame(c.out), c.in) << c.out;

    Movie::StringVector ids;
    Movie::ReadRequest request;
    // Frame 5 starts at 4/48 = 2/24 s, which is source frame 3.
    request.frame = 5;
    movie.identifiersAtFrame(request, ids);
    EXPECT_EQ(ids, Movie::StringVector{"frame3"});
}

TEST(ReformattingMovie, ReshapesPixelsToTheRequestedLayout)
{
    SourceMovie source;
    ReformattingMovie movie(&source);
    movie.setOutputChannelNames({"R", "G", "B", "A"});
    movie.setOutputDataType(FrameBuffer::USHORT);
    movie.setOutputOrientation(FrameBuffer::TOPLEFT);
    movie.setOutputResolution(8, 2);

    Movie::FrameBufferVector images;
    Movie::ReadRequest request;
    request.frame = 7;
    movie.imagesAtFrame(request, images);
    ASSERT_EQ(images.size(), 1u);
    std::unique_ptr<FrameBuffer> image(images[0]);
    ASSERT_EQ(image->width(), 8);
    ASSERT_EQ(image->numChannels(), 4);
    EXPECT_EQ(image->dataType(), FrameBuffer::USHORT);
    EXPECT_EQ(image->orientation(), FrameBuffer::TOPLEFT);
    EXPECT_TRUE(image->hasAttribute("Source"));
    // Top-first now: stored row 0 is the source's row 1. Column x comes from source column x / 2.
    const uint16_t* row0 = image->scanline<uint16_t>(0);
    // Widening 8 bits to 16 multiplies by 257, as 255 * 257 = 65535. R is frame 7 and B is source
    // row 1; G stays 0 for two pixels and becomes 257 at the third, which comes from source column
    // 1. The source has no alpha, so A is filled in as opaque.
    const uint16_t expectedRow0[] = {7 * 257, 0, 257, 65535, 7 * 257, 0, 257, 65535, 7 * 257, 257, 257, 65535};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(row0[i], expectedRow0[i]) << i;
}

TEST(ReformattingMovie, ResamplesAndMapsAudio)
{
    SourceMovie source;
    ReformattingMovie movie(&source);
    movie.setAudio(16000.0f, 1024, {ZolAudio::FrontLeft, ZolAudio::FrontRight});

    ZolAudio::AudioBuffer buffer;
    Movie::AudioReadRequest request;
    request.startTime = 1.0;
    request.duration = 0.001;
    EXPECT_EQ(movie.audioFillBuffer(request, buffer), 16u);
    ASSERT_EQ(buffer.numChannels(), 2u);
    EXPECT_EQ(buffer.rate(), 16000.0);
    // Output sample 15 is left out: it falls at 1 + 15/16000, beyond the last source sample of the
    // span at 1 + 7/8000 = 1 + 14/16000. The source is a straight ramp, so samples interpolated
    // linearly between its points match the formula too.
    for (size_t i = 0; i < 15; ++i)
    {
        const float expected = float(1.0 + double(i) / 16000.0);
        // Mono goes to both sides at 1/sqrt(2), which keeps the total power. Samples are
        // interleaved, so 2 * i is left and 2 * i + 1 is right.
        EXPECT_NEAR(buffer.pointer()[2 * i], expected * 0.70710678f, 1e-5) << i;
        EXPECT_EQ(buffer.pointer()[2 * i], buffer.pointer()[2 * i + 1]) << i;
    }
}

namespace {

// Decoded video as a movie reader hands it out: Y, U and V channels (video
// range), and audio only in the channels of the buffer it is given.
class DecodedMovie : public SourceMovie
{
  public:
    void imagesAtFrame(const ReadRequest&, FrameBufferVector& buffers) override
    {
        const FrameBuffer::StringVector names{"Y", "U", "V"};
        auto* fb = new FrameBuffer(2, 1, 3, FrameBuffer::UCHAR, nullptr, &names);
        // Two pixels in video range: luma 235 is white and 16 is black, both with neutral chroma
        // 128.
        const unsigned char samples[] = {235, 128, 128, 16, 128, 128};
        std::copy(std::begin(samples), std::end(samples), fb->pixels());
        buffers.push_back(fb);
    }
    size_t audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer) override
    {
        // Refuses a buffer not already set to mono at 8000 Hz, so the wrapper has to configure it
        // before asking.
        if (buffer.channels() != info().audioChannels || buffer.rate() != 8000.0) return 0;
        return SourceMovie::audioFillBuffer(request, buffer);
    }
};

} // namespace

TEST(ReformattingMovie, DeliversDecodedVideoAsRGBAndAsksForTheSourcesOwnAudio)
{
    DecodedMovie source;
    ReformattingMovie movie(&source);
    movie.setOutputChannelNames({"R", "G", "B"});
    movie.setOutputDataType(FrameBuffer::USHORT);
    // The picture is 2x1 although the inherited info() says 4x2; naming the size keeps the two
    // pixels unscaled.
    movie.setOutputResolution(2, 1);
    movie.setAudio(8000.0f, 64, {ZolAudio::FrontCenter});

    Movie::FrameBufferVector images;
    movie.imagesAtFrame(Movie::ReadRequest(), images);
    ASSERT_EQ(images.size(), 1u);
    std::unique_ptr<FrameBuffer> image(images[0]);
    // Within the error of 8-bit chroma, whose middle is 128/255.
    const uint16_t* row = image->scanline<uint16_t>(0);
    for (int c = 0; c < 3; ++c)
    {
        // The tolerance of 400 is about one and a half 8-bit steps of 257.
        EXPECT_NEAR(row[c], 65535, 400) << c; // white
        EXPECT_NEAR(row[3 + c], 0, 400) << c; // black
    }

    ZolAudio::AudioBuffer buffer;
    Movie::AudioReadRequest request;
    request.startTime = 0.5;
    request.duration = 0.001;
    movie.audioFillBuffer(request, buffer);
    // 0.001 s at 8000 Hz gives 8 samples; the check also guards the read of sample 1, one step
    // after 0.5 s.
    ASSERT_EQ(buffer.size(), 8u);
    EXPECT_NEAR(buffer.pointer()[1], 0.5f + 1.0f / 8000.0f, 1e-6);
}
