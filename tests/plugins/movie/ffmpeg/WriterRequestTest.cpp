// What a write request asks of the writer: containers and encoders, frames,
// the H.264 size rule, chapters, timecode, options and metadata, stereo.
#include "WriterFixture.h"

#include <ZolExc/Exception.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/MeasuredRun.h>
#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using Request = ZolMovie::Movie::WriteRequest;

// Sets a few fields of a write request, writes a small synthetic movie and checks the file with
// ffprobe and ffmpeg, together with the text the writer printed. Several tests compare that text
// whole, so an extra warning fails them as much as a missing one. The sources are silent unless a
// test adds channels to the shape. Options travel as name and value pairs in request.parameters,
// some with a prefix such as vc: or of: before the name.
const char* const warningPrefix = "WARNING: MovieFFMpeg: ";

SyntheticMovie::Shape smallShape(int first = 1, int last = 6)
{
    SyntheticMovie::Shape shape;
    shape.width = 32;
    shape.height = 32;
    shape.first = first;
    shape.last = last;
    shape.audioChannels = 0;
    return shape;
}

// The mean of the blue samples of each picture of an rgb24 decode.
std::vector<double> meanBlue(const std::string& rgb, size_t frameBytes)
{
    std::vector<double> means;
    // A trailing piece shorter than a picture is not counted.
    for (size_t at = 0; at + frameBytes <= rgb.size(); at += frameBytes)
    {
        double sum = 0;
        // rgb24 stores R, G, B, so blue stands at 2, 5, 8 and so on.
        for (size_t i = 2; i < frameBytes; i += 3) sum += uint8_t(rgb[at + i]);
        means.push_back(sum / double(frameBytes / 3));
    }
    return means;
}

struct ChoiceCase
{
    const char* file;
    const char* videoCodec;
    const char* error;   // the exception's message; empty: the write succeeds
    const char* warning; // a line printed, or empty
};

// The first four rows have to fail, and the last falls back on MOV with a warning. OUT.MOV shows
// that the case of the extension matters.
const ChoiceCase choiceCases[] = {
    {"out.mov", "prores_ks", "Unsupported codec: prores_ks", ""},
    {"out.mov", "pcm_s16le", "Invalid video codec: pcm_s16le", ""},
    {"out.webm", "", "Unsupported format: webm", ""},
    {"OUT.MOV", "", "Unsupported format: MOV", ""},
    {"out.xyz", "", "", "Could not deduce output format from file extension using MOV"},
};

// The cases have no name generator, so this text tells them apart in the test output.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.file << " " << c.videoCodec; }

class WriterChoiceTest : public MovieWriterFixture, public ::testing::WithParamInterface<ChoiceCase>
{
};

} // namespace

