// The NDI module and device as the host sees them before any frame: entry
// points, format tables, options and opening the sender.
#include "NDIPluginFixture.h"

#include <ZolExc/Exception.h>
#include <ZolTest/ScopedEnv.h>

#include <numeric>
#include <stdexcept>

// Exercises the plugin without sending a picture: loading it, listing its formats, reading its
// options, and opening and closing the sender. The NDI library is replaced by a recorder that
// counts calls and can be told to fail, so the tests check both what the device reports and what
// it asked of the library. Formats are chosen by index while the device is closed. Opening then
// reads the options, works out the audio cadence and creates the sender, and closing destroys it.
TEST(NDIModule, OnlyModeZeroAndOnlyWithTheRunTime)
{
    // Calls recorded by earlier tests would spoil the counts below.
    NDIRecord::clear();
    {
        const ZolTest::PluginLoader other("NDI", 1);
        EXPECT_EQ(other.object<ZolApp::VideoModule>(), nullptr);
    }
    NDIRecord::Record record = NDIRecord::record();
    // Counts cannot be negative, so a zero sum means that none of the three functions was called:
    // the mode is refused before the library is touched.
    EXPECT_EQ(record.initializeCalls + record.destroyCalls + record.versionCalls, 0);

    // The setting is shared by the whole test program, so it is put back below before other tests
    // load the module.
    NDIRecord::setInitializeFails(true);
    {
        const ZolTest::PluginLoader failing("NDI", 0);
        EXPECT_EQ(failing.object<ZolApp::VideoModule>(), nullptr);
    }
    NDIRecord::setInitializeFails(false);
    record = NDIRecord::record();
    // The failed start is tried once and not repeated.
    EXPECT_EQ(record.initializeCalls, 1);
    EXPECT_EQ(record.liveSenders, 0);
    NDIRecord::clear();
}

TEST_F(NDIPluginTest, ModuleNamesAndItsOneDevice)
{
    EXPECT_EQ(module->name(), "NDIModule");
    EXPECT_EQ(module->SDKIdentifier(), std::string("NDI SDK Version ") + NDIRecord::versionText());
    EXPECT_EQ(module->SDKInfo(), "");
    EXPECT_TRUE(module->isOpen());
    EXPECT_EQ(device->name(), "NDIVideoDevice");
    EXPECT_EQ(device->capabilities(), 0x126Du);
    EXPECT_FALSE(device->isOpen());
    // Before the first open the device has no frame size to report.
    EXPECT_EQ(device->width(), 0u);
    EXPECT_FALSE(device->willBlockOnTransfer());
    EXPECT_TRUE(device->readyForTransfer());
    EXPECT_EQ(device->deviceLatency(), 0.0);
    module->close();
    EXPECT_FALSE(module->isOpen());
    // Read here, before the fixture's own teardown, so the one call comes from the close above.
    EXPECT_EQ(NDIRecord::record().destroyCalls, 1);
}

TEST_F(NDIPluginTest, VideoFormatsByRow)
{
    struct Row
    {
        size_t index;
        size_t width, height;
        float hz;
        const char* description;
    };
    // A sample of the 39 rows that includes the first and the last, so a row added or removed in
    // between shifts an index and shows.
    const std::vector<Row> rows = {
        {0, 1280, 720, 23.98f, "720p 23.98Hz"},
        {2, 1280, 720, 29.97f, "720p 29.97Hz"},
        {6, 1280, 720, 60.0f, "720p 60Hz"},
        {9, 1920, 1080, 25.0f, "1080p 25Hz"},
        {15, 2048, 1080, 23.98f, "1080p (2048x1080) DCI 2K 23.98Hz"},
        {29, 3840, 2160, 59.94f, "2160p (3840x2160) UHD 4K 59.94Hz"},
        {37, 4096, 2160, 59.94f, "2160p (4096x2160) DCI 4K 59.94Hz"},
        {38, 4096, 2160, 60.0f, "2160p (4096x2160) DCI 4K 60Hz"},
    };
    ASSERT_EQ(device->numVideoFormats(), 39u);
    for (const Row& row : rows)
    {
        const auto format = device->videoFormatAtIndex(row.index);
        EXPECT_EQ(format.width, row.width) << row.index;
        EXPECT_EQ(format.height, row.height) << row.index;
        // This is the nominal rate. The audio works with the exact one: 2002 samples a frame at 48
        // kHz mean about 23.976 Hz, not 23.98.
        EXPECT_EQ(format.hz, row.hz) << row.index;
        EXPECT_EQ(format.pixelAspect, 1.0f);
        EXPECT_EQ(format.pixelScale, 1.0f);
        EXPECT_EQ(format.description, row.description);
    }
    // Reading past the end throws, while setting past the end selects the last format: 39 becomes
    // 38.
    EXPECT_THROW(device->videoFormatAtIndex(39), std::out_of_range);
    device->setVideoFormat(39);
    EXPECT_EQ(device->currentVideoFormat(), 38u);
    EXPECT_EQ(device->timing().hz, 60.0f);
    EXPECT_EQ(device->format().description, "2160p (4096x2160) DCI 4K 60Hz");
}

