// The planes a decoded picture is built into and turned into: their shape, and
// nothing built before a failing plane is left behind (the sanitizer build
// fails a test that leaks).
#include <FFmpeg/PicturePlanes.h>

#include <ZolTest/MessageOf.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

using FB = ZolFB::FrameBuffer;
using ZolMovie::FFmpeg::configureYUVPlanes;
using ZolMovie::FFmpeg::quarterTurn;

} // namespace

// The row count and the line size are separate inputs to a plane: the line size is kept as given,
// even where it exceeds what the pixels need, while the rows are padded to a multiple of eight.
TEST(PicturePlanes, YUVPlanesTakeTheLineSizesAndRoundRowsUpToEight)
{
    // Ten USHORT pixels need 20 bytes, yet the luma line stays 32. Halving both ways gives 5 x 3
    // chroma planes, and 6 and 3 rows both round up to 8 allocated ones. The alpha plane shares
    // the luma line size.
    const auto y = configureYUVPlanes(FB::USHORT, 10, 6, 32, 16, 2, 2, true, FB::TOPLEFT);
    ASSERT_EQ(y->numPlanes(), 4);
    const FB* u = y->nextPlane();
    const FB* v = u->nextPlane();
    const FB* a = v->nextPlane();
    EXPECT_EQ(y->channelName(0), "Y");
    EXPECT_EQ(u->channelName(0), "U");
    EXPECT_EQ(v->channelName(0), "V");
    EXPECT_EQ(a->channelName(0), "A");
    EXPECT_EQ(y->width(), 10);
    EXPECT_EQ(y->scanlineSize(), 32u);
    EXPECT_EQ(y->allocatedHeight(), 8);
    EXPECT_EQ(u->width(), 5);
    EXPECT_EQ(u->height(), 3);
    EXPECT_EQ(u->scanlineSize(), 16u);
    EXPECT_EQ(u->allocatedHeight(), 8);
    EXPECT_EQ(a->scanlineSize(), 32u);
    for (const FB* plane = y.get(); plane; plane = plane->nextPlane())
    {
        EXPECT_EQ(plane->dataType(), FB::USHORT);
        EXPECT_EQ(plane->orientation(), FB::TOPLEFT);
    }
}

TEST(PicturePlanes, AChromaPlaneOverTheSizeLimitFreesTheLumaPlane)
{
    // With no subsampling the 17 chroma rows round up to 24, and 24 lines of 2147483647 bytes come
    // to almost 48 GiB. Luma needs only 24 x 16 = 384 bytes, so it passes the limit and already
    // exists when chroma fails.
    const int hugeLine = std::numeric_limits<int>::max();
    const std::string message = ZolTest::messageOf<ZolFB::Exception>(
        [&] { configureYUVPlanes(FB::UCHAR, 16, 17, 16, hugeLine, 1, 1, false, FB::NATURAL); });
    EXPECT_NE(message.find("need more than the limit of 16 GiB"), std::string::npos) << message;
}

TEST(PicturePlanes, AQuarterTurnMovesColumnsToRows)
{
    // 3 x 2: row 0 holds 1 2 3, row 1 holds 4 5 6.
    const FB::StringVector names{"Y"};
    FB picture(FB::PixelCoordinates, 3, 2, 0, 1, FB::UCHAR, nullptr, &names, FB::NATURAL, true);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) picture.scanline<unsigned char>(r)[c] = static_cast<unsigned char>(1 + 3 * r + c);
    const auto turned = quarterTurn(picture);
    ASSERT_EQ(turned->width(), 2);
    ASSERT_EQ(turned->height(), 3);
    // The turn is clockwise: output row r is source column r read from the bottom up, so column 0,
    // holding 1 over 4, becomes 4 1.
    const unsigned char expected[3][2] = {{4, 1}, {5, 2}, {6, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(turned->scanline<unsigned char>(r)[c], expected[r][c]) << r << "," << c;
    EXPECT_EQ(turned->channelName(0), "Y");
}

TEST(PicturePlanes, APlaneThatCannotTurnFreesThePlanesTurnedBeforeIt)
{
    const FB::StringVector names{"Y"};
    FB picture(FB::PixelCoordinates, 4, 4, 0, 1, FB::UCHAR, nullptr, &names, FB::NATURAL, true);
    // The Y plane comes first and can turn, so the exception is raised with one turned plane
    // already built.
    picture.appendPlane(new FB); // no channel to name the turned plane after
    EXPECT_EQ(ZolTest::messageOf<ZolFB::Exception>([&] { quarterTurn(picture); }), "frame buffer: no channel 0 (it has 0)");
}
