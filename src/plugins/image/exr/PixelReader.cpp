/*
 * Reads planned channel slices of an OpenEXR file into a frame buffer whose extent follows the
 * chosen read window. A reader first works out the windows and picks a working buffer, which is a
 * temporary when the result has to be cropped later. The caller then checks the size, shapes that
 * buffer, sets attributes, prepares it, adds slices, reads the parts and finishes, in that order.
 * A failed read is repeated on a cleared buffer and marked as incomplete. The free functions
 * describe headers, windows and channels for the other readers.
 */
#include "PixelReader.h"
#include "HeaderScan.h"

#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <ZolFB/ColorSpace.h>
#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <lattix/string_algo.h>
#include <memory>

namespace ZolFB {
namespace Exr {

namespace {

// Division rounding towards minus infinity, as OpenEXR addresses sampled channels.
int floorDiv(int a, int b)
{
    // Plain division rounds towards zero and would give -1 for -3 / 2. Here -((3 + 2 - 1) / 2)
    // gives -2. The divisor must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool sameBox(const Imath::Box2i& a, const Imath::Box2i& b)
{
    return a.min == b.min && a.max == b.max;
}

bool inside(const Imath::Box2i& inner, const Imath::Box2i& outer)
{
    // Bounds are inclusive, so a box is inside itself.
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

bool overlap(const Imath::Box2i& a, const Imath::Box2i& b)
{
    // As the maximum belongs to the box, two boxes sharing a single pixel column or row overlap.
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

Imath::Box2i unionOf(const Imath::Box2i& a, const Imath::Box2i& b)
{
    Imath::Box2i u = a;
    u.extendBy(b);
    return u;
}

// Width and height of a box; 1 and 1 when it is inverted on either axis.
Imath::V2i uncropSize(const Imath::Box2i& box)
{
    if (box.max.x < box.min.x || box.max.y < box.min.y) return Imath::V2i(1, 1);
    return box.size() + Imath::V2i(1, 1);
}

} // namespace

// Data from (10, 20) to (109, 69) in a display window from (0, 0) to (199, 99) gives a 100 x 50
// image, placed at (10, 20) in an uncropped size of 200 x 100.
void exrDescribeWindows(const Imf::Header& header, FBInfo& info)
{
    const Imath::Box2i& data = header.dataWindow();
    const Imath::Box2i& display = header.displayWindow();
    info.width = data.max.x - data.min.x + 1;
    info.height = data.max.y - data.min.y + 1;
    info.uncropWidth = display.max.x - display.min.x + 1;
    info.uncropHeight = display.max.y - display.min.y + 1;
    info.uncropX = data.min.x - display.min.x;
    info.uncropY = data.min.y - display.min.y;
    info.pixelAspect = header.pixelAspectRatio();
    info.orientation = FrameBuffer::TOPLEFT;
    info.proxy.setPrimaryColorSpace(ColorSpace::Rec709());
    info.proxy.setTransferFunction(ColorSpace::Linear());
    info.proxy.setPixelAspectRatio(info.pixelAspect);
}

void printInvalidExrRequest(const std::string& view, const std::string& layer, const std::string& channel,
                            const std::string& fileName)
{
    std::cerr << "ERROR: EXR: invalid view=\"" << view << "\",layer=\"" << layer << "\",channel=\"" << channel
              << "\" request made on image \"" << fileName << "\":" << std::endl;
}

// The library adds coordinate times stride to a base that may lie far outside the allocation.
// Negative counts wrap around in unsigned arithmetic and cancel out once the library adds the real
// coordinates, whereas pointer arithmetic beyond the block would be undefined.
char* exrSliceBase(void* p, long long rows, size_t rowBytes, long long columns, size_t columnBytes)
{
    const uintptr_t offset = uintptr_t(rows) * uintptr_t(rowBytes) + uintptr_t(columns) * uintptr_t(columnBytes);
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) + offset);
}

std::vector<std::string> exrMultiView(const Imf::Header& header)
{
    // Asking the library for the attribute when the header has none would throw, so an empty list
    // stands for a file without views.
    return Imf::hasMultiView(header) ? Imf::multiView(header) : std::vector<std::string>();
}

std::string exrReadWindowName(int readWindow)
{
    static const char* const names[] = {"Data", "Display", "Union", "Data Cropped to Display"};
    return readWindow >= 0 && readWindow <= 3 ? names[readWindow] : "Union";
}

std::string exrSamplingText(const std::string& name, const Imf::Channel& channel)
{
    // Equal sampling on both axes is written once: 2 and 2 give "RY:2", while 2 and 1 give
    // "RY:2x1".
    std::string text = name + ":" + std::to_string(channel.xSampling);
    if (channel.xSampling != channel.ySampling) text += "x" + std::to_string(channel.ySampling);
    return text;
}

std::string joinNames(const std::vector<std::string>& names, const char* separator)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i) text += separator;
        text += names[i];
    }
    return text;
}

