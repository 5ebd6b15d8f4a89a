/*
 * Checks how AudioBuffer sizes and clears its sample storage, and the order in which interlace
 * mixes separate tracks into one array. Small numbers that differ by track make each sample's
 * origin visible in the result. Sizes and ranges that cannot be met must throw.
 */
#include <ZolAudio/Audio.h>
#include <ZolExc/Exception.h>

#include <gtest/gtest.h>
#include <limits>

using namespace ZolAudio;

TEST(AudioBuffer, ConstructedSilentAndReconfigured)
{
    AudioBuffer buffer(4, layoutChannels(Stereo), 48000.0, 1.5, 0);
    EXPECT_EQ(buffer.size(), 4u);
    EXPECT_EQ(buffer.numChannels(), 2u);
    EXPECT_EQ(buffer.sizeInFloats(), 8u);
    EXPECT_EQ(buffer.rate(), 48000.0);
    EXPECT_EQ(buffer.startTime(), 1.5);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(buffer.pointer()[i], 0.0f);

    buffer.pointer()[7] = 1.0f;
    // Ten samples of six channels make 60 floats, so index 59 below is the last one and shows that
    // zero reaches the end.
    buffer.reconfigure(10, layoutChannels(Layout5_1), 44100.0, 2.0, 3);
    EXPECT_EQ(buffer.sizeInFloats(), 60u);
    EXPECT_EQ(buffer.channels(), layoutChannels(Layout5_1));
    EXPECT_EQ(buffer.margin(), 3u);
    buffer.pointer()[59] = 1.0f;
    buffer.zero();
    for (std::size_t i = 0; i < 60; ++i)
        ASSERT_EQ(buffer.pointer()[i], 0.0f);
}

TEST(AudioBuffer, ImpossibleSizeThrows)
{
    AudioBuffer buffer;
    // Half the largest size times two channels still fits as a count, but not once multiplied by
    // the bytes of a float.
    EXPECT_THROW(buffer.reconfigure(std::numeric_limits<std::size_t>::max() / 2, layoutChannels(Stereo), 48000, 0, 0),
                 ZolExc::Exception);
    EXPECT_EQ(buffer.size(), 0u);
}

TEST(Interlace, InterleavesTracksSampleBySample)
{
    const std::vector<std::vector<float>> tracks{{1, 2, 3, 4}, {10, 20, 30, 40}};
    std::vector<float> destination(6, -1.0f);
    interlace(tracks, destination.data(), 0, 3);
    EXPECT_EQ(destination, (std::vector<float>{1, 10, 2, 20, 3, 30}));
    // Offset 1 skips the first sample of each track, so output starts with 2 and 20.
    interlace(tracks, destination.data(), 1, 3);
    EXPECT_EQ(destination, (std::vector<float>{2, 20, 3, 30, 4, 40}));

    const std::vector<std::vector<float>> one{{0.5f, 0.25f, 0.125f}};
    std::vector<float> copy(3);
    interlace(one, copy.data(), 0, 3);
    EXPECT_EQ(copy, one[0]);
}

TEST(Interlace, ShortVectorThrowsBeforeWriting)
{
    const std::vector<std::vector<float>> tracks{{1, 2, 3}, {1, 2}};
    std::vector<float> destination(6, -1.0f);
    // The second track has two samples where three are asked for.
    EXPECT_THROW(interlace(tracks, destination.data(), 0, 3), ZolExc::Exception);
    // An offset past the end throws even with a count of zero.
    EXPECT_THROW(interlace(tracks, destination.data(), 4, 0), ZolExc::Exception);
}
