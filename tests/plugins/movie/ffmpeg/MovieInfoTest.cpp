// Movie descriptions of movies made with the ffmpeg tool, and the failures of
// opening: missing files, denied codecs, and references to the network.
#include "MovieFFMpegFixture.h"

#include <ZolTest/MessageOf.h>

#include <ZolAudio/Channels.h>
#include <ZolExc/Exception.h>
#include <ZolFB/ColorSpace.h>
#include <ZolMovie/MovieReader.h>
#include <fstream>

using ZolTest::messageOf;

namespace {

using ZolAudio::ChannelsVector;

// Two seconds at 24 frames a second make the 48 frames expected in the cases below. The size and
// rate here are repeated there as literals.
const char* const picture = "-f lavfi -i testsrc=size=320x240:rate=24:duration=2";
// The sine source gives one channel; -ac 2 spreads it over two. It is an output option, so it has
// to follow the inputs.
const char* const stereo = "-f lavfi -i sine=sample_rate=48000:duration=2 -ac 2";
const char* const tone = "-f lavfi -i sine=sample_rate=48000:duration=2";

// What to make and what the description must say. Only the attributes listed are compared, and a
// value of noAttribute demands that the attribute is absent.
struct MovieCase
{
    const char* name;
    std::string arguments;
    int start, end;
    float fps;
    int width, height;
    double audioRate;
    ChannelsVector channels;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// The order counts: the lists are compared element by element with the channels reported.
const ChannelsVector leftRight{ZolAudio::FrontLeft, ZolAudio::FrontRight};
const ChannelsVector fivePointOne{ZolAudio::FrontLeft,    ZolAudio::FrontRight, ZolAudio::FrontCenter,
                                  ZolAudio::LowFrequency, ZolAudio::SideLeft,   ZolAudio::SideRight};

// Each row varies one thing. A timecode of one hour moves the range to 86400 through 86447. 24-bit
// PCM is reported as 32 bits per sample. Two mono tracks are joined into a left and right pair,
// while a single mono track is the centre. Sound without pictures still gets a frame range at 24
// frames a second, 10 * 24 = 240, and a picture size of 800 x 120.
const MovieCase movieCases[] = {
    {"mjpeg_pcm.mov",
     std::string(picture) + " " + stereo + " -c:v mjpeg -c:a pcm_s16le",
     1,
     48,
     24.0f,
     320,
     240,
     48000,
     leftRight,
     {{"VideoCodec", "MJPEG (Motion JPEG)"},
      {"Duration", "48 frames, 2 sec"},
      {"FPS", "24"},
      {"AudioSamplingRate", "48 kHz"},
      {"AudioBitsPerSample", "16"},
      {"Audio", "Yes"},
      {"View", "track 1"}}},
    {"mpeg4_aac_timecode.mov",
     std::string(picture) + " " + stereo + " -c:v mpeg4 -c:a aac -timecode 01:00:00:00 -metadata title=Greeting",
     86400,
     86447,
     24.0f,
     320,
     240,
     48000,
     leftRight,
     {{"Timecode/Start", "01:00:00:00 (86400)"},
      {"Timecode/FrameRate", "24"},
      {"Movie/Title", "Greeting"},
      {"AudioCodec", "AAC (Advanced Audio Coding)"},
      {"VideoCodec", "MPEG-4 part 2"}}},
    {"h264_aac.mp4",
     std::string(picture) + " " + stereo + " -c:v libx264 -pix_fmt yuv420p -c:a aac",
     1,
     48,
     24.0f,
     320,
     240,
     48000,
     leftRight,
     {{"Note", "Movie Has Slow Random Access"}, {"Rotation", noAttribute}}},
    {"prores_pcm.mov",
     std::string(picture) + " " + stereo + " -c:v prores -c:a pcm_s24le",
     1,
     48,
     24.0f,
     320,
     240,
     48000,
     leftRight,
     {{"VideoCodec", "Apple ProRes (iCodec Pro)"}, {"AudioBitsPerSample", "32"}}},
    {"surround.mkv",
     std::string(picture) + " -f lavfi -i sine=sample_rate=44100:duration=2 -ac 6 -c:v mjpeg -c:a pcm_s16le",
     1,
     48,
     24.0f,
     320,
     240,
     44100,
     fivePointOne,
     {{"AudioSamplingRate", "44.1 kHz"},
      {"AudioChannels", "6 total (1 tracks)\nLeft\nRight\nCenter\nLFE\nSide Left\nSide Right"}}},
    {"mono_pair.mkv",
     std::string(picture) + " " + tone + " " + tone + " -map 0 -map 1 -map 2 -c:v mjpeg -c:a pcm_s16le",
     1,
     48,
     24.0f,
     320,
     240,
     48000,
     leftRight,
     {{"AudioChannels", "2 total (2 tracks)\nLeft\nRight"}}},
    {"sound.wav",
     "-f lavfi -i sine=sample_rate=48000:duration=10",
     1,
     240,
     24.0f,
     800,
     120,
     48000,
     ChannelsVector{ZolAudio::FrontCenter},
     {{"Audio", "Yes"}, {"Duration", "240 frames, 10 sec"}}},
};

// Lets GoogleTest name the case in its messages instead of dumping the struct's bytes.
void PrintTo(const MovieCase& c, std::ostream* out) { *out << c.name; }

class MovieDescription : public MovieFFMpegFixture, public ::testing::WithParamInterface<MovieCase>
{
};

} // namespace

TEST_P(MovieDescription, MatchesTheMovieMade)
{
    // The name serves as the file name too, so its extension decides the container.
    const MovieCase& c = GetParam();
    const ZolMovie::MovieInfo movie = info(makeMovie(c.name, c.arguments));
    EXPECT_EQ(movie.start, c.start);
    EXPECT_EQ(movie.end, c.end);
    EXPECT_EQ(movie.inc, 1);
    EXPECT_FLOAT_EQ(movie.fps, c.fps);
    EXPECT_EQ(movie.width, c.width);
    EXPECT_EQ(movie.height, c.height);
    EXPECT_TRUE(movie.audio);
    EXPECT_EQ(movie.audioSampleRate, c.audioRate);
    EXPECT_EQ(movie.audioChannels, c.channels);
    // Attributes are read from the proxy picture of the description; the name is added to a
    // failure because the loop hides which one was compared.
    for (const auto& [name, value] : c.attributes) EXPECT_EQ(attributeText(movie.proxy, name), value) << name;
    EXPECT_EQ(attributeText(movie.proxy, "File"), file(c.name));
}

INSTANTIATE_TEST_SUITE_P(Movies, MovieDescription, ::testing::ValuesIn(movieCases), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest allows only letters, digits and underscores in a test name; the cast is needed
    // because isalnum is undefined for negative char values.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST_F(MovieFFMpegFixture, VideoDescriptionNamesChannelsAndViews)
{
    const ZolMovie::MovieInfo movie = info(makeMovie("v.mov", std::string(picture) + " -c:v mjpeg"));
    EXPECT_TRUE(movie.video);
    EXPECT_FALSE(movie.audio);
    EXPECT_EQ(movie.numChannels, 3);
    ASSERT_EQ(movie.channelInfos.size(), 3u);
    EXPECT_EQ(movie.channelInfos[0].name, "Y");
    EXPECT_EQ(movie.channelInfos[2].name, "V");
    EXPECT_EQ(movie.dataType, ZolFB::FrameBuffer::UCHAR);
    EXPECT_EQ(movie.viewNames, std::vector<std::string>{"track 1"});
    EXPECT_EQ(attributeText(movie.proxy, "Audio"), "No");
    EXPECT_EQ(attributeText(movie.proxy, "VideoPixelFormat"), "yuvj444p");
    // Motion JPEG without colour codes: the codec's rules.
    EXPECT_EQ(attributeText(movie.proxy, "Codec/Primaries"), noAttribute);
    // The "j" in yuvj444p marks full-range samples, and the description has to agree although no
    // colour codes were given.
    EXPECT_EQ(movie.proxy.range(), ZolFB::ColorSpace::FullRange());

    // A format whose name has fewer letters than it has components.
    const ZolMovie::MovieInfo nv12 = info(makeMovie("nv12.avi", std::string(picture) + " -c:v rawvideo -pix_fmt nv12"));
    // Makes sure that ffmpeg kept the format, since with another one the channel check below would
    // prove nothing.
    ASSERT_EQ(attributeText(nv12.proxy, "VideoPixelFormat"), "nv12");
    ASSERT_EQ(nv12.channelInfos.size(), 3u);
    // U and V share one plane in nv12 but are still named as two channels, in the same order as
    // for planar formats.
    EXPECT_EQ(nv12.channelInfos[0].name + nv12.channelInfos[1].name + nv12.channelInfos[2].name, "YUV");
}

TEST_F(MovieFFMpegFixture, DisplayMatrixTurnsTheDescription)
{
    // The track header's matrix set to a quarter turn, as a muxer writes it for "rotate" 90.
    const std::string path = editBox(makeMovie("upright.mp4", std::string(picture) + " -c:v libx264 -pix_fmt yuv420p"),
                                     file("turned.mp4"), "tkhd", [](std::string& bytes, size_t box) {
                                         // Skips the 8 bytes of size and type, then the 40 bytes
                                         // that come before the matrix in a version 0 track
                                         // header: version and flags, times, track number,
                                         // duration, layer, volume and reserved fields.
                                         const size_t matrix = box + 8 + 40;
                                         // Row by row in fixed point: 0x10000 is 1.0 and
                                         // 0xFFFF0000 is -1.0 in 16.16, while the last entry has
                                         // 30 fraction bits, so its 1.0 is 0x40000000.
                                         const uint32_t turn[9] = {0, 0x10000, 0, 0xFFFF0000u, 0, 0, 0, 0, 0x40000000};
                                         for (int i = 0; i < 9; ++i)
                                             putBigEndian(bytes, matrix + size_t(4 * i), turn[i], 4);
                                     });
    // ffprobe must report a rotation too, which shows that the edit hit the matrix before our own
    // reading of it is judged.
    ASSERT_NE(probe(path, "stream_side_data=rotation"), "");
    const ZolMovie::MovieInfo movie = info(path);
    // The turn is given as 270 degrees, and the described size is that of the turned picture: 320
    // x 240 becomes 240 x 320.
    EXPECT_EQ(attributeText(movie.proxy, "Rotation"), "270");
    EXPECT_EQ(movie.width, 240);
    EXPECT_EQ(movie.height, 320);
    EXPECT_EQ(movie.orientation, ZolFB::FrameBuffer::BOTTOMRIGHT);
}

TEST_F(MovieFFMpegFixture, AudioOnlyMoviesTakeTheDefaultFrameRate)
{
    const std::string path = makeMovie("tone.wav", "-f lavfi -i sine=sample_rate=48000:duration=10");
    // Has to be set before info, as the frame range is worked out while the movie is described.
    io().setDoubleAttribute("defaultFPS", 29.97);
    const ZolMovie::MovieInfo movie = info(path);
    // 10 seconds at 29.97 make 299.7 frames, cut to 299. The range is counted with the full rate,
    // although the rate reported is 29.
    EXPECT_EQ(movie.end - movie.start + 1, 299);
    EXPECT_FLOAT_EQ(movie.fps, 29.0f);
    EXPECT_FALSE(movie.video);
}

TEST_F(MovieFFMpegFixture, ChaptersBecomeFrameRanges)
{
    {
        // The inner block closes the file, so the chapters are on disk before ffmpeg reads them.
        std::ofstream chapters(file("chapters.txt"));
        chapters << ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=10000\ntitle=Opening\n"
                    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=10000\nEND=20000\n";
    }
    // Matroska leaves the second chapter untitled; MP4 gives it an empty title.
    for (const char* name : {"chapters.mkv", "chapters.mp4"})
    {
        SCOPED_TRACE(name);
        const ZolMovie::MovieInfo movie = info(makeMovie(
            name, "-f lavfi -i testsrc=size=64x48:rate=24:duration=20 -i chapters.txt -map 0 -map_chapters 1 "
                  "-c:v mjpeg"));
        // An ASSERT, because the lines below index both chapters.
        ASSERT_EQ(movie.chapters.size(), 2u);
        EXPECT_EQ(movie.chapters[0].first, 1);
        EXPECT_EQ(movie.chapters[0].last, 240);
        EXPECT_EQ(movie.chapters[0].title, "Opening");
        // The second chapter starts at 10000 / 1000 = 10 seconds, and 10 * 24 + 1 = 241 as frames
        // count from 1. The first one ends on the frame before.
        EXPECT_EQ(movie.chapters[1].first, 241);
        EXPECT_EQ(movie.chapters[1].last, 481);
        // A missing title and an empty one both fall back to "Chapter" and the index, which counts
        // from 0.
        EXPECT_EQ(movie.chapters[1].title, "Chapter1");
        EXPECT_EQ(attributeText(movie.proxy, "Chapter0/Title"), "Opening");
    }
}

TEST_F(MovieFFMpegFixture, AudioLanguageFollowsTheOption)
{
    // The two audio streams differ in channel count as well as in language, so the channels
    // reported tell which stream was chosen: two for English, six for French.
    const std::string path =
        makeMovie("languages.mkv", std::string(picture) + " " + tone + " " + tone +
                                       " -map 0 -map 1 -map 2 -c:v mjpeg -c:a pcm_s16le -ac:a:0 2 -ac:a:1 6"
                                       " -metadata:s:a:0 language=eng -metadata:s:a:1 language=fra");
    const ZolMovie::MovieInfo english = info(path);
    EXPECT_EQ(english.audioChannels, leftRight);
    EXPECT_EQ(attributeText(english.proxy, "AudioLanguage"), "eng");

    // Set on the same plug-in object after it has already described the movie, so the option must
    // be looked up for each description, not once.
    io().setStringAttribute("language", "fra");
    const ZolMovie::MovieInfo french = info(path);
    EXPECT_EQ(french.audioChannels, fivePointOne);
    EXPECT_EQ(french.languages, std::vector<std::string>{"fra"});

    // Nobody speaks German here: the last audio stream's language is taken.
    io().setStringAttribute("language", "deu");
    EXPECT_EQ(attributeText(info(path).proxy, "AudioLanguage"), "fra");
}

TEST_F(MovieFFMpegFixture, ProResFallsBackToSoftwareWithOneWarning)
{
    const std::string path = makeMovie("p.mov", std::string(picture) + " -c:v prores");
    const std::string warning = "WARNING: Hardware decoder is not available or failed to intialize.\n";
    // Counts each place where the whole warning occurs, so a repeated warning is noticed and other
    // output does not matter.
    const auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = text.find(warning); at != std::string::npos; at = text.find(warning, at + 1)) ++n;
        return n;
    };
    // Printed by the first ProRes decoder of the process, which may have come earlier.
    ZolTest::CapturedOutput output;
    EXPECT_EQ(info(path).width, 320);
    info(path);
    // At most one, not exactly one: an earlier test in the same process may have used up the
    // warning.
    EXPECT_LE(count(output.text()), 1u);
    // By now a ProRes decoder has surely been opened in this process, so from here on the count
    // must be zero.
    ZolTest::CapturedOutput output2;
    info(path);
    EXPECT_EQ(count(output2.text()), 0u);
}

