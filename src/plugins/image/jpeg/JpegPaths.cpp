/*
 * Picks one of three ways to decode a JPEG into a frame buffer and carries it out. choosePath has
 * to run once the header is read and before readPixels, because it changes decompressor settings
 * that take effect when decompression starts. The path it returns must go to readPixels with the
 * same decoder. Plain and RGBA share the scan line loop in readRows, while PlanarYUV takes raw
 * component data in bands. Both loops run on output_scanline, which the library itself advances.
 */
#include "JpegPaths.h"

#include <algorithm>
#include <vector>

namespace ZolFB {
namespace JPEG {

namespace {

// Every component's coded width (its blocks) is the part of the image width
// its sampling gives, so the decoder's raw rows are the planes' rows.
bool blocksFitPlanes(const jpeg_decompress_struct& info)
{
    // The loop below looks at three component entries, so files with fewer are turned away first.
    if (info.num_components < 3) return false;
    for (int c = 0; c < 3; ++c)
    {
        const jpeg_component_info& component = info.comp_info[c];
        // With chroma sampled at half the width, 1920 gives 1920 and 960, which are 240 and 120
        // whole blocks, so it fits. A width of 1000 gives a chroma width of 500 but 63 blocks, or
        // 504 samples, so it does not.
        const JDIMENSION planeWidth =
            JDIMENSION(double(component.h_samp_factor) / info.max_h_samp_factor * info.image_width);
        if (component.width_in_blocks * DCTSIZE != planeWidth) return false;
    }
    return true;
}

// Reads rows in the library's output layout into `fb`, last row first.
void readRows(Decoder& decoder, FrameBuffer& fb)
{
    jpeg_decompress_struct& info = decoder.info();
    const int height = fb.height();
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    // The library delivers the top row first, so its row 0 points at the buffer's last scan line.
    for (int line = 0; line < height; ++line) rows[size_t(line)] = fb.scanline<JSAMPLE>(height - 1 - line);
    while (info.output_scanline < info.output_height)
    {
        JDIMENSION read = 0;
        // One call may return fewer rows than asked for, so each pass resumes at the row the
        // library has reached.
        decoder.check(readScanlines(decoder.calls(), rows.data() + info.output_scanline,
                                    info.output_height - info.output_scanline, read));
        // No rows means no progress; it is raised as a failure, since the loop would otherwise
        // never end.
        if (read == 0) decoder.check(false);
    }
}

// Makes `fb` the Y plane with U and V chained behind it, reusing the planes when there are already
// three, then lets the decoder write straight into their rows.
void readPlanar(Decoder& decoder, FrameBuffer& fb)
{
    jpeg_decompress_struct& info = decoder.info();
    FrameBuffer* planes[3] = {&fb, nullptr, nullptr};
    int rowsHeld[3] = {};
    static const char* const names[3] = {"Y", "U", "V"};
    const bool reusePlanes = fb.numPlanes() == 3;
    if (!reusePlanes && fb.nextPlane())
    {
        FrameBuffer* second = fb.nextPlane();
        fb.removePlane(second);
        delete second;
    }
    for (int c = 0; c < 3; ++c)
    {
        const jpeg_component_info& component = info.comp_info[c];
        const int width = int(double(component.h_samp_factor) / info.max_h_samp_factor * info.output_width);
        const int height = int(double(component.v_samp_factor) / info.max_v_samp_factor * info.output_height);
        // Room for the rows of the last blocks. At height 1080 with half-height chroma, the chroma
        // plane has 540 rows but 68 blocks, or 544 rows, so 4 are extra.
        const int extraRows = int(component.height_in_blocks * DCTSIZE) - height;
        rowsHeld[c] = height + extraRows;
        if (c == 0 || reusePlanes)
        {
            if (c > 0) planes[c] = c == 1 ? fb.nextPlane() : fb.nextPlane()->nextPlane();
            planes[c]->restructure(width, height, 0, 1, FrameBuffer::UCHAR, nullptr, nullptr, FrameBuffer::TOPLEFT,
                                   true, extraRows);
        }
        else
        {
            planes[c] = new FrameBuffer(FrameBuffer::PixelCoordinates, width, height, 0, 1, FrameBuffer::UCHAR, nullptr,
                                        nullptr, FrameBuffer::TOPLEFT, false, extraRows);
            fb.appendPlane(planes[c]);
        }
        planes[c]->setChannelName(0, names[c]);
        planes[c]->setOrientation(FrameBuffer::TOPLEFT);
    }

    // The last band of rows may reach past a plane's rows (the blocks below
    // the image); the decoder writes nothing there, but each row needs a pointer.
    JDIMENSION widestRow = 0;
    for (int c = 0; c < 3; ++c) widestRow = std::max(widestRow, info.comp_info[c].width_in_blocks * DCTSIZE);
    std::vector<JSAMPLE> spare(widestRow);
    // One raw read hands over a full band: 16 image rows when the largest vertical factor is 2.
    const int band = info.max_v_samp_factor * DCTSIZE;
    std::vector<JSAMPROW> rows[3];
    JSAMPARRAY bands[3];
    while (info.output_scanline < info.output_height)
    {
        const int first = int(info.output_scanline);
        for (int c = 0; c < 3; ++c)
        {
            const int count = info.comp_info[c].v_samp_factor * DCTSIZE;
            // At image row 32 with a band of 16, a component with 16 rows per band starts at its
            // row 32 and one with 8 at its row 16.
            const int top = first / band * count;
            rows[c].resize(size_t(count));
            for (int r = 0; r < count; ++r)
                rows[c][size_t(r)] = top + r < rowsHeld[c] ? planes[c]->scanline<JSAMPLE>(top + r) : spare.data();
            bands[c] = rows[c].data();
        }
        decoder.check(readRawData(decoder.calls(), bands, JDIMENSION(band)));
    }
}

} // namespace

// Planar is tried first, so it wins when both are wanted. Progressive files fall through to Plain
// whatever is asked.
Path choosePath(jpeg_decompress_struct& info, bool planarWanted, bool rgbaWanted)
{
    if (planarWanted && blocksFitPlanes(info) && !info.progressive_mode && info.num_components == 3 &&
        info.jpeg_color_space == JCS_YCbCr)
    {
        info.raw_data_out = TRUE;
        return Path::PlanarYUV;
    }
    if (rgbaWanted && !info.progressive_mode && info.num_components == 3)
    {
        info.out_color_space = JCS_EXT_RGBA;
        return Path::RGBA;
    }
    return Path::Plain;
}

// For Plain the count is the library's own, which is filled in only once it has worked out its
// output dimensions.
int channelsOf(Path path, const jpeg_decompress_struct& info)
{
    switch (path)
    {
    case Path::RGBA: return 4;
    case Path::PlanarYUV: return 3;
    default: return info.out_color_components;
    }
}

void readPixels(Decoder& decoder, Path path, FrameBuffer& fb)
{
    // Starting comes first because it settles the output sizes and component count used below.
    decoder.check(startDecompress(decoder.calls()));
    jpeg_decompress_struct& info = decoder.info();
    if (path == Path::PlanarYUV) return readPlanar(decoder, fb);
    fb.restructure(int(info.output_width), int(info.output_height), 0, info.output_components, FrameBuffer::UCHAR,
                   nullptr, nullptr, FrameBuffer::NATURAL, true);
    readRows(decoder, fb);
}

} // namespace JPEG
} // namespace ZolFB