TEST_F(NDIPluginTest, DataAudioAndSyncFormats)
{
    ASSERT_EQ(device->numDataFormats(), 3u);
    const std::vector<std::pair<ZolApp::VideoDevice::InternalDataFormat, const char*>> data = {
        {ZolApp::VideoDevice::RGBA8, "8-bit RGBA"},
        {ZolApp::VideoDevice::BGRA8, "8-bit BGRA"},
        {ZolApp::VideoDevice::YCbCr16_P216, "16-bit YCbCr 4:2:2 (P216)"},
    };
    for (size_t i = 0; i < data.size(); ++i)
    {
        EXPECT_EQ(device->dataFormatAtIndex(i).iformat, data[i].first);
        EXPECT_EQ(device->dataFormatAtIndex(i).description, data[i].second);
    }

    struct AudioRow
    {
        size_t index;
        ZolAudio::Format format;
        size_t channels;
        int layout;
        const char* description;
    };
    // In the rows from index 5 on, the channel count is the index plus 5 and the layout number the
    // index plus 10, so index 27 has 32 channels and layout 37.
    const std::vector<AudioRow> audio = {
        {0, ZolAudio::Int16Format, 2, 2, "16-bit 48kHz Stereo"},
        {1, ZolAudio::Int32Format, 2, 2, "32-bit 48kHz Stereo"},
        {2, ZolAudio::Float32Format, 8, 12, "32-bit Float 48kHz 7.1 Surround"},
        {3, ZolAudio::Int32Format, 8, 11, "32-bit 48kHz 7.1 Surround SDDS"},
        {5, ZolAudio::Int32Format, 10, 15, "32-bit 48kHz 9.1 Surround"},
        {6, ZolAudio::Int32Format, 11, 16, "32-bit 48kHz 11 channel"},
        {27, ZolAudio::Int32Format, 32, 37, "32-bit 48kHz 32 channel"},
    };
    ASSERT_EQ(device->numAudioFormats(), 28u);
    for (const AudioRow& row : audio)
    {
        const auto format = device->audioFormatAtIndex(row.index);
        EXPECT_EQ(format.hz, 48000.0);
        EXPECT_EQ(format.prec, row.format) << row.index;
        EXPECT_EQ(format.numChannels, row.channels) << row.index;
        EXPECT_EQ(int(format.layout), row.layout) << row.index;
        EXPECT_EQ(format.description, row.description);
    }
    EXPECT_THROW(device->audioFormatAtIndex(28), std::out_of_range);
    for (size_t index : {28u, 1000u})
    {
        // Goes back to the first format each time, or the second index would pass on the 27 left
        // by the one before.
        device->setAudioFormat(0);
        device->setAudioFormat(index);
        EXPECT_EQ(device->currentAudioFormat(), 27u) << index;
    }

    ASSERT_EQ(device->numSyncModes(), 1u);
    EXPECT_EQ(device->syncModeAtIndex(0).description, "Free Running");
    EXPECT_THROW(device->syncModeAtIndex(1), std::out_of_range);
    EXPECT_EQ(device->numSyncSources(), 0u);
}

TEST_F(NDIPluginTest, OptionsFromArgumentsAndEnvironment)
{
    struct Case
    {
        const char* method;     // XQ_NDI_METHOD, or null
        const char* ringEnv;    // XQ_NDI_RING_BUFFER_SIZE, or null
        std::vector<std::string> args;
        size_t ring;
        const char* expected;   // a line the device writes
    };
    // The order of the rows matters, since one device serves them all. A refused option leaves the
    // ring as the last open set it, so that row's 5 depends on the rows above it. The --help row
    // gets 5 after a row that set 2, so an accepted command line without a size returns to the
    // default. Arguments win over the environment: 3 there and 4 here give 4. Method names are
    // case-sensitive, and "Basic" falls back to the immediate copy.
    const std::vector<Case> cases = {
        {nullptr, nullptr, {}, 5, "INFO: using PBOs with immediate copy\n"},
        {"basic", nullptr, {}, 5, "INFO: using basic readback\n"},
        {"Basic", nullptr, {}, 5, "INFO: using PBOs with immediate copy\n"},
        {"ipbo", nullptr, {}, 5, "INFO: using PBOs with immediate copy\n"},
        // Nothing is stored: the ring keeps its size (5 here), the rest its defaults.
        {nullptr, nullptr, {"--frobnicate"}, 5, "ERROR: DNI_ARGS: "},
        {nullptr, nullptr, {"--method", "basic"}, 5, "INFO: using basic readback\n"},
        {nullptr, "3", {}, 3, "INFO: ringbuffer size 3\n"},
        {nullptr, "3", {"--ring-buffer-size", "4"}, 4, "INFO: ringbuffer size 4\n"},
        {nullptr, nullptr, {"-s", "2"}, 2, "INFO: ringbuffer size 2\n"},
        {nullptr, nullptr, {"--help"}, 5, "NDI Device Options"},
    };
    for (const Case& c : cases)
    {
        // Both variables are set for one pass only and must be in place before open, which reads
        // them.
        const ZolTest::ScopedEnv method("XQ_NDI_METHOD", c.method);
        const ZolTest::ScopedEnv ring("XQ_NDI_RING_BUFFER_SIZE", c.ringEnv);
        const std::string output = open(c.args);
        // Opening succeeds in every row, even after an unknown option or a request for help.
        EXPECT_TRUE(device->isOpen());
        EXPECT_EQ(device->asyncMaxMappedBuffers(), c.ring) << output;
        EXPECT_NE(output.find(c.expected), std::string::npos) << output;
        device->close();
        EXPECT_FALSE(device->isOpen());
    }
    // One sender was created for each open, and each time with a null settings pointer.
    EXPECT_EQ(NDIRecord::record().createSettings,
              std::vector<const NDIlib_send_create_t*>(cases.size(), nullptr));
}

