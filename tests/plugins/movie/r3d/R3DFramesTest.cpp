// Frames decoded by the RED reader: every pixel type against what the stand-in's
// formula gives, sizes, frame numbers, HDRx tracks, metadata and decode failures.
#include "R3DFixture.h"

#include <R3DSDK/R3DSDK.h>
#include <ZolTest/MessageOf.h>
#include <ZolFB/ColorSpace.h>
#include <ZolFB/Exception.h>

namespace {

using ZolFB::FrameBuffer;

// ISO is given for the first two frames only, which leaves the third without metadata of its own.
const char* const smallClip = "--width 64 --height 32 --frames 3 --meta Camera=Alpha --frame-meta ISO=800 ISO=1600";

// Checks how each SDK pixel type is mapped to a buffer: data type, channel order and number of
// planes, then the bytes themselves.
TEST_F(R3DFixture, EveryPixelTypeGivesTheStandInsSamplesInAMatchingBuffer)
{
    load();
    const std::string path = clip("a.r3d", smallClip);
    struct Case
    {
        const char* pixelType;
        FrameBuffer::DataType dataType;
        // A planar type has one channel in each plane, so only "R" is listed; the packed 10-bit
        // type counts as the single channel "RGB".
        std::vector<std::string> channels; // of the first plane
        int planes;
    };
    const Case cases[] = {
        {"PixelType_HalfFloat_RGB_ACES_Int", FrameBuffer::HALF, {"R", "G", "B"}, 1},
        {"PixelType_HalfFloat_RGB_Interleaved", FrameBuffer::HALF, {"R", "G", "B"}, 1},
        {"PixelType_16Bit_RGB_Interleaved", FrameBuffer::USHORT, {"R", "G", "B"}, 1},
        {"PixelType_16Bit_RGB_Planar", FrameBuffer::USHORT, {"R"}, 3},
        {"PixelType_10Bit_DPX_MethodB", FrameBuffer::PACKED_R10_G10_B10_X2, {"RGB"}, 1},
        {"PixelType_8Bit_BGRA_Interleaved", FrameBuffer::UCHAR, {"B", "G", "R", "A"}, 1},
        {"PixelType_8Bit_BGR_Interleaved", FrameBuffer::UCHAR, {"B", "G", "R"}, 1},
        {"PixelType_12Bit_BGR_Interleaved", FrameBuffer::USHORT, {"B", "G", "R"}, 1},
    };
    auto reader = open(path);
    // Half resolution turns 64 x 32 into 32 x 16, which matches the divisor of 2 given to the
    // script.
    reader->setStringAttribute("VideoDecodeMode", "DECODE_HALF_RES_GOOD");
    for (const Case& c : cases)
    {
        // Changed on the open reader, so the new type must take effect at the next read without
        // another open.
        reader->setStringAttribute("VideoPixelType", c.pixelType);
        auto fb = frame(*reader, 2);
        EXPECT_EQ(fb->width(), 32) << c.pixelType;
        EXPECT_EQ(fb->height(), 16) << c.pixelType;
        EXPECT_EQ(fb->dataType(), c.dataType) << c.pixelType;
        EXPECT_EQ(fb->channelNames(), c.channels) << c.pixelType;
        EXPECT_EQ(fb->numPlanes(), c.planes) << c.pixelType;
        EXPECT_EQ(fb->orientation(), FrameBuffer::TOPLEFT) << c.pixelType;
        // The script counts frames from 0 and the reader from 1: frame 2 here is --frame 1 there.
        EXPECT_EQ(decodedBytes(*fb), expectedPixels(std::string("--width 64 --height 32 --divisor 2 --frame 1 --type ") +
                                                    c.pixelType))
            << c.pixelType;
    }
}

// 4096 / 8 = 512 and 2160 / 8 = 270. The description must already give the decoded size, before a
// frame is read.
TEST_F(R3DFixture, EighthResolutionOfA4KClip)
{
    load("--videoDecodeMode DECODE_EIGHT_RES_GOOD");
    auto reader = open(clip("4k.r3d", "--width 4096 --height 2160 --frames 1"));
    EXPECT_EQ(reader->info().width, 512);
    EXPECT_EQ(reader->info().height, 270);
    auto fb = frame(*reader, 1);
    EXPECT_EQ(fb->width(), 512);
    EXPECT_EQ(fb->height(), 270);
    EXPECT_EQ(decodedBytes(*fb), expectedPixels("--width 4096 --height 2160 --divisor 8"));
}

// Without a decode mode the 64 x 32 clip decodes at a quarter of its size. Eight rows of 48 bytes
// make the 384 the SDK must be told.
TEST_F(R3DFixture, TheJobCarriesTheBuffersSizeAndRowBytes)
{
    load("--videoPixelType PixelType_8Bit_BGR_Interleaved");
    auto reader = open(clip("a.r3d", smallClip));
    auto fb = frame(*reader, 1);
    // 16 x 8 pixels of 3 bytes: rows of 48 bytes.
    EXPECT_NE(calls().find(" bytes=384 rowBytes=48 "), std::string::npos) << calls();
}

TEST_F(R3DFixture, FrameNumbersAreClampedToTheClip)
{
    load();
    const std::string path = clip("a.r3d", smallClip);
    auto reader = open(path);
    // Pairs of the frame asked for and the frame that must be read, in a clip of frames 1 to 3.
    const int requested[][2] = {{-5, 1}, {0, 1}, {1, 1}, {3, 3}, {4, 3}, {1000, 3}};
    for (const auto& r : requested)
    {
        auto fb = frame(*reader, r[0]);
        EXPECT_EQ(fb->identifier(), std::to_string(r[1]) + ":" + path) << r[0];
        // The SDK counts from 0, so the clamped number less 1 must appear in the log: asking for
        // 1000 decodes frame 2.
        EXPECT_NE(calls().rfind("DecodeVideoFrame frame=" + std::to_string(r[1] - 1)), std::string::npos);
        ZolMovie::Movie::StringVector ids;
        ZolMovie::Movie::ReadRequest request;
        request.frame = r[0];
        // Identifiers are asked for without decoding and must clamp the same way as the read, or
        // the two would name different frames.
        reader->identifiersAtFrame(request, ids);
        EXPECT_EQ(ids, ZolMovie::Movie::StringVector{std::to_string(r[1]) + ":" + path}) << r[0];
    }
}

TEST_F(R3DFixture, FramesCarryClipAndFrameMetadata)
{
    load();
    auto reader = open(clip("a.r3d", smallClip));
    auto second = frame(*reader, 2);
    EXPECT_EQ(attributeText(*second, "RED/Camera"), "Alpha");
    EXPECT_EQ(attributeText(*second, "RED/frame/ISO"), "1600");
    EXPECT_EQ(attributeText(*second, "R3DSDK/Version"), "8.4");
    EXPECT_EQ(second->transferFunction(), ZolFB::ColorSpace::Linear());
    EXPECT_EQ(second->primaryColorSpace(), ZolFB::ColorSpace::ACES());
    // The clip is not HDRx, so the frame must not carry HDR settings that had no part in its
    // decode.
    EXPECT_EQ(attributeText(*second, "RED/Decode/HdrBias"), noAttribute);
    EXPECT_EQ(attributeText(*second, "RED/Decode/HdrBlendAlgorithm"), noAttribute);

    // The last frame has no metadata of its own.
    auto last = frame(*reader, 3);
    // The reader has just read frame 2, so an ISO of 1600 here would mean that metadata was
    // carried over from the frame before. The clip's own entries must stay.
    EXPECT_EQ(attributeText(*last, "RED/frame/ISO"), noAttribute);
    EXPECT_EQ(attributeText(*last, "RED/Camera"), "Alpha");
    EXPECT_EQ(attributeText(*last, "R3DSDK/Version"), "8.4");
}

// With a simple blend, a bias at either end needs one track only, so the SDK is asked for that
// track alone: -1 gives track 1 and 1 gives track 0. Anything between needs both. Magic motion
// goes through the blending decode even at -1.
TEST_F(R3DFixture, HdrxTracksFollowTheBlendAlgorithmAndBias)
{
    load("--videoDecodeMode DECODE_FULL_RES_PREMIUM --videoPixelType PixelType_16Bit_RGB_Interleaved");
    const std::string hdrx = clip("hdrx.r3d", "--width 16 --height 8 --frames 2 --hdr 2");
    struct Case
    {
        const char* algorithm;
        const char* bias;
        const char* call;    // what the SDK is asked
        // Equal numbers mean a single track was decoded; different ones mean a blend of both with
        // the given bias.
        const char* tracks;  // what the pixels are
    };
    const Case cases[] = {
        {"HDRx_SIMPLE_BLEND", "-1", "VideoTrackDecodeFrame track=1 frame=0", "--tracks 1 1"},
        {"HDRx_SIMPLE_BLEND", "1", "VideoTrackDecodeFrame track=0 frame=0", "--tracks 0 0"},
        {"HDRx_SIMPLE_BLEND", "0.5", "DecodeVideoFrame frame=0", "--tracks 0 1 --bias 0.5"},
        {"HDRx_MAGIC_MOTION", "-1", "DecodeVideoFrame frame=0", "--tracks 0 1 --bias -1"},
        {"HDRx_MAGIC_MOTION", "0", "DecodeVideoFrame frame=0", "--tracks 0 1 --bias 0"},
    };
    for (const Case& c : cases)
    {
        // A new reader for each case, so no algorithm or bias is left over from the case before.
        auto reader = open(hdrx);
        reader->setStringAttribute("HdrBlendAlgorithm", c.algorithm);
        reader->setStringAttribute("HdrBias", c.bias);
        auto fb = frame(*reader, 1);
        const std::string log = calls();
        // The log ends in a newline, so the search starts one character before it and finds the
        // end of the previous line. With "a\nb\n" it starts at 2, finds the newline at 1 and
        // returns "b\n". If there is only one line, npos + 1 is 0 and the whole log is taken.
        const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
        EXPECT_EQ(last.rfind(c.call, 0), 0u) << last;
        // Single-track calls are left out here, as the blend settings are checked only on the call
        // that decodes both tracks.
        if (std::string(c.call).rfind("DecodeVideoFrame", 0) == 0)
        {
            const int algorithm = std::string(c.algorithm) == "HDRx_SIMPLE_BLEND" ? R3DSDK::HDRx_SIMPLE_BLEND
                                                                                   : R3DSDK::HDRx_MAGIC_MOTION;
            // The algorithm is logged as the SDK's number, not its name, so the name is translated
            // before the search.
            EXPECT_NE(last.find(" hdr=" + std::to_string(algorithm) + "," + c.bias + " "), std::string::npos)
                << last;
        }
        EXPECT_EQ(decodedBytes(*fb),
                  expectedPixels(std::string("--width 16 --height 8 --type PixelType_16Bit_RGB_Interleaved ") +
                                 c.tracks))
            << c.algorithm << " " << c.bias;
        // The attributes hold the settings as asked for, also where only one track was decoded.
        EXPECT_EQ(attributeText(*fb, "RED/Decode/HdrBlendAlgorithm"), c.algorithm);
        EXPECT_EQ(attributeText(*fb, "RED/Decode/HdrBias"), c.bias);
    }

    // A clip that is not HDRx ignores the HDR settings.
    auto plain = open(clip("plain.r3d", "--width 16 --height 8 --frames 1"));
    // On the HDRx clip these settings lead to a decode of track 1 alone; here the ordinary decode
    // must run, with hdr=none in the log. 16 pixels of 6 bytes make rows of 96, and 8 rows make
    // 768.
    plain->setStringAttribute("HdrBlendAlgorithm", "HDRx_SIMPLE_BLEND");
    plain->setStringAttribute("HdrBias", "-1");
    auto fb = frame(*plain, 1);
    EXPECT_NE(calls().find("DecodeVideoFrame frame=0 mode=0 pixelType=1 bytes=768 rowBytes=96 gamma=0 "
                           "colorSpace=9 hdr=none status=0"),
              std::string::npos)
        << calls();
    EXPECT_EQ(decodedBytes(*fb), expectedPixels("--width 16 --height 8 --type PixelType_16Bit_RGB_Interleaved"));
}

// The script's damaged frame 2 is counted from 0, so it is frame 3 for the reader. Frame 2 must
// still decode, and the message must use the reader's number.
TEST_F(R3DFixture, AFailedDecodeNamesTheFrameAndTheSdkCode)
{
    load();
    auto reader = open(clip("damaged.r3d", "--width 64 --height 32 --frames 4 --damaged 2"));
    EXPECT_NO_THROW(frame(*reader, 2));
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { frame(*reader, 3); }),
              "RED: decode failed at frame 3, error code: " + std::to_string(R3DSDK::DSDecodeFailed));
}

// 65536 x 65536 pixels of 6 bytes are 25,769,803,776 bytes. Opening the clip still works because
// it only describes the size; the failure belongs to the frame read.
TEST_F(R3DFixture, AFrameBeyondTheFrameBufferLimitFailsClearly)
{
    load("--videoDecodeMode DECODE_FULL_RES_PREMIUM --videoPixelType PixelType_16Bit_RGB_Interleaved");
    auto reader = open(clip("huge.r3d", "--width 65536 --height 65536 --frames 1"));
    EXPECT_EQ(reader->info().width, 65536);
    const std::string message = ZolTest::messageOf<ZolFB::IOException>([&] { frame(*reader, 1); });
    // Only the start is compared, so the rest of the message may change freely.
    EXPECT_EQ(message.rfind("RED: frame 1 of " + reader->filename() + " (65536 x 65536) does not fit", 0), 0u)
        << message;
}

} // namespace
