// Encoding a source movie: audio paced ahead of the frames, pictures
// converted for the encoders, packets muxed, the file finished or removed.
#include "AudioSamples.h"
#include "ErrorText.h"
#include "MovieFFMpegWriter.h"
#include "Report.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>
#include <ZolUtil/Path.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace ZolMovie {

using namespace FFmpeg;
using ZolFB::FrameBuffer;

namespace {

// Chunks an audio encoder may take without handing back a packet (encoders
// hold one or two back); past that the audio would never catch up.
constexpr int maxIdleAudioChunks = 64;

// Frame buffers a source handed out, deleted when they go.
struct OwnedBuffers
{
    // Owning raw pointers: copying this struct would delete each buffer twice.
    Movie::FrameBufferVector buffers;
    ~OwnedBuffers()
    {
        for (FrameBuffer* buffer : buffers) delete buffer;
    }
};

// "Writing frame F (p% done)", p in hundredths of a percent, rounded down.
std::string progress(int frame, size_t position, size_t count)
{
    // Position 1 of 4 gives 1/3, floored to 3333 and shown as 33.33. A single frame would divide
    // by zero, so it reports 0.
    const double done = count > 1 ? std::floor(double(position) / double(count - 1) * 10000.0) / 100.0 : 0.0;
    std::ostringstream text;
    text << "Writing frame " << frame << " (" << float(done) << "% done)";
    return text.str();
}

} // namespace

// Ends in one of two states: the file finished and closed, or everything released and a file made
// by this writer removed. finish() is inside the try, so a failing trailer also removes the file.
// Failure is told by the exception, not by the return value.
bool MovieFFMpegWriter::write(Movie* source)
{
    if (!m_container) ZolExc::throwWith("The movie writer has no open movie to write");
    try
    {
        encodeAll(source);
        finish();
    }
    catch (...)
    {
        abandon();
        throw;
    }
    return true;
}

bool MovieFFMpegWriter::write(Movie* source, const std::string& path, Movie::WriteRequest& request)
{
    if (!source) ZolExc::throwWith("No source movie to write to '", path, "'");
    // The host's reformatting delivers 16-bit RGBA to every encoder.
    m_eightBit = false;
    open(source->info(), path, request);
    // Covers a failure while the wrapper is set up. When the inner write() has already abandoned
    // the file, the second abandon() finds no container and a cleared m_createdFile, and does
    // nothing.
    try
    {
        ReformattingMovie wrapper(source);
        initRefMovie(wrapper);
        return write(&wrapper);
    }
    catch (...)
    {
        abandon();
        throw;
    }
}

// Asks the wrapper for the size, channels and type of the opened movie; checkSourceFrame later
// rejects a picture that does not match the encoder.
void MovieFFMpegWriter::initRefMovie(ReformattingMovie& wrapper) const
{
    if (m_info.video)
    {
        wrapper.setOutputChannelNames({"R", "G", "B", "A"});
        wrapper.setOutputOrientation(m_info.orientation);
        wrapper.setOutputDataType(m_info.dataType);
        wrapper.setOutputResolution(m_info.width, m_info.height);
        wrapper.setFPS(m_info.fps);
    }
    if (m_info.audio) wrapper.setAudio(float(m_info.audioSampleRate), size_t(m_audioFrameSize), m_info.audioChannels);
}

// Writes the header, which must precede any packet, then alternates sound and pictures so that the
// muxer receives both streams at about the same time. Encoders are drained with the last frame and
// last chunk; the trailer is left to finish().
void MovieFFMpegWriter::encodeAll(Movie* source)
{
    if (!source) ZolExc::throwWith("No source movie to write to '", m_filename, "'");
    // A muxer that opens its own files makes them from here on.
    if (m_outputFormat->flags & AVFMT_NOFILE) m_createdFile = true;
    const int header = avformat_write_header(m_container, nullptr);
    if (header < 0) ZolExc::throwWith("Error occurred when opening output file: ", avErr2Str(header));

    if (m_info.audio)
    {
        Movie::AudioConfiguration configuration;
        configuration.layout = ZolAudio::Stereo;
        configuration.rate = m_info.audioSampleRate;
        configuration.samples = size_t(m_audioFrameSize);
        source->audioConfigure(configuration);
    }

    const size_t count = m_outputFrames.size();
    const double fps = m_info.fps;
    const double videoSeconds = double(count) / fps;
    const double chunkSeconds = m_audio ? double(m_audioFrameSize) / m_info.audioSampleRate : 0.0;
    bool audioFinished = false;
    for (size_t i = 0; i < count; ++i)
    {
        const int frame = m_outputFrames[i];
        // The audio of this frame's time goes first.
        int idleChunks = 0;
        // At 24 fps with 1024-sample chunks at 48000 Hz, a clock starting at 0 needs two chunks
        // before frame 0: 0.0213 s * 24 is 0.51, 0.0427 s * 24 is 1.02, which is no longer below
        // 1.
        while (m_audio && !audioFinished && m_audioClock * fps < double(i + 1))
        {
            const double clock = m_audioClock;
            // Picture time left after this chunk. Zero or less makes it the last one: with 2 s of
            // video and the clock at 1.984 s, a chunk of 0.02133 s leaves -0.00533 s.
            const double remaining = videoSeconds - (chunkSeconds + m_audioClock);
            audioFinished = fillAudio(source, remaining, remaining <= 0);
            // The clock moves only when a packet is muxed, so an exactly equal value means the
            // encoder kept the chunk. Any packet resets the count.
            idleChunks = m_audioClock == clock ? idleChunks + 1 : 0;
            if (idleChunks > maxIdleAudioChunks)
                ZolExc::throwWith("The audio encoder gives nothing back for the audio of ", m_filename);
        }

        Movie::ReadRequest request;
        request.frame = frame;
        request.stereo = m_request.stereo;
        // Declared inside the loop so that the pictures of one frame are freed before the next is
        // read, also when encoding throws.
        OwnedBuffers owned;
        source->imagesAtFrame(request, owned.buffers);
        if (m_video)
        {
            fillVideo(owned.buffers, 0, int(i), i + 1 == count);
            if (m_request.stereo) fillVideo(owned.buffers, 1, int(i), i + 1 == count);
        }
        if (m_request.verbose) report(progress(frame, i, count), false);
    }
}

// Guards sws_scale, which reads c->height rows through a bare pointer and stride and cannot tell
// that a picture is too small or of another type.
void MovieFFMpegWriter::checkSourceFrame(const FrameBuffer& buffer, const VideoTrack& track) const
{
    const AVCodecContext* c = track.codecContext.get();
    const FrameBuffer::DataType type =
        sourcePixelFormat(c->pix_fmt) == AV_PIX_FMT_RGBA ? FrameBuffer::UCHAR : FrameBuffer::USHORT;
    // The stride is passed to sws_scale as an int, hence the INT_MAX limit.
    if (buffer.width() == c->width && buffer.height() == c->height && buffer.numChannels() == 4 &&
        buffer.dataType() == type && buffer.numPlanes() == 1 && buffer.depth() <= 1 && buffer.pixels() &&
        buffer.scanlineSize() <= size_t(INT_MAX))
        return;
    ZolExc::throwWith("Source picture of ", buffer.width(), "x", buffer.height(), ", ", buffer.numChannels(),
                      " channels of ", FrameBuffer::dataTypeName(buffer.dataType()), " in ", buffer.numPlanes(),
                      " plane(s) does not match the movie being written (", c->width, "x", c->height,
                      ", 4 channels of ", FrameBuffer::dataTypeName(type), " in 1 plane): ", m_filename);
}

// Converts one view's picture and sends it to that view's encoder. Track 0 is the first view and
// track 1 the second; `last` also drains the encoder.
void MovieFFMpegWriter::fillVideo(const Movie::FrameBufferVector& buffers, size_t trackIndex, int frameIndex,
                                  bool last)
{
    VideoTrack& track = *m_videoTracks[trackIndex];
    AVCodecContext* c = track.codecContext.get();
    AVStream* stream = m_container->streams[track.streamIndex];
    // A source with a single picture serves both views: index 1 is cut to 0 when the list has one
    // entry.
    FrameBuffer* buffer = buffers.empty() ? nullptr : buffers[std::min(trackIndex, buffers.size() - 1)];
    if (!buffer)
        ZolExc::throwWith("The source gave no picture for frame ", m_outputFrames[size_t(frameIndex)], " of ",
                          m_filename);
    checkSourceFrame(*buffer, track);

    // Top row first, left to right; marked so, so that a buffer shared by both
    // views of a stereo pair is turned once.
    const FrameBuffer::Orientation orientation = buffer->orientation();
    // A bottom-right picture takes both turns. The orientation is read once beforehand, so the
    // first turn cannot affect the test for the second.
    if (orientation == FrameBuffer::NATURAL || orientation == FrameBuffer::BOTTOMRIGHT) ZolFB::flip(buffer);
    if (orientation == FrameBuffer::TOPRIGHT || orientation == FrameBuffer::BOTTOMRIGHT) ZolFB::flop(buffer);
    buffer->setOrientation(FrameBuffer::TOPLEFT);

    const uint8_t* const planes[1] = {buffer->pixels()};
    const int strides[1] = {int(buffer->scanlineSize())};
    sws_scale(track.swsContext, planes, strides, 0, c->height, track.convertedFrame->data,
              track.convertedFrame->linesize);

    // Saved before the line below overwrites it; encodeVideo uses it for packets that carry no
    // time of their own.
    track.previousPts = int32_t(track.frame->pts);
    // The position in the output list, not the source's frame number: frames 10, 12, 14 get 0, 1,
    // 2 and play without gaps.
    track.frame->pts = frameIndex;
    encodeVideo(c, track.frame, track.packet, stream, track.previousPts);
    // A null frame makes the encoder hand out the packets it still holds. It accepts no frame
    // afterwards, so this must wait for the last one.
    if (last) encodeVideo(c, nullptr, track.packet, stream, track.previousPts);
}

