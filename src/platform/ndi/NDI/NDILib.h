/*
 * Declares the C calls and plain structures for sending video and audio through the NDI run-time.
 * A sender initialises the run-time, creates an instance, passes it frames described by the
 * structures, then destroys the instance before the run-time. The frame structures only point at
 * sample memory, and their defaults leave mainly the size, data pointer and, for video, the stride
 * to fill in.
 */
#ifndef NDI_NDILIB_H
#define NDI_NDILIB_H

// The sender side of the NDI run-time (version 5) that the output plug-in uses.

#include <cstdint>

// The first character lands in the lowest byte: 'U', 'Y', 'V', 'Y' gives 0x59565955, which a
// little-endian machine stores in reading order. The uint8_t casts keep a negative char from
// spreading into the higher bytes.
#define NDI_FOURCC(a, b, c, d) \
    (uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (uint32_t(uint8_t(d)) << 24))

enum NDIlib_FourCC_video_type_e : uint32_t
{
    NDIlib_FourCC_video_type_UYVY = NDI_FOURCC('U', 'Y', 'V', 'Y'),
    NDIlib_FourCC_video_type_RGBA = NDI_FOURCC('R', 'G', 'B', 'A'),
    NDIlib_FourCC_video_type_BGRA = NDI_FOURCC('B', 'G', 'R', 'A'),
    NDIlib_FourCC_video_type_P216 = NDI_FOURCC('P', '2', '1', '6')
};

enum NDIlib_frame_format_type_e
{
    NDIlib_frame_format_type_interleaved = 0,
    NDIlib_frame_format_type_progressive = 1,
    NDIlib_frame_format_type_field_0 = 2,
    NDIlib_frame_format_type_field_1 = 3
};

// A timecode the run-time makes up from the time of sending.
const int64_t NDIlib_send_timecode_synthesize = INT64_MAX;

// Left incomplete, so callers can hold a pointer to an instance but not look inside it.
struct NDIlib_send_instance_type;
typedef NDIlib_send_instance_type* NDIlib_send_instance_t;

struct NDIlib_send_create_t
{
    // Only the pointer is stored, so the text must outlive the NDIlib_send_create call.
    const char* p_ndi_name = nullptr;
    const char* p_groups = nullptr;
    bool clock_video = true;
    bool clock_audio = false;
};

// Row y of a picture starts at p_data + y * line_stride_in_bytes (the stride
// may be negative); P216 has its chroma plane after yres luma rows.
struct NDIlib_video_frame_v2_t
{
    int xres = 0;
    int yres = 0;
    NDIlib_FourCC_video_type_e FourCC = NDIlib_FourCC_video_type_UYVY;
    // The rate is a fraction: 30000 / 1001 is about 29.97 frames per second.
    int frame_rate_N = 30000;
    int frame_rate_D = 1001;
    float picture_aspect_ratio = 0.0f;
    NDIlib_frame_format_type_e frame_format_type = NDIlib_frame_format_type_progressive;
    int64_t timecode = NDIlib_send_timecode_synthesize;
    uint8_t* p_data = nullptr;
    // Counted in bytes, not pixels: a packed UYVY row of 1920 pixels takes 3840.
    int line_stride_in_bytes = 0;
    const char* p_metadata = nullptr;
    int64_t timestamp = 0;
};

struct NDIlib_audio_frame_interleaved_16s_t
{
    int sample_rate = 48000;
    int no_channels = 2;
    // Counted per channel: 1600 samples in 2 channels are 3200 values at p_data.
    int no_samples = 0;
    int64_t timecode = NDIlib_send_timecode_synthesize;
    int reference_level = 0;
    int16_t* p_data = nullptr;
};

struct NDIlib_audio_frame_interleaved_32s_t
{
    int sample_rate = 48000;
    int no_channels = 2;
    int no_samples = 0;
    int64_t timecode = NDIlib_send_timecode_synthesize;
    int reference_level = 0;
    int32_t* p_data = nullptr;
};

// Has no reference_level, unlike the integer forms, because float samples are not scaled to an
// integer range.
struct NDIlib_audio_frame_interleaved_32f_t
{
    int sample_rate = 48000;
    int no_channels = 2;
    int no_samples = 0;
    int64_t timecode = NDIlib_send_timecode_synthesize;
    float* p_data = nullptr;
};

extern "C" {

bool NDIlib_initialize(void);
void NDIlib_destroy(void);
const char* NDIlib_version(void);

// Null settings: the run-time's defaults.
NDIlib_send_instance_t NDIlib_send_create(const NDIlib_send_create_t* p_create_settings);
void NDIlib_send_destroy(NDIlib_send_instance_t p_instance);
void NDIlib_send_send_video_v2(NDIlib_send_instance_t p_instance, const NDIlib_video_frame_v2_t* p_video_data);
void NDIlib_util_send_send_audio_interleaved_16s(NDIlib_send_instance_t p_instance,
                                                 const NDIlib_audio_frame_interleaved_16s_t* p_audio_data);
void NDIlib_util_send_send_audio_interleaved_32s(NDIlib_send_instance_t p_instance,
                                                 const NDIlib_audio_frame_interleaved_32s_t* p_audio_data);
void NDIlib_util_send_send_audio_interleaved_32f(NDIlib_send_instance_t p_instance,
                                                 const NDIlib_audio_frame_interleaved_32f_t* p_audio_data);

} // extern "C"

#endif
