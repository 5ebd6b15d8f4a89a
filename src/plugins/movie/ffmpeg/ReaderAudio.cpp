// Audio: the host's channels of a stream's layout, and delivery of a time
// window of the movie as float samples in the channel layout the host asks
// for, decoded track by track and interleaved.
#include <FFmpeg/ContextPool.h>
#include "MovieFFMpegReader.h"
#include "SafeNumbers.h"

#include <ZolAudio/AudioBuffer.h>
#include <ZolExc/Exception.h>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

// FFmpeg's channel positions as the host's channels; positions the host has no
// channel for (top, wide, direct) fold onto the nearest one it has.
struct ChannelMapping
{
    // A single AV_CH_ bit: idAudioChannels compares it with one bit at a time, so a combined mask
    // would never match.
    uint64_t mask;
    ZolAudio::Channels channel;
};

const ChannelMapping channelMappings[] = {
    {AV_CH_FRONT_LEFT, ZolAudio::FrontLeft},
    {AV_CH_FRONT_RIGHT, ZolAudio::FrontRight},
    {AV_CH_FRONT_CENTER, ZolAudio::FrontCenter},
    {AV_CH_LOW_FREQUENCY, ZolAudio::LowFrequency},
    {AV_CH_BACK_LEFT, ZolAudio::BackLeft},
    {AV_CH_BACK_RIGHT, ZolAudio::BackRight},
    {AV_CH_FRONT_LEFT_OF_CENTER, ZolAudio::FrontLeftOfCenter},
    {AV_CH_FRONT_RIGHT_OF_CENTER, ZolAudio::FrontRightOfCenter},
    {AV_CH_BACK_CENTER, ZolAudio::BackCenter},
    {AV_CH_SIDE_LEFT, ZolAudio::SideLeft},
    {AV_CH_SIDE_RIGHT, ZolAudio::SideRight},
    {AV_CH_TOP_CENTER, ZolAudio::FrontCenter},
    {AV_CH_TOP_FRONT_LEFT, ZolAudio::TopFrontLeft},
    {AV_CH_TOP_FRONT_CENTER, ZolAudio::FrontCenter},
    {AV_CH_TOP_FRONT_RIGHT, ZolAudio::TopFrontRight},
    {AV_CH_TOP_BACK_LEFT, ZolAudio::BackLeft},
    {AV_CH_TOP_BACK_CENTER, ZolAudio::BackCenter},
    {AV_CH_TOP_BACK_RIGHT, ZolAudio::BackRight},
    {AV_CH_STEREO_LEFT, ZolAudio::FrontLeft},
    {AV_CH_STEREO_RIGHT, ZolAudio::FrontRight},
    {AV_CH_WIDE_LEFT, ZolAudio::SideLeft},
    {AV_CH_WIDE_RIGHT, ZolAudio::SideRight},
    {AV_CH_SURROUND_DIRECT_LEFT, ZolAudio::SideLeft},
    {AV_CH_SURROUND_DIRECT_RIGHT, ZolAudio::SideRight},
    {AV_CH_LOW_FREQUENCY_2, ZolAudio::LowFrequency},
};

// Rounds half a sample away from zero (0.49 toward the sign), truncating.
int64_t roundedSamples(double value) { return clampToInt64(value + (value < 0 ? -0.49 : 0.49)); }

// Reads the next packet of one stream, passing over the others; false at the end.
bool readStreamPacket(AVFormatContext* format, AVPacket* packet, int streamIndex)
{
    // The packet is released before each read, which drops the previous one's data. On success it
    // stays filled until the next call. Packets of other streams are lost to their own tracks,
    // which is why oneTrackAudioFillBuffer keeps track of demuxerStream.
    do
    {
        av_packet_unref(packet);
        if (av_read_frame(format, packet) < 0) return false;
    } while (packet->stream_index != streamIndex);
    return true;
}

} // namespace

