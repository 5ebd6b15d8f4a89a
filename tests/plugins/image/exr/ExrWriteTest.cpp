// Writing EXR files through the plug-in: stereo and multi-part files, ACES
// output, compressions, data types and refusals.
#include "ExrFixtures.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChromaticitiesAttribute.h>
#include <OpenEXR/ImfFloatAttribute.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfVecAttribute.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/FrameBufferIO.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using ZolFB::FrameBuffer;
using ZolFB::FrameBufferIO;
using ZolTest::sampleAt;

namespace {

// Writes buffers through the fmt_exr plug-in and checks the files from two sides. Where the
// structure matters, such as parts, header attributes or sampling, OpenEXR or its exrheader tool
// reads them; where the pixels matter, readBack() loads them through the same plug-in and they are
// compared with the source buffer or the formula that filled it. makeBuffer() fills its buffers
// from value() with a seed, so that two buffers of one test differ. Refused writes are also
// checked for leaving no file behind.
const std::vector<std::string> rgbaNames = {"R", "G", "B", "A"};

// A value of channel c at (x, y) that 8 bits, 16 bits and half all hold exactly.
float value(int seed, int c, int x, int y)
{
    // The sum is reduced to 0 to 255 before the division, so the result lies between 0 and 1. For
    // seed 5, channel 2 at (0, 0): 185 + 122 = 307, less 256 is 51, and 51 / 255 = 0.2.
    return float((seed * 37 + c * 61 + x * 7 + y * 13) % 256) / 255.0f;
}

// Makes an interleaved buffer with one channel per name. The orientation is only a label on it:
// rows are filled in memory order, so in a NATURAL buffer row 0 of the formula is the bottom of
// the image.
std::unique_ptr<FrameBuffer> makeBuffer(FrameBuffer::DataType type, int width, int height, int seed,
                                        FrameBuffer::Orientation orientation = FrameBuffer::TOPLEFT,
                                        const std::vector<std::string>& names = rgbaNames)
{
    // No pixels are passed in; the loop below fills the storage that the buffer provides.
    auto fb = std::make_unique<FrameBuffer>(width, height, int(names.size()), type, nullptr, &names, orientation);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < int(names.size()); ++c)
            {
                // Row, pixel and channel offsets are all in bytes, which lets one expression serve
                // the different sample types.
                unsigned char* p = fb->pixels() + size_t(y) * fb->scanlineSize() + size_t(x) * fb->bytesPerPixel() +
                                   size_t(c) * fb->bytesPerChannel();
                const float v = value(seed, c, x, y);
                switch (type)
                {
                // Adding a half before the cast rounds to the nearest integer; plain truncation
                // could turn 51 into 50 when v * 255 falls just short.
                case FrameBuffer::UCHAR: *p = (unsigned char)(v * 255.0f + 0.5f); break;
                case FrameBuffer::USHORT: *reinterpret_cast<unsigned short*>(p) = (unsigned short)(v * 65535.0f + 0.5f); break;
                case FrameBuffer::HALF: *reinterpret_cast<half*>(p) = half(v); break;
                case FrameBuffer::FLOAT: *reinterpret_cast<float*>(p) = v; break;
                // Reached by UINT, which these tests use only for a write that is refused, so its
                // scale does not matter.
                default: *reinterpret_cast<unsigned*>(p) = unsigned(v * 255.0f); break;
                }
            }
    return fb;
}

class ExrWrite : public ::testing::Test
{
  protected:
    ExrWrite()
    {
        // Needed only while the plug-in loads, so that the tests start from its default settings.
        const ZolTest::ScopedEnv options("IOEXR_ARGS", nullptr);
        plugin.reset(new ZolTest::PluginLoader("fmt_exr"));
        io = plugin->object<FrameBufferIO>();
    }
    // Reads the file into read, with all channels so that nothing written is left out by a default
    // choice. An empty view asks for none in particular; a stereo file needs one named to give a
    // single buffer of that view.
    void readBack(const std::string& path, const std::string& view = "")
    {
        read.clear();
        FrameBufferIO::ReadRequest request;
        request.allChannels = true;
        if (!view.empty()) request.views = {view};
        read = ZolTest::readImages(*io, path, request);
        ASSERT_EQ(read.size(), 1u);
    }

    // Destroyed from the last to the first: buffers, then plug-in, then directory.
    ZolTest::TempDir dir;
    std::unique_ptr<ZolTest::PluginLoader> plugin;
    FrameBufferIO* io = nullptr;
    ZolTest::OwnedFrameBuffers read;
};

