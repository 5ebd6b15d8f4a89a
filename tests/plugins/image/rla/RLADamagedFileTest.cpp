// Hostile and damaged RLA files: refused before anything is allocated, or
// read as a partial image with what they do not give cleared.
#include "RLAFiles.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MeasuredRun.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/QuickRefusal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ZolFB;
using ZolTest::messageOf;

TEST(RLADamagedFile, HeadersWithoutASensibleImageAreRefused)
{
    RLAPlugin rla;
    // Windows are (left, right, bottom, top). The cases are reversed windows, active windows that
    // stick out of the window on one side, negative channel counts, and a window of 65536 x 8193
    // pixels, whose width would wrap to 0 in 16 bits.
    for (const char* spec : {"'window':(3,0,0,1)", "'window':(0,3,1,0)", "'window':(0,3,0,1),'active':(0,4,0,1)",
                             "'window':(0,3,0,1),'active':(-1,3,0,1)", "'window':(0,3,0,1),'active':(0,3,0,2)",
                             "'window':(0,3,0,1),'active':(0,3,1,0)", "'channels':(-1,0,0)", "'channels':(3,-2,0)",
                             "'channels':(3,0,-32768)", "'window':(-32768,32767,0,8192)"})
    {
        // The rows fit a 4 x 2 image of three channels, so in the first cases the header fields
        // under test are what is wrong, not the pixel data.
        const std::string path = rla.rla("h.rla", std::string("{") + spec + ",'rows':[[run8(4,1)]*3]*2}");
        const std::string message = "RLA: invalid header: " + path;
        EXPECT_EQ(messageOf<IOException>([&] { rla.info(path); }), message) << spec;
        EXPECT_EQ(messageOf<IOException>([&] { rla.read(path); }), message) << spec;
    }
    // Found by fuzzing: a file without channels.
    const std::string none = rla.rla("n.rla", "{'channels':(0,0,0),'rows':[[],[]]}");
    EXPECT_EQ(messageOf<IOException>([&] { rla.read(none); }), "RLA: invalid header: " + none);
    const std::string missing = rla.dir.file("missing.rla");
    EXPECT_EQ(messageOf<IOException>([&] { rla.info(missing); }), "RLA: cannot open " + missing);
    // The header is 740 bytes long, so this file ends inside it. info and read word the failure
    // differently, and both texts are matched in full.
    const std::string shortHeader = rla.rla("s.rla", "{'cut':700}");
    EXPECT_EQ(messageOf<IOException>([&] { rla.info(shortHeader); }), "RLA: failed to read header of \"" + shortHeader);
    EXPECT_EQ(messageOf<IOException>([&] { rla.read(shortHeader); }), "RLA: failed to read header of " + shortHeader);
    // Two scan lines need an offset table of 8 bytes, up to 748; the cut at 745 falls inside its
    // second entry.
    const std::string shortTable = rla.rla("t.rla", "{'rows':[[run8(4,1)]*3]*2,'cut':745}");
    EXPECT_EQ(messageOf<IOException>([&] { rla.read(shortTable); }), "RLA: failed to read offset table of " + shortTable);
    // The P after the renderer's name announces a render-information record, but only 100 bytes
    // follow the offset table. With no rows given, the table has to be spelled out.
    const std::string shortInfo = rla.rla("i.rpf", "{'program':b'brisquen hq P','info':b'\\x01'*100,'rows':[],"
                                                   "'window':(0,3,0,1),'offsets':[0,0]}");
    EXPECT_EQ(messageOf<IOException>([&] { rla.read(shortInfo); }), "RLA: unexpected end of file: " + shortInfo);
}