// Walks the mask from the lowest bit up, the order in which FFmpeg stores the channels of a native
// layout, so a position in the result matches a channel index in the decoded frame. Mask 0x3F with
// count 6 gives front left, front right, front center, low frequency, back left, back right. Two
// bits may give the same host channel, and both entries are kept.
ZolAudio::ChannelsVector MovieFFMpegReader::idAudioChannels(const AVChannelLayout& layout, int count) const
{
    ZolAudio::ChannelsVector channels;
    const size_t wanted = size_t(std::max(count, 0));
    // In a custom layout the union holds a pointer to a channel map, whose bits must not be read
    // as a mask.
    const uint64_t mask = layout.order == AV_CHANNEL_ORDER_CUSTOM ? 0 : layout.u.mask;
    for (int bit = 0; bit < 64 && channels.size() < wanted; ++bit)
    {
        if (!(mask & (uint64_t(1) << bit))) continue;
        for (const ChannelMapping& mapping : channelMappings)
            if (mapping.mask == (uint64_t(1) << bit)) channels.push_back(mapping.channel);
    }
    // Without usable positions, the first host layout with the same number of channels is assumed.
    if (channels.empty())
    {
        const std::vector<ZolAudio::Layout> layouts = ZolAudio::channelLayouts(wanted);
        if (!layouts.empty()) channels = ZolAudio::layoutChannels(layouts.front());
    }
    // Pads with UnknownChannel up to the stream's count; the max keeps this from cutting a longer
    // list.
    channels.resize(std::max(channels.size(), wanted), ZolAudio::UnknownChannel);
    return channels;
}

// Prepares the channel map that audioFillBuffer and translateAVAudio read. With conversion, a
// track yields the channels of the requested layout; without it, each track yields its own
// channels and the tracks are set side by side.
void MovieFFMpegReader::audioConfigure(const AudioConfiguration& configuration)
{
    MovieReader::audioConfigure(configuration);
    // The map depends only on the layout, so a change of rate or buffer size alone does not
    // rebuild it.
    if (audioChannelMap && audioChannelMap->layout == configuration.layout) return;
    audioChannelMap = std::make_unique<AudioChannelMap>();
    AudioChannelMap& map = *audioChannelMap;
    map.layout = configuration.layout;
    if (canConvertAudioChannels())
    {
        map.channels = ZolAudio::layoutChannels(configuration.layout);
        map.channelCount = int32_t(map.channels.size());
        // The mix stays empty when input and output channels are identical, and translateAVAudio
        // then copies the channels without weighting.
        if (!ZolAudio::ChannelsVector::identical(m_info.audioChannels, map.channels))
            ZolAudio::initChannelsMap(m_info.audioChannels, map.channels, map.mix);
        return;
    }
    // The first track's channel count stands for every track; audioFillBuffer checks that the
    // total fits the output.
    map.channelCount = audioTracks.empty() ? 0 : audioTracks.front()->channelCount;
    const std::vector<ZolAudio::Layout> layouts = ZolAudio::channelLayouts(size_t(std::max(0, map.channelCount)));
    if (!layouts.empty()) map.channels = ZolAudio::layoutChannels(layouts.front());
}