// The bytes of a half buffer read back equal the buffer's (rows top first).
void expectSameHalves(const FrameBuffer& written, const FrameBuffer& back)
{
    ASSERT_EQ(back.width(), written.width());
    ASSERT_EQ(back.height(), written.height());
    ASSERT_EQ(back.dataType(), FrameBuffer::HALF);
    // Compared row by row through scanline(), so the layout of the two buffers between rows does
    // not matter. A pixel is taken as 8 bytes, four halves, so this fits four-channel buffers
    // only.
    for (int y = 0; y < written.height(); ++y)
        ASSERT_EQ(std::memcmp(back.scanline<char>(y), written.scanline<char>(y), size_t(written.width()) * 8), 0)
            << "row " << y;
}

TEST_F(ExrWrite, TwoBuffersMakeAStereoFile)
{
    auto left = makeBuffer(FrameBuffer::HALF, 9, 5, 1), right = makeBuffer(FrameBuffer::HALF, 9, 5, 2);
    const std::string path = dir.file("stereo.exr");
    io->writeImages({left.get(), right.get()}, path, FrameBufferIO::WriteRequest());

    std::string header;
    ASSERT_EQ(ZolTest::run("exrheader " + path, &header), 0);
    // The buffers carry no view names of their own here: the first one is written as left and the
    // second as right.
    EXPECT_NE(header.find("multiView (type stringvector):\n    \"left\"\n    \"right\"\n"), std::string::npos) << header;
    EXPECT_NE(header.find("right.R, 16-bit floating-point"), std::string::npos) << header;
    // Parts of a multi-part file must have a name, so its absence shows that both views share one
    // part.
    EXPECT_EQ(header.find("name (type string)"), std::string::npos) << header;

    readBack(path, "right");
    // Only the second view has prefixed names; the first is the default view.
    EXPECT_EQ(read[0]->channelNames(), (std::vector<std::string>{"right.R", "right.G", "right.B", "right.A"}));
    expectSameHalves(*right, *read[0]);
    readBack(path, "left");
    expectSameHalves(*left, *read[0]);
}

