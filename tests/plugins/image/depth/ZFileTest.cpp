// fmt_depth as the host uses it: depth files written by python's `struct`
// in either byte order, read through the loaded plug-in.
#include <ZolTest/AttributeText.h>
#include <ZolTest/LoadedImagePlugin.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/ColorSpace.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ZolFB;
using ZolTest::attributeText;
using ZolTest::messageOf;

namespace {

// Checks the depth plug-in with files packed field by field outside the C++ code, so its reader is
// not tested against a matching writer. The fixture turns a byte order, a size and a list of
// depths into a file, and the tests pass its path to the reading or the describing call. The two
// calls differ on purpose in what they accept and in their messages, so most refusals are checked
// through both. The header's size and the number of depths are independent, which allows files
// that claim more than they hold.
struct DepthPlugin : ZolTest::LoadedImagePlugin
{
    DepthPlugin() : LoadedImagePlugin("fmt_depth") {}

    // A depth file made by python: `order` "<" or ">", the header's size,
    // world-to-screen 0..15, world-to-camera the identity, and `depths`
    // (a python list) after it; `magic` replaces the magic number.
    std::string zfile(const std::string& name, const char* order, int width, int height, const std::string& depths,
                      const char* magic = "0x2F0867AB") const
    {
        const std::string path = dir.file(name);
        // An explicit order makes struct pack without padding, so the header is 4 + 2 + 2 + 64 +
        // 64 = 136 bytes. The depth count comes from the list, not from width and height. Both
        // sizes are 16-bit, so python fails on anything above 65535.
        const std::string script = std::string("import struct,sys\no='") + order + "'\nd=" + depths +
                                   "\nopen(sys.argv[1],'wb').write(struct.pack(o+'IHH16f16f%df'%len(d)," + magic +
                                   "," + std::to_string(width) + "," + std::to_string(height) +
                                   ",*range(16),*[1.0 if i%5==0 else 0.0 for i in range(16)],*d))\n";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before python starts.
        std::ofstream(dir.file("make.py")) << script;
        EXPECT_EQ(ZolTest::run("python3 " + dir.file("make.py") + " " + path), 0);
        return path;
    }
};

// Values on both sides of the far limit, which is 1e30 itself: 9.9e29 is kept, while 1e30, 2e30
// and infinity are cleared. A negative depth is kept too.
const char* const sixDepths = "[0.5,1e30,9.9e29,2e30,-1.0,float('inf')]";

} // namespace

TEST(DepthPlugin, RegistersTheDepthTypes)
{
    DepthPlugin z;
    EXPECT_EQ(z.io->identifier(), "");
    EXPECT_EQ(z.io->sortKey(), "mz");
    EXPECT_EQ(z.io->about(), "Pixar Z (depth) file");
    // Stops the test here if the count is wrong, since the lines below index the list.
    ASSERT_EQ(z.io->fileTypes().size(), 2u);
    EXPECT_EQ(z.io->fileTypes()[0].extension, "z");
    EXPECT_EQ(z.io->fileTypes()[1].extension, "zfile");
    EXPECT_EQ(z.io->fileTypes()[1].description, "Pixar Z-Depth");
    EXPECT_EQ(z.io->fileTypes()[1].capabilities, 0x10004u);
}

