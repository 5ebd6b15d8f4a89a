/*
 * Implements the frame buffer's memory layout, plane chain, channel names and deep copies. Sized
 * constructors, restructure, restructurePlanar and copyFrom all get their pixels through shape(),
 * which checks the sizes, computes the row and plane byte counts and settles who owns the memory.
 * A plane owns the planes linked after it through m_nextPlane, and deleteChain() frees them.
 * restructurePlanar and copyFrom build the new planes before they drop the old ones.
 */
#include <ZolExc/Throw.h>
#include <ZolFB/FrameBuffer.h>

#include <algorithm>
#include <cstring>
#include <streambuf>
#include <utility>

namespace ZolFB {

namespace {

// Largest pixel block one plane may have.
constexpr size_t maxPlaneBytes = size_t(16) << 30;

// Appends everything written to it to a frame buffer's identifier.
class IdentifierBuffer : public std::streambuf
{
  public:
    // The bare pointer stays valid because idstream() keeps this object as a member of that same
    // owner.
    explicit IdentifierBuffer(FrameBuffer* owner) : m_owner(owner) {}

  protected:
    // No put area is set, so single characters arrive here one by one and reach the identifier at
    // once, without a flush. The result must differ from eof, or the stream would be marked as
    // failed.
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            m_owner->setIdentifier(m_owner->identifier() + traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        m_owner->setIdentifier(m_owner->identifier() + std::string(s, size_t(n)));
        return n;
    }

