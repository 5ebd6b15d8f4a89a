// Reading EXR files through the plug-in as the host does: multi-part,
// multi-view, luminance-chroma, read windows, damaged files.
#include "ExrFixtures.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfChromaticitiesAttribute.h>
#include <OpenEXR/ImfFloatAttribute.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfKeyCodeAttribute.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfVecAttribute.h>
#include <ZolFB/ColorSpace.h>
#include <OpenEXR/ImfTiledRgbaFile.h>
#include <OpenEXR/ImfRgbaYca.h>
#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/FrameBufferIO.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

using ZolFB::FrameBuffer;
using ZolFB::FrameBufferIO;
using ZolTest::exrSample;
using ZolTest::ExrPartSpec;
using ZolTest::sampleAt;

namespace {

// Writes small EXR files into a temporary directory, reads them through the fmt_exr plug-in and
// compares names, attributes and samples with what was written. The fixture loads the plug-in with
// IOEXR_ARGS unset, and read() replaces the contents of buffers, which the checks then look at.
// Expected samples come from exrSample with a value index per channel, so a channel delivered
// under a wrong name or from a wrong part shows up as a wrong number. Settings made on io last
// until the test ends, so a test that changes several must reset those it no longer wants.
class ExrRead : public ::testing::Test
{
  protected:
    ExrRead()
    {
        // Lives until the constructor ends, which covers the loading below; options set in the
        // caller's environment would otherwise change the defaults that the tests expect.
        const ZolTest::ScopedEnv options("IOEXR_ARGS", nullptr);
        m_plugin.reset(new ZolTest::PluginLoader("fmt_exr"));
        io = m_plugin->object<FrameBufferIO>();
    }
    // Reads path with the given request and keeps the result in buffers. Clearing first means that
    // a read that throws leaves buffers empty instead of holding the images of the read before.
    void read(const std::string& path, FrameBufferIO::ReadRequest request = {})
    {
        buffers.clear();
        buffers = ZolTest::readImages(*io, path, request);
    }

    // Text of an attribute of the first buffer, so the last read must have returned at least one.
    std::string text(const std::string& name) const { return ZolTest::attributeText(*buffers.at(0), name); }

    // Members are destroyed in reverse order: the buffers go first, then the plug-in that made
    // them, and the directory last. Keep this order when adding members.
    ZolTest::TempDir dir;
    std::unique_ptr<ZolTest::PluginLoader> m_plugin;
    // Obtained from m_plugin and not owned here; it must not be used once the loader is gone.
    FrameBufferIO* io = nullptr;
    ZolTest::OwnedFrameBuffers buffers;
};

// A part with the channels A, B, G and R in that order, numbered so that channel c of a buffer in
// R, G, B, A order holds value firstValue + c. With firstValue 10, R holds 10, G 11, B 12 and A
// 13. The view and name are used in multi-part files only.
ExrPartSpec rgbaPart(const std::string& name, const std::string& view, int firstValue, Imf::PixelType type)
{
    ExrPartSpec part;
    part.name = name;
    part.view = view;
    // The order of this list fixes the indices 0 to 3 used for valueIndex below.
    for (const char* c : {"A", "B", "G", "R"})
        part.channels.push_back({c, type});
    // Values by name: R firstValue, G +1, B +2, A +3.
    part.channels[0].valueIndex = firstValue + 3;
    part.channels[1].valueIndex = firstValue + 2;
    part.channels[2].valueIndex = firstValue + 1;
    part.channels[3].valueIndex = firstValue;
    return part;
}

// Compares a whole channel with exrSample, where buffer pixel (x, y) stands for image pixel (x +
// dx, y + dy). The loops run over the size of fb itself, so a wrong size has to be caught by a
// separate check. The first difference ends the comparison, which keeps a shifted image from
// printing a message per pixel.
void expectChannel(const FrameBuffer& fb, int channel, int valueIndex, int dx = 0, int dy = 0)
{
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x)
            ASSERT_EQ(sampleAt(fb, channel, x, y), exrSample(valueIndex, x + dx, y + dy))
                << "channel " << channel << " at " << x << "," << y;
}

