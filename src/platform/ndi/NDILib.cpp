/*
 * Answers the NDI sending calls in memory and keeps what they were given, so tests can read it
 * back through NDIRecord. The C entry points work on one State, reached through state() and
 * guarded by its mutex. A send first checks that the sender is live, then the frame, and only then
 * appends its own copy of the data to the record; failing either check just adds a misuse.
 * Creating a sender does not depend on NDIlib_initialize having been called.
 */
#include <NDI/NDILib.h>
#include <NDI/NDIRecord.h>

#include <cstring>
#include <mutex>
#include <set>

struct NDIlib_send_instance_type
{
    int unused = 0;
};

namespace {

struct State
{
    std::mutex mutex;
    NDIRecord::Record record;
    // Looking a pointer up here never dereferences it, so a null or already destroyed sender can
    // be checked.
    std::set<NDIlib_send_instance_t> live;
    // Both switches outlast clear() and stay until their setters change them.
    bool initializeFails = false;
    bool senderCreateFails = false;
};

State& state()
{
    static State s;
    return s;
}

// Whether the instance is a live sender; a misuse is recorded when it is not.
bool liveSender(State& s, NDIlib_send_instance_t instance)
{
    // The caller must already hold the mutex, which is not recursive.
    if (s.live.count(instance)) return true;
    ++s.record.misuses;
    return false;
}

// Bytes of pixels in one row, without padding: for 1920 pixels, 3840 in UYVY or P216 and 7680 in
// the default case.
size_t rowBytes(const NDIlib_video_frame_v2_t& frame)
{
    const size_t width = size_t(frame.xres);
    switch (frame.FourCC)
    {
    case NDIlib_FourCC_video_type_UYVY:
    case NDIlib_FourCC_video_type_P216: return 2 * width;
    default: return 4 * width;
    }
}

NDIRecord::Video pictureOf(const NDIlib_video_frame_v2_t& frame)
{
    NDIRecord::Video video;
    video.xres = frame.xres;
    video.yres = frame.yres;
    video.fourCC = frame.FourCC;
    video.rateN = frame.frame_rate_N;
    video.rateD = frame.frame_rate_D;
    video.aspect = frame.picture_aspect_ratio;
    video.frameFormat = frame.frame_format_type;
    video.timecode = frame.timecode;
    video.timestamp = frame.timestamp;
    const size_t bytes = rowBytes(frame);
    // P216 has a chroma plane as tall as the luma, so a 1080-line frame copies 2160 rows.
    const long rows = frame.FourCC == NDIlib_FourCC_video_type_P216 ? 2L * frame.yres : long(frame.yres);
    video.picture.resize(bytes * size_t(rows));
    // Rows are copied one by one because the stride may exceed the pixel bytes: a 1920-pixel UYVY
    // row with a stride of 4096 keeps 3840 bytes and drops 256. The signed product lets a negative
    // stride walk backwards from p_data.
    for (long y = 0; y < rows; ++y)
        std::memcpy(video.picture.data() + size_t(y) * bytes, frame.p_data + y * long(frame.line_stride_in_bytes), bytes);
    return video;
}

template <typename Frame>
NDIRecord::Audio samplesOf(const Frame& frame, NDIRecord::Audio::Type type)
{
    NDIRecord::Audio audio;
    audio.type = type;
    audio.sampleRate = frame.sample_rate;
    audio.channels = frame.no_channels;
    audio.samples = frame.no_samples;
    audio.timecode = frame.timecode;
    const size_t count = size_t(frame.no_samples) * size_t(frame.no_channels);
    // A double holds 16-bit, 32-bit and float samples exactly, so tests can compare without
    // rounding.
    audio.values.assign(frame.p_data, frame.p_data + count);
    return audio;
}

// The overloads let sendAudio fill the level without naming a field the float frame does not have.
int referenceLevelOf(const NDIlib_audio_frame_interleaved_16s_t& frame) { return frame.reference_level; }
int referenceLevelOf(const NDIlib_audio_frame_interleaved_32s_t& frame) { return frame.reference_level; }
int referenceLevelOf(const NDIlib_audio_frame_interleaved_32f_t&) { return 0; }

template <typename Frame>
void sendAudio(NDIlib_send_instance_t instance, const Frame* frame, NDIRecord::Audio::Type type)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!liveSender(s, instance)) return;
    // Null data is accepted when there are no samples, which records an empty buffer.
    if (!frame || (!frame->p_data && frame->no_samples > 0))
    {
        ++s.record.misuses;
        return;
    }
    NDIRecord::Sent sent;
    sent.isVideo = false;
    sent.audio = samplesOf(*frame, type);
    sent.audio.referenceLevel = referenceLevelOf(*frame);
    s.record.sent.push_back(std::move(sent));
}


} // namespace

