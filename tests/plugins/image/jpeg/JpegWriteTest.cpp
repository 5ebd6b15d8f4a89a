// Writing JPEG files: quality, orientation, pixel aspect and the working
// buffer's conversions, checked with ImageMagick and djpeg.
#include "JpegHarness.h"

#include <ZolTest/AttributeText.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/ColorSpace.h>
#include <ZolFB/Operations.h>
#include <ZolUtil/Path.h>

#include <gtest/gtest.h>

#include <cstdlib>

using ZolFB::FrameBuffer;

namespace {

// Quadrants of flat colours, as the picture should look top row first:
// red top left, green top right, blue bottom left, white bottom right.
const uint8_t quadrant[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Index into `quadrant`: the lower half adds 2 and the right half adds 1. In a 32x32 picture (20,
// 4) gives 1, green, and (4, 20) gives 2, blue.
int quadrantOf(int x, int y, int width, int height) { return (y >= height / 2) * 2 + (x >= width / 2); }

// A buffer that shows the quadrants upright when its orientation is honoured.
std::unique_ptr<FrameBuffer> quadrants(FrameBuffer::Orientation orientation, int channels = 3)
{
    const int width = 32, height = 32;
    auto fb = std::make_unique<FrameBuffer>(width, height, channels, FrameBuffer::UCHAR, nullptr, nullptr, orientation);
    // The orientation says where memory starts: row 0 is the bottom of the picture for these two,
    // and column 0 is its right side for the mirrored two.
    const bool bottomFirst = orientation == FrameBuffer::NATURAL || orientation == FrameBuffer::BOTTOMRIGHT;
    const bool mirrored = orientation == FrameBuffer::TOPRIGHT || orientation == FrameBuffer::BOTTOMRIGHT;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            // Turns a memory position into the place it has in the upright picture. With NATURAL,
            // row 0 becomes y = 31 and so takes the blue and white quadrants.
            const int y = bottomFirst ? height - 1 - row : row, x = mirrored ? width - 1 - column : column;
            uint8_t* pixel = fb->scanline<uint8_t>(row) + column * channels;
            // A fourth channel gets 128, neither opaque nor clear, so a writer that mixed alpha
            // into the colours would change them visibly.
            for (int c = 0; c < channels; ++c) pixel[c] = c < 3 ? quadrant[quadrantOf(x, y, width, height)][c] : 128;
        }
    return fb;
}

// True when djpeg shows the quadrants upright (away from their edges, which the coding blurs).
bool showsQuadrantsUpright(const std::string& path)
{
    int channels = 0;
    const std::vector<uint8_t> pixels = djpegPixels(path, channels);
    // Also covers a file djpeg cannot decode, which comes back as no pixels and 0 channels.
    if (channels != 3 || pixels.size() != 32u * 32u * 3u) return false;
    // The four sample points lie at least 11 pixels from the edges at 16, in the middle of flat
    // colour. A difference of up to 8 per sample is allowed because the coding is lossy.
    for (int y : {4, 27})
        for (int x : {4, 27})
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(pixels[size_t((y * 32 + x) * 3 + c)]) - int(quadrant[quadrantOf(x, y, 32, 32)][c])) > 8)
                    return false;
    return true;
}

} // namespace

TEST(JpegWrite, EveryOrientationDecodesUpright)
{
    JpegHarness h;
    // Four channels are used so that the writer also has to drop alpha: the check accepts only a
    // three-channel file with the original colours.
    for (auto orientation : {FrameBuffer::NATURAL, FrameBuffer::TOPLEFT, FrameBuffer::TOPRIGHT, FrameBuffer::BOTTOMRIGHT})
    {
        SCOPED_TRACE(int(orientation));
        const std::string path = h.dir.file("o" + std::to_string(int(orientation)) + ".jpg");
        h.io->writeImage(*quadrants(orientation, 4), path, {});
        EXPECT_TRUE(showsQuadrantsUpright(path));
    }
}

TEST(JpegWrite, QualityAndPixelAspectReadBack)
{
    JpegHarness h;
    struct Case
    {
        const char* name;
        float quality;
        ZolFB::FrameBufferIO::StringPairVector parameters;
        // What `identify` prints for %Q, ImageMagick's own estimate of the quality, so the setting
        // is confirmed outside the plug-in.
        const char* identifyQuality;
        float aspect;
    };
    // Quality is given as a fraction and read back in percent, 0.9 as "90". The pixel aspect comes
    // either as one number or as a fraction, 16 / 15 being about 1.067, and is 1 when no parameter
    // names it.
    const Case cases[] = {
        {"q90", 0.9f, {}, "90", 1.0f},
        {"q50-pa2", 0.5f, {{"output/pa", "2"}}, "50", 2.0f},
        {"ratio", 0.75f, {{"output/pa/numerator", "16"}, {"output/pa/denominator", "15"}}, "75", 16.0f / 15.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZolFB::FrameBufferIO::WriteRequest request;
        request.quality = c.quality;
        request.parameters = c.parameters;
        const std::string path = h.dir.file(std::string(c.name) + ".jpg");
        h.io->writeImage(*quadrants(FrameBuffer::TOPLEFT), path, request);
        std::string quality;
        ASSERT_EQ(ZolTest::run("identify -format %Q " + path, &quality), 0);
        EXPECT_EQ(quality, c.identifyQuality);
        const auto fb = h.read(path);
        EXPECT_FLOAT_EQ(fb->pixelAspectRatio(), c.aspect);
    }
}

// An sRGB-tagged 8-bit buffer and a float buffer become valid 8-bit files of
// their linear values.
TEST(JpegWrite, WorkingBufferIsConvertedByItsType)
{
    JpegHarness h;
    // The quadrants hold only the samples 0 and 255, which the sRGB curve maps to themselves. The
    // same expected colours therefore hold after the buffer is made linear.
    auto tagged = quadrants(FrameBuffer::TOPLEFT);
    tagged->setPrimaryColorSpace(ZolFB::ColorSpace::Rec709());
    tagged->setTransferFunction(ZolFB::ColorSpace::sRGB());
    // copyConvert's result is owned here. Its temporary source lives until the end of this
    // statement, long enough for the conversion.
    std::unique_ptr<FrameBuffer> floats(ZolFB::copyConvert(quadrants(FrameBuffer::TOPLEFT).get(), FrameBuffer::FLOAT));
    for (const FrameBuffer* fb : {static_cast<const FrameBuffer*>(tagged.get()), static_cast<const FrameBuffer*>(floats.get())})
    {
        const std::string path = h.dir.file(fb == tagged.get() ? "tagged.jpg" : "float.jpg");
        h.io->writeImage(*fb, path, {});
        EXPECT_TRUE(showsQuadrantsUpright(path));
    }
}

TEST(JpegWrite, FailuresLeaveNoFile)
{
    JpegHarness h;
    // The folder "no" is never created, so opening the file is what fails.
    const std::string missing = h.dir.file("no/folder.jpg");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { h.io->writeImage(*quadrants(FrameBuffer::TOPLEFT), missing, {}); }),
              "cannot open \"" + missing + "\" for writing");
    // A picture without pixels fails for another reason although its path could be written, and
    // must not leave an empty file behind.
    const FrameBuffer empty(0, 0, 3, FrameBuffer::UCHAR);
    const std::string path = h.dir.file("empty.jpg");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { h.io->writeImage(empty, path, {}); }),
              "JPEG: failed to open jpeg file \"" + path + "\"");
    EXPECT_FALSE(ZolUtil::fileExists(path));
}
