// Movies whose pictures are HTJ2K code streams made with ojph_compress and
// wrapped by the ffmpeg tool: each frame decodes to its source samples.
#include "MovieFFMpegFixture.h"

#include <ZolExc/Exception.h>
#include <ZolMovie/MovieReader.h>
#include <fstream>

namespace {

using FB = ZolFB::FrameBuffer;

// The dimensions are repeated as literals in the -dims argument of the signed test below, so
// change both together.
const int width = 40, height = 24, frames = 3;

// Position and frame both enter the value, so swapped axes, shifted rows or the wrong frame give
// other samples. The remainder keeps it within the depth: x = 1, y = 2, frame 3 gives 37 + 182 +
// 1533 = 1752, which is 216 in 8 bits and 728 in 10.
uint32_t sample(int x, int y, int frame, int bits) { return uint32_t(x * 37 + y * 91 + frame * 511) % (1u << bits); }

class JPEG2000TrackTest : public MovieFFMpegFixture
{
  protected:
    // Frames img1.j2c .. img3.j2c of one grey component, wrapped in a movie.
    std::string makeJ2KMovie(int bits, const std::string& compressArguments, bool rawInput)
    {
        // Counts from 1 so that the file names match the img%d sequence ffmpeg reads, and so that
        // the same f feeds sample here and in the checks.
        for (int f = 1; f <= frames; ++f)
        {
            const std::string base = file("img" + std::to_string(f));
            const std::string source = base + (rawInput ? ".yuv" : ".pgm");
            std::ofstream out(source, std::ios::binary);
            // The PGM header gives the size and the largest value, 1023 for 10 bits for instance.
            // Raw input has no header, so its shape must be passed in compressArguments.
            if (!rawInput) out << "P5\n" << width << " " << height << "\n" << ((1u << bits) - 1) << "\n";
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const uint32_t v = sample(x, y, f, bits);
                    // One byte per sample up to 8 bits and two above. Raw input has the low byte
                    // first, while PGM puts the high byte first.
                    if (bits <= 8)
                        out.put(char(v));
                    else if (rawInput)
                        out.put(char(v & 0xFF)).put(char(v >> 8));
                    else
                        out.put(char(v >> 8)).put(char(v & 0xFF));
                }
            // Closed here so that all samples are on disk before ojph_compress opens the file.
            out.close();
            // EXPECT and not ASSERT, because ASSERT can only be used in functions that return
            // void.
            EXPECT_EQ(ZolTest::run("ojph_compress -i " + source + " -o " + base + ".j2c " + compressArguments +
                                   " > /dev/null 2>&1"),
                      0);
        }
        // The code streams are copied into the movie unchanged, so the plug-in has to decode
        // exactly what ojph_compress wrote.
        return makeMovie("htj2k.mov", "-framerate 24 -i img%d.j2c -c:v copy");
    }
};

