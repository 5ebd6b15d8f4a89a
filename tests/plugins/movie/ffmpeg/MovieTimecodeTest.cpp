// Timecodes count frames at the movie's frame rate, whatever clock the
// container's timestamps run on, and a movie that starts late (a start offset)
// has as many frames as it holds pictures, each of them readable.
#include "MovieFFMpegFixture.h"

#include <ZolMovie/MovieReader.h>
#include <fstream>
#include <iterator>

namespace {

const char* const source = "-f lavfi -i testsrc=size=32x24:rate=25:duration=2";

struct TimecodeCase
{
    const char* name;
    std::string encode;    // ffmpeg arguments after the input
    const char* rawFormat; // the layout the host receives, as an ffmpeg pixel format
    int start;
    const char* secondFrameTimecode; // nullptr: the movie has no timecode
};

const std::string mjpeg = "-c:v mjpeg -pix_fmt yuvj420p";
const std::string containerTag = " -metadata timecode=01:00:00:00";
const std::string streamTag = " -metadata:s:v:0 timecode=01:00:00:00";
const std::string offset = " -output_ts_offset 10";

const TimecodeCase timecodeCases[] = {
    // Matroska counts time in milliseconds.
    {"container.mkv", mjpeg + containerTag, "yuvj420p", 90000, "01:00:00:01"},
    {"stream.mkv", mjpeg + streamTag, "yuvj420p", 90000, "01:00:00:01"},
    {"container_offset.mkv", mjpeg + containerTag + offset, "yuvj420p", 90000, "01:00:00:01"},
    {"stream_offset.mkv", mjpeg + streamTag + offset, "yuvj420p", 90000, "01:00:00:01"},
    {"offset.mkv", mjpeg + offset, "yuvj420p", 250, nullptr},
    // A timecode track beside the pictures, and a clock that is the frame rate.
    {"tmcd.mp4", mjpeg + " -timecode 01:00:00:00", "yuvj420p", 90000, "01:00:00:01"},
    {"prores.mxf", "-c:v prores -pix_fmt yuv422p10le -timecode 01:00:00:00", "yuv422p16le", 90000, "01:00:00:01"},
};

void PrintTo(const TimecodeCase& c, std::ostream* out) { *out << c.name; }

class MovieTimecodeTest : public MovieFFMpegFixture, public ::testing::WithParamInterface<TimecodeCase>
{
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST_P(MovieTimecodeTest, FirstFrameRateAndEveryPicture)
{
    const TimecodeCase& c = GetParam();
    const std::string path = makeMovie(c.name, std::string(source) + " " + c.encode);
    const std::string raw = file(std::string(c.name) + ".raw");
    ASSERT_EQ(ZolTest::run("ffmpeg -nostdin -v error -y -i " + path +
                           " -vsync passthrough -sws_flags bicubic -f rawvideo -pix_fmt " + c.rawFormat + " " + raw),
              0);
    const std::string reference = readFile(raw);
    ASSERT_EQ(reference.size() % 50, 0u);
    const size_t frameSize = reference.size() / 50;

    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    reader->open(path);
    const ZolMovie::MovieInfo& movie = reader->info();
    EXPECT_EQ(movie.start, c.start);
    EXPECT_EQ(movie.end, c.start + 49);
    EXPECT_FLOAT_EQ(movie.fps, 25.0f);
    const bool timecode = c.secondFrameTimecode != nullptr;
    EXPECT_EQ(attributeText(movie.proxy, "Timecode/Start"), timecode ? "01:00:00:00 (90000)" : noAttribute);
    EXPECT_EQ(attributeText(movie.proxy, "Timecode/FrameRate"), timecode ? "25" : noAttribute);

    for (int i = 0; i < 50; ++i)
    {
        const std::unique_ptr<ZolFB::FrameBuffer> picture = pictureAt(*reader, movie.start + i);
        ASSERT_TRUE(picture) << "frame " << i;
        ASSERT_TRUE(planeBytes(picture.get()) == reference.substr(size_t(i) * frameSize, frameSize)) << "frame " << i;
        if (i == 1)
        {
            EXPECT_EQ(attributeText(*picture, "Timecode"), timecode ? c.secondFrameTimecode : noAttribute);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, MovieTimecodeTest, ::testing::ValuesIn(timecodeCases),
                         [](const ::testing::TestParamInfo<TimecodeCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });
