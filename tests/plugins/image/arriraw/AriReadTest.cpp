// Frames decoded through the SDK stand-in: planes, colour description, sizes,
// the version guard and failures.
#include "AriFixture.h"

#include <ZolTest/MessageOf.h>
#include <ZolFB/ColorSpace.h>

#include <Imath/half.h>

#include <thread>

namespace {

using ZolFB::ColorSpace;
using ZolFB::FrameBuffer;

// Every sample of the three planes against the stand-in's formula.
template <typename T, typename Encode> void expectSamples(const FrameBuffer& fb, Encode encode)
{
    // The planes form a chain that starts at the frame buffer itself, in the order of the
    // formula's channels. The frame number is left at 0, so the frames checked here must carry
    // that number.
    const FrameBuffer* plane = &fb;
    for (int c = 0; c < 3; ++c, plane = plane->nextPlane())
    {
        // An ASSERT leaves this helper but not the test that called it, so the checks after the
        // call still run.
        ASSERT_NE(plane, nullptr);
        // The sample check is an ASSERT so that a wrong plane stops at its first bad sample; the
        // 3414 x 6 frame alone has 61452 of them.
        for (int y = 0; y < plane->height(); ++y)
            for (int x = 0; x < plane->width(); ++x)
                ASSERT_EQ(plane->scanline<T>(y)[x], encode(standInLevel(x, y, c))) << x << "," << y << "," << c;
    }
}

TEST_F(AriFixture, DefaultsGive16BitLogCWideGamutPlanes)
{
    load();
    // The active image is smaller than the full one, which shows that a decoded frame takes the
    // active size.
    const auto fb = read(frame("a.ari", "--active 3414 6 --full 3424 8 --set 196:f:1.5"));
    EXPECT_EQ(fb->numPlanes(), 3);
    EXPECT_EQ(fb->channelName(0), "R");
    EXPECT_EQ(fb->nextPlane()->nextPlane()->channelName(0), "B");
    EXPECT_EQ(fb->dataType(), FrameBuffer::USHORT);
    EXPECT_EQ(fb->width(), 3414);
    EXPECT_EQ(fb->height(), 6);
    EXPECT_EQ(fb->orientation(), FrameBuffer::TOPLEFT);
    // Multiplying by 257 spreads 8 bits over 16: 255 becomes 65535 and 75 becomes 19275.
    expectSamples<uint16_t>(*fb, [](unsigned level) { return uint16_t(level * 257); });
    EXPECT_EQ(fb->transferFunction(), ColorSpace::ArriLogC());
    EXPECT_EQ(fb->primaryColorSpace(), ColorSpace::ArriWideGamut());
    const auto& toXYZ = fb->attributeValue<ZolMath::Mat44<float>>(ColorSpace::RGBtoXYZMatrix());
    EXPECT_FLOAT_EQ(toXYZ[1][2], -0.1157822f);
    EXPECT_FLOAT_EQ(toXYZ[3][3], 1.0f);
    ZolFB::LogCCurveParams curve;
    // The curve depends on the exposure index. With iso unset the frame's own 800 applies, the
    // value that the ISO attribute and the log show too.
    ZolFB::getLogCCurveParams(curve, nullptr, 800.0f);
    EXPECT_EQ(fb->attributeValue<float>(ColorSpace::LogCEncodingGain()), curve.encodingGain);
    EXPECT_EQ(fb->attributeValue<float>(ColorSpace::LogCBlackSignal()), curve.blackSignal);
    // Without an anamorphFactor the header's squeeze becomes the pixel aspect, and the decoder is
    // told anamorph=1.
    EXPECT_FLOAT_EQ(fb->pixelAspectRatio(), 1.5f);
    EXPECT_EQ(attributeText(*fb, "ARRI-Decoder/ColorSpace"), "LogC Wide Gamut");
    EXPECT_EQ(attributeText(*fb, "ARRI-Decoder/DebayerMode"), "ADA-5 SW");
    EXPECT_EQ(attributeText(*fb, "ARRI-Decoder/DownscaleMode"), "NATIVE_3414PX");
    EXPECT_EQ(attributeText(*fb, "ARRI-Decoder/ISO"), "800");
    EXPECT_NE(calls().find("setup debayer=5 colorSpace=5 downscale=0 anamorph=1 sharpness=100 proxy=0 proxyFactor=1 "
                           "iso=800\ndecode ushort 3414 x 6"),
              std::string::npos)
        << calls();
}

TEST_F(AriFixture, AcesGivesHalfFloatLinearAp0)
{
    load("--colorspace ACES");
    const auto fb = read(frame("a.ari"));
    EXPECT_EQ(fb->dataType(), FrameBuffer::HALF);
    // The levels run from 0.0 to 1.0, with 255 giving exactly 1.0. They are divided as double and
    // narrowed in the same steps as the expected samples need, since the comparison is exact.
    expectSamples<half>(*fb, [](unsigned level) { return half(float(double(level) / 255.0)); });
    EXPECT_EQ(fb->transferFunction(), ColorSpace::Linear());
    EXPECT_EQ(fb->primaryColorSpace(), ColorSpace::ACES());
    // The blue primary of AP0 really has a negative y.
    EXPECT_FLOAT_EQ(fb->attributeValue<ZolMath::Vec2<float>>(ColorSpace::BluePrimary()).y, -0.077f);
    // The description has to announce the half type as well, because a caller relies on it before
    // reading.
    const ZolFB::FBInfo info = plugin().info(frame("b.ari"));
    EXPECT_EQ(info.dataType, FrameBuffer::HALF);
}

TEST_F(AriFixture, ColourSpacesDescribeTheirTransferAndPrimaries)
{
    struct Case
    {
        const char* args;
        const std::string& transfer;
        std::string primaries;
    };
    // The colorimetric mode changes the primaries of Film but not its transfer function. Spaces
    // without a known description still give a text: "Unknown" for the primaries, and
    // ColorSpace::None() for the transfer where that is missing too.
    const Case cases[] = {
        {"--colorspace Film", ColorSpace::ArriLogCFilm(), ColorSpace::ArriWideGamut()},
        {"--colorspace Film --enableColorimetricMode 1", ColorSpace::ArriLogCFilm(), ColorSpace::ArriSceneReferred()},
        {"--colorspace P3", ColorSpace::Rec709(), ColorSpace::P3()},
        {"--colorspace LogC_Monochrome", ColorSpace::ArriLogC(), "Unknown"},
        {"--colorspace Video_DCI_D65", ColorSpace::None(), "Unknown"},
        {"--colorspace Video_ITU2020", ColorSpace::Rec2020(), ColorSpace::Rec2020()},
    };
    for (const Case& c : cases)
    {
        // The options are read when the plug-in is created, so each case needs a new object in
        // place of the last.
        load(c.args);
        const auto fb = read(frame("a.ari"));
        EXPECT_EQ(fb->transferFunction(), c.transfer) << c.args;
        EXPECT_EQ(fb->primaryColorSpace(), c.primaries) << c.args;
    }
}

TEST_F(AriFixture, FastModeGivesZeroPlanesOfTheFullImageWithoutDecoding)
{
    load("--debayer fast");
    // Fast mode takes the full 24 x 12 and not the active 20 x 10 that a decoded frame would have.
    // The flip value 1 is there for the orientation check below.
    const auto fb = read(frame("a.ari", "--active 20 10 --full 24 12 --set 200:I:1"));
    EXPECT_EQ(fb->width(), 24);
    EXPECT_EQ(fb->height(), 12);
    EXPECT_EQ(fb->dataType(), FrameBuffer::USHORT);
    expectSamples<uint16_t>(*fb, [](unsigned) { return uint16_t(0); });
    EXPECT_EQ(attributeText(*fb, "ARRI-Image/FullImage"), "0 0 24 12");
    // The colour description is attached even though no sample was decoded.
    EXPECT_NE(attributeText(*fb, "ARRI-Decoder/ColorSpace"), noAttribute);
    EXPECT_NE(attributeText(*fb, ColorSpace::LogCCutPoint()), noAttribute);
    // The orientation is stored per plane, so the whole chain is walked.
    for (const FrameBuffer* plane = fb.get(); plane; plane = plane->nextPlane())
        EXPECT_EQ(plane->orientation(), FrameBuffer::TOPRIGHT);
    // An empty search result in the log proves that the decoder was neither set up nor run.
    EXPECT_EQ(calls().find("setup"), std::string::npos) << calls();
    EXPECT_EQ(calls().find("decode"), std::string::npos) << calls();
}

TEST_F(AriFixture, FlipValuesSetTheOrientation)
{
    load();
    // The value 9 is not a known flip and falls back to the same orientation as 0.
    const std::pair<int, FrameBuffer::Orientation> flips[] = {
        {0, FrameBuffer::TOPLEFT}, {1, FrameBuffer::TOPRIGHT}, {2, FrameBuffer::NATURAL},
        {3, FrameBuffer::BOTTOMRIGHT}, {9, FrameBuffer::TOPLEFT}};
    for (const auto& f : flips)
    {
        const std::string path = frame("f" + std::to_string(f.first) + ".ari", "--set 200:I:" + std::to_string(f.first));
        // Looks at the second plane, since setting the first alone would leave the others in the
        // default orientation.
        EXPECT_EQ(read(path)->nextPlane()->orientation(), f.second) << f.first;
        EXPECT_EQ(plugin().info(path).orientation, f.second) << f.first;
    }
}

TEST_F(AriFixture, DescriptionMatchesTheDecodedFrame)
{
    load("--downScaleMode HD_FROM_2880PX");
    const std::string path = frame("a.ari", "--active 2880 1620 --full 2880 1620 --set 196:f:2");
    const ZolFB::FBInfo info = plugin().info(path);
    // The mode scales by 2/3: 2880 x 1620 becomes 1920 x 1080. The description has to work this
    // out without decoding.
    EXPECT_EQ(info.width, 1920);
    EXPECT_EQ(info.height, 1080);
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_EQ(info.dataType, FrameBuffer::USHORT);
    EXPECT_FLOAT_EQ(info.pixelAspect, 2.0f);
    EXPECT_EQ(attributeText(info.proxy, "ARRI-Decoder/DownscaleMode"), "HD_FROM_2880PX");
    EXPECT_EQ(attributeText(info.proxy, "ARRI-Image/ActiveImage"), "0 0 2880 1620");
    EXPECT_EQ(attributeText(info.proxy, "PixelAspectRatio"), "2");
}

TEST_F(AriFixture, TheAutomaticModeFollowsTheActiveWidth)
{
    load();
    // Both frames carry 11 at offset 3072. The 3414-wide one is decoded with mode 0 all the same,
    // while the 1000-wide one below takes the 11.
    read(frame("a.ari", "--active 3414 4 --set 3072:I:11"));
    EXPECT_NE(calls().find("downscale=0 "), std::string::npos) << calls();
    // The log grows over both reads, so the search below looks for a number that the first read
    // did not write.
    read(frame("b.ari", "--active 1000 4 --set 3072:I:11"));
    EXPECT_NE(calls().find("downscale=11 "), std::string::npos) << calls();
}

TEST_F(AriFixture, ANewerContentVersionWarnsOncePerObject)
{
    load();
    // Offset 88 holds the content version and offset 12 the header's version. A newer content
    // version under a version 3 header is decoded as version 3, with a warning.
    const std::string path = frame("new.ari", "--set 88:I:5 12:I:3");
    ZolTest::CapturedOutput out;
    std::unique_ptr<FrameBuffer> first, second;
    // Two threads read through the same object at once, so the "already warned" state has to hold
    // under concurrent calls. The three lines may appear once, whichever thread comes first.
    std::thread a([&] { first = read(path); });
    std::thread b([&] { second = read(path); });
    // Both joins come before the text and the two results are looked at; until then the threads
    // may still be writing them.
    a.join();
    b.join();
    read(path);
    EXPECT_EQ(out.text(), "WARNING: ARI: This file has ImageContentInformation.Version = 5\n"
                          "WARNING: ARI: Forcing this file to be decoded using SDK 3 (ImageContentInformation.Version = 3)\n"
                          "WARNING: ARI: Color may not be correct\n");
    EXPECT_EQ(first->width(), 64);
    // The attribute shows the forced version and not the 5 in the file.
    EXPECT_EQ(attributeText(*second, "ARRI-Content/Version"), "3");

    // Describing a file prints its line on each call, unlike reading, which warns once per object.
    ZolTest::CapturedOutput described;
    plugin().info(path);
    plugin().info(path);
    const std::string line = "ERROR: ARI: Forcing this file to be decoded using SDK 3 (ImageContentInformation.Version = 3)\n";
    EXPECT_EQ(described.text(), line + line);
}

TEST_F(AriFixture, ANewerContentVersionOfANewerHeaderIsLeftToTheSdk)
{
    load();
    // The header version 4 is the one difference from the test above: now nothing is forced and
    // the read fails.
    const std::string path = frame("new.ari", "--set 88:I:5 12:I:4");
    ZolTest::CapturedOutput out;
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { read(path); }),
              "ARI: image content version 5 is newer than this SDK decodes");
    EXPECT_EQ(out.text(), "ERROR: ARI: reading metadata: image content version 5 is newer than this SDK decodes\n");
}