  private:
    FrameBuffer* m_owner;
};

bool multiplyChecked(size_t a, size_t b, size_t& result)
{
    return !__builtin_mul_overflow(a, b, &result);
}

} // namespace

void* FrameBuffer::operator new(size_t bytes)
{
    return ::operator new(bytes);
}

void FrameBuffer::operator delete(void* p)
{
    ::operator delete(p);
}

FrameBuffer::FrameBuffer() = default;

FrameBuffer::FrameBuffer(int width, int height, int numChannels, DataType type, unsigned char* pixels,
                         const StringVector* names, Orientation orientation, int extraScanlines,
                         int scanlinePadding)
{
    // Passing false for ownsPixels matters only for given pixels; for null ones shape() allocates
    // a block that the buffer owns anyway.
    shape(PixelCoordinates, width, height, 0, numChannels, type, pixels, names, orientation, false,
          extraScanlines, scanlinePadding, nullptr);
}

FrameBuffer::FrameBuffer(CoordinateType coordinates, int width, int height, int depth, int numChannels,
                         DataType type, unsigned char* pixels, const StringVector* names,
                         Orientation orientation, bool ownsPixels, int extraScanlines, int scanlinePadding)
{
    shape(coordinates, width, height, depth, numChannels, type, pixels, names, orientation, ownsPixels,
          extraScanlines, scanlinePadding, nullptr);
}

FrameBuffer::~FrameBuffer()
{
    deleteChain();
    clearAttributes();
}

size_t FrameBuffer::bytesPerChannel(DataType type)
{
    switch (type)
    {
    case UCHAR:
    case PACKED_Cb8_Y8_Cr8_Y8:
    case PACKED_Y8_Cb8_Y8_Cr8: return 1;
    case USHORT:
    case HALF: return 2;
    case UINT:
    case FLOAT:
    case PACKED_R10_G10_B10_X2:
    case PACKED_X2_B10_G10_R10: return 4;
    case DOUBLE: return 8;
    default: return 0;
    }
}

const char* FrameBuffer::dataTypeName(DataType type)
{
    // Indexed by the enum value, so the order must follow DataType from BIT = 0 to UNSET = 11.
    static const char* const names[] = {"1-bit",
                                        "8-bit unsigned",
                                        "16-bit unsigned",
                                        "32-bit unsigned",
                                        "16-bit float",
                                        "32-bit float",
                                        "64-bit float",
                                        "packed 10-bit RGB (R10 G10 B10 X2)",
                                        "packed 10-bit RGB (X2 B10 G10 R10)",
                                        "packed 8-bit 4:2:2 (Cb Y Cr Y)",
                                        "packed 8-bit 4:2:2 (Y Cb Y Cr)",
                                        "unset"};
    return type >= BIT && type <= UNSET ? names[type] : "unknown";
}

FrameBuffer::StringVector FrameBuffer::defaultChannelNames(int numChannels)
{
    static const char* const fixed[4][4] = {
        {"Y"}, {"Y", "A"}, {"R", "G", "B"}, {"R", "G", "B", "A"}};
    StringVector names;
    for (int i = 0; i < numChannels; ++i)
    {
        // Up to four channels use the table row for that count, so 2 gives Y, A. With 6 the first
        // four are R, G, B, A and the others C4 and C5.
        if (numChannels <= 4)
            names.push_back(fixed[numChannels - 1][i]);
        else if (i < 4)
            names.push_back(fixed[3][i]);
        else
            names.push_back("C" + std::to_string(i));
    }
    return names;
}

size_t FrameBuffer::bytesPerPixel() const
{
    switch (m_dataType)
    {
    case BIT:
    case UNSET: return 0;
    case PACKED_R10_G10_B10_X2:
    case PACKED_X2_B10_G10_R10: return 4;
    case PACKED_Cb8_Y8_Cr8_Y8:
    case PACKED_Y8_Cb8_Y8_Cr8: return 2;
    default: return bytesPerChannel(m_dataType) * size_t(m_numChannels);
    }
}

// Checks the sizes, then obtains memory, and only then changes members, so a rejected shape leaves
// the old pixels in place. The plane chain and the attributes are not touched. Given pixels must
// hold at least the computed total, since their real size is not known here.
void FrameBuffer::shape(CoordinateType coordinates, int width, int height, int depth, int numChannels,
                        DataType type, unsigned char* pixels, const StringVector* names, Orientation orientation,
                        bool ownsPixels, int extraScanlines, int scanlinePadding, unsigned char* block)
{
    if (width < 0 || height < 0 || depth < 0 || numChannels < 0 || extraScanlines < 0 || scanlinePadding < 0)
    {
        ZolExc::throwWith<Exception>("frame buffer: invalid shape ", width, " x ", height, " x ", depth, ", ",
                                     numChannels, " channels, ", extraScanlines, " extra scanlines, padding ",
                                     scanlinePadding);
    }
    // UNSET is the type of an empty buffer only.
    const bool empty = width == 0 || height == 0 || numChannels == 0;
    // An empty buffer may have any known type, UNSET included; a non-empty one needs a type that
    // yields a row size.
    if (type < BIT || type > UNSET || (type == UNSET && !empty))
    {
        ZolExc::throwWith<Exception>("frame buffer: unknown data type ", int(type));
    }

    // Row size: pixels (with padding) times the pixel size; bits for BIT; whole
    // pixel pairs for the packed 4:2:2 types.
    const size_t rowPixels = size_t(width) + size_t(scanlinePadding);
    // A 4:2:2 row of 5 pixels without padding takes (5 + 1) / 2 * 4 = 12 bytes, room for three
    // pairs.
    size_t rowBytes = 0;
    bool fits = true;
    if (type == BIT)
    {
        size_t bits = 0;
        fits = multiplyChecked(rowPixels, size_t(numChannels), bits);
        // For example, 10 pixels of 3 channels are 30 bits, and (30 + 7) / 8 gives a row of 4
        // bytes.
        rowBytes = (bits + 7) / 8;
    }
    else if (type == PACKED_Cb8_Y8_Cr8_Y8 || type == PACKED_Y8_Cb8_Y8_Cr8)
        rowBytes = (rowPixels + 1) / 2 * 4;
    else
    {
        // The 10-bit types hold a whole pixel in one 32-bit word, so the channel count does not
        // enter the size.
        const size_t pixelBytes = (type == PACKED_R10_G10_B10_X2 || type == PACKED_X2_B10_G10_R10)
                                      ? 4
                                      : bytesPerChannel(type) * size_t(numChannels);
        fits = multiplyChecked(rowPixels, pixelBytes, rowBytes);
    }
    size_t total = 0;
    // A depth of 0 counts as one slice. The && chain stops at the first overflow, so no later
    // product is built on a wrapped value.
    fits = fits && multiplyChecked(rowBytes, size_t(height) + size_t(extraScanlines), total) &&
           multiplyChecked(total, size_t(std::max(depth, 1)), total);
    if (!fits || total > maxPlaneBytes)
    {
        ZolExc::throwWith<Exception>("frame buffer: ", width, " x ", height, " pixels of ", numChannels, " channels (",
                                     dataTypeName(type), ") need more than the limit of ", (maxPlaneBytes >> 30),
                                     " GiB");
    }

    // Stays empty for pixels that remain the caller's and for a plane of zero bytes; ownsPixels()
    // then reports false.
    PixelBlock owned;
    // When the given pixels are the current ones, or come with the block this plane already owns,
    // that block must be moved aside, or releasePixels() below would free the memory being
    // re-shaped. ownsPixels is not consulted in this case: the plane stays the owner.
    if (pixels && m_block && (pixels == m_pixels || block == m_block.get()))
        owned = std::move(m_block); // re-shaped over its own pixels: keep the block
    else if (!pixels && total > 0)
    {
        owned = PixelBlock::fromPool(total);
        pixels = owned.get();
    }
    else if (pixels && ownsPixels)
        owned = PixelBlock::adopt(block ? block : pixels);

    releasePixels();
    m_coordinateType = coordinates;
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_numChannels = numChannels;
    m_dataType = type;
    m_orientation = orientation;
    m_extraScanlines = extraScanlines;
    m_scanlinePadding = scanlinePadding;
    m_scanlineSize = rowBytes;
    m_planeSize = total;
    m_pixels = pixels;
    m_block = std::move(owned);

    m_channelNames = defaultChannelNames(numChannels);
    // A short list leaves default names on the remaining channels, and surplus names are ignored.
    if (names)
        for (int i = 0; i < numChannels && size_t(i) < names->size(); ++i) m_channelNames[i] = (*names)[i];
}

// Leaves the dimensions and row size as they are, so the caller has to set them afterwards, as
// shape() and copyFrom() do.
void FrameBuffer::releasePixels()
{
    m_block.reset();
    m_pixels = nullptr;
    m_planeSize = 0;
}

void FrameBuffer::restructure(int width, int height, int depth, int numChannels, DataType type,
                              unsigned char* pixels, const StringVector* names, Orientation orientation,
                              bool ownsPixels, int extraScanlines, int scanlinePadding, unsigned char* block,
                              bool keepPlanes)
{
    shape(m_coordinateType, width, height, depth, numChannels, type, pixels, names, orientation, ownsPixels,
          extraScanlines, scanlinePadding, block);
    // Comes after shape(), so the chained planes are still there if that throws.
    if (!keepPlanes) deleteChain();
}

void FrameBuffer::restructurePlanar(int width, int height, const StringVector& names, DataType type,
                                    Orientation orientation)
{
    restructurePlanar(width, height, Samplings(), Samplings(), names, type, orientation, 1);
}

void FrameBuffer::restructurePlanar(int width, int height, const Samplings& xSampling,
                                    const Samplings& ySampling, const StringVector& names, DataType type,
                                    Orientation orientation, int channelsPerPlane)
{
    if (names.empty() || channelsPerPlane < 1)
    {
        throw Exception("frame buffer: a planar layout needs channel names and at least one channel per plane");
    }
    auto sampling = [](const Samplings& list, size_t plane) {
        return plane < list.size() && list[plane] > 0 ? list[plane] : 1;
    };
    // Shape every plane before changing this one, so a failure leaves it as it was.
    std::vector<std::unique_ptr<FrameBuffer>> planes;
    const size_t perPlane = size_t(channelsPerPlane);
    // Rounds up: 4 names at 3 per plane give (4 + 2) / 3 = 2 planes, the second with one channel.
    const size_t planeCount = (names.size() + perPlane - 1) / perPlane;
    for (size_t k = 1; k < planeCount; ++k)
    {
        const int xs = sampling(xSampling, k);
        const int ys = sampling(ySampling, k);
        StringVector planeNames(names.begin() + k * perPlane, names.begin() + std::min(names.size(), (k + 1) * perPlane));
        // Sizes round up so that the last column and row are still covered: width 5 with sampling
        // 2 gives (5 + 1) / 2 = 3.
        planes.emplace_back(new FrameBuffer(m_coordinateType, (width + xs - 1) / xs, (height + ys - 1) / ys, 0,
                                            int(planeNames.size()), type, nullptr, &planeNames, orientation,
                                            true));
    }
    const int xs = sampling(xSampling, 0);
    const int ys = sampling(ySampling, 0);
    // Copied before shape() resets m_channelNames, so names may refer to this buffer's own list.
    StringVector firstNames(names.begin(), names.begin() + std::min(names.size(), perPlane));
    shape(m_coordinateType, (width + xs - 1) / xs, (height + ys - 1) / ys, 0, int(firstNames.size()), type,
          nullptr, &firstNames, orientation, true, 0, 0, nullptr);
    deleteChain();
    for (auto& plane : planes)
    {
        plane->m_yuv = m_yuv;
        plane->m_yryby = m_yryby;
        appendPlane(plane.release());
    }
}

int FrameBuffer::numPlanes() const
{
    int count = 0;
    for (const FrameBuffer* p = this; p; p = p->m_nextPlane) ++count;
    return count;
}

void FrameBuffer::appendPlane(FrameBuffer* plane)
{
    // Compares each plane of both chains, because linking a plane twice would close a loop and
    // delete it twice. On a throw the caller still owns plane; a null plane changes nothing.
    for (const FrameBuffer* p = plane; p; p = p->m_nextPlane)
        for (const FrameBuffer* q = this; q; q = q->m_nextPlane)
            if (p == q) throw Exception("frame buffer: a plane cannot be appended to a chain it is part of");
    FrameBuffer* last = this;
    while (last->m_nextPlane) last = last->m_nextPlane;
    last->m_nextPlane = plane;
}

bool FrameBuffer::removePlane(FrameBuffer* plane)
{
    // Without the test on plane, a null argument would match the end of the chain, where
    // m_nextPlane is null, and then be dereferenced.
    for (FrameBuffer* p = this; p && plane; p = p->m_nextPlane)
        if (p->m_nextPlane == plane)
        {
            p->m_nextPlane = plane->m_nextPlane;
            // The planes after it stay in this chain, so the removed plane must drop its link or
            // both would own them.
            plane->m_nextPlane = nullptr;
            return true;
        }
    return false;
}

void FrameBuffer::deleteChain()
{
    FrameBuffer* next = m_nextPlane;
    m_nextPlane = nullptr;
    while (next)
    {
        FrameBuffer* after = next->m_nextPlane;
        // Unlinking first means the destructor finds no chain of its own, so planes are deleted
        // one by one here and a long chain does not nest destructor calls.
        next->m_nextPlane = nullptr;
        delete next;
        next = after;
    }
}

const std::string& FrameBuffer::channelName(int index) const
{
    if (index < 0 || index >= m_numChannels)
    {
        ZolExc::throwWith<Exception>("frame buffer: no channel ", index, " (it has ", m_numChannels, ")");
    }
    return m_channelNames[size_t(index)];
}

void FrameBuffer::setChannelName(int index, const std::string& name)
{
    channelName(index);
    m_channelNames[size_t(index)] = name;
}

bool FrameBuffer::hasChannel(const std::string& name) const
{
    for (const FrameBuffer* p = this; p; p = p->m_nextPlane)
        if (p->channelIndex(name) >= 0) return true;
    return false;
}

int FrameBuffer::channelIndex(const std::string& name) const
{
    // With duplicate names the first one wins.
    auto it = std::find(m_channelNames.begin(), m_channelNames.end(), name);
    return it == m_channelNames.end() ? -1 : int(it - m_channelNames.begin());
}

std::ostream& FrameBuffer::idstream()
{
    // Made on first use and then kept, so later calls return the same stream with its formatting
    // state. A setIdentifier() call between writes replaces the text so far, and later output is
    // appended to the new value.
    if (!m_idstream)
    {
        m_idbuf.reset(new IdentifierBuffer(this));
        m_idstream.reset(new std::ostream(m_idbuf.get()));
    }
    return *m_idstream;
}

void FrameBuffer::setUncrop(int width, int height, int x, int y)
{
    m_uncropActive = true;
    m_uncropWidth = width;
    m_uncropHeight = height;
    m_uncropX = x;
    m_uncropY = y;
}

void FrameBuffer::setPixelAspectRatio(float ratio)
{
    m_pixelAspectRatio = ratio;
    newAttribute<float>("PixelAspectRatio", ratio);
}

void FrameBuffer::copyMetaFrom(const FrameBuffer& source)
{
    // Without this check clearAttributes() below would empty the source before it is copied.
    if (&source == this) return;
    m_orientation = source.m_orientation;
    m_identifier = source.m_identifier;
    m_uncropActive = source.m_uncropActive;
    m_uncropWidth = source.m_uncropWidth;
    m_uncropHeight = source.m_uncropHeight;
    m_uncropX = source.m_uncropX;
    m_uncropY = source.m_uncropY;
    // Assigned directly, not through setPixelAspectRatio(), so the attribute is present afterwards
    // only if the source has it.
    m_pixelAspectRatio = source.m_pixelAspectRatio;
    m_yuv = source.m_yuv;
    m_yryby = source.m_yryby;
    // Clearing first drops attributes the source lacks, which copyAttributesTo() alone would leave
    // in place.
    clearAttributes();
    source.copyAttributesTo(this);
}

FrameBuffer* FrameBuffer::copy() const
{
    FrameBuffer* result = new FrameBuffer;
    try
    {
        result->copyFrom(this);
    }
    catch (...)
    {
        // Nobody else owns the new buffer yet, so it is deleted here before the exception travels
        // on.
        delete result;
        throw;
    }
    return result;
}

void FrameBuffer::copyFrom(const FrameBuffer* source)
{
    if (!source || source == this) return;
    // Copy the chain after the first plane before this buffer changes, so a
    // source that is one of this buffer's planes stays intact.
    std::unique_ptr<FrameBuffer> chain;
    for (const FrameBuffer* p = source->m_nextPlane; p; p = p->m_nextPlane)
    {
        FrameBuffer* plane = new FrameBuffer;
        // Null pixels make shape() allocate, so the copy owns its memory even where p only borrows
        // its pixels.
        plane->shape(p->m_coordinateType, p->m_width, p->m_height, p->m_depth, p->m_numChannels, p->m_dataType,
                     nullptr, &p->m_channelNames, p->m_orientation, true, p->m_extraScanlines,
                     p->m_scanlinePadding, nullptr);
        // The plane size includes padding, extra scanlines and depth slices, and equal shape
        // arguments give equal sizes, so one memcpy covers everything. A plane of zero bytes has
        // nothing to copy.
        if (p->m_planeSize) std::memcpy(plane->m_pixels, p->m_pixels, p->m_planeSize);
        plane->copyMetaFrom(*p);
        if (chain)
            chain->appendPlane(plane);
        else
            chain.reset(plane);
    }
    // The first plane goes into a temporary too, because source may sit in the chain that
    // deleteChain() is about to delete.
    FrameBuffer first;
    first.shape(source->m_coordinateType, source->m_width, source->m_height, source->m_depth,
                source->m_numChannels, source->m_dataType, nullptr, &source->m_channelNames,
                source->m_orientation, true, source->m_extraScanlines, source->m_scanlinePadding, nullptr);
    if (source->m_planeSize) std::memcpy(first.m_pixels, source->m_pixels, source->m_planeSize);
    first.copyMetaFrom(*source);

    // From here on source may be gone, so only first and chain are read.
    deleteChain();
    releasePixels();
    m_coordinateType = first.m_coordinateType;
    m_width = first.m_width;
    m_height = first.m_height;
    m_depth = first.m_depth;
    m_numChannels = first.m_numChannels;
    m_dataType = first.m_dataType;
    m_extraScanlines = first.m_extraScanlines;
    m_scanlinePadding = first.m_scanlinePadding;
    m_scanlineSize = first.m_scanlineSize;
    m_planeSize = first.m_planeSize;
    m_pixels = first.m_pixels;
    m_block = std::move(first.m_block);
    // The block has moved to this buffer, so first must not keep a pointer into it.
    first.m_pixels = nullptr;
    m_channelNames.swap(first.m_channelNames);
    copyMetaFrom(first);
    m_nextPlane = chain.release();
}

} // namespace ZolFB
