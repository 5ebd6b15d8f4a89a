// Synthetic movies written to each kind of container and read back by
// ffprobe, ffmpeg and our reader: codecs, frames, size, rate, aspect, colour
// tags, audio layout and samples.
#include "WriterFixture.h"

#include <cmath>

namespace {

// Writes the same 64x48 movie of 24 frames with stereo sound to each container in the table and
// compares what comes back with the functions that made it. ffprobe checks the stream properties,
// ffmpeg's RGB decode is measured against the source, and our reader has to return the same bytes
// as ffmpeg. The audio checks come last, because AAC ends the test early with only its length
// compared. A row without an expected video codec skips the picture checks.
struct ContainerCase
{
    const char* file;
    const char* videoCodec;   // requested; empty: the writer's choice
    const char* pixelFormat;  // requested "pix_fmt"; empty: the encoder's first
    float fps;
    float pixelAspect;
    const char* expectedVideo; // ffprobe's codec name; empty: no video stream
    const char* expectedAudio;
    const char* rate;          // ffprobe's r_frame_rate
    const char* aspect;        // ffprobe's sample_aspect_ratio
    const char* readerLayout;  // ffmpeg's pixel format for the layout our reader hands out
    double minPSNR;            // of ffmpeg's RGB decode against the source
};

// 29.97 has to come back as the exact 30000/1001, 12.5 as 25/2 and an aspect of 1.5 as 3:2. The
// lossy rows need 30 dB; the ffv1 row needs 48, just under the 48.1 dB that a difference of 1 in
// every byte gives.
const ContainerCase containerCases[] = {
    {"out.mov", "", "", 29.97f, 2.0f, "mjpeg", "pcm_s16be", "30000/1001", "2:1", "yuvj420p", 30.0},
    {"out.mp4", "libx264", "", 12.5f, 1.0f, "h264", "aac", "25/2", "1:1", "yuv420p", 30.0},
    {"out.mkv", "ffv1", "bgra", 25.0f, 1.5f, "ffv1", "pcm_s16be", "25/1", "3:2", "bgra", 48.0},
    {"out.wav", "", "", 24.0f, 1.0f, "", "pcm_s16le", "", "", "", 0.0},
};

void PrintTo(const ContainerCase& c, std::ostream* out) { *out << c.file; }

class WriterRoundTripTest : public MovieWriterFixture, public ::testing::WithParamInterface<ContainerCase>
{
};

// Row by row, three bytes a pixel and no alpha, in the order of ffmpeg's rgb24, so that the two
// strings can be compared byte by byte.
std::string sourcePictures(const SyntheticMovie::Shape& shape)
{
    std::string rgb;
    for (int f = shape.first; f <= shape.last; ++f)
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
                for (int c = 0; c < 3; ++c) rgb.push_back(char(SyntheticMovie::sample(x, y, c, f)));
    return rgb;
}

} // namespace

TEST_P(WriterRoundTripTest, FfprobeFfmpegAndOurReaderReadWhatWasWritten)
{
    const ContainerCase& c = GetParam();
    SyntheticMovie::Shape shape;
    shape.fps = c.fps;
    SyntheticMovie source(shape);
    ZolMovie::Movie::WriteRequest request = keepRequest();
    request.videoCodec = c.videoCodec;
    request.pixelAspect = c.pixelAspect;
    if (*c.pixelFormat) request.parameters.emplace_back("pix_fmt", c.pixelFormat);
    const std::string path = file(c.file);
    const std::string printed = write(source, path, request);
    // Catches a pix_fmt that no encoder took, too, since that is reported as a warning.
    EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;

    const int frames = shape.last - shape.first + 1;
    const bool video = *c.expectedVideo != 0;
    EXPECT_EQ(probe(path, "stream=codec_name", "v"), c.expectedVideo);
    EXPECT_EQ(probe(path, "stream=codec_name", "a"), c.expectedAudio);
    if (video)
    {
        EXPECT_EQ(videoFrameCount(path), frames);
        EXPECT_EQ(probe(path, "stream=width,height"), "64\n48");
        EXPECT_EQ(probe(path, "stream=r_frame_rate"), c.rate);
        EXPECT_EQ(probe(path, "stream=sample_aspect_ratio"), c.aspect);
        EXPECT_EQ(probe(path, "stream=color_primaries,color_transfer"), "bt709\nbt709");

        const std::string expected = sourcePictures(shape);
        const std::string decoded = decodedPictures(path, "rgb24");
        ASSERT_EQ(decoded.size(), expected.size());
        // 64 x 48 x 3 = 9216 bytes. The pictures are compared one at a time, as a mean over the
        // whole movie could hide a bad one.
        const size_t frameBytes = size_t(shape.width * shape.height * 3);
        for (int f = 0; f < frames; ++f)
            EXPECT_GT(psnr(decoded.substr(f * frameBytes, frameBytes), expected.substr(f * frameBytes, frameBytes)),
                      c.minPSNR)
                << "frame " << f;
        // Holds for the ffv1 row alone. A mean can hide a single byte that is far off, so here
        // each byte has to be within 1.
        if (c.minPSNR > 40.0)
        {
            for (size_t i = 0; i < decoded.size(); ++i)
                ASSERT_LE(std::abs(int(uint8_t(decoded[i])) - int(uint8_t(expected[i]))), 1) << "byte " << i;
        }

        // Our reader hands out what ffmpeg decodes, frame by frame.
        const std::string layout = decodedPictures(path, c.readerLayout);
        std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
        reader->open(path);
        EXPECT_EQ(reader->info().end - reader->info().start + 1, frames);
        EXPECT_NEAR(reader->info().fps, c.fps, 0.001);
        // Divided from the total, since the size depends on the pixel format: 4608 bytes for
        // yuv420p, 12288 for bgra.
        const size_t layoutBytes = layout.size() / size_t(frames);
        for (int f = 0; f < frames; ++f)
        {
            // Counted from the reader's own start, which need not be the shape's first frame.
            auto picture = pictureAt(*reader, reader->info().start + f);
            ASSERT_TRUE(picture);
            // Compared inside ASSERT_TRUE, so that a failure names the frame and does not print
            // thousands of bytes.
            ASSERT_TRUE(planeBytes(picture.get()) == layout.substr(f * layoutBytes, layoutBytes)) << "frame " << f;
        }
    }

    EXPECT_EQ(probe(path, "stream=sample_rate,channels", "a"), "48000\n2");
    const std::vector<float> audio = decodedAudio(path);
    // At 29.97 frames a second, 24 / 29.97 x 48000 = 38438.4, so 38438 samples a channel.
    const double samples = std::round(frames / double(c.fps) * 48000.0);
    if (std::string(c.expectedAudio) == "aac")
    {
        // The encoder's priming and padding come and go with the container's edit.
        EXPECT_NEAR(double(audio.size() / 2), samples, 1024.0);
        return;
    }
    ASSERT_EQ(audio.size(), size_t(samples) * 2);
    // The samples are interleaved: number 7 is index 3 of channel 1. The tolerance is about three
    // steps of 16-bit audio.
    for (size_t i = 0; i < audio.size(); ++i)
        ASSERT_NEAR(audio[i], SyntheticMovie::sine(int(i % 2), int64_t(i / 2), 48000.0), 1e-4) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Containers, WriterRoundTripTest, ::testing::ValuesIn(containerCases));