// Values outside 0 to 3 follow the rules of DataCroppedToDisplayWindow.
ExrReadWindows::ExrReadWindows(const Imf::Header& header, IOexr::ReadWindow mode_, bool readWindowIsDisplayWindow)
    : mode(mode_), data(header.dataWindow()), display(header.displayWindow())
{
    // The read window is the area the working buffer covers, and the reference is the area its
    // uncrop values relate to. A temporary is needed when the read area is larger than what the
    // caller should receive.
    switch (mode)
    {
    case IOexr::DataWindow:
        read = data;
        reference = readWindowIsDisplayWindow ? data : display;
        break;
    case IOexr::DisplayWindow:
        // The library delivers whole rows of the data window, so the parts beyond the display need
        // room as well and are cut off in finish. If the data lies inside, the union is the
        // display window itself.
        read = unionOf(data, display);
        reference = display;
        needsTemporary = !inside(data, display);
        break;
    case IOexr::UnionWindow:
        read = unionOf(data, display);
        reference = readWindowIsDisplayWindow ? read : display;
        break;
    default:
        read = data;
        reference = display;
        // Data columns 0 to 99 with display columns 50 to 149 are cropped to 50 to 99. Windows
        // that do not touch produce an inverted crop box, but then no temporary is made, the box
        // is not used and the data stays whole.
        needsTemporary = overlap(data, display) && !inside(data, display);
        crop = Imath::Box2i(Imath::V2i(std::max(data.min.x, display.min.x), std::max(data.min.y, display.min.y)),
                            Imath::V2i(std::min(data.max.x, display.max.x), std::min(data.max.y, display.max.y)));
        break;
    }
}

ExrPixelReader::ExrPixelReader(const Imf::MultiPartInputFile& file, int headerPart, IOexr::ReadWindow mode,
                               bool readWindowIsDisplayWindow, FrameBuffer& callerBuffer)
    : m_file(file),
      m_windows(file.header(headerPart), mode, readWindowIsDisplayWindow),
      m_pixelAspect(file.header(headerPart).pixelAspectRatio()),
      m_caller(callerBuffer),
      m_working(&callerBuffer)
{
    // From here on work goes to the working buffer, and the caller's buffer receives the result
    // only in finish. Code that shapes planes or adds slices must therefore ask the reader for its
    // buffer.
    if (m_windows.needsTemporary)
    {
        m_temporary = std::make_unique<FrameBuffer>();
        m_working = m_temporary.get();
    }
}

void ExrPixelReader::setColourAndHeaderAttributes(const std::set<int>* parts)
{
    m_working->setPrimaryColorSpace(ColorSpace::Rec709());
    m_working->setTransferFunction(ColorSpace::Linear());
    // A null set means the attributes of all parts.
    if (parts) IOexr::readAllAttributes(m_file, *m_working, *parts);
    else
    {
        std::set<int> all;
        for (int p = 0; p < m_file.parts(); ++p) all.insert(p);
        IOexr::readAllAttributes(m_file, *m_working, all);
    }
}

void ExrPixelReader::setWrappedText(const std::string& name, const std::string& text)
{
    m_working->newAttribute<std::string>(name, lattix::wrap(text, ' ', "\n", 65));
}

void ExrPixelReader::setReadWindowAttribute()
{
    m_working->newAttribute<std::string>("IOexr/ReadWindow", exrReadWindowName(m_windows.mode));
}

namespace {

// The header scan bounds the samples of the data windows by the bytes of the
// file. A buffer may hold them wider and more often than the file does (one
// half channel read as four, subsampled channels at full resolution), and a
// read window may add black around the data; far beyond that it asks for
// memory that the file cannot justify.
const uint64_t mostBufferPerPixelByte = 8;
// This floor of 2 GiB applies however small the file is, so a tiny image may still sit in a large
// display window.
const uint64_t mostBorderedBytes = uint64_t(2) << 30;

} // namespace

