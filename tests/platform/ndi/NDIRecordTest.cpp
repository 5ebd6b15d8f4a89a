// The recording run-time: pictures kept as a receiver reads them, audio
// values, sender bookkeeping, misuse and scripted failures.
#include <NDI/NDILib.h>
#include <NDI/NDIRecord.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The record and the failure switches belong to the run-time and not to a test, so they outlive
// each one. Clearing on both sides keeps a test from seeing another's calls, and switching the
// failures off in TearDown keeps a test that leaves one on from breaking the next.
class NDIRecordTest : public testing::Test
{
  protected:
    void SetUp() override { NDIRecord::clear(); }
    void TearDown() override
    {
        NDIRecord::setInitializeFails(false);
        NDIRecord::setSenderCreateFails(false);
        NDIRecord::clear();
    }
};

// Bytes 0, 1, 2, ... in memory order.
std::vector<uint8_t> counting(size_t n)
{
    std::vector<uint8_t> bytes(n);
    // The cast would wrap after 255. The buffers here have 16 and 24 bytes, so a byte's value is
    // also its offset, and a wrong picture shows which bytes were read.
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i);
    return bytes;
}

} // namespace

TEST_F(NDIRecordTest, InitialiseVersionAndScriptedFailure)
{
    EXPECT_TRUE(NDIlib_initialize());
    NDIRecord::setInitializeFails(true);
    EXPECT_FALSE(NDIlib_initialize());
    NDIlib_destroy();
    EXPECT_STREQ(NDIlib_version(), NDIRecord::versionText());
    const NDIRecord::Record r = NDIRecord::record();
    // The call that was made to fail counts as well.
    EXPECT_EQ(r.initializeCalls, 2);
    EXPECT_EQ(r.destroyCalls, 1);
    EXPECT_EQ(r.versionCalls, 1);
}