TEST_F(ExrRead, TwoPartFileWithAllChannelsGivesOneBuffer)
{
    const std::string path = dir.file("twopart.exr");
    ExrPartSpec depth;
    depth.name = "depth";
    // Value index 4 is also the place of Z in the merged buffer, so one loop over c can check all
    // five channels.
    depth.channels = {{"Z", Imf::FLOAT, 1, 1, 4}};
    ZolTest::writeExr(path, {rgbaPart("rgba", "", 0, Imf::HALF), depth});

    FrameBufferIO::ReadRequest all;
    all.allChannels = true;
    read(path, all);
    ASSERT_EQ(buffers.size(), 1u);
    const FrameBuffer& fb = *buffers[0];
    EXPECT_EQ(fb.channelNames(), (std::vector<std::string>{"R", "G", "B", "A", "Z"}));
    // A buffer has a single data type, so the FLOAT depth channel turns the half colour channels
    // into float too. Half values are exact in float, which is why the samples can still be
    // compared for equality.
    EXPECT_EQ(fb.dataType(), FrameBuffer::FLOAT);
    for (int c = 0; c < 5; ++c) expectChannel(fb, c, c);
    EXPECT_EQ(text("PartNumbersRead"), "0, 1");
    EXPECT_EQ(text("PartNamesRead"), "rgba, depth");
    EXPECT_EQ(text("ChannelsInFile"), "5");
    // Names are listed in file order here, with a bar between the parts, whereas the buffer above
    // has its colours in R, G, B, A order.
    EXPECT_EQ(text("ChannelNamesInFile"), "A, B, G, R | Z");
    EXPECT_EQ(text("EXR/0/name"), "rgba");
    EXPECT_EQ(text("EXR/1/name"), "depth");
    EXPECT_EQ(text("EXR/displayWindow"), "(0 0) - (7 5)");
    // 0x1000 is the multi-part bit of OpenEXR's version field; the single-part file in
    // HeaderAttributesAndColour gives 0x0.
    EXPECT_EQ(text("EXR/file format version"), "2, flags 0x1000\n");
    EXPECT_FALSE(fb.hasAttribute("PartialImage"));
    // A count of the file's chunks describes no image, in any part.
    for (const ZolFB::FBAttribute* a : fb.attributes())
        EXPECT_EQ(a->name().find("chunkCount"), std::string::npos) << a->name();

    // A request that names nothing leaves Z out, and without it the buffer goes back to half.
    read(path);
    EXPECT_EQ(buffers[0]->channelNames(), (std::vector<std::string>{"R", "G", "B", "A"}));
    EXPECT_EQ(buffers[0]->dataType(), FrameBuffer::HALF);
    EXPECT_EQ(text("View"), "");
}

TEST_F(ExrRead, MultiPartStereoDescribesAndReadsViews)
{
    const std::string path = dir.file("stereo-parts.exr");
    ExrPartSpec left, right;
    left.name = "left";
    left.view = "left";
    right.name = "right";
    right.view = "right";
    // The left view holds values 0 to 2 and the right one 10 to 12, so samples taken from the
    // wrong view cannot pass.
    left.channels = {{"B", Imf::HALF, 1, 1, 2}, {"G", Imf::HALF, 1, 1, 1}, {"R", Imf::HALF, 1, 1, 0}};
    right.channels = {{"B", Imf::HALF, 1, 1, 12}, {"G", Imf::HALF, 1, 1, 11}, {"R", Imf::HALF, 1, 1, 10}};
    ZolTest::writeExr(path, {left, right});

    ZolFB::FBInfo info;
    io->getImageInfo(path, info);
    // The channels of both parts are counted together, 3 + 3.
    EXPECT_EQ(info.numChannels, 6);
    ASSERT_EQ(info.channelInfos.size(), 6u);
    EXPECT_EQ(info.channelInfos[0].name, "B");
    EXPECT_EQ(info.viewNames, (std::vector<std::string>{"left", "right"}));
    ASSERT_EQ(info.views.size(), 2u);
    ASSERT_EQ(info.views[1].layers.size(), 1u);
    // Channels without a layer prefix appear as a layer whose name is empty; the part name "right"
    // does not become a layer name.
    EXPECT_EQ(info.views[1].layers[0].name, "");
    EXPECT_EQ(info.views[1].layers[0].channels.size(), 3u);
    EXPECT_EQ(info.dataType, FrameBuffer::HALF);
    EXPECT_EQ(info.defaultView, "left");

    FrameBufferIO::ReadRequest request;
    request.views = {"right"};
    read(path, request);
    ASSERT_EQ(buffers.size(), 1u);
    // Three channels read into three planes (planar3channel).
    EXPECT_EQ(buffers[0]->numPlanes(), 3);
    const FrameBuffer* plane = buffers[0].get();
    // A plane holds a single channel, hence channel 0 throughout. The planes come in the order R,
    // G, B although the file lists B first, so plane c holds value 10 + c.
    for (int c = 0; c < 3; ++c, plane = plane->nextPlane()) expectChannel(*plane, 0, 10 + c);
    EXPECT_EQ(text("View"), "right");

    request.views = {"middle"};
    // Starts after the successful read, so the text compared is that of the refused request alone.
    // An unknown view in a multi-part file is reported on standard error and gives no buffers,
    // without an exception.
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    read(path, request);
    EXPECT_EQ(errors.text(),
              "ERROR: EXR: invalid view=\"middle\",layer=\"\",channel=\"\" request made on image \"" + path + "\":\n");
    EXPECT_TRUE(buffers.empty());
}

