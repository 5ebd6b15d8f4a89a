// Headers that declare more than their file holds are refused before OpenEXR
// or the reader allocates for them; files that hold what they declare, even
// when they compress very far, and files cut late, still read.
#include "ExrFixtures.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MeasuredRun.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/QuickRefusal.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/Exception.h>
#include <ZolFB/FrameBufferIO.h>

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfFrameBuffer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using ZolFB::FrameBuffer;
using ZolFB::FrameBufferIO;
using ZolTest::ExrPartSpec;

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string int32(int32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char((uint32_t(value) >> (8 * i)) & 0xFF);
    return bytes;
}

std::string attribute(const std::string& name, const std::string& type, const std::string& value)
{
    return name + '\0' + type + '\0' + int32(int32_t(value.size())) + value;
}

const std::string scanLineFile = std::string("\x76\x2f\x31\x01", 4) + int32(2);

const float constantValue = 0.75f;

// A channel's name and its sampling on both axes.
using SampledChannels = std::vector<std::pair<std::string, int>>;

// Every sample of every channel `constantValue` (all channels written from one plane).
void writeConstant(const std::string& path, int width, int height, Imf::Compression compression,
                   const SampledChannels& channels)
{
    Imf::Header header(width, height);
    header.compression() = compression;
    Imf::FrameBuffer frameBuffer;
    std::vector<half> plane(size_t(width) * size_t(height), half(constantValue));
    for (const auto& [name, sampling] : channels)
    {
        header.channels().insert(name, Imf::Channel(Imf::HALF, sampling, sampling));
        frameBuffer.insert(name, Imf::Slice(Imf::HALF, reinterpret_cast<char*>(plane.data()), sizeof(half),
                                            sizeof(half) * size_t(width), sampling, sampling));
    }
    Imf::OutputFile out(path.c_str(), header);
    out.setFrameBuffer(frameBuffer);
    out.writePixels(height);
}

class ExrDamagedHeader : public ::testing::Test
{
  protected:
    ExrDamagedHeader()
    {
        const ZolTest::ScopedEnv options("IOEXR_ARGS", nullptr);
        m_plugin = std::make_unique<ZolTest::PluginLoader>("fmt_exr");
        io = m_plugin->object<FrameBufferIO>();
    }
    // Reads `path`; the reader's error lines are not what these tests check.
    void read(const std::string& path)
    {
        buffers.clear();
        const ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        buffers = ZolTest::readImages(*io, path);
    }
    // The message of what reading and describing `path` throw (the same for both).
    std::string refusal(const std::string& path)
    {
        const std::string reading = ZolTest::messageOf<ZolFB::IOException>([&] { read(path); });
        const std::string describing = ZolTest::messageOf<ZolFB::IOException>([&] {
            ZolFB::FBInfo info;
            io->getImageInfo(path, info);
        });
        EXPECT_EQ(reading, describing);
        return reading;
    }

    ZolTest::TempDir dir;
    std::unique_ptr<ZolTest::PluginLoader> m_plugin;
    FrameBufferIO* io = nullptr;
    ZolTest::OwnedFrameBuffers buffers;
};

} // namespace

// Files found by fuzzing the plug-in, kept as they were found: each ends in
// one error line through the host, at once and without a large allocation.
TEST(ExrFuzzedFile, EndsInOneErrorThroughTheHost)
{
    ZolTest::TempDir dir;
    const struct
    {
        const char* file;
        const char* readWindow;
        const char* error;
    } cases[] = {
        {"huge-attribute.exr", "3", "ERROR: EXR: attribute \"y\" claims 1713402995 bytes, the file holds 0 more: "},
        {"huge-data-window.exr", "3", "ERROR: EXR: data window 16777248 x 32 needs more pixel data than the file of "
                                      "151 bytes can hold: "},
        {"huge-display-window.exr", "1", "ERROR: EXR: read window 64 x 67108896 asks for more memory than the file "
                                         "can fill: "},
        {"huge-display-window.exr", "2", "ERROR: EXR: read window 64 x 67108896 asks for more memory than the file "
                                         "can fill: "},
    };
    for (const auto& c : cases)
    {
        const std::string path = std::string(DAMAGED_FILES) + "/" + c.file;
        const ZolTest::MeasuredRun run = ZolTest::runMeasured(std::string("IOEXR_ARGS='--readWindow ") + c.readWindow +
                                                              "' " + ZolTest::hostConvertCommand(path, dir.file("o.dpx")));
        SCOPED_TRACE(std::string(c.file) + " " + c.readWindow);
        ZolTest::expectQuickRefusal(run, c.error + path);
    }
}