// Turns the requested time window into sample positions, lets each track fill its own zeroed
// block, then interleaves the blocks. Returns the sample frames delivered by the longest track, or
// 0 when the window or the channel counts cannot be served.
size_t MovieFFMpegReader::audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer)
{
    const double rate = m_info.audioSampleRate;
    // The margin is added on both sides of the window, except at time zero, where there is nothing
    // earlier to read.
    const int64_t margin = request.startTime == 0.0 ? 0 : std::max(0, request.margin);
    // For example, 1/24 s at 48000 Hz is 2000 samples; a margin of 16 makes count 2032, and first
    // moves back by 16.
    const int64_t count = std::max<int64_t>(0, roundedSamples(request.duration * rate) + 2 * margin);
    // startFrameOffset is in video frames; dividing by the frame rate makes seconds, so 24 frames
    // at 24 fps move the window by one second.
    const double start =
        request.startTime + (startFrameOffset && m_info.fps > 0 ? double(float(startFrameOffset) / m_info.fps) : 0.0);
    const int64_t first = roundedSamples(start * rate) - margin;

    // Covers a first call without prior configuration, and a buffer whose channels differ from
    // those the map was made for.
    if (!audioChannelMap ||
        (canConvertAudioChannels() && !ZolAudio::ChannelsVector::identical(audioChannelMap->channels,
                                                                             buffer.channels())))
        audioConfigure({ZolAudio::channelLayout(buffer.channels()), buffer.rate(), size_t(count)});
    const ZolAudio::ChannelsVector outputs = canConvertAudioChannels() ? buffer.channels() : m_info.audioChannels;
    const int32_t perTrack = audioChannelMap->channelCount;
    const size_t tracksWritten = canConvertAudioChannels() ? 1 : audioTracks.size();
    // Each track writes perTrack floats a sample frame; together they must fill
    // exactly the output channels.
    if (outputs.empty() || perTrack < 1 || size_t(perTrack) * tracksWritten != outputs.size())
    {
        std::cerr << "WARNING: unsupported number of audio tracks." << std::endl;
        return 0;
    }
    buffer.reconfigure(size_t(count), outputs, rate, request.startTime, 0);
    buffer.zero();
    // The buffer has been shaped and zeroed by now, so the caller gets silence along with the 0.
    if (first < 0 || audioTracks.empty() || count == 0) return 0;

    std::vector<std::vector<float>> samples(tracksWritten);
    int64_t delivered = 0;
    for (size_t n = 0; n < tracksWritten; ++n)
    {
        AudioTrack* track = audioTracks[n].get();
        std::vector<float>& vector = samples[n];
        // Starting from zeros lets the decoding step skip over gaps, and leaves a track silent if
        // its codec cannot be opened.
        vector.assign(size_t(count) * size_t(perTrack), 0.0f);
        const ContextPool::Reservation reservation(this, track->streamIndex);
        if (!openAVCodec(track->streamIndex, track->codecContext, nullptr))
        {
            std::cout << "ERROR: Unable to read from audio stream: " << track->streamIndex << std::endl;
            continue;
        }
        // These three fields are the cursor shared with oneTrackAudioFillBuffer, which reads them
        // but leaves advancing them to the loop below. A result of 0 ends this track early.
        track->fillPosition = first;
        track->fillRemaining = count;
        track->fillOutput = vector.data();
        int64_t total = 0, k = 0;
        do
        {
            k = oneTrackAudioFillBuffer(track);
            track->fillPosition += k;
            track->fillRemaining -= k;
            // k counts sample frames while the pointer counts floats, hence the factor perTrack.
            track->fillOutput += k * perTrack;
            total += k;
        } while (k > 0 && track->fillRemaining > 0);
        delivered = std::max(delivered, total);
    }
    ZolAudio::interlace(samples, buffer.pointer(), 0, size_t(delivered) * size_t(perTrack));
    return size_t(delivered);
}

