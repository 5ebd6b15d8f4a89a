#ifndef ZOLFB_FRAMEBUFFER_H
#define ZOLFB_FRAMEBUFFER_H

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>
#include <ZolFB/FBAttribute.h>
#include <ZolFB/PixelBlock.h>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ZolFB {

// The host's image: one plane of pixels (interleaved channels) with its shape,
// channel names, orientation, identifier, uncropped window, pixel aspect ratio
// and an ordered list of attributes. Further planes are chained to the first
// one, which owns them. Buffers handed between host and plug-ins are created
// with `new` (the class's own allocator) and deleted with `delete`.
//
// Memory layout of a plane: (height + extraScanlines) rows (times depth when
// depth > 1) of scanlineSize() bytes each; row r starts at
// pixels() + r * scanlineSize(). scanlineSize() is
// (width + scanlinePadding) * bytesPerPixel() (for BIT: that many bits, rounded
// up to whole bytes). Padding is counted in pixels (= samples for one channel).
class FrameBuffer
{
  public:
    enum DataType
    {
        BIT = 0,                   // one bit per sample, rows of packed bits (most significant first)
        UCHAR = 1,                 // 8-bit unsigned
        USHORT = 2,                // 16-bit unsigned
        UINT = 3,                  // 32-bit unsigned
        HALF = 4,                  // 16-bit float
        FLOAT = 5,                 // 32-bit float
        DOUBLE = 6,                // 64-bit float
        PACKED_R10_G10_B10_X2 = 7, // one 32-bit word: R bits 31-22, G 21-12, B 11-2, 2 bits below
        PACKED_X2_B10_G10_R10 = 8, // one 32-bit word: 2 bits 31-30, B 29-20, G 19-10, R 9-0
        PACKED_Cb8_Y8_Cr8_Y8 = 9,  // 8-bit 4:2:2, two pixels in four bytes Cb Y0 Cr Y1
        PACKED_Y8_Cb8_Y8_Cr8 = 10, // 8-bit 4:2:2, two pixels in four bytes Y0 Cb Y1 Cr
        UNSET = 11                 // not yet set
    };

    enum Orientation
    {
        NATURAL = 0,     // first row at the bottom, columns left to right
        TOPLEFT = 1,     // first row at the top, columns left to right
        TOPRIGHT = 2,    // first row at the top, columns right to left
        BOTTOMRIGHT = 3  // first row at the bottom, columns right to left
    };

    // How positions on the buffer are measured; kept for the host, not used here.
    enum CoordinateType
    {
        NormalizedCoordinates = 0,
        PixelCoordinates = 1
    };

    using StringVector = std::vector<std::string>;
    using Samplings = std::vector<int>;
    using AttributeVector = std::vector<FBAttribute*>;

    static void* operator new(size_t bytes);
    static void operator delete(void* p);

    // Empty: 0 x 0, no channels, data type UNSET.
    FrameBuffer();
    // Interleaved buffer. Null `pixels`: the buffer allocates and owns its
    // pixels; given `pixels` are used as they are and stay the caller's.
    // Null `names`: default names (see defaultChannelNames).
    FrameBuffer(int width, int height, int numChannels, DataType type, unsigned char* pixels = nullptr,
                const StringVector* names = nullptr, Orientation orientation = NATURAL,
                int extraScanlines = 0, int scanlinePadding = 0);
    // One plane. `ownsPixels` with given `pixels`: the buffer frees them with
    // std::free (they must come from std::malloc).
    FrameBuffer(CoordinateType coordinates, int width, int height, int depth, int numChannels,
                DataType type, unsigned char* pixels, const StringVector* names, Orientation orientation,
                bool ownsPixels, int extraScanlines = 0, int scanlinePadding = 0);
    // Deletes the attributes and every plane chained to this one.
    ~FrameBuffer();

    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // --- shape ---------------------------------------------------------------

    // Shapes this plane as one interleaved plane (chained planes are kept when
    // `keepPlanes`, deleted otherwise; attributes and metadata are kept).
    // pixels: null = allocate (contents undefined) and own; given = use them, and with
    //   `ownsPixels` free `block` (or `pixels` when `block` is null) with
    //   std::free when the buffer no longer needs them.
    // Throws ZolFB::Exception for negative sizes, an unknown data type or a
    // byte count that overflows or exceeds the library's limit (16 GiB).
    void restructure(int width, int height, int depth, int numChannels, DataType type,
                     unsigned char* pixels = nullptr, const StringVector* names = nullptr,
                     Orientation orientation = NATURAL, bool ownsPixels = true, int extraScanlines = 0,
                     int scanlinePadding = 0, unsigned char* block = nullptr, bool keepPlanes = true);

