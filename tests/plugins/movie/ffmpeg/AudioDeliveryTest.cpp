// Audio windows of movies made with the ffmpeg tool against the tool's own
// float decode of the same samples.
#include "MovieFFMpegFixture.h"

#include <ZolAudio/AudioBuffer.h>
#include <ZolAudio/Channels.h>
#include <ZolExc/Exception.h>
#include <ZolMovie/MovieReader.h>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Integer division drops trailing bytes that do not fill a float. The bytes are copied unchanged,
// so the file must be in the host's byte order. A file that cannot be opened gives an empty
// vector.
std::vector<float> readFloats(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy(bytes.data(), bytes.data() + samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    return samples;
}

struct AudioCase
{
    // Serves as the movie's file name, whose extension selects the container, and as the source of
    // the test's name.
    const char* name;
    const char* encode; // ffmpeg arguments for the audio
    int channels;
};

// Two seconds of a different tone per channel at 48 kHz beside a small picture.
const char* const sources =
    "-f lavfi -i testsrc2=size=32x32:rate=24:duration=2 "
    "-f lavfi -i 'aevalsrc=0.8*sin(2*PI*(300+200*t)*t)|0.7*sin(2*PI*410*t)|0.6*sin(2*PI*520*t)|"
    "0.5*sin(2*PI*90*t)|0.4*sin(2*PI*730*t)|0.3*sin(2*PI*850*t):c=5.1:s=48000:d=2' ";

// AAC's noise substitution draws from a generator that every decoder flush
// restarts: after a seek those bands differ from a decode from the start by
// about 1e-4, so the AAC movies are made without it.
const AudioCase audioCases[] = {
    {"s16.mov", "-c:a pcm_s16le -ac 2", 2},
    {"f32.mov", "-c:a pcm_f32le -ac 2", 2},
    {"u8.mov", "-c:a pcm_u8 -ac 1", 1},
    {"aac.mp4", "-c:a aac -aac_pns 0 -ac 2", 2},
    {"aac51.mp4", "-c:a aac -aac_pns 0 -ac 6", 6},
    {"s16_51.mov", "-c:a pcm_s16le -ac 6", 6},
};

// gtest finds this overload by argument type and uses it to print the parameter; without it the
// struct would appear as raw bytes.
void PrintTo(const AudioCase& c, std::ostream* out) { *out << c.name; }

struct Window
{
    // Both in seconds, whereas the margin counts samples and is added at each end.
    double start, duration;
    int margin;
};

// The class serves TEST_P and TEST_F alike. TEST_F cases have no parameter, so they must not call
// GetParam().
class AudioDeliveryTest : public MovieFFMpegFixture, public ::testing::WithParamInterface<AudioCase>
{
  protected:
    std::unique_ptr<ZolMovie::MovieReader> open(const std::string& path)
    {
        std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
        reader->open(path);
        return reader;
    }

    // Fills the window into a buffer of the movie's own channels and compares
    // every float with the reference (silence outside it).
    void expectWindow(ZolMovie::MovieReader& reader, const Window& w, const std::vector<std::vector<float>>& refs)
    {
        const ZolAudio::ChannelsVector channels = reader.info().audioChannels;
        ZolAudio::AudioBuffer buffer(0, channels, 48000, 0);
        const size_t delivered = reader.audioFillBuffer({w.start, w.duration, w.margin}, buffer);
        const int64_t margin = w.start == 0.0 ? 0 : w.margin;
        // The window {0.75, 0.3, 37} needs 14400 + 74 = 14474 samples, and the first one is 36000
        // - 37 = 35963.
        const int64_t count = std::llround(w.duration * 48000) + 2 * margin;
        ASSERT_EQ(int64_t(buffer.size()), count);
        EXPECT_EQ(int64_t(delivered), count);
        const int64_t first = std::llround(w.start * 48000) - margin;
        const size_t tracks = refs.size();
        // Channels are taken to lie track after track, with the same number in each. One stereo
        // track gives 2, so channel 1 is the second sample of each pair in refs[0]. Two mono
        // tracks give 1, so channel 1 is refs[1].
        const size_t perTrack = channels.size() / tracks;
        for (int64_t i = 0; i < count; ++i)
            for (size_t c = 0; c < channels.size(); ++c)
            {
                const std::vector<float>& ref = refs[c / perTrack];
                const size_t at = size_t(first + i) * perTrack + c % perTrack;
                // Beyond the end of the reference silence is expected, which is how the window
                // running past the end is checked.
                const float expected = at < ref.size() ? ref[at] : 0.0f;
                // A fatal assertion avoids one report per sample after the first mismatch. It
                // leaves this helper only, so the caller goes on with the next window on the same
                // reader.
                ASSERT_NEAR(buffer.pointer()[size_t(i) * channels.size() + c], expected, 1e-4)
                    << "sample " << first + i << " channel " << c << " window " << w.start;
            }
    }

    std::vector<float> reference(const std::string& path, const std::string& stream)
    {
        // The stream's last character goes into the name, so "a:0" and "a:1" of one movie do not
        // overwrite each other's samples. This works for single-digit indices.
        const std::string raw = path + "." + stream.substr(stream.size() - 1) + ".f32";
        EXPECT_EQ(ZolTest::run("ffmpeg -nostdin -v error -y -i " + path + " -map 0:" + stream + " -f f32le " + raw),
                  0);
        return readFloats(raw);
    }
};

// The order matters: all windows are read in turn from one open reader, so each tests the move
// from where the last one stopped. The final one returns from beyond the end.
const Window windows[] = {
    {0.0, 0.5, 100},   // the margin is ignored at time 0
    {0.5, 0.25, 0},    // goes on where the previous window ended
    {1.0, 0.25, 100},  // overlaps with a margin
    {0.2, 0.1, 0},     // backwards
    {1.9, 0.2, 0},     // past the end: zero-padded
    {0.75, 0.3, 37},
};

TEST_P(AudioDeliveryTest, WindowsEqualTheToolsFloatSamples)
{
    const AudioCase& c = GetParam();
    const std::string path = makeMovie(c.name, std::string(sources) + "-c:v mjpeg " + c.encode + " -shortest");
    auto reader = open(path);
    // Fatal, because expectWindow() takes its layout from the channel count and its comparisons
    // would mean nothing with a different one.
    ASSERT_EQ(int(reader->info().audioChannels.size()), c.channels);
    const std::vector<std::vector<float>> refs{reference(path, "a:0")};
    for (const Window& w : windows) expectWindow(*reader, w, refs);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioDeliveryTest, ::testing::ValuesIn(audioCases),
                         [](const ::testing::TestParamInfo<AudioCase>& info) {
                             std::string name = info.param.name;
                             // gtest allows only letters, digits and underscores in test names, so
                             // "s16.mov" becomes "s16_mov".
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(AudioDeliveryTest, TwoMonoTracksFillTwoChannelsWhateverTheBufferAsks)
{
    const std::string path =
        makeMovie("mono2.mov", std::string("-f lavfi -i testsrc2=size=32x32:rate=24:duration=2 "
                                           "-f lavfi -i sine=f=440:sample_rate=48000:d=2 "
                                           "-f lavfi -i sine=f=660:sample_rate=48000:d=2 "
                                           "-map 0 -map 1 -map 2 -c:v mjpeg -c:a pcm_s16le"));
    auto reader = open(path);
    EXPECT_FALSE(reader->canConvertAudioChannels());
    ASSERT_EQ(reader->info().audioChannels.size(), 2u);
    const std::vector<std::vector<float>> refs{reference(path, "a:0"), reference(path, "a:1")};
    for (const Window& w : windows) expectWindow(*reader, w, refs);

    ZolAudio::AudioBuffer surround(0, ZolAudio::layoutChannels(ZolAudio::Layout5_1), 48000, 0);
    // The buffer asks for six channels, but this reader does not convert them, so the fill
    // succeeds and leaves the buffer with the movie's two. 0.1 s at 48 kHz is 4800 samples.
    EXPECT_EQ(reader->audioFillBuffer({0.0, 0.1, 0}, surround), 4800u);
    EXPECT_EQ(surround.numChannels(), 2u);
}

TEST_F(AudioDeliveryTest, StereoIntoSurroundMixesTheCentreFromTheSides)
{
    // Float PCM avoids integer rounding, which allows the 1e-6 tolerance below.
    const std::string path = makeMovie("stereo.mov", std::string(sources) + "-c:v mjpeg -c:a pcm_f32le -ac 2");
    auto reader = open(path);
    const std::vector<float> ref = reference(path, "a:0");
    ZolAudio::AudioBuffer buffer(0, ZolAudio::layoutChannels(ZolAudio::Layout5_1), 48000, 0);
    ASSERT_EQ(reader->audioFillBuffer({0.0, 0.1, 0}, buffer), 4800u);
    ASSERT_EQ(buffer.numChannels(), 6u);
    // The window starts at 0 with no margin, so frame i of the buffer lines up with pair i of the
    // reference.
    for (size_t i = 0; i < 4800; ++i)
    {
        const float* frame = buffer.pointer() + i * 6;
        EXPECT_NEAR(frame[0], ref[i * 2], 1e-6);
        EXPECT_NEAR(frame[1], ref[i * 2 + 1], 1e-6);
        // The centre is half of each side: 0.4 and 0.2 would give 0.3. The channel after it has no
        // source in stereo and must be exactly zero.
        EXPECT_NEAR(frame[2], 0.5f * ref[i * 2] + 0.5f * ref[i * 2 + 1], 1e-6);
        EXPECT_EQ(frame[3], 0.0f);
    }
}

TEST_F(AudioDeliveryTest, AWindowBeforeTheStartIsSilentAtTheRequestedSize)
{
    const std::string path = makeMovie("early.mov", std::string(sources) + "-c:v mjpeg -c:a pcm_s16le -ac 2");
    auto reader = open(path);
    ZolAudio::AudioBuffer buffer(0, reader->info().audioChannels, 48000, 0);
    // 0.001 s is sample 48, so a margin of 100 puts the first sample at -52. The start is not 0,
    // so the margin is kept. The whole window then comes back silent and 0 is reported as
    // delivered, yet the buffer still has its full size.
    EXPECT_EQ(reader->audioFillBuffer({0.001, 0.1, 100}, buffer), 0u);
    EXPECT_EQ(buffer.size(), 4800u + 200u);
    for (size_t i = 0; i < buffer.sizeInFloats(); ++i) ASSERT_EQ(buffer.pointer()[i], 0.0f);
}

} // namespace

namespace {

TEST_F(AudioDeliveryTest, SixtyFourBitSamplesAreRefused)
{
    const std::string path = makeMovie("s64.nut", std::string(sources) + "-c:v mjpeg -c:a pcm_s64le -ac 2");
    auto reader = open(path);
    ZolAudio::AudioBuffer buffer(0, reader->info().audioChannels, 48000, 0);
    try
    {
        reader->audioFillBuffer({0.5, 0.1, 0}, buffer);
        // Reached only if the call above did not throw.
        FAIL() << "64-bit samples were delivered";
    }
    catch (const ZolExc::Exception& e)
    {
        EXPECT_STREQ(e.what(), "Unsupported audio format.");
    }
    // The buffer already has the requested 0.1 s * 48000 = 4800 samples when the exception
    // arrives, so sizing it comes before the format is refused.
    EXPECT_EQ(buffer.size(), 4800u);
}

} // namespace
