// Frame-buffer shapes, strides, planes and copies.
#include <ZolFB/FrameBuffer.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace ZolFB;
using FB = FrameBuffer;

TEST(FrameBuffer, RestructureShapesAndStrides)
{
    // A scanline is (width + padding) * bytes per pixel, and a plane has height + extraScanlines
    // of them: (5 + 2) * 4 = 28 and 28 * (2 + 3) = 140. Packed types ignore the channel count.
    // Cb8_Y8_Cr8_Y8 rounds the width up to whole pairs, so 3 pixels take 8 bytes, and BIT rounds
    // up to whole bytes, so 10 pixels take 2 and the size per pixel is 0.
    const struct
    {
        int width, height, channels;
        FB::DataType type;
        int extraScanlines, padding;
        size_t pixelBytes, scanline, planeBytes;
    } cases[] = {
        {4, 3, 3, FB::UCHAR, 0, 0, 3, 12, 36},
        {4, 3, 4, FB::USHORT, 0, 0, 8, 32, 96},
        {5, 2, 1, FB::FLOAT, 3, 2, 4, 28, 140},
        {2, 2, 4, FB::HALF, 0, 0, 8, 16, 32},
        {3, 1, 3, FB::DOUBLE, 0, 0, 24, 72, 72},
        {2, 2, 3, FB::PACKED_R10_G10_B10_X2, 0, 0, 4, 8, 16},
        {3, 2, 3, FB::PACKED_Cb8_Y8_Cr8_Y8, 0, 0, 2, 8, 16},
        {10, 2, 1, FB::BIT, 0, 0, 0, 2, 4},
        {0, 0, 3, FB::UCHAR, 0, 0, 3, 0, 0},
    };
    for (const auto& c : cases)
    {
        FB fb;
        fb.restructure(c.width, c.height, 0, c.channels, c.type, nullptr, nullptr, FB::NATURAL, true,
                       c.extraScanlines, c.padding);
        SCOPED_TRACE(FB::dataTypeName(c.type));
        EXPECT_EQ(fb.bytesPerPixel(), c.pixelBytes);
        EXPECT_EQ(fb.scanlineSize(), c.scanline);
        EXPECT_EQ(fb.planeSize(), c.planeBytes);
        EXPECT_EQ(fb.allocatedHeight(), c.height + c.extraScanlines);
        // The empty buffer has no memory to write to. In the row of height 1, scanline(1) is only
        // compared as an address and never read.
        if (c.planeBytes)
        {
            // Every byte is there: writing all of them stays within the block.
            std::memset(fb.pixels(), 0, c.planeBytes);
            EXPECT_EQ(fb.scanline<unsigned char>(1), fb.pixels() + c.scanline);
        }
    }
}

TEST(FrameBuffer, DefaultAndGivenChannelNames)
{
    // One or two channels are named as luminance with alpha, three or more as colour. From the
    // fifth on, the name is C plus the index.
    const struct
    {
        int channels;
        std::vector<std::string> names;
    } cases[] = {{1, {"Y"}}, {2, {"Y", "A"}}, {3, {"R", "G", "B"}}, {4, {"R", "G", "B", "A"}},
                 {5, {"R", "G", "B", "A", "C4"}}};
    for (const auto& c : cases)
    {
        FB fb(2, 2, c.channels, FB::UCHAR);
        EXPECT_EQ(fb.channelNames(), c.names);
    }
    // The list is shorter than the channel count: the first channel takes "Z" and the second keeps
    // its default "A".
    const FB::StringVector names = {"Z"};
    FB fb(1, 1, 2, FB::FLOAT, nullptr, &names);
    EXPECT_EQ(fb.channelNames(), (FB::StringVector{"Z", "A"}));
    fb.setChannelName(1, "depth");
    EXPECT_TRUE(fb.hasChannel("depth"));
    // Valid indices are 0 and 1, so naming a channel cannot add one.
    EXPECT_THROW(fb.setChannelName(2, "x"), ZolFB::Exception);
}

