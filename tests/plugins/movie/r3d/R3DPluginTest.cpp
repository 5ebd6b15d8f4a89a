// The RED plug-in object: options, the SDK start, descriptions and open failures.
#include "R3DFixture.h"

#include <ZolTest/MessageOf.h>
#include <ZolFB/ColorSpace.h>
#include <ZolFB/Exception.h>

namespace {

// At 64 x 32 a quarter-resolution decode gives 16 x 8, and a half-resolution one is 32 wide, so
// the size a test reads back shows which decode mode was in force. The two ISO values belong to
// frames, the Camera and Lens values to the clip.
const char* const smallClip = "--width 64 --height 32 --frames 3 --fps 23.976 --meta Camera=Alpha Lens=50mm "
                              "--frame-meta ISO=800 ISO=1600";

TEST_F(R3DFixture, WithoutOptionsDescribesQuarterResolutionHalfFloatAces)
{
    // Loading with no arguments leaves the options unset, so the values checked below are the
    // defaults.
    load();
    EXPECT_EQ(io().about(), "RED SDK 8.4");
    ASSERT_EQ(io().movieTypes().size(), 1u);
    EXPECT_EQ(io().movieTypes()[0].extension, "r3d");
    EXPECT_EQ(io().movieTypes()[0].description, "RED Movie");
    EXPECT_EQ(io().movieTypes()[0].capabilities, 149u);
    EXPECT_EQ(io().movieWriter(), nullptr);

    const std::string path = clip("a.r3d", smallClip);
    ZolMovie::MovieInfo info;
    io().getMovieInfo(path, info);
    // The size is that of the decoded picture, not of the clip: 64 / 4 = 16 and 32 / 4 = 8.
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.height, 8);
    EXPECT_EQ(info.uncropWidth, 16);
    EXPECT_EQ(info.uncropHeight, 8);
    // Frames count from 1, so three frames run from 1 to 3.
    EXPECT_EQ(info.start, 1);
    EXPECT_EQ(info.end, 3);
    EXPECT_FLOAT_EQ(info.fps, 23.976f);
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_EQ(info.dataType, ZolFB::FrameBuffer::HALF);
    EXPECT_TRUE(info.video);
    EXPECT_FALSE(info.audio);
    EXPECT_TRUE(info.slowRandomAccess);
    EXPECT_EQ(info.proxy.transferFunction(), ZolFB::ColorSpace::Linear());
    EXPECT_EQ(info.proxy.primaryColorSpace(), ZolFB::ColorSpace::ACES());
    EXPECT_EQ(attributeText(info.proxy, "File"), path);
    EXPECT_EQ(attributeText(info.proxy, "RED/Camera"), "Alpha");
    EXPECT_EQ(attributeText(info.proxy, "RED/Lens"), "50mm");
    // Of the two per-frame ISO values, the description carries the first, 800.
    EXPECT_EQ(attributeText(info.proxy, "RED/frame/ISO"), "800");
    EXPECT_EQ(attributeText(info.proxy, "R3DSDK/Version"), "8.4");
    EXPECT_EQ(attributeText(info.proxy, "RED/Decode/VideoDecodeMode"), "DECODE_QUARTER_RES_GOOD");
    EXPECT_EQ(attributeText(info.proxy, "RED/Decode/VideoPixelType"), "PixelType_HalfFloat_RGB_ACES_Int");
    EXPECT_EQ(attributeText(info.proxy, "RED/Decode/ImageGammaCurve"), "ImageGammaLinear");
    EXPECT_EQ(attributeText(info.proxy, "RED/Decode/ImageColorSpace"), "ACES");
}

TEST_F(R3DFixture, OptionsBecomeTheReadersSettings)
{
    // Both options differ from the defaults, so a setting that failed to reach the reader would
    // show up in the size or the data type.
    load("--videoDecodeMode DECODE_FULL_RES_PREMIUM --videoPixelType PixelType_16Bit_RGB_Planar");
    EXPECT_EQ(io().getStringAttribute("VideoDecodeMode"), "DECODE_FULL_RES_PREMIUM");
    // The plug-in object gives an empty string for an option that was not set; the default is
    // filled in by the reader, not here.
    EXPECT_EQ(io().getStringAttribute("ImageGammaCurve"), "");
    auto reader = open(clip("a.r3d", smallClip));
    EXPECT_EQ(reader->info().width, 64);
    EXPECT_EQ(reader->info().height, 32);
    auto fb = frame(*reader, 1);
    // A planar type gives one plane for each colour, chained through nextPlane(), so the plane
    // after the head holds G alone.
    EXPECT_EQ(fb->numPlanes(), 3);
    EXPECT_EQ(fb->dataType(), ZolFB::FrameBuffer::USHORT);
    EXPECT_EQ(fb->width(), 64);
    EXPECT_EQ(fb->nextPlane()->channelName(0), "G");
    // The expected bytes are generated from the decoded size and pixel type, so these arguments
    // have to agree with the clip and with the options loaded above.
    EXPECT_EQ(decodedBytes(*fb), expectedPixels("--width 64 --height 32 --type PixelType_16Bit_RGB_Planar"));
}