TEST_F(NDIPluginTest, RingSizesBelowOneAreRefusedBeforeAnything)
{
    for (const char* size : {"0", "-1", "-2147483648"})
    {
        EXPECT_THROW(
            {
                try
                {
                    open({"--ring-buffer-size", size});
                }
                catch (const std::out_of_range& e)
                {
                    // The message is checked here and the exception thrown on, so that
                    // EXPECT_THROW can check its type as well.
                    EXPECT_STREQ(e.what(), "deque");
                    throw;
                }
            },
            std::out_of_range)
            << size;
        EXPECT_FALSE(device->isOpen());
        // The refused size is not stored, and the default is still in force.
        EXPECT_EQ(device->asyncMaxMappedBuffers(), 5u);
    }
    // The failure comes before any attempt to create a sender, so there is nothing to undo.
    EXPECT_TRUE(NDIRecord::record().createSettings.empty());
}

TEST_F(NDIPluginTest, SenderFailureLeavesTheDeviceClosed)
{
    NDIRecord::setSenderCreateFails(true);
    try
    {
        open();
        FAIL() << "open succeeded without a sender";
    }
    catch (const ZolExc::Exception& e)
    {
        EXPECT_STREQ(e.what(), "Could not create NDI sender.");
    }
    EXPECT_FALSE(device->isOpen());
    // The same device is opened again, which shows that the failed attempt left nothing behind
    // that blocks a later one.
    NDIRecord::setSenderCreateFails(false);
    open();
    EXPECT_TRUE(device->isOpen());
    EXPECT_EQ(NDIRecord::record().liveSenders, 1);
    device->close();
    EXPECT_EQ(NDIRecord::record().liveSenders, 0);
}

TEST_F(NDIPluginTest, AudioCadenceHoldsTheExactSamplesOfFiveFrames)
{
    struct Case
    {
        size_t videoFormat;
        std::vector<size_t> cadence;
    };
    // The fractional rates spread their remainder over five frames. At 59.94 a frame lasts 800.8
    // samples, so the totals rounded down are 800, 1601, 2402, 3203 and 4004, giving one 800 and
    // four 801s. The cadence depends on the rate and not on the picture size, as formats 5 and 13
    // show.
    const std::vector<Case> cases = {
        {0, {2002, 2002, 2002, 2002, 2002}},  // 23.98
        {1, {2000, 2000, 2000, 2000, 2000}},  // 24
        {2, {1601, 1602, 1601, 1602, 1602}},  // 29.97
        {5, {800, 801, 801, 801, 801}},       // 59.94
        {9, {1920, 1920, 1920, 1920, 1920}},  // 1080p 25
        {12, {960, 960, 960, 960, 960}},      // 1080p 50
        {13, {800, 801, 801, 801, 801}},      // 1080p 59.94
    };
    std::vector<size_t> sizes;
    device->audioFrameSizeSequence(sizes);
    EXPECT_EQ(sizes, std::vector<size_t>(5, 0)); // before the first open
    for (const Case& c : cases)
    {
        // The format is set while the device is closed, and the cadence is read after the open
        // that works it out.
        device->setVideoFormat(c.videoFormat);
        open();
        device->audioFrameSizeSequence(sizes);
        EXPECT_EQ(sizes, c.cadence) << c.videoFormat;
        // A newly opened device starts at the first entry of the cadence.
        EXPECT_EQ(device->currentAudioFrameSize(), c.cadence[0]);
        device->close();
    }
}

TEST_F(NDIPluginTest, ClosedDeviceIgnoresTransfers)
{
    // One full stereo frame of 16-bit samples at the default format, so its size is no reason for
    // it to be ignored.
    short samples[2 * 2002] = {};
    device->transferAudio(samples, 2002);
    // Null frames are accepted here because a closed device returns without using them.
    device->transfer(nullptr);
    device->transfer2(nullptr, nullptr);
    EXPECT_TRUE(NDIRecord::record().sent.empty());
}