TEST_F(ExrRead, SinglePartStereoFromExrmultiview)
{
    const std::string left = dir.file("l.exr"), right = dir.file("r.exr"), both = dir.file("lr.exr");
    ZolTest::writeExr(left, {rgbaPart("", "", 0, Imf::HALF)});
    ZolTest::writeExr(right, {rgbaPart("", "", 10, Imf::HALF)});
    // Runs OpenEXR's own tool, which has to be installed where the shell finds it. The view named
    // first becomes the default one and keeps its bare channel names; the channels of the other
    // view get the prefix "right.".
    ASSERT_EQ(ZolTest::run("exrmultiview left " + left + " right " + right + " " + both + " >/dev/null 2>&1"), 0);

    ZolFB::FBInfo info;
    io->getImageInfo(both, info);
    EXPECT_EQ(info.viewNames, (std::vector<std::string>{"left", "right"}));
    EXPECT_EQ(info.defaultView, "left");
    ASSERT_EQ(info.views.size(), 2u);
    EXPECT_EQ(info.views[0].name, "left");
    EXPECT_EQ(info.views[0].otherChannels.size(), 4u);
    EXPECT_EQ(info.views[1].name, "right");
    ASSERT_EQ(info.views[1].layers.size(), 1u);
    EXPECT_EQ(info.views[1].layers[0].name, "");
    EXPECT_TRUE(info.layers.empty());

    FrameBufferIO::ReadRequest request;
    request.views = {"right"};
    read(both, request);
    ASSERT_EQ(buffers.size(), 1u);
    // The prefix stays in the names of the buffer, unlike in a multi-part file, where the view is
    // a property of the part.
    EXPECT_EQ(buffers[0]->channelNames(),
              (std::vector<std::string>{"right.R", "right.G", "right.B", "right.A"}));
    for (int c = 0; c < 4; ++c) expectChannel(*buffers[0], c, 10 + c);
    EXPECT_EQ(text("View"), "right");

    // A view the file does not list reads the default view.
    request.views = {"centre"};
    // The outcome differs from the multi-part file above, where an unlisted view is an error: here
    // the left view is read, and the View attribute tells which one it was.
    read(both, request);
    EXPECT_EQ(buffers[0]->channelNames(), (std::vector<std::string>{"R", "G", "B", "A"}));
    for (int c = 0; c < 4; ++c) expectChannel(*buffers[0], c, c);
    EXPECT_EQ(text("View"), "left");
}

// Fills pixels row by row and writes them as luminance and chroma: WRITE_YC stores Y at full size
// and RY and BY at half the width and height. The array belongs to the caller and must stay alive
// until writePixels returns, since the library reads from it directly.
void writeLuminanceChroma(const std::string& path, std::vector<Imf::Rgba>& pixels, int width, int height)
{
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                Imf::Rgba(exrSample(0, x, y) / 80, exrSample(1, x, y) / 80, exrSample(2, x, y) / 80, 1);
    Imf::RgbaOutputFile out(path.c_str(), width, height, Imf::WRITE_YC);
    // These strides count Rgba pixels, not bytes: 1 to the next pixel, width to the next row.
    out.setFrameBuffer(pixels.data(), 1, size_t(width));
    out.writePixels(height);
}