TEST_F(R3DFixture, BadOptionsArePrintedAndLeaveEveryOptionEmpty)
{
    ZolTest::CapturedOutput out;
    // The first option is valid by itself. It is dropped all the same, because one unknown option
    // rejects the whole argument string.
    load("--videoPixelType PixelType_16Bit_RGB_Planar --exposure 2");
    // Two lines are printed: the parser's complaint, then the full argument string as it was
    // given.
    EXPECT_EQ(out.text(), "ERROR: MOVIER3D_ARGS: unrecognised option '--exposure'\n"
                          "ERROR: MOVIER3D_ARGS = \"--videoPixelType PixelType_16Bit_RGB_Planar --exposure 2\"\n");
    EXPECT_EQ(io().getStringAttribute("VideoPixelType"), "");
    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    // With the option empty the reader falls back to its default pixel type instead of the 16-bit
    // one asked for.
    EXPECT_EQ(reader->getStringAttribute("VideoPixelType"), "PixelType_HalfFloat_RGB_ACES_Int");
}

TEST_F(R3DFixture, WithoutAPluginPathTheSdkStaysUnstarted)
{
    const std::string empty;
    // The null pointer stands for no options, and the empty string replaces the plug-in path that
    // load() otherwise supplies.
    load(nullptr, &empty);
    EXPECT_EQ(io().movieReader(), nullptr);
    ZolMovie::MovieInfo info;
    // The 7 is a marker: without a started SDK, getMovieInfo returns without throwing and leaves
    // the caller's info as it was.
    info.width = 7;
    io().getMovieInfo(clip("a.r3d", smallClip), info);
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(calls(), "");
}

TEST_F(R3DFixture, AnSdkFolderWithoutTheDecoderLibraryIsReported)
{
    // The path names a file in the test's own temporary folder, which holds no decoder library.
    // The SDK is started with the folder part, dir.path(), as its directory.
    const std::string elsewhere = dir.file("mov_r3d.so");
    ZolTest::CapturedOutput out;
    load(nullptr, &elsewhere);
    EXPECT_EQ(out.text(), "R3DSDK: Fail to initialize sdk: error code=1\n");
    EXPECT_EQ(io().movieReader(), nullptr);
    // The failed start is the one call recorded; no FinalizeSdk follows it.
    EXPECT_EQ(calls(), "InitializeSdk directory=" + dir.path() + " status=1\n");
}

TEST_F(R3DFixture, TheSdkIsLoadedFromThePluginFolderAndFinalizedOnce)
{
    load();
    // The folder is the plug-in path up to, but without, its last slash, which is the form the
    // call log shows.
    const std::string folder = ZolTest::pluginPath("mov_r3d").substr(0, ZolTest::pluginPath("mov_r3d").rfind('/'));
    EXPECT_EQ(calls(), "InitializeSdk directory=" + folder + " status=0\n");
    load(); // the first object goes, and with it the SDK, before the second one starts it
    // The log keeps growing across loads, so the first InitializeSdk line is expected again at the
    // front.
    EXPECT_EQ(calls(), "InitializeSdk directory=" + folder + " status=0\nFinalizeSdk\nInitializeSdk directory=" +
                           folder + " status=0\n");
}

TEST_F(R3DFixture, ClipsThatDoNotLoadOrHaveNoFramesAreRefused)
{
    load();
    struct Case
    {
        // The name is both the file name and the label of a failing case; detail is the text
        // expected after the path in the message.
        const char* name;
        std::string options;
        const char* detail;
    };
    // The rows go from no file at all, through files cut short at 6 and at 40, to clips whose
    // header gives no width or no frames. The last row alone adds a reason to the message.
    const Case cases[] = {
        {"missing.r3d", "", ""},
        {"magic.r3d", "--width 8 --height 8 --truncate 6", ""},
        {"truncated.r3d", std::string(smallClip) + " --truncate 40", ""},
        {"zero-size.r3d", "--width 0 --height 8", ""},
        {"empty.r3d", "--width 8 --height 8 --frames 0", ": the clip has no frames"},
    };
    for (const Case& c : cases)
    {
        // Empty options mean that no clip is written, so the path points to a file that does not
        // exist.
        const std::string path = c.options.empty() ? dir.file(c.name) : clip(c.name, c.options);
        // Each case gets a new reader, so a refused open cannot affect the next one.
        std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
        EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { reader->open(path); }),
                  "RED: error loading " + path + c.detail)
            << c.name;
        ZolMovie::MovieInfo info;
        // The description path has to refuse the same files with the same exception type; the
        // message is checked for open() alone.
        EXPECT_THROW(io().getMovieInfo(path, info), ZolFB::IOException) << c.name;
    }
}

TEST_F(R3DFixture, ACloneOpensTheSameClipWithThePluginsSettings)
{
    load("--videoDecodeMode DECODE_HALF_RES_GOOD");
    auto reader = open(clip("a.r3d", smallClip));
    // This changes the open reader and not the plug-in's options. The clone must come out at 64 /
    // 2 = 32 pixels wide; 64 would mean that it had copied the reader's own setting.
    reader->setStringAttribute("VideoDecodeMode", "DECODE_FULL_RES_PREMIUM");
    std::unique_ptr<ZolMovie::Movie> copy(reader->clone());
    EXPECT_EQ(copy->info().width, 32);
    EXPECT_EQ(copy->getStringAttribute("VideoDecodeMode"), "DECODE_HALF_RES_GOOD");
    // A reader that was never opened has no clip to pass on, so its clone must stay unopened, with
    // width 0, and not fail.
    std::unique_ptr<ZolMovie::MovieReader> unopened(io().movieReader());
    std::unique_ptr<ZolMovie::Movie> blank(unopened->clone());
    EXPECT_EQ(blank->info().width, 0);
}

} // namespace