TEST(FrameBuffer, BadShapesThrowAndLeaveTheBufferAlone)
{
    FB fb(2, 2, 3, FB::UCHAR);
    const struct
    {
        // The type is a plain int so that the table can hold 12, which is past the last
        // enumerator.
        int width, height, channels, type;
    } cases[] = {
        {-1, 2, 3, FB::UCHAR},
        {2, 2, 3, 12},
        {2, 2, 3, FB::UNSET},
        {INT_MAX, INT_MAX, 4, FB::DOUBLE},  // overflows
        {200000, 200000, 4, FB::FLOAT},      // absurd (640 GB)
    };
    for (const auto& c : cases)
        EXPECT_THROW(fb.restructure(c.width, c.height, 0, c.channels, FB::DataType(c.type)), ZolFB::Exception);
    // A failed call must change nothing: the old shape is still there, with 2 * 2 * 3 = 12 bytes.
    EXPECT_EQ(fb.width(), 2);
    EXPECT_EQ(fb.planeSize(), 12u);
}

TEST(FrameBuffer, AdoptedBlockIsFreedByTheBuffer)
{
    // The test never frees this block itself, because restructure hands it to the buffer. The
    // pixels start 16 bytes in, so the buffer has to remember the start of the block separately
    // from the pixel pointer.
    unsigned char* block = static_cast<unsigned char*>(std::malloc(64));
    FB fb;
    // Pixels inside the block, block freed with the buffer (ASan checks the free).
    fb.restructure(2, 2, 0, 1, FB::UCHAR, block + 16, nullptr, FB::TOPLEFT, true, 0, 0, block);
    EXPECT_EQ(fb.pixels(), block + 16);
    EXPECT_TRUE(fb.ownsPixels());

    unsigned char borrowed[4] = {1, 2, 3, 4};
    // Passing only a pixel pointer lends the memory: the array must outlive the view, which will
    // not free it.
    FB view(2, 2, 1, FB::UCHAR, borrowed);
    EXPECT_FALSE(view.ownsPixels());
    EXPECT_EQ(view.pixels()[3], 4);
}

TEST(FrameBuffer, PlanarLayoutsWithSampling)
{
    FB fb;
    fb.newAttribute("kept", 1);
    // The two lists are the horizontal and vertical sampling factors of each plane, and the last
    // argument is the number of channels per plane. Sizes round up, so 5 / 2 gives 3 columns and 3
    // / 2 gives 2 rows.
    fb.restructurePlanar(5, 3, {1, 2, 2}, {1, 1, 2}, {"Y", "U", "V"}, FB::USHORT, FB::TOPLEFT, 1);
    ASSERT_EQ(fb.numPlanes(), 3);
    const struct
    {
        int width, height;
        const char* name;
    } planes[] = {{5, 3, "Y"}, {3, 3, "U"}, {3, 2, "V"}};
    const FB* p = &fb;
    for (const auto& expected : planes)
    {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->width(), expected.width);
        EXPECT_EQ(p->height(), expected.height);
        EXPECT_EQ(p->channelNames(), FB::StringVector{expected.name});
        EXPECT_EQ(p->orientation(), FB::TOPLEFT);
        EXPECT_EQ(p->scanlineSize(), size_t(expected.width) * 2);
        p = p->nextPlane();
    }
    // The lookup on the first plane searches the whole chain, since "V" exists only in the third.
    EXPECT_TRUE(fb.hasChannel("V"));
    EXPECT_TRUE(fb.hasAttribute("kept"));

    // Two channels per plane; the last plane takes what is left.
    fb.restructurePlanar(4, 4, {}, {}, {"R", "A", "G", "B", "Z"}, FB::HALF, FB::NATURAL, 2);
    // Five names at two per plane split into 2, 2 and 1.
    ASSERT_EQ(fb.numPlanes(), 3);
    EXPECT_EQ(fb.channelNames(), (FB::StringVector{"R", "A"}));
    EXPECT_EQ(fb.nextPlane()->nextPlane()->channelNames(), FB::StringVector{"Z"});
    EXPECT_EQ(fb.bytesPerPixel(), 4u);
}

