// The device base: defaults, clock, latency, audio cadence and identifiers.
#include "ScriptedDevice.h"

#include <StringHash.h>

#include <gtest/gtest.h>

#include <unistd.h>

using ZolApp::VideoDevice;
using ZolApp::VideoModule;

// Checks what a device answers before anything is configured. The qualified calls such as
// base.VideoDevice::dataFormatAtIndex(0) bypass virtual dispatch, so they reach the base versions
// even though ScriptedDevice overrides them.
TEST(VideoDevice, BaseDefaults)
{
    NamedModule module("Module");
    ScriptedDevice device(&module, "Device", 0x126D);
    const VideoDevice& base = device;
    EXPECT_EQ(base.capabilities(), 0x126Du);
    EXPECT_EQ(base.module(), &module);
    EXPECT_EQ(base.physicalDevice(), &device);
    EXPECT_EQ(base.hardwareIdentification(), "Device");
    EXPECT_EQ(base.eventNodeName(), "Device");
    EXPECT_EQ(base.VideoDevice::dataFormatAtIndex(0).iformat, VideoDevice::RGBA16F);
    EXPECT_EQ(base.VideoDevice::videoFormatAtIndex(0).hz, 0.0f);
    EXPECT_EQ(base.asyncMaxMappedBuffers(), 1u);
    EXPECT_EQ(base.pixelAspect(), 1.0f);
    EXPECT_FALSE(base.audioOutputEnabled());

    // A device stands for itself until another one is set as its physical device.
    ScriptedDevice physical(&module, "Physical");
    device.setPhysicalDevice(&physical);
    EXPECT_EQ(base.physicalDevice(), &physical);

    VideoModule& plain = module;
    EXPECT_EQ(plain.VideoModule::name(), "UNNAMED");
    EXPECT_TRUE(plain.devices().empty());
    EXPECT_EQ(plain.deviceFromPosition(0, 0), nullptr);
}

TEST(VideoDevice, PixelSizes)
{
    // Indexed by the numeric value of InternalDataFormat, so the order must follow the enum. A
    // format inserted before YCbCr16_P216 needs its size inserted at the same place, or the later
    // entries shift.
    const size_t sizes[] = {3, 4, 4, 6, 8, 4, 4, 6, 8, 12, 16, 3, 3, 3, 4, 4, 4};
    for (int f = 0; f <= VideoDevice::YCbCr16_P216; ++f)
        EXPECT_EQ(VideoDevice::pixelSizeInBytes(VideoDevice::InternalDataFormat(f)), sizes[f]) << "format " << f;
}

TEST(VideoDevice, ClockFollowsTheCurrentRate)
{
    NamedModule module("Module");
    ScriptedDevice device(&module, "Device");
    device.videoFormats = {videoFormat(1920, 1080, 25.0f, "1080p25"), videoFormat(1920, 1080, 50.0f, "1080p50")};
    // Five ticks give the reset something to clear; without them a resetClock that did nothing
    // would pass.
    for (int i = 0; i < 5; ++i) device.incrementClock();
    device.resetClock();
    EXPECT_EQ(device.nextFrame(), 0u);
    EXPECT_EQ(device.outputTime(), 0.0);
    // Three frames at 25 Hz are 3 / 25 = 0.12 seconds.
    for (int i = 0; i < 3; ++i) device.incrementClock();
    EXPECT_EQ(device.nextFrame(), 3u);
    EXPECT_DOUBLE_EQ(device.outputTime(), 0.12);
    EXPECT_DOUBLE_EQ(device.nextFrameTime(), 0.12);
    EXPECT_EQ(device.inputTime(), 0.0);

    // A new format changes the time base at the next frame.
    device.setVideoFormat(1);
    // The frame count carries on across the format change and the whole count is divided by the
    // new rate: 4 / 50 = 0.08, not 0.12 + 0.02.
    device.incrementClock();
    EXPECT_DOUBLE_EQ(device.outputTime(), 4.0 / 50.0);
}

TEST(VideoDevice, Latency)
{
    NamedModule module("Module");
    ScriptedDevice device(&module, "Device");
    device.videoFormats = {videoFormat(1280, 720, 50.0f, "720p50")};
    // The total adds three parts: 2 frames at 50 Hz are 0.04 s, the fixed latency is 0.01 s and
    // the device reports 0.04 s itself, which makes 0.09 s.
    device.setFrameLatency(2);
    device.setFixedLatency(0.01);
    device.latency = 0.04;
    EXPECT_EQ(device.frameLatencyInFrames(), 2.0);
    EXPECT_EQ(device.fixedLatency(), 0.01);
    EXPECT_DOUBLE_EQ(device.frameLatencyInSeconds(), 0.04);
    EXPECT_DOUBLE_EQ(device.totalLatencyInSeconds(), 0.09);
}

