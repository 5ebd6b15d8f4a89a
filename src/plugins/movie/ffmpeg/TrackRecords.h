#ifndef MOVIEFFMPEG_TRACKRECORDS_H
#define MOVIEFFMPEG_TRACKRECORDS_H

#include <ZolFB/FrameBuffer.h>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace ZolMovie {
namespace FFmpeg {

// Frees a decoder context when its owner lets it go.
struct CodecContextFree
{
    void operator()(AVCodecContext* context) const;
};
// The decoder context of one track; null while none is open.
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;

// Hardware decoding state of one video track.
struct HardwareContext
{
    int32_t pixelFormat = -1;             // surface format the format callback accepts; -1: none
    AVBufferRef* deviceContext = nullptr; // the hardware device context
};

// One opened video stream of a reader (or video track of a writer).
struct VideoTrack
{
    VideoTrack();
    ~VideoTrack();
    VideoTrack(const VideoTrack&) = delete;
    VideoTrack& operator=(const VideoTrack&) = delete;

    std::string name;
    int32_t streamIndex = 0;
    bool rotate90 = false;
    int32_t lastFrame = -1;
    int32_t previousPts = 0;
    bool isJPEG2000 = false;
    std::set<int64_t> packetTimestamps;
    ZolFB::FrameBuffer attributes;
    SwsContext* swsContext = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* sourceFrame = nullptr;
    AVFrame* convertedFrame = nullptr;
    std::string colrParameterType;
    CodecContextPtr codecContext;
    HardwareContext hardware;
};

// One opened audio stream of a reader (or audio track of a writer).
struct AudioTrack
{
    AudioTrack();
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    int32_t streamIndex = 0;
    int32_t channelCount = 0;
    int64_t lastSample;
    int64_t nextPts = 0;
    int64_t frameFirstSample;
    int64_t frameLastSample;
    int64_t frameSampleCount = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int64_t fillPosition = 0;
    int64_t fillRemaining = 0;
    float* fillOutput = nullptr;
    CodecContextPtr codecContext;
};

} // namespace FFmpeg
} // namespace ZolMovie

#endif
