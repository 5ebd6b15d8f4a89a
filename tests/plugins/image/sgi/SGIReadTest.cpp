// Reading SGI files made by ImageMagick, OpenImageIO, python and by hand.
#include "SGIFiles.h"

#include <ZolTest/MessageOf.h>
#include <ZolTest/OiioDump.h>

#include <ZolFB/ColorSpace.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace ZolFB;
using ZolTest::messageOf;

namespace {

// Sample (x, row counted from the bottom) of `plane`.
int sample(const FrameBuffer& plane, int x, int row)
{
    // The scanline must be read with the plane's own type. Anything but UCHAR is taken as 16-bit,
    // so other types must not be passed in.
    return plane.dataType() == FrameBuffer::UCHAR ? plane.scanline<uint8_t>(row)[x] : plane.scanline<uint16_t>(row)[x];
}

// Planes are a linked list with `fb` itself as number 0. The walk does not test for the end, so
// `index` must be below numPlanes().
const FrameBuffer& planeAt(const FrameBuffer& fb, int index)
{
    const FrameBuffer* plane = &fb;
    for (int i = 0; i < index; ++i) plane = plane->nextPlane();
    return *plane;
}

// Every sample of `fb` equals the source's (whose rows run from the top).
void expectSameImage(const FrameBuffer& fb, const NetpbmImage& source)
{
    // The sizes are asserted first because the loops below index both images by the source's
    // sizes. Rows are flipped on the way: with 17 rows, row 0 of `fb` is compared with row 16 of
    // the source.
    ASSERT_EQ(fb.width(), source.width);
    ASSERT_EQ(fb.height(), source.height);
    ASSERT_EQ(fb.numPlanes(), source.channels);
    for (int c = 0; c < source.channels; ++c)
        for (int row = 0; row < source.height; ++row)
            for (int x = 0; x < source.width; ++x)
                ASSERT_EQ(sample(planeAt(fb, c), x, row), source.at(x, source.height - 1 - row, c))
                    << "channel " << c << " at " << x << ", " << row;
}

// A little-endian copy of a big-endian SGI file: header fields, tables and
// 16-bit samples swapped (python).
const char* const littleEndianCopy = R"(import struct,sys
d=open(sys.argv[1],'rb').read()
o=bytearray(d)
for a in (0,4,6,8,10): o[a:a+2]=d[a:a+2][::-1]
for a in (12,16,104): o[a:a+4]=d[a:a+4][::-1]
storage,bpc=d[2],d[3]
y,z=struct.unpack('>HH',d[8:12])
def swap(a,n):
    o[a:a+n]=b''.join(d[i:i+2][::-1] for i in range(a,a+n-n%2,2))+d[a+n-n%2:a+n]
if storage==1:
    n=y*z
    t=struct.unpack('>%dI'%(2*n),d[512:512+8*n])
    o[512:512+8*n]=struct.pack('<%dI'%(2*n),*t)
    if bpc==2:
        for s,l in set(zip(t[:n],t[n:])): swap(s,l)
elif bpc==2: swap(512,len(d)-512)
open(sys.argv[2],'wb').write(o)
)";

} // namespace

TEST(SGIPlugin, RegistersTheFourExtensions)
{
    SGIPlugin sgi;
    EXPECT_EQ(sgi.io->identifier(), "IOsgi");
    EXPECT_EQ(sgi.io->sortKey(), "m99");
    EXPECT_EQ(sgi.io->about(), "SGI (Plimb)");
    std::vector<std::string> types;
    // Joining each pair into one string lets a single comparison cover extensions, descriptions
    // and their order.
    for (const auto& t : sgi.io->fileTypes()) types.push_back(t.extension + ": " + t.description);
    EXPECT_EQ(types, (std::vector<std::string>{"sgi: Silicon Graphics RGB Image", "bw: Silicon Graphics Monochrome Image",
                                               "rgb: Silicon Graphics RGB Image", "rgba: Silicon Graphics RGBA Image"}));
    EXPECT_EQ(sgi.io->fileTypes()[0].capabilities, 0x10004u);
}

