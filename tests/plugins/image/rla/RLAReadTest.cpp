// Reading RLA and RPF files made by OpenImageIO and by python.
#include "RLAFiles.h"

#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/OiioDump.h>

#include <ZolFB/ColorSpace.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ZolFB;
using ZolTest::attributeText;
using ZolTest::messageOf;

namespace {

// For tests that look beyond the four channels a read gives by default.
FrameBufferIO::ReadRequest allChannels()
{
    FrameBufferIO::ReadRequest request;
    request.allChannels = true;
    return request;
}

// Widens a sample of the buffer's type to double so that one comparison serves all bit depths.
// Samples of a pixel lie side by side, and row 0 is the first in memory, which is the bottom of an
// RLA image. Types other than UCHAR and USHORT are read as float.
double sampleAt(const FrameBuffer& fb, int x, int row, int channel)
{
    const unsigned char* p = fb.scanline<unsigned char>(row) + size_t(x) * fb.bytesPerPixel() +
                             size_t(channel) * fb.bytesPerChannel();
    switch (fb.dataType())
    {
    case FrameBuffer::UCHAR: return *p;
    case FrameBuffer::USHORT: return *reinterpret_cast<const uint16_t*>(p);
    default: return *reinterpret_cast<const float*>(p);
    }
}

} // namespace

TEST(RLAPlugin, RegistersRLAAndRPF)
{
    RLAPlugin rla;
    EXPECT_EQ(rla.io->identifier(), "IOrla");
    EXPECT_EQ(rla.io->sortKey(), "m99");
    EXPECT_EQ(rla.io->about(), "RLA (Plimb)");
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(rla.io->fileTypes().size(), 2u);
    EXPECT_EQ(rla.io->fileTypes()[0].extension, "rla");
    EXPECT_EQ(rla.io->fileTypes()[0].description, "Orvello/Brisquen Image");
    EXPECT_EQ(rla.io->fileTypes()[1].extension, "rpf");
    EXPECT_EQ(rla.io->fileTypes()[1].description, "Brisquen Image");
    EXPECT_EQ(rla.io->fileTypes()[1].capabilities, 0x10004u);
}

TEST(RLARead, FilesOfOpenImageIOReadEqualToTheirSources)
{
    RLAPlugin rla;
    const std::string folder = rla.dir.path() + "/";
    const std::string rgba = "--pattern fill:top=0.1,0.5,0.9,1:bottom=0.8,0.2,0.0,0.5 7x5 4";
    // Appends a one-channel gradient to the colour pattern and renames the five channels, so that
    // the last one is stored as depth.
    const std::string z = " --pattern fill:left=0.25:right=3.5 7x5 1 --chappend --chnames R,G,B,A,Z";
    const struct
    {
        const char* name;
        std::string pattern;
        const char* type;
        int channels;
        FrameBuffer::DataType dataType;
    } cases[] = {{"rgb8.rla", "--pattern fill:top=0.1,0.5,0.9:bottom=0.8,0.2,0.0 7x5 3", "uint8", 3, FrameBuffer::UCHAR},
                 {"rgba8.rla", rgba, "uint8", 4, FrameBuffer::UCHAR},
                 {"rgbaz16.rla", rgba + z, "uint16", 5, FrameBuffer::USHORT},
                 {"rgbazf.rla", rgba + z, "float", 5, FrameBuffer::FLOAT},
                 {"rgbz8.rla", "--pattern fill:top=0.1,0.5,0.9:bottom=0.8,0.2,0.0 7x5 3 --pattern fill:left=0.25:right=1 7x5 1 --chappend --chnames R,G,B,Z",
                  "uint8", 4, FrameBuffer::UCHAR}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder + c.name;
        ASSERT_EQ(ZolTest::run("oiiotool " + c.pattern + " -d " + c.type + " -o " + path), 0);
        // info counts the channels in the file, Z included, without a request for all of them.
        const FBInfo info = rla.info(path);
        EXPECT_EQ(info.width, 7);
        EXPECT_EQ(info.height, 5);
        EXPECT_EQ(info.numChannels, c.channels);
        EXPECT_EQ(info.dataType, c.dataType);
        // Without this request the five-channel files would give only their first four channels,
        // and the count below would fail.
        const auto fb = rla.read(path, allChannels());
        ASSERT_EQ(fb->numChannels(), c.channels);
        EXPECT_EQ(fb->dataType(), c.dataType);
        EXPECT_EQ(fb->orientation(), FrameBuffer::NATURAL);
        // A complete file must not carry the mark that damaged ones get.
        EXPECT_FALSE(fb->hasAttribute("PartialImage"));
        const std::vector<double> source = ZolTest::oiioSamples(path);
        // The loops below index source by position, so its size has to be right first.
        ASSERT_EQ(source.size(), size_t(7 * 5 * c.channels));
        // The samples from OpenImageIO start with the top row and the buffer with the bottom one,
        // so y = 0 is compared with row 4.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                for (int ch = 0; ch < c.channels; ++ch)
                    ASSERT_NEAR(sampleAt(*fb, x, 4 - y, ch), source[size_t((y * 7 + x) * c.channels + ch)], 1e-6)
                        << x << ", " << y << " channel " << ch;
    }
}

