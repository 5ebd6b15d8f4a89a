// The formats a DeckLink device offers: the display modes its board plays in
// some pixel format, and the pixel formats of the chosen mode and transport.
#include "BmdFixture.h"

#include <ZolTest/PluginLoader.h>

namespace {

using ZolTest::PluginLoader;
using Strings = std::vector<std::string>;

// 'hp50' and the other codes as the stand-in logs them.
const char* const hp50 = "68703530";
const char* const hp59 = "68703539";

// Lists the descriptions in index order, so one comparison covers both the count and the order.
Strings dataFormatNames(const ZolApp::VideoDevice* device)
{
    Strings names;
    for (size_t i = 0; i < device->numDataFormats(); ++i) names.push_back(device->dataFormatAtIndex(i).description);
    return names;
}

TEST_F(BmdFixture, VideoFormatTableRows)
{
    DeckLinkStandIn::setBoards({board("Board")});
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    const ZolApp::VideoDevice* device = plugin.object<ZolApp::VideoModule>()->devices().at(0);
    // The board accepts every mode, so this is the whole table; a board that refuses some gets a
    // shorter one, as the next test shows.
    ASSERT_EQ(device->numVideoFormats(), 70u);
    struct Row
    {
        size_t index;
        size_t width, height;
        float hz;
        const char* description;
    };
    // Samples from both ends and the middle of the table, including an interlaced row whose rate
    // is given per frame (29.97) while its description gives fields (59.94Hz).
    const Row rows[] = {{0, 1280, 720, 50.0f, "720p 50Hz"},
                        {4, 1920, 1080, 29.97f, "1080i 59.94Hz"},
                        {6, 1920, 1080, 23.98f, "1080p 23.98Hz"},
                        {29, 3840, 2160, 60.0f, "2160p (3840x2160) UHD 4K 60Hz"},
                        {55, 2048, 1080, 47.95f, "1080p (2048x1080) DCI 2K 47.95Hz"},
                        {65, 8192, 4320, 48.0f, "4320p (8192x4320) DCI 8K 48Hz"},
                        {69, 4096, 2160, 120.0f, "4096p (4096x2160) DCI 4K 120Hz"}};
    for (const Row& row : rows)
    {
        const ZolApp::VideoDevice::VideoFormat format = device->videoFormatAtIndex(row.index);
        EXPECT_EQ(format.width, row.width) << row.description;
        EXPECT_EQ(format.height, row.height) << row.description;
        EXPECT_EQ(format.hz, row.hz) << row.description;
        EXPECT_EQ(format.pixelAspect, 1.0f);
        EXPECT_EQ(format.pixelScale, 1.0f);
        EXPECT_EQ(format.description, row.description);
    }
    // The codes asked for, in table order, one per pixel format.
    const Strings questions = supportQuestions();
    // 70 modes times 10 data formats, five mono and five stereo. The exact count leaves no room
    // for a question asked twice.
    ASSERT_EQ(questions.size(), 700u);
    // Question 10 * mode + format belongs to that pair. Entry 5 is therefore the first stereo
    // format of mode 0: the same pixel format as entry 0, but with flag 2 instead of 0.
    EXPECT_EQ(questions[0], std::string("IDeckLinkOutput::DoesSupportVideoMode(") + hp50 + ",32767579,0)");
    EXPECT_EQ(questions[5], std::string("IDeckLinkOutput::DoesSupportVideoMode(") + hp50 + ",32767579,2)");
    EXPECT_EQ(questions[10 * 6], "IDeckLinkOutput::DoesSupportVideoMode(32337073,32767579,0)"); // '23ps'
    // The last question of all: 10 * 69 + 9 = 699, the stereo form of the last pixel format in the
    // last mode.
    EXPECT_EQ(questions[10 * 69 + 9], "IDeckLinkOutput::DoesSupportVideoMode(34643132,5231324c,2)"); // '4d12' 'R12L'
}

TEST_F(BmdFixture, DataFormatsAt720p50ThenForTheChosenMode)
{
    DeckLinkStandIn::BoardScript script = board("Board");
    // 720p 50Hz only in 8-bit YUV (mono and stereo); 720p 59.94Hz in everything.
    script.supports = [](BMDDisplayMode mode, BMDPixelFormat format, BMDSupportedVideoModeFlags) {
        // The flags are ignored, so 8-bit YUV at 50 Hz is accepted for mono and stereo alike,
        // which gives two data formats there.
        return mode == 0x68703539 || (mode == 0x68703530 && format == bmdFormat8BitYUV);
    };
    DeckLinkStandIn::setBoards({script});
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    ZolApp::VideoDevice* device = plugin.object<ZolApp::VideoModule>()->devices().at(0);
    // A mode that no pixel format plays in is left out, so the indices close up and 59.94 Hz
    // becomes number 1.
    EXPECT_EQ(device->numVideoFormats(), 2u);
    EXPECT_EQ(dataFormatNames(device), (Strings{"8 Bit YUV", "Stereo 8 Bit YUV"}));
    EXPECT_EQ(device->dataFormatAtIndex(0).iformat, ZolApp::VideoDevice::YCbCr8_422);

    // Index 7 is past the two modes left and is expected to land on the last, 1. Choosing the mode
    // also rebuilds the data formats, from two to ten.
    device->setVideoFormat(7);
    EXPECT_EQ(device->currentVideoFormat(), 1u);
    EXPECT_EQ(device->format().description, "720p 59.94Hz");
    EXPECT_EQ(device->timing().hz, 59.94f);
    const Strings all = {"8 Bit YUV",        "10 Bit YUV",        "8 Bit RGBA",        "10 Bit RGB",
                         "12 Bit RGB",       "Stereo 8 Bit YUV",  "Stereo 10 Bit YUV", "Stereo 8 Bit RGBA",
                         "Stereo 10 Bit RGB", "Stereo 12 Bit RGB"};
    EXPECT_EQ(dataFormatNames(device), all);
    const ZolApp::VideoDevice::InternalDataFormat layouts[] = {
        ZolApp::VideoDevice::YCbCr8_422, ZolApp::VideoDevice::YCbCr10_V210, ZolApp::VideoDevice::BGRA8,
        ZolApp::VideoDevice::RGB10X2, ZolApp::VideoDevice::RGB16};
    // The stereo formats repeat the five mono layouts in the same order, so entry 7 is laid out
    // like entry 2, BGRA8.
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(device->dataFormatAtIndex(i).iformat, layouts[i % 5]) << i;
}

TEST_F(BmdFixture, TransportDecidesTheLinkFlagAskedForMonoFormats)
{
    DeckLinkStandIn::setBoards({board("Board")});
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    ZolApp::VideoDevice* device = plugin.object<ZolApp::VideoModule>()->devices().at(0);
    EXPECT_EQ(device->currentVideo4KTransport(), 1u);
    ASSERT_EQ(device->numVideo4KTransports(), 5u);
    EXPECT_EQ(device->video4KTransportAtIndex(4).description, "Quad Link-Square Division Quad Split mode");

    struct Case
    {
        size_t transport;
        const char* monoFlag;
    };
    // Transports 3 and 4 share flag 16, and 0 and 1 share flag 4. Transport 9 does not exist; it
    // is expected to ask with flag 0 rather than borrow the flag of the last transport.
    for (const Case& c : {Case{0, "4"}, Case{1, "4"}, Case{2, "8"}, Case{3, "16"}, Case{4, "16"}, Case{9, "0"}})
    {
        // The transport goes first, since the questions asked when the mode is chosen depend on
        // it. The log is cleared in between, so that only the questions from setVideoFormat are
        // counted.
        device->setVideo4KTransport(c.transport);
        DeckLinkStandIn::clearCalls();
        device->setVideoFormat(1);
        const Strings questions = supportQuestions();
        // Only the chosen mode is asked about again: ten questions, not the 700 of a full listing.
        ASSERT_EQ(questions.size(), 10u);
        // The flag is the last argument, so the text after the last comma is compared together
        // with its closing bracket. The first five questions are mono and follow the transport;
        // the stereo five keep flag 2.
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(questions[i].substr(questions[i].rfind(',') + 1), std::string(i < 5 ? c.monoFlag : "2") + ")")
                << "transport " << c.transport << ": " << questions[i];
        // The mode code must come straight after the opening bracket, which makes it the first
        // argument.
        EXPECT_EQ(questions[0].find(hp59), questions[0].find('(') + 1);
    }
}

TEST_F(BmdFixture, SyncAndFixedAnswers)
{
    DeckLinkStandIn::setBoards({board("Board")});
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    ZolApp::VideoDevice* device = plugin.object<ZolApp::VideoModule>()->devices().at(0);
    EXPECT_EQ(device->numSyncModes(), 1u);
    // There is one sync mode, and an index past it still gets the same answer.
    EXPECT_EQ(device->syncModeAtIndex(3).description, "Free Running");
    // No sync source is counted, yet one asked for by index is still described, and the chosen
    // index is kept as given, not clamped.
    EXPECT_EQ(device->numSyncSources(), 0u);
    EXPECT_EQ(device->syncSourceAtIndex(1).description, "SDI");
    device->setSyncSource(1);
    EXPECT_EQ(device->currentSyncSource(), 1u);
    EXPECT_EQ(device->deviceLatency(), 0.0);
    EXPECT_FALSE(device->willBlockOnTransfer());
    EXPECT_EQ(device->asyncMaxMappedBuffers(), 5u);
    // The device is never opened here, so these are the answers of a closed one, with a width of
    // 0.
    EXPECT_FALSE(device->isOpen());
    EXPECT_FALSE(device->isStereo());
    EXPECT_EQ(device->width(), 0u);
}

} // namespace
