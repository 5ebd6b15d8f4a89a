// fmt_htj2k as the host loads and uses it: registration, descriptions and
// reads of files made with ojph_compress, and its errors.
#include "HTJ2KStreams.h"

#include <ZolTest/MessageOf.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/Exception.h>
#include <ZolFB/StreamingFrameBufferIO.h>

#include <gtest/gtest.h>

using namespace HTJ2KTest;
using ZolFB::FBInfo;
using ZolFB::FrameBuffer;
using ZolFB::FrameBufferIO;
using ZolTest::messageOf;

namespace {

class IOhtj2kTest : public testing::Test
{
  protected:
    // Must stay declared before m_io, whose initialiser asks it for the object; members are
    // initialised in the order of declaration.
    ZolTest::PluginLoader m_plugin{"fmt_htj2k"};
    FrameBufferIO* m_io = m_plugin.object<FrameBufferIO>();
    // Each test gets its own fixture and so its own folder, which lets tests reuse file names.
    ZolTest::TempDir m_dir;
};

} // namespace

TEST_F(IOhtj2kTest, RegistersOneReadableType)
{
    EXPECT_EQ(m_io->identifier(), "IOhtj2k");
    EXPECT_EQ(m_io->sortKey(), "m7");
    EXPECT_EQ(m_io->about(), "HTJ2K (OpenJPH)");
    // An assertion that ends the test, because the next statement indexes the list.
    ASSERT_EQ(m_io->fileTypes().size(), 1u);
    const FrameBufferIO::FileType& type = m_io->fileTypes()[0];
    EXPECT_EQ(type.extension, "j2c");
    EXPECT_EQ(type.description, "J2C Image");
    EXPECT_EQ(type.capabilities, 4u);
    EXPECT_TRUE(type.codecs.empty());
    EXPECT_EQ(m_io->getIntAttribute("ioMethod"), 0);
    EXPECT_EQ(m_io->getIntAttribute("ioSize"), 61440);
    EXPECT_EQ(m_io->getIntAttribute("ioMaxAsync"), 16);
}

// Compares the description with the buffer that a read of the same file gives, for one 8-bit and
// two deeper files.
TEST_F(IOhtj2kTest, DescribesAndReadsOjphCompressFiles)
{
    struct Case
    {
        int bitDepth;
        int components;
        FrameBuffer::DataType type;
        // Samples deeper than 8 bits are expected at the top of a 16-bit value, so the shift is 16
        // less the depth: 6 for 10 bits and 4 for 12.
        int shift;
    };
    const Case cases[] = {
        {8, 3, FrameBuffer::UCHAR, 0}, {10, 1, FrameBuffer::USHORT, 6}, {12, 3, FrameBuffer::USHORT, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bitDepth << " bits");
        // The sides differ, so swapped width and height would show. The depth doubles as the seed
        // and names the file, which keeps the cases apart.
        const Image image = randomImage(41, 17, c.components, c.bitDepth, unsigned(c.bitDepth));
        const std::string path = compressNetpbm(m_dir.path(), "file" + std::to_string(c.bitDepth), image);

        FBInfo info;
        m_io->getImageInfo(path, info);
        EXPECT_EQ(info.width, 41);
        EXPECT_EQ(info.height, 17);
        EXPECT_EQ(info.numChannels, c.components);
        EXPECT_EQ(info.dataType, c.type);
        // The description reports NATURAL although the buffer read below is TOPLEFT; the test
        // holds both.
        EXPECT_EQ(info.orientation, FrameBuffer::NATURAL);
        EXPECT_EQ(info.pixelAspect, 1.0f);

        FrameBuffer fb;
        m_io->readImage(fb, path, FrameBufferIO::ReadRequest());
        EXPECT_EQ(fb.dataType(), c.type);
        EXPECT_EQ(fb.orientation(), FrameBuffer::TOPLEFT);
        // The data type tells only 8 from 16 bits, so the real depth is checked through this
        // attribute.
        EXPECT_EQ(fb.attributeValue<unsigned int>("fileBitDepth"), unsigned(c.bitDepth));
        expectSamples(fb, image, c.shift);
    }
}