TEST(VideoDevice, AudioCadence)
{
    NamedModule module("Module");
    ScriptedDevice device(&module, "Device");
    // 29.97 Hz needs a varying number of samples per frame, so its cadence has several entries,
    // while 25 Hz at 48 kHz divides evenly into 1920.
    device.videoFormats = {videoFormat(1920, 1080, 29.97f, "1080p29.97"), videoFormat(1920, 1080, 25.0f, "1080p25")};

    // No cadence: nothing to divide by or index, so no samples.
    EXPECT_EQ(device.currentAudioFrameSizeIndex(), 0u);
    EXPECT_EQ(device.currentAudioFrameSize(), 0u);

    device.cadence = {1602, 1601, 1602, 1601, 1602};
    device.setAudioFormat(0); // forgets the empty cadence
    // Taken after the queries on the empty cadence, so the check below counts just the requests
    // made by the loop.
    const int requests = device.cadenceRequests;
    // Seven frames over a cadence of five: frames 5 and 6 wrap to entries 0 and 1, giving 1602 and
    // 1601 again.
    const size_t expected[] = {1602, 1601, 1602, 1601, 1602, 1602, 1601};
    for (size_t frame = 0; frame < 7; ++frame)
    {
        EXPECT_EQ(device.currentAudioFrameSizeIndex(), frame % 5);
        EXPECT_EQ(device.currentAudioFrameSize(), expected[frame]);
        device.incrementClock();
    }
    EXPECT_EQ(device.cadenceRequests, requests + 1); // asked once, then cached

    device.cadence = {1920};
    // Setting the format must drop the cached five entries. With a single entry the index is 0
    // whatever the clock has reached.
    device.setVideoFormat(1);
    EXPECT_EQ(device.currentAudioFrameSize(), 1920u);
    EXPECT_EQ(device.currentAudioFrameSizeIndex(), 0u);
}

TEST(VideoDevice, HumanReadableIDs)
{
    NamedModule module("AJA");
    ScriptedDevice device(&module, "Kona 5");
    device.videoFormats = {videoFormat(1920, 1080, 25.0f, "1080p 25")};
    device.dataFormats = {dataFormat(VideoDevice::YCbCr10_422, "10 Bit YCrCb 4:2:2")};
    // The zeroed buffer and the length one short of its size keep the name terminated even if
    // gethostname truncates it.
    char host[1024] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);

    // The numbers are cast to IDType, so the table also fixes the enum's values. 6 and -1 lie
    // outside the handled types and must give an empty text.
    const struct
    {
        int type;
        std::string text;
    } cases[] = {
        {0, std::string(host) + "/AJA/Kona 5/1080p 25/10 Bit YCrCb 4:2:2"},
        {1, "AJA/Kona 5/1080p 25/10 Bit YCrCb 4:2:2"},
        {2, "AJA/Kona 5/1080p 25"},
        {3, "AJA/Kona 5/10 Bit YCrCb 4:2:2"},
        {4, "AJA/Kona 5"},
        {5, "AJA"},
        {6, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device.humanReadableID(VideoDevice::IDType(c.type)), c.text) << "type " << c.type;
}

TEST(VideoDevice, HashIDsIgnoreSpacesAndMatchTheHostsHash)
{
    // The names differ only in their spaces, so equal hashes show that spaces are removed before
    // hashing.
    NamedModule spaced("NDI Module"), plain("NDIModule");
    ScriptedDevice a(&spaced, "NDI Video Device"), b(&plain, "NDIVideoDevice");
    EXPECT_EQ(a.hashID(VideoDevice::DeviceID), b.hashID(VideoDevice::DeviceID));
    // The same number as for "NDIModule/NDIVideoDevice" in StringHashKnownAnswers, which ties the
    // identifier's text and the hash function together.
    EXPECT_EQ(a.hashID(VideoDevice::DeviceID), 0xa4c7476a8f257983u);
    EXPECT_NE(a.hashID(VideoDevice::DeviceID), a.hashID(VideoDevice::ModuleID));

    NamedModule aja("AJA");
    ScriptedDevice c(&aja, "Kona");
    EXPECT_EQ(c.hashID(VideoDevice::ModuleID), 0x5129dfd5b01fd6b0u);
    // An unhandled type hashes the empty text and does not yield 0.
    EXPECT_EQ(c.hashID(VideoDevice::IDType(6)), 0x1c97da6f7f24eba6u); // the empty text
}

// Literal answers keep the test independent of the Boost installed. A change to stringHash that
// fails here would also change the device identifiers built on it.
TEST(VideoDevice, StringHashKnownAnswers)
{
    // Answers of Boost's container_hash 1.82 for std::string: tails of 0, 1,
    // 3 and 5 bytes, one whole word and three.
    const struct
    {
        const char* text;
        uint64_t hash;
    } cases[] = {
        {"", 0x1c97da6f7f24eba6},
        {"a", 0x5dc94fb3ff4ecd1c},
        {"AJA", 0x5129dfd5b01fd6b0},
        {"ABCDE", 0x216d9d7837583ee6},
        {"01234567", 0x0093501c7372d023},
        {"NDIModule/NDIVideoDevice", 0xa4c7476a8f257983},
    };
    for (const auto& c : cases) EXPECT_EQ(ZolApp::stringHash(c.text), c.hash) << '"' << c.text << '"';
}