TEST_F(MovieFFMpegFixture, DeniedCodecLeavesNoMediaTrack)
{
    // x265 prints its own log lines unless told not to, and makeMovie's -v error does not govern
    // them.
    const std::string path = makeMovie("h.mp4", std::string(picture) + " -c:v libx265 -x265-params log-level=none");
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    // The refused video is the only stream, so nothing is left to open and the whole movie fails.
    // The message on standard error gives the actual cause.
    EXPECT_EQ(messageOf<ZolExc::Exception>([&] { info(path); }), "Unable to find a media track.");
    EXPECT_NE(errors.text().find("ERROR: MovieFFMpeg: Unallowed codec 'hevc' in " + path),
              std::string::npos);
}

TEST_F(MovieFFMpegFixture, MonoTracksOfDifferentRatesAreRefused)
{
    // Mono tracks are joined into one set of channels, as in the mono_pair case, which needs a
    // common rate; here one has 48000 and the other 44100.
    const std::string path =
        makeMovie("rates.mkv", std::string(tone) + " -f lavfi -i sine=sample_rate=44100:duration=2 -map 0 -map 1 "
                                                   "-c:a pcm_s16le");
    EXPECT_EQ(messageOf<ZolExc::Exception>([&] { info(path); }), "Audio sample rate must match for each track!");
}

