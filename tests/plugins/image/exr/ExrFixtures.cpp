/*
 * Writes small EXR files with predictable pixels and reads single samples back from decoded frame
 * buffers. Each part description becomes a header, a frame buffer and the sample memory behind it,
 * and all parts are prepared before the output file is opened. One part gives a plain scan line
 * file, several give a multi-part file. Sample values depend only on channel index and pixel
 * position, so a test can compute what it expects without keeping the written data.
 */
#include "ExrFixtures.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfMultiPartOutputFile.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfOutputPart.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <memory>

namespace ZolTest {

namespace {

// Rounds down where plain division rounds toward zero: -3 by 2 gives -2, not -1. The divisor must
// be positive.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The frame buffer holds raw pointers into the storage, so a part must stay alive until its pixels
// are written.
struct PartData
{
    Imf::Header header;
    Imf::FrameBuffer frameBuffer;
    std::vector<std::unique_ptr<std::vector<char>>> storage;
};

void build(const ExrPartSpec& spec, bool multiPart, PartData& part)
{
    part.header = Imf::Header(spec.displayWindow, spec.dataWindow, 1.0f, Imath::V2f(0, 0), 1.0f, Imf::INCREASING_Y,
                              spec.compression);
    // A single part ignores its name and view; the multi-view list below applies to both kinds of
    // file.
    if (multiPart)
    {
        part.header.setType(Imf::SCANLINEIMAGE);
        if (!spec.name.empty()) part.header.setName(spec.name);
        if (!spec.view.empty()) part.header.setView(spec.view);
    }
    if (!spec.multiView.empty()) Imf::addMultiView(part.header, spec.multiView);
    const Imath::Box2i& dw = spec.dataWindow;
    for (size_t c = 0; c < spec.channels.size(); ++c)
    {
        const ExrChannelSpec& ch = spec.channels[c];
        part.header.channels().insert(ch.name, Imf::Channel(ch.type, ch.xSampling, ch.ySampling));
        const int x0 = floorDiv(dw.min.x, ch.xSampling), x1 = floorDiv(dw.max.x, ch.xSampling);
        const int y0 = floorDiv(dw.min.y, ch.ySampling), y1 = floorDiv(dw.max.y, ch.ySampling);
        const int columns = x1 - x0 + 1, rows = y1 - y0 + 1;
        const int element = ch.type == Imf::HALF ? 2 : 4;
        auto values = std::make_unique<std::vector<char>>(size_t(columns) * size_t(rows) * size_t(element));
        // A negative value index means the channel's own position in the list.
        const int index = ch.valueIndex >= 0 ? ch.valueIndex : int(c);
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < columns; ++k)
            {
                // Sample indices are scaled back to pixel coordinates, so a subsampled channel
                // holds the values of the pixels it covers.
                const float v = exrSample(index, (x0 + k) * ch.xSampling, (y0 + r) * ch.ySampling);
                char* at = values->data() + (size_t(r) * size_t(columns) + size_t(k)) * size_t(element);
                if (ch.type == Imf::HALF) *reinterpret_cast<half*>(at) = half(v);
                else if (ch.type == Imf::FLOAT) *reinterpret_cast<float*>(at) = v;
                else *reinterpret_cast<unsigned*>(at) = unsigned(v);
            }
        // OpenEXR addresses slices by absolute coordinates, so the base is moved back to where
        // pixel (0, 0) would lie. With origin (10, 20), 4 columns and 2-byte samples it is 160 +
        // 20 = 180 bytes before the data.
        char* base = values->data() - ptrdiff_t(y0) * columns * element - ptrdiff_t(x0) * element;
        part.frameBuffer.insert(ch.name, Imf::Slice(ch.type, base, size_t(element), size_t(columns) * size_t(element),
                                                    ch.xSampling, ch.ySampling));
        part.storage.push_back(std::move(values));
    }
}

} // namespace

// The pattern repeats every 8 pixels on both axes and is never below 1, so it differs from black
// fill. Channel 1 at (2, 3) gives (64 + 24 + 2) / 4 + 1 = 23.5.
float exrSample(int c, int x, int y)
{
    return float(c * 64 + (y & 7) * 8 + (x & 7)) / 4.0f + 1.0f;
}

// Needs at least one part.
void writeExr(const std::string& path, const std::vector<ExrPartSpec>& parts)
{
    const bool multiPart = parts.size() > 1;
    std::vector<PartData> data(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
    {
        build(parts[i], multiPart, data[i]);
        // Parts of a multi-part file need distinct names, so unnamed ones are numbered.
        if (multiPart && parts[i].name.empty()) data[i].header.setName("part" + std::to_string(i));
    }
    if (!multiPart)
    {
        Imf::OutputFile out(path.c_str(), data[0].header);
        out.setFrameBuffer(data[0].frameBuffer);
        out.writePixels(parts[0].dataWindow.max.y - parts[0].dataWindow.min.y + 1);
        return;
    }
    std::vector<Imf::Header> headers;
    for (const PartData& d : data) headers.push_back(d.header);
    Imf::MultiPartOutputFile out(path.c_str(), headers.data(), int(headers.size()));
    for (size_t i = 0; i < parts.size(); ++i)
    {
        Imf::OutputPart part(out, int(i));
        part.setFrameBuffer(data[i].frameBuffer);
        part.writePixels(parts[i].dataWindow.max.y - parts[i].dataWindow.min.y + 1);
    }
}

// Coordinates count from the buffer's first pixel, not from the data window. Types other than half
// and float are read as 32-bit unsigned.
float sampleAt(const ZolFB::FrameBuffer& plane, int channel, int x, int y)
{
    const unsigned char* p = plane.pixels() + size_t(y) * plane.scanlineSize() + size_t(x) * plane.bytesPerPixel() +
                             size_t(channel) * plane.bytesPerChannel();
    if (plane.dataType() == ZolFB::FrameBuffer::HALF) return float(*reinterpret_cast<const half*>(p));
    if (plane.dataType() == ZolFB::FrameBuffer::FLOAT) return *reinterpret_cast<const float*>(p);
    return float(*reinterpret_cast<const unsigned int*>(p));
}

} // namespace ZolTest