// Each damaged record ends its scan line: the channels it and the later ones
// would have given are cleared, one warning is printed for the file.
TEST(RLADamagedFile, RecordsThatCannotBeDecodedEndTheirScanLine)
{
    RLAPlugin rla;
    const struct
    {
        const char* what;
        // The damage is in the second scan line, and in most cases in its second channel. A count
        // replaces the record's real length without changing its bytes. In the last case 748 is
        // the true start of the data, 740 + 2 * 4, and only the second offset is bad.
        std::string spec;
    } cases[] = {
        {"negative count", "'rows':[[lit8([1,2,3,4])]*3,[lit8([5,6,7,8])]*3],'counts':[None,[5,-1]]"},
        {"count beyond any coding", "'rows':[[lit8([1,2,3,4])]*3,[lit8([5,6,7,8])]*3],'counts':[None,[5,7]]"},
        {"literals past the record", "'rows':[[lit8([1,2,3,4])]*3,[lit8([5,6,7,8]),lit8([1,2,3,4])[:3]]]"},
        {"run without its value", "'rows':[[lit8([1,2,3,4])]*3,[lit8([5,6,7,8]),b'\\x03']]"},
        {"record ends before the width", "'rows':[[lit8([1,2,3,4])]*3,[lit8([5,6,7,8]),run8(2,9)]]"},
        {"short floats", "'bits':32,'rows':[[f32([1,2,3,4])]*3,[f32([5,6,7,8]),f32([1,2,3])]]"},
        {"a second plane missing", "'bits':16,'rows':[[lit16([1,2,3,4])]*3,[lit16([5,6,7,8]),lit8([1,2,3,4])]]"},
        {"offset before the file", "'rows':[[lit8([1,2,3,4])]*3,[lit8([5,6,7,8])]*3],'offsets':[748,-5]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = rla.rla("d.rla", "{" + c.spec + "}");
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        const auto fb = rla.read(path);
        // Compares the whole output, so a second warning for the same file would fail here.
        EXPECT_EQ(errors.text(), "WARNING: RLA: incomplete image \"" + path + "\"\n");
        EXPECT_EQ(fb->attributeValue<double>("PartialImage"), 1.0);
        const size_t sampleBytes = fb->bytesPerChannel();
        // Finds a sample by the buffer's own strides and reads it by its size, because the cases
        // cover 8, 16 and 32 bits.
        auto sample = [&](int x, int row, int channel) {
            const unsigned char* p = fb->scanline<unsigned char>(row) + size_t(x) * fb->bytesPerPixel() + size_t(channel) * sampleBytes;
            return sampleBytes == 1 ? double(*p) : sampleBytes == 2 ? double(*reinterpret_cast<const uint16_t*>(p)) : double(*reinterpret_cast<const float*>(p));
        };
        // The undamaged scan line keeps its values up to the last pixel of its last channel.
        EXPECT_EQ(sample(3, 0, 2), 4);
        // Pixels decoded before the damage was met are cleared too: in the case that ends before
        // the width, the run of two 9s had covered this pixel.
        EXPECT_EQ(sample(1, 1, 1), 0);
        // The third channel is cleared even where its own record is intact, as in the cases with a
        // wrong count: the place of a record is known only through the counts before it.
        EXPECT_EQ(sample(3, 1, 2), 0);
    }
}

TEST(RLADamagedFile, FilesCutAnywhereEndInAnErrorOrAPartialImage)
{
    RLAPlugin rla;
    const std::string whole = rla.dir.file("whole.rla");
    ASSERT_EQ(ZolTest::run("oiiotool --pattern fill:top=0.1,0.5,0.9,1:bottom=0.8,0.2,0.0,0.5 40x30 4 -d uint16 -o " +
                           whole),
              0);
    std::ifstream in(whole, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The lengths lie around the boundaries of the format: the header ends at 740, and the offset
    // table of 30 scan lines ends at 740 + 30 * 4 = 860. So 739 cuts the header, 800 the table,
    // and 860 leaves a complete table with no pixel data.
    for (const size_t length : {size_t(0), size_t(300), size_t(739), size_t(740), size_t(800), size_t(860),
                                bytes.size() / 4, bytes.size() / 2, bytes.size() - 1})
    {
        SCOPED_TRACE(length);
        const std::string path = rla.file("cut.rla", bytes.substr(0, length));
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        // Either outcome is accepted, since it depends on where the cut falls.
        rla.expectPartialOrRefused(path);
    }
}

// Through the host: small files that claim large images end at once, without
// the buffers they claim.
TEST(RLADamagedFile, SmallFilesClaimingLargeImagesAreRefusedThroughTheHost)
{
    RLAPlugin rla;
    // The first file is complete for its single active pixel, but its window would need 16384 x
    // 16384 x 4 floats, 4 GiB. In the second, a channel of 16384 pixels needs at least 128 runs of
    // two bytes, while its records have two bytes each.
    for (const char* spec : {"'window':(0,16383,0,16383),'active':(0,0,0,0),'bits':32,'channels':(3,1,0),'rows':[[f32([1])]*4]",
                             "'window':(0,16383,0,15),'rows':[[run8(4,1)]*3]*16"})
    {
        const std::string path = rla.rla("huge.rla", std::string("{") + spec + "}");
        ZolTest::expectQuickRefusal(ZolTest::runMeasured(ZolTest::hostConvertCommand(path, rla.dir.file("o.exr"))),
                                    "ERROR: RLA: invalid header: " + path);
    }
}
