// fmt_mray as the host uses it: stub files made in the test, read through
// the loaded plug-in.
#include <ZolTest/AttributeText.h>
#include <ZolTest/LoadedImagePlugin.h>
#include <ZolTest/MessageOf.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ZolFB;
using ZolTest::attributeText;
using ZolTest::messageOf;

namespace {

struct MRayPlugin : ZolTest::LoadedImagePlugin
{
    MRayPlugin() : LoadedImagePlugin("fmt_mray") {}
    // Uses one file name for all stubs, so a test that makes several has to finish with one before
    // making the next.
    std::string stub(const std::string& text) const { return file("image.mraystub", text); }
};

} // namespace

TEST(MRayPlugin, RegistersTheStubFileType)
{
    MRayPlugin mray;
    EXPECT_EQ(mray.io->identifier(), "");
    EXPECT_EQ(mray.io->sortKey(), "mz");
    EXPECT_EQ(mray.io->about(), "Mental Ray Stub File");
    ASSERT_EQ(mray.io->fileTypes().size(), 1u);
    EXPECT_EQ(mray.io->fileTypes()[0].extension, "*mraysubfile*");
    EXPECT_EQ(mray.io->fileTypes()[0].description, "Mental Ray Stub File Reader");
    EXPECT_EQ(mray.io->fileTypes()[0].capabilities, 4u);
}

TEST(MRayStubFile, DescribesTheImageWithEveryFieldAsAnAttribute)
{
    MRayPlugin mray;
    // The smallest complete stub: eight comma-separated fields, the first being the version and
    // the next two the size. The size fields supply width and height and are still kept as
    // attributes [1] and [2].
    const FBInfo info = mray.info(mray.stub("ray3.4,640,480,a,b,c,d,e"));
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.uncropWidth, 640);
    EXPECT_EQ(info.uncropHeight, 480);
    EXPECT_EQ(info.pixelAspect, 1.0f);
    EXPECT_EQ(info.orientation, FrameBuffer::NATURAL);
    std::vector<std::string> names;
    // Names and values are joined in the order the proxy lists them, so the comparison below also
    // fixes that order: the last field first and the version last.
    for (const FBAttribute* a : info.proxy.attributes()) names.push_back(a->name() + "=" + a->valueAsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Mental Ray [7]=e", "Mental Ray [6]=d", "Mental Ray [5]=c",
                                               "Mental Ray [4]=b", "Mental Ray [3]=a", "Mental Ray [2]=480",
                                               "Mental Ray [1]=640", "Mental Ray Version=ray3.4"}));
}

TEST(MRayStubFile, ReadsABlankEightBitImageCarryingTheFields)
{
    MRayPlugin mray;
    // Ten fields, two more than are kept. The line end belongs to the tenth, so it does not show
    // up in [7], unlike in a stub of exactly eight fields.
    const auto fb = mray.read(mray.stub("ray3.4,33,7,a,b,c,d,e,f,g\n"));
    EXPECT_EQ(fb->width(), 33);
    EXPECT_EQ(fb->height(), 7);
    EXPECT_EQ(fb->numChannels(), 1);
    EXPECT_EQ(fb->dataType(), FrameBuffer::UCHAR);
    EXPECT_EQ(fb->orientation(), FrameBuffer::NATURAL);
    const unsigned char* pixels = fb->pixels();
    // Stub files carry no pixels, so the whole plane has to be cleared explicitly rather than left
    // as allocated.
    EXPECT_TRUE(std::all_of(pixels, pixels + fb->planeSize(), [](unsigned char v) { return v == 0; }));
    EXPECT_EQ(attributeText(*fb, "Mental Ray Version"), "ray3.4");
    // Fields past the eighth are read and not kept.
    EXPECT_EQ(attributeText(*fb, "Mental Ray [7]"), "e");
}

TEST(MRayStubFile, FieldsKeepBlanksAndLineEndsAndEndAtANulByte)
{
    MRayPlugin mray;
    // Nothing is trimmed from the eighth field. The text is a std::string with a stated length
    // because the last case holds a NUL byte in its middle: its 31 characters are 24 up to "e",
    // the NUL, ",tail" and the literal's own terminator. Built from a bare pointer it would end at
    // "e" and test nothing.
    const struct
    {
        std::string text;
        const char* field7;
    } cases[] = {{"ray3.4,640,480,a,b,c,d,e\n", "e\n"},
                 {"ray3.4,640,480,a,b,c,d, e f ", " e f "},
                 {std::string("ray3.4,640,480,a,b,c,d,e\0,tail", 31), "e"}};
    for (const auto& c : cases)
        EXPECT_EQ(attributeText(mray.info(mray.stub(c.text)).proxy, "Mental Ray [7]"), c.field7) << c.text;
}

TEST(MRayStubFile, SizesAreReadFromTheirLeadingDigits)
{
    MRayPlugin mray;
    // Leading blanks and a plus sign are accepted and reading stops at the first character that is
    // no digit, so " 12abc" is 12 and "+5" is 5.
    const FBInfo info = mray.info(mray.stub("ray3.4, 12abc,+5,a,b,c,d,e"));
    EXPECT_EQ(info.width, 12);
    EXPECT_EQ(info.height, 5);
}

TEST(MRayStubFile, RefusesFilesThatAreNoStubs)
{
    MRayPlugin mray;
    // The first three have enough fields but a wrong version: no dot, a wrong prefix, no digit
    // after the dot. The rest have fewer than eight fields and get the other message. "ray3" shows
    // that fields are counted before the version is looked at.
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {{"ray34,640,480,a,b,c,d,e", "Not an mray stub file"},
                 {"rax3.4,640,480,a,b,c,d,e", "Not an mray stub file"},
                 {"ray3.x,640,480,a,b,c,d,e", "Not an mray stub file"},
                 {"ray3.4,640,480,a,b,c,d", "Not an mray sub file"},
                 {"ray3", "Not an mray sub file"},
                 {"", "Not an mray sub file"}};
    for (const auto& c : cases)
    {
        const std::string path = mray.stub(c.text);
        EXPECT_EQ(messageOf<Exception>([&] { mray.info(path); }), c.message) << c.text;
        // Describing and reading must refuse a file with the same words.
        EXPECT_EQ(messageOf<Exception>([&] { mray.read(path); }), c.message) << c.text;
    }
    EXPECT_EQ(messageOf<Exception>([&] { mray.read(mray.dir.file("missing")); }), "No file");
}

// Sizes no header may claim are refused before anything is allocated.
TEST(MRayStubFile, RefusesSizesBeyondTheHeaderLimits)
{
    MRayPlugin mray;
    // Besides negative, zero and non-numeric sizes, these include numbers too long for 64 bits,
    // 4294967296 (2^32, which would become 0 if cut to 32 bits), and 1048576 squared, whose
    // product is 2^40 pixels.
    for (const char* size : {"-5,480", "640,-1", "0,480", "640,abc", "99999999999999999999,480", "1048577,1",
                             "1048576,1048576", "4294967296,1"})
    {
        const std::string path = mray.stub(std::string("ray3.4,") + size + ",a,b,c,d,e");
        // The message names the file, so it is built anew for each path.
        const std::string message = "Invalid image size in mray stub file: " + path;
        EXPECT_EQ(messageOf<Exception>([&] { mray.info(path); }), message) << size;
        EXPECT_EQ(messageOf<Exception>([&] { mray.read(path); }), message) << size;
    }
}
