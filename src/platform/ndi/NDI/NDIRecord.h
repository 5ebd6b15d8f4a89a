#ifndef NDI_NDIRECORD_H
#define NDI_NDIRECORD_H

// What the stand-in run-time was handed, for tests to read, clear and script.

#include <NDI/NDILib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace NDIRecord {

// A picture as a receiver reads it: rows top first, 4 * xres bytes each for
// RGBA and BGRA, 2 * xres for UYVY; P216 is yres luma rows then yres chroma rows
// of 2 * xres bytes.
struct Video
{
    int xres = 0;
    int yres = 0;
    uint32_t fourCC = 0;
    int rateN = 0;
    int rateD = 0;
    float aspect = 0.0f;
    int frameFormat = 0;
    int64_t timecode = 0;
    int64_t timestamp = 0;
    std::vector<uint8_t> picture;
};

struct Audio
{
    enum Type
    {
        Int16,
        Int32,
        Float32
    };
    Type type = Int16;
    int sampleRate = 0;
    int channels = 0;
    int samples = 0;
    int64_t timecode = 0;
    int referenceLevel = 0; // 0 for Float32, which has none
    std::vector<double> values; // samples * channels, interleaved
};

// One entry per send call, in call order.
struct Sent
{
    bool isVideo = true;
    Video video;
    Audio audio;
};

struct Record
{
    int initializeCalls = 0;
    int destroyCalls = 0;
    int versionCalls = 0;
    std::vector<const NDIlib_send_create_t*> createSettings; // one per successful create
    int senderDestroyCalls = 0;
    int liveSenders = 0;
    int misuses = 0; // calls with a null or destroyed sender, or null frame data
    std::vector<Sent> sent;
};

// A copy of the record so far.
Record record();
void clear();

// The version text the stand-in reports.
const char* versionText();

// Scripted failures, until set back.
void setInitializeFails(bool fails);
void setSenderCreateFails(bool fails);

} // namespace NDIRecord

#endif