TEST_F(NDIRecordTest, SendersAreCountedAndMisuseRecorded)
{
    // The record keeps the address of the settings, and the comparison below is by pointer, so
    // this object has to live until then.
    const NDIlib_send_create_t settings;
    NDIlib_send_instance_t a = NDIlib_send_create(&settings);
    NDIlib_send_instance_t b = NDIlib_send_create(nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(NDIRecord::record().liveSenders, 2);
    NDIlib_send_destroy(a);
    NDIlib_send_destroy(b);
    NDIRecord::Record r = NDIRecord::record();
    EXPECT_EQ(r.liveSenders, 0);
    EXPECT_EQ(r.createSettings, (std::vector<const NDIlib_send_create_t*>{&settings, nullptr}));
    EXPECT_EQ(r.misuses, 0);

    // Two rows of two 4-byte pixels at a stride of 8 fill the 16 bytes exactly. The frame is
    // sound, so the sender alone makes the calls below wrong.
    std::vector<uint8_t> pixels = counting(16);
    NDIlib_video_frame_v2_t frame;
    frame.xres = 2;
    frame.yres = 2;
    frame.FourCC = NDIlib_FourCC_video_type_RGBA;
    frame.p_data = pixels.data();
    frame.line_stride_in_bytes = 8;
    NDIlib_send_send_video_v2(nullptr, &frame);
    NDIlib_send_send_video_v2(a, &frame); // destroyed
    NDIlib_audio_frame_interleaved_16s_t audio;
    NDIlib_util_send_send_audio_interleaved_16s(b, &audio);
    NDIlib_send_destroy(a);
    r = NDIRecord::record();
    // One each for the null sender, the video sent to a after its destruction, the audio sent to b
    // after its destruction and the second destroy of a. None of them may leave an entry in sent.
    EXPECT_EQ(r.misuses, 4);
    EXPECT_TRUE(r.sent.empty());

    // A create that fails returns null and must not raise the count of live senders.
    NDIRecord::setSenderCreateFails(true);
    EXPECT_EQ(NDIlib_send_create(nullptr), nullptr);
    EXPECT_EQ(NDIRecord::record().liveSenders, 0);
}

TEST_F(NDIRecordTest, PicturesAreReadRowByRowWithTheirStride)
{
    struct Case
    {
        NDIlib_FourCC_video_type_e fourCC;
        int stride;     // bytes; negative: bottom row in memory first
        size_t offset;  // of p_data into the buffer
        // The picture without its padding, top row first. At stride 12 a row of 8 bytes is
        // followed by 4 of padding, so row 1 starts at byte 12 and bytes 8 to 11 are missing. For
        // P216 at stride 6 the four rows start at 0, 6, 12 and 18, and chroma follows luma at the
        // same stride.
        std::vector<uint8_t> expected;
    };
    // A 2 x 2 picture in a 24-byte buffer of counting bytes.
    const std::vector<Case> cases = {
        {NDIlib_FourCC_video_type_RGBA, 8, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {NDIlib_FourCC_video_type_BGRA, 12, 0, {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19}},
        {NDIlib_FourCC_video_type_RGBA, -8, 8, {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7}},
        // Luma rows 0 and 1, then chroma rows 2 and 3, 4 bytes each.
        {NDIlib_FourCC_video_type_P216, 4, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {NDIlib_FourCC_video_type_P216, 6, 0, {0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15, 18, 19, 20, 21}},
    };
    // One sender serves all the cases, so it has to stay usable across the clear() at the end of
    // each pass.
    NDIlib_send_instance_t sender = NDIlib_send_create(nullptr);
    // The furthest read is the last P216 row at stride 6, which ends at byte 21.
    std::vector<uint8_t> buffer = counting(24);
    for (const Case& c : cases)
    {
        NDIlib_video_frame_v2_t frame;
        frame.xres = 2;
        frame.yres = 2;
        frame.FourCC = c.fourCC;
        frame.frame_rate_N = 60000;
        frame.frame_rate_D = 1001;
        frame.timestamp = 7;
        // With a negative stride p_data points at the top row, which lies last in memory: offset 8
        // and stride -8 give row 0 at bytes 8 to 15 and row 1 at bytes 0 to 7.
        frame.p_data = buffer.data() + c.offset;
        frame.line_stride_in_bytes = c.stride;
        NDIlib_send_send_video_v2(sender, &frame);
        const NDIRecord::Record r = NDIRecord::record();
        ASSERT_EQ(r.sent.size(), 1u);
        const NDIRecord::Video& v = r.sent[0].video;
        EXPECT_TRUE(r.sent[0].isVideo);
        EXPECT_EQ(v.picture, c.expected) << "stride " << c.stride;
        EXPECT_EQ(v.fourCC, uint32_t(c.fourCC));
        EXPECT_EQ(v.rateN, 60000);
        EXPECT_EQ(v.rateD, 1001);
        // The frame's timecode and format were never assigned, so these are the defaults of its
        // constructor.
        EXPECT_EQ(v.timecode, NDIlib_send_timecode_synthesize);
        EXPECT_EQ(v.timestamp, 7);
        EXPECT_EQ(v.frameFormat, NDIlib_frame_format_type_progressive);
        // Empties sent, so that the next pass finds its own frame at index 0 and the size check of
        // 1 holds.
        NDIRecord::clear();
    }
    NDIlib_send_destroy(sender);
    EXPECT_EQ(NDIRecord::record().misuses, 0);
}

TEST_F(NDIRecordTest, AudioKeepsSamplesTimesChannelsValues)
{
    NDIlib_send_instance_t sender = NDIlib_send_create(nullptr);
    // Three samples of two interleaved channels. The channel count of a16 and a32 is left at the
    // structure's default, which has to be 2 for the six and four values to be kept.
    int16_t s16[] = {1, -2, 3, -4, 5, -6};
    // The two extremes are exact in the double values of the record; a float could not hold
    // INT32_MAX.
    int32_t s32[] = {INT32_MIN, INT32_MAX, 7, 8};
    // These are exact binary fractions, so they can be compared with == after widening to double.
    float f32[] = {0.5f, -0.25f, 1.0f};
    NDIlib_audio_frame_interleaved_16s_t a16;
    a16.no_samples = 3;
    a16.reference_level = 20;
    a16.p_data = s16;
    NDIlib_audio_frame_interleaved_32s_t a32;
    a32.no_samples = 2;
    a32.p_data = s32;
    NDIlib_audio_frame_interleaved_32f_t a32f;
    a32f.no_channels = 3;
    a32f.no_samples = 1;
    a32f.sample_rate = 96000;
    a32f.p_data = f32;
    NDIlib_util_send_send_audio_interleaved_16s(sender, &a16);
    NDIlib_util_send_send_audio_interleaved_32s(sender, &a32);
    NDIlib_util_send_send_audio_interleaved_32f(sender, &a32f);
    NDIlib_send_destroy(sender);
    // Read after the sender is destroyed: what it sent has to remain in the record.
    const NDIRecord::Record r = NDIRecord::record();
    ASSERT_EQ(r.sent.size(), 3u);
    EXPECT_EQ(r.sent[0].audio.type, NDIRecord::Audio::Int16);
    EXPECT_EQ(r.sent[0].audio.values, (std::vector<double>{1, -2, 3, -4, 5, -6}));
    // The reference level is kept beside the values and does not scale them.
    EXPECT_EQ(r.sent[0].audio.referenceLevel, 20);
    EXPECT_EQ(r.sent[1].audio.type, NDIRecord::Audio::Int32);
    EXPECT_EQ(r.sent[1].audio.values, (std::vector<double>{INT32_MIN, INT32_MAX, 7, 8}));
    EXPECT_EQ(r.sent[2].audio.type, NDIRecord::Audio::Float32);
    EXPECT_EQ(r.sent[2].audio.values, (std::vector<double>{0.5, -0.25, 1.0}));
    EXPECT_EQ(r.sent[2].audio.sampleRate, 96000);
    EXPECT_EQ(r.sent[2].audio.channels, 3);
    EXPECT_EQ(r.sent[2].audio.timecode, NDIlib_send_timecode_synthesize);
    EXPECT_EQ(r.misuses, 0);
}