TEST_F(AriFixture, DamagedFilesGiveTheSdksMessage)
{
    load();
    struct Case
    {
        const char* options;
        std::string line;    // on standard output
        std::string message; // of the exception
    };
    // The printed line names the step that failed, such as "reading metadata" or "setup", while
    // the exception carries the bare message. In the second row the file ends at byte 50, before
    // the version field at 88, so the length is reported and the version warning must not appear.
    const Case cases[] = {
        {"--length 50", "ERROR: ARI: reading metadata: file of 50 bytes is shorter than the 4096-byte header",
         "ARI: file of 50 bytes is shorter than the 4096-byte header"},
        {"--length 50 --set 88:I:9", "ERROR: ARI: reading metadata: file of 50 bytes is shorter than the 4096-byte header",
         "ARI: file of 50 bytes is shorter than the 4096-byte header"},
        {"--bytes 0:4a554e4b", "ERROR: ARI: reading metadata: not an ARRIRAW frame (wrong magic)",
         "ARI: not an ARRIRAW frame (wrong magic)"},
        {"--active 0 16 --full 64 16",
         "ERROR: ARI: settings: active image 0 x 16 does not lie in the full image 64 x 16",
         "ARI: active image 0 x 16 does not lie in the full image 64 x 16"},
        {"--set 3076:I:1", "ERROR: ARI: image data damaged", "ARI: image data damaged"},
        {"--active 1000 4 --set 3072:I:500", "ERROR: ARI: setup: unknown downscale mode 500",
         "ARI: unknown downscale mode 500"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string path = frame("d" + std::to_string(n++) + ".ari", c.options);
        // A new capture per case, made after the frame is written, so the comparison sees the
        // output of this read alone.
        ZolTest::CapturedOutput out;
        EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { read(path); }), c.message) << c.options;
        EXPECT_EQ(out.text(), c.line + "\n") << c.options;
    }
}

