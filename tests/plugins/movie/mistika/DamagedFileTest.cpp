// Files the reader must refuse, each with a clear message: at open, and when a
// frame's block is not in the file.
#include "MistikaFixture.h"

#include <ZolTest/AttributeText.h>
#include <ZolMovie/Exception.h>
#include <ZolTest/MessageOf.h>

#include <cstdio>

namespace {

// One refused header: the keys passed to the script that writes the movie, and the exact text the
// open must fail with.
struct RefusalCase
{
    const char* name;
    const char* keys;
    // The test can't write the path here because the scratch folder is only known at run time, so
    // withPath adds it.
    const char* message; // followed by the path when it ends in ": "
};

// Keys not given keep the script's defaults, 4 x 2 pixels at 4 bytes each, so the cases differ
// from a readable movie only in what they name. BlockSmallerThanHeader: 32 bytes rounded to an
// alignment of 4 stay 32. BlocksBeyondOffsets: 4294967295 blocks of 4294967295 bytes are about
// 1.8e19, past the largest signed 64-bit offset of about 9.2e18. PixelsHuge: 65536 x 65536 is
// 2^32, which 32-bit arithmetic would wrap to 0. EndHuge: the start still fits an int, the last
// frame is one too high.
const RefusalCase refusalCases[] = {
    {"ShortHeader", "header=303", "Can not read Mistika header: "},
    {"BadMagic", "magic=395727", "Not a Mistika movie: "},
    {"BadMagicBigEndian", "magic=395727 order=big", "Not a Mistika movie: "},
    {"PackingRGB", "packing=1000", "Unsupported Mistika packing format: RGB (1000)"},
    {"PackingYUV", "packing=8100 order=big", "Unsupported Mistika packing format: YUV422_10 (8100)"},
    {"PackingUnknown", "packing=4242", "Unsupported Mistika packing format: Uknonwn (4242)"},
    {"NoFrames", "frames=0", "Found no Mistika frames in: "},
    {"AlignmentZero", "alignment=0 header=304", "Mistika block alignment is 0 in: "},
    {"WidthZero", "width=0 header=304", "Mistika frame size 0 x 2 is out of range in: "},
    {"HeightZero", "height=0 order=big header=304", "Mistika frame size 4 x 0 is out of range in: "},
    {"WidthHuge", "width=0xFFFFFFFF header=304", "Mistika frame size 4294967295 x 2 is out of range in: "},
    {"PixelsHuge", "width=65536 height=65536 header=304", "Mistika frame size 65536 x 65536 is out of range in: "},
    {"BlockSmallerThanHeader", "alignment=4 header=304", "Mistika frames of 32 bytes are smaller than the header in: "},
    {"BlocksBeyondOffsets", "alignment=0xFFFFFFFF frames=0xFFFFFFFF header=304",
     "Mistika frames of 4294967295 bytes lie beyond any file in: "},
    {"RateNaN", "rate=nan", "Mistika frame rate nan is out of range in: "},
    {"RateInfinite", "rate=-inf", "Mistika frame rate -inf is out of range in: "},
    {"RateBeyondFloat", "rate=1e300", "Mistika frame rate 1e+300 is out of range in: "},
    {"TimecodeShort", "tc=1:0", "Mistika start timecode \"1:0\" is not HH:MM:SS:FF in: "},
    {"TimecodeHuge", "tc=99:99:99:99 rate=1e9",
     "Mistika start timecode \"99:99:99:99\" at 1e+09 frames a second is out of range in: "},
    {"FrameHuge", "tc=99999999999", "Mistika start frame \"99999999999\" is out of range in: "},
    {"EndHuge", "tc=2147483647 frames=2", "Mistika frames 2147483647 to 2147483648 are out of range in: "},
    {"TextWithoutZero", "tc=1 tcfill=2 header=304",
     "Mistika start frame \"12222222222222222222222222222222222222222222222222222222222222222222222222222222222222"
     "222222222222222222222222222222222222222222\" is out of range in: "},
};

// GoogleTest finds this by argument type and prints the name in failures instead of the struct's
// raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class MistikaRefusals : public MistikaFixture, public ::testing::WithParamInterface<RefusalCase>
{
};

std::string withPath(const std::string& message, const std::string& path)
{
    // The length is tested first because a start of size() - 2 would wrap round for a shorter
    // text, and compare would throw. "Not a Mistika movie: " gets the path; "... RGB (1000)" stays
    // as it is.
    return message.size() >= 2 && message.compare(message.size() - 2, 2, ": ") == 0 ? message + path : message;
}

} // namespace