TEST(FrameBuffer, PlaneChainIsOwnedByTheFirstPlane)
{
    FB* first = new FB(4, 4, 1, FB::UCHAR);
    FB* second = new FB(2, 2, 1, FB::UCHAR);
    FB* third = new FB(2, 2, 1, FB::UCHAR);
    first->appendPlane(second);
    first->appendPlane(third);
    EXPECT_EQ(first->numPlanes(), 3);
    // A plane that is already in the chain cannot be added again, as it would then be linked
    // twice.
    EXPECT_THROW(first->appendPlane(second), ZolFB::Exception);

    // Removing a plane unlinks it and gives ownership back to the caller, hence the delete below.
    // A second attempt finds nothing and returns false.
    EXPECT_TRUE(first->removePlane(second));
    EXPECT_EQ(first->numPlanes(), 2);
    EXPECT_EQ(first->nextPlane(), third);
    EXPECT_FALSE(first->removePlane(second));
    delete second;

    // Restructure keeps the planes unless asked not to.
    first->restructure(8, 8, 0, 3, FB::FLOAT);
    EXPECT_EQ(first->numPlanes(), 2);
    // The final false drops the rest of the chain. The third plane is freed with it, so its
    // pointer must not be used from here on.
    first->restructure(8, 8, 0, 3, FB::FLOAT, nullptr, nullptr, FB::NATURAL, true, 0, 0, nullptr, false);
    EXPECT_EQ(first->numPlanes(), 1);

    first->appendPlane(new FB(1, 1, 1, FB::UCHAR));
    delete first; // frees the chain; ASan reports a leak otherwise
}

TEST(FrameBuffer, CopyIsDeepWithPlanesAndMetadata)
{
    FB fb;
    fb.restructurePlanar(2, 2, {"Y", "RY", "BY"}, FB::FLOAT, FB::TOPLEFT);
    fb.setYRYBY(true);
    fb.pixels<float>()[3] = 0.75f;
    fb.nextPlane()->pixels<float>()[0] = 0.25f;
    fb.setUncrop(10, 10, 2, 3);
    fb.setIdentifier("id");
    // Text sent to idstream() is added to the existing identifier, which gives "id:frame 12" in
    // the copy.
    fb.idstream() << ":frame " << 12;
    fb.newAttribute("note", "hello");

    std::unique_ptr<FB> copy(fb.copy());
    EXPECT_EQ(copy->numPlanes(), 3);
    EXPECT_TRUE(copy->isYRYBYPlanar());
    EXPECT_EQ(copy->pixels<float>()[3], 0.75f);
    // Different addresses with equal values show that the later planes are duplicated as well, not
    // shared.
    EXPECT_NE(copy->nextPlane()->pixels(), fb.nextPlane()->pixels());
    EXPECT_EQ(copy->nextPlane()->pixels<float>()[0], 0.25f);
    EXPECT_EQ(copy->identifier(), "id:frame 12");
    EXPECT_EQ(copy->uncropX(), 2);
    EXPECT_EQ(copy->uncropHeight(), 10);
    EXPECT_EQ(copy->attributeValue<std::string>("note"), "hello");

    // copyFrom replaces shape, pixels, planes and attributes.
    FB target(8, 8, 4, FB::UCHAR);
    target.newAttribute("old", 1);
    target.copyFrom(&fb);
    EXPECT_EQ(target.numPlanes(), 3);
    EXPECT_EQ(target.dataType(), FB::FLOAT);
    // Attributes are replaced as a set, not merged: the target's own entry is gone.
    EXPECT_FALSE(target.hasAttribute("old"));

    // Copying from one of its own planes is safe (that plane and those after it).
    target.copyFrom(target.nextPlane());
    // The planes were Y, RY and BY. Copying from the second one leaves RY and BY, with RY as the
    // new first plane. The source belongs to the target here, so its contents must be taken before
    // the old chain is released.
    EXPECT_EQ(target.numPlanes(), 2);
    EXPECT_EQ(target.channelNames(), FB::StringVector{"RY"});
    EXPECT_EQ(target.pixels<float>()[0], 0.25f);
}
