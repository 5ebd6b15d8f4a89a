// fmt_qel writes frame buffers and reads them back: planes, pixels, uncrop
// window, pixel aspect and attributes, and its description of the file.
#include "QelFrameBuffers.h"

#include <ZolTest/MessageOf.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/Exception.h>
#include <ZolFB/FrameBufferIO.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace QelImageTest;
using ZolFB::FBInfo;
using ZolFB::FrameBuffer;
using ZolFB::FrameBufferIO;

namespace {

// Loads the plug-in and makes a temporary folder afresh for each test. Tests write through write()
// and read through m_io, so both directions use the same plug-in object.
class QelRoundTrip : public testing::Test
{
  protected:
    // Takes const pointers and leaves ownership with the test, which still needs the originals to
    // compare with what is read back. The default request leaves the codec as WriteRequest sets
    // it.
    void write(const std::vector<const FrameBuffer*>& fbs, const std::string& path,
               const FrameBufferIO::WriteRequest& request = {})
    {
        m_io->writeImages(fbs, path, request);
    }

    ZolTest::PluginLoader m_plugin{"fmt_qel"};
    // Must stay declared after m_plugin: members are initialised in declaration order, and this
    // one asks the loaded plug-in for its object.
    FrameBufferIO* m_io = m_plugin.object<FrameBufferIO>();
    ZolTest::TempDir m_dir;
};

// Sixteen different values from -3.0 to 4.5, so a transposed or shifted matrix would not compare
// equal. They are multiples of 0.5, which a float holds exactly.
ZolMath::Mat44<float> matrix()
{
    ZolMath::Mat44<float> m;
    // Row is i / 4 and column i % 4: i = 6 sets m[1][2] to 0.5 * 6 - 3 = 0.
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = 0.5f * float(i) - 3.0f;
    return m;
}

} // namespace

// The two buffers differ in size, plane layout, data type, uncrop window and pixel aspect, so
// mixing up the images or their metadata would show.
TEST_F(QelRoundTrip, TwoBuffersComeBackEqualWithGeometryAndAttributes)
{
    std::unique_ptr<FrameBuffer> planar = planarRGB8(7, 5);
    // The arguments are width, height, x and y: the 7 x 5 image sits at (3, 2) in a 20 x 10
    // window.
    planar->setUncrop(20, 10, 3, 2);
    planar->setPixelAspectRatio(2.0f);
    std::unique_ptr<FrameBuffer> rgba = interleavedRGBA16(9, 4);
    rgba->setUncrop(9, 6, 0, 1);
    rgba->setPixelAspectRatio(0.5f);
    rgba->newAttribute<float>("Exposure", 1.25f);
    rgba->newAttribute<int>("Frame", -42);
    rgba->newAttribute<std::string>("Camera", "left eye");
    rgba->newAttribute<ZolMath::Vec2<float>>("WhitePoint", ZolMath::Vec2<float>(0.3127f, 0.329f));
    rgba->newAttribute<ZolMath::Mat44<float>>("WorldToCamera", matrix());
    const std::string path = m_dir.file("two.qel");
    write({planar.get(), rgba.get()}, path);

    ZolTest::OwnedFrameBuffers read = ZolTest::readImages(*m_io, path);
    // Fatal because read[0] and read[1] are used from here on.
    ASSERT_EQ(read.size(), 2u);
    expectSamePlanes(*planar, *read[0]);
    expectSamePlanes(*rgba, *read[1]);
    const int uncrop[2][4] = {{20, 10, 3, 2}, {9, 6, 0, 1}};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(read[i]->uncropWidth(), uncrop[i][0]);
        EXPECT_EQ(read[i]->uncropHeight(), uncrop[i][1]);
        EXPECT_EQ(read[i]->uncropX(), uncrop[i][2]);
        EXPECT_EQ(read[i]->uncropY(), uncrop[i][3]);
    }
    EXPECT_EQ(read[0]->pixelAspectRatio(), 2.0f);
    EXPECT_EQ(read[1]->pixelAspectRatio(), 0.5f);
    const FrameBuffer& fb = *read[1];
    // No attribute of this name was added above. The value given to setPixelAspectRatio has to be
    // available under it as well.
    EXPECT_EQ(fb.attributeValue<float>("PixelAspectRatio"), 0.5f);
    EXPECT_EQ(fb.attributeValue<float>("Exposure"), 1.25f);
    EXPECT_EQ(fb.attributeValue<int>("Frame"), -42);
    EXPECT_EQ(fb.attributeValue<std::string>("Camera"), "left eye");
    // Exact comparison is right here: the same float literal was stored, and the file must return
    // it without rounding.
    EXPECT_EQ(fb.attributeValue<ZolMath::Vec2<float>>("WhitePoint").x, 0.3127f);
    EXPECT_EQ(fb.attributeValue<ZolMath::Vec2<float>>("WhitePoint").y, 0.329f);
    EXPECT_EQ(fb.attributeValue<ZolMath::Mat44<float>>("WorldToCamera"), matrix());

    // The description takes its geometry, type and aspect from the first image, 7 x 5, and not
    // from the 9 x 4 one. The second image shows up only in viewNames, where each name is built
    // from the image's index.
    FBInfo info;
    m_io->getImageInfo(path, info);
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.height, 5);
    EXPECT_EQ(info.uncropWidth, 20);
    EXPECT_EQ(info.uncropHeight, 10);
    EXPECT_EQ(info.uncropX, 3);
    EXPECT_EQ(info.uncropY, 2);
    EXPECT_EQ(info.pixelAspect, 2.0f);
    // Counts channels across planes: R, G and B are three planes of one channel each.
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_EQ(info.dataType, FrameBuffer::UCHAR);
    EXPECT_EQ(info.orientation, FrameBuffer::TOPLEFT);
    EXPECT_EQ(info.viewNames, (std::vector<std::string>{"image0", "image1"}));
    EXPECT_EQ(info.proxy.attributeValue<float>("PixelAspectRatio"), 2.0f);
}

