// Writing: every frame buffer becomes one object of protocol "image".
#include <QelImage/IOqel.h>

#include "PixelType.h"

#include <Qel/Writer.h>
#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <fstream>
#include <stdexcept>

namespace ZolFB {

namespace {

// Dimensions of a property with one value per element, the form that isSingleValue in the reader
// accepts.
const Qel::Dimensions ONE = {1, 0, 0, 0};

// Channels R, G and B give "RGB", which serves both as the plane's component name and as its entry
// in the "planes" list.
std::string joinedChannelNames(const FrameBuffer& plane)
{
    std::string joined;
    for (const std::string& name : plane.channelNames()) joined += name;
    return joined;
}

// What an attribute of a kind the file holds writes: its property name, type,
// width and values.
struct WrittenAttribute
{
    std::string name;
    Qel::DataType type = Qel::Float;
    unsigned width = 1;
    // Holds 1, 2 or 16 values, in step with width; an Int or String attribute uses integer or text
    // instead.
    std::vector<float> floats;
    int integer = 0;
    std::string text;
};

// "prefix/./owner" is written as "owner".
std::string propertyName(const std::string& attributeName)
{
    // The first marker counts, so "a/./b/./c" becomes "b/./c". Names shorter than the marker are
    // not searched.
    const size_t marker = attributeName.size() >= 3 ? attributeName.find("/./") : std::string::npos;
    return marker == std::string::npos ? attributeName : attributeName.substr(marker + 3);
}

// Called once to declare the attributes and again to write their values. Both calls must give the
// same list in the same order, so the buffer's attributes may not change in between.
std::vector<WrittenAttribute> writtenAttributes(const FrameBuffer& fb)
{
    std::vector<WrittenAttribute> written;
    for (const FBAttribute* attribute : fb.attributes())
    {
        WrittenAttribute w;
        w.name = propertyName(attribute->name());
        // An attribute of a type not tested below, such as double, is left out of both the
        // declaration and the data.
        if (auto* a = dynamic_cast<const TypedFBAttribute<float>*>(attribute))
            w.floats = {a->value()};
        else if (auto* v = dynamic_cast<const TypedFBAttribute<ZolMath::Vec2<float>>*>(attribute))
        {
            w.width = 2;
            w.floats = {v->value().x, v->value().y};
        }
        else if (auto* m = dynamic_cast<const TypedFBAttribute<ZolMath::Mat44<float>>*>(attribute))
        {
            w.width = 16;
            // The matrix is copied as 16 consecutive floats from its first element and declared as
            // one element of width 16, not as 16 elements.
            w.floats.assign(&m->value().m[0][0], &m->value().m[0][0] + 16);
        }
        else if (auto* i = dynamic_cast<const TypedFBAttribute<int>*>(attribute))
        {
            w.type = Qel::Int;
            w.integer = i->value();
        }
        else if (auto* s = dynamic_cast<const TypedFBAttribute<std::string>*>(attribute))
        {
            w.type = Qel::String;
            w.text = s->value();
        }
        else
            continue;
        written.push_back(std::move(w));
    }
    return written;
}

// Planes without a data type hold no pixels a reader could take back.
void refuseUnwritable(const FrameBufferIO::ConstFrameBufferVector& fbs, const std::string& path)
{
    for (size_t i = 0; i < fbs.size(); ++i)
    {
        // A null image is refused here because later steps dereference every entry.
        if (!fbs[i]) ZolExc::throwWith<Exception>("QEL: cannot write ", path, ": image ", i, " is missing");
        Qel::DataType type;
        for (const FrameBuffer* plane = fbs[i]; plane; plane = plane->nextPlane())
            if (!QelImage::pixelType(plane->dataType(), type))
                ZolExc::throwWith<UnsupportedException>("QEL: cannot write ", path, ": plane \"",
                                                        joinedChannelNames(*plane), "\" of image ", i,
                                                        " has no data type");
    }
}

// Counts values over the whole plane memory, padding and extra scanlines included, because that is
// what gets written. A plane of 24 bytes with 2-byte values gives 12. The data type must already
// have passed refuseUnwritable, as the result of pixelType is not looked at.
std::uint64_t pixelValueCount(const FrameBuffer& plane)
{
    Qel::DataType type;
    QelImage::pixelType(plane.dataType(), type);
    return plane.planeSize() / Qel::dataSizeInBytes(type);
}

} // namespace

void IOqel::writeImages(const ConstFrameBufferVector& fbs, const std::string& path,
                        const WriteRequest& request) const
{
    // Checked before the file is opened, since opening truncates it; a refused request leaves an
    // existing file as it was.
    refuseUnwritable(fbs, path);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream.is_open()) ZolExc::throwWith<IOException>("cannot open \"", path, "\" for writing");
    writeImageStream(fbs, stream, request);
    // Closing flushes what is still buffered, so a full disk may show only now, and the state is
    // tested afterwards.
    stream.close();
    if (stream.fail()) ZolExc::throwWith<IOException>("QEL: cannot write ", path);
}

