#include "ImageFiles.h"

#include <fstream>
#include <stdexcept>

namespace QelImageTest {

Value strings(const std::string& name, const std::vector<std::string>& texts)
{
    Value v;
    v.name = name;
    v.type = Qel::String;
    v.elements = std::uint32_t(texts.size());
    for (const std::string& text : texts) v.bytes += text + '\0';
    return v;
}

Value ints(const std::string& name, std::initializer_list<std::int32_t> values)
{
    Value v;
    v.name = name;
    v.elements = std::uint32_t(values.size());
    v.bytes = bytesOf(values);
    return v;
}

Value single(const std::string& name, float value)
{
    Value v;
    v.name = name;
    v.type = Qel::Float;
    v.bytes = bytesOf({value});
    return v;
}

Component bytePlane(const std::string& channels, int width, int height, std::uint8_t first)
{
    std::vector<std::string> names;
    for (char c : channels) names.emplace_back(1, c);
    Value pixels;
    pixels.name = "pixels";
    pixels.type = Qel::Byte;
    pixels.elements = std::uint32_t(width * height * int(channels.size()));
    pixels.interpretation = "pixels";
    for (std::uint32_t i = 0; i < pixels.elements; ++i) pixels.bytes += char(std::uint8_t(first + i));
    return Component{channels,
                     "plane",
                     {ints("size", {width, height}), ints("orientation", {1}), strings("encoding", {"raw"}),
                      strings("codec", {"raw"}), strings("channels", names), strings("role", {"color"}),
                      ints("bitdepth", {1}), ints("scanlinePadding", {0}), ints("extraScanlines", {0}),
                      single("pixelAspectRatio", 1.0f), ints("dataType", {1}), pixels}};
}

Object byteImage(const std::string& channels, int width, int height)
{
    Object object;
    object.components = {
        Component{"geometry",
                  "geometry",
                  {ints("size", {width, height}), ints("dataWindowOrigin", {0, 0}),
                   ints("dataWindowSize", {width, height}), single("pixelAspectRatio", 1.0f),
                   strings("planes", {channels})}},
        Component{"attributes", "attributes", {}},
        bytePlane(channels, width, height)};
    return object;
}

Value& valueOf(Object& object, const std::string& component, const std::string& name)
{
    for (Component& c : object.components)
        if (c.name == component)
            for (Value& v : c.values)
                if (v.name == name) return v;
    throw std::logic_error("no value " + component + "." + name);
}

namespace {

// String values: the texts, NUL-separated, replaced by their ids.
std::string idsOf(Qel::Writer& writer, const std::string& texts)
{
    std::string ids;
    for (size_t start = 0; start < texts.size();)
    {
        const size_t end = texts.find('\0', start);
        const std::uint32_t id = writer.lookup(texts.substr(start, end - start));
        ids.append(reinterpret_cast<const char*>(&id), sizeof id);
        start = end + 1;
    }
    return ids;
}

void internTexts(Qel::Writer& writer, const std::string& texts)
{
    for (size_t start = 0; start < texts.size();)
    {
        const size_t end = texts.find('\0', start);
        writer.intern(texts.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

void writeObjects(const std::string& path, Qel::Writer::FileType type, const std::vector<Object>& objects)
{
    Qel::Writer writer;
    if (!writer.open(path.c_str(), type)) throw std::runtime_error("cannot write " + path);
    for (const Object& object : objects)
    {
        writer.beginObject(object.name.c_str(), object.protocol.c_str(), 1);
        for (const Component& component : object.components)
        {
            writer.beginComponent(component.name.c_str(), component.interpretation.c_str(), 0);
            for (const Value& v : component.values)
            {
                if (v.type == Qel::String) internTexts(writer, v.bytes);
                writer.property(v.name.c_str(), v.type, v.elements, Qel::Dimensions{v.width, 0, 0, 0},
                                v.interpretation.empty() ? nullptr : v.interpretation.c_str());
            }
            writer.endComponent();
        }
        writer.endObject();
    }
    writer.beginData();
    for (const Object& object : objects)
        for (const Component& component : object.components)
            for (const Value& v : component.values)
            {
                // The writer takes exactly the declared count; a damaged file declares what it does not hold.
                const std::string bytes = v.type == Qel::String ? idsOf(writer, v.bytes) : v.bytes;
                std::uint64_t declared = 0;
                Qel::dataSizeOf(v.type, v.elements, Qel::Dimensions{v.width, 0, 0, 0}, declared);
                std::string padded = bytes;
                padded.resize(size_t(declared));
                writer.propertyDataRaw(padded.data());
            }
    writer.endData();
    writer.close();
}

void writeText(const std::string& path, const std::vector<Object>& objects)
{
    std::ofstream out(path);
    out << "QELa (4)\n\n";
    for (const Object& object : objects)
    {
        out << object.name << " : " << object.protocol << " (1)\n{\n";
        for (const Component& component : object.components)
        {
            out << "    " << component.name << " as " << component.interpretation << "\n    {\n";
            for (const Value& v : component.values)
            {
                if (v.width != 1) throw std::logic_error("text of width " + std::to_string(v.width));
                out << "        " << Qel::typeName(v.type) << " " << v.name;
                if (!v.interpretation.empty()) out << " as " << v.interpretation;
                out << " = [";
                for (std::uint32_t i = 0; i < v.elements; ++i)
                {
                    out << " ";
                    if (v.type == Qel::String)
                    {
                        size_t start = 0;
                        for (std::uint32_t k = 0; k < i; ++k) start = v.bytes.find('\0', start) + 1;
                        out << '"' << v.bytes.substr(start, v.bytes.find('\0', start) - start) << '"';
                    }
                    else if (v.type == Qel::Int)
                        out << *reinterpret_cast<const std::int32_t*>(v.bytes.data() + 4 * i);
                    else if (v.type == Qel::Float)
                        out << std::showpoint << *reinterpret_cast<const float*>(v.bytes.data() + 4 * i);
                    else if (v.type == Qel::Byte)
                        out << int(std::uint8_t(v.bytes[i]));
                    else
                        throw std::logic_error(std::string("text of type ") + Qel::typeName(v.type));
                }
                out << " ]\n";
            }
            out << "    }\n";
        }
        out << "}\n";
    }
}

} // namespace QelImageTest
