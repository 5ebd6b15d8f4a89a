// Audio handed over with each frame: sample types by format, which half goes
// out, stopping, the exact cadence and short buffers.
#include "NDIGLFixture.h"

#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Hands interleaved buffers to the device, sends frames, and compares what reached the recorded
// NDI sender. A test picks its formats first, then opens and binds the device; transferAudio
// supplies the samples and the next transfer sends them ahead of its video. The record is read
// after close. It keeps audio and video in one list in sending order, from which the helper here
// takes the audio alone.
std::vector<NDIRecord::Audio> sentAudio()
{
    std::vector<NDIRecord::Audio> audio;
    for (const NDIRecord::Sent& sent : NDIRecord::record().sent)
        if (!sent.isVideo) audio.push_back(sent.audio);
    return audio;
}

// Interleaved samples counting up from `first`, in the sample type T.
template <typename T>
std::vector<T> counting(size_t values, int first)
{
    // The ramp restarts every 1000 values, which keeps it within 16 bits when started at -500 and
    // exact in a float. Started at -70000 it lies outside 16 bits, so a narrowed sample would
    // show.
    std::vector<T> samples(values);
    for (size_t i = 0; i < values; ++i) samples[i] = T(first + int(i % 1000));
    return samples;
}

template <typename T>
std::vector<double> asValues(const std::vector<T>& samples)
{
    // A double holds every int16_t, int32_t and float exactly, so one comparison serves the three
    // sample types.
    return std::vector<double>(samples.begin(), samples.end());
}

} // namespace

TEST_F(NDIGLTest, AudioGoesOutBeforeItsFrameInTheFormatsSampleType)
{
    const ZolGLF::GLFBO* frame = newFrame();
    struct Case
    {
        size_t audioFormat;
        NDIRecord::Audio::Type type;
        int channels;
    };
    const std::vector<Case> cases = {
        {0, NDIRecord::Audio::Int16, 2},
        {1, NDIRecord::Audio::Int32, 2},
        {2, NDIRecord::Audio::Float32, 8},
        {27, NDIRecord::Audio::Int32, 32},
    };
    for (const Case& c : cases)
    {
        device->setAudioFormat(c.audioFormat);
        open({"--method", "basic"});
        bind();
        const size_t samples = device->currentAudioFrameSize();
        // At 24000/1001 frames a second, 48000 samples a second give 48000 * 1001 / 24000 = 2002
        // for each frame.
        ASSERT_EQ(samples, 2002u); // 23.98 Hz
        std::vector<double> expected;
        switch (c.type)
        {
        case NDIRecord::Audio::Int16:
        {
            auto data = counting<int16_t>(samples * size_t(c.channels), -500);
            // The count passed is in sample frames, not single values: the stereo buffer holds
            // 4004 values and is announced as 2002.
            device->transferAudio(data.data(), samples);
            expected = asValues(data);
            break;
        }
        case NDIRecord::Audio::Int32:
        {
            auto data = counting<int32_t>(samples * size_t(c.channels), -70000);
            device->transferAudio(data.data(), samples);
            expected = asValues(data);
            break;
        }
        case NDIRecord::Audio::Float32:
        {
            auto data = counting<float>(samples * size_t(c.channels), -3);
            device->transferAudio(data.data(), samples);
            expected = asValues(data);
            break;
        }
        }
        device->transfer(frame);
        device->close();
        const NDIRecord::Record record = NDIRecord::record();
        // One transfer makes two entries, the audio and then the picture.
        ASSERT_EQ(record.sent.size(), 2u);
        EXPECT_FALSE(record.sent[0].isVideo);
        EXPECT_TRUE(record.sent[1].isVideo);
        const NDIRecord::Audio& audio = record.sent[0].audio;
        EXPECT_EQ(audio.type, c.type);
        EXPECT_EQ(audio.sampleRate, 48000);
        EXPECT_EQ(audio.channels, c.channels);
        EXPECT_EQ(audio.samples, int(samples));
        EXPECT_EQ(audio.timecode, NDIlib_send_timecode_synthesize);
        // Compared inside EXPECT_TRUE, so a failure does not print the vectors, which reach 2002 *
        // 32 = 64064 values.
        EXPECT_TRUE(audio.values == expected) << c.audioFormat;
        // Empties the record for the next format, which again expects exactly two entries.
        NDIRecord::clear();
    }
}