TEST_P(WriterChoiceTest, ContainerFromTheNameAndEncoderByRequest)
{
    const ChoiceCase& c = GetParam();
    SyntheticMovie source(smallShape());
    Request request = keepRequest();
    request.videoCodec = c.videoCodec;
    const std::string path = file(c.file);
    std::string printed;
    const std::string message = ZolTest::messageOf<ZolExc::Exception>([&] { printed = write(source, path, request); });
    // A row with an error ends here: write() threw before returning, so there is no printed text
    // to compare and no file to probe.
    if (*c.error)
    {
        EXPECT_EQ(message, c.error);
        EXPECT_FALSE(fileExists(path));
        return;
    }
    EXPECT_EQ(message, ZolTest::noException);
    EXPECT_EQ(printed, std::string(warningPrefix) + c.warning + "\n");
    // ffprobe's one name for the whole MOV and MP4 family, so out.xyz holds a MOV in spite of its
    // extension.
    EXPECT_EQ(probe(path, "format=format_name", "v"), "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(videoFrameCount(path), 6);
}

INSTANTIATE_TEST_SUITE_P(Choices, WriterChoiceTest, ::testing::ValuesIn(choiceCases));

TEST_F(MovieWriterFixture, FrameListKeepsItsOrderAndWarnsOnceAboutFramesOutside)
{
    const SyntheticMovie::Shape shape = smallShape(1, 100);
    SyntheticMovie source(shape);
    Request request = keepRequest();
    request.useFrameList = true;
    // Frame 5 comes before 1, and 200 lies outside 1 to 100, so two pictures remain.
    request.frames = {5, 1, 200};
    // ffv1 is lossless, and bgra avoids a conversion to YUV, so the blue values can be compared
    // exactly.
    request.videoCodec = "ffv1";
    request.parameters.emplace_back("pix_fmt", "bgra");
    const std::string path = file("list.mkv");
    EXPECT_EQ(write(source, path, request),
              std::string(warningPrefix) + "Ignoring frames that are out of input range\n");

    const std::vector<double> blue = meanBlue(decodedPictures(path, "rgb24"), size_t(32 * 32 * 3));
    ASSERT_EQ(blue.size(), 2u);
    // Blue holds the frame number over the whole picture, so one sample stands for the mean.
    EXPECT_EQ(blue[0], SyntheticMovie::sample(0, 0, 2, 5));
    EXPECT_EQ(blue[1], SyntheticMovie::sample(0, 0, 2, 1));
}

TEST_F(MovieWriterFixture, H264SizeRuleMakesBothSidesEven)
{
    struct SizeCase
    {
        int width, height;
        const char* written;
    };
    // 1919x1081 goes up in width and down in height. 1918x1082 is even on both sides already and
    // still becomes 1920 wide, so evenness alone does not decide; 1918x1080 stays as it is.
    const SizeCase cases[] = {{1918, 1080, "1918\n1080"}, {1919, 1081, "1920\n1080"}, {1918, 1082, "1920\n1082"}};
    for (const SizeCase& c : cases)
    {
        SyntheticMovie::Shape shape = smallShape(1, 1);
        shape.width = c.width;
        shape.height = c.height;
        SyntheticMovie source(shape);
        Request request = keepRequest();
        request.videoCodec = "libx264";
        request.parameters = {{"libx264autoresize", ""}, {"vc:preset", "ultrafast"}};
        const std::string path = file("size" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".mp4");
        write(source, path, request);
        EXPECT_EQ(probe(path, "stream=width,height"), c.written) << c.width << "x" << c.height;
    }
}

TEST_F(MovieWriterFixture, ChapterBoundariesFallInTheMiddleOfFrames)
{
    SyntheticMovie source(smallShape(1, 100));
    ZolMovie::ChapterInfo middle, beyond;
    // The movie has frames 1 to 100: this chapter runs past the end and is cut at frame 100, while
    // the other begins after it and is dropped.
    middle.first = 90;
    middle.last = 120;
    middle.title = "Middle";
    beyond.first = 150;
    beyond.last = 160;
    beyond.title = "Beyond";
    source.description().chapters = {middle, beyond};
    const std::string path = file("chapters.mkv");
    write(source, path, keepRequest());

    // Frame 90 lies 89 frames after the start; half a frame more gives 89.5 / 24 = 3.729167. The
    // end, cut to frame 100, gives 99.5 / 24 = 4.145833. ffprobe prints bare values here, one a
    // line: start, end, title.
    std::string chapters;
    ZolTest::run("ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags=title "
                 "-of default=noprint_wrappers=1:nokey=1 " + path,
                 &chapters);
    // From 89.5 to 99.5 frame durations at 24 frames a second.
    EXPECT_EQ(chapters, "3.729167\n4.145833\nMiddle\n");

    // Counted in frames, chapters of a movie without pictures have no time to stand at.
    SyntheticMovie::Shape soundOnly = smallShape(1, 100);
    soundOnly.video = false;
    soundOnly.audioChannels = 2;
    SyntheticMovie sound(soundOnly);
    // The same chapter that the movie with pictures kept, so only the lack of pictures can drop
    // it.
    sound.description().chapters = {middle};
    const std::string soundPath = file("sound.mkv");
    write(sound, soundPath, keepRequest());
    chapters.clear();
    ZolTest::run("ffprobe -v error -show_entries chapter=start_time -of csv " + soundPath, &chapters);
    EXPECT_EQ(chapters, "");
}

TEST_F(MovieWriterFixture, TimecodeIsTextOrAFrameNumberAtTheMovieRate)
{
    // At 24 frames a second, 86400 frames are 3600 seconds, so both values name one hour.
    for (const char* value : {"86400", "01:00:00:00"})
    {
        SyntheticMovie source(smallShape());
        Request request = keepRequest();
        request.parameters = {{"timecode", value}, {"title", "A title"}};
        // The third character tells the text form from the number and gives each its own file,
        // without a colon in the name.
        const std::string path = file(std::string("tc") + (value[2] == ':' ? "text" : "frame") + ".mov");
        write(source, path, request);
        EXPECT_EQ(probe(path, "stream_tags=timecode", "v:0"), "01:00:00:00") << value;
        EXPECT_EQ(probe(path, "format_tags=title", "v:0"), "A title");
    }
}

TEST_F(MovieWriterFixture, EncoderOptionsAreTakenByTheEncoderThatKnowsThem)
{
    struct OptionCase
    {
        const char* codec;
        const char* name;
        const char* value;
        bool unmatched;
    };
    // The same preset fits libx264 but not mjpeg. The last row spells the muxer option with f:,
    // which is expected to match nothing; MuxerFlagsPutTheMovieBoxFirst uses of: for it.
    const OptionCase cases[] = {
        {"libx264", "vc:preset", "slow", false},
        {"mjpeg", "vc:preset", "slow", true},
        {"mjpeg", "vcc:b", "5000000", false},
        {"mjpeg", "f:movflags", "faststart", true},
    };
    for (const OptionCase& c : cases)
    {
        SyntheticMovie source(smallShape());
        Request request = keepRequest();
        request.videoCodec = c.codec;
        request.parameters = {{c.name, c.value}};
        // Each case writes to the same name, as only the printed text counts.
        const std::string printed = write(source, file("options.mov"), request);
        const std::string unmatched = std::string(warningPrefix) + "Could not match option: '" + c.name + "'\n";
        EXPECT_EQ(printed, c.unmatched ? unmatched : "") << c.codec << " " << c.name;
    }
}

TEST_F(MovieWriterFixture, MuxerFlagsPutTheMovieBoxFirst)
{
    SyntheticMovie source(smallShape());
    Request request = keepRequest();
    // faststart moves the index (moov) in front of the media data (mdat); without it the muxer
    // writes the index at the end. write_colr adds the colr box looked for below.
    request.parameters = {{"of:movflags", "faststart|write_colr"}};
    const std::string path = file("faststart.mov");
    EXPECT_EQ(write(source, path, request), "");
    // Read as raw bytes, because the order of the boxes is what counts. The file is complete by
    // now, as write() has already destroyed its writer.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(bytes.find("moov"), std::string::npos);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
    EXPECT_NE(bytes.find("colr"), std::string::npos);
}

TEST_F(MovieWriterFixture, StereoGivesTwoVideoStreams)
{
    SyntheticMovie source(smallShape());
    Request request = keepRequest();
    request.stereo = true;
    const std::string path = file("stereo.mov");
    write(source, path, request);
    EXPECT_EQ(probe(path, "stream=codec_name", "v"), "mjpeg\nmjpeg");
    // The second video stream against the first: both are filled from the one source and have to
    // decode to the same bytes.
    EXPECT_EQ(decodedPictures(path, "rgb24", 1), decodedPictures(path, "rgb24", 0));
}

TEST_F(MovieWriterFixture, HostConvertKeepsFrameCountAndRate)
{
    // Two seconds at 25 frames a second make the 50 frames expected below. The sound goes in at
    // 44100 Hz and has to come out at 48000 Hz in stereo, though the command gets nothing but the
    // two names.
    const std::string in = makeMovie("in.mov", "-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i "
                                               "sine=frequency=440:sample_rate=44100 -t 2 -c:v mjpeg -c:a pcm_s16le");
    const std::string out = file("out.mp4");
    const ZolTest::MeasuredRun run = ZolTest::runMeasured(ZolTest::hostConvertCommand(in, out));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(videoFrameCount(out), 50);
    EXPECT_EQ(probe(out, "stream=r_frame_rate"), "25/1");
    EXPECT_EQ(probe(out, "stream=sample_rate,channel_layout", "a"), "48000\nstereo");
    // Pictures and sound came through, not black frames and silence (the
    // test pattern's sharp colour edges lose most in a second generation).
    EXPECT_GT(psnr(decodedPictures(out, "rgb24"), decodedPictures(in, "rgb24")), 18.0);
    const std::vector<float> audio = decodedAudio(out);
    // Stops the test before max_element() could return an end iterator.
    ASSERT_FALSE(audio.empty());
    // ffmpeg's sine has an amplitude of 1/8, so 0.05 leaves room for the loss in encoding.
    EXPECT_GT(*std::max_element(audio.begin(), audio.end()), 0.05f);
}

// Opened apart from writing, the description tells the caller what write()
// will ask of the source: 8-bit RGBA where the encoder takes 8 bits.
TEST_F(MovieWriterFixture, OpenDescribesThePicturesWriteWillAskFor)
{
    struct DescriptionCase
    {
        const char* codec;
        const char* pixelFormat; // empty: the encoder's first
        ZolFB::FrameBuffer::DataType type;
    };
    const DescriptionCase cases[] = {
        {"mjpeg", "", ZolFB::FrameBuffer::UCHAR},
        {"libx264", "", ZolFB::FrameBuffer::UCHAR},
        {"libx264", "yuv422p10le", ZolFB::FrameBuffer::USHORT},
    };
    for (const DescriptionCase& c : cases)
    {
        SyntheticMovie::Shape shape = smallShape();
        // An odd width, which the size rule has to round up to 36.
        shape.width = 35;
        SyntheticMovie source(shape);
        // Differs from the orientation expected below, to show that the description is not just a
        // copy of the source's.
        source.description().orientation = ZolFB::FrameBuffer::NATURAL;
        Request request = keepRequest();
        request.videoCodec = c.codec;
        request.pixelAspect = 2.0f;
        request.parameters = {{"libx264autoresize", "1"}};
        if (*c.pixelFormat) request.parameters.emplace_back("pix_fmt", c.pixelFormat);
        auto w = writer();
        // Declared outside the block, so that the description outlives the capture of what open()
        // prints.
        ZolMovie::MovieInfo opened;
        {
            ZolTest::CapturedOutput quiet;
            opened = w->open(source.info(), file("described.mov"), request);
        }
        EXPECT_EQ(opened.dataType, c.type) << c.codec << " " << c.pixelFormat;
        EXPECT_EQ(opened.numChannels, 4);
        EXPECT_EQ(opened.orientation, ZolFB::FrameBuffer::TOPLEFT);
        EXPECT_EQ(opened.pixelAspect, 2.0f);
        EXPECT_EQ(opened.width, 36); // the size rule, whatever the encoder
    }
}

TEST_F(MovieWriterFixture, VerboseWritesReportProgress)
{
    // Three frames make two steps, hence 0, 50 and 100 percent. They last 0.125 seconds, or 6000
    // samples a channel, so a batch of 2048 fits in.
    SyntheticMovie::Shape shape = smallShape(1, 3);
    shape.audioChannels = 2;
    SyntheticMovie source(shape);
    Request request = keepRequest();
    request.verbose = true;
    const std::string printed = write(source, file("verbose.mov"), request);
    // Each line is looked for by itself; their order and any other output are left open.
    for (const char* line : {"INFO: MovieFFMpeg: No pix_fmt specified. Using: yuvj420p\n",
                             "INFO: MovieFFMpeg: Writing frame 1 (0% done)\n",
                             "INFO: MovieFFMpeg: Writing frame 2 (50% done)\n",
                             "INFO: MovieFFMpeg: Writing frame 3 (100% done)\n",
                             "INFO: MovieFFMpeg: Writing 2048 audio samples\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
}

// The source has pictures, but a WAV file takes only the sound, so there is no picture encoder to
// take pix_fmt. The exact comparison allows this one warning and no other.
TEST_F(MovieWriterFixture, PictureOptionsOfAnAudioFileStayUnmatched)
{
    SyntheticMovie::Shape shape = smallShape();
    shape.audioChannels = 2;
    SyntheticMovie source(shape);
    Request request = keepRequest();
    request.parameters = {{"pix_fmt", "yuv420p"}};
    EXPECT_EQ(write(source, file("sound.wav"), request), "WARNING: MovieFFMpeg: Could not match option: 'pix_fmt'\n");
}