// ImageMagick writes 8-bit files run-length coded and 16-bit ones verbatim,
// OpenImageIO both verbatim; make_rle_sgi.py (python) codes both sizes.
TEST(SGIRead, FilesOfOtherToolsReadEqualToTheirSources)
{
    SGIPlugin sgi;
    const std::string folder = sgi.dir.path() + "/";
    // The commands form one && chain, so the first tool that fails stops it and the test ends
    // here. MAKE_RLE_SGI is joined to the neighbouring literals, so the build has to define it as
    // a string literal.
    ASSERT_EQ(ZolTest::run("cd " + folder + " && convert -size 33x17 gradient:red-blue -depth 8 s8.ppm"
                           " && convert -size 33x17 gradient:red-blue -depth 16 s16.ppm"
                           " && convert -size 9x5 gradient:white-black -depth 8 g8.pgm"
                           " && convert s8.ppm -compress None m8v.sgi && convert s8.ppm -compress RLE m8r.sgi"
                           " && convert s16.ppm -depth 16 m16v.sgi && convert g8.pgm -compress RLE g8r.sgi"
                           " && oiiotool s8.ppm -o o8v.sgi && oiiotool s16.ppm -o o16v.sgi"
                           " && python3 " MAKE_RLE_SGI " s8.ppm p8r.sgi && python3 " MAKE_RLE_SGI " s16.ppm p16r.sgi"),
              0);
    // The type is what both info() and read() must report: UCHAR for the files made from 8-bit
    // sources, USHORT for the 16-bit ones.
    const struct
    {
        const char* file;
        const char* source;
        FrameBuffer::DataType type;
    } cases[] = {{"m8v.sgi", "s8.ppm", FrameBuffer::UCHAR},   {"m8r.sgi", "s8.ppm", FrameBuffer::UCHAR},
                 {"m16v.sgi", "s16.ppm", FrameBuffer::USHORT}, {"g8r.sgi", "g8.pgm", FrameBuffer::UCHAR},
                 {"o8v.sgi", "s8.ppm", FrameBuffer::UCHAR},   {"o16v.sgi", "s16.ppm", FrameBuffer::USHORT},
                 {"p8r.sgi", "s8.ppm", FrameBuffer::UCHAR},   {"p16r.sgi", "s16.ppm", FrameBuffer::USHORT}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = folder + c.file;
        const NetpbmImage source = readNetpbm(folder + c.source);
        const FBInfo info = sgi.info(path);
        EXPECT_EQ(info.width, source.width);
        EXPECT_EQ(info.height, source.height);
        EXPECT_EQ(info.numChannels, source.channels);
        EXPECT_EQ(info.dataType, c.type);
        EXPECT_EQ(info.orientation, FrameBuffer::NATURAL);
        const auto fb = sgi.read(path);
        EXPECT_EQ(fb->dataType(), c.type);
        // OpenImageIO's writer rounds 16-bit values through float: its files
        // hold what OpenImageIO reads back, not quite the source.
        const std::vector<double> decoded = ZolTest::oiioSamples(path);
        // The loop below indexes both vectors with one counter, so their sizes have to match
        // first.
        ASSERT_EQ(decoded.size(), source.samples.size());
        // 8-bit samples must match the source exactly; 16-bit ones may be off by 1.
        for (size_t i = 0; i < decoded.size(); ++i)
            ASSERT_NEAR(decoded[i], source.samples[i], c.type == FrameBuffer::USHORT ? 1 : 0) << i;
        // The planes are then compared exactly with these decoded values, not with the source, so
        // the tolerance above does not loosen the check of the reader itself. Building the int
        // vector cuts off any fraction.
        const NetpbmImage written{source.width, source.height, source.channels, source.maxValue,
                                  std::vector<int>(decoded.begin(), decoded.end())};
        EXPECT_EQ(fb->orientation(), FrameBuffer::NATURAL);
        EXPECT_EQ(fb->primaryColorSpace(), ColorSpace::Rec709());
        EXPECT_EQ(fb->transferFunction(), ColorSpace::Linear());
        EXPECT_FALSE(fb->hasAttribute("PartialImage"));
        expectSameImage(*fb, written);
        // A little-endian copy reads to the same planes.
        const std::string little = folder + "little-" + c.file;
        // The temporary stream closes at the end of this statement, so the script is completely on
        // disk before python starts.
        std::ofstream(folder + "swap.py") << littleEndianCopy;
        // In 16-bit run-length files the script swaps each distinct start and length pair once.
        // Rows that share their data would otherwise be swapped twice and end up big-endian again.
        ASSERT_EQ(ZolTest::run("python3 " + folder + "swap.py " + path + " " + little), 0);
        expectSameImage(*sgi.read(little), written);
    }
}