TEST_F(AriFixture, ImageSizesOutsideTheFrameBufferLimitAreRefused)
{
    // In fast mode the full image size goes straight to the frame buffer without a decode, so the
    // size checks have to catch these values themselves.
    load("--debayer fast");
    const std::string empty = frame("empty.ari", "--active 0 0 --full 0 16");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { read(empty); }),
              "ARI: image size 0 x 16 of " + empty + " is out of range");
    // Three 16-bit planes of 100000 x 100000 samples would take 6 x 10^10 bytes, more than 32 bits
    // can count.
    const std::string huge = frame("huge.ari", "--active 100000 100000");
    const std::string message = ZolTest::messageOf<ZolFB::IOException>([&] { read(huge); });
    // Compares just the beginning of the message, so text may follow it.
    EXPECT_EQ(message.rfind("ARI: image of 100000 x 100000 of " + huge + " does not fit in a frame buffer", 0), 0u)
        << message;
    // 0x80000000 is 2^31, one more than a signed 32-bit width can hold.
    const std::string tooWide = frame("wide.ari", "--active 16 16 --full 0x80000000 16");
    EXPECT_THROW(read(tooWide), ZolFB::IOException);
}

TEST_F(AriFixture, WritingDoesNothing)
{
    load();
    EXPECT_EQ(io().about(), "ARRI RAW (Plimb)");
    ASSERT_EQ(io().fileTypes().size(), 1u);
    EXPECT_EQ(io().fileTypes()[0].extension, "ari");
    FrameBuffer fb(4, 4, 3, FrameBuffer::USHORT);
    // The call returns without an exception and leaves no file behind, which the non-zero exit of
    // "test -e" confirms.
    io().writeImage(fb, dir.file("out.ari"), {});
    EXPECT_NE(ZolTest::run("test -e '" + dir.file("out.ari") + "'"), 0);
}

} // namespace