TEST_F(ExrRead, LuminanceChromaPlanarOrConverted)
{
    const std::string path = dir.file("yc.exr");
    std::vector<Imf::Rgba> pixels;
    writeLuminanceChroma(path, pixels, 8, 6);

    // With the default settings the three channels stay apart, one per plane, and nothing is
    // resampled: Y is 8 by 6, RY 8 / 2 by 6 / 2, that is 4 by 3.
    read(path);
    const FrameBuffer& planar = *buffers[0];
    ASSERT_EQ(planar.numPlanes(), 3);
    EXPECT_EQ(planar.channelNames(), std::vector<std::string>{"Y"});
    EXPECT_EQ(planar.width(), 8);
    EXPECT_EQ(planar.nextPlane()->channelNames(), std::vector<std::string>{"RY"});
    EXPECT_EQ(planar.nextPlane()->width(), 4);
    EXPECT_EQ(planar.nextPlane()->height(), 3);
    EXPECT_EQ(text("ChannelSamplingInFile"), "BY:2, RY:2, Y:1");

    // Two channels per plane: Y with an absent alpha, then RY with BY; each
    // plane keeps the sampling of its own channels.
    io->setBoolAttribute("noOneChannelPlanes", true);
    read(path);
    ASSERT_EQ(buffers[0]->numPlanes(), 2);
    EXPECT_EQ(buffers[0]->channelNames(), (std::vector<std::string>{"Y", "A"}));
    EXPECT_EQ(buffers[0]->width(), 8);
    const FrameBuffer& chroma = *buffers[0]->nextPlane();
    EXPECT_EQ(chroma.channelNames(), (std::vector<std::string>{"RY", "BY"}));
    EXPECT_EQ(chroma.width(), 4);
    EXPECT_EQ(chroma.height(), 3);
    EXPECT_EQ(text("AlphaType"), "None");
    // The setting would stay on for the reads below, which are about conversion alone.
    io->setBoolAttribute("noOneChannelPlanes", false);

    io->setBoolAttribute("convertYRYBY", true);
    read(path);
    // Good only until the next read(), which clears buffers; the check after stripAlpha therefore
    // goes back to buffers[0].
    const FrameBuffer& rgba = *buffers[0];
    EXPECT_EQ(rgba.channelNames(), (std::vector<std::string>{"R", "G", "B", "A"}));
    EXPECT_EQ(text("IOexr/Comment"), "Read as RGBA");
    // The same pixels the library's own RGBA reader gives.
    Imf::RgbaInputFile direct(path.c_str());
    // 48 is 8 by 6 pixels. Index i stands for column i % 8 and row i / 8, so 13 is pixel (5, 1).
    std::vector<Imf::Rgba> expected(48);
    direct.setFrameBuffer(expected.data(), 1, 8);
    // The rows are inclusive, so 0 to 5 reads all six.
    direct.readPixels(0, 5);
    for (int i = 0; i < 48; ++i)
    {
        ASSERT_EQ(sampleAt(rgba, 0, i % 8, i / 8), float(expected[size_t(i)].r)) << i;
        ASSERT_EQ(sampleAt(rgba, 2, i % 8, i / 8), float(expected[size_t(i)].b)) << i;
    }

    // Three channels through the RGBA interface: four halves per pixel are
    // read, three kept.
    io->setBoolAttribute("stripAlpha", true);
    read(path);
    EXPECT_EQ(buffers[0]->channelNames(), (std::vector<std::string>{"R", "G", "B"}));
    // Green is compared at all 48 pixels: if the dropped fourth half were still counted in the
    // pixel stride, the samples after the first pixel would be shifted.
    for (int i = 0; i < 48; ++i) ASSERT_EQ(sampleAt(*buffers[0], 1, i % 8, i / 8), float(expected[size_t(i)].g)) << i;
}