void IOqel::writeImageStream(const ConstFrameBufferVector& fbs, std::ostream& stream,
                             const WriteRequest& request) const
{
    // Repeated here because this method can also be called directly with a stream.
    refuseUnwritable(fbs, "stream");
    try
    {
        Qel::Writer writer;
        writer.open(stream, Qel::Writer::BINARYQEL);
        std::vector<WriteState> states(fbs.size());
        // Strings go into the file as ids. Each one used as a value is interned before beginData,
        // so that the lookups in the data pass find it.
        writer.intern("raw");
        writer.intern("color");
        for (size_t i = 0; i < fbs.size(); ++i)
        {
            WriteState& state = states[i];
            state.index = i;
            state.name = "image" + std::to_string(i);
            state.fb = fbs[i];
            for (const FrameBuffer* plane = fbs[i]; plane; plane = plane->nextPlane())
            {
                state.planeNames.push_back(joinedChannelNames(*plane));
                state.planes.push_back(plane);
                writer.intern(state.planeNames.back());
            }
        }
        // All images are declared before any data is written, and the second loop visits them in
        // the same order. Values carry no name, so order alone ties them to their declarations.
        for (WriteState& state : states) declareOneImageStream(writer, state, request);
        writer.beginData();
        for (WriteState& state : states) writeOneImageStream(writer, state, stream, request);
        writer.endData();
        writer.close();
        if (writer.failed()) ZolExc::throwWith<IOException>("QEL: writing the image data failed");
    }
    catch (const std::runtime_error& e)
    {
        // The writer refuses what the file cannot hold (a '.' in a plane name).
        ZolExc::throwWith<IOException>("QEL: cannot write: ", e.what());
    }
}

// Declares one image: geometry, then attributes, then one component per plane. Any property added,
// removed or moved here needs the same change in writeOneImageStream.
void IOqel::declareOneImageStream(Qel::Writer& writer, WriteState& state, const WriteRequest&) const
{
    writer.beginObject(state.name.c_str(), "image", 1);

    writer.beginComponent("geometry", "geometry", 0);
    writer.property("size", Qel::Int, 2, ONE);
    writer.property("dataWindowOrigin", Qel::Int, 2, ONE);
    writer.property("dataWindowSize", Qel::Int, 2, ONE);
    writer.property("pixelAspectRatio", Qel::Float, 1, ONE);
    // One name per plane; the list has at least one entry because the image's own buffer is the
    // first plane.
    writer.property("planes", Qel::String, state.planes.size(), ONE);
    writer.endComponent();

    writer.beginComponent("attributes", "attributes", 0);
    for (const WrittenAttribute& attribute : writtenAttributes(*state.fb))
    {
        // The text itself must be interned, not just the attribute's name, because the data pass
        // writes its id.
        if (attribute.type == Qel::String) writer.intern(attribute.text);
        // Each attribute is one element of the given width, which fits the reader: it makes
        // holders only for properties of size 1.
        writer.property(attribute.name.c_str(), attribute.type, 1, Qel::Dimensions{attribute.width, 0, 0, 0});
    }
    writer.endComponent();

    for (size_t k = 0; k < state.planes.size(); ++k)
    {
        const FrameBuffer& plane = *state.planes[k];
        for (const std::string& channel : plane.channelNames()) writer.intern(channel);
        Qel::DataType pixels;
        QelImage::pixelType(plane.dataType(), pixels);
        // The writer refuses some names, for example one containing a '.', and that exception
        // reaches the caller as an IOException.
        writer.beginComponent(state.planeNames[k].c_str(), "plane", 0);
        writer.property("size", Qel::Int, 2, ONE);
        writer.property("orientation", Qel::Int, 1, ONE);
        writer.property("encoding", Qel::String, 1, ONE);
        writer.property("codec", Qel::String, 1, ONE);
        writer.property("channels", Qel::String, plane.channelNames().size(), ONE);
        writer.property("role", Qel::String, 1, ONE);
        writer.property("bitdepth", Qel::Int, 1, ONE);
        writer.property("scanlinePadding", Qel::Int, 1, ONE);
        writer.property("extraScanlines", Qel::Int, 1, ONE);
        writer.property("pixelAspectRatio", Qel::Float, 1, ONE);
        writer.property("dataType", Qel::Int, 1, ONE);
        // Declared last because the reader shapes its buffer when the pixels arrive and needs the
        // size, orientation, channels and data type by then. The last argument is the
        // interpretation the reader looks for.
        writer.property("pixels", pixels, pixelValueCount(plane), ONE, "pixels");
        writer.endComponent();
    }
    writer.endObject();
}