TEST(RLARead, ChannelsAreNamedByKindAndReadFourByDefault)
{
    RLAPlugin rla;
    const struct
    {
        // The counts are colour, matte and auxiliary channels. Three colours are named R, G, B and
        // a single one Y; two are numbered, as are two mattes. One auxiliary channel is Z, while
        // several become Aux_0, Aux_1 and so on.
        const char* counts;
        std::string namesInFile;
        // The first four names in file order, or all where there are fewer: (3,1,1) loses its Z
        // here.
        FrameBuffer::StringVector byDefault;
    } cases[] = {{"(3,1,1)", "R, G, B, A, Z", {"R", "G", "B", "A"}},
                 {"(1,0,0)", "Y", {"Y"}},
                 {"(2,2,0)", "Channel_0, Channel_1, Alpha_0, Alpha_1", {"Channel_0", "Channel_1", "Alpha_0", "Alpha_1"}},
                 {"(0,0,3)", "Aux_0, Aux_1, Aux_2", {"Aux_0", "Aux_1", "Aux_2"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.counts);
        // Each scan line has six records, more than any of the cases has channels; the surplus
        // does not disturb the read.
        const std::string path = rla.rla("c.rla", std::string("{'channels':") + c.counts +
                                                      ",'window':(0,1,0,0),'rows':[[lit8([9,8])]*6]}");
        const auto fb = rla.read(path);
        EXPECT_EQ(fb->channelNames(), c.byDefault);
        EXPECT_EQ(attributeText(*fb, "ChannelNamesInFile"), c.namesInFile);
        // The names are joined with commas, so commas plus one is their number: the four commas of
        // R, G, B, A, Z give 5.
        EXPECT_EQ(fb->attributeValue<uint64_t>("ChannelsInFile"), uint64_t(std::count(c.namesInFile.begin(), c.namesInFile.end(), ',') + 1));
        // The second pixel of the last channel read. Its value of 8 shows that the records up to
        // this one were decoded in step.
        EXPECT_EQ(sampleAt(*fb, 1, 0, int(c.byDefault.size()) - 1), 8);
    }
    const std::string five = rla.rla("c.rla", "{'channels':(3,1,1),'window':(0,1,0,0),'rows':[[lit8([1,2])]*5]}");
    // info reports all five channels, although a default read returns four.
    EXPECT_EQ(rla.info(five).numChannels, 5);
    EXPECT_EQ(rla.read(five, allChannels())->numChannels(), 5);
}

TEST(RLARead, BitDepthsGiveTheirTypesWithSamplesShiftedToTheTop)
{
    RLAPlugin rla;
    const struct
    {
        int bits;
        // Up to 8 bits a sample is one byte. The 10- and 16-bit cases use lit16, which codes the
        // high bytes and then the low bytes as separate literals.
        const char* record;
        FrameBuffer::DataType type;
        // Samples move up to fill their type: 4 bits shift by 4, so 1 becomes 16 and 15 becomes
        // 240; 10 bits in 16 shift by 6, so 1023 becomes 65472. The low bits stay zero, so full
        // scale is not reached. Floats are taken as they are.
        std::vector<double> samples;
    } cases[] = {{8, "lit8([1,255])", FrameBuffer::UCHAR, {1, 255}},
                 {4, "lit8([1,15])", FrameBuffer::UCHAR, {16, 240}},
                 {1, "lit8([1,0])", FrameBuffer::UCHAR, {128, 0}},
                 {16, "lit16([0x1234,0xFEDC])", FrameBuffer::USHORT, {0x1234, 0xFEDC}},
                 {10, "lit16([1,1023])", FrameBuffer::USHORT, {64, 65472}},
                 {32, "f32([0.25,-3.5])", FrameBuffer::FLOAT, {0.25, -3.5}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bits);
        const std::string path = rla.rla("b.rla", "{'channels':(1,0,0),'bits':" + std::to_string(c.bits) +
                                                      ",'window':(0,1,0,0),'rows':[[" + c.record + "]]}");
        EXPECT_EQ(rla.info(path).dataType, c.type);
        const auto fb = rla.read(path);
        EXPECT_EQ(fb->dataType(), c.type);
        EXPECT_EQ((std::vector<double>{sampleAt(*fb, 0, 0, 0), sampleAt(*fb, 1, 0, 0)}), c.samples);
    }
    // Neither a depth between the supported ones nor a zero or negative one is rounded to a
    // neighbour; info and read both refuse it.
    for (const int bits : {24, 0, -8, 17})
    {
        const std::string path =
            rla.rla("b.rla", "{'bits':" + std::to_string(bits) + ",'rows':[[run8(4,1)]*3]*2}");
        EXPECT_EQ(messageOf<IOException>([&] { rla.info(path); }), "RLA: unsupported bit depth: " + path) << bits;
        EXPECT_EQ(messageOf<IOException>([&] { rla.read(path); }), "RLA: unsupported bit depth: " + path) << bits;
    }
}

TEST(RLARead, RunsRepeatAValueAndStopAtTheWidth)
{
    RLAPlugin rla;
    // A run of 5 into a row of 4: its last value is consumed, not stored.
    const auto fb = rla.read(rla.rla("r.rla", "{'channels':(1,0,0),'rows':[[run8(5,7)],[run8(2,1)+lit8([2,3])]]}"));
    // The second row is a run of two 1s and the literals 2 and 3, so it holds 1, 1, 2, 3. Its
    // values also show that the surplus of the first row's run did not spill into it.
    EXPECT_EQ((std::vector<double>{sampleAt(*fb, 0, 0, 0), sampleAt(*fb, 3, 0, 0), sampleAt(*fb, 1, 1, 0),
                                   sampleAt(*fb, 3, 1, 0)}),
              (std::vector<double>{7, 7, 1, 3}));
}

TEST(RLARead, HeaderFieldsBecomeAttributes)
{
    RLAPlugin rla;
    const auto fb = rla.read(rla.rla("h.rla", "{'rows':[[run8(4,1)]*3]*2}"));
    const struct
    {
        // The names and values mirror the fixed texts and numbers that the python script puts into
        // the header when the spec leaves them alone.
        const char* name;
        const char* value;
    } expected[] = {{"RLA/frame", "7"},          {"RLA/aspect", "aspect"}, {"RLA/aspect ratio", "1.0"},
                    {"RLA/field", "1"},          {"RLA/job num", "42"},    {"RLA/filter", "filter"},
                    {"RLA/name", "shot name"},   {"RLA/desc", "a description"}, {"RLA/program", "program"},
                    {"RLA/machine", "machine"},  {"RLA/user", "user"},     {"RLA/date", "date"},
                    {"RLA/time", "time"},        {"RLA/Chromaticities/white", "0.3127 0.329"},
                    {"RLA/Chromaticities/blue", "0.15 0.06"}, {"RLA/Chromaticities/green", "0.3 0.6"},
                    {"RLA/Chromaticities/red", "0.64 0.33"},  {"RLA/chan", "rgb"}, {"RLA/gamma", "2.2"},
                    {"RLA/num_aux", "0"},        {"RLA/num_matte", "0"},   {"RLA/num_chan", "3"},
                    {"RLA/revision", "Orvello (0xFFFE)"}};
    // Compares by text, which covers strings and numbers in one loop. The revision of -2 is shown
    // as its unsigned 16-bit form, 0xFFFE.
    for (const auto& e : expected) EXPECT_EQ(attributeText(*fb, e.name), e.value) << e.name;
    // The text comparison cannot tell a number from a string, so this one pins the attribute's
    // type.
    EXPECT_EQ(fb->attributeValue<int>("RLA/frame"), 7);
    EXPECT_EQ(fb->primaryColorSpace(), ColorSpace::Rec709());
    // The buffer is marked linear although the header's gamma field says 2.2.
    EXPECT_EQ(fb->transferFunction(), ColorSpace::Linear());
    // The script uses the window as the active window when none is given, and equal windows add no
    // window attributes.
    EXPECT_FALSE(fb->hasAttribute("DataWindowSize"));
}

TEST(RLARead, OtherRevisionsAreReadButNotDescribed)
{
    RLAPlugin rla;
    const std::string path = rla.rla("r.rla", "{'revision':-5,'rows':[[run8(4,1)]*3]*2}");
    // info and read differ on purpose in this test: info refuses revision -5, while the same file
    // reads and gets its name and hexadecimal value.
    EXPECT_EQ(messageOf<IOException>([&] { rla.info(path); }), "RLA: not a supported format revision: " + path);
    EXPECT_EQ(attributeText(*rla.read(path), "RLA/revision"), "Brisquen HQ (0xFFFB)");
    EXPECT_EQ(attributeText(*rla.read(rla.rla("r.rla", "{'revision':-3,'rows':[[run8(4,1)]*3]*2}")), "RLA/revision"),
              "Brisquen HQ (0xFFFD)");
}

TEST(RLARead, AnActiveWindowIsPlacedInTheWindowWithTheRestCleared)
{
    RLAPlugin rla;
    // The window spans x from -2 to 3 and y from 10 to 13, both ends included, so it is 6 x 4. The
    // active part starts at (0, 11), which is column 0 - (-2) = 2 and row 11 - 10 = 1 of the
    // buffer.
    const auto fb = rla.read(rla.rla(
        "a.rla", "{'channels':(1,0,0),'window':(-2,3,10,13),'active':(0,1,11,12),'rows':[[lit8([1,2])],[lit8([3,4])]]}"));
    EXPECT_EQ(fb->width(), 6);
    EXPECT_EQ(fb->height(), 4);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 6; ++x)
        {
            const bool active = row >= 1 && row <= 2 && x >= 2 && x <= 3;
            // Inside the active part the formula gives the values as stored: row 1, column 2 is 0
            // * 2 + 2 - 1 = 1, and row 2, column 3 is 1 * 2 + 3 - 1 = 4. The remaining 20 samples
            // must be 0.
            EXPECT_EQ(sampleAt(*fb, x, row, 0), active ? (row - 1) * 2 + x - 1 : 0) << x << ", " << row;
        }
    // Sizes and origins are given in the file's coordinates, so the origins keep their offsets and
    // may be negative.
    EXPECT_EQ(attributeText(*fb, "DataWindowSize"), "(2, 2)");
    EXPECT_EQ(attributeText(*fb, "DataWindowOrigin"), "(0, 11)");
    EXPECT_EQ(attributeText(*fb, "DisplayWindowSize"), "(6, 4)");
    EXPECT_EQ(attributeText(*fb, "DisplayWindowOrigin"), "(-2, 10)");
}