// One frame may yield no packet, one or several, so the loop reads until the encoder wants more
// input (EAGAIN) or is drained (AVERROR_EOF). Anything else negative throws.
void MovieFFMpegWriter::encodeVideo(AVCodecContext* c, AVFrame* frame, AVPacket* packet, AVStream* stream,
                                    int64_t fallbackPts)
{
    int result = avcodec_send_frame(c, frame);
    if (result < 0) ZolExc::throwWith("Error encoding video frame: ", avErr2Str(result));
    for (;;)
    {
        result = avcodec_receive_packet(c, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        if (result < 0) ZolExc::throwWith("Error encoding video frame: ", avErr2Str(result));
        packet->stream_index = stream->index;
        // Encoder and stream count time in different units, and writing the header may change the
        // stream's, so it is read here for each packet.
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts = av_rescale_q(packet->pts, c->time_base, stream->time_base);
        else if (!(c->codec->capabilities & AV_CODEC_CAP_DELAY))
            packet->pts = av_rescale_q(fallbackPts, c->time_base, stream->time_base);
        if (packet->dts != AV_NOPTS_VALUE) packet->dts = av_rescale_q(packet->dts, c->time_base, stream->time_base);
        // One unit of the encoder's time base stands for one frame: with 1/24 and a stream base of
        // 1/12288 the duration becomes 512.
        if (packet->duration == 0) packet->duration = av_rescale_q(1, c->time_base, stream->time_base);
        // Takes over the packet's data and leaves the packet blank, so it can be reused in the
        // next round without av_packet_unref.
        result = av_interleaved_write_frame(m_container, packet);
        if (result != 0) ZolExc::throwWith("Error while writing video frame: ", avErr2Str(result));
    }
}

// Reads one chunk from the source, converts it to the encoder's sample format and encodes it.
// Returns true once the audio is over, after which encodeAll must not call it again.
bool MovieFFMpegWriter::fillAudio(Movie* source, double remaining, bool last)
{
    const double rate = m_info.audioSampleRate;
    int64_t samples = m_audioFrameSize;
    // Where the written range begins in the source's time: first output frame 101 with start 1 at
    // 25 fps gives 4 s. m_audioClock is added to it for the read position.
    const double start = double(m_outputFrames.front() - m_info.start) / m_info.fps;
    bool finished = false;
    // Trims the overshoot: -0.00533 s at 48000 Hz is -256, so a chunk of 1024 becomes 768 samples.
    if (remaining < 0 && last && m_audioClock > start)
    {
        // The last chunk ends with the last frame, to the nearest sample.
        samples += std::llround(remaining * rate);
        finished = true;
    }
    if (samples < 1) return finished;

    const double time = start + m_audioClock;
    ZolAudio::AudioBuffer buffer(size_t(samples), m_info.audioChannels, rate, time, 0);
    Movie::AudioReadRequest request;
    request.startTime = time;
    request.duration = double(samples) / rate;
    source->audioFillBuffer(request, buffer);
    if (m_request.verbose) report("Writing " + std::to_string(buffer.size()) + " audio samples", false);

    // Exactly `samples` sample frames go to the encoder, whatever the source
    // delivered: a short buffer ends in silence, a long one is cut.
    AudioTrack& track = *m_audioTracks.front();
    AVCodecContext* c = track.codecContext.get();
    const int channels = c->ch_layout.nb_channels;
    if (!translateForFormat(c->sample_fmt, channels, buffer, size_t(samples), m_audioSamples))
        ZolExc::throwWith("Unsupported audio format.");

    AVFrame* frame = track.frame;
    // With planar sound of more than eight channels, avcodec_fill_audio_frame allocates a separate
    // pointer array. The one from the previous chunk must go before the call below replaces it.
    if (frame->extended_data != frame->data) av_freep(&frame->extended_data);
    frame->nb_samples = int(samples);
    frame->format = c->sample_fmt;
    frame->sample_rate = c->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &c->ch_layout) < 0)
        ZolExc::throwWith("Could not set the audio channel layout");
    // 1024 samples of two float channels take 2 * 4 * 1024 = 8192 bytes. The final argument 1
    // below means no alignment padding, so the converted samples must be packed tightly.
    const int bytes = channels * av_get_bytes_per_sample(c->sample_fmt) * int(samples);
    // Only points the frame's planes into m_audioSamples and copies nothing, so that buffer must
    // stay valid until the encoder has been given the frame.
    const int filled = avcodec_fill_audio_frame(frame, channels, c->sample_fmt, m_audioSamples, bytes, 1);
    if (filled < 0) ZolExc::throwWith("Could not prepare audio frame: ", avErr2Str(filled));

    // A frame without a time takes the running count, so chunks of 1024 get 0, 1024, 2048 while
    // lastSample is AV_NOPTS_VALUE.
    if (frame->pts == AV_NOPTS_VALUE) frame->pts = track.nextPts;
    track.nextPts = frame->pts + samples;
    AVStream* stream = m_container->streams[track.streamIndex];
    encodeAudio(c, frame, track.packet, stream, samples, track.lastSample);
    // The next chunk follows this one, also when the encoder held this one back.
    frame->pts = track.lastSample;
    if (!last) return finished;
    // A drained encoder takes no more samples: the audio ends here.
    encodeAudio(c, nullptr, track.packet, stream, 0, AV_NOPTS_VALUE);
    return true;
}

