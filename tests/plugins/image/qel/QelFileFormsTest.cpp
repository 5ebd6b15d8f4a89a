// fmt_qel over files the library writes directly: the text form, the gzip
// form, attributes of every type, and the elements a reader skips.
#include "ImageFiles.h"

#include <QelImage/IOqel.h>

#include <ZolTest/MessageOf.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PipeStream.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>

#include <Imath/half.h>
#include <ZolFB/Exception.h>

#include <gtest/gtest.h>

#include <Qel/Reader.h>

#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace QelImageTest;
using ZolFB::FBInfo;
using ZolFB::FrameBuffer;
using ZolFB::FrameBufferIO;

namespace {

class QelFileForms : public testing::Test
{
  protected:
    ZolTest::PluginLoader m_plugin{"fmt_qel"};
    ZolFB::IOqel* m_io = m_plugin.object<ZolFB::IOqel>();
    ZolTest::TempDir m_dir;
};

void expectRGB32(const FrameBuffer& fb)
{
    ASSERT_EQ(fb.width(), 3);
    ASSERT_EQ(fb.height(), 2);
    ASSERT_EQ(fb.dataType(), FrameBuffer::UCHAR);
    EXPECT_EQ(fb.channelNames(), (std::vector<std::string>{"R", "G", "B"}));
    EXPECT_EQ(fb.orientation(), FrameBuffer::TOPLEFT);
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(fb.pixels()[i], i);
}

// The most memory the process has held resident, in KiB.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST_F(QelFileForms, APipeClaimingMorePixelsThanItHoldsTakesNoMemoryForThem)
{
    // A 3 x 2 image whose plane then claims 16384 x 16384 pixels (768 MiB)
    // and still holds 18 bytes of them.
    const std::string path = m_dir.file("claim.qel");
    writeObjects(path, Qel::Writer::BINARYQEL, {byteImage("RGB", 3, 2)});
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Qel::Reader layout;
    ASSERT_TRUE(layout.open(bytes.data(), bytes.size(), "layout"));
    const std::int32_t side = 16384;
    for (const Qel::Reader::PropertyInfo& property : layout.properties())
        if (property.fullName == "RGB.size")
            for (size_t i = 0; i < 2; ++i) std::memcpy(&bytes[size_t(property.dataOffset) + 4 * i], &side, 4);
    const std::uint32_t record[] = {layout.properties().back().name, 18, Qel::Byte, 1};
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(record), sizeof record));
    ASSERT_NE(at, std::string::npos);
    const std::uint32_t claimed = std::uint32_t(side) * side * 3;
    std::memcpy(&bytes[at + 4], &claimed, 4);

    ZolTest::PipeStream pipe(bytes);
    FrameBufferIO::FrameBufferVector raw;
    const long before = peakResidentKiB();
    EXPECT_NE(ZolTest::messageOf<ZolFB::IOException>([&] { m_io->readImageStream(raw, pipe, path, {}); })
                  .find("QEL: cannot read " + path + ": stream fail"),
              std::string::npos);
    EXPECT_LT(peakResidentKiB() - before, 128 << 10);
    EXPECT_TRUE(raw.empty());
}

TEST_F(QelFileForms, TheTextFormReadsFromAStreamAndIsDescribedButNotReadByPath)
{
    const std::string path = m_dir.file("text.qel");
    writeText(path, {byteImage("RGB", 3, 2)});

    FrameBufferIO::FrameBufferVector raw;
    std::ifstream stream(path, std::ios::binary);
    m_io->readImageStream(raw, stream, path, FrameBufferIO::ReadRequest());
    ZolTest::OwnedFrameBuffers read = ZolTest::own(raw);
    ASSERT_EQ(read.size(), 1u);
    expectRGB32(*read[0]);

    FBInfo info;
    m_io->getImageInfo(path, info);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_EQ(info.viewNames, std::vector<std::string>{"image0"});

    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { ZolTest::readImages(*m_io, path); }),
              "QEL: cannot read " + path + ": not a binary typed-property file");
}

TEST_F(QelFileForms, AGzipFileIsReadByNoneOfTheReads)
{
    const std::string path = m_dir.file("packed.qel");
    writeObjects(path, Qel::Writer::COMPRESSEDQEL, {byteImage("RGB", 3, 2)});
    const std::string refusal = "QEL: cannot read " + path + ": ";
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { ZolTest::readImages(*m_io, path); }),
              refusal + "not a binary typed-property file");
    FBInfo info;
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { m_io->getImageInfo(path, info); }),
              refusal + "failed to parse text QEL");
    EXPECT_EQ(info.width, 0);
}