// Counterpart to the planar case above: here four channels come from a single plane, so the count
// cannot simply be the number of planes.
TEST_F(QelRoundTrip, AnInterleavedPlaneIsDescribedByItsChannels)
{
    std::unique_ptr<FrameBuffer> rgba = interleavedRGBA16(3, 2);
    const std::string path = m_dir.file("rgba.qel");
    write({rgba.get()}, path);
    FBInfo info;
    m_io->getImageInfo(path, info);
    EXPECT_EQ(info.numChannels, 4);
    EXPECT_EQ(info.dataType, FrameBuffer::USHORT);
    EXPECT_EQ(info.viewNames, std::vector<std::string>{"image0"});
}

TEST_F(QelRoundTrip, PlanesOfEveryLayoutKeepTheBytesTheyHold)
{
    struct Case
    {
        const char* name;
        FrameBuffer::DataType type;
        // Channels come first here, while the FrameBuffer constructor below takes width and height
        // before channels.
        int channels, width, height, extraScanlines, padding;
    };
    // The sizes aim at awkward rows. A 13-pixel BIT row ends inside a byte, as does one of 5
    // pixels with 3 channels (15 bits), and a 4:2:2 row of width 5 ends in half a pixel pair.
    // Several cases add extra scanlines, padding or both.
    const Case cases[] = {
        {"bits", FrameBuffer::BIT, 1, 13, 3, 0, 0},
        {"bits with padding", FrameBuffer::BIT, 3, 5, 2, 1, 2},
        {"4:2:2 Cb Y Cr Y", FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8, 3, 5, 2, 0, 0},
        {"4:2:2 Y Cb Y Cr", FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8, 3, 6, 3, 2, 1},
        {"10-bit words", FrameBuffer::PACKED_R10_G10_B10_X2, 3, 4, 3, 0, 0},
        {"half", FrameBuffer::HALF, 2, 3, 3, 1, 1},
        {"float", FrameBuffer::FLOAT, 1, 4, 2, 0, 3},
        {"double", FrameBuffer::DOUBLE, 2, 2, 2, 0, 0},
        {"unsigned int", FrameBuffer::UINT, 1, 3, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // BOTTOMRIGHT differs from the TOPLEFT of planarRGB8, so a reader that assumed one fixed
        // orientation would fail.
        FrameBuffer fb(c.width, c.height, c.channels, c.type, nullptr, nullptr, FrameBuffer::BOTTOMRIGHT,
                       c.extraScanlines, c.padding);
        // Fills the whole plane memory, including bytes that belong to no visible pixel, and
        // expectSamePlanes compares those bytes too.
        fillPattern(fb, 3);
        // Every case reuses this name, so each write after the first must replace the earlier
        // file. The check for one image would notice a leftover.
        const std::string path = m_dir.file("layout.qel");
        write({&fb}, path);
        ZolTest::OwnedFrameBuffers read = ZolTest::readImages(*m_io, path);
        ASSERT_EQ(read.size(), 1u);
        expectSamePlanes(fb, *read[0]);
    }
}

// Double and bool attributes are dropped without an error. For the others, the name is stored
// without everything up to and including "/./", so "EXR/./owner" comes back as "owner".
TEST_F(QelRoundTrip, AttributesOfOtherKindsAreNotWrittenAndOwnerNamesLoseTheirPrefix)
{
    std::unique_ptr<FrameBuffer> fb = planarRGB8(2, 2);
    fb->newAttribute<double>("Seconds", 1.5);
    fb->newAttribute<bool>("Flag", true);
    fb->newAttribute<int>("EXR/./owner", 7);
    // Nothing follows the separator, so the stored name is empty and the value is looked up under
    // "" below.
    fb->newAttribute<int>("Tail/./", 8);
    const std::string path = m_dir.file("names.qel");
    write({fb.get()}, path);
    ZolTest::OwnedFrameBuffers read = ZolTest::readImages(*m_io, path);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read[0]->hasAttribute("Seconds"));
    EXPECT_FALSE(read[0]->hasAttribute("Flag"));
    EXPECT_FALSE(read[0]->hasAttribute("EXR/./owner"));
    EXPECT_EQ(read[0]->attributeValue<int>("owner"), 7);
    EXPECT_EQ(read[0]->attributeValue<int>(""), 8);
}