// Same send and receive loop as encodeVideo, but it also drives m_audioClock, which encodeAll uses
// to pace the sound. A null frame drains the encoder.
void MovieFFMpegWriter::encodeAudio(AVCodecContext* c, AVFrame* frame, AVPacket* packet, AVStream* stream,
                                    int64_t sampleCount, int64_t ptsAfterPacket)
{
    int result = avcodec_send_frame(c, frame);
    if (result < 0) ZolExc::throwWith("Error encoding audio frame: ", avErr2Str(result));
    for (;;)
    {
        result = avcodec_receive_packet(c, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        if (result < 0) ZolExc::throwWith("Error encoding audio frame: ", avErr2Str(result));
        // A packet may carry side data alone; such a packet is not muxed and does not move the
        // clock.
        if (packet->data)
        {
            packet->stream_index = stream->index;
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts = av_rescale_q(packet->pts, c->time_base, stream->time_base);
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts = av_rescale_q(packet->dts, c->time_base, stream->time_base);
            if (packet->duration > 0)
                packet->duration = av_rescale_q(packet->duration, c->time_base, stream->time_base);
            result = av_interleaved_write_frame(m_container, packet);
            if (result < 0) ZolExc::throwWith("Error while writing audio frame: ", avErr2Str(result));
            // Draining passes a sampleCount of 0, so packets flushed at the end leave the clock
            // alone.
            if (sampleCount) m_audioClock += double(sampleCount) / m_info.audioSampleRate;
        }
        // Frees a packet that was skipped above; after a successful write it is already blank and
        // this does nothing.
        av_packet_unref(packet);
        if (frame) frame->pts = ptsAfterPacket;
    }
}

// Expects drained encoders, since no packet may follow the trailer. Each step can throw, and
// m_createdFile is cleared only at the end, so that abandon() still removes the file after a
// failure here.
void MovieFFMpegWriter::finish()
{
    const int trailer = av_write_trailer(m_container);
    if (trailer < 0) ZolExc::throwWith("Error while finishing '", m_filename, "': ", avErr2Str(trailer));
    AVIOContext* output = m_container->pb;
    if (output)
    {
        // Write errors can stay hidden while data sits in the buffer; flushing first makes
        // output->error tell the truth.
        avio_flush(output);
        if (output->error < 0) ZolExc::throwWith("Error while finishing '", m_filename, "': ", avErr2Str(output->error));
    }
    if (!release()) ZolExc::throwWith("Could not close '", m_filename, "'");
    // A muxer that opens its own files may fail to without saying so.
    if (!ZolUtil::fileExists(m_filename)) ZolExc::throwWith("Could not write '", m_filename, "'");
    m_createdFile = false;
}

// Can be called repeatedly, as m_container is reset to null. Returns false when closing the output
// fails, which finish() treats as a failed write.
bool MovieFFMpegWriter::release()
{
    m_audioTracks.clear();
    m_videoTracks.clear();
    av_freep(&m_audioSamples);
    bool closed = true;
    if (m_container)
    {
        // avformat_free_context does not close pb, so it must be closed before the container goes.
        // A muxer with AVFMT_NOFILE looks after its own files.
        if (!(m_outputFormat->flags & AVFMT_NOFILE) && m_container->pb)
            closed = avio_closep(&m_container->pb) == 0;
        avformat_free_context(m_container);
        m_container = nullptr;
    }
    return closed;
}

// Closes the output before removing it, and removes it only if m_createdFile says this writer made
// it. The result of release() is ignored because the file is being given up anyway.
void MovieFFMpegWriter::abandon()
{
    release();
    if (m_createdFile) std::remove(m_filename.c_str());
    m_createdFile = false;
}

} // namespace ZolMovie
