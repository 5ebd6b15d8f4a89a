/*
 * Pairs the FFmpeg allocations of a track with their release: constructors allocate the frames and
 * packet, destructors free them, and CodecContextFree frees the decoder when the codecContext
 * member goes, after the destructor's body.
 */
#include "TrackRecords.h"

#include "FFmpegHeaders.h"

namespace ZolMovie {
namespace FFmpeg {

void CodecContextFree::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }

VideoTrack::VideoTrack()
{
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    sourceFrame = av_frame_alloc();
    convertedFrame = av_frame_alloc();
}

VideoTrack::~VideoTrack()
{
    // Accepts null, so a track that never set up a conversion needs no check.
    sws_freeContext(swsContext);
    av_packet_free(&packet);
    if (frame)
    {
        // The planes may point into buffers the frame does not own.
        for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
        {
            frame->data[i] = nullptr;
            frame->linesize[i] = 0;
        }
    }
    av_frame_free(&frame);
    av_frame_free(&sourceFrame);
    av_frame_free(&convertedFrame);
    av_buffer_unref(&hardware.deviceContext);
}

// AV_NOPTS_VALUE marks these positions as unset, since 0 is a valid sample position.
AudioTrack::AudioTrack() : lastSample(AV_NOPTS_VALUE), frameFirstSample(AV_NOPTS_VALUE), frameLastSample(AV_NOPTS_VALUE)
{
    frame = av_frame_alloc();
    packet = av_packet_alloc();
}

AudioTrack::~AudioTrack()
{
    av_packet_free(&packet);
    av_frame_free(&frame);
}

} // namespace FFmpeg
} // namespace ZolMovie
