// Audio embedded in the frames: spread over the board's channels, silence of
// the cadence, the second channel of a stereo device, and when none is sent.
#include "AjaFramePath.h"

#include <ntv2/Formats.h>

using namespace AjaTest;

namespace {

const char* const video720 = "720p 60Hz";
const char* const rgba = "8 Bit 3G RGBA";

FramePath::Prepare withAudio(size_t format, bool enabled = true)
{
    return [=](ZolGLF::GLBindableVideoDevice* device) {
        device->setAudioFormat(format);
        device->setAudioOutputEnabled(enabled);
    };
}

void setBoardAudioChannels(ULWord channels)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    NTV2Script::board(0).channels[0].audioChannels = channels;
}

// Binds and hands over frames until the board runs; returns the frames handed
// over. Read back one call late, the last of them is still pending.
size_t runUntilRunning(FramePath& path, bool late = false)
{
    path.bind();
    size_t frames = 0;
    for (; frames < 3; ++frames) path.device->transfer2(path.tagged(int(frames)), path.tagged(int(frames)));
    EXPECT_TRUE(eventually([] { return boardState() == NTV2_AUTOCIRCULATE_RUNNING; }));
    // This frame's status query sees the board running.
    path.device->transfer2(path.tagged(3), path.tagged(3));
    EXPECT_TRUE(eventually([&] { return framesTaken() == (late ? 3u : 4u); }));
    return 4;
}

// Hands over one frame with this audio and waits until the board played it.
std::vector<int32_t> playedWith(FramePath& path, size_t framesBefore, std::vector<int32_t> samples,
                                size_t sampleFrames, size_t channel = 0)
{
    path.device->transferAudio(samples.empty() ? nullptr : samples.data(), sampleFrames);
    path.device->transfer2(path.tagged(50), path.tagged(50));
    EXPECT_TRUE(eventually([&] { return playedFrames(channel).size() > framesBefore; }));
    return playedFrames(channel).at(framesBefore)->audio;
}

struct FastClock
{
    FastClock() { NTV2Script::setClockSpeed(20.0); }
    ~FastClock() { NTV2Script::setClockSpeed(1.0); }
};

} // namespace

TEST(AjaAudio, SourceChannelsSpreadOverTheBoardChannels)
{
    struct Case
    {
        size_t format;
        ULWord boardChannels;
        std::vector<int32_t> source; // two sample frames
        std::vector<int32_t> expected;
    };
    const std::vector<Case> cases = {
        {0, 8, {1, 2, 3, 4}, {1, 2, 1, 2, 1, 2, 1, 2, 3, 4, 3, 4, 3, 4, 3, 4}},
        {1, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    const FastClock fast;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("format " + std::to_string(c.format));
        FramePath path(video720, rgba, {"--method=basic"}, {}, withAudio(c.format));
        setBoardAudioChannels(c.boardChannels);
        // Before the board runs nothing is kept.
        path.device->transferAudio(const_cast<int32_t*>(c.source.data()), 2);
        const size_t before = runUntilRunning(path);
        EXPECT_EQ(playedWith(path, before, c.source, 2), c.expected);
        path.device->unbind();
        for (size_t k = 0; k < before; ++k) EXPECT_TRUE(playedFrames().at(k)->audio.empty()) << "frame " << k;
    }
}

TEST(AjaAudio, NoSamplesGiveSilenceOfTheCadence)
{
    const FastClock fast;
    FramePath path("1080p 29.97Hz", rgba, {"--method=basic"}, {}, withAudio(0));
    setBoardAudioChannels(8);
    size_t frames = runUntilRunning(path);
    for (int k = 0; k < 2; ++k)
    {
        // The frame counter is the frames handed over so far.
        const ULWord samples = GetAudioSamplesPerFrame(NTV2_FRAMERATE_2997, NTV2_AUDIO_48K, ULWord(frames % 5));
        const std::vector<int32_t> audio = playedWith(path, frames, {}, 0);
        EXPECT_EQ(audio, std::vector<int32_t>(samples * 8, 0)) << "frame " << frames;
        ++frames;
    }
    std::vector<size_t> cadence;
    path.device->audioFrameSizeSequence(cadence);
    for (ULWord k = 0; k < 5; ++k) EXPECT_EQ(cadence.at(k), GetAudioSamplesPerFrame(NTV2_FRAMERATE_2997, NTV2_AUDIO_48K, k));
    path.device->unbind();
}

TEST(AjaAudio, StereoVideoCarriesTheSameAudioOnBothChannels)
{
    const FastClock fast;
    FramePath path(video720, "Stereo Dual 10 Bit 3G RGB", {"--method=ipbo"}, {}, withAudio(0));
    setBoardAudioChannels(6);
    const size_t before = runUntilRunning(path, true);
    // Read back one call late: the audio goes with the frame collected next.
    path.device->transferAudio(std::vector<int32_t>{7, 8}.data(), 1);
    path.device->transfer2(path.tagged(60), path.tagged(60));
    path.device->transfer2(path.tagged(61), path.tagged(61));
    ASSERT_TRUE(eventually([&] { return playedFrames(1).size() > before; }));
    path.device->unbind();
    const std::vector<int32_t> expected = {7, 8, 7, 8, 7, 8};
    EXPECT_EQ(playedFrames(0).at(before)->audio, expected);
    EXPECT_EQ(playedFrames(1).at(before)->audio, expected);
}

TEST(AjaAudio, NothingReachesTheBoardWithTheHostsSwitchOff)
{
    const FastClock fast;
    FramePath path(video720, rgba, {"--method=basic"}, {}, withAudio(0, false));
    setBoardAudioChannels(6);
    const size_t before = runUntilRunning(path);
    EXPECT_TRUE(playedWith(path, before, {1, 2}, 1).empty());
    path.device->unbind();
}

TEST(AjaAudio, ASecondBindStartsWithoutTheEarlierAudio)
{
    const FastClock fast;
    FramePath path(video720, rgba, {"--method=basic"}, {}, withAudio(0));
    setBoardAudioChannels(6);
    size_t played = runUntilRunning(path);
    // Audio in every slot of the ring.
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(playedWith(path, played++, {5, 6}, 1).empty());
    path.device->unbind();
    played = playedFrames().size();

    path.bind();
    for (int k = 0; k < 3; ++k) path.device->transfer(path.tagged(k));
    ASSERT_TRUE(eventually([&] { return playedFrames().size() >= played + 3; }));
    path.device->unbind();
    for (size_t k = played; k < played + 3; ++k) EXPECT_TRUE(playedFrames().at(k)->audio.empty()) << "frame " << k;
}