// Adds up the sample bytes of every channel in every part and refuses a buffer larger than eight
// times that sum or the fixed floor, whichever is greater. For instance, 400 million pixels of one
// half channel are 800 million bytes, so the limit is 6.4 billion. Must run before the buffer is
// shaped, or the memory has already been requested.
void ExrPixelReader::checkBufferSize(size_t bytesPerPixel, const std::string& fileName) const
{
    uint64_t pixelBytes = 0;
    for (int p = 0; p < m_file.parts(); ++p)
    {
        const Imf::Header& header = m_file.header(p);
        const Imath::Box2i& data = header.dataWindow();
        for (auto c = header.channels().begin(); c != header.channels().end(); ++c)
        {
            // Widened before subtracting, because the difference of two extreme int coordinates
            // does not fit an int.
            const uint64_t bytes = exrSampleBytes(int64_t(data.max.x) - data.min.x + 1,
                                                  int64_t(data.max.y) - data.min.y + 1,
                                                  c.channel().type == Imf::HALF ? 2 : 4, c.channel().xSampling,
                                                  c.channel().ySampling);
            // The sum sticks at the largest value instead of wrapping to a small one, which would
            // refuse a valid file.
            pixelBytes = bytes > UINT64_MAX - pixelBytes ? UINT64_MAX : pixelBytes + bytes;
        }
    }
    // The multiplication is capped in the same way as the sum above.
    const uint64_t limit = std::max(pixelBytes > UINT64_MAX / mostBufferPerPixelByte
                                        ? UINT64_MAX
                                        : pixelBytes * mostBufferPerPixelByte,
                                    mostBorderedBytes);
    const int64_t width = int64_t(m_windows.read.max.x) - m_windows.read.min.x + 1;
    const int64_t height = int64_t(m_windows.read.max.y) - m_windows.read.min.y + 1;
    if (exrSampleBytes(width, height, bytesPerPixel) <= limit) return;
    ZolExc::throwWith<IOException>("EXR: read window ", width, " x ", height,
                                   " asks for more memory than the file can fill: ", fileName);
}

void ExrPixelReader::prepareBuffer()
{
    const ExrReadWindows& w = m_windows;
    // When the two windows are equal, the data covers every pixel. Otherwise there is a border
    // that no read will write, and it must be black.
    if (!sameBox(w.read, w.data)) clearBuffer();
    if (!sameBox(w.read, w.reference))
    {
        const Imath::V2i size = uncropSize(w.reference);
        // The offset is the buffer's corner measured from the reference corner: a read window
        // starting at (10, 20) against a reference starting at (0, 0) gives 10 and 20.
        m_working->setUncrop(size.x, size.y, w.read.min.x - w.reference.min.x, w.read.min.y - w.reference.min.y);
    }
    for (FrameBuffer* p = m_working; p; p = p->nextPlane())
    {
        p->setOrientation(FrameBuffer::TOPLEFT);
        p->setPixelAspectRatio(m_pixelAspect);
    }
}

void ExrPixelReader::addSlice(int part, const std::string& channel, Imf::PixelType type, FrameBuffer& plane,
                              int component, int xSampling, int ySampling)
{
    // Nothing is read yet. The plane is kept as a pointer and must stay in place until readParts
    // has run. Sampling is raised to at least 1 because it is used as a divisor later.
    m_slices[part].push_back({channel, type, &plane, component, std::max(1, xSampling), std::max(1, ySampling)});
}

void ExrPixelReader::clearBuffer()
{
    // Planes that have no pixel memory yet are skipped.
    for (FrameBuffer* p = m_working; p; p = p->nextPlane())
        if (p->pixels()) std::memset(p->pixels(), 0, p->planeSize());
}

void ExrPixelReader::readParts(const std::string& fileName)
{
    // The first pass uses the file that is already open, and a complete read ends here without
    // clearing anything.
    if (readEachPart(m_file)) return;
    // New pixel memory holds no defined value: what the file could not give
    // is made black by clearing the buffer and reading again, through a fresh
    // handle (the failed one may keep its failure), what it can give.
    clearBuffer();
    try
    {
        // Opening the file again can fail as well. The exception is swallowed, and the buffer then
        // stays black but is still marked below.
        const Imf::MultiPartInputFile again(fileName.c_str());
        readEachPart(again);
    }
    catch (const std::exception&)
    {
    }
    markIncomplete(fileName, false);
}