TEST_F(ExrWrite, MultiPartWriteMakesOnePartPerBuffer)
{
    // The write method is given as an option at loading, so this test needs a second loader made
    // after the variable is set; the fixture's plug-in was loaded without it.
    const ZolTest::ScopedEnv options("IOEXR_ARGS", "--writeMethod 1");
    ZolTest::PluginLoader multiPart("fmt_exr");
    std::vector<std::unique_ptr<FrameBuffer>> buffers;
    for (int i = 0; i < 3; ++i) buffers.push_back(makeBuffer(FrameBuffer::HALF, 6, 4, 10 + i));
    const std::string path = dir.file("parts.exr");
    multiPart.object<FrameBufferIO>()->writeImages({buffers[0].get(), buffers[1].get(), buffers[2].get()}, path,
                                                   FrameBufferIO::WriteRequest());

    // Read with OpenEXR directly, since the number of parts and their names are the point here.
    Imf::MultiPartInputFile file(path.c_str());
    ASSERT_EQ(file.parts(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(file.header(i).name(), "part" + std::to_string(i));
        EXPECT_FALSE(file.header(i).hasView());
        std::vector<half> pixels(6 * 4 * 4);
        Imf::FrameBuffer fb;
        // Interleaves the channels as in the source: channel c starts c halves in, a pixel takes 4
        // * 2 = 8 bytes and a row of six pixels 48.
        for (int c = 0; c < 4; ++c)
            fb.insert(rgbaNames[size_t(c)], Imf::Slice(Imf::HALF, reinterpret_cast<char*>(&pixels[size_t(c)]), 8, 48));
        Imf::InputPart part(file, i);
        part.setFrameBuffer(fb);
        part.readPixels(0, 3);
        // One comparison covers the whole image, 96 halves or 192 bytes.
        EXPECT_EQ(std::memcmp(pixels.data(), buffers[size_t(i)]->pixels(), pixels.size() * 2), 0) << "part " << i;
    }
}

TEST_F(ExrWrite, AcesOutputForcesPizAndAcesChromaticities)
{
    auto fb = makeBuffer(FrameBuffer::FLOAT, 4, 4, 3);
    // The extension is the only thing that asks for ACES output; the request itself contains
    // nothing about it.
    const std::string path = dir.file("shot.aces");
    FrameBufferIO::WriteRequest request;
    // Conflicts with ACES on purpose: the codec is replaced with a warning, whereas wrong
    // chromaticities further down are an error.
    request.codec = "ZIP";
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    io->writeImage(*fb, path, request);
    EXPECT_EQ(errors.text(),
              "WARNING: IOexr: using PIZ compression instead of ZIP for ACES output\n");
    Imf::MultiPartInputFile file(path.c_str());
    const Imf::Header& h = file.header(0);
    EXPECT_EQ(h.compression(), Imf::PIZ_COMPRESSION);
    const auto* c = h.findTypedAttribute<Imf::ChromaticitiesAttribute>("chromaticities");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value().red, Imath::V2f(0.7347f, 0.2653f));
    EXPECT_EQ(h.typedAttribute<Imf::IntAttribute>("acesImageContainerFlag").value(), 1);
    EXPECT_EQ(h.typedAttribute<Imf::V2fAttribute>("adoptedNeutral").value(), Imath::V2f(0.32168f, 0.33767f));
    // Float samples become half for ACES.
    EXPECT_EQ(h.channels().findChannel("R")->type, Imf::HALF);

    request.parameters = {{"output/chromaticities", "0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329"}};
    const std::string refused = dir.file("refused.aces");
    // Caught by hand because the text of the exception is checked as well as its type.
    try
    {
        io->writeImage(*fb, refused, request);
        FAIL() << "non-ACES chromaticities were written as ACES";
    }
    catch (const ZolExc::Exception& e)
    {
        EXPECT_STREQ(e.what(), "ERROR: EXR: chromaticities are not ACES");
    }
    // The refusal has to come before the output file is opened.
    EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(ExrWrite, EveryCompressionRoundTrips)
{
    // A smooth image, so that the lossy compressions stay close.
    auto fb = makeBuffer(FrameBuffer::HALF, 40, 36, 4);
    // Replaces the values from makeBuffer. The largest is (39 + 70 + 3) / 128 = 0.875, and
    // multiples of 1/128 in this range are exact in half, so the lossless codecs can be compared
    // bit by bit.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 4; ++c) fb->scanline<half>(y)[x * 4 + c] = half(float(x + 2 * y + c) / 128.0f);
    for (const char* name : {"PIZ", "ZIP", "ZIPS", "RLE", "PXR24", "B44", "B44A", "DWAA", "DWAB", "NONE"})
    {
        const std::string path = dir.file(std::string(name) + ".exr");
        FrameBufferIO::WriteRequest request;
        request.codec = name;
        io->writeImage(*fb, path, request);
        readBack(path);
        // A search for the codec's name inside the list. PXR24 belongs there because it only
        // shortens 32-bit floats and keeps half samples unchanged; B44, B44A, DWAA and DWAB are
        // not found and get a tolerance.
        const bool lossless = std::string("PIZ ZIP ZIPS RLE NONE PXR24").find(name) != std::string::npos;
        if (lossless) expectSameHalves(*fb, *read[0]);
        else
            for (int y = 0; y < 36; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_NEAR(sampleAt(*read[0], 1, x, y), float(x + 2 * y + 1) / 128.0f, 0.02) << name;
    }
}

struct TypeCase
{
    FrameBuffer::DataType type;
    FrameBuffer::Orientation orientation;
    // The type expected in the file. 8-bit samples fit into half, but its 11 significant bits
    // cannot tell all 16-bit values apart, so USHORT goes to FLOAT.
    FrameBuffer::DataType writtenAs;
};

class ExrWriteTypes : public ExrWrite, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(ExrWriteTypes, WrittenAsTheTypeTableSays)
{
    const TypeCase& c = GetParam();
    auto fb = makeBuffer(c.type, 7, 5, 5, c.orientation);
    // A full copy to compare with afterwards: writing may need another type or row order, but that
    // conversion must not happen in the caller's memory.
    const std::unique_ptr<FrameBuffer> before(fb->copy());
    const std::string path = dir.file("typed.exr");
    io->writeImage(*fb, path, FrameBufferIO::WriteRequest());
    EXPECT_EQ(std::memcmp(before->pixels(), fb->pixels(), fb->planeSize()), 0) << "the caller's buffer changed";
    readBack(path);
    EXPECT_EQ(read[0]->dataType(), c.writtenAs);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
        {
            // Bottom-up buffers hold the image's top row last.
            const int row = c.orientation == FrameBuffer::NATURAL ? 4 - y : y;
            // The tolerance allows for rounding to half, whose steps just below 1 are 1/2048,
            // about 0.0005.
            ASSERT_NEAR(sampleAt(*read[0], 2, x, y), value(5, 2, x, row), 1e-3) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Types, ExrWriteTypes,
                         ::testing::Values(TypeCase{FrameBuffer::UCHAR, FrameBuffer::TOPLEFT, FrameBuffer::HALF},
                                           TypeCase{FrameBuffer::USHORT, FrameBuffer::TOPLEFT, FrameBuffer::FLOAT},
                                           TypeCase{FrameBuffer::FLOAT, FrameBuffer::TOPLEFT, FrameBuffer::FLOAT},
                                           TypeCase{FrameBuffer::HALF, FrameBuffer::NATURAL, FrameBuffer::HALF}));

TEST_F(ExrWrite, WriteParametersBecomeHeaderAttributes)
{
    auto fb = makeBuffer(FrameBuffer::HALF, 4, 4, 6);
    // Matches the passthrough pattern "EXR/.*" despite the text in front of it, and is written as
    // plain owner. The attribute owner2 has no "EXR/" and stays out.
    fb->newAttribute<std::string>("src/./EXR/owner", "someone");
    fb->newAttribute<std::string>("owner2", "not exported");
    const std::string path = dir.file("params.exr");
    FrameBufferIO::WriteRequest request;
    request.codec = "DWAB";
    // The suffix after the colon selects the attribute type and is not part of the name in the
    // header.
    request.parameters = {{"exposure:f", "1.5"}, {"frames:i", "24"}, {"pos:v3f", "1,2"}, {"empty:v2i", ""},
                          {"output/gamma", "2.2"}, {"passthrough", "EXR/.*"}};
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    io->writeImage(*fb, path, request);
    const std::string warnings = errors.text();
    EXPECT_NE(warnings.find("WARNING: IOexr: no value for the attribute empty"), std::string::npos) << warnings;
    Imf::MultiPartInputFile file(path.c_str());
    const Imf::Header& h = file.header(0);
    EXPECT_EQ(h.typedAttribute<Imf::FloatAttribute>("exposure").value(), 1.5f);
    EXPECT_EQ(h.typedAttribute<Imf::IntAttribute>("frames").value(), 24);
    // Only two of the three components were given; the last one is repeated, so "1,2" becomes (1,
    // 2, 2).
    EXPECT_EQ(h.typedAttribute<Imf::V3fAttribute>("pos").value(), Imath::V3f(1, 2, 2));
    // The "output/" prefix is dropped, and the value is stored as a float without a type suffix.
    EXPECT_EQ(h.typedAttribute<Imf::FloatAttribute>("gamma").value(), 2.2f);
    // No level was requested; choosing a DWA codec is enough to have 45 written.
    EXPECT_EQ(h.typedAttribute<Imf::FloatAttribute>("dwaCompressionLevel").value(), 45.0f);
    EXPECT_EQ(h.typedAttribute<Imf::StringAttribute>("owner").value(), "someone");
    // A parameter with an empty value gives the warning above and no attribute, and the rest are
    // still written.
    EXPECT_TRUE(h.find("empty") == h.end());
    EXPECT_TRUE(h.find("owner2") == h.end());
}

TEST_F(ExrWrite, KeptPlanesWriteSampledChannels)
{
    const std::vector<std::string> names = {"Y", "RY", "BY"};
    // Asks for the planes to be written as they are, with their own sampling.
    FrameBufferIO::WriteRequest keep;
    keep.keepPlanar = true;
    for (int width : {8, 7})
    {
        FrameBuffer fb;
        // The two lists give the horizontal and vertical sampling per plane: Y at full size, RY
        // and BY at one sample for two pixels. The samples are not filled in, since only the
        // header is examined.
        fb.restructurePlanar(width, 6, {1, 2, 2}, {1, 2, 2}, names, FrameBuffer::HALF, FrameBuffer::TOPLEFT);
        const std::string path = dir.file("planes" + std::to_string(width) + ".exr");
        if (width % 2)
        {
            // A 4-sample chroma row cannot serve a 7-pixel image at sampling 2.
            EXPECT_THROW(io->writeImage(fb, path, keep), ZolExc::Exception);
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        io->writeImage(fb, path, keep);
        Imf::MultiPartInputFile file(path.c_str());
        const Imf::Channel* ry = file.header(0).channels().findChannel("RY");
        ASSERT_NE(ry, nullptr);
        // The chroma must be declared as sub-sampled in the file; a width of 8 gives the 4 samples
        // per row that the plane holds.
        EXPECT_EQ(ry->xSampling, 2);
        EXPECT_TRUE(ry->pLinear);
    }
}

TEST_F(ExrWrite, RefusedBeforeAnyFileIsCreated)
{
    auto small = makeBuffer(FrameBuffer::HALF, 4, 4, 7), large = makeBuffer(FrameBuffer::HALF, 5, 4, 7);
    auto integers = makeBuffer(FrameBuffer::UINT, 4, 4, 7);
    // The refused writes share this path, so a single check at the end shows that none of them
    // created a file.
    const std::string path = dir.file("refused.exr");
    // In turn: an empty list of buffers, two buffers of different widths, and integer samples of
    // type UINT.
    EXPECT_THROW(io->writeImages({}, path, FrameBufferIO::WriteRequest()), ZolExc::Exception);
    EXPECT_THROW(io->writeImages({small.get(), large.get()}, path, FrameBufferIO::WriteRequest()), ZolExc::Exception);
    EXPECT_THROW(io->writeImage(*integers, path, FrameBufferIO::WriteRequest()), ZolExc::Exception);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A failure of the library while writing leaves no file behind.
    EXPECT_THROW(io->writeImage(*small, dir.file("missing/dir.exr"), FrameBufferIO::WriteRequest()), std::exception);
}

} // namespace
