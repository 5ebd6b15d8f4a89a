// Files of several subimages: views of a multi-image TIFF, layers of a
// Photoshop document, and the request that picks one.
#include "OiioFixtures.h"

#include <ZolTest/MessageOf.h>

#include <gtest/gtest.h>

#include <cstring>

using OiioTest::OiioPlugin;
using ZolFB::FrameBuffer;

namespace {

ZolFB::FrameBufferIO::ReadRequest viewRequest(const std::string& name)
{
    ZolFB::FrameBufferIO::ReadRequest r;
    r.views = {name};
    return r;
}

// Writes three 4x3 images into one TIFF. Each has its own colour, so the pixels show which one was
// read, and the last has four channels instead of three, so the channel count shows it as well.
std::string threeSubimages(const OiioPlugin& p)
{
    const std::string path = p.oiiotool("--pattern constant:color=0.1 4x3 3 --pattern constant:color=0.2 4x3 3 "
                                        "--pattern constant:color=0.3,0.4,0.5,0.6 4x3 4 -d uint8 --siappendall",
                                        "three.tif");
    EXPECT_NE(OiioTest::iinfo(path).find("3 subimages"), std::string::npos);
    return path;
}

} // namespace

TEST(OiioSubimages, ViewsOfAThreeImageTiff)
{
    OiioPlugin p;
    const std::string path = threeSubimages(p);
    const ZolFB::FBInfo info = p.info(path);
    // The count at the top comes from the first image, although the third has four channels.
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_EQ(info.viewNames, (std::vector<std::string>{"View 0", "View 1", "View 2"}));
    ASSERT_EQ(info.views.size(), 3u);
    for (const auto& view : info.views)
    {
        EXPECT_TRUE(view.layers.empty());
        // All three views list the same four channels, including the "A" that the first two images
        // do not have. The list therefore does not tell how many channels a view yields when it is
        // read.
        ASSERT_EQ(view.otherChannels.size(), 4u) << view.name;
        EXPECT_EQ(view.otherChannels[3].name, "A");
        EXPECT_EQ(view.otherChannels[3].type, FrameBuffer::UCHAR);
    }
    EXPECT_EQ(info.views[2].name, "View 2");
    EXPECT_TRUE(info.layers.empty());
}

TEST(OiioSubimages, TheRequestedViewPicksTheSubimage)
{
    struct Case
    {
        const char* view;
        int subimage;
        int channels;
    };
    // "View 2" and "View 1" select by their number. "left" has no such form and falls back to
    // subimage 0, yet the buffer still records the name that was asked for.
    const Case cases[] = {{"View 2", 2, 4}, {"View 1", 1, 3}, {"left", 0, 3}};
    OiioPlugin p;
    const std::string path = threeSubimages(p);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.view);
        const auto fb = p.read(path, viewRequest(c.view));
        ASSERT_EQ(fb->numChannels(), c.channels);
        EXPECT_EQ(fb->attributeValue<int>("OIIO/subimage"), c.subimage);
        EXPECT_EQ(fb->attributeValue<std::string>("View"), c.view);
        const std::vector<uint8_t> expected = OiioTest::oiioPixels(path, OIIO::TypeDesc::UINT8, c.subimage);
        // 4 * 3 * 4 = 48 bytes for "View 2" and 36 for the other two.
        ASSERT_EQ(expected.size(), size_t(4 * 3 * c.channels));
        EXPECT_EQ(std::memcmp(fb->pixels(), expected.data(), expected.size()), 0);
    }
    // Without a request the first image is read as if it were the file's sole one, and no
    // selection is recorded.
    const auto plain = p.read(path);
    EXPECT_FALSE(plain->hasAttribute("OIIO/subimage"));
    EXPECT_FALSE(plain->hasAttribute("View"));
}

TEST(OiioSubimages, AMissingSubimageRaises)
{
    OiioPlugin p;
    const std::string path = threeSubimages(p);
    // Valid numbers are 0 to 2. A number out of range raises instead of falling back as "left"
    // does, and -1 is taken as a number too.
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { p.read(path, viewRequest("View 9")); }),
              "OIIO: failed to find subimage 9");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { p.read(path, viewRequest("View -1")); }),
              "OIIO: failed to find subimage -1");
}

TEST(OiioSubimages, PhotoshopLayersInOneView)
{
    OiioPlugin p;
    const std::string path = p.dir.file("layered.psd");
    // The first image of a Photoshop file is the merged picture, so the flattened copy of red and
    // blue is inserted at position 0. With the two layers behind it, that gives three subimages.
    // The parentheses are quoted to keep the shell from interpreting them.
    ASSERT_EQ(ZolTest::run("convert -size 4x3 xc:red -size 4x3 xc:blue '(' -clone 0,1 -flatten ')' -insert 0 '" +
                           path + "'"),
              0);
    ASSERT_NE(OiioTest::iinfo(path).find("3 subimages"), std::string::npos);

    const ZolFB::FBInfo info = p.info(path);
    EXPECT_EQ(info.layers, (std::vector<std::string>{"Layer 0", "Layer 1", "Layer 2"}));
    // Subimages of this format become layers inside a single view, unlike those of the TIFF, which
    // become one view each.
    ASSERT_EQ(info.views.size(), 1u);
    ASSERT_EQ(info.views[0].layers.size(), 3u);
    EXPECT_EQ(info.views[0].layers[1].name, "Layer 1");
    EXPECT_EQ(info.views[0].layers[1].channels.size(), 3u);
    EXPECT_TRUE(info.viewNames.empty());
    EXPECT_EQ(info.proxy.attributeValue<std::string>("AlphaType"), "Unpremultiplied");

    ZolFB::FrameBufferIO::ReadRequest request;
    // Layer and view name different subimages on purpose. The layer wins: subimage 2 is read and
    // the view is not recorded.
    request.layers = {"Layer 2"};
    request.views = {"View 1"};
    const auto fb = p.read(path, request);
    EXPECT_EQ(fb->attributeValue<int>("OIIO/subimage"), 2);
    EXPECT_EQ(fb->attributeValue<std::string>("Layer"), "Layer 2");
    EXPECT_FALSE(fb->hasAttribute("View"));
    EXPECT_EQ(fb->attributeValue<std::string>("AlphaType"), "Unpremultiplied");
    const std::vector<uint8_t> expected = OiioTest::oiioPixels(path, OIIO::TypeDesc::UINT16, 2);
    // 4 * 3 pixels with 3 channels of 2 bytes make 72 bytes.
    ASSERT_EQ(expected.size(), size_t(4 * 3 * 3 * 2));
    EXPECT_EQ(std::memcmp(fb->pixels(), expected.data(), expected.size()), 0);
}