TEST(SGIRead, ChannelCountsNameThePlanes)
{
    SGIPlugin sgi;
    const struct
    {
        int channels;
        std::vector<std::string> names;
    } cases[] = {{1, {"Y"}}, {2, {"Y", "A"}}, {3, {"R", "G", "B"}}, {4, {"R", "G", "B", "A"}},
                 {6, {"R", "G", "B", "A", "Z", "a"}}, {12, {"R", "G", "B", "A", "Z", "a", "b", "c", "d", "e", "f", "g"}}};
    for (const auto& c : cases)
    {
        // Four values a plane, numbered through the file. Even 12 channels reach only 47, so every
        // number fits in a byte and is unique.
        std::vector<int> values(size_t(2 * 2 * c.channels));
        for (size_t i = 0; i < values.size(); ++i) values[i] = int(i);
        const auto fb = sgi.read(sgi.file("c.sgi", verbatimSGI(1, 2, 2, c.channels, values)));
        std::vector<std::string> names;
        for (const FrameBuffer* p = fb.get(); p; p = p->nextPlane()) names.push_back(p->channelName(0));
        EXPECT_EQ(names, c.names);
        // The top right sample of the last plane is the last value in the file, for example 11
        // with 3 channels. This shows that the last plane got its own data.
        EXPECT_EQ(sample(planeAt(*fb, c.channels - 1), 1, 1), 4 * c.channels - 1);
    }
    // With 32 channels read() refuses the file, while info() still reports the count.
    const std::string many = sgi.file("many.sgi", verbatimSGI(1, 1, 1, 32, std::vector<int>(32, 1)));
    EXPECT_EQ(messageOf<IOException>([&] { sgi.read(many); }), "Too many channels in SGI file: " + many);
    EXPECT_EQ(sgi.info(many).numChannels, 32);
}

// Numbering the values from 1 tells stored samples from cleared ones, which are 0.
TEST(SGIRead, AVerbatimFileCutShortIsAPartialImageWithTheRestCleared)
{
    SGIPlugin sgi;
    std::vector<int> values(4 * 4 * 3);
    for (size_t i = 0; i < values.size(); ++i) values[i] = int(i) + 1;
    const std::string whole = verbatimSGI(2, 4, 4, 3, values);
    // Dropped from the end are all 16 blue values, 7 green ones and one more byte. Of the 96 pixel
    // bytes 49 remain: 24 whole values and the first half of the 25th.
    const std::string path = sgi.file("cut.sgi", whole.substr(0, whole.size() - 16 * 2 - 7 * 2 - 1));
    const auto fb = sgi.read(path);
    EXPECT_EQ(fb->attributeValue<double>("PartialImage"), 1.0);
    const FrameBuffer& red = *fb;
    const FrameBuffer& green = planeAt(*fb, 1);
    const FrameBuffer& blue = planeAt(*fb, 2);
    // Red holds 1 to 16 and is complete. Green starts at 17 and has 8 whole values, its two bottom
    // rows, so it ends with 24 at (3, 1).
    EXPECT_EQ(sample(red, 3, 3), 16);
    EXPECT_EQ(sample(green, 0, 0), 17);
    EXPECT_EQ(sample(green, 3, 1), 24); // the last whole value
    EXPECT_EQ(sample(green, 0, 2), 0);  // half a value in the file
    EXPECT_EQ(sample(green, 3, 3), 0);
    // Blue has no bytes in the file at all, yet the plane must exist and be zero throughout.
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(sample(blue, x, row), 0);
}

// A counter with the high bit set copies that many values (0x82 copies 2); without it, the next
// byte is repeated. A row may stop before the full width, with or without a closing 0, and the
// samples it does not reach must read as 0.
TEST(SGIRead, RunLengthRowsMayEndEarlyAndRepeatOrCopyValues)
{
    SGIPlugin sgi;
    // Row 0: a run of 3 x 9 and a literal 4, 5; row 1: one literal 7, no closing counter.
    const std::string path = sgi.file("r.sgi", rleSGI(6, 2, 1, {std::string("\x03\x09\x82\x04\x05\x00", 6), "\x81\x07"}));
    const auto fb = sgi.read(path);
    const std::vector<int> row0 = {sample(*fb, 0, 0), sample(*fb, 1, 0), sample(*fb, 2, 0),
                                   sample(*fb, 3, 0), sample(*fb, 4, 0), sample(*fb, 5, 0)};
    // Row 0 codes 3 + 2 = 5 of its 6 values, so the last is 0.
    EXPECT_EQ(row0, (std::vector<int>{9, 9, 9, 4, 5, 0}));
    EXPECT_EQ(sample(*fb, 0, 1), 7);
    // Row 1 codes a single value, and its bytes run out without a closing counter. That is no
    // error here, and the far end of the row is 0.
    EXPECT_EQ(sample(*fb, 5, 1), 0);
}
