// The audio formats a DeckLink device offers and the samples that go with
// each video frame: whole samples per frame that add up exactly over time.
#include "BmdFixture.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PluginLoader.h>

#include <numeric>

namespace {

using ZolTest::PluginLoader;

// The table checks each row's sample type separately from its wording: rows described as 24 bit
// are carried in Int32Format, and only row 0 uses Int16Format.
TEST_F(BmdFixture, AudioFormatRows)
{
    // The boards are scripted before the plug-in loads, because loading is what lists them.
    DeckLinkStandIn::setBoards({board("Board")});
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    ZolApp::VideoDevice* device = plugin.object<ZolApp::VideoModule>()->devices().at(0);
    ASSERT_EQ(device->numAudioFormats(), 5u);
    struct Row
    {
        size_t index;
        ZolAudio::Format format;
        size_t channels;
        ZolAudio::Layout layout;
        const char* description;
    };
    const Row rows[] = {{0, ZolAudio::Int16Format, 2, ZolAudio::Stereo, "16 bit 48kHz Stereo"},
                        {1, ZolAudio::Int32Format, 2, ZolAudio::Stereo, "24 bit 48kHz Stereo"},
                        {2, ZolAudio::Int32Format, 8, ZolAudio::Layout7_1, "24 bit 48kHz 7.1 Surround"},
                        {3, ZolAudio::Int32Format, 8, ZolAudio::Layout7_1SDDS, "24 bit 48kHz 7.1 Surround SDDS"},
                        {4, ZolAudio::Int32Format, 9, ZolAudio::Layout9, "24 bit 48kHz 9 channel"}};
    for (const Row& row : rows)
    {
        const ZolApp::VideoDevice::AudioFormat format = device->audioFormatAtIndex(row.index);
        EXPECT_EQ(format.hz, 48000.0);
        EXPECT_EQ(format.prec, row.format) << row.description;
        EXPECT_EQ(format.numChannels, row.channels) << row.description;
        EXPECT_EQ(format.layout, row.layout) << row.description;
        EXPECT_EQ(format.description, row.description);
    }
    // Index 9 is past the five rows, so the device is expected to settle on the last one, 4.
    device->setAudioFormat(9);
    EXPECT_EQ(device->currentAudioFormat(), 4u);
}

// 800.8 samples a frame at 59.94 Hz: five frames carry 4004, not 4000.
TEST_F(BmdFixture, AudioCadenceCarriesEverySample)
{
    DeckLinkStandIn::BoardScript script = board("Board");
    // The scripted board lists 720p at 50 and 59.94 Hz only, so the modes behind video formats 9
    // and 6 are added here with their exact frame durations.
    script.displayModes.push_back({0x48703239, 1920, 1080, 1001, 30000}); // 'Hp29'
    script.displayModes.push_back({0x32337073, 1920, 1080, 1001, 24000}); // '23ps'
    DeckLinkStandIn::setBoards({script});
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    ZolApp::VideoDevice* device = plugin.object<ZolApp::VideoModule>()->devices().at(0);
    struct Case
    {
        size_t videoFormat;
        std::vector<size_t> cadence;
    };
    // A frame holds 48000 * duration / scale samples, and each entry is the step between running
    // totals rounded down. At 1001/60000 the share is 800.8, the totals are 800, 1601, 2402, 3203
    // and 4004, and so the steps are 800 and then four times 801. At 1001/30000 the share is
    // 1601.6, which gives 1601, 1602, 1601, 1602, 1602.
    const Case cases[] = {{0, {960, 960, 960, 960, 960}},
                          {1, {800, 801, 801, 801, 801}},
                          {9, {1601, 1602, 1601, 1602, 1602}},
                          {6, {2002, 2002, 2002, 2002, 2002}}};
    for (const Case& c : cases)
    {
        device->setVideoFormat(c.videoFormat);
        {
            // Swallows the lines that open prints; the inner block ends the capture before the
            // checks.
            ZolTest::CapturedOutput quiet;
            device->open({});
        }
        std::vector<size_t> sizes;
        device->audioFrameSizeSequence(sizes);
        EXPECT_EQ(sizes, c.cadence) << device->format().description;
        // No frame has been transferred yet, so the current size is still the first step of the
        // cadence.
        EXPECT_EQ(device->currentAudioFrameSize(), c.cadence[0]);
        device->close();
    }
}

} // namespace