bool ExrPixelReader::readEachPart(const Imf::MultiPartInputFile& file)
{
    bool complete = true;
    // A failed part does not stop the loop, so the remaining parts are still read.
    for (const auto& [part, slices] : m_slices)
        if (!readPart(file, part, slices)) complete = false;
    return complete;
}

// Reads the rows of the part's data window that lie in the read window. A
// slice whose columns would land outside its plane (a part wider than the read
// window) is read through a scratch row block and clipped while copied.
// Returns false when the rows could not all be read; a layout the library
// refuses is an error, not a short read, and leaves as its exception.
bool ExrPixelReader::readPart(const Imf::MultiPartInputFile& file, int part, const std::vector<PlannedSlice>& slices)
{
    const Imath::Box2i partWindow = file.header(part).dataWindow();
    const Imath::Box2i& R = m_windows.read;
    const int y0 = std::max(partWindow.min.y, R.min.y);
    const int y1 = std::min(partWindow.max.y, R.max.y);
    // A part without rows in the read window has nothing to deliver, which counts as complete.
    if (y0 > y1) return true;

    struct Scratch
    {
        // Positions are in sampled units, counted from the part's own window. The pointer refers
        // to the caller's slice list, which outlives this call.
        const PlannedSlice* slice;
        std::vector<char> bytes;
        int firstColumn, columns, firstRow, rows;
    };
    std::vector<Scratch> scratches;
    Imf::FrameBuffer frameBuffer;
    for (const PlannedSlice& s : slices)
    {
        FrameBuffer& plane = *s.plane;
        // A subsampled channel has one column for every xSampling pixels, so all positions are
        // divided before they are compared. With sampling 2, a window starting at -3 has its
        // origin at column -2.
        const int originColumn = floorDiv(R.min.x, s.xSampling);
        const int originRow = floorDiv(R.min.y, s.ySampling);
        const int firstColumn = floorDiv(partWindow.min.x, s.xSampling);
        const int lastColumn = floorDiv(partWindow.max.x, s.xSampling);
        const int firstRow = floorDiv(y0, s.ySampling);
        const int lastRow = floorDiv(y1, s.ySampling);
        const size_t xStride = plane.bytesPerPixel();
        const size_t yStride = plane.scanlineSize();
        // The part's columns are not clipped beforehand, since the library writes the full width
        // of each row. Any column or row outside the plane would overwrite other memory.
        const bool fits = firstColumn - originColumn >= 0 && lastColumn - originColumn < plane.width() &&
                          firstRow - originRow >= 0 && lastRow - originRow < plane.height();
        if (fits)
        {
            // Shifted so that the sample at the read window's origin falls on the plane's first
            // pixel, then by the component's place within that pixel.
            char* base = exrSliceBase(plane.pixels() + size_t(s.component) * plane.bytesPerChannel(), -originRow,
                                      yStride, -originColumn, xStride);
            // The last argument is the value the library stores when the part has no channel of
            // this name, so such a channel reads as black.
            frameBuffer.insert(s.channel, Imf::Slice(s.type, base, xStride, yStride, s.xSampling, s.ySampling, 0.0));
            continue;
        }
        Scratch scratch{&s, {}, firstColumn, lastColumn - firstColumn + 1, firstRow, lastRow - firstRow + 1};
        const size_t element = plane.bytesPerChannel();
        // Zeroed so that rows the library fails to deliver are copied as black.
        scratch.bytes.assign(size_t(scratch.columns) * size_t(scratch.rows) * element, 0);
        char* base = exrSliceBase(scratch.bytes.data(), -firstRow, size_t(scratch.columns) * element, -firstColumn,
                                  element);
        frameBuffer.insert(s.channel, Imf::Slice(s.type, base, element, scratch.columns * element, s.xSampling,
                                                 s.ySampling, 0.0));
        // Moving the vector keeps its memory block, so the base address already given to the
        // library stays valid, even when the list itself grows.
        scratches.push_back(std::move(scratch));
    }

    // The library's part reader takes the file by non-const reference; it only reads it.
    Imf::InputPart input(const_cast<Imf::MultiPartInputFile&>(file), part);
    input.setFrameBuffer(frameBuffer);
    bool complete = true;
    try
    {
        input.readPixels(y0, y1);
    }
    catch (...)
    {
        // The function carries on after a failure, so rows that reached a scratch block before it
        // are still copied to the plane.
        complete = false;
    }

    for (const Scratch& scratch : scratches)
    {
        const PlannedSlice& s = *scratch.slice;
        FrameBuffer& plane = *s.plane;
        const int originColumn = floorDiv(R.min.x, s.xSampling);
        const int originRow = floorDiv(R.min.y, s.ySampling);
        const size_t element = plane.bytesPerChannel();
        // Copies only the overlap, with inclusive bounds. A part covering columns -20 to 119 in a
        // plane for 0 to 99 has 140 scratch columns, of which the middle 100 are kept. Without any
        // overlap the loops do not run.
        const int columnLo = std::max(scratch.firstColumn, originColumn);
        const int columnHi = std::min(scratch.firstColumn + scratch.columns - 1, originColumn + plane.width() - 1);
        const int rowLo = std::max(scratch.firstRow, originRow);
        const int rowHi = std::min(scratch.firstRow + scratch.rows - 1, originRow + plane.height() - 1);
        for (int r = rowLo; r <= rowHi; ++r)
            for (int c = columnLo; c <= columnHi; ++c)
                std::memcpy(plane.pixels() + size_t(r - originRow) * plane.scanlineSize() +
                                size_t(c - originColumn) * plane.bytesPerPixel() + size_t(s.component) * element,
                            scratch.bytes.data() +
                                (size_t(r - scratch.firstRow) * size_t(scratch.columns) +
                                 size_t(c - scratch.firstColumn)) * element,
                            element);
    }
    return complete;
}