TEST(ZFile, ReadsDepthsInEitherByteOrderAndClearsTheFarOnes)
{
    DepthPlugin z;
    for (const char* order : {"<", ">"})
    {
        SCOPED_TRACE(order);
        const auto fb = z.read(z.zfile("d.z", order, 3, 2, sixDepths));
        EXPECT_EQ(fb->width(), 3);
        EXPECT_EQ(fb->height(), 2);
        EXPECT_EQ(fb->numChannels(), 1);
        EXPECT_EQ(fb->dataType(), FrameBuffer::FLOAT);
        EXPECT_EQ(fb->orientation(), FrameBuffer::NATURAL);
        const float* row0 = fb->scanline<float>(0);
        const float* row1 = fb->scanline<float>(1);
        // As 3 x 2, the first row is 0.5, 1e30, 9.9e29 and the second 2e30, -1, infinity. The
        // three far ones come back as 0.
        EXPECT_EQ((std::vector<float>{row0[0], row0[1], row0[2], row1[0], row1[1], row1[2]}),
                  (std::vector<float>{0.5f, 0.0f, 9.9e29f, 0.0f, -1.0f, 0.0f}));
        // Sixteen different numbers show that the matrix keeps its file order and that its floats
        // are byte-swapped along with the depths.
        EXPECT_EQ(attributeText(*fb, "ZFile/worldToScreen"), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15");
        EXPECT_EQ(attributeText(*fb, "ZFile/worldToCamera"), "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1");
        EXPECT_EQ(fb->primaryColorSpace(), ColorSpace::NonColorData());
        EXPECT_EQ(fb->transferFunction(), ColorSpace::Linear());
    }
}

TEST(ZFile, DescribesOnlyFilesOfTheMachinesByteOrder)
{
    DepthPlugin z;
    // The test takes the machine to be little-endian, so "<" is its own order.
    const FBInfo info = z.info(z.zfile("little.z", "<", 3, 2, sixDepths));
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.numChannels, 1);
    EXPECT_EQ(info.dataType, FrameBuffer::FLOAT);
    EXPECT_EQ(attributeText(info.proxy, "ZFile/worldToCamera"), "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1");
    EXPECT_EQ(info.proxy.primaryColorSpace(), ColorSpace::NonColorData());
    const std::string big = z.zfile("big.z", ">", 3, 2, sixDepths);
    // The same kind of file reads without error above; only the description refuses the other byte
    // order.
    EXPECT_EQ(messageOf<IOException>([&] { z.info(big); }), "ZFile: not a z file: " + big);
}

TEST(ZFile, RefusesFilesThatAreNoDepthFiles)
{
    DepthPlugin z;
    // Differs from the real magic number in the last digit only, and the rest of the file is
    // valid.
    const std::string wrong = z.zfile("wrong.z", "<", 3, 2, sixDepths, "0x2F0867AC");
    EXPECT_EQ(messageOf<IOException>([&] { z.read(wrong); }), "ZFile: error reading: " + wrong);
    EXPECT_EQ(messageOf<IOException>([&] { z.info(wrong); }), "ZFile: not a z file: " + wrong);
    const std::string missing = z.dir.file("missing.z");
    EXPECT_EQ(messageOf<IOException>([&] { z.info(missing); }), "ZFile: cannot open " + missing);
    // Reading gives one message for a missing file and a wrong one, while describing tells them
    // apart.
    EXPECT_EQ(messageOf<IOException>([&] { z.read(missing); }), "ZFile: error reading: " + missing);
}

// A file that ends before its last depth, or whose header claims an image
// its bytes cannot hold, is refused before the depths are allocated.
TEST(ZFile, RefusesFilesCutShortOrClaimingMoreThanTheyHold)
{
    DepthPlugin z;
    const std::string whole = z.zfile("whole.z", "<", 3, 2, sixDepths);
    std::string data(std::filesystem::file_size(whole), '\0');
    std::ifstream(whole, std::ios::binary).read(data.data(), std::streamsize(data.size()));
    // The whole file is 136 + 6 * 4 = 160 bytes. The cuts give an empty file, part of the magic
    // number, a header one byte short, a bare header, a single depth, and all but the last byte.
    for (const size_t length : {size_t(0), size_t(3), size_t(135), size_t(136), size_t(140), data.size() - 1})
    {
        const std::string path = z.file("cut.z", data.substr(0, length));
        EXPECT_EQ(messageOf<IOException>([&] { z.read(path); }), "ZFile: error reading: " + path) << length;
        // Describing needs the header alone, so a refusal is expected only below 136 bytes.
        if (length < 136)
        {
            EXPECT_EQ(messageOf<IOException>([&] { z.info(path); }), "ZFile: not a z file: " + path) << length;
        }
    }
    // Each file holds 24 bytes of depths, while 4096 x 4096 would need 64 MiB. For the sizes with
    // a zero the data is more than enough, so it is the empty image that is refused.
    for (const auto& [width, height] : {std::pair<int, int>{65535, 65535}, {4096, 4096}, {0, 2}, {3, 0}})
    {
        const std::string path = z.zfile("claims.z", "<", width, height, sixDepths);
        EXPECT_EQ(messageOf<IOException>([&] { z.read(path); }), "ZFile: error reading: " + path) << width;
    }
}

TEST(ZFile, WritingDoesNothing)
{
    DepthPlugin z;
    // One float channel, the layout that reading produces, so an unsuitable buffer cannot explain
    // the absent file.
    FrameBuffer fb(2, 2, 1, FrameBuffer::FLOAT);
    const std::string path = z.dir.file("out.z");
    z.io->writeImage(fb, path, {});
    EXPECT_FALSE(std::filesystem::exists(path));
}