TEST(RLARead, TheRendererTagInTheProgramFieldAddsChannelsAndAttributes)
{
    RLAPlugin rla;
    const struct
    {
        // The letters after the renderer's name select extra channels, Z, N and C here, and the
        // name need not begin the field. Without the name the same letters mean nothing. In the
        // last case the name starts at byte 60 of a 64-byte field and runs past its end.
        const char* program;
        std::string names;
        // The spelling without a space adds the MASK channel and the tag attributes; the letter L
        // adds layer data but no channel.
        bool tagAttributes, layerData;
    } cases[] = {{"b'render brisquen hq ZNC'", "R, G, B, Z, NORMAL, COVERAGE", false, false},
                 {"b'BrisquenHQ ZNC'", "R, G, B, Z, NORMAL, COVERAGE, MASK", true, false},
                 {"b'brisquen hq L x EOUBIGTVW'",
                  "R, G, B, MTL_ID, NODE_ID, UV, BG, NODE_RENDER_ID, COLOR, TRANSP, VELOC, WEIGHT", false, true},
                 {"b'plain ZNC'", "R, G, B", false, false},
                 // The tag must lie within the program field.
                 {"b' '*60+b'BrisquenHQ'", "R, G, B", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.program);
        const std::string path =
            rla.rla("e.rpf", std::string("{'program':") + c.program + ",'rows':[[run8(4,1)]*20]*2}");
        // All channels are requested because most of the extra ones come after the first four.
        const auto fb = rla.read(path, allChannels());
        EXPECT_EQ(attributeText(*fb, "ChannelNamesInFile"), c.names);
        EXPECT_EQ(fb->hasAttribute("RLA/Brisquen HQ Node name table"), c.tagAttributes);
        EXPECT_EQ(fb->hasAttribute("RLA/Non-premultiplied alpha"), c.tagAttributes);
        EXPECT_EQ(fb->hasAttribute("RLA/Brisquen HQ Layer Data"), c.layerData);
        if (c.tagAttributes)
        {
            EXPECT_EQ(attributeText(*fb, "RLA/Non-premultiplied alpha"), "Yes");
        }
    }
}