// What one readWindow setting must give for the offset file. From the expected sizes, 0 reads the
// data window, 1 the display window, 2 the box around both and 3 their overlap.
struct WindowCase
{
    int readWindow;
    int width, height;   // result size
    // Added to a buffer position to find the image pixel it shows.
    int dx, dy;          // image coordinates of the result's first pixel
    // False only for mode 1, where the result is the display window itself and there is nothing to
    // describe.
    bool uncrop;         // setUncrop called on the result
    // Size of the display window and position of the result inside it; compared only when uncrop
    // is true.
    int uncropW, uncropH, uncropX, uncropY;
};

class ExrReadWindows : public ExrRead, public ::testing::WithParamInterface<WindowCase>
{
};

// Data window (2,1)-(9,6) against display window (0,0)-(7,5).
TEST_P(ExrReadWindows, OffsetDataWindow)
{
    const WindowCase& c = GetParam();
    const std::string path = dir.file("offset.exr");
    ExrPartSpec part = rgbaPart("", "", 0, Imf::HALF);
    part.dataWindow = Imath::Box2i(Imath::V2i(2, 1), Imath::V2i(9, 6));
    ZolTest::writeExr(path, {part});

    ZolFB::FBInfo info;
    // Asked for before readWindow is set. The information describes the whole data window, 8 wide
    // at (2, 1), although the default mode 3 reads only 6 columns.
    io->getImageInfo(path, info);
    EXPECT_EQ(info.width, 8);
    EXPECT_EQ(info.uncropX, 2);
    EXPECT_EQ(info.uncropY, 1);

    io->setIntAttribute("readWindow", c.readWindow);
    read(path);
    const FrameBuffer& fb = *buffers[0];
    ASSERT_EQ(fb.width(), c.width);
    ASSERT_EQ(fb.height(), c.height);
    EXPECT_EQ(fb.orientation(), FrameBuffer::TOPLEFT);
    EXPECT_EQ(fb.uncropActive(), c.uncrop);
    if (c.uncrop)
    {
        EXPECT_EQ(fb.uncropWidth(), c.uncropW);
        EXPECT_EQ(fb.uncropHeight(), c.uncropH);
        EXPECT_EQ(fb.uncropX(), c.uncropX);
        EXPECT_EQ(fb.uncropY(), c.uncropY);
    }
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x)
        {
            const int ix = x + c.dx, iy = y + c.dy;
            // Box2i bounds are inclusive, hence the comparisons with 9 and 6. Pixels of the result
            // outside the data window must be zero: in mode 1, columns 0 and 1 and row 0 are
            // black.
            const bool inData = ix >= 2 && ix <= 9 && iy >= 1 && iy <= 6;
            ASSERT_EQ(sampleAt(fb, 0, x, y), inData ? exrSample(0, ix, iy) : 0.0f) << x << "," << y;
        }
}

// Mode 2 spans columns 0 to 9 and rows 0 to 6, which makes 10 by 7. Mode 3 keeps columns 2 to 7
// and rows 1 to 5, which makes 6 by 5.
INSTANTIATE_TEST_SUITE_P(Modes, ExrReadWindows,
                         ::testing::Values(WindowCase{0, 8, 6, 2, 1, true, 8, 6, 2, 1},
                                           WindowCase{1, 8, 6, 0, 0, false, 0, 0, 0, 0},
                                           WindowCase{2, 10, 7, 0, 0, true, 8, 6, 0, 0},
                                           WindowCase{3, 6, 5, 2, 1, true, 8, 6, 2, 1}));

// A second part whose data window reaches outside the first part's on every
// side is clipped to the read window.
TEST_F(ExrRead, WiderPartIsClippedToTheReadWindow)
{
    const std::string path = dir.file("wide.exr");
    ExrPartSpec depth;
    depth.name = "depth";
    depth.channels = {{"Z", Imf::FLOAT, 1, 1, 4}};
    // 16 by 12 pixels around the 8 by 6 of the colour part.
    depth.dataWindow = Imath::Box2i(Imath::V2i(-4, -2), Imath::V2i(11, 9));
    ZolTest::writeExr(path, {rgbaPart("rgba", "", 0, Imf::HALF), depth});
    FrameBufferIO::ReadRequest all;
    all.allChannels = true;
    read(path, all);
    const FrameBuffer& fb = *buffers[0];
    ASSERT_EQ(fb.width(), 8);
    ASSERT_EQ(fb.numChannels(), 5);
    // With no offset, buffer pixel (0, 0) must be image pixel (0, 0), not the first stored depth
    // sample, which belongs to (-4, -2).
    expectChannel(fb, 4, 4);
    expectChannel(fb, 0, 0);
    // Cutting a part to the window loses nothing that was asked for, so the image does not count
    // as partial.
    EXPECT_FALSE(fb.hasAttribute("PartialImage"));
}