TEST_F(MovieFFMpegFixture, MissingFileIsNotLocated)
{
    // Only the path is built and no file is made. The message has to repeat it exactly as given.
    const std::string path = file("absent.mov");
    EXPECT_EQ(messageOf<ZolExc::Exception>([&] { info(path); }), "Could not locate '" + path + "' on disk.");
}

TEST_F(MovieFFMpegFixture, PlaylistCannotReachTheNetwork)
{
    // Port 9 on loopback, never reached: the protocol is refused before any connection.
    for (const char* target : {"http://127.0.0.1:9/segment.ts", "https://127.0.0.1:9/segment.ts"})
    {
        {
            // The block closes the playlist before it is read.
            std::ofstream playlist(file("list.m3u8"));
            // The playlist is a local file and may be opened; only its segment points elsewhere.
            // The protocol limit must therefore also hold for what a file refers to, not just for
            // the path given.
            playlist << "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" << target << "\n#EXT-X-ENDLIST\n";
        }
        ZolTest::CapturedOutput output;
        // Any exception will do here, as its wording is not the point. The printed text checked
        // below shows that the protocol was the reason, not a failed connection.
        EXPECT_NE(messageOf<ZolExc::Exception>([&] { info(file("list.m3u8")); }), ZolTest::noException);
        const std::string printed = output.text();
        EXPECT_NE(printed.find("not on whitelist 'file'"), std::string::npos) << printed;
    }
}