TEST(RLARead, RenderInformationOfBothRecordSizes)
{
    RLAPlugin rla;
    // 244 bytes: the projection type, scale, origin, two pairs of integers, and two blocks of
    // twelve floats, each followed by 56 bytes of padding. The floats count from 1 in the first
    // block and from 20 in the second, so a misplaced read shows in its value.
    const std::string record = "struct.pack('<i2f2f2i2i12f56x12f56x',0,1.5,2.5,-1,-2,1,1,100,200,*range(1,13),"
                               "*range(20,32))";
    const struct
    {
        // The first form has a 16-bit 1000 before the record and four region numbers after it. The
        // second has neither: the [2:] drops the record's first two bytes and the 7 takes their
        // place, so the projection type reads as 7 instead of 0 and the region stays zero.
        std::string info;
        const char* region;
        const char* projection;
        const char* field;
    } cases[] = {{"struct.pack('<h',1000)+" + record + "+struct.pack('<4i',1,2,3,4)", "1, 2 - 3, 4", "Perspective", "Odd"},
                 {"struct.pack('<h',7)+" + record.substr(0, record.size() - 1) + ")[2:]", "0, 0 - 0, 0",
                  "Orthographic", "Odd"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.info);
        const auto fb = rla.read(rla.rla("i.rpf", "{'program':b'brisquen hq P','info':" + c.info +
                                                      ",'rows':[[run8(4,1)]*3]*2}"));
        EXPECT_EQ(attributeText(*fb, "RLA/BRQ/region"), c.region);
        EXPECT_EQ(attributeText(*fb, "RLA/BRQ/projectionType"), c.projection);
        // The last pixel of the last channel: the pixel data is still found behind information of
        // either size.
        EXPECT_EQ(sampleAt(*fb, 3, 1, 2), 1);
    }
    const auto fb = rla.read(rla.rla("i.rpf", "{'program':b'brisquen hq P','info':struct.pack('<h',1000)+" + record +
                                                  "+struct.pack('<4i',1,2,3,4),'rows':[[run8(4,1)]*3]*2}"));
    EXPECT_EQ(attributeText(*fb, "RLA/BRQ/projScale"), "(1.5, 2.5)");
    EXPECT_EQ(attributeText(*fb, "RLA/BRQ/origin"), "(-1, -2)");
    EXPECT_EQ(attributeText(*fb, "RLA/BRQ/fieldRender"), "Odd");
    EXPECT_EQ(attributeText(*fb, "RLA/BRQ/renderTime"), "100 200");
    const auto& worldToCam = fb->attributeValue<ZolMath::Mat44<float>>("RLA/BRQ/worldToCam(t0)");
    // The twelve floats fill four rows of three, and the fourth column is completed as 0, 0, 0, 1.
    // So 3 ends the first row before a 0, and 12 stands in the last row before the 1.
    EXPECT_EQ((std::vector<float>{worldToCam[0][0], worldToCam[0][2], worldToCam[0][3], worldToCam[3][2], worldToCam[3][3]}),
              (std::vector<float>{1, 3, 0, 12, 1}));
    // The second block starts at 20, so the first value of its second row is 20 + 3 = 23.
    EXPECT_EQ(fb->attributeValue<ZolMath::Mat44<float>>("RLA/BRQ/camToWorld(t0)")[1][0], 23.0f);
    // Pins the order as well: the projection type is the first of all attributes.
    EXPECT_EQ(fb->attributes().front()->name(), "RLA/BRQ/projectionType");
}

TEST(RLARead, AFileMissingItsLastScanLinesIsAPartialImage)
{
    RLAPlugin rla;
    // Each scan line takes 5 bytes: a 2-byte count and a 3-byte literal packet. After the header
    // and three offsets the cut keeps 8, which is the first line and the start of the second, up
    // to its packet count; neither of its values is left.
    const std::string path =
        rla.rla("p.rla", "{'channels':(1,0,0),'window':(0,1,0,2),'rows':[[lit8([1,2])],[lit8([3,4])],[lit8([5,6])]],"
                         "'cut':740+12+8}");
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const auto fb = rla.read(path);
    EXPECT_EQ(errors.text(), "WARNING: RLA: incomplete image \"" + path + "\"\n");
    EXPECT_EQ(fb->attributeValue<double>("PartialImage"), 1.0);
    // The first row keeps its 1 and 2. The cut row and the missing one are cleared rather than
    // left with undefined values.
    EXPECT_EQ((std::vector<double>{sampleAt(*fb, 0, 0, 0), sampleAt(*fb, 1, 0, 0), sampleAt(*fb, 0, 1, 0),
                                   sampleAt(*fb, 1, 2, 0)}),
              (std::vector<double>{1, 2, 0, 0}));
}
