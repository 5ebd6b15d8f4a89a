// Pictures of movies made with the ffmpeg tool, read in order and at random,
// against the ffmpeg tool's own raw decode in the layout the host receives.
#include "MovieFFMpegFixture.h"

#include <ZolExc/Exception.h>
#include <ZolMovie/MovieReader.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using FB = ZolFB::FrameBuffer;

// Binary mode keeps the samples byte for byte. A file that cannot be opened reads as an empty
// string, not as an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Follows the chain of planes and joins their channel names, so a planar picture (one name per
// plane) and a packed one (several names in one plane) compare with the same kind of list. A null
// picture gives an empty list.
std::vector<std::string> planeNames(const FB* picture)
{
    std::vector<std::string> names;
    for (const FB* plane = picture; plane; plane = plane->nextPlane())
        for (const std::string& name : plane->channelNames()) names.push_back(name);
    return names;
}

// The name is also the file name, so its extension picks the container that ffmpeg writes.
struct PictureCase
{
    const char* name;
    const char* encode;   // ffmpeg arguments after the input
    const char* rawFormat; // the layout the host receives, as an ffmpeg pixel format
    FB::DataType type;
    std::vector<std::string> channels;
};

const std::vector<std::string> yuv{"Y", "U", "V"};

// The rows where the raw format differs from the encoded one show the conversions expected on the
// way to the host: 10-bit samples widen to 16 bits, 10-bit 4:2:0 arrives as 4:2:2, the shared UV
// plane of nv12 is split in two, packed yuyv422 becomes RGB, and big-endian rgb48 becomes
// little-endian.
const PictureCase pictureCases[] = {
    {"mjpeg.mov", "-c:v mjpeg -pix_fmt yuvj420p -q:v 3", "yuvj420p", FB::UCHAR, yuv},
    {"h264.mp4", "-c:v libx264 -bf 3 -g 12 -pix_fmt yuv420p", "yuv420p", FB::UCHAR, yuv},
    {"prores.mov", "-c:v prores_ks -profile:v 2", "yuv422p16le", FB::USHORT, yuv},
    {"ffv1.mkv", "-c:v ffv1 -pix_fmt yuv420p10le", "yuv422p16le", FB::USHORT, yuv},
    {"ffv1alpha.mkv", "-c:v ffv1 -pix_fmt yuva444p10le", "yuva444p16le", FB::USHORT, {"Y", "U", "V", "A"}},
    {"nv12.avi", "-c:v rawvideo -pix_fmt nv12", "yuv420p", FB::UCHAR, yuv},
    {"bgra.avi", "-c:v rawvideo -pix_fmt bgra", "bgra", FB::UCHAR, {"B", "G", "R", "A"}},
    {"yuyv.avi", "-c:v rawvideo -pix_fmt yuyv422", "rgb24", FB::UCHAR, {"R", "G", "B"}},
    {"png48.mov", "-c:v png -pix_fmt rgb48be", "rgb48le", FB::USHORT, {"R", "G", "B"}},
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class FrameReadingTest : public MovieFFMpegFixture, public ::testing::WithParamInterface<PictureCase>
{
  protected:
    // Must agree with the 48 written into the encoding command below, since the reference is
    // divided by this number.
    static constexpr int frames = 48;

    std::unique_ptr<ZolMovie::MovieReader> open(const std::string& path)
    {
        // The caller owns the reader that movieReader returns, so it is wrapped before open, which
        // may throw.
        std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
        reader->open(path);
        return reader;
    }
};

TEST_P(FrameReadingTest, EveryFrameInOrderAndShuffledEqualsTheToolsDecode)
{
    const PictureCase& c = GetParam();
    // 66 x 38 is no multiple of 16 and halves to odd 33 x 19 chroma planes, so mistakes in row
    // padding or rounding change the bytes.
    const std::string path =
        makeMovie(c.name, "-f lavfi -i testsrc2=size=66x38:rate=24 -frames:v 48 " + std::string(c.encode));
    const std::string raw = file(std::string(c.name) + ".raw");
    // The scaler flags are fixed because the comparison is exact: where a conversion resamples
    // chroma, another filter would give other bytes.
    ASSERT_EQ(ZolTest::run("ffmpeg -nostdin -v error -y -i " + path + " -sws_flags bicubic -f rawvideo -pix_fmt " +
                           c.rawFormat + " " + raw),
              0);
    const std::string reference = readFile(raw);
    ASSERT_EQ(reference.size() % frames, 0u);
    // Raw frames lie end to end without headers, so frame i starts at i * frameSize. For yuv420p
    // that is 66 * 38 + 2 * 33 * 19 = 3762 bytes.
    const size_t frameSize = reference.size() / frames;

    auto reader = open(path);
    ASSERT_EQ(reader->info().end - reader->info().start + 1, frames);
    std::vector<int> order(frames);
    for (int i = 0; i < frames; ++i) order[size_t(i)] = i;
    std::vector<int> shuffled = order;
    // The fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(9));
    // Both orders use the one reader, so the shuffled pass starts with the decoder at the end of
    // the movie. With B-frames and key frames up to 12 apart, as in the H.264 case, most jumps
    // need a seek and decoding forward to the wanted frame.
    for (const std::vector<int>* sequence : {&order, &shuffled})
        for (int i : *sequence)
        {
            auto p = pictureAt(*reader, reader->info().start + i);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->dataType(), c.type);
            EXPECT_EQ(planeNames(p.get()), c.channels);
            EXPECT_EQ(p->width(), 66);
            EXPECT_EQ(p->height(), 38);
            // Compared inside ASSERT_TRUE so that a mismatch prints the case and frame, not
            // thousands of raw bytes.
            ASSERT_TRUE(planeBytes(p.get()) == reference.substr(size_t(i) * frameSize, frameSize))
                << c.name << " frame " << i;
            EXPECT_EQ(p->identifier(), std::to_string(reader->info().start + i) + ":" + path + "/0");
        }
}

INSTANTIATE_TEST_SUITE_P(Codecs, FrameReadingTest, ::testing::ValuesIn(pictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so the dot of the file name has to go.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace
