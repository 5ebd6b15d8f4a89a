#include "PlaneWidening.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace ZolMovie {
namespace FFmpeg {

namespace {

// Pictures this large are widened by several threads: one alone is held back
// by memory bandwidth.
const int64_t minimumSamplesToShare = 1 << 20;
const int sharingThreads = 4;

// Planar Y, U, V, one component per plane, little-endian, no shift.
bool plainPlanar(const AVPixFmtDescriptor* d)
{
    if (!d || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) ||
        (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_ALPHA)))
        return false;
    for (int c = 0; c < d->nb_components; ++c)
        if (d->comp[c].plane != c || d->comp[c].shift != 0 || d->comp[c].step != 2) return false;
    return true;
}

// One row: out[x] = in[x] << up. Whole pictures do not fit in the cache, so
// the output goes straight to memory (streaming stores) instead of first being
// read into the cache only to be overwritten.
void widenRow(const uint16_t* in, uint16_t* out, int width, int up)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x < width && reinterpret_cast<uintptr_t>(out + x) % 16; ++x) out[x] = uint16_t(in[x] << up);
    const __m128i count = _mm_cvtsi32_si128(up);
    for (; x + 8 <= width; x += 8)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), _mm_sll_epi16(v, count));
    }
#endif
    for (; x < width; ++x) out[x] = uint16_t(in[x] << up);
}

struct Plane
{
    int component, width, height;
};

} // namespace

bool widenPlanes(const AVFrame* source, AVFrame* target, int width, int height)
{
    const AVPixFmtDescriptor* from = av_pix_fmt_desc_get(AVPixelFormat(source->format));
    const AVPixFmtDescriptor* to = av_pix_fmt_desc_get(AVPixelFormat(target->format));
    if (!plainPlanar(from) || !plainPlanar(to) || from->nb_components != to->nb_components ||
        from->log2_chroma_w != to->log2_chroma_w || from->log2_chroma_h != to->log2_chroma_h)
        return false;
    const int depth = from->comp[0].depth;
    if (depth < 9 || depth > 15) return false;
    for (int c = 0; c < from->nb_components; ++c)
        if (from->comp[c].depth != depth || to->comp[c].depth != 16) return false;

    const int up = 16 - depth;
    std::vector<Plane> planes;
    int rows = 0;
    for (int c = 0; c < from->nb_components; ++c)
    {
        const bool chroma = c > 0;
        const int w = chroma ? -((-width) >> from->log2_chroma_w) : width;
        const int h = chroma ? -((-height) >> from->log2_chroma_h) : height;
        planes.push_back({c, w, h});
        rows += h;
    }
    // Rows first .. last - 1, counted over all planes in order.
    const auto widenRows = [&](int first, int last) {
        int start = 0;
        for (const Plane& p : planes)
        {
            for (int r = std::max(first - start, 0); r < std::min(last - start, p.height); ++r)
            {
                const auto* in = reinterpret_cast<const uint16_t*>(source->data[p.component] +
                                                                   ptrdiff_t(r) * source->linesize[p.component]);
                auto* out = reinterpret_cast<uint16_t*>(target->data[p.component] +
                                                        ptrdiff_t(r) * target->linesize[p.component]);
                widenRow(in, out, p.width, up);
            }
            start += p.height;
        }
#if defined(__SSE2__)
        _mm_sfence(); // streaming stores are seen by others only after a fence
#endif
    };
    const int parts = int64_t(rows) * width >= minimumSamplesToShare ? sharingThreads : 1;
    std::vector<std::thread> helpers;
    for (int k = 1; k < parts; ++k) helpers.emplace_back(widenRows, rows * k / parts, rows * (k + 1) / parts);
    widenRows(0, rows / parts);
    for (std::thread& helper : helpers) helper.join();
    return true;
}

} // namespace FFmpeg
} // namespace ZolMovie
