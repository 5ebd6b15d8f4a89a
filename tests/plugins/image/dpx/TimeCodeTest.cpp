// SMPTE time code words and their texts and frame counts.
#include <DPX/TimeCode.h>

#include <gtest/gtest.h>

using namespace ZolFB::DPX;

TEST(TimeCode, WordsAndTexts)
{
    EXPECT_EQ(U32TCToTimeCodeString(0x01020304), "01:02:03:04");
    EXPECT_EQ(U32TCToTimeCodeString(0x23595924), "23:59:59:24");
    EXPECT_EQ(U32TCToTimeCodeString(0x000000A0), "00:00:00:100");
    EXPECT_EQ(timeCodeStringToU32TC("01:02:03:04"), 0x01020304u);
    EXPECT_EQ(timeCodeStringToU32TC("1:2:3"), 0x01020300u);
    EXPECT_EQ(timeCodeStringToU32TC("10:00:00:00"), 0x10000000u);
}

TEST(TimeCode, FrameCounts)
{
    struct Case
    {
        int frames;
        float fps;
        unsigned tc;
    };
    const Case both[] = {{90000, 25.0f, 0x01000000}, {0, 24.0f, 0}, {1499, 24.0f, 0x00010211}, {34, 24.0f, 0x00000110}};
    for (const Case& c : both)
    {
        EXPECT_EQ(framesToU32TC(c.frames, c.fps), c.tc) << c.frames;
        EXPECT_EQ(U32TCToFrames(c.tc, c.fps), c.frames) << c.frames;
    }
    // A rate of zero must not divide by zero: the count stays in the frames field.
    EXPECT_EQ(framesToU32TC(12, 0.0f), 0x00000012u);
}
