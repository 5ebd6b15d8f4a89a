// The tracks of a movie write: one stream and one opened encoder each, and
// the pixel conversion of the video tracks.
#include "ErrorText.h"
#include "MovieFFMpegWriter.h"
#include "Report.h"
#include "SafeNumbers.h"

#include <ZolExc/Throw.h>
#include <climits>
#include <cmath>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

// Encoders whose pictures are BT.601 YUV.
bool isBT601Encoder(const std::string& name)
{
    return name == "mjpeg" || name == "ljpeg" || name == "jpegls" || name == "mjpegb" || name == "v210";
}

// Takes a pending option out of the list (when `consume`); empty when absent.
std::string pendingValue(std::map<std::string, std::string>& pending, const std::string& name, bool consume,
                         bool& present)
{
    const auto found = pending.find(name);
    present = found != pending.end();
    // The caller needs `present` because an option given with an empty value also returns an empty
    // string.
    if (!present) return "";
    // Copied first, since erasing the entry destroys its string.
    std::string value = found->second;
    if (consume) pending.erase(found);
    return value;
}

} // namespace

// Eight-bit RGBA needs both m_eightBit and an encoder format of low depth: yuv420p qualifies, and
// an unknown format falls back to 16 bits. setUpVideoCodec() announces this choice to the caller
// and initVideoTrack() gives it to the scaler, so both must get it here.
AVPixelFormat MovieFFMpegWriter::sourcePixelFormat(AVPixelFormat encoderFormat) const
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(encoderFormat);
    const bool eightBitEncoder = descriptor && descriptor->comp[0].depth - descriptor->comp[0].shift <= 8;
    return m_eightBit && eightBitEncoder ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGBA64LE;
}

// Settings go in before avcodec_open2(), and results are read after it. `consume` is false when
// another video track still needs the same pending options.
void MovieFFMpegWriter::addTrack(bool isVideo, const std::string& codecName, bool consume)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName.c_str());
    if (!codec) ZolExc::throwWith("Unsupported or unable to find codec named: '", codecName, "'");
    AVStream* stream = avformat_new_stream(m_container, nullptr);
    if (!stream) ZolExc::throwWith("Could not allocate video stream");
    // The new stream is already counted, so the first one gets 0 and the id equals the stream's
    // index.
    stream->id = int(m_container->nb_streams) - 1;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) ZolExc::throwWith("Could not allocate ", isVideo ? "video" : "audio", " encoder");
    // Stays valid after the pointer below moves into the track: the move hands over ownership, and
    // the context itself does not change place.
    AVCodecContext* c = context.get();

    if (isVideo)
    {
        setUpVideoCodec(c, codec, consume);
        auto track = std::make_unique<VideoTrack>();
        track->streamIndex = stream->id;
        track->codecContext = std::move(context);
        m_videoTracks.push_back(std::move(track));
        if (!m_reelName.empty()) av_dict_set(&stream->metadata, "reel_name", m_reelName.c_str(), 0);
        // A hint for the muxer, which may choose another time base when it writes the header.
        stream->time_base = c->time_base;
        stream->avg_frame_rate = c->framerate;
        stream->sample_aspect_ratio = c->sample_aspect_ratio;
    }
    else
    {
        setUpAudioCodec(c, codec, consume);
        auto track = std::make_unique<AudioTrack>();
        track->streamIndex = stream->id;
        track->codecContext = std::move(context);
        if (codecName == "aac") track->frame->pts = -2048;
        m_audioTracks.push_back(std::move(track));
        stream->time_base = c->time_base;
    }

    // Such a container stores the codec headers once for the stream instead of in the packets. The
    // encoder must know this before it opens.
    if (m_outputFormat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Without this avcodec_open2() refuses an experimental encoder.
    if (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // After the defaults, so that the request's options override them, and before opening, when
    // the encoder reads them.
    applyCodecParameters(c, consume);

    const int opened = avcodec_open2(c, codec, nullptr);
    if (opened < 0) ZolExc::throwWith("Could not open codec: ", avErr2Str(opened));
    // Opening fills in values such as the extradata and the audio frame size, so copying earlier
    // would miss them.
    if (avcodec_parameters_from_context(stream->codecpar, c) < 0)
        ZolExc::throwWith("Failed to copy codec parameters from context to stream");

    if (isVideo)
    {
        initVideoTrack(*m_videoTracks.back());
        return;
    }
    // A frame size of 0 means that the encoder takes any number of samples, as PCM encoders do;
    // 2048 is used then.
    m_audioFrameSize = c->frame_size > 0 ? c->frame_size : 2048;
    av_freep(&m_audioSamples);
    // Alignment 1 packs the samples without padding: 1024 frames of stereo float need 1024 x 2 x 4
    // = 8192 bytes. An error is negative and ends in the exception below.
    const int bytes = av_samples_get_buffer_size(nullptr, c->ch_layout.nb_channels, int(m_audioFrameSize),
                                                 c->sample_fmt, 1);
    m_audioSamples = bytes > 0 ? static_cast<uint8_t*>(av_malloc(size_t(bytes))) : nullptr;
    if (!m_audioSamples) ZolExc::throwWith("Could not allocate the audio sample buffer");
}

// Fills the encoder from m_info and the request, then records in m_info the picture layout that
// the caller has to deliver.
void MovieFFMpegWriter::setUpVideoCodec(AVCodecContext* c, const AVCodec* codec, bool consume)
{
    // One unit is one frame, for example 100/2400 or 1/24 of a second, so a timestamp can count
    // frames.
    c->time_base = AVRational{m_frameDuration, m_timeScale};
    c->framerate = av_d2q(m_info.fps, INT_MAX);
    c->codec_id = codec->id;
    c->codec_type = AVMEDIA_TYPE_VIDEO;
    c->thread_count = m_request.threads;
    c->width = m_info.width;
    c->height = m_info.height;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;

    bool given = false;
    // The bare name has no encoder prefix, so applyCodecParameters() would not match it. Taking it
    // here also keeps it from being reported as unmatched.
    const std::string name = pendingValue(m_pendingOptions, "pix_fmt", consume, given);
    if (given)
    {
        c->pix_fmt = av_get_pix_fmt(name.c_str());
        if (c->pix_fmt == AV_PIX_FMT_NONE) ZolExc::throwWith("Unknown pix_fmt: '", name, "'");
    }
    else
    {
        // The encoder's first listed format is its default; one without a list gets 16-bit RGBA.
        c->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_RGBA64LE;
        if (m_request.verbose)
            report(std::string("No pix_fmt specified. Using: ") + av_get_pix_fmt_name(c->pix_fmt), false);
    }

    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(c->pix_fmt);
    if (isBT601Encoder(codec->name))
        c->colorspace = AVCOL_SPC_SMPTE170M;
    else
        c->colorspace = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) ? AVCOL_SPC_RGB : AVCOL_SPC_BT709;
    c->sample_aspect_ratio = av_d2q(m_request.pixelAspect, INT_MAX);

    // What write() will ask of the source.
    const AVPixelFormat source = sourcePixelFormat(c->pix_fmt);
    m_info.pixelAspect = m_request.pixelAspect;
    m_info.orientation = ZolFB::FrameBuffer::TOPLEFT;
    m_info.numChannels = 4;
    // Must agree with the scaler's source format, or the picture's bytes would be read at the
    // wrong width.
    m_info.dataType = source == AV_PIX_FMT_RGBA ? ZolFB::FrameBuffer::UCHAR : ZolFB::FrameBuffer::USHORT;

    if (std::string(codec->name) == "mjpeg")
    {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // Runs on an exponential scale where smaller is better: quality 1 gives 1, 0.5 gives about
        // 316 and 0 gives 100000.
        c->global_quality = clampToInt(std::pow(100000.0, 1.0 - double(m_request.quality)));
    }
}