// readImages fills buffers the caller supplies before it allocates more: image 0 goes into mine,
// and image 1 into a new buffer appended to the vector.
TEST_F(QelRoundTrip, ABufferAlreadyInTheVectorTakesTheFirstImage)
{
    std::unique_ptr<FrameBuffer> first = planarRGB8(4, 3);
    std::unique_ptr<FrameBuffer> second = interleavedRGBA16(2, 5);
    const std::string path = m_dir.file("reuse.qel");
    write({first.get(), second.get()}, path);

    FrameBuffer mine;
    FrameBufferIO::FrameBufferVector fbs = {&mine};
    m_io->readImages(fbs, path, FrameBufferIO::ReadRequest());
    ASSERT_EQ(fbs.size(), 2u);
    // Compares the pointer, since equal content alone would not show that the buffer was reused
    // and not replaced.
    EXPECT_EQ(fbs[0], &mine);
    // The appended buffer belongs to the caller, so it is taken over here. fbs[0] must not be, as
    // it points to a local object.
    std::unique_ptr<FrameBuffer> appended(fbs[1]);
    expectSamePlanes(*first, mine);
    expectSamePlanes(*second, *appended);
}

// The codec name does not select a text file: even "text" has to produce the binary form.
TEST_F(QelRoundTrip, EveryCodecWritesTheBinaryForm)
{
    std::unique_ptr<FrameBuffer> fb = planarRGB8(2, 2);
    for (const char* codec : {"zip", "text", "raw"})
    {
        SCOPED_TRACE(codec);
        const std::string path = m_dir.file(std::string(codec) + ".qel");
        FrameBufferIO::WriteRequest request;
        request.codec = codec;
        write({fb.get()}, path, request);
        std::ifstream in(path, std::ios::binary);
        // Starts at 0 so that a missing or too short file fails the comparison. The number is read
        // in the host's byte order.
        std::uint32_t magic = 0;
        in.read(reinterpret_cast<char*>(&magic), sizeof magic);
        EXPECT_EQ(magic, 671u);
    }
}

TEST_F(QelRoundTrip, WritingRefusesPlanesWithoutADataTypeBeforeCreatingTheFile)
{
    std::unique_ptr<FrameBuffer> fb = planarRGB8(2, 2);
    // A default-constructed plane has neither a data type nor a channel name, hence the empty
    // plane name in the message. It comes after three valid planes, so the check has to cover the
    // whole chain before the file is opened.
    fb->appendPlane(new FrameBuffer());
    const std::string path = m_dir.file("unset.qel");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::UnsupportedException>([&] { write({fb.get()}, path); }),
              "QEL: cannot write " + path + ": plane \"\" of image 0 has no data type");
    struct stat status;
    // stat fails when the path does not exist, which shows that the refusal left no file behind.
    EXPECT_NE(::stat(path.c_str(), &status), 0);
}

TEST_F(QelRoundTrip, WriteFailuresNameTheFile)
{
    std::unique_ptr<FrameBuffer> fb = planarRGB8(2, 2);
    // The parent folders are not created, so opening the file fails.
    const std::string missing = m_dir.file("no/such/folder.qel");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { write({fb.get()}, missing); }),
              "cannot open \"" + missing + "\" for writing");
    FrameBuffer layered(1, 1, 1, FrameBuffer::UCHAR);
    // The Qel library itself rejects a '.' in a component name. The plug-in passes the library's
    // text on in an IOException behind its own prefix.
    layered.setChannelName(0, "diffuse.R");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { write({&layered}, m_dir.file("dot.qel")); }),
              "QEL: cannot write: ERROR: Qel::Writer::beginComponent() -- illegal character '.' in component "
              "name");
}
