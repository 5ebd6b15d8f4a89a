/*
 * Builds frame buffers from a typed-property file through callbacks that run while the constructor
 * is inside open. Declarations create the images, planes and attribute holders and return them as
 * user data; data later finds its target through that and hands out the memory to fill, and
 * dataRead converts or applies what arrived. The current property's name and component kind are
 * shared state, set again by enter for each callback. Failures inside callbacks are recorded, so
 * the owner must call throwIfFailed before using the result.
 */
#include <QelImage/ImageReader.h>

#include "PixelType.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <Imath/half.h>

namespace ZolFB {

namespace {

// A hostile file may declare any number of plane components; each one is
// chained to the image's buffer, and chaining walks the chain, so the planes
// of one image are bounded.
constexpr size_t MAX_PLANES_PER_IMAGE = 1024;

// Pixel memory that the shape check points a probe buffer at; never touched.
unsigned char probePixels;

// Tests for one element of width 1 with no second dimension, which is the shape the writer
// declares as size 1 with dimensions {1, 0, 0, 0}.
bool isSingleValue(const Qel::Reader::PropertyInfo& info, Qel::DataType type)
{
    return info.type == type && info.size == 1 && info.dims.xsize == 1 && info.dims.ysize == 0;
}

// `destination` when the values the library has for the property are exactly `capacity` bytes.
void* fitting(void* destination, size_t capacity, size_t bytes) { return bytes == capacity ? destination : nullptr; }

// Makes an attribute with a default value and points storage at the value inside it, so the parser
// can write there directly. The value lives in the heap object, so the pointer stays good when the
// holder is moved into the image's list.
template <typename T>
ImageReader::Attribute holder(const std::string& name)
{
    ImageReader::Attribute a;
    auto* attribute = new TypedFBAttribute<T>(name, T());
    a.attribute.reset(attribute);
    a.storage = &attribute->value();
    a.bytes = sizeof(T);
    return a;
}

// The attribute that holds a one-element property of this width and type; no attribute for other shapes.
ImageReader::Attribute attributeFor(const std::string& name, const Qel::Reader::PropertyInfo& info)
{
    // Widths 16 and 2 are held only as a float matrix and a float vector; the switch below deals
    // with width 1 alone.
    const bool isFloat = info.type == Qel::Float;
    if (info.dims.xsize == 16) return isFloat ? holder<ZolMath::Mat44<float>>(name) : ImageReader::Attribute();
    if (info.dims.xsize == 2) return isFloat ? holder<ZolMath::Vec2<float>>(name) : ImageReader::Attribute();
    if (info.dims.xsize != 1) return ImageReader::Attribute();
    switch (info.type)
    {
    case Qel::Int: return holder<int>(name);
    case Qel::Float: return holder<float>(name);
    case Qel::Double: return holder<double>(name);
    case Qel::Half: return holder<half>(name);
    case Qel::Short: return holder<short>(name);
    case Qel::Byte: return holder<unsigned char>(name);
    case Qel::String:
    {
        // Neither storage nor isBool is set for a string, and that combination is how
        // attributeData and dataRead recognise one.
        ImageReader::Attribute a;
        a.attribute.reset(new TypedFBAttribute<std::string>(name, std::string()));
        return a;
    }
    case Qel::Boolean:
    {
        // The file's byte becomes a bool in dataRead: not every byte is a valid bool.
        ImageReader::Attribute a;
        a.attribute.reset(new TypedFBAttribute<bool>(name, false));
        a.isBool = true;
        a.bytes = 1;
        return a;
    }
    default: return ImageReader::Attribute();
    }
}

} // namespace

ImageReader::ImageReader(FrameBufferIO::FrameBufferVector& fbs, std::istream& stream, const std::string& name,
                         bool headerOnly)
    : m_fbs(fbs), m_initialCount(fbs.size()), m_headerOnly(headerOnly)
{
    // The callbacks run inside open, so the images are complete, or a failure is recorded, by the
    // time finishOpen gets the result.
    finishOpen(open(stream, name.c_str(), NONE));
}

ImageReader::ImageReader(FrameBufferIO::FrameBufferVector& fbs, const void* data, size_t size,
                         const std::string& name, bool headerOnly)
    : m_fbs(fbs), m_initialCount(fbs.size()), m_headerOnly(headerOnly)
{
    finishOpen(open(data, size, name.c_str()));
}

// Takes ownership of the file's bytes. The separate m_blockStart keeps their address, because
// pixelData may pass ownership of the block to a plane while the parser is still reading from it.
ImageReader::ImageReader(FrameBufferIO::FrameBufferVector& fbs, Block block, size_t size, const std::string& name)
    : m_fbs(fbs), m_initialCount(fbs.size()), m_headerOnly(false), m_block(std::move(block)),
      m_blockStart(m_block.get())
{
    finishOpen(open(m_blockStart, size, name.c_str()));
}

void ImageReader::finishOpen(bool opened)
{
    // Success needs both a good return from the parser and no failure recorded by a callback.
    m_opened = opened && !failed();
    copyAttrs();
}

void ImageReader::throwIfFailed()
{
    if (m_opened) return;
    // Deletes only the buffers added by this reader. With 2 buffers beforehand and 5 now, those at
    // indexes 2 to 4 go and the caller's first two stay.
    for (size_t i = m_initialCount; i < m_fbs.size(); ++i) delete m_fbs[i];
    m_fbs.resize(std::min(m_initialCount, m_fbs.size()));
    // The parser can refuse a file without giving a reason, so the message then falls back to a
    // general one.
    const std::string reason = why().empty() ? "not a binary typed-property file" : why();
    ZolExc::throwWith<IOException>("QEL: cannot read ", fileName(), ": ", reason);
}

// Runs the body of a callback and turns any exception into a recorded failure, so that none
// travels through the parser that made the call. The result is then a default value of the body's
// type: an empty Reply, a null pointer, or nothing for void.
template <typename Work>
auto ImageReader::guarded(Work work) -> decltype(work())
{
    try
    {
        return work();
    }
    catch (const std::exception& e)
    {
        fail(e.what());
    }
    catch (...)
    {
        fail("unknown failure");
    }
    return decltype(work())();
}

// ---- description ----

Qel::Reader::Reply ImageReader::object(const std::string& name, const std::string& protocol, unsigned,
                                       const ObjectInfo&)
{
    return guarded([&] { return acceptObject(name, protocol); });
}

Qel::Reader::Reply ImageReader::acceptObject(const std::string& name, const std::string& protocol)
{
    // A new object ends the context of the previous one, even when it is about to be declined for
    // its protocol.
    m_inAttributes = m_inGeometry = m_inPlane = false;
    if (protocol != "image") return Reply(false);
    Image& image = m_images.emplace_back();
    while (m_fbs.size() < m_images.size()) m_fbs.push_back(new FrameBuffer());
    // Image n uses buffer n of the caller's vector, so buffers already there are filled first.
    // With 2 present and 3 images in the file, the loop adds just one.
    image.fb = m_fbs[m_images.size() - 1];
    image.name = name;
    // Later callbacks reach the image through this pointer, so m_images must not move its elements
    // as it grows. The same holds for the planes and attributes whose addresses are returned
    // below.
    return Reply(true, &image);
}

Qel::Reader::Reply ImageReader::component(const std::string&, const std::string& interpretation,
                                          const ComponentInfo& info)
{
    return guarded([&] { return acceptComponent(interpretation, info); });
}

Qel::Reader::Reply ImageReader::acceptComponent(const std::string& interpretation, const ComponentInfo& info)
{
    // These two kinds need no user data of their own, since imageOf reaches the image through the
    // component's object.
    if (interpretation == "geometry" || interpretation == "attributes") return Reply(true);
    if (interpretation != "plane") return Reply(false);
    Image& image = *static_cast<Image*>(info.object->userData);
    if (image.planes.size() >= MAX_PLANES_PER_IMAGE)
    {
        fail("more than " + std::to_string(MAX_PLANES_PER_IMAGE) + " planes in " + image.name);
        return Reply(false);
    }
    FrameBuffer* fb = image.fb;
    // The first plane uses the image's own buffer. Later ones take the next buffer already in the
    // chain, as a reused buffer may have one, and extend the chain only when it ends.
    if (!image.planes.empty())
    {
        FrameBuffer* previous = image.planes.back().fb;
        fb = previous->nextPlane();
        if (!fb)
        {
            // The unique_ptr frees the new buffer if appendPlane throws; after that call the chain
            // owns it, so it is released.
            std::unique_ptr<FrameBuffer> added(new FrameBuffer());
            image.fb->appendPlane(added.get());
            fb = added.release();
        }
    }
    Plane& plane = image.planes.emplace_back();
    plane.fb = fb;
    // Counts planes over the whole file, not per image, because pixelsInBlock may give away the
    // block only when no other plane needs it.
    ++m_planeCount;
    return Reply(true, &plane);
}

Qel::Reader::Reply ImageReader::property(const std::string& name, const std::string& interpretation,
                                         const PropertyInfo& info)
{
    return guarded([&] { return acceptProperty(name, interpretation, info); });
}

// The binary form declares every property before any data arrives, so each
// callback takes the property's context from its description.
void ImageReader::enter(const PropertyInfo& info)
{
    // Names are stored in the file as string ids and are resolved here. At most one of the three
    // flags ends up true, and none for a component of another kind.
    m_propertyName = stringFromId(info.name);
    m_propertyInterpretation = stringFromId(info.interpretation);
    const std::string& kind = stringFromId(info.component->interpretation);
    m_inAttributes = kind == "attributes";
    m_inGeometry = kind == "geometry";
    m_inPlane = kind == "plane";
}

Qel::Reader::Reply ImageReader::acceptProperty(const std::string& name, const std::string& interpretation,
                                               const PropertyInfo& info)
{
    enter(info);
    // Declining the pixels at their declaration means a header-only read never shapes a plane or
    // provides memory for one.
    if (m_headerOnly && interpretation == "pixels") return Reply(false);
    if (!m_inAttributes) return Reply(true);

    Image& image = imageOf(info);
    // Drops any attribute of this name that a reused buffer carries, even if the new property then
    // turns out to have no holder.
    image.fb->deleteAttribute(name);
    // A property with several elements is accepted without a holder, and attributeData later gives
    // it no destination.
    if (info.size != 1) return Reply(true);
    Attribute attribute = attributeFor(name, info);
    // Shapes without a holder are treated in two ways: a double of width 2 is declined, while a
    // float of width 3 is accepted and its values get no destination.
    if (!attribute.attribute)
        return Reply(info.dims.xsize != 16 && info.dims.xsize != 2);
    return Reply(true, &image.attributes.emplace_back(std::move(attribute)));
}

ImageReader::Image& ImageReader::imageOf(const PropertyInfo& info)
{
    return *static_cast<Image*>(info.component->object->userData);
}

// ---- values ----

void* ImageReader::data(const PropertyInfo& info, size_t bytes)
{
    // The result is where the parser is to put the values; null stands for values that have no
    // place here or do not fit.
    return guarded([&]() -> void* {
        enter(info);
        if (m_inAttributes) return attributeData(info, bytes);
        if (m_inGeometry) return geometryData(imageOf(info), info, bytes);
        if (m_inPlane) return planeData(*static_cast<Plane*>(info.component->userData), info, bytes);
        return nullptr;
    });
}

void* ImageReader::stringIds(size_t bytes)
{
    // One id list serves every string property, so dataRead has to collect it with strings before
    // the next one arrives. Twelve bytes make room for 3 ids.
    m_stringIds.assign(bytes / sizeof(std::uint32_t), 0);
    return m_stringIds.data();
}

void* ImageReader::attributeData(const PropertyInfo& info, size_t bytes)
{
    auto* attribute = static_cast<Attribute*>(info.userData);
    // The second test covers a holder that was emptied earlier because its values did not fit.
    if (!attribute || !attribute->attribute) return nullptr;
    if (!attribute->storage && !attribute->isBool) return stringIds(bytes);
    void* storage = attribute->isBool ? &attribute->boolByte : attribute->storage;
    // A float holder takes exactly 4 bytes, so 8 bytes empty it, and copyAttrs then passes over
    // it.
    if (void* destination = fitting(storage, attribute->bytes, bytes)) return destination;
    // More values than the attribute holds: no attribute rather than a wrong one.
    attribute->attribute.reset();
    return nullptr;
}

void* ImageReader::geometryData(Image& image, const PropertyInfo& info, size_t bytes)
{
    if (info.type == Qel::Int)
    {
        std::vector<int>* values = m_propertyName == "size"                 ? &image.size
                                   : m_propertyName == "dataWindowOrigin" ? &image.dataWindowOrigin
                                   : m_propertyName == "dataWindowSize"   ? &image.dataWindowSize
                                                                          : nullptr;
        if (!values) return nullptr;
        // The list is sized from the declaration, and only if the byte count agrees, so the parser
        // cannot write past its end. Two elements of width 1 need 8 bytes.
        const size_t count = size_t(info.size) * info.dims.xsize;
        if (bytes != count * sizeof(int)) return nullptr;
        values->assign(count, 0);
        return values->data();
    }
    if (m_propertyName == "pixelAspectRatio" && isSingleValue(info, Qel::Float))
        return fitting(&image.pixelAspectRatio, sizeof(float), bytes);
    if (m_propertyName == "planes" && info.type == Qel::String) return stringIds(bytes);
    return nullptr;
}

void* ImageReader::planeData(Plane& plane, const PropertyInfo& info, size_t bytes)
{
    // Both the name and the interpretation must match, since the header-only refusal goes by the
    // interpretation alone.
    if (m_propertyName == "pixels" && m_propertyInterpretation == "pixels") return pixelData(plane, info, bytes);
    if (m_propertyName == "size" && info.type == Qel::Int)
    {
        const size_t count = size_t(info.size) * info.dims.xsize;
        if (bytes != count * sizeof(int)) return nullptr;
        plane.size.assign(count, 0);
        return plane.size.data();
    }
    if (isSingleValue(info, Qel::Int))
    {
        int* value = m_propertyName == "orientation"       ? &plane.orientation
                     : m_propertyName == "bitdepth"        ? &plane.bitdepth
                     : m_propertyName == "scanlinePadding" ? &plane.scanlinePadding
                     : m_propertyName == "extraScanlines"  ? &plane.extraScanlines
                     : m_propertyName == "dataType"        ? &plane.dataType
                                                           : nullptr;
        return value ? fitting(value, sizeof(int), bytes) : nullptr;
    }
    if (m_propertyName == "pixelAspectRatio" && isSingleValue(info, Qel::Float))
        return fitting(&plane.pixelAspectRatio, sizeof(float), bytes);
    // Any string property is accepted here; planeRead sorts the known names from the rest once the
    // ids have arrived.
    if (info.type == Qel::String) return stringIds(bytes);
    return nullptr;
}

// Shapes the plane's buffer from what its earlier properties said and hands
// the library its pixel memory, when the file's values fill exactly that memory.
void* ImageReader::pixelData(Plane& plane, const PropertyInfo& info, size_t bytes)
{
    // Size, data type, orientation and channels must come before the pixels in the file, because
    // the buffer is shaped from them at this moment.
    if (plane.size.size() != 2 || plane.size[0] <= 0 || plane.size[1] <= 0)
    {
        fail("pixels of a plane without a width and a height");
        return nullptr;
    }
    Qel::DataType expected;
    if (!QelImage::pixelType(plane.dataType, expected) || plane.channels.empty())
    {
        fail("pixels of a plane without a data type or channels");
        return nullptr;
    }
    // Checked as a plain number, before the cast to the enum further down.
    if (plane.orientation < FrameBuffer::NATURAL || plane.orientation > FrameBuffer::BOTTOMRIGHT)
    {
        fail("plane orientation " + std::to_string(plane.orientation) + " is unknown");
        return nullptr;
    }
    if (Qel::DataType(info.type) != expected)
    {
        fail(std::string("pixels of type ") + Qel::typeName(info.type) + " for a plane of "
             + FrameBuffer::dataTypeName(FrameBuffer::DataType(plane.dataType)));
        return nullptr;
    }
    const int width = plane.size[0], height = plane.size[1];
    const auto type = FrameBuffer::DataType(plane.dataType);
    const auto orientation = FrameBuffer::Orientation(plane.orientation);
    const int channels = int(std::min<size_t>(plane.channels.size(), INT32_MAX));

    // The shape's byte count, measured without allocating (the probe uses memory it never touches).
    FrameBuffer probe;
    // The probe gets the same shape arguments as the real buffer below, so its planeSize is the
    // exact room available. A plane measured at 24 bytes with 20 in the file is refused before any
    // pixel memory is set aside.
    probe.restructure(width, height, 0, channels, type, &probePixels, nullptr, orientation, false,
                      plane.extraScanlines, plane.scanlinePadding);
    if (probe.planeSize() != bytes)
    {
        fail(std::to_string(bytes) + " bytes of pixels for a plane of " + std::to_string(probe.planeSize())
             + " bytes");
        return nullptr;
    }
    // Has to run before m_block.release(), since it returns null once the block has been given
    // away.
    unsigned char* pixels = pixelsInBlock(info);
    // If the pixels stay in the block, the buffer receives the block too and keeps it alive; with
    // null it uses memory of its own. Either way the parser fills whatever pixels() returns.
    plane.fb->restructure(width, height, 0, channels, type, pixels, &plane.channels, orientation, true,
                          plane.extraScanlines, plane.scanlinePadding, pixels ? m_block.release() : nullptr);
    return plane.fb->pixels();
}

// The binary form declares every component before any data, so a file's only
// plane is known when its pixels come. They stay where they lie when that is
// aligned for any value type, or else move to the start of the block, over
// bytes already read (a far move: a move by a few bytes is many times slower):
// no second copy of the image.
unsigned char* ImageReader::pixelsInBlock(const PropertyInfo& info)
{
    // There is no block when reading from a stream or from the caller's memory, and a second plane
    // would still need bytes that the first could overwrite.
    if (!m_block || m_planeCount != 1 || info.dataOffset < 0) return nullptr;
    const size_t offset = size_t(info.dataOffset);
    // With an alignment of 16, offset 4096 is used in place while offset 4100 gives the start of
    // the block.
    return offset % alignof(std::max_align_t) == 0 ? m_blockStart + offset : m_blockStart;
}

void ImageReader::dataRead(const PropertyInfo& info)
{
    guarded([&] {
        enter(info);
        if (m_inAttributes)
        {
            // Numbers, vectors and matrices were written straight into their attribute, so only
            // bools and strings have work left.
            if (auto* attribute = static_cast<Attribute*>(info.userData))
            {
                if (attribute->isBool)
                    static_cast<TypedFBAttribute<bool>&>(*attribute->attribute).setValue(attribute->boolByte != 0);
                else if (!attribute->storage)
                {
                    // An empty list leaves the attribute at its default, the empty string.
                    const StringVector values = strings();
                    if (!values.empty())
                        static_cast<TypedFBAttribute<std::string>&>(*attribute->attribute).setValue(values[0]);
                }
            }
        }
        else if (m_inGeometry)
            geometryRead(imageOf(info), info);
        else if (m_inPlane)
            planeRead(*static_cast<Plane*>(info.component->userData), info);
    });
}

// Turns the collected ids into text and empties the list, so a second call for the same property
// would return nothing.
ImageReader::StringVector ImageReader::strings()
{
    StringVector values;
    values.reserve(m_stringIds.size());
    for (std::uint32_t id : m_stringIds) values.push_back(stringFromId(id));
    m_stringIds.clear();
    return values;
}

void ImageReader::geometryRead(Image& image, const PropertyInfo& info)
{
    FrameBuffer& fb = *image.fb;
    // setUncrop takes origin and size together, so each branch passes back the half it does not
    // change. The two properties may therefore come in either order.
    const bool pair = info.size == 2 && info.dims.xsize == 1 && info.dims.ysize == 0;
    if (m_propertyName == "planes" && info.type == Qel::String)
        image.planeNames = strings();
    else if (m_propertyName == "dataWindowOrigin" && pair && image.dataWindowOrigin.size() == 2)
        fb.setUncrop(fb.uncropWidth(), fb.uncropHeight(), image.dataWindowOrigin[0], image.dataWindowOrigin[1]);
    else if (m_propertyName == "dataWindowSize" && pair && image.dataWindowSize.size() == 2)
        fb.setUncrop(image.dataWindowSize[0], image.dataWindowSize[1], fb.uncropX(), fb.uncropY());
}

void ImageReader::planeRead(Plane& plane, const PropertyInfo& info)
{
    if (info.type == Qel::String)
    {
        if (m_propertyName == "channels" && info.dims.xsize == 1)
        {
            // Channels are the one string property here that keeps all its values; their number
            // later becomes the plane's channel count.
            plane.channels = strings();
            return;
        }
        std::string* text = m_propertyName == "encoding" ? &plane.encoding
                            : m_propertyName == "codec"  ? &plane.codec
                            : m_propertyName == "role"   ? &plane.role
                                                         : nullptr;
        // Collected before the name is checked, so that ids of an unknown property do not remain
        // in the shared list.
        const StringVector values = strings();
        if (text && isSingleValue(info, Qel::String) && !values.empty()) *text = values[0];
    }
    else if (m_propertyName == "pixelAspectRatio" && isSingleValue(info, Qel::Float))
        plane.fb->setPixelAspectRatio(plane.pixelAspectRatio);
}

// ---- after the parse ----

void ImageReader::copyAttrs()
{
    // Runs after the parse because attributeData may still drop a holder until then.
    for (Image& image : m_images)
        for (Attribute& attribute : image.attributes)
        {
            // Emptied holders and any attribute called "View" are not copied; the latter stays
            // with the reader and is freed with it.
            if (!attribute.attribute || attribute.attribute->name() == "View") continue;
            image.fb->addAttribute(attribute.attribute.release());
        }
}

} // namespace ZolFB