TEST_F(JPEG2000TrackTest, FramesDecodeToTheSourceSamplesWithTheDepthShift)
{
    // Deeper samples are moved to the top of a 16-bit word, so the shift is 16 minus the depth: 6
    // for 10 bits and 4 for 12. 8-bit samples stay as they are.
    const struct
    {
        int bits, shift;
        FB::DataType type;
    } cases[] = {{8, 0, FB::UCHAR}, {10, 6, FB::USHORT}, {12, 4, FB::USHORT}};
    for (const auto& c : cases)
    {
        // Reversible coding is lossless, which allows the exact comparison below. Each depth
        // writes over the images and the movie of the one before, whose reader is already gone at
        // the end of its pass.
        const std::string path = makeJ2KMovie(c.bits, "-reversible true", false);
        std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
        reader->open(path);
        ASSERT_EQ(reader->info().end - reader->info().start + 1, frames);
        // Covers frames in order, the same frame twice, a jump back and a step forward again.
        for (int f : {1, 2, 3, 3, 1, 2})
        {
            auto p = pictureAt(*reader, reader->info().start + f - 1);
            ASSERT_TRUE(p);
            ASSERT_EQ(p->dataType(), c.type);
            ASSERT_EQ(p->numChannels(), 1);
            ASSERT_EQ(p->width(), width);
            ASSERT_EQ(p->height(), height);
            EXPECT_EQ(p->identifier(), std::to_string(reader->info().start + f - 1) + ":" + path + "/0");
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const uint32_t got = c.type == FB::UCHAR ? p->scanline<uint8_t>(y)[x] : p->scanline<uint16_t>(y)[x];
                    // With 10 bits, the source value 728 must arrive as 728 << 6 = 46592.
                    ASSERT_EQ(got, sample(x, y, f, c.bits) << c.shift)
                        << c.bits << " bits, frame " << f << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(JPEG2000TrackTest, ASignedStreamIsRefused)
{
    // Signed samples need the raw input, as a PGM header cannot declare them; size, component
    // count, depth and sampling are therefore spelled out.
    const std::string path = makeJ2KMovie(
        12, "-reversible true -dims '{40,24}' -num_comps 1 -signed true -bit_depth 12 -downsamp '{1,1}'", true);
    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    // Opening is expected to succeed. The refusal comes only when a picture is decoded, so open
    // stays outside the try block.
    reader->open(path);
    try
    {
        pictureAt(*reader, reader->info().start);
        FAIL() << "a signed stream was decoded";
    }
    catch (const ZolExc::Exception& e)
    {
        EXPECT_STREQ(e.what(), "HTJ2K: unsupported signed jpeg2000 image");
    }
}

TEST_F(JPEG2000TrackTest, ADamagedFrameIsAnErrorAndTheOthersStillDecode)
{
    // Frames 1 and 3 are 32 x 32 RGB; frame 2, of the same shape, makes
    // OpenJPH assert in its block decoder (found by fuzzing).
    for (int f : {1, 3})
    {
        const std::string base = file("img" + std::to_string(f));
        std::ofstream out(base + ".ppm", std::ios::binary);
        out << "P6\n32 32\n255\n";
        // Byte i of the interleaved RGB data is i * f modulo 256, so frames 1 and 3 can be told
        // apart by a single sample.
        for (int i = 0; i < 32 * 32 * 3; ++i) out.put(char(i * f));
        out.close();
        ASSERT_EQ(ZolTest::run("ojph_compress -i " + base + ".ppm -o " + base + ".j2c -reversible true > /dev/null 2>&1"), 0);
    }
    std::ifstream damaged(std::string(HTJ2K_DAMAGED_STREAMS) + "/block-decoder-assertion.j2c", std::ios::binary);
    // Takes the free place between images 1 and 3, so ffmpeg wraps it as the second frame of the
    // sequence.
    std::ofstream(file("img2.j2c"), std::ios::binary) << damaged.rdbuf();
    const std::string path = makeMovie("damaged.mov", "-framerate 24 -i img%d.j2c -c:v copy");
    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    reader->open(path);
    const int start = reader->info().start;
    // The damaged frame is asked for twice, with intact ones before, between and after, so a
    // decoder left in a bad state by the failure would show in the next frame.
    for (int f : {1, 2, 3, 2, 1})
    {
        SCOPED_TRACE(f);
        if (f != 2)
        {
            auto p = pictureAt(*reader, start + f - 1);
            ASSERT_TRUE(p);
            // Byte 5 is the blue sample of the second pixel: 5 in frame 1 and 15 in frame 3.
            EXPECT_EQ(p->scanline<uint8_t>(0)[5], uint8_t(5 * f));
            continue;
        }
        // The failed assertion has to arrive as an exception with this message; if it ended the
        // process, the frames still to come could not be read.
        try
        {
            pictureAt(*reader, start + 1);
            ADD_FAILURE() << "the damaged frame was decoded";
        }
        catch (const ZolExc::Exception& e)
        {
            EXPECT_STREQ(e.what(), "HTJ2K: corrupt jpeg2000 image");
        }
    }
}

} // namespace