// The parameter is the ioMethod setting, so that both ways of reading the file meet the same
// damage.
class ExrDamagedFile : public ExrRead, public ::testing::WithParamInterface<int>
{
};

TEST_P(ExrDamagedFile, TruncatedFileGivesAPartialImage)
{
    const std::string whole = dir.file("whole.exr"), path = dir.file("truncated.exr");
    ExrPartSpec part = rgbaPart("", "", 0, Imf::HALF);
    // Uncompressed rows have a fixed size, here 64 pixels of four halves, 512 bytes. Cutting at
    // six tenths thus leaves the upper rows whole and loses the last ones, which the samples at
    // rows 3 and 63 rely on.
    part.dataWindow = part.displayWindow = Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(63, 63));
    part.compression = Imf::NO_COMPRESSION;
    ZolTest::writeExr(whole, {part});
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the plug-in opens the file.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() * 6 / 10));

    io->setIntAttribute("ioMethod", GetParam());
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    read(path);
    const std::string warnings = errors.text();
    // The whole text is compared: many rows are lost, but the warning comes once.
    EXPECT_EQ(warnings, "WARNING: EXR: incomplete image \"" + path + "\"\n");
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(text("PartialImage"), "1");
    // The rows that were in the file are there; the rows that were not are black.
    EXPECT_EQ(sampleAt(*buffers[0], 0, 5, 3), exrSample(0, 5, 3));
    // Alpha is zero as well, so missing rows are transparent black and not opaque.
    for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(sampleAt(*buffers[0], channel, 63, 63), 0.0f);
}

// Cut anywhere, in the headers or in the pixels: an exception or a partial
// image, never a crash.
TEST_P(ExrDamagedFile, EveryCutIsHandled)
{
    const std::string whole = dir.file("whole.exr"), path = dir.file("cut.exr");
    ExrPartSpec depth;
    depth.name = "depth";
    depth.channels = {{"Z", Imf::FLOAT, 1, 1, 4}};
    ZolTest::writeExr(whole, {rgbaPart("rgba", "", 0, Imf::HALF), depth});
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    io->setIntAttribute("ioMethod", GetParam());
    FrameBufferIO::ReadRequest all;
    all.allChannels = true;
    // Steps by one byte up to length 8 and then by about an eighth of the length: 8, 10, 12, 14,
    // 16, 19. The headers at the start are cut finely, the pixels coarsely. The full length is
    // left out, since a whole file is no damage.
    for (size_t length = 0; length < bytes.size(); length += 1 + length / 8)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(length));
        // What is printed depends on where the cut falls, so it is kept off the console and not
        // compared.
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        try
        {
            read(path, all);
            // A read that returns normally must have given either nothing or a buffer marked as
            // partial; an unmarked buffer would pass for a complete image.
            EXPECT_TRUE(buffers.empty() || buffers[0]->hasAttribute("PartialImage")) << length;
        }
        catch (const std::exception&)
        {
        }
        errors.text();
    }
}

// Runs both damage tests with ioMethod 0 and with 1, the default.
INSTANTIATE_TEST_SUITE_P(IOMethods, ExrDamagedFile, ::testing::Values(0, 1));