// The attribute goes on the working buffer, so this has to be called before finish for it to reach
// the caller. Once set, it keeps its first type and value; the warning is printed on each call.
void ExrPixelReader::markIncomplete(const std::string& fileName, bool asDouble)
{
    std::cerr << "WARNING: EXR: incomplete image \"" << fileName << "\"" << std::endl;
    if (m_working->hasAttribute("PartialImage")) return;
    if (asDouble) m_working->newAttribute<double>("PartialImage", 1.0);
    else m_working->newAttribute<float>("PartialImage", 1.0f);
}

// Crops the temporary into the caller's buffer and hands over its attributes. It must follow all
// reading and marking, as later changes to the temporary would be lost.
void ExrPixelReader::finish()
{
    // Without a temporary the pixels were read into the caller's buffer directly.
    if (!m_temporary) return;
    const ExrReadWindows& w = m_windows;
    if (w.mode == IOexr::DisplayWindow)
    {
        // The corners are given relative to the read window. If that spans columns -10 to 109 and
        // the display 0 to 99, the crop takes columns 10 to 109 of the temporary.
        cropInto(m_temporary.get(), &m_caller, w.display.min.x - w.read.min.x, w.display.min.y - w.read.min.y,
                 w.display.max.x - w.read.min.x, w.display.max.y - w.read.min.y);
        m_temporary->copyAttributesTo(&m_caller);
    }
    else
    {
        // In this mode the read window is the data window, so its corner is the temporary's
        // origin.
        cropInto(m_temporary.get(), &m_caller, w.crop.min.x - w.data.min.x, w.crop.min.y - w.data.min.y,
                 w.crop.max.x - w.data.min.x, w.crop.max.y - w.data.min.y);
        m_temporary->copyAttributesTo(&m_caller);
        const Imath::V2i size = uncropSize(w.display);
        // The corner has moved from the data window to the crop box, so the offset is measured
        // again. Data at 0 to 99 cropped to a display starting at 50 now has an offset of 0.
        m_caller.setUncrop(size.x, size.y, w.crop.min.x - w.display.min.x, w.crop.min.y - w.display.min.y);
    }
    for (FrameBuffer* p = &m_caller; p; p = p->nextPlane())
    {
        p->setOrientation(FrameBuffer::TOPLEFT);
        // Takes the aspect ratio from the temporary, so this loop has to come before the reset.
        p->setPixelAspectRatio(m_temporary->pixelAspectRatio());
    }
    m_temporary.reset();
    // The accessors now lead to the caller's buffer. Slices added earlier still point to planes of
    // the released temporary, so nothing may be read through them after this.
    m_working = &m_caller;
}

} // namespace Exr
} // namespace ZolFB
