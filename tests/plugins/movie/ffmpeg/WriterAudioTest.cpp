// Float samples into the encoders' sample formats: scale, clipping of
// over-range samples, full-scale 8-bit, and the mean of the source's
// channels when the output has fewer; read back through ffmpeg as floats.
#include "WriterFixture.h"

#include <algorithm>

namespace {

// Writes one second of generated sound to a WAV file for each row of a table and checks the
// samples ffmpeg decodes from it. A row's sample function replaces the source's sine, its codec
// goes into the request, and its check judges the decoded floats. The test body asserts what the
// rows share: the codec asked for, two output channels and the sample count.
struct SampleCase
{
    const char* name;
    const char* codec;
    int sourceChannels;
    std::function<float(int channel, int64_t index)> audio;
    std::function<void(const std::vector<float>& decoded)> check;
};

float alternating(float level, int64_t index) { return index % 2 ? -level : level; }

void expectPeaks(const std::vector<float>& decoded, float high, float low, float tolerance)
{
    // Leaves only this helper, before an end iterator would be dereferenced.
    ASSERT_FALSE(decoded.empty());
    EXPECT_NEAR(*std::max_element(decoded.begin(), decoded.end()), high, tolerance);
    EXPECT_NEAR(*std::min_element(decoded.begin(), decoded.end()), low, tolerance);
}

// Where the numbers come from: 0.5 x 32767 is 16383.5, expected back as 16383. 1.5 clips to 32767
// above but to -32768 below, which reads as -1.0. An unsigned 8-bit peak of 255 reads as 127/128,
// about 0.992, hence the tolerance of 0.01. Six channels of 0.1 to 0.6 average 2.1 / 6 = 0.35.
const SampleCase sampleCases[] = {
    {"HalfScaleIsS16Half", "pcm_s16le", 2, [](int, int64_t i) { return alternating(0.5f, i); },
     [](const std::vector<float>& d) { expectPeaks(d, 16383 / 32768.0f, -16383 / 32768.0f, 0.0f); }},
    {"OverRangeClips", "pcm_s16le", 2, [](int, int64_t i) { return alternating(1.5f, i); },
     [](const std::vector<float>& d) { expectPeaks(d, 32767 / 32768.0f, -1.0f, 0.0f); }},
    {"EightBitFullScale", "pcm_u8", 2,
     [](int, int64_t i) { return float(std::sin(2.0 * M_PI * 440.0 * double(i) / 48000.0)); },
     [](const std::vector<float>& d) { expectPeaks(d, 1.0f, -1.0f, 0.01f); }},
    {"SixChannelsMixedToTwo", "pcm_s16le", 6, [](int c, int64_t) { return 0.1f * float(c + 1); },
     [](const std::vector<float>& d) {
         for (float v : d) ASSERT_NEAR(v, 0.35f, 1e-4f);
     }},
    {"NaNIsSilence", "pcm_u8", 2, [](int, int64_t) { return std::nanf(""); },
     [](const std::vector<float>& d) { expectPeaks(d, 0.0f, 0.0f, 0.0f); }},
};

void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.name; }

class WriterSampleTest : public MovieWriterFixture, public ::testing::WithParamInterface<SampleCase>
{
};

} // namespace

// Opened and written apart, so the source's own channels reach the writer.
TEST_P(WriterSampleTest, SamplesReadBackAsWritten)
{
    const SampleCase& c = GetParam();
    SyntheticMovie::Shape shape;
    shape.width = shape.height = 16;
    shape.audioChannels = c.sourceChannels;
    SyntheticMovie source(shape);
    source.audio = c.audio;
    // A default request, not keepRequest(), which would keep the source's channel count, six in
    // one row.
    ZolMovie::Movie::WriteRequest request;
    request.audioCodec = c.codec;
    const std::string path = file("samples.wav");
    auto w = writer();
    w->open(source.info(), path, request);
    EXPECT_TRUE(w->write(&source));

    EXPECT_EQ(probe(path, "stream=codec_name,channels", "a"), std::string(c.codec) + "\n2");
    const std::vector<float> decoded = decodedAudio(path);
    // 24 frames at 24 a second last one second: 48000 samples for each of two channels.
    EXPECT_EQ(decoded.size(), 48000u * 2);
    c.check(decoded);
}

INSTANTIATE_TEST_SUITE_P(Samples, WriterSampleTest, ::testing::ValuesIn(sampleCases),
                         [](const auto& info) { return std::string(info.param.name); });
