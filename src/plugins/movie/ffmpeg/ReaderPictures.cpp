// Decoded pictures into frame buffers: the layout the host receives
// (interleaved RGB(A), planes of Y, U, V and alpha, or converted RGB), the copy
// or conversion into it, and JPEG 2000 packets.
#include "MovieFFMpegReader.h"
#include "PlaneWidening.h"

#include <FFmpeg/PicturePlanes.h>
#include <HTJ2K/DecodeHTJ2K.h>
#include <ZolExc/Throw.h>
#include <ZolFB/PixelConverters.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace ZolMovie {

using namespace FFmpeg;

namespace {

using FB = ZolFB::FrameBuffer;

// Shared by all readers in the process, so the fallback format is reported once and not for each
// frame or movie.
std::once_flag noPixelFormatWarning;

// Formats in these two lists reach the host in their own component order. interleavedNames tells
// the host that order, so a new entry must suit its offset calculation.
const AVPixelFormat interleavedRGB[] = {AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB48LE, AV_PIX_FMT_BGR48LE};
const AVPixelFormat interleavedRGBA[] = {AV_PIX_FMT_ARGB,  AV_PIX_FMT_RGBA,      AV_PIX_FMT_ABGR,
                                         AV_PIX_FMT_BGRA, AV_PIX_FMT_RGBA64LE, AV_PIX_FMT_BGRA64LE};
// 8-bit fully planar formats by chroma subsampling, for semi-planar pictures.
const AVPixelFormat planar8[] = {AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV440P,
                                 AV_PIX_FMT_YUV411P, AV_PIX_FMT_YUV410P};

template <size_t N>
bool listed(const AVPixelFormat (&formats)[N], AVPixelFormat format)
{
    for (AVPixelFormat f : formats)
        if (f == format) return true;
    return false;
}

bool hasAlpha(const AVPixFmtDescriptor* d) { return d->flags & AV_PIX_FMT_FLAG_ALPHA; }
int significantBits(const AVPixFmtDescriptor* d) { return d->comp[0].depth - d->comp[0].shift; }

// The frame's planes hold fewer planes than colour components (NV12 and kin).
bool semiPlanar(AVPixelFormat format, const AVPixFmtDescriptor* d)
{
    // NV12 has three components in two planes and is semi-planar; YUV420P has three in three and
    // is not.
    return av_pix_fmt_count_planes(format) < d->nb_components;
}

enum class Layout { RGB, RGBA, Planes, ConvertedRGB };

// The lists are tested before the flags. Planar RGB such as GBRP and packed YUV such as YUYV422
// fit neither the lists nor the planes test, so they are converted.
Layout layoutOf(AVPixelFormat format, const AVPixFmtDescriptor* d)
{
    if (listed(interleavedRGB, format)) return Layout::RGB;
    if (listed(interleavedRGBA, format)) return Layout::RGBA;
    if ((d->flags & AV_PIX_FMT_FLAG_PLANAR) && !(d->flags & AV_PIX_FMT_FLAG_RGB)) return Layout::Planes;
    return Layout::ConvertedRGB;
}

// The format of the planes the host receives for a planar YUV picture.
AVPixelFormat planesTarget(AVPixelFormat format, const AVPixFmtDescriptor* d)
{
    const int bits = significantBits(d);
    const bool alpha = hasAlpha(d);
    if (bits == 8)
    {
        // Keeping the same format lets copyFrame do a plain copy without conversion.
        if (!semiPlanar(format, d)) return format;
        for (AVPixelFormat f : planar8)
        {
            const AVPixFmtDescriptor* p = av_pix_fmt_desc_get(f);
            // NV12 halves the chroma both ways, which matches YUV420P in the list.
            if (p->log2_chroma_w == d->log2_chroma_w && p->log2_chroma_h == d->log2_chroma_h) return f;
        }
        return AV_PIX_FMT_YUV444P;
    }
    if (bits < 8) return alpha ? AV_PIX_FMT_YUVA444P : AV_PIX_FMT_YUV444P;
    // Integer division sorts the formats by chroma density: 4:4:4 gives 4, 4:2:2 gives 2 and 4:2:0
    // gives 1. Both 2 and 1 reach the last return and are delivered as 4:2:2 planes; 0 needs at
    // least eight luma samples for each chroma sample.
    const int n = 4 / ((1 << d->log2_chroma_w) * (1 << d->log2_chroma_h));
    if (n == 4) return alpha ? AV_PIX_FMT_YUVA444P16LE : AV_PIX_FMT_YUV444P16LE;
    if (n == 0) return alpha ? AV_PIX_FMT_YUVA420P16LE : AV_PIX_FMT_YUV420P16LE;
    return alpha ? AV_PIX_FMT_YUVA422P16LE : AV_PIX_FMT_YUV422P16LE;
}

// Channel names of an interleaved layout, by each component's byte offset.
FB::StringVector interleavedNames(const AVPixFmtDescriptor* d, int channels)
{
    // Offsets are in bytes, so they are divided by the component size. In RGBA64 the offsets 0, 2,
    // 4 and 6 become positions 0 to 3. In BGR24 red has offset 2, so the names come out as B, G,
    // R.
    const int bytes = std::max(1, (d->comp[0].depth + 7) / 8);
    FB::StringVector names(static_cast<size_t>(channels));
    auto place = [&](int component, const char* name) {
        // The clamp keeps the position inside the list of names, whatever the descriptor says.
        const int position = std::min(std::max(d->comp[component].offset / bytes, 0), channels - 1);
        names[size_t(position)] = name;
    };
    if (channels == 4) place(3, "A");
    place(0, "R");
    place(1, "G");
    place(2, "B");
    return names;
}

struct FrameDeleter
{
    // Freeing through the smart pointer releases the frame on every path, including the many that
    // throw.
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePointer = std::unique_ptr<AVFrame, FrameDeleter>;

// Every plane of the frame starts and steps on a boundary of vector registers.
bool simdAligned(const AVFrame* frame)
{
    // Both the start and the line size must be multiples of 16; with an aligned start alone, the
    // second row could already be off the boundary.
    const uintptr_t block = 16;
    for (int k = 0; k < AV_NUM_DATA_POINTERS && frame->data[k]; ++k)
        if (reinterpret_cast<uintptr_t>(frame->data[k]) % block || uintptr_t(frame->linesize[k]) % block) return false;
    return true;
}

// Points the target frame's planes at the frame buffer's planes, in chain order.
void pointAtPlanes(AVFrame* target, FB* picture)
{
    // The target only borrows this memory and holds no buffer reference, so freeing the frame
    // leaves the pixels to the frame buffer. The frame buffer must therefore outlive the copy.
    int k = 0;
    for (FB* plane = picture; plane && k < AV_NUM_DATA_POINTERS; plane = plane->nextPlane(), ++k)
    {
        target->data[k] = plane->pixels();
        target->linesize[k] = int(plane->scanlineSize());
    }
}

} // namespace

// Fills the target's planes from the source, by plain copy or by conversion. Without conversion
// both frames must have the same format. The scaler is passed by reference so that the track keeps
// it from frame to frame.
void MovieFFMpegReader::copyFrame(const AVFrame* source, AVFrame* target, int width, int height, bool convert,
                                  SwsContext*& scaler)
{
    const auto from = AVPixelFormat(source->format), to = AVPixelFormat(target->format);
    if (!convert)
    {
        // Source and target rows may have different padding, so the copy goes by both line sizes.
        av_image_copy(target->data, target->linesize, const_cast<const uint8_t**>(source->data), source->linesize,
                      from, width, height);
        return;
    }
    if (from == AV_PIX_FMT_AYUV64LE && to == AV_PIX_FMT_YUVA444P16LE)
        ZolFB::packedAYUV64_to_planarYUVA16(width, height, source->data[0], target->data[0], target->data[1],
                                            target->data[2], target->data[3]);
    else if (from == AV_PIX_FMT_P416LE && to == AV_PIX_FMT_YUV444P16LE)
        ZolFB::planarP416_to_planarYUV444P16(width, height, source->data[0], source->data[1], source->linesize[0],
                                             source->linesize[1], target->data[0], target->data[1], target->data[2],
                                             target->linesize[0], target->linesize[1], target->linesize[2]);
    else if (from == AV_PIX_FMT_P210LE && to == AV_PIX_FMT_YUV422P16LE)
        ZolFB::planarP210_to_planarYUV422P16(width, height, source->data[0], source->data[1], source->linesize[0],
                                             source->linesize[1], target->data[0], target->data[1], target->data[2],
                                             target->linesize[0], target->linesize[1], target->linesize[2]);
    else if (widenPlanes(source, target, width, height))
        return;
    else
    {
        // Returns the old scaler when nothing changed; otherwise it frees that one and makes
        // another, so the result must be stored back. Source and target sizes are equal, so only
        // the format is converted.
        scaler = sws_getCachedContext(scaler, width, height, from, width, height, to, SWS_BICUBIC, nullptr, nullptr,
                                      nullptr);
        if (!scaler) throw std::runtime_error("Can't initialize conversion context");
        if (simdAligned(target))
        {
            sws_scale(scaler, source->data, source->linesize, 0, height, target->data, target->linesize);
            return;
        }
        // libswscale's vector code writes whole blocks: rows that do not start
        // on a block boundary are converted aside and copied.
        FramePointer aside(av_frame_alloc());
        if (!aside) throw std::runtime_error("Can't initialize conversion context");
        // The format and size must be set before the buffer is requested, because FFmpeg works out
        // the planes from them.
        aside->format = to;
        aside->width = width;
        aside->height = height;
        if (av_frame_get_buffer(aside.get(), 0) < 0) throw std::runtime_error("Can't initialize conversion context");
        sws_scale(scaler, source->data, source->linesize, 0, height, aside->data, aside->linesize);
        // Only the visible width is copied, so padding written by the converter stays in the
        // temporary frame.
        av_image_copy(target->data, target->linesize, const_cast<const uint8_t**>(aside->data), aside->linesize, to,
                      width, height);
    }
}

// Copies or converts the track's current decoded frame into a new frame buffer that the caller
// owns. findImageWithBestTimestamp must have left the wanted picture in the track first.
FB* MovieFFMpegReader::pictureFromFrame(int index, VideoTrack* track)
{
    int w = m_info.width, h = m_info.height;
    // The movie's size describes the turned picture, while the decoder delivers it unturned:
    // 1080x1920 goes back to 1920x1080 here.
    if (track->rotate90) std::swap(w, h);
    // A smaller picture would be read past its end. A larger one is accepted, and its top left
    // part is used.
    if (track->frame->width < w || track->frame->height < h) ZolExc::throwWith("Unable to get frame at: ", index);
    snagVideoFrameType(track);

    AVCodecContext* context = track->codecContext.get();
    const AVFrame* source = track->frame;
    FramePointer transferred;
    const auto* hardware = static_cast<const HardwareContext*>(context->opaque);
    // The frame's own format decides, since a decoder set up for hardware can still deliver a
    // picture in ordinary memory.
    if (hardware && hardware->pixelFormat == source->format)
    {
        // A picture that did not reach memory cannot be shown: an empty copy would be.
        transferred.reset(av_frame_alloc());
        if (!transferred || av_hwframe_transfer_data(transferred.get(), source, 0) < 0)
        {
            std::cerr << "ERROR: Failed to transfer data to system memory\n";
            ZolExc::throwWith("Failed to transfer data to system memory for frame ", index);
        }
        // The transferred picture can have another format than the decoder reports. That is why
        // the choice between copy and conversion below looks at the source's format.
        source = transferred.get();
    }

    // The layout rests on the decoder's software format; a picture decoded in
    // memory is described by its own format, which the copy must follow.
    AVPixelFormat format = context->sw_pix_fmt;
    if (format == AV_PIX_FMT_NONE)
    {
        std::call_once(noPixelFormatWarning, [&] {
            std::cout << "WARNING: FFmpeg detected pixel format AV_PIX_FMT_NONE for frames in " << m_filename
                      << ". Using fallback pixel format: " << av_get_pix_fmt_name(AVPixelFormat(fallbackPixelFormat))
                      << std::endl;
        });
        format = AVPixelFormat(fallbackPixelFormat);
    }
    if (!transferred) format = AVPixelFormat(source->format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    // Both formats need a descriptor: the first shapes the layout, the second is what the copy
    // reads.
    if (!descriptor || !av_pix_fmt_desc_get(AVPixelFormat(source->format)))
    {
        ZolExc::throwWith("Unable to get frame at: ", index, " (no pixel format)");
    }
    const FB::DataType type = significantBits(descriptor) > 8 ? FB::USHORT : FB::UCHAR;
    const bool alpha = hasAlpha(descriptor);

    FramePointer target(av_frame_alloc());
    if (!target) throw ZolExc::Exception("MovieFFMpeg: out of memory for a frame");
    std::unique_ptr<FB> picture;
    const Layout layout = layoutOf(format, descriptor);
    if (layout == Layout::Planes)
    {
        target->format = planesTarget(format, descriptor);
        int lines[4] = {};
        av_image_fill_linesizes(lines, AVPixelFormat(target->format), w);
        const AVPixFmtDescriptor* t = av_pix_fmt_desc_get(AVPixelFormat(target->format));
        // The sizes come from the target format, not the source. For YUV420P at width 1920 the
        // line sizes are 1920 and 960, and both chroma divisors are 2.
        picture = configureYUVPlanes(type, w, h, lines[0], lines[1], 1 << t->log2_chroma_w, 1 << t->log2_chroma_h,
                                     hasAlpha(t), track->attributes.orientation());
    }
    else
    {
        int channels = layout == Layout::RGB ? 3 : 4;
        target->format = format;
        FB::StringVector names;
        if (layout == Layout::ConvertedRGB)
        {
            channels = alpha ? 4 : 3;
            const bool wide = type == FB::USHORT;
            // Alpha and depth pick one of four formats: YUYV422 becomes RGB24, and 10-bit GBRP
            // becomes RGB48.
            target->format = alpha ? (wide ? AV_PIX_FMT_RGBA64LE : AV_PIX_FMT_RGBA)
                                   : (wide ? AV_PIX_FMT_RGB48LE : AV_PIX_FMT_RGB24);
            names = FB::defaultChannelNames(channels);
        }
        else
            names = interleavedNames(descriptor, channels);
        picture.reset(new FB(w, h, channels, type, nullptr, &names, FB::NATURAL));
    }
    // The planes must be attached before copyFrame, which writes straight into the frame buffer.
    pointAtPlanes(target.get(), picture.get());
    copyFrame(source, target.get(), w, h, source->format != target->format, track->swsContext);

    // The turn makes a second buffer. The unturned one still belongs to the smart pointer and is
    // freed on return.
    if (track->rotate90 && layout == Layout::Planes) return quarterTurn(*picture).release();
    return picture.release();
}

FB* MovieFFMpegReader::jpeg2000Decode(int index, VideoTrack* track)
{
    const AVPacket* packet = track->packet;
    // Also catches the blank packet that remains when reading reached the end of the file.
    if (!packet || !packet->data || packet->size < 1)
    {
        ZolExc::throwWith("No valid JPEG-2000 packet found for frame ", index);
    }
    ojph::mem_infile input;
    // The input reads the packet's memory in place, so the packet must stay untouched until
    // decoding is done.
    input.open(packet->data, size_t(packet->size));
    return ZolFB::decodeHTJ2K(&input, nullptr);
}

} // namespace ZolMovie