// Moves the demuxer to a point before sample `want` and forgets the track's position, so that the
// next decoded frame is placed by its timestamp.
void MovieFFMpegReader::seekAudio(AudioTrack* track, int64_t want)
{
    const AVStream* stream = formatContext->streams[track->streamIndex];
    const double base = av_q2d(stream->time_base);
    // Lossy decoders overlap frames (AAC and kin) and give exact samples only from
    // the second frame after a seek: land early enough, the placement passes
    // over the frames before the wanted sample.
    const AVCodecDescriptor* codec = avcodec_descriptor_get(stream->codecpar->codec_id);
    // Lossless codecs need no preroll. Lossy codecs, and those without a descriptor, get at least
    // two frames and never less than 2048 samples.
    int64_t preroll = 0;
    if (!codec || (codec->props & AV_CODEC_PROP_LOSSY))
        preroll = std::max<int64_t>(stream->codecpar->seek_preroll,
                                    2 * int64_t(std::max(track->codecContext->frame_size, 1024)));
    // Converts samples to the stream's time base. With base 1/48000, rate 48000, want 48000 and a
    // preroll of 2048, the target is 45951.
    const int64_t target = clampToInt64(double(want - 1 - preroll) / (base * m_info.audioSampleRate));
    // Drops frames buffered from the old position, and lets a decoder that was drained at the end
    // of the file accept packets again.
    avcodec_flush_buffers(track->codecContext.get());
    // If the stream cannot seek to the target, reading restarts at the container's start time, and
    // the loop in oneTrackAudioFillBuffer passes over frames up to the wanted sample.
    if (av_seek_frame(formatContext, track->streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(formatContext, -1, timestampOrZero(formatContext->start_time), 0) < 0)
        throw ZolExc::Exception("av_seek_frame failed in audio stream.");
    track->lastSample = track->frameFirstSample = track->frameLastSample = AV_NOPTS_VALUE;
    track->frameSampleCount = 0;
}

// Settles the next run of sample frames at fillPosition and returns its length. The run comes from
// the frame still held, from the next decoded frames, or from decoding after a seek. Silence is
// reported as a length with nothing written, since the output is already zero; once the decoder
// has no more to give, that length is the whole remainder.
int64_t MovieFFMpegReader::oneTrackAudioFillBuffer(AudioTrack* track)
{
    const int64_t want = track->fillPosition;
    const bool unknown = track->lastSample == AV_NOPTS_VALUE;
    // Decoding goes on without a seek only if the sample should lie in the held frame or the next
    // one. With 1024 samples held, ending at 1023, sample 2047 is still reached by decoding, while
    // 2048 seeks. With several tracks, or after another stream used the demuxer, packets of this
    // one may have been passed over, so leaving the held frame needs a seek.
    if (unknown || want < track->lastSample ||
        (track->frameLastSample != AV_NOPTS_VALUE &&
         (want > track->frameLastSample + track->frameSampleCount ||
          (want > track->frameLastSample && (audioTracks.size() > 1 || demuxerStream != track->streamIndex)))))
        seekAudio(track, want);
    else if (want <= track->frameLastSample)
        return decodeAudioForBuffer(track);
    demuxerStream = track->streamIndex;

    AVCodecContext* context = track->codecContext.get();
    AVFrame* frame = track->frame;
    const double base = av_q2d(formatContext->streams[track->streamIndex]->time_base);
    bool ended = false;
    for (;;)
    {
        // Ask for a frame before sending a packet: one packet can yield several frames, and some
        // may still be waiting from the last call.
        const int result = avcodec_receive_frame(context, frame);
        if (result == AVERROR(EAGAIN) && !ended)
        {
            // Frames come out only after packets of this stream go in; at the
            // end of the file the empty packet drains the decoder.
            ended = !readStreamPacket(formatContext, track->packet, track->streamIndex);
            avcodec_send_packet(context, ended ? nullptr : track->packet);
            continue;
        }
        // The end of the stream, or a stream that cannot be decoded further: silence.
        if (result < 0) return track->fillRemaining;

        const int64_t n = frame->nb_samples;
        // The new frame follows the previous one directly. The first sample must be computed
        // before frameLastSample is advanced, because it uses the old value.
        track->frameFirstSample =
            track->frameLastSample == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : track->frameLastSample + 1;
        track->frameLastSample = track->frameLastSample == AV_NOPTS_VALUE ? AV_NOPTS_VALUE
                                                                          : track->frameLastSample + n;
        track->frameSampleCount = n;
        // With a known position the running count places the frame, so timestamps matter only
        // after a seek.
        if (track->lastSample != AV_NOPTS_VALUE)
        {
            // A frame wholly before the wanted sample is passed over.
            if (want > track->frameLastSample) continue;
            return decodeAudioForBuffer(track);
        }
        // A frame without a timestamp cannot be placed. lastSample is still unset, so the next
        // call seeks again.
        if (frame->pkt_dts == AV_NOPTS_VALUE) return 0;
        // With a time base of 1/1000, dts 21 and 48000 Hz, the frame starts at sample 1008; 1024
        // samples then cover 1008 to 2031.
        const int64_t first = clampToInt64(base * double(frame->pkt_dts) * m_info.audioSampleRate + 0.49);
        track->frameFirstSample = first;
        track->frameLastSample = first + n - 1;
        // Nothing of this frame has been delivered yet, so the last delivered sample is the one
        // before it.
        track->lastSample = first - 1;
        // The window ends before this frame begins, so all of it is silence.
        if (want + track->fillRemaining < first) return track->fillRemaining;
        // Only the gap before the frame is silence; the next call starts at `first` and takes the
        // held frame.
        if (want < first) return first - want;
        if (want < first + n) return decodeAudioForBuffer(track);
        // The frame ends before the wanted sample. Clearing the position makes the next frame be
        // placed by its own timestamp too.
        track->lastSample = AV_NOPTS_VALUE;
    }
}

// Picks the sample type, full scale and zero point for the held frame. Packed and planar variants
// share a case because translateAVAudio tells them apart itself.
int MovieFFMpegReader::decodeAudioForBuffer(AudioTrack* track)
{
    // 8-bit samples are centred on 128 and scaled like every other format, so
    // full scale maps to about -1.0 .. +1.0.
    switch (AVSampleFormat(track->frame->format))
    {
    case AV_SAMPLE_FMT_U8:
    // 0 becomes (0 - 128) / 128 = -1.0, and 255 becomes about 0.992.
    case AV_SAMPLE_FMT_U8P: return translateAVAudio<uint8_t>(track, 128, 128);
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P: return translateAVAudio<int16_t>(track, 32767, 0);
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P: return translateAVAudio<int32_t>(track, 2147483647, 0);
    case AV_SAMPLE_FMT_FLT:
    // Floating-point samples pass unscaled and unclipped, so values beyond 1.0 survive.
    case AV_SAMPLE_FMT_FLTP: return translateAVAudio<float>(track, 1, 0);
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP: return translateAVAudio<double>(track, 1, 0);
    default: throw ZolExc::Exception("Unsupported audio format.");
    }
}

// Copies or mixes samples of the held frame to fillOutput as interleaved floats, from fillPosition
// up to the end of the frame or of the window, and returns the number of sample frames written.
template <typename T>
int MovieFFMpegReader::translateAVAudio(AudioTrack* track, double maximum, int offset)
{
    const AVFrame* frame = track->frame;
    const int64_t want = track->fillPosition;
    const int64_t into = want - track->frameFirstSample;
    // For a frame starting at 1008 with 1024 samples, a wanted sample 1500 and 2000 remaining, k
    // is 532.
    const int64_t k = std::min(track->frameFirstSample + track->frameSampleCount - want, track->fillRemaining);
    const int inputs = frame->ch_layout.nb_channels;
    if (k <= 0 || into < 0 || inputs < 1)
    {
        track->lastSample = want - 1;
        return 0;
    }
    const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
    // Packed data holds all channels in one plane: in stereo, channel 1 of sample 5 is at index 5
    // * 2 + 1 = 11. Planar data has a plane per channel and a stride of 1.
    const int64_t stride = planar ? 1 : inputs;
    const float scale = float(1.0 / maximum);
    auto sample = [&](int64_t i, int channel) -> float {
        // extended_data also reaches planar channels beyond the eight pointers that data can hold.
        const T* plane = reinterpret_cast<const T*>(frame->extended_data[planar ? channel : 0]);
        const int64_t at = (into + i) * stride + (planar ? 0 : channel);
        return float((double(plane[at]) - offset) * scale);
    };

    const AudioChannelMap& map = *audioChannelMap;
    // Each output channel's mix, looked up once per call rather than per sample.
    std::vector<const ZolAudio::ChannelMixState*> mixes;
    for (ZolAudio::Channels channel : map.channels)
    {
        // An output channel without a mix gets a null entry, not none, so it still writes a zero
        // and the interleaving stays aligned.
        const auto entry = map.mix.find(channel);
        mixes.push_back(entry == map.mix.end() ? nullptr : &entry->second);
    }
    float* out = track->fillOutput;
    for (int64_t i = 0; i < k; ++i)
    {
        if (map.mix.empty())
        {
            // Channels are matched by index: surplus inputs are dropped and missing ones become
            // silence.
            for (int j = 0; j < map.channelCount; ++j) *out++ = j < inputs ? sample(i, j) : 0.0f;
            continue;
        }
        for (const ZolAudio::ChannelMixState* mix : mixes)
        {
            float sum = 0.0f;
            if (mix)
            {
                // The inputs are checked against this frame, which may have fewer channels than
                // the map was made for.
                for (const ZolAudio::ChannelWeight& w : mix->direct)
                    if (w.input >= 0 && w.input < inputs) sum = std::fma(w.weight, sample(i, w.input), sum);
                for (const ZolAudio::ChannelWeight& w : mix->mixed)
                    if (w.input >= 0 && w.input < inputs) sum = std::fma(w.weight, sample(i, w.input), sum);
            }
            *out++ = sum;
        }
    }
    // The frame stays in the track, so a later call can go on from the middle of it.
    track->lastSample = want + k - 1;
    return int(k);
}

} // namespace ZolMovie