namespace NDIRecord {

Record record()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.record;
}

void clear()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // Senders created before the clear stay in live and are still to be destroyed, so without this
    // the count would later drop below zero.
    const int live = s.record.liveSenders;
    s.record = Record();
    s.record.liveSenders = live;
}

// Takes no lock and counts nothing, so NDIlib_version can call it while holding the mutex.
const char* versionText() { return "5.6.0 (recording stand-in)"; }

void setInitializeFails(bool fails)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.initializeFails = fails;
}

void setSenderCreateFails(bool fails)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.senderCreateFails = fails;
}

} // namespace NDIRecord

extern "C" {

bool NDIlib_initialize(void)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // Counted before the result is chosen, so failed starts are included.
    ++s.record.initializeCalls;
    return !s.initializeFails;
}

void NDIlib_destroy(void)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    ++s.record.destroyCalls;
}

const char* NDIlib_version(void)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    ++s.record.versionCalls;
    return NDIRecord::versionText();
}

NDIlib_send_instance_t NDIlib_send_create(const NDIlib_send_create_t* p_create_settings)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // A scripted failure leaves no trace in the record.
    if (s.senderCreateFails) return nullptr;
    NDIlib_send_instance_t instance = new NDIlib_send_instance_type;
    s.live.insert(instance);
    s.record.createSettings.push_back(p_create_settings);
    ++s.record.liveSenders;
    return instance;
}

void NDIlib_send_destroy(NDIlib_send_instance_t p_instance)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // Destroying one sender twice gives two calls here, one misuse and one delete.
    ++s.record.senderDestroyCalls;
    if (!liveSender(s, p_instance)) return;
    s.live.erase(p_instance);
    delete p_instance;
    --s.record.liveSenders;
}

void NDIlib_send_send_video_v2(NDIlib_send_instance_t p_instance, const NDIlib_video_frame_v2_t* p_video_data)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!liveSender(s, p_instance)) return;
    // Negative sizes must stop here, because pictureOf converts them to size_t, where they would
    // become huge. A null p_data is a misuse even for an empty picture, unlike in sendAudio.
    if (!p_video_data || !p_video_data->p_data || p_video_data->xres < 0 || p_video_data->yres < 0)
    {
        ++s.record.misuses;
        return;
    }
    NDIRecord::Sent sent;
    sent.video = pictureOf(*p_video_data);
    s.record.sent.push_back(std::move(sent));
}

void NDIlib_util_send_send_audio_interleaved_16s(NDIlib_send_instance_t p_instance,
                                                 const NDIlib_audio_frame_interleaved_16s_t* p_audio_data)
{
    sendAudio(p_instance, p_audio_data, NDIRecord::Audio::Int16);
}

void NDIlib_util_send_send_audio_interleaved_32s(NDIlib_send_instance_t p_instance,
                                                 const NDIlib_audio_frame_interleaved_32s_t* p_audio_data)
{
    sendAudio(p_instance, p_audio_data, NDIRecord::Audio::Int32);
}

void NDIlib_util_send_send_audio_interleaved_32f(NDIlib_send_instance_t p_instance,
                                                 const NDIlib_audio_frame_interleaved_32f_t* p_audio_data)
{
    sendAudio(p_instance, p_audio_data, NDIRecord::Audio::Float32);
}

} // extern "C"
