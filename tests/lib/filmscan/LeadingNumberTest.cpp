// Image sides read from header text: atoi's reading, without its overflow.
#include <FilmScan/ImageSize.h>
#include <FilmScan/LeadingNumber.h>

#include <gtest/gtest.h>

using ZolFB::FilmScan::leadingImageSide;

TEST(LeadingImageSide, ReadsTheLeadingDigitsAsAtoiDoes)
{
    // 1048576 is the largest side accepted. Leading zeros do not count towards it, however many
    // there are.
    const struct
    {
        const char* text;
        uint32_t side;
    } cases[] = {{"640", 640}, {"  12abc", 12}, {"+7", 7}, {"\t\n3", 3}, {"abc", 0}, {"", 0}, {"-0", 0},
                 {"1048576", 1048576}, {"00000000000000000000042", 42}};
    for (const auto& c : cases)
    {
        // Starting from 99 shows that a result of 0 was really written.
        uint32_t side = 99;
        EXPECT_TRUE(leadingImageSide(c.text, side)) << c.text;
        EXPECT_EQ(side, c.side) << c.text;
    }
}

TEST(LeadingImageSide, RefusesNegativeAndOversizedSides)
{
    // 4294967296 is 2^32, which would wrap to 0 in 32 bits and pass for a valid side.
    for (const char* text : {"-1", " -640", "1048577", "4294967296", "99999999999999999999999999"})
    {
        uint32_t side = 99;
        EXPECT_FALSE(leadingImageSide(text, side)) << text;
        EXPECT_EQ(side, 99u) << text;
    }
}