// Writes the values in exactly the order of declareOneImageStream. Each call passes only an
// address, and the amount read from it follows from the declaration, so every array must be as
// long as declared.
void IOqel::writeOneImageStream(Qel::Writer& writer, WriteState& state, std::ostream&, const WriteRequest&) const
{
    const FrameBuffer& fb = *state.fb;
    const int size[2] = {fb.width(), fb.height()};
    const int origin[2] = {fb.uncropX(), fb.uncropY()};
    const int window[2] = {fb.uncropWidth(), fb.uncropHeight()};
    const float aspect = fb.pixelAspectRatio();
    std::vector<std::uint32_t> planeIds;
    for (const std::string& name : state.planeNames) planeIds.push_back(writer.lookup(name));
    writer.propertyDataRaw(size);
    writer.propertyDataRaw(origin);
    writer.propertyDataRaw(window);
    writer.propertyDataRaw(&aspect);
    writer.propertyDataRaw(planeIds.data());

    for (const WrittenAttribute& attribute : writtenAttributes(fb))
    {
        // A string attribute is written as its 4-byte id, held in a local that lives through the
        // call; other types pass their values directly.
        const std::uint32_t id = attribute.type == Qel::String ? writer.lookup(attribute.text) : 0;
        writer.propertyDataRaw(attribute.type == Qel::String ? static_cast<const void*>(&id)
                               : attribute.type == Qel::Int  ? static_cast<const void*>(&attribute.integer)
                                                             : attribute.floats.data());
    }

    const std::uint32_t raw = writer.lookup("raw"), color = writer.lookup("color");
    for (const FrameBuffer* plane : state.planes)
    {
        const int planeSize[2] = {plane->width(), plane->height()};
        const int orientation = plane->orientation();
        std::vector<std::uint32_t> channelIds;
        for (const std::string& channel : plane->channelNames()) channelIds.push_back(writer.lookup(channel));
        const int bitdepth = int(plane->bytesPerChannel());
        const int padding = plane->scanlinePadding();
        // Rows allocated beyond the visible ones: 1084 allocated for a height of 1080 gives 4. The
        // reader needs this number to arrive at the same plane size.
        const int extra = plane->allocatedHeight() - plane->height();
        const float planeAspect = plane->pixelAspectRatio();
        const int dataType = plane->dataType();
        writer.propertyDataRaw(planeSize);
        writer.propertyDataRaw(&orientation);
        // Written twice on purpose of position: the first is the value of "encoding", the second
        // that of "codec".
        writer.propertyDataRaw(&raw);
        writer.propertyDataRaw(&raw);
        writer.propertyDataRaw(channelIds.data());
        // The value of "role", which is "color" for every plane.
        writer.propertyDataRaw(&color);
        writer.propertyDataRaw(&bitdepth);
        writer.propertyDataRaw(&padding);
        writer.propertyDataRaw(&extra);
        writer.propertyDataRaw(&planeAspect);
        writer.propertyDataRaw(&dataType);
        // Writes the plane's memory as it lies, padding and extra rows included, which agrees with
        // the count from pixelValueCount.
        writer.propertyDataRaw(plane->pixels());
    }
}

} // namespace ZolFB