    // One single-channel plane per name, this buffer first, the others chained
    // (earlier chained planes are deleted).
    void restructurePlanar(int width, int height, const StringVector& names, DataType type,
                           Orientation orientation = NATURAL);
    // Planes of `channelsPerPlane` consecutive names each (the last plane takes
    // what is left). Plane k has width ceil(width / xSampling[k]) and height
    // ceil(height / ySampling[k]); a missing or non-positive entry counts as 1.
    void restructurePlanar(int width, int height, const Samplings& xSampling, const Samplings& ySampling,
                           const StringVector& names, DataType type, Orientation orientation = NATURAL,
                           int channelsPerPlane = 1);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int depth() const { return m_depth; }
    int numChannels() const { return m_numChannels; }
    DataType dataType() const { return m_dataType; }
    CoordinateType coordinateType() const { return m_coordinateType; }
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }

    int extraScanlines() const { return m_extraScanlines; }
    int allocatedHeight() const { return m_height + m_extraScanlines; }
    int scanlinePadding() const { return m_scanlinePadding; }
    // Bytes of one channel value (packed types: 4 for 7 and 8, 1 for 9 and 10; BIT: 0).
    size_t bytesPerChannel() const { return bytesPerChannel(m_dataType); }
    // Bytes from one pixel to the next (the x stride; BIT: 0; 9 and 10: 2).
    size_t bytesPerPixel() const;
    // Bytes from one row to the next (the y stride).
    size_t scanlineSize() const { return m_scanlineSize; }
    // Bytes of this plane's pixel memory.
    size_t planeSize() const { return m_planeSize; }

    unsigned char* pixels() { return m_pixels; }
    const unsigned char* pixels() const { return m_pixels; }
    template <typename T> T* pixels() { return reinterpret_cast<T*>(m_pixels); }
    template <typename T> const T* pixels() const { return reinterpret_cast<const T*>(m_pixels); }
    template <typename T> T* scanline(int row) { return reinterpret_cast<T*>(m_pixels + row * m_scanlineSize); }
    template <typename T> const T* scanline(int row) const
    {
        return reinterpret_cast<const T*>(m_pixels + row * m_scanlineSize);
    }
    bool ownsPixels() const { return bool(m_block); }

    static size_t bytesPerChannel(DataType type);
    static const char* dataTypeName(DataType type);
    static StringVector defaultChannelNames(int numChannels);

    // --- planes ----------------------------------------------------------------

    FrameBuffer* nextPlane() { return m_nextPlane; }
    const FrameBuffer* nextPlane() const { return m_nextPlane; }
    // This plane and those chained after it.
    int numPlanes() const;
    // Chains `plane` (and its own chain) at the end; this chain owns it.
    void appendPlane(FrameBuffer* plane);
    // Unlinks `plane` from the chain after this plane; the caller owns it again.
    // False when it is not in the chain.
    bool removePlane(FrameBuffer* plane);

    // --- channels -------------------------------------------------------------

    const StringVector& channelNames() const { return m_channelNames; }
    const std::string& channelName(int index) const;
    void setChannelName(int index, const std::string& name);
    // True when this plane or a plane chained after it has the channel.
    bool hasChannel(const std::string& name) const;
    // Index of the channel in this plane, or -1.
    int channelIndex(const std::string& name) const;

    // --- identity and geometry --------------------------------------------------

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(const std::string& identifier) { m_identifier = identifier; }
    // A stream whose text is appended to the identifier.
    std::ostream& idstream();

    // The uncropped (display) window: its size and this buffer's offset in it.
    // Without setUncrop it is the buffer itself.
    void setUncrop(int width, int height, int x, int y);
    void clearUncrop() { m_uncropActive = false; }
    bool uncropActive() const { return m_uncropActive; }
    int uncropWidth() const { return m_uncropActive ? m_uncropWidth : m_width; }
    int uncropHeight() const { return m_uncropActive ? m_uncropHeight : m_height; }
    int uncropX() const { return m_uncropActive ? m_uncropX : 0; }
    int uncropY() const { return m_uncropActive ? m_uncropY : 0; }

    // Also sets the float attribute "PixelAspectRatio".
    void setPixelAspectRatio(float ratio);
    float pixelAspectRatio() const { return m_pixelAspectRatio; }

    // --- colour (kept as attributes named by ColorSpace) -------------------------

    // Float Vec2 attributes WhitePrimary(), RedPrimary(), GreenPrimary(), BluePrimary().
    void setPrimaries(float whiteX, float whiteY, float redX, float redY, float greenX, float greenY,
                      float blueX, float blueY);
    bool hasPrimaries() const;
    void removePrimaries();
    // String attribute Primaries().
    void setPrimaryColorSpace(const std::string& name);
    bool hasPrimaryColorSpace() const;
    std::string primaryColorSpace() const;
    // String attribute TransferFunction().
    void setTransferFunction(const std::string& name);
    bool hasTransferFunction() const;
    std::string transferFunction() const;
    // String attribute Conversion(): the YUV matrix.
    void setConversion(const std::string& name);
    std::string conversion() const;
    // String attribute Range(): FullRange() or VideoRange().
    void setRange(const std::string& name);
    std::string range() const;
    // A copy of the profile bytes, attribute ICCProfileData() (list of unsigned char).
    void setICCprofile(const void* data, size_t bytes);
    // Float Vec2 attribute AdoptedNeutral().
    void setAdoptedNeutral(float x, float y);

    // YUV (Y, U, V channels) and Y-RY-BY (luminance-chroma) marks, per plane.
    bool isYUV() const { return m_yuv; }
    void setYUV(bool yuv) { m_yuv = yuv; }
    bool isYRYBY() const { return m_yryby; }
    void setYRYBY(bool yryby) { m_yryby = yryby; }
    // Marked Y-RY-BY and held in more than one plane.
    bool isYRYBYPlanar() const { return m_yryby && numPlanes() > 1; }
    bool isYUVPlanar() const { return m_yuv && numPlanes() > 1; }

    // --- attributes ------------------------------------------------------------

    // In the order they were added (a replaced attribute keeps its place).
    const AttributeVector& attributes() const { return m_attributes; }
    FBAttribute* findAttribute(const std::string& name);
    const FBAttribute* findAttribute(const std::string& name) const;
    bool hasAttribute(const std::string& name) const { return findAttribute(name) != nullptr; }
    // False when there is none of that name.
    bool deleteAttribute(const std::string& name);
    void clearAttributes();
    // Takes ownership; replaces an attribute of the same name.
    void addAttribute(FBAttribute* attribute);

    // Sets `name` to `value`, replacing any attribute of that name whatever its type.
    template <typename T>
    typename AttributeClass<T>::type* newAttribute(const std::string& name, const T& value)
    {
        auto* a = new typename AttributeClass<T>::type(name, value);
        addAttribute(a);
        return a;
    }
    // Text values given as C strings are stored as std::string.
    TypedFBAttribute<std::string>* newAttribute(const std::string& name, const char* value)
    {
        return newAttribute<std::string>(name, std::string(value ? value : ""));
    }

    // The attribute `name` of value type T; created with T's default value when
    // missing, or when one of another type has the name (that one is replaced).
    template <typename T>
    typename AttributeClass<T>::type* attribute(const std::string& name)
    {
        if (auto* a = dynamic_cast<typename AttributeClass<T>::type*>(findAttribute(name))) return a;
        return newAttribute<T>(name, T());
    }

    // The value of attribute `name`; throws ZolFB::Exception naming the
    // attribute when it is missing or holds another type.
    template <typename T>
    const T& attributeValue(const std::string& name) const
    {
        const FBAttribute* found = findAttribute(name);
        if (!found) ZolExc::throwWith<Exception>("frame buffer: attribute \"", name, "\" is missing");
        auto* a = dynamic_cast<const TypedFBAttribute<T>*>(found);
        if (!a) ZolExc::throwWith<Exception>("frame buffer: attribute \"", name, "\" is of another type");
        return a->value();
    }

    // Copies every attribute to `target`, replacing same-named ones there.
    void copyAttributesTo(FrameBuffer* target) const;
    // The same, each under `prefix` followed by its name.
    void appendAttributesAndPrefixTo(FrameBuffer* target, const std::string& prefix) const;

    // --- copies ----------------------------------------------------------------

    // A new deep copy (pixels, planes, attributes, metadata); the caller owns it.
    FrameBuffer* copy() const;
    // Makes this buffer a deep copy of `source`, planes included.
    void copyFrom(const FrameBuffer* source);
    // Copies identifier, uncrop, pixel aspect, orientation, marks and
    // attributes of `source` (not the shape or pixels) to this plane.
    void copyMetaFrom(const FrameBuffer& source);

  private:
    void shape(CoordinateType coordinates, int width, int height, int depth, int numChannels, DataType type,
               unsigned char* pixels, const StringVector* names, Orientation orientation, bool ownsPixels,
               int extraScanlines, int scanlinePadding, unsigned char* block);
    void releasePixels();
    void deleteChain();

    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    int m_numChannels = 0;
    DataType m_dataType = UNSET;
    CoordinateType m_coordinateType = PixelCoordinates;
    Orientation m_orientation = NATURAL;
    int m_extraScanlines = 0;
    int m_scanlinePadding = 0;
    size_t m_scanlineSize = 0;
    size_t m_planeSize = 0;
    unsigned char* m_pixels = nullptr;
    PixelBlock m_block; // what this plane owns of the memory m_pixels points into
    StringVector m_channelNames;
    FrameBuffer* m_nextPlane = nullptr;

    std::string m_identifier;
    std::unique_ptr<std::streambuf> m_idbuf;
    std::unique_ptr<std::ostream> m_idstream;
    bool m_uncropActive = false;
    int m_uncropWidth = 0;
    int m_uncropHeight = 0;
    int m_uncropX = 0;
    int m_uncropY = 0;
    float m_pixelAspectRatio = 1.0f;
    bool m_yuv = false;
    bool m_yryby = false;
    AttributeVector m_attributes;
};

} // namespace ZolFB

#endif