TEST_F(ExrRead, TiledFile)
{
    const std::string path = dir.file("tiled.exr");
    std::vector<Imf::Rgba> pixels(size_t(20) * 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            pixels[size_t(y) * 20 + size_t(x)] = Imf::Rgba(exrSample(0, x, y), exrSample(1, x, y), exrSample(2, x, y),
                                                           exrSample(3, x, y));
    {
        // Tiles of 8 by 8 do not divide 20 by 12: there are 3 by 2 of them, the last column 4
        // pixels wide and the last row 4 high. The block ends the life of the output file, which
        // completes it before it is read.
        Imf::TiledRgbaOutputFile out(path.c_str(), 20, 12, 8, 8, Imf::ONE_LEVEL);
        out.setFrameBuffer(pixels.data(), 1, 20);
        // Tile ranges are inclusive, so the last index is the count less one: 0 to 2 across and 0
        // to 1 down.
        out.writeTiles(0, out.numXTiles() - 1, 0, out.numYTiles() - 1);
    }
    read(path);
    ASSERT_EQ(buffers[0]->width(), 20);
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(sampleAt(*buffers[0], c, x, y), exrSample(c, x, y));
    EXPECT_EQ(text("EXR/TileDescription/xSize"), "8");
    EXPECT_EQ(text("EXR/TileDescription/mode"), "ONE_LEVEL");
}

// Two parts of one view holding channels of the same names are told apart by
// their part names.
TEST_F(ExrRead, SameChannelNamesInTwoPartsBecomeLayers)
{
    const std::string path = dir.file("passes.exr");
    ExrPartSpec diffuse, specular;
    diffuse.name = "diffuse";
    specular.name = "specular";
    diffuse.channels = {{"B", Imf::HALF, 1, 1, 2}, {"G", Imf::HALF, 1, 1, 1}, {"R", Imf::HALF, 1, 1, 0}};
    specular.channels = {{"B", Imf::HALF, 1, 1, 7}, {"G", Imf::HALF, 1, 1, 6}, {"R", Imf::HALF, 1, 1, 5}};
    ZolTest::writeExr(path, {diffuse, specular});

    ZolFB::FBInfo info;
    io->getImageInfo(path, info);
    // Neither part has a view, so there is one view with two layers, named after the parts because
    // the channel names alone would clash.
    EXPECT_EQ(info.layers, (std::vector<std::string>{"diffuse", "specular"}));
    ASSERT_EQ(info.views.size(), 1u);
    ASSERT_EQ(info.views[0].layers.size(), 2u);
    EXPECT_EQ(info.views[0].layers[1].name, "specular");

    FrameBufferIO::ReadRequest request;
    request.layers = {"specular"};
    request.channels = {"G"};
    read(path, request);
    ASSERT_EQ(buffers.size(), 1u);
    // The channel keeps the name stored in the file, which is the same in both parts; value 6
    // instead of 1 is what proves that the specular part was read.
    EXPECT_EQ(buffers[0]->channelNames(), std::vector<std::string>{"G"});
    expectChannel(*buffers[0], 0, 6);
    EXPECT_EQ(text("PartNamesRead"), "specular");
}

TEST_F(ExrRead, HeaderAttributesAndColour)
{
    const std::string path = dir.file("attributes.exr");
    Imf::Header header(4, 2);
    header.channels().insert("Y", Imf::Channel(Imf::FLOAT));
    header.insert("owner", Imf::StringAttribute("studio"));
    header.insert("screenWindowWidth", Imf::FloatAttribute(1.5f));
    // A name that already contains a slash is kept as it is, while plain names such as owner get
    // the prefix "EXR/".
    header.insert("studio/shot", Imf::StringAttribute("sh010"));
    // The primaries and white point of ACES, which the plug-in is expected to recognise as a
    // colour space.
    header.insert("chromaticities", Imf::ChromaticitiesAttribute(Imf::Chromaticities(
                                        Imath::V2f(0.7347f, 0.2653f), Imath::V2f(0.0f, 1.0f),
                                        Imath::V2f(0.0001f, -0.077f), Imath::V2f(0.32168f, 0.33767f))));
    header.insert("adoptedNeutral", Imf::V2fAttribute(Imath::V2f(0.3f, 0.31f)));
    header.insert("keyCode", Imf::KeyCodeAttribute(Imf::KeyCode(1, 2, 3, 4, 5, 4, 64)));
    std::vector<float> pixels(8, 0.5f);
    Imf::FrameBuffer slices;
    // Unlike the Rgba interface, a Slice takes its strides in bytes: 4 per float and 16 per row of
    // four.
    slices.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(pixels.data()), 4, 16));
    {
        // Closed at the end of the block, before the plug-in opens it.
        Imf::OutputFile out(path.c_str(), header);
        out.setFrameBuffer(slices);
        out.writePixels(2);
    }

    ZolFB::FBInfo info;
    io->getImageInfo(path, info);
    // The attributes are checked on the proxy that getImageInfo fills, with no pixels read.
    const FrameBuffer& a = info.proxy;
    EXPECT_EQ(a.findAttribute("EXR/owner")->valueAsString(), "studio");
    EXPECT_EQ(a.findAttribute("EXR/screenWindowWidth")->valueAsString(), "1.5");
    EXPECT_EQ(a.findAttribute("studio/shot")->valueAsString(), "sh010");
    EXPECT_EQ(a.findAttribute("EXR/file format version")->valueAsString(), "2, flags 0x0\n");
    EXPECT_EQ(a.findAttribute("EXR/compression")->valueAsString(), "ZIP_COMPRESSION");
    EXPECT_EQ(a.findAttribute("EXR/KeyCode/perfsPerCount")->valueAsString(), "64");
    // Colour attributes show up as the buffer's primaries below and are not repeated as text.
    EXPECT_EQ(a.findAttribute("EXR/chromaticities"), nullptr);
    EXPECT_EQ(a.findAttribute("EXR/adoptedNeutral"), nullptr);
    EXPECT_EQ(a.primaryColorSpace(), ZolFB::ColorSpace::ACES());
    EXPECT_TRUE(a.hasPrimaries());
    EXPECT_FALSE(a.hasAttribute("DataWindowSize"));
    EXPECT_EQ(info.dataType, FrameBuffer::FLOAT);
}

