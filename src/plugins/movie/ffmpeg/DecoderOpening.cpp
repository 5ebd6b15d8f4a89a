// Opening a stream's decoder: codec policy, thread count and, for ProRes, the
// platform's hardware decoder with a software fall-back.
#include "MovieFFMpegIO.h"
#include "MovieFFMpegReader.h"

#include <VideoToolbox/VideoToolbox.h>
#include <iostream>
#include <mutex>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

// One flag for the whole process, so the fall-back is announced once and not for each stream or
// reader.
std::once_flag hardwareFallbackWarning;

// FFmpeg calls this to choose among the formats it offers, a list ended by AV_PIX_FMT_NONE. Only
// the format stored in the HardwareContext is accepted; returning AV_PIX_FMT_NONE refuses them
// all. The HardwareContext is reached through the opaque pointer, so it must live as long as the
// decoder may call back.
AVPixelFormat getHardwareFormat(AVCodecContext* context, const AVPixelFormat* offered)
{
    const auto* hardware = static_cast<const HardwareContext*>(context->opaque);
    if (!hardware)
    {
        std::cerr << "ERROR: Failed to get hardware context." << std::endl;
        return AV_PIX_FMT_NONE;
    }
    for (const AVPixelFormat* format = offered; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == hardware->pixelFormat) return *format;
    std::cerr << "ERROR: Failed to get hardware surface format." << std::endl;
    return AV_PIX_FMT_NONE;
}

// Sets up hardware decoding of a ProRes stream; false to decode in software.
bool setUpHardwareDecoding(const AVCodec* decoder, AVCodecContext* context, HardwareContext* hardware)
{
    if (!hardware)
    {
        std::cerr << "ERROR: MovieFFMpeg: Invalid codec or context" << std::endl;
        return false;
    }
    // Both ProRes families must be supported, since the stream's own profile is not examined here:
    // a machine that handles only 422 in hardware decodes 422 streams in software too.
    if (decoder->id == AV_CODEC_ID_PRORES && (!VTIsHardwareDecodeSupported(kCMVideoCodecType_AppleProRes4444) ||
                                              !VTIsHardwareDecodeSupported(kCMVideoCodecType_AppleProRes422)))
        return false;
    const AVHWDeviceType type = av_hwdevice_find_type_by_name("videotoolbox");
    if (type == AV_HWDEVICE_TYPE_NONE)
    {
        std::cerr << "ERROR: Device type" << int(type) << "is not supported." << std::endl;
        return false;
    }
    const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, 0);
    if (!config)
    {
        std::cerr << "ERROR: Decoder " << decoder->name << " does not support device type "
                  << av_hwdevice_get_type_name(type) << std::endl;
        return false;
    }
    if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) && config->device_type == type)
        hardware->pixelFormat = config->pix_fmt;
    context->opaque = hardware;
    context->get_format = getHardwareFormat;
    if (av_hwdevice_ctx_create(&hardware->deviceContext, type, nullptr, nullptr, 0) < 0)
    {
        std::cerr << "ERROR: Failed to create specified hardware device type." << std::endl;
        return false;
    }
    // The codec context gets a reference of its own, which FFmpeg drops when it frees the context;
    // the one in `hardware` remains for its holder to release.
    context->hw_device_ctx = av_buffer_ref(hardware->deviceContext);
    return true;
}

} // namespace

// Makes sure the stream has an open decoder in `context`, opening the file first if need be. The
// new decoder is built in a local owner and moved to `context` as the last step, so each failure
// after the reset returns false with `context` empty.
bool MovieFFMpegReader::openAVCodec(int streamIndex, CodecContextPtr& context, HardwareContext* hardware)
{
    if (!formatContext)
    {
        openAVFormat();
        findStreamInfo();
    }
    // An open context is kept as it is, with its decoding position, so callers may call this
    // before each use. After the pool evicted the context, the same call builds a new one.
    if (context && avcodec_is_open(context.get())) return true;
    if (streamIndex < 0 || unsigned(streamIndex) >= formatContext->nb_streams) return false;

    const AVStream* stream = formatContext->streams[streamIndex];
    const AVCodecID codecId = stream->codecpar->codec_id;
    if (codecId == AV_CODEC_ID_H264 || codecId == AV_CODEC_ID_HEVC) primeDecoder = true;

    const AVCodec* decoder = avcodec_find_decoder(codecId);
    if (!decoder)
    {
        std::cerr << "ERROR: MovieFFMpeg: Unsupported codec_id '" << int(codecId) << "' in " << m_filename << std::endl;
        return false;
    }
    // A decoder that fails on the way is freed with its owner; the track's
    // context is replaced only by one that opened.
    context.reset();
    CodecContextPtr opened(avcodec_alloc_context3(decoder));
    if (!opened)
    {
        std::cerr << "ERROR: MovieFFMpeg: Failed to allocate codec context '" << decoder->name << "' for " << m_filename
                  << std::endl;
        return false;
    }
    // Dimensions, extradata and the like come from the container; the decoder needs them before
    // avcodec_open2.
    if (avcodec_parameters_to_context(opened.get(), stream->codecpar) < 0)
    {
        std::cerr << "ERROR: MovieFFMpeg: Failed to copy '" << decoder->name
                  << "' codec parameters to decoder context for " << m_filename << std::endl;
        return false;
    }
    // Only ProRes tries the hardware. A false result is not an error: it leads to the warning, and
    // opening goes on with the same context.
    if (codecId == AV_CODEC_ID_PRORES && !setUpHardwareDecoding(decoder, opened.get(), hardware))
        std::call_once(hardwareFallbackWarning, [] {
            // Spelt as hosts and stored files spell it.
            std::cout << "WARNING: Hardware decoder is not available or failed to intialize." << std::endl;
        });

    // Must be set before avcodec_open2, which sets up the threads. ContextPool later adds up this
    // field to decide on evictions.
    opened->thread_count = io->codecThreads();
    if (avcodec_open2(opened.get(), decoder, nullptr) < 0)
    {
        std::cerr << "ERROR: MovieFFMpeg: Failed to open codec '" << decoder->name << "' for " << m_filename
                  << std::endl;
        return false;
    }
    if (decoder->type == AVMEDIA_TYPE_VIDEO)
    {
        // There is no descriptor for AV_PIX_FMT_NONE, so a video decoder that opened without a
        // known pixel format is refused here.
        if (!av_pix_fmt_desc_get(opened->pix_fmt))
        {
            std::cerr << "ERROR: MovieFFMpeg: Invalid pixel format! " << m_filename << std::endl;
            return false;
        }
        fallbackPixelFormat = opened->pix_fmt;
    }

    VideoTrack* video = nullptr;
    AudioTrack* audio = nullptr;
    trackFromStreamIndex(streamIndex, video, audio);
    // A new decoder has decoded nothing yet, so the position the track remembers from an earlier
    // context no longer holds.
    if (video)
        video->lastFrame = -1;
    else if (audio)
        audio->lastSample = AV_NOPTS_VALUE;

    // The policy judges the decoder's name, not the codec id. On refusal `opened` frees the
    // decoder when it goes out of scope.
    if (!io->codecIsAllowed(decoder->name, true))
    {
        std::cerr << "ERROR: MovieFFMpeg: Unallowed codec '" << decoder->name << "' in " << m_filename << std::endl;
        return false;
    }
    context = std::move(opened);
    return true;
}

} // namespace ZolMovie