TEST_F(QelFileForms, FileAttributesOfEveryTypeComeBackAsSuchAndViewIsDropped)
{
    Object object = byteImage("RGB", 3, 2);
    Value typed[] = {{"Seconds", Qel::Double, 1, 1, bytesOf({2.5}), ""},
                     {"Gain", Qel::Half, 1, 1, bytesOf({half(0.75f)}), ""},
                     {"Flag", Qel::Boolean, 1, 1, std::string(1, '\x07'), ""},
                     {"Count", Qel::Short, 1, 1, bytesOf<std::int16_t>({-3}), ""},
                     {"Level", Qel::Byte, 1, 1, std::string(1, '\xC8'), ""},
                     {"Origin", Qel::Float, 1, 2, bytesOf({1.0f, 2.0f}), ""},
                     {"Odd", Qel::Int, 1, 2, bytesOf({1, 2}), ""},
                     {"Many", Qel::Int, 2, 1, bytesOf({1, 2}), ""},
                     {"Wide", Qel::Float, 1, 3, bytesOf({1.0f, 2.0f, 3.0f}), ""}};
    object.components[1].values.assign(std::begin(typed), std::end(typed));
    object.components[1].values.push_back(strings("View", {"left"}));
    object.components[1].values.push_back(strings("Lens", {"50mm"}));
    Object other = byteImage("Y", 1, 1);
    other.protocol = "mesh";
    object.components.push_back(Component{"extra", "normals", {ints("n", {1, 2, 3})}});
    const std::string path = m_dir.file("attributes.qel");
    writeObjects(path, Qel::Writer::BINARYQEL, {other, object});

    ZolTest::OwnedFrameBuffers read = ZolTest::readImages(*m_io, path);
    ASSERT_EQ(read.size(), 1u);
    const FrameBuffer& fb = *read[0];
    expectRGB32(fb);
    EXPECT_EQ(fb.attributeValue<double>("Seconds"), 2.5);
    EXPECT_EQ(float(fb.attributeValue<half>("Gain")), 0.75f);
    EXPECT_EQ(fb.attributeValue<bool>("Flag"), true);
    EXPECT_EQ(fb.attributeValue<short>("Count"), -3);
    EXPECT_EQ(fb.attributeValue<unsigned char>("Level"), 200);
    EXPECT_EQ(fb.attributeValue<ZolMath::Vec2<float>>("Origin").y, 2.0f);
    EXPECT_EQ(fb.attributeValue<std::string>("Lens"), "50mm");
    for (const char* skipped : {"View", "Odd", "Many", "Wide"}) EXPECT_FALSE(fb.hasAttribute(skipped)) << skipped;

    FBInfo info;
    m_io->getImageInfo(path, info);
    EXPECT_EQ(info.viewNames, std::vector<std::string>{"image0"});
    EXPECT_EQ(info.proxy.attributeValue<std::string>("Lens"), "50mm");
}

TEST_F(QelFileForms, AOnePlaneFileReadsRightWhereverItsPixelsLie)
{
    // Names of growing length move the pixels through every alignment in the file.
    for (int shift = 0; shift < 16; ++shift)
    {
        SCOPED_TRACE(shift);
        Object object = byteImage("RGB", 3, 2);
        object.components[1].values.push_back(strings("Note", {std::string(size_t(shift), 'n')}));
        const std::string path = m_dir.file("shift.qel");
        writeObjects(path, Qel::Writer::BINARYQEL, {object});
        ZolTest::OwnedFrameBuffers read = ZolTest::readImages(*m_io, path);
        ASSERT_EQ(read.size(), 1u);
        expectRGB32(*read[0]);
        EXPECT_EQ(read[0]->attributeValue<std::string>("Note"), std::string(size_t(shift), 'n'));
    }
}

TEST_F(QelFileForms, MemoryTheCallerKeepsIsReadInTheBinaryFormOnly)
{
    const std::string binary = m_dir.file("memory.qel"), text = m_dir.file("memory-text.qel");
    writeObjects(binary, Qel::Writer::BINARYQEL, {byteImage("RGB", 3, 2)});
    writeText(text, {byteImage("RGB", 3, 2)});
    for (const std::string& path : {binary, text})
    {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FrameBufferIO::FrameBufferVector raw;
        const std::string message = ZolTest::messageOf<ZolFB::IOException>(
            [&] { m_io->readImageInMemory(raw, bytes.data(), bytes.size(), path, FrameBufferIO::ReadRequest()); });
        ZolTest::OwnedFrameBuffers read = ZolTest::own(raw);
        if (path == text)
        {
            EXPECT_EQ(message, "QEL: cannot read " + text + ": not a binary typed-property file");
            EXPECT_TRUE(read.empty());
            continue;
        }
        EXPECT_EQ(message, ZolTest::noException);
        ASSERT_EQ(read.size(), 1u);
        expectRGB32(*read[0]);
    }
}