TEST_P(MistikaRefusals, EndTheOpenWithAMessage)
{
    const RefusalCase& c = GetParam();
    const std::string path = movie("bad.js", c.keys);
    EXPECT_EQ(openFailure(path), withPath(c.message, path));
}

// The generated test names come from the case names, so those must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Headers, MistikaRefusals, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// file() only builds the path and nothing is written there, so the open itself has to fail.
TEST_F(MistikaFixture, RefusesAMissingFile)
{
    const std::string path = file("none.js");
    EXPECT_EQ(openFailure(path), "Can not open Mistika file " + path);
}

TEST_F(MistikaFixture, AFailedOpenLeavesTheReaderUnopened)
{
    const auto reader = open(movie("good.js", "tc=1001"));
    // The same reader object is opened a second time, on a file it must refuse.
    EXPECT_EQ(ZolTest::messageOf<ZolMovie::IOException>([&] { reader->open(movie("bad.js", "packing=1000")); }),
              "Unsupported Mistika packing format: RGB (1000)");
    // The description from the first open is still there, so a refused open must not overwrite it
    // with half-read values.
    EXPECT_EQ(reader->info().start, 1001);

    // A reader that was never opened has no packing, and asking it for a frame must throw rather
    // than read anything.
    const std::unique_ptr<ZolMovie::MovieReader> unopened(io().movieReader());
    EXPECT_EQ(ZolTest::messageOf<ZolMovie::IOException>([&] { frame(*unopened, 1); }),
              "Unsupported Mistika packing format: 0");
}

// The fill keys put a letter in each byte after the text, up to the end of the field, so no zero
// byte ends it. The reader must stop at the field's size and not run on into the next one.
TEST_F(MistikaFixture, TextsWithoutAZeroByteEndWithTheirField)
{
    const auto reader = open(movie("m.js", "tc=00:00:00:01 tcfill=x tape=T tapefill=y"));
    EXPECT_EQ(reader->info().start, 1);
    const auto fb = frame(*reader, 1);
    // The field is 128 bytes: 11 of timecode and 117 of fill. The start is still 1 because the
    // fill after the digits doesn't count.
    EXPECT_EQ(ZolTest::attributeText(*fb, "Mistika/TC"), "00:00:00:01" + std::string(128 - 11, 'x'));
    EXPECT_EQ(ZolTest::attributeText(*fb, "Mistika/Tape"), "T" + std::string(131, 'y'));
}

namespace {

// One read from a shortened file; the open succeeds in each case and only the frame read may fail.
struct MissingFrameCase
{
    const char* keys;
    int frame;
    const char* message;
};

// 16 x 8 pixels are 512 bytes: with an alignment of 4 the blocks have no padding.
const MissingFrameCase missingFrameCases[] = {
    {"tc=1001 width=16 height=8 alignment=4 cut=1", 1003, "Could not read Mistika frame number: 1003"},
    {"tc=1001 width=16 height=8 alignment=4 frames=5 cut=1536", 1003, "Could not read Mistika frame number: 1003"},
    {"tc=1001 width=16 height=8 alignment=4 frames=5 cut=1536", 1005, "Could not read Mistika frame number: 1005"},
    {"tc=1001 width=16 height=8 alignment=4 frames=5 cut=1536", 1002, ZolTest::noException.c_str()},
    // Cut in the padding only: the pixels are all there.
    {"tc=1001 alignment=4096 cut=1", 1003, ZolTest::noException.c_str()},
};

} // namespace

// The first block belongs to the header, so frame 1003, index 2, starts at 3 x 512 = 1536. Three
// frames make 2048 bytes, and cutting 1 leaves that frame a byte short. Five frames make 3072, and
// cutting 1536 ends the file exactly where 1003 would start: 1002 is whole, while 1005 lies wholly
// beyond the end.
TEST_F(MistikaFixture, FramesBeyondTheFileEndTheReadWithAMessage)
{
    for (const MissingFrameCase& c : missingFrameCases)
    {
        // The same name is written again for each case, so the reader has to be opened after the
        // movie is made.
        const auto reader = open(movie("cut.js", c.keys));
        EXPECT_EQ(ZolTest::messageOf<ZolMovie::IOException>([&] { frame(*reader, c.frame); }), c.message)
            << c.keys << " frame " << c.frame;
    }
}

// The message is that of a failed open, so a frame read must open the path again instead of
// relying on something kept from the first open.
TEST_F(MistikaFixture, AFileGoneSinceTheOpenEndsTheRead)
{
    const std::string path = movie("gone.js");
    const auto reader = open(path);
    std::remove(path.c_str());
    EXPECT_EQ(ZolTest::messageOf<ZolMovie::IOException>([&] { frame(*reader, 1); }),
              "Can not open Mistika file " + path);
}
