// Audio on the board's timeline: each new picture takes the latest frame's
// share of the host's audio at its exact place (4004 sample frames per five
// frames at 59.94 Hz), a repeated picture none, and a null buffer stops it.
#include "BmdRunFixture.h"

namespace {

// 16-bit stereo: 4 bytes a sample frame.
constexpr size_t frameBytes = 4;

// count sample frames of 16-bit stereo, every sample `value`.
std::vector<int16_t> samples(size_t count, int16_t value)
{
    return std::vector<int16_t>(count * 2, value);
}

bool allSamples(const std::vector<uint8_t>& bytes, size_t from, size_t to, int16_t value)
{
    for (size_t at = from * frameBytes; at < to * frameBytes && at + 1 < bytes.size(); at += 2)
        if (int16_t(bytes[at] | bytes[at + 1] << 8) != value) return false;
    return true;
}

} // namespace

TEST_F(BmdRun, AudioAtExactPlacesWithEachNewPicture)
{
    load({heldBoard(64, 4)});
    m_device->setVideoFormat(1); // 59.94 Hz: 800.8 sample frames a frame
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    for (int16_t k = 0; k < 10; ++k)
    {
        ASSERT_TRUE(m_device->readyForTransfer()) << k;
        const std::vector<int16_t> audio = samples(m_device->currentAudioFrameSize(), int16_t(100 + k));
        m_device->transferAudio(const_cast<int16_t*>(audio.data()), m_device->currentAudioFrameSize());
        m_device->transfer(fbo);
        if (k == 3)
        {
            ASSERT_TRUE(waitForCalls("IDeckLinkOutput::StartScheduledPlayback(0,100,1.000000) [driver thread]", 1));
        }
        if (k >= 3)
        {
            ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1));
        }
    }
    const std::vector<DeckLinkStandIn::ScheduledAudio> audio = DeckLinkStandIn::scheduledAudio(0);
    ASSERT_EQ(audio.size(), 10u);
    const uint32_t cadence[5] = {800, 801, 801, 801, 801};
    long position = 0;
    for (size_t p = 0; p < audio.size(); ++p)
    {
        EXPECT_EQ(audio[p].streamTime, position) << p;
        EXPECT_EQ(audio[p].sampleFrames, cadence[p % 5]) << p;
        EXPECT_EQ(audio[p].timeScale, 48000);
        EXPECT_TRUE(allSamples(audio[p].bytes, 0, audio[p].sampleFrames, int16_t(100 + p))) << p;
        position += long(audio[p].sampleFrames);
    }
    // Ten frames of 1001/60000 s hold exactly 8008 sample frames.
    EXPECT_EQ(position, 8008);
}

TEST_F(BmdRun, RepeatedPictureAddsNoAudioAndNullStopsIt)
{
    load({heldBoard(64, 4)});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    const std::vector<int16_t> audio = samples(960, 5);
    m_device->transferAudio(const_cast<int16_t*>(audio.data()), 960);
    preroll(fbo);
    ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1)); // the fourth picture, with audio
    ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 2)); // repeats
    EXPECT_EQ(DeckLinkStandIn::scheduledAudio(0).size(), 4u);

    m_device->transferAudio(nullptr, 960);
    EXPECT_TRUE(m_device->readyForTransfer());
    m_device->transfer(fbo);
    ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1)); // a new picture, no audio
    EXPECT_EQ(DeckLinkStandIn::scheduledAudio(0).size(), 4u);

    m_device->transferAudio(const_cast<int16_t*>(audio.data()), 960);
    EXPECT_TRUE(m_device->readyForTransfer());
    m_device->transfer(fbo);
    ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1));
    const std::vector<DeckLinkStandIn::ScheduledAudio> scheduled = DeckLinkStandIn::scheduledAudio(0);
    ASSERT_EQ(scheduled.size(), 5u);
    // Frames 4 and 5 repeated the picture and 6 had none: the next audio goes at frame 7's place.
    EXPECT_EQ(scheduled[4].streamTime, 7 * 960);
}

// At most `count` sample frames are read from the host's buffer (no more
// exist); the rest of the frame's share is silence.
TEST_F(BmdRun, AudioShorterThanTheFrameIsPaddedWithSilence)
{
    load({heldBoard(64, 4)});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    const std::vector<int16_t> shortAudio = samples(10, 9);
    m_device->transferAudio(const_cast<int16_t*>(shortAudio.data()), 10);
    m_device->transfer(fbo);
    const std::vector<int16_t> longAudio = samples(5000, 3);
    m_device->transferAudio(const_cast<int16_t*>(longAudio.data()), 5000);
    m_device->transfer(fbo);
    const std::vector<DeckLinkStandIn::ScheduledAudio> audio = DeckLinkStandIn::scheduledAudio(0);
    ASSERT_EQ(audio.size(), 2u);
    ASSERT_EQ(audio[0].bytes.size(), 960 * frameBytes);
    EXPECT_TRUE(allSamples(audio[0].bytes, 0, 10, 9));
    EXPECT_TRUE(allSamples(audio[0].bytes, 10, 960, 0));
    EXPECT_TRUE(allSamples(audio[1].bytes, 0, 960, 3));
}
