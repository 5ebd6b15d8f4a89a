// The stand-in's format facts agree with the classes the output device tests
// by number, and audio cadences add up.
#include <ntv2/Formats.h>

#include <gtest/gtest.h>

#include <numeric>

// Checks the video format functions from three sides. Picked formats are compared with a written
// table of size, rate, scan, level and standard; the numbers from 1 to 414 are compared with the
// ranges that count as not progressive; and audio samples are summed over five frames. The second
// test leans on a fact checked in the first, that a number without a format has a width of 0.
TEST(AjaFormatFacts, SizeRateScanLevelAndStandard)
{
    struct Case
    {
        NTV2VideoFormat format;
        ULWord width, height;
        double fps;
        bool progressive, psf, levelA, levelB;
        NTV2Standard standard;
    };
    // The 4x3840x2160 format counts as one picture of twice the width and height, 7680 by 4320.
    // The two 1080p rows differ in standard as well as level: A gives 1080p, B gives 1080.
    const std::vector<Case> cases = {
        {NTV2_FORMAT_720p_5994, 1280, 720, 60000.0 / 1001, true, false, false, false, NTV2_STANDARD_720},
        {NTV2_FORMAT_1080i_5000, 1920, 1080, 25, false, false, false, false, NTV2_STANDARD_1080},
        {NTV2_FORMAT_1080psf_2500_2, 1920, 1080, 25, false, true, false, false, NTV2_STANDARD_1080},
        {NTV2_FORMAT_1080p_5994_A, 1920, 1080, 60000.0 / 1001, true, false, true, false, NTV2_STANDARD_1080p},
        {NTV2_FORMAT_1080p_6000_B, 1920, 1080, 60, true, false, false, true, NTV2_STANDARD_1080},
        {NTV2_FORMAT_4x3840x2160p_2500, 7680, 4320, 25, true, false, false, false, NTV2_STANDARD_7680},
        {NTV2_FORMAT_4096x2160p_12000, 4096, 2160, 120, true, false, false, false, NTV2_STANDARD_4096x2160p},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(NTV2VideoFormatToString(c.format));
        EXPECT_EQ(GetDisplayWidth(c.format), c.width);
        EXPECT_EQ(GetDisplayHeight(c.format), c.height);
        // The rate takes two steps, from format to rate code and from code to frames per second.
        // 60000/1001 has no exact double, so the comparison allows a few units in the last place.
        EXPECT_DOUBLE_EQ(GetFramesPerSecond(GetNTV2FrameRateFromVideoFormat(c.format)), c.fps);
        EXPECT_EQ(IsProgressivePicture(c.format), c.progressive);
        EXPECT_EQ(IsPSF(c.format), c.psf);
        EXPECT_EQ(IsVideoFormatA(c.format), c.levelA);
        EXPECT_EQ(IsVideoFormatB(c.format), c.levelB);
        EXPECT_EQ(GetNTV2StandardFromVideoFormat(c.format), c.standard);
    }
    EXPECT_EQ(GetDisplayWidth(NTV2VideoFormat(5000)), 0u);
    // The name gives whole frames: 59.94 fields a second make 29.97 frames.
    EXPECT_EQ(NTV2VideoFormatToString(NTV2_FORMAT_1080i_5994), "1920x1080i 29.97");
}

// Interlaced and segmented formats lie in the ranges the device treats as such.
TEST(AjaFormatFacts, NumberingMatchesTheScanRanges)
{
    // Both ends of a range belong to it.
    const std::vector<std::pair<int, int>> nonProgressive = {{1, 3},     {6, 7},     {15, 16},   {27, 30},  {32, 33},
                                                             {36, 37},   {80, 82},   {86, 88},   {94, 95},  {98, 99},
                                                             {200, 202}, {208, 209}, {250, 252}, {258, 259}};
    for (int value = 1; value <= 414; ++value)
    {
        const NTV2VideoFormat format = NTV2VideoFormat(value);
        // Skips the gaps in the numbering, where no format exists.
        if (GetDisplayWidth(format) == 0) continue;
        bool listed = false;
        for (const auto& range : nonProgressive) listed = listed || (value >= range.first && value <= range.second);
        // Fails both ways: for a listed format that claims to be progressive and for an unlisted
        // one that does not.
        EXPECT_EQ(!IsProgressivePicture(format), listed) << value;
    }
}

TEST(AjaFormatFacts, FiveFrameCadencesHoldFiveFramesOfAudio)
{
    // At 29.97 a frame lasts 48000 * 1001 / 30000 = 1601.6 samples, so single frames must differ
    // in length, and five of them give the whole number 8008. At 25 each holds 1920, which makes
    // 9600.
    const std::vector<std::pair<NTV2FrameRate, ULWord>> cases = {
        {NTV2_FRAMERATE_2997, 8008}, {NTV2_FRAMERATE_5994, 4004}, {NTV2_FRAMERATE_2398, 10010},
        {NTV2_FRAMERATE_2500, 9600}, {NTV2_FRAMERATE_6000, 4000}, {NTV2_FRAMERATE_11988, 2002}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        ULWord total = 0;
        // The frame number has to be passed on, since the count may depend on its place in the
        // cadence.
        for (ULWord frame = 0; frame < 5; ++frame) total += GetAudioSamplesPerFrame(c.first, NTV2_AUDIO_48K, frame);
        EXPECT_EQ(total, c.second);
    }
    EXPECT_EQ(GetAudioSamplesPerFrame(NTV2_FRAMERATE_2997, NTV2_AUDIO_48K, 0), 1601u);
    // 96000 / 25 is a whole 3840, so the frame number makes no difference.
    EXPECT_EQ(GetAudioSamplesPerFrame(NTV2_FRAMERATE_2500, NTV2_AUDIO_96K, 3), 3840u);
}
