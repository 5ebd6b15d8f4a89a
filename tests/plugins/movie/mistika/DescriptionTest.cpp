// What an opened reader says of the movie: frame range from the start text,
// rate, size, transfer, and the identifiers of its frames.
#include "MistikaFixture.h"

#include <ZolFB/ColorSpace.h>

namespace {

// Keys for the header and the description they must lead to; frames and fps repeat the script's
// defaults of 3 and 24 where the keys don't set them.
struct StartCase
{
    const char* keys;
    int start;
    int frames;
    float fps;
};

// Timecodes count seconds times rate plus frames: 00:00:01:05 at 25 is 25 + 5 = 30. Fractional
// rates drop the rest: 60 s x 29.97 = 1798.2 gives 1798. A text without colons is the frame number
// itself. The last case ends exactly on the largest int.
const StartCase startCases[] = {
    {"tc=01:00:00:00 rate=24", 86400, 3, 24.0f},
    {"tc=1001", 1001, 3, 24.0f},
    {"tc=00:00:01:05 rate=25 frames=7", 30, 7, 25.0f},
    {"tc=00:01:00:00 rate=29.97", 1798, 3, 29.97f},
    {"tc=10:00:00:00 rate=59.94", 2157840, 3, 59.94f},
    {"tc=xx:00:01:yy rate=30", 30, 3, 30.0f}, // fields without digits count 0
    {"tc=", 0, 3, 24.0f},
    {"tc=-5", -5, 3, 24.0f},
    {"tc=2147483646 frames=2", 2147483646, 2, 24.0f},
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.keys; }

class MistikaStart : public MistikaFixture, public ::testing::WithParamInterface<std::tuple<StartCase, const char*>>
{
};

} // namespace

// Each start text is run with a little-endian and a big-endian header, and both must give the same
// description.
TEST_P(MistikaStart, GivesTheFrameRangeAndDescription)
{
    const StartCase& c = std::get<0>(GetParam());
    const std::string order = std::get<1>(GetParam());
    const auto reader = open(movie("m.js", std::string(c.keys) + " width=6 height=5 order=" + order));
    const ZolMovie::MovieInfo& info = reader->info();
    EXPECT_EQ(info.start, c.start);
    // Summed in 64 bits because 2147483646 + 2 overflows an int before the 1 is taken off.
    EXPECT_EQ(int64_t(info.end), int64_t(c.start) + c.frames - 1);
    EXPECT_EQ(info.inc, 1);
    EXPECT_FLOAT_EQ(info.fps, c.fps);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 5);
    EXPECT_EQ(info.uncropWidth, 6);
    EXPECT_EQ(info.uncropHeight, 5);
    EXPECT_EQ(info.uncropX, 0);
    EXPECT_EQ(info.uncropY, 0);
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_FLOAT_EQ(info.pixelAspect, 1.0f);
    EXPECT_EQ(info.orientation, ZolFB::FrameBuffer::TOPLEFT);
    EXPECT_TRUE(info.video);
    EXPECT_FALSE(info.audio);
    EXPECT_EQ(info.proxy.transferFunction(), ZolFB::ColorSpace::CineonLog());
    EXPECT_EQ(reader->filename(), file("m.js"));
}

INSTANTIATE_TEST_SUITE_P(Texts, MistikaStart,
                         ::testing::Combine(::testing::ValuesIn(startCases), ::testing::Values("little", "big")));

TEST_F(MistikaFixture, IdentifiesFramesClampedToTheMovie)
{
    const std::string path = movie("m.js", "tc=1001 frames=3");
    const auto reader = open(path);
    // The lowest int is written as a difference because 2147483648 does not fit an int literal. It
    // catches clamping that subtracts the start before comparing.
    const std::pair<int, std::string> cases[] = {
        {1002, "1002:"}, {1001, "1001:"}, {1003, "1003:"}, {990, "1001:"}, {2000, "1003:"}, {-2147483647 - 1, "1001:"}};
    for (const auto& c : cases)
    {
        ZolMovie::Movie::ReadRequest request;
        request.frame = c.first;
        // Entries left from an earlier call must be replaced, not added to.
        ZolMovie::Movie::StringVector ids{"old", "older"};
        reader->identifiersAtFrame(request, ids);
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(ids[0], c.second + path) << c.first;
    }
}

// 3600 s x 25 makes the start 90000. The copy must both describe the movie and deliver the same
// pixels as the original.
TEST_F(MistikaFixture, ClonesOpenOnTheSameFile)
{
    const std::string path = movie("m.js", "tc=01:00:00:00 rate=25");
    const auto reader = open(path);
    const std::unique_ptr<ZolMovie::Movie> copy(reader->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->info().start, 90000);
    EXPECT_EQ(copy->info().end, 90002);
    // clone() returns the base type while frame() needs a reader; the cast is unchecked and relies
    // on a reader's clone being a reader.
    EXPECT_EQ(pixelBytes(*frame(static_cast<ZolMovie::MovieReader&>(*copy), 90001)),
              pixelBytes(*frame(*reader, 90001)));

    // With no file to open, cloning must still return an object, one that reports no video, and
    // must not throw.
    const std::unique_ptr<ZolMovie::MovieReader> unopened(io().movieReader());
    const std::unique_ptr<ZolMovie::Movie> blank(unopened->clone());
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(blank->hasVideo());
}