TEST_F(MovieFFMpegFixture, FileURLsAreReadThroughTheirOwnProtocol)
{
    const std::string path = makeMovie("url.mov", std::string(picture) + " -c:v mjpeg");
    const ZolMovie::MovieInfo movie = info("file://" + path);
    EXPECT_EQ(movie.end, 48);
    EXPECT_TRUE(movie.slowRandomAccess); // every URL counts as slow to reach at random
    // The description keeps the address as it was given, with its prefix, and does not turn it
    // into a plain path.
    EXPECT_EQ(attributeText(movie.proxy, "File"), "file://" + path);
}

TEST_F(MovieFFMpegFixture, CloneDescribesTheSameMovie)
{
    const std::string path = makeMovie("c.mov", std::string(picture) + " " + stereo + " -c:v mjpeg -c:a pcm_s16le");
    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    reader->open(path);
    // clone hands over a new object that the caller must delete, and it is checked for null before
    // use.
    std::unique_ptr<ZolMovie::Movie> clone(reader->clone());
    ASSERT_TRUE(clone);
    // The clone is never opened by the test, so its description must come from the clone call
    // itself.
    EXPECT_EQ(clone->info().end, reader->info().end);
    EXPECT_EQ(clone->info().width, 320);
    EXPECT_EQ(attributeText(clone->info().proxy, "VideoCodec"), "MJPEG (Motion JPEG)");
    EXPECT_TRUE(clone->hasAudio() == reader->hasAudio());
}
