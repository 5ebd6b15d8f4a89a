// Format lists per board model, the host's choices and the board query.
#include "AjaBoards.h"

#include <ZolTest/ScopedEnv.h>

#include <gtest/gtest.h>

using namespace AjaTest;

namespace {

// The rows that come last in a list, in this order, when the board has no converter or when
// ZOL_AJA_ALL_FORMATS is set.
const std::vector<std::string> yuvRows = {"8 Bit YCrCb 4:2:2 (YUV-8)", "10 Bit YCrCb 4:2:2 (YUV-10)"};

// One board model and the complete list it must offer; order counts, because the vectors are
// compared element by element.
struct DataFormatCase
{
    const char* name;
    NTV2Script::Features features;
    std::vector<std::string> expected;
};

// Sets the four features that decide the data formats in these cases; the other fields keep the
// defaults of NTV2Script::Features.
NTV2Script::Features features(bool converter, UWord channels, UWord outputs, bool dualLink)
{
    NTV2Script::Features f;
    f.converter = converter;
    f.channels = channels;
    f.outputs = outputs;
    f.dualLink = dualLink;
    return f;
}

} // namespace

// The full board offers twelve rows, and the other cases show what each feature takes away.
// Without a converter the four YCrCb rows go and the two YUV rows are added, which makes ten. With
// one output the four stereo rows go but dual link stays, which makes eight. With one channel and
// no dual link both groups go, which leaves six.
TEST(AjaFormats, DataFormatsFollowTheBoardModel)
{
    const std::vector<DataFormatCase> cases = {
        {"full board",
         features(true, 4, 4, true),
         {"10 Bit YCrCb 4:2:2", "10 Bit YCrCb 4:2:2 (Legal SDI Range)", "8 Bit 3G RGB", "8 Bit 3G RGBA",
          "10 Bit 3G RGB", "12 Bit 3G RGB", "10 Bit Dual Link RGB", "12 Bit Dual Link RGB",
          "Stereo Dual 10 Bit YCrCb 4:2:2", "Stereo Dual 10 Bit YCrCb 4:2:2 (Legal SDI Range)",
          "Stereo Dual 10 Bit 3G RGB", "Stereo Dual 12 Bit 3G RGB"}},
        {"no converter",
         features(false, 4, 4, true),
         {"8 Bit 3G RGB", "8 Bit 3G RGBA", "10 Bit 3G RGB", "12 Bit 3G RGB", "10 Bit Dual Link RGB",
          "12 Bit Dual Link RGB", "Stereo Dual 10 Bit 3G RGB", "Stereo Dual 12 Bit 3G RGB", yuvRows[0], yuvRows[1]}},
        {"one channel, no dual link",
         features(true, 1, 4, false),
         {"10 Bit YCrCb 4:2:2", "10 Bit YCrCb 4:2:2 (Legal SDI Range)", "8 Bit 3G RGB", "8 Bit 3G RGBA",
          "10 Bit 3G RGB", "12 Bit 3G RGB"}},
        {"one output",
         features(true, 4, 1, true),
         {"10 Bit YCrCb 4:2:2", "10 Bit YCrCb 4:2:2 (Legal SDI Range)", "8 Bit 3G RGB", "8 Bit 3G RGBA",
          "10 Bit 3G RGB", "12 Bit 3G RGB", "10 Bit Dual Link RGB", "12 Bit Dual Link RGB"}},
    };
    for (const DataFormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NTV2Script::Board b = board("Kona", 7);
        b.features = c.features;
        // The plug-in is loaded again for each case, so no list is carried over from the board
        // before.
        const LoadedAja aja({b}, 0);
        EXPECT_EQ(dataFormatNames(aja.device()), c.expected);
    }
}

TEST(AjaFormats, AllFormatsVariableAppendsTheYuvRows)
{
    // Declared before the plug-in is loaded, so the variable is set by then and is destroyed only
    // after the plug-in has gone.
    const ZolTest::ScopedEnv all("ZOL_AJA_ALL_FORMATS", "");
    const LoadedAja aja({board("Kona", 7)}, 0);
    const std::vector<std::string> names = dataFormatNames(aja.device());
    // The twelve rows of a full board plus the two YUV rows at the end.
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), yuvRows);
}

TEST(AjaFormats, FrameBufferFormatsTheBoardLacksAreLeftOut)
{
    NTV2Script::Board b = board("Kona", 7);
    // The 8-bit Y'CbCr buffer format is listed on purpose: the YUV-8 row is then missing because
    // of the rule below, not because the board lacks its format.
    b.features.bufferFormats = {NTV2_FBF_24BIT_RGB, NTV2_FBF_8BIT_YCBCR};
    const LoadedAja aja({b}, 0);
    // A main row qualified and the board has a converter: no YUV rows.
    EXPECT_EQ(dataFormatNames(aja.device()), std::vector<std::string>{"8 Bit 3G RGB"});
}

