// Hostile and damaged Radiance files: refused with the reader's messages,
// before anything large is allocated, or read no further than they go.
#include "RGBEFiles.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MeasuredRun.h>
#include <ZolTest/MessageOf.h>

#include <gtest/gtest.h>

using namespace ZolFB;
using ZolTest::messageOf;

TEST(RGBEDamagedFile, ResolutionsNoHeaderMayClaimAreRefused)
{
    RGBEPlugin rgbe;
    // Zero, negative, non-numeric and oversized sides. 4294967297 is 2^32 + 1, which would wrap to
    // a width of 1 in 32 bits; 1048577 is 2^20 + 1; the last line claims 2^40 pixels.
    for (const char* line : {"-Y 0 +X 5", "-Y 5 +X 0", "-Y -3 +X 5", "-Y abc +X 5", "-Y 99999999999999999999 +X 5",
                             "-Y 5 +X 4294967297", "-Y 5 +X 1048577", "-Y 1048576 +X 1048576"})
    {
        // The 400 zero bytes are more than a flat image of 1 x 5 pixels needs (20 bytes), so a
        // width that wrapped to 1 would not be refused for lack of data.
        const std::string path = rgbe.file("f.hdr", std::string("#?RADIANCE\n\n") + line + "\n" + std::string(400, '\0'));
        const std::string message = "RGBE I/O: can't get info about " + path;
        EXPECT_EQ(messageOf<IOException>([&] { rgbe.info(path); }), message) << line;
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        EXPECT_EQ(messageOf<IOException>([&] { rgbe.read(path); }), message) << line;
    }
}

TEST(RGBEDamagedFile, FilesCutAnywhereEndInAnError)
{
    RGBEPlugin rgbe;
    const std::string whole = rgbe.dir.file("whole.hdr");
    ASSERT_EQ(ZolTest::run("oiiotool --pattern fill:top=0.1,0.5,2.0:bottom=40,0.01,0 300x20 3 -o " + whole), 0);
    const std::string bytes = fileBytes(whole);
    // The resolution line is 13 bytes long with its newline, so header is the offset of the first
    // pixel byte.
    const size_t resolution = bytes.find("-Y 20 +X 300\n"), header = resolution + 13;
    // The first three cuts end before the resolution line and must fail as headers. A cut at
    // header leaves a complete header with no pixels, and header + 3 leaves three bytes of the
    // first scan line.
    for (const size_t length : {size_t(0), size_t(5), resolution, header, header + 3, header + 100, bytes.size() / 2,
                                bytes.size() - 1})
    {
        const std::string path = rgbe.file("cut.hdr", bytes.substr(0, length));
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        const std::string message = messageOf<IOException>([&] { rgbe.read(path); });
        EXPECT_EQ(message, (length <= resolution ? "RGBE I/O: can't get info about " : "RGBE I/O: can't get pixel data for ") +
                               path)
            << length;
    }
    // The uncut bytes, written the same way, must still read, so the failures above come from the
    // cuts alone.
    EXPECT_EQ(rgbe.read(rgbe.file("whole.hdr", bytes))->width(), 300);
}

// Through the host: a 100-byte file that claims a 16000 x 16000 image ends
// at once, without the 3 GB buffer it claims.
TEST(RGBEDamagedFile, ASmallFileClaimingAHugeImageIsRefusedThroughTheHost)
{
    ZolTest::TempDir dir;
    RGBEPlugin rgbe;
    const std::string path = rgbe.file("huge.hdr", rgbeHeader(16000, 16000) + std::string(100, '\x02'));
    const ZolTest::MeasuredRun run = ZolTest::runMeasured(ZolTest::hostConvertCommand(path, dir.file("o.exr")));
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("ERROR: RGBE I/O: can't get pixel data for " + path), std::string::npos);
    EXPECT_LT(run.seconds, 5.0);
    // A filled buffer of 16000 x 16000 x 3 floats would take 3072 million bytes, about 2930 MiB.
    EXPECT_LT(run.peakMemoryMiB, 300);
}
