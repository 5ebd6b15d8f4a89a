/*
 * Builds the fixed tables of picture, pixel, audio and sync formats that the NDI device offers.
 * Video formats are the product of a size list and a rate list, and the larger audio formats come
 * from a loop. Each accessor fills its table at the first call and returns the same one
 * afterwards. The device selects rows by index, so inserting or moving a row changes what a given
 * index means.
 */
#include "NDIFormats.h"

#include <NDI/NDILib.h>

namespace NDI {

namespace {

// Holds the rate twice: a rounded value to show and an exact fraction to send. For 23.98 the
// fraction is 24000/1001, about 23.976. The device keeps a cadence of five frames, so a new rate
// must give a whole number of samples in five frames at 48 kHz.
struct Rate
{
    const char* text;
    double hz;
    // Whole numbers this small are exact in a float, so the device's conversion to int loses
    // nothing.
    float numerator;
    float denominator;
};

const Rate rate2398 = {"23.98", 23.98, 24000, 1001};
const Rate rate24 = {"24", 24, 24000, 1000};
const Rate rate25 = {"25", 25, 25000, 1000};
const Rate rate2997 = {"29.97", 29.97, 30000, 1001};
const Rate rate30 = {"30", 30, 30000, 1000};
const Rate rate50 = {"50", 50, 50000, 1000};
const Rate rate5994 = {"59.94", 59.94, 60000, 1001};
const Rate rate60 = {"60", 60, 60000, 1000};

std::vector<NDIVideoFormat> makeVideoFormats()
{
    // Each size carries its own rates because they differ: 720p has no 25 Hz row.
    struct Size
    {
        int32_t width;
        int32_t height;
        const char* prefix;
        std::vector<Rate> rates;
    };
    const std::vector<Rate> allRates = {rate2398, rate24, rate25, rate2997, rate30, rate50, rate5994, rate60};
    const std::vector<Size> sizes = {
        {1280, 720, "720p", {rate2398, rate24, rate2997, rate30, rate50, rate5994, rate60}},
        {1920, 1080, "1080p", allRates},
        {2048, 1080, "1080p (2048x1080) DCI 2K", allRates},
        {3840, 2160, "2160p (3840x2160) UHD 4K", allRates},
        {4096, 2160, "2160p (4096x2160) DCI 4K", allRates},
    };
    std::vector<NDIVideoFormat> formats;
    // Sizes are the outer loop, so the seven 720p rows take indices 0 to 6 and 1080p starts at 7;
    // there are 39 rows in all. A description reads like "720p 23.98Hz".
    for (const Size& size : sizes)
        for (const Rate& rate : size.rates)
            formats.push_back({size.width, size.height, 1.0f, rate.hz, rate.numerator, rate.denominator,
                               std::string(size.prefix) + " " + rate.text + "Hz"});
    return formats;
}

std::vector<NDIAudioFormat> makeAudioFormats()
{
    std::vector<NDIAudioFormat> formats = {
        {48000, ZolAudio::Int16Format, 2, ZolAudio::Layout(2), "16-bit 48kHz Stereo"},
        {48000, ZolAudio::Int32Format, 2, ZolAudio::Layout(2), "32-bit 48kHz Stereo"},
        {48000, ZolAudio::Float32Format, 8, ZolAudio::Layout(12), "32-bit Float 48kHz 7.1 Surround"},
        {48000, ZolAudio::Int32Format, 8, ZolAudio::Layout(11), "32-bit 48kHz 7.1 Surround SDDS"},
        {48000, ZolAudio::Int32Format, 9, ZolAudio::Layout(14), "32-bit 48kHz 9 channel"},
        {48000, ZolAudio::Int32Format, 10, ZolAudio::Layout(15), "32-bit 48kHz 9.1 Surround"},
    };
    // 11 to 32 channels, layouts 16 to 37.
    for (size_t channels = 11; channels <= 32; ++channels)
        formats.push_back({48000, ZolAudio::Int32Format, channels, ZolAudio::Layout(channels + 5),
                           "32-bit 48kHz " + std::to_string(channels) + " channel"});
    return formats;
}

} // namespace

const std::vector<NDIDataFormat>& dataFormats()
{
    // The second column is the wire layout the device sends and sizes its buffers by; the first
    // decides the OpenGL format it reads back.
    static const std::vector<NDIDataFormat> formats = {
        {ZolApp::VideoDevice::RGBA8, NDIlib_FourCC_video_type_RGBA, true, "8-bit RGBA"},
        {ZolApp::VideoDevice::BGRA8, NDIlib_FourCC_video_type_BGRA, true, "8-bit BGRA"},
        {ZolApp::VideoDevice::YCbCr16_P216, NDIlib_FourCC_video_type_P216, true, "16-bit YCbCr 4:2:2 (P216)"},
    };
    return formats;
}

const std::vector<NDIVideoFormat>& videoFormats()
{
    // A local static is initialised once even with several threads calling, and references to it
    // stay valid until the program ends.
    static const std::vector<NDIVideoFormat> formats = makeVideoFormats();
    return formats;
}

const std::vector<NDIAudioFormat>& audioFormats()
{
    static const std::vector<NDIAudioFormat> formats = makeAudioFormats();
    return formats;
}

const std::vector<NDISyncMode>& syncModes()
{
    static const std::vector<NDISyncMode> modes = {{0, "Free Running"}};
    return modes;
}

} // namespace NDI