TEST_F(NDIGLTest, TheHalfFilledLastIsSentAndNullStopsAudio)
{
    const ZolGLF::GLFBO* frame = newFrame();
    open({"--method", "basic"});
    bind();
    const size_t samples = device->currentAudioFrameSize();
    // Each buffer is filled with a single number, so the values sent tell which of the two was
    // used.
    std::vector<int16_t> first(samples * 2, 1), second(samples * 2, 2);
    device->transferAudio(first.data(), samples);
    // A second buffer before any transfer takes the place of the first: the frame below goes out
    // with the 2s, and the 1s are not sent.
    device->transferAudio(second.data(), samples);
    device->transfer(frame);
    // The next two frames go out without audio, until a new buffer is supplied.
    device->transferAudio(nullptr, 0);
    device->transfer(frame);
    device->transfer(frame);
    device->transferAudio(first.data(), samples);
    device->transfer(frame);
    device->close();
    const NDIRecord::Record record = NDIRecord::record();
    std::vector<bool> kinds;
    for (const NDIRecord::Sent& sent : record.sent) kinds.push_back(sent.isVideo);
    // False is audio and true is video: a pair, two frames alone, then a pair again.
    EXPECT_EQ(kinds, (std::vector<bool>{false, true, true, true, false, true}));
    const std::vector<NDIRecord::Audio> audio = sentAudio();
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0].values, std::vector<double>(samples * 2, 2));
    EXPECT_EQ(audio[1].values, std::vector<double>(samples * 2, 1));
}

TEST_F(NDIGLTest, FiveFramesAt2997SendTheExactSamples)
{
    const ZolGLF::GLFBO* frame = newFrame();
    device->setVideoFormat(2); // 720p 29.97
    open({"--method", "basic"});
    bind();
    for (int k = 0; k < 5; ++k)
    {
        // Asked again for each frame, because the size changes from one to the next at this rate.
        const size_t samples = device->currentAudioFrameSize();
        std::vector<int16_t> data(samples * 2, int16_t(k));
        device->transferAudio(data.data(), samples);
        device->transfer(frame);
    }
    device->close();
    std::vector<int> counts;
    for (const NDIRecord::Audio& audio : sentAudio()) counts.push_back(audio.samples);
    // A frame lasts 1601.6 samples. The running totals rounded down are 1601, 3203, 4804, 6406 and
    // 8008, and their differences are these counts.
    EXPECT_EQ(counts, (std::vector<int>{1601, 1602, 1601, 1602, 1602}));
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 8008);
}

TEST_F(NDIGLTest, AShortBufferIsPaddedWithSilence)
{
    const ZolGLF::GLFBO* frame = newFrame();
    device->setAudioFormat(1); // 32-bit stereo
    open({"--method", "basic"});
    bind();
    // Exactly ten sample frames: reading more would be caught by the sanitizer.
    std::vector<int32_t> data = counting<int32_t>(20, 1);
    // Announces 10 sample frames where the video frame needs 2002.
    device->transferAudio(data.data(), 10);
    device->transfer(frame);
    device->close();
    const std::vector<NDIRecord::Audio> audio = sentAudio();
    ASSERT_EQ(audio.size(), 1u);
    // The sender still gets a full frame of 4004 values: the 20 supplied, then 3984 zeros.
    std::vector<double> expected(2002 * 2, 0.0);
    std::copy(data.begin(), data.end(), expected.begin());
    EXPECT_EQ(audio[0].values, expected);
}