TEST_F(ExrDamagedHeader, AttributesLargerThanTheFileAreRefused)
{
    const std::string path = dir.file("a.exr");
    const std::string firstText = int32(3) + "one";
    const struct
    {
        std::string bytes;
        std::string error;
    } cases[] = {
        {scanLineFile + "owner" + '\0' + "string" + '\0' + int32(1 << 30) + "abc",
         "EXR: attribute \"owner\" claims 1073741824 bytes, the file holds 3 more"},
        {scanLineFile + "owner" + '\0' + "string" + '\0' + int32(-2), "EXR: attribute \"owner\" claims -2 bytes"},
        {scanLineFile + attribute("notes", "stringvector", firstText + int32(1 << 28) + "x"),
         "EXR: a text of attribute \"notes\" claims 268435456 bytes, the file holds 1 more"},
        {scanLineFile + attribute("preview", "preview", int32(40000) + int32(40000) + "rgba"),
         "EXR: preview \"preview\" needs 6400000000 bytes, the file holds 4 more"},
    };
    for (const auto& c : cases)
    {
        writeBytes(path, c.bytes);
        EXPECT_EQ(refusal(path), c.error + ": " + path);
    }
}

// A data window refused in a file that holds too little of it is read from a
// file that holds it whole: the bound follows the compression.
TEST_F(ExrDamagedHeader, DataWindowsAreBoundedByWhatTheCompressionCanExpand)
{
    const std::string path = dir.file("w.exr");
    writeConstant(path, 64, 64, Imf::NO_COMPRESSION, {{"B", 1}, {"G", 1}, {"R", 1}});
    const std::string bytes = fileBytes(path);
    ASSERT_NO_THROW(read(path));
    ASSERT_FALSE(buffers.at(0)->hasAttribute("PartialImage"));
    // Cut to a third: refused uncompressed; the same file cut in its second half reads in part.
    writeBytes(path, bytes.substr(0, bytes.size() / 3));
    EXPECT_EQ(refusal(path).rfind("EXR: data window 64 x 64 needs more pixel data than the file of ", 0), 0u);
    writeBytes(path, bytes.substr(0, bytes.size() * 3 / 5));
    ASSERT_NO_THROW(read(path));
    EXPECT_TRUE(buffers.at(0)->hasAttribute("PartialImage"));
}

// Constant colour compresses about as far as each compression can (zlib
// nearly 1000 times at this width); such files must read whole, and, cut
// late, in part, also with subsampled channels.
TEST_F(ExrDamagedHeader, ConstantColourFilesOfEveryCompressionRead)
{
    const std::string path = dir.file("c.exr");
    const Imf::Compression compressions[] = {
        Imf::NO_COMPRESSION,  Imf::RLE_COMPRESSION,   Imf::ZIPS_COMPRESSION, Imf::ZIP_COMPRESSION,
        Imf::PIZ_COMPRESSION, Imf::PXR24_COMPRESSION, Imf::B44_COMPRESSION,  Imf::B44A_COMPRESSION,
        Imf::DWAA_COMPRESSION, Imf::DWAB_COMPRESSION};
    for (Imf::Compression compression : compressions)
        for (const SampledChannels& channels : {SampledChannels{{"A", 1}, {"B", 1}, {"G", 1}, {"R", 1}},
                                                SampledChannels{{"Y", 1}},
                                                SampledChannels{{"BY", 2}, {"RY", 2}, {"Y", 1}}})
        {
            SCOPED_TRACE(std::to_string(int(compression)) + " " + std::to_string(channels.size()));
            writeConstant(path, 8192, 64, compression, channels);
            const std::string bytes = fileBytes(path);
            ASSERT_NO_THROW(read(path));
            EXPECT_FALSE(buffers.at(0)->hasAttribute("PartialImage"));
            EXPECT_EQ(ZolTest::sampleAt(*buffers.at(0), 0, 8191, 63), constantValue);
            writeBytes(path, bytes.substr(0, bytes.size() * 3 / 5));
            ASSERT_NO_THROW(read(path));
            EXPECT_TRUE(buffers.at(0)->hasAttribute("PartialImage"));
        }
}

// Black around a small data window is read up to a frame far larger than any
// real one; an absurd display window is refused.
TEST_F(ExrDamagedHeader, DisplayWindowsAreFilledUpToALimit)
{
    const std::string path = dir.file("d.exr");
    ExrPartSpec part;
    part.channels = {{"B"}, {"G"}, {"R"}};
    part.dataWindow = Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(1, 1));
    part.displayWindow = Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(4095, 2159));
    ZolTest::writeExr(path, {part});
    io->setIntAttribute("readWindow", 1);
    ASSERT_NO_THROW(read(path));
    EXPECT_EQ(buffers.at(0)->width(), 4096);
    EXPECT_EQ(buffers.at(0)->height(), 2160);
    buffers.clear();
    part.displayWindow = Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(999999, 999999));
    ZolTest::writeExr(path, {part});
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { read(path); }),
              "EXR: read window 1000000 x 1000000 asks for more memory than the file can fill: " + path);
    io->setIntAttribute("readWindow", 0);
    ASSERT_NO_THROW(read(path));
    EXPECT_EQ(buffers.at(0)->width(), 2);
}