void MovieFFMpegWriter::setUpAudioCodec(AVCodecContext* c, const AVCodec* codec, bool consume)
{
    // collectAudioLayout() has checked the range, so the cast fits; a fraction is dropped. With
    // 1/rate as the time base, timestamps count samples.
    const int rate = int(m_info.audioSampleRate);
    c->time_base = AVRational{1, rate};
    c->codec_id = codec->id;
    c->codec_type = AVMEDIA_TYPE_AUDIO;
    c->sample_rate = rate;
    // Picks FFmpeg's usual layout for the count, such as stereo for 2.
    av_channel_layout_default(&c->ch_layout, int(m_info.audioChannels.size()));

    bool given = false;
    const std::string name = pendingValue(m_pendingOptions, "sample_fmt", consume, given);
    if (given)
    {
        c->sample_fmt = av_get_sample_fmt(name.c_str());
        if (c->sample_fmt == AV_SAMPLE_FMT_NONE) ZolExc::throwWith("Unknown sample_fmt: '", name, "'");
    }
    else
        c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLT;
}

// Runs after the encoder is open and prepares what each picture reuses: the scaler, the frame it
// writes to and the frame that is encoded.
void MovieFFMpegWriter::initVideoTrack(VideoTrack& track)
{
    AVCodecContext* c = track.codecContext.get();
    const AVPixelFormat source = sourcePixelFormat(c->pix_fmt);
    // Both sizes are equal, so the pixel format is converted and nothing is resized.
    track.swsContext = sws_getCachedContext(nullptr, c->width, c->height, source, c->width, c->height, c->pix_fmt,
                                            SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!track.swsContext) ZolExc::throwWith("Cannot initialize the conversion context!");

    AVFrame* converted = track.convertedFrame;
    converted->format = c->pix_fmt;
    converted->width = c->width;
    converted->height = c->height;
    // Reads the format and size set above to decide how much to allocate.
    const int allocated = av_frame_get_buffer(converted, 0);
    if (allocated < 0) ZolExc::throwWith("Could not allocate picture: ", avErr2Str(allocated));

    // The encode frame reads the converted planes in place.
    AVFrame* frame = track.frame;
    // Only the pointers are copied: convertedFrame owns the buffers and must live as long as this
    // frame is used.
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
    {
        frame->data[i] = converted->data[i];
        frame->linesize[i] = converted->linesize[i];
    }
    frame->color_range = c->color_range;
    frame->colorspace = c->colorspace;
    // With the fixed-quality flag set for mjpeg, the encoder takes the quality from each frame.
    frame->quality = c->global_quality;
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    frame->pts = 0;

    // The encoder's YUV matrix on both sides; the range stays the scaler's
    // (full for the JPEG formats) unless the encoder was given one.
    int *inverseTable = nullptr, *table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // Reads the current settings first, so that brightness, contrast and saturation go back
    // unchanged below. If the scaler has none to give, its defaults stay and the track is still
    // usable.
    if (sws_getColorspaceDetails(track.swsContext, &inverseTable, &sourceRange, &table, &targetRange, &brightness,
                                 &contrast, &saturation) < 0)
        return;
    if (c->color_range != AVCOL_RANGE_UNSPECIFIED) targetRange = c->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    // Follows the colour space chosen in setUpVideoCodec() unless an option changed it, so an
    // mjpeg track gets the BT.601 matrix.
    const int* coefficients = sws_getCoefficients(c->colorspace);
    sws_setColorspaceDetails(track.swsContext, coefficients, sourceRange, coefficients, targetRange, brightness,
                             contrast, saturation);
}

} // namespace ZolMovie