TEST_F(ExrRead, NotAnExrFileThrows)
{
    const std::string path = dir.file("text.exr");
    // The name ends in .exr, so it is the content that has to be refused.
    std::ofstream(path) << "this is not an image\n";
    EXPECT_THROW(read(path), std::exception);
    ZolFB::FBInfo info;
    EXPECT_THROW(io->getImageInfo(path, info), std::exception);
    EXPECT_THROW(read(dir.file("missing.exr")), std::exception);
}

TEST_F(ExrRead, ChannelAndLayerRequests)
{
    const std::string path = dir.file("layers.exr");
    ExrPartSpec part = rgbaPart("", "", 0, Imf::FLOAT);
    // Stored as half beside float top-level channels, with values 5 to 7 that differ from the 0 to
    // 3 of R, G, B and A.
    part.channels.push_back({"diffuse.B", Imf::HALF, 1, 1, 7});
    part.channels.push_back({"diffuse.G", Imf::HALF, 1, 1, 6});
    part.channels.push_back({"diffuse.R", Imf::HALF, 1, 1, 5});
    ZolTest::writeExr(path, {part});

    FrameBufferIO::ReadRequest request;
    request.layers = {"diffuse"};
    read(path, request);
    // The layer's colour with the top-level alpha inherited.
    EXPECT_EQ(buffers[0]->channelNames(), (std::vector<std::string>{"diffuse.R", "diffuse.G", "diffuse.B", "A"}));
    for (int c = 0; c < 3; ++c) expectChannel(*buffers[0], c, 5 + c);
    expectChannel(*buffers[0], 3, 3);
    EXPECT_EQ(text("Layer"), "diffuse");

    // The layer stays in the request. Naming a channel switches the inherited alpha off: only
    // diffuse.G comes back.
    request.channels = {"G"};
    read(path, request);
    EXPECT_EQ(buffers[0]->channelNames(), std::vector<std::string>{"diffuse.G"});
    expectChannel(*buffers[0], 0, 6);
    EXPECT_EQ(text("Channel"), "G");

    // The request is reused, so the layer has to be removed to reach the top-level alpha.
    request.layers.clear();
    request.channels = {"A"};
    // Stripping drops an alpha that comes along with colour, not one that was asked for by name.
    io->setBoolAttribute("stripAlpha", true);
    read(path, request);
    EXPECT_EQ(buffers[0]->channelNames(), std::vector<std::string>{"A"});
    expectChannel(*buffers[0], 0, 3);
}

} // namespace