// Mode 1 takes the formats from the board's own state instead of offering a choice. No channel is
// enabled here, so the single video entry is called Unknown.
TEST(AjaFormats, ControlPanelModeOffersOneEntryEach)
{
    const LoadedAja aja({board("Kona", 7)}, 1);
    const ZolApp::VideoDevice* device = aja.device();
    ASSERT_EQ(device->numVideoFormats(), 1u);
    ASSERT_EQ(device->numDataFormats(), 1u);
    EXPECT_EQ(aja.module()->devices()[0]->videoFormatAtIndex(0).description, "Unknown");
}

// The pairs are the board's channel count and the number of formats offered. They sit on both
// sides of each step: going from 6 to 7 channels adds two formats, 8 adds none, 9 adds the fifth,
// and 16 adds nothing more.
TEST(AjaFormats, AudioFormatsFollowTheBoardsChannels)
{
    const std::vector<std::pair<UWord, size_t>> cases = {{16, 5}, {9, 5}, {8, 4}, {7, 4}, {6, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        NTV2Script::Board b = board("Kona", 7);
        b.features.audioChannels = c.first;
        const LoadedAja aja({b}, 0);
        ASSERT_EQ(aja.device()->numAudioFormats(), c.second);
        EXPECT_EQ(aja.device()->audioFormatAtIndex(0).description, "24 bit 48kHz Stereo");
        EXPECT_EQ(aja.device()->audioFormatAtIndex(0).numChannels, 2u);
    }
    NTV2Script::Board b = board("Kona", 7);
    const LoadedAja aja({b}, 0);
    EXPECT_EQ(aja.device()->audioFormatAtIndex(4).description, "24 bit 48kHz 9 channel");
    // An index past the end selects the last format, here 4 of the five.
    aja.device()->setAudioFormat(100);
    EXPECT_EQ(aja.device()->currentAudioFormat(), 4u);
}

// Selecting and reading treat an index past the end differently. Selecting 1000 out of 139 formats
// settles on the last one, 138, while reading entry 1000 returns an empty description with zero
// values instead of the last row.
TEST(AjaFormats, VideoFormatSelectionAndPastTheEnd)
{
    const LoadedAja aja({board("Kona", 7)}, 0);
    ZolApp::VideoDevice* device = aja.device();
    ASSERT_EQ(device->numVideoFormats(), 139u);
    device->setVideoFormat(1000);
    EXPECT_EQ(device->currentVideoFormat(), 138u);
    const ZolApp::VideoDevice::VideoFormat past = device->videoFormatAtIndex(1000);
    EXPECT_EQ(past.width, 0u);
    EXPECT_EQ(past.hz, 0.0f);
    EXPECT_EQ(past.pixelScale, 0.0f);
    EXPECT_EQ(past.description, "");
    const ZolApp::VideoDevice::DataFormat pastData = device->dataFormatAtIndex(1000);
    // The empty entry still carries a valid pixel format, RGBA16F, so the description is what
    // tells it from a real row.
    EXPECT_EQ(pastData.iformat, ZolApp::VideoDevice::RGBA16F);
    EXPECT_EQ(pastData.description, "");

    const ZolApp::VideoDevice::VideoFormat interlaced = device->videoFormatAtIndex(videoFormatIndex(device, "1080i 50Hz"));
    // For an interlaced format hz is the frame rate, not the field rate in the name: 50 fields a
    // second make 25 frames.
    EXPECT_EQ(interlaced.hz, 25.0f);
    EXPECT_EQ(interlaced.width, 1920u);
    EXPECT_EQ(interlaced.pixelScale, 1.0f);
    for (size_t i = 0; i < device->numVideoFormats(); ++i)
    {
        const ZolApp::VideoDevice::VideoFormat row = device->videoFormatAtIndex(i);
        // A result of 0 from find() means the description begins with 1080psf; rows that only
        // contain the text elsewhere, or not at all, are not checked.
        if (row.description.find("1080psf") == 0) { EXPECT_NE(row.hz, 29.97f) << row.description; }
    }
}

// The rows that remain are numbered from 0 without gaps, so an index has a meaning only for the
// board it was looked up on.
TEST(AjaFormats, VideoFormatsTheBoardLacksAreLeftOut)
{
    NTV2Script::Board b = board("Kona", 7);
    b.features.videoFormats = {NTV2_FORMAT_720p_5994, NTV2_FORMAT_1080i_5000};
    const LoadedAja aja({b}, 0);
    ASSERT_EQ(aja.device()->numVideoFormats(), 2u);
    EXPECT_EQ(aja.device()->videoFormatAtIndex(0).description, "720p 59.94Hz");
    EXPECT_EQ(aja.device()->videoFormatAtIndex(1).description, "1080i 50Hz");
}

// Two boards are loaded at once to show that the lists belong to each device: only the second has
// mux425, and only it offers the two 4K transports.
TEST(AjaFormats, SyncModesSourcesAndTransports)
{
    NTV2Script::Board plain = board("Kona", 7);
    NTV2Script::Board mux = board("Kona 4K", 8);
    mux.features.mux425 = true;
    const LoadedAja aja({plain, mux}, 0);
    ZolApp::VideoDevice* device = aja.device(0);
    EXPECT_EQ(device->numSyncModes(), 1u);
    EXPECT_EQ(device->syncModeAtIndex(0).description, "Free Running");
    device->setSyncMode(0);
    EXPECT_EQ(device->numSyncSources(), 0u);
    EXPECT_EQ(device->numVideo4KTransports(), 0u);
    EXPECT_EQ(aja.device(1)->numVideo4KTransports(), 2u);
    EXPECT_EQ(aja.device(1)->video4KTransportAtIndex(1).description, "SMPTE 2SI");
}

// With an empty list there is no last row to fall back on, so selecting format 3 must leave the
// index at 0 and not wrap below it.
TEST(AjaFormats, UnopenableBoardOffersNothingAndRefusesToOpen)
{
    NTV2Script::Board b = board("Kona Dead", 7);
    b.opens = false;
    const LoadedAja aja({b}, 0);
    ZolApp::VideoDevice* device = aja.device();
    EXPECT_EQ(device->numVideoFormats(), 0u);
    EXPECT_EQ(device->numDataFormats(), 0u);
    device->setVideoFormat(3);
    EXPECT_EQ(device->currentVideoFormat(), 0u);
}

// Two channels are enabled with different formats, and the entries follow the later one: the size
// and the 10-bit RGB come from channels[2], while the 720p ARGB setup of channels[0] does not
// show.
TEST(AjaFormats, BoardQueryAdoptsTheEnabledChannels)
{
    NTV2Script::Board b = board("Kona", 7);
    b.channels[0].enabled = true;
    b.channels[0].videoFormat = NTV2_FORMAT_720p_5000;
    b.channels[0].frameBufferFormat = NTV2_FBF_ARGB;
    b.channels[2].enabled = true;
    b.channels[2].videoFormat = NTV2_FORMAT_1080i_5994;
    b.channels[2].frameBufferFormat = NTV2_FBF_10BIT_DPX;
    const LoadedAja aja({b}, 1);
    const ZolApp::VideoDevice* device = aja.device();
    const ZolApp::VideoDevice::VideoFormat video = device->videoFormatAtIndex(0);
    EXPECT_EQ(video.width, 1920u);
    EXPECT_EQ(video.height, 1080u);
    EXPECT_NEAR(video.hz, 30000.0 / 1001.0 / 2.0, 1e-4);
    const ZolApp::VideoDevice::DataFormat data = device->dataFormatAtIndex(0);
    EXPECT_EQ(data.iformat, ZolApp::VideoDevice::RGB10X2);
    EXPECT_EQ(data.description, "10-bit RGB");
    // Each accessor asked the board once, for channels 1 and 3.
    EXPECT_EQ(NTV2Script::callsNamed(0, "GetSDIOutVPID"),
              (std::vector<std::string>{"GetSDIOutVPID(0)", "GetSDIOutVPID(2)", "GetSDIOutVPID(0)", "GetSDIOutVPID(2)"}));
}

// Several frame-buffer formats share one reported format, and the deeper 48-bit RGB and 16-bit
// ARGB both come out as RGB8. Only channels[1] is enabled, so the query must also find a channel
// that is not the first.
TEST(AjaFormats, BoardQueryMapsFrameBufferFormats)
{
    using Device = ZolApp::VideoDevice;
    const std::vector<std::pair<NTV2FrameBufferFormat, Device::InternalDataFormat>> cases = {
        {NTV2_FBF_10BIT_YCBCR_DPX, Device::YCbCr10_422}, {NTV2_FBF_10BIT_YCBCRA, Device::YCbCr10_422},
        {NTV2_FBF_8BIT_YCBCR_YUY2, Device::YCbCr8_422},  {NTV2_FBF_PRORES_HDV, Device::YCbCr8_422},
        {NTV2_FBF_RGBA, Device::RGBA8},                  {NTV2_FBF_10BIT_RGB_PACKED, Device::RGB10X2},
        {NTV2_FBF_48BIT_RGB, Device::RGB8},              {NTV2_FBF_16BIT_ARGB, Device::RGB8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        NTV2Script::Board b = board("Kona", 7);
        b.channels[1].enabled = true;
        b.channels[1].videoFormat = NTV2_FORMAT_720p_5000;
        b.channels[1].frameBufferFormat = c.first;
        const LoadedAja aja({b}, 1);
        EXPECT_EQ(aja.device()->dataFormatAtIndex(0).iformat, c.second);
        // 720p is progressive, so the reported rate is the full 50.
        EXPECT_EQ(aja.device()->videoFormatAtIndex(0).hz, 50.0f);
    }
}
