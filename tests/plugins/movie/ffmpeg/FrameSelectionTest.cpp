// Which video tracks answer a frame request, the identifiers they carry, and
// pictures turned a quarter turn.
#include "MovieFFMpegFixture.h"

#include <ZolMovie/MovieReader.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <fstream>
#include <iterator>

namespace {

using FB = ZolFB::FrameBuffer;
using Request = ZolMovie::Movie::ReadRequest;

class FrameSelectionTest : public MovieFFMpegFixture
{
  protected:
    std::unique_ptr<ZolMovie::MovieReader> open(const std::string& path)
    {
        std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
        reader->open(path);
        return reader;
    }
};

// The defaults, no views and no stereo, ask for the first video track alone.
Request request(int frame, std::vector<std::string> views = {}, bool stereo = false)
{
    Request r;
    r.frame = frame;
    r.views = std::move(views);
    r.stereo = stereo;
    return r;
}

TEST_F(FrameSelectionTest, TracksAnswerByPositionStereoFlagAndName)
{
    // The two inputs are different test patterns in one file, mapped so that testsrc is track 1
    // (identifier /0) and testsrc2 is track 2 (identifier /1).
    const std::string path = makeMovie("two.mkv", "-f lavfi -i testsrc=size=32x24:rate=24:duration=1 "
                                                  "-f lavfi -i testsrc2=size=32x24:rate=24:duration=1 "
                                                  "-map 0 -map 1 -c:v ffv1");
    auto reader = open(path);
    ASSERT_EQ(reader->info().start, 1);
    ASSERT_EQ(reader->info().end, 24);
    const std::string at5 = "5:" + path + "/", first = "1:" + path + "/", last = "24:" + path + "/";
    // Each request is paired with the identifiers it must give. Named views answer in track order,
    // not in the order asked, so "track 2", "track 1" gives /0 and then /1. An unknown name gives
    // nothing, not the default track. Frames outside 1 to 24 are clamped, and the identifier
    // carries the clamped frame: -7 answers as 1 and 99 as 24.
    const struct
    {
        Request request;
        std::vector<std::string> ids;
    } cases[] = {
        {request(5), {at5 + "0"}},
        {request(5, {}, true), {at5 + "0", at5 + "1"}},
        {request(5, {"track 2"}), {at5 + "1"}},
        {request(5, {"track 2", "track 1"}), {at5 + "0", at5 + "1"}},
        {request(5, {"track 3"}), {}},
        {request(-7), {first + "0"}},
        {request(99), {last + "0"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> ids;
        reader->identifiersAtFrame(c.request, ids);
        EXPECT_EQ(ids, c.ids);
        ZolMovie::Movie::FrameBufferVector given;
        reader->imagesAtFrame(c.request, given);
        // The reader hands over raw pointers. They get an owner before the assertions, since a
        // failing ASSERT returns from the test at once.
        const ZolTest::OwnedFrameBuffers pictures = ZolTest::own(given);
        // Has to be an ASSERT: the loop below indexes both lists by the number of pictures.
        ASSERT_EQ(pictures.size(), c.ids.size());
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            EXPECT_EQ(pictures[i]->identifier(), c.ids[i]);
            EXPECT_EQ(pictures[i]->orientation(), FB::TOPLEFT);
        }
    }
}

TEST_F(FrameSelectionTest, AQuarterTurnSwapsThePlanesOfTheDecodedPicture)
{
    const std::string plain =
        makeMovie("plain.mp4", "-f lavfi -i testsrc2=size=40x24:rate=24:duration=1 -c:v libx264 -pix_fmt yuv420p");
    // The streams are copied, not encoded again, so the turned movie holds the same coded pictures
    // and a decode of the plain one can serve as its reference.
    const std::string turned = makeMovie("turned.mp4", "-i " + plain + " -c copy -metadata:s:v rotate=90");
    const std::string raw = file("plain.raw");
    // Without -pix_fmt the raw file keeps yuv420p: a 40 x 24 luma plane followed by two 20 x 12
    // chroma planes.
    ASSERT_EQ(ZolTest::run("ffmpeg -nostdin -v error -y -i " + plain + " -frames:v 1 -f rawvideo " + raw), 0);
    std::ifstream in(raw, std::ios::binary);
    const std::string reference((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    auto reader = open(turned);
    EXPECT_EQ(reader->info().width, 24);
    EXPECT_EQ(reader->info().height, 40);
    ZolMovie::Movie::FrameBufferVector pictures;
    reader->imagesAtFrame(request(1), pictures);
    ASSERT_EQ(pictures.size(), 1u);
    std::unique_ptr<FB> picture(pictures.front());
    // Width and height of each plane after the turn; the chroma planes are turned too and stay
    // half the luma size.
    const int sizes[3][2] = {{24, 40}, {12, 20}, {12, 20}};
    size_t planeStart = 0;
    int k = 0;
    for (const FB* plane = picture.get(); plane; plane = plane->nextPlane(), ++k)
    {
        // Guards the lookup in sizes, which has three entries, should the picture have more
        // planes.
        ASSERT_LT(k, 3);
        ASSERT_EQ(plane->width(), sizes[k][0]);
        ASSERT_EQ(plane->height(), sizes[k][1]);
        // The turn swapped the sides, so the height before it is the width now. The reference is
        // indexed with these earlier sizes.
        const int h = plane->width(), w = plane->height(); // the decoded plane's size
        // A decoded sample at row r, column c belongs on scanline c at position h - 1 - r, a
        // clockwise turn of the stored rows. For luma, with h = 24, the first sample (0, 0) lands
        // on scanline 0 at 23, and the first sample of the last row (23, 0) on scanline 0 at 0.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                ASSERT_EQ(plane->scanline<unsigned char>(c)[h - 1 - r],
                          static_cast<unsigned char>(reference[planeStart + size_t(r * w + c)]))
                    << "plane " << k << " row " << r << " column " << c;
        // Moves to the next plane of the reference: 0, then 40 * 24 = 960, then 960 + 20 * 12 =
        // 1200.
        planeStart += size_t(w * h);
    }
    // The loop alone would also pass with too few planes, so the count is checked at the end.
    EXPECT_EQ(k, 3);
}

TEST_F(FrameSelectionTest, PicturesCarryTheirFrameTypeAndTimecode)
{
    const std::string path = makeMovie("timecode.mov", "-f lavfi -i testsrc=size=32x24:rate=24:duration=1 "
                                                       "-c:v mjpeg -timecode 01:00:00:00");
    auto reader = open(path);
    // The timecode sets the first frame number: one hour at 24 frames a second is 3600 * 24 =
    // 86400.
    ASSERT_EQ(reader->info().start, 86400);
    // Frames are asked for by timecode number, so 86402 is the third picture, two frames after
    // 01:00:00:00.
    for (const auto& [frame, timecode] : {std::pair<int, const char*>{86402, "01:00:00:02"}, {86410, "01:00:00:10"}})
    {
        ZolMovie::Movie::FrameBufferVector pictures;
        reader->imagesAtFrame(request(frame), pictures);
        ASSERT_EQ(pictures.size(), 1u);
        std::unique_ptr<FB> picture(pictures.front());
        EXPECT_EQ(attributeText(*picture, "Timecode"), timecode);
        EXPECT_EQ(attributeText(*picture, "FrameType"), "I Frame");
        EXPECT_EQ(picture->identifier(), std::to_string(frame) + ":" + path + "/0");
    }
}

TEST_F(FrameSelectionTest, AMovieWithoutPicturesAnswersNothing)
{
    const std::string path = makeMovie("sound.wav", "-f lavfi -i sine=sample_rate=48000:duration=1");
    auto reader = open(path);
    // The entry put in beforehand shows that the call leaves the caller's list as it was: it
    // neither clears it nor adds an identifier. A request to a movie with sound alone is no error
    // either.
    std::vector<std::string> ids{"kept"};
    reader->identifiersAtFrame(request(1), ids);
    EXPECT_EQ(ids, std::vector<std::string>{"kept"});
    ZolMovie::Movie::FrameBufferVector pictures;
    reader->imagesAtFrame(request(1), pictures);
    EXPECT_TRUE(pictures.empty());
}

} // namespace