// Describing and reading refuse separately and with different texts. For the signed, nonlinear and
// 14-bit files the description ends with the path, while the messages expected from reading carry
// none.
TEST_F(IOhtj2kTest, RefusalsNameTheFile)
{
    const Image image = randomImage(24, 12, 1, 8, 2);
    const std::string plain = compressRaw(m_dir.path(), "plain", image, false);
    const std::string signedFile = compressRaw(m_dir.path(), "signed", image, true);
    const std::string nonLinear = m_dir.file("nonlinear.j2c");
    writeFile(nonLinear, withNonLinearTransform(readFile(plain), 0, 3));
    // Too deep for the description, yet readImage is expected to accept it.
    const std::string fourteen = compressRaw(m_dir.path(), "fourteen", randomImage(24, 12, 1, 14, 2), false);
    // Coding options OpenJPH would skip: the description reads the main header only.
    const std::string regionOfInterest = m_dir.file("region.j2c");
    // The segment's length of 5 covers its own two bytes and the three after them.
    writeFile(regionOfInterest, withMainHeaderSegment(readFile(plain), {0xFF, 0x5E, 0x00, 0x05, 0x00, 0x00, 0x07}));
    const std::string tilePartQuantisation = m_dir.file("tile-part-quantisation.j2c");
    // Repeats the stream's own quantisation segment in the first tile part's header. That lies
    // behind the main header, so the description succeeds and only the read refuses.
    writeFile(tilePartQuantisation, withTilePartSegment(readFile(plain), segmentOf(readFile(plain), 0xFF5C)));
    const std::string unsupportedCoding = "HTJ2K: unsupported coding option in jpeg2000 image";

    struct Case
    {
        std::string path;
        std::string describe; // what getImageInfo throws
        std::string read;     // what readImage throws
    };
    const Case cases[] = {
        {signedFile, "HTJ2K: unsupported signed jpeg2000 file " + signedFile,
         "HTJ2K: unsupported signed jpeg2000 image"},
        {nonLinear, "HTJ2K: unsupported notlinear transform " + nonLinear,
         "HTJ2K: unsupported notlinear transform in jpeg2000 image"},
        {fourteen, "HTJ2K: unsupported bitdepth " + fourteen, "(no exception)"},
        {regionOfInterest, unsupportedCoding, unsupportedCoding},
        {tilePartQuantisation, "(no exception)", unsupportedCoding},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FBInfo info;
        // When nothing is thrown the text compared is "(no exception)", so one comparison serves
        // both refusals and successes.
        EXPECT_EQ(messageOf<ZolFB::UnsupportedException>([&] { m_io->getImageInfo(c.path, info); }), c.describe);
        FrameBuffer fb;
        EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(
                      [&] { m_io->readImage(fb, c.path, FrameBufferIO::ReadRequest()); }),
                  c.read);
    }
}

TEST_F(IOhtj2kTest, UnreadableFilesAreIOExceptionsNamingTheFile)
{
    const std::string missing = m_dir.file("missing.j2c");
    const std::string cutHeader = m_dir.file("cut-header.j2c");
    const std::string cutData = m_dir.file("cut-data.j2c");
    // Random samples hardly compress, so this stream is long enough for both cuts.
    const Bytes stream = readFile(compressNetpbm(m_dir.path(), "whole", randomImage(40, 40, 3, 8, 4)));
    // With three components SIZ takes 2 + 38 + 3 * 3 = 49 bytes and ends at byte 51, behind the
    // two bytes of SOC, so a cut at 40 leaves it incomplete.
    writeFile(cutHeader, Bytes(stream.begin(), stream.begin() + 40)); // inside the SIZ segment
    // Takes bytes from the coded data only. The main header stays whole, so the file can still be
    // described and fails only when read.
    writeFile(cutData, Bytes(stream.begin(), stream.end() - 100));
    const std::string notAStream = m_dir.file("text.j2c");
    // Too short for a header as well, but expected to be reported as invalid and not as truncated,
    // since it does not start like a code stream.
    writeFile(notAStream, Bytes{'h', 'e', 'l', 'l', 'o'});

    struct Case
    {
        std::string path;
        std::string describe; // the start of what getImageInfo throws ("": no exception)
        std::string read;     // the start of what readImage throws
    };
    const Case cases[] = {
        {missing, "HTJ2K: cannot open " + missing, "HTJ2K: cannot open " + missing},
        {cutHeader, "HTJ2K: truncated jpeg2000 image " + cutHeader, "HTJ2K: truncated jpeg2000 image " + cutHeader},
        {notAStream, "HTJ2K: invalid main header in jpeg2000 image " + notAStream,
         "HTJ2K: invalid main header in jpeg2000 image " + notAStream},
        {cutData, "", "HTJ2K: truncated jpeg2000 image " + cutData},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FBInfo info;
        const std::string described = messageOf<ZolFB::IOException>([&] { m_io->getImageInfo(c.path, info); });
        // An empty prefix would match every message, so a description that should succeed is
        // compared in full instead.
        if (c.describe.empty())
            EXPECT_EQ(described, "(no exception)");
        else
            EXPECT_EQ(described.rfind(c.describe, 0), 0u) << described;
        FrameBuffer fb;
        const std::string read =
            messageOf<ZolFB::IOException>([&] { m_io->readImage(fb, c.path, FrameBufferIO::ReadRequest()); });
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // message may say more after the path.
        EXPECT_EQ(read.rfind(c.read, 0), 0u) << read;
    }
}
