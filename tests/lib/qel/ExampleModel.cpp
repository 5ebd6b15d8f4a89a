#include "ExampleModel.h"

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QelTest {

const std::vector<std::string> strings = {"quote\"back\\slash\xc3\"", "line\nfeed\x01\x7f", "", "int", "123",
                                          "\xc3\xa9t\xc3\xa9"};

namespace {

template <typename T> std::string raw(std::initializer_list<T> values)
{
    std::string result;
    for (T v : values)
        result.append(reinterpret_cast<const char*>(&v), sizeof v);
    return result;
}

} // namespace

std::vector<Property> model()
{
    std::vector<float> matrix(32);
    for (size_t i = 0; i < matrix.size(); ++i)
        matrix[i] = float(i) / 3.0f;
    return {
        {{"first", "geom"}, "ints", Qel::Int, 3, {1, 0, 0, 0}, "", raw<std::int32_t>({INT32_MIN, INT32_MAX, 0})},
        {{"first", "geom"}, "matrix", Qel::Float, 2, {4, 4, 0, 0}, "m44",
         std::string(reinterpret_cast<const char*>(matrix.data()), matrix.size() * 4)},
        {{"first", "geom"}, "doubles", Qel::Double, 5, {1, 0, 0, 0}, "",
         raw<double>({1.0 / 3, 3e9, 1e300, -HUGE_VAL, 0.1})},
        {{"first", "geom", "sub"}, "halves", Qel::Half, 2, {1, 0, 0, 0}, "as",
         raw<std::uint16_t>({Imath::half(0.333f).bits(), Imath::half(-2048.0f).bits()})},
        {{"first", "geom", "sub"}, "shorts", Qel::Short, 2, {1, 0, 0, 0}, "", raw<std::int16_t>({-32768, 32767})},
        {{"first", "geom", "sub", "deeper"}, "flags", Qel::Boolean, 3, {1, 0, 0, 0}, "", raw<std::uint8_t>({1, 0, 1})},
        {{"first", "other"}, "bytes", Qel::Byte, 1, {3, 0, 0, 0}, "", raw<std::uint8_t>({0, 128, 255})},
        {{"first", "other"}, "floats", Qel::Float, 3, {1, 0, 0, 0}, "",
         raw<float>({16777216.0f, 3e9f, HUGE_VALF})},
        {{"1st object", "123"}, "text", Qel::String, 6, {1, 0, 0, 0}, "a b",
         raw<std::uint32_t>({0, 1, 2, 3, 4, 5})},
        {{"1st object", "123"}, "empty", Qel::Float, 0, {1, 0, 0, 0}, "", ""},
    };
}

void writeModel(Qel::Writer& writer, const std::vector<Property>& properties)
{
    for (const std::string& s : strings)
        writer.intern(s);
    std::vector<std::string> open;
    for (const Property& p : properties)
    {
        size_t common = 0;
        while (common < open.size() && common < p.path.size() && open[common] == p.path[common])
            ++common;
        for (size_t depth = open.size(); depth-- > std::max<size_t>(common, 1);)
            writer.endComponent();
        if (common == 0 && !open.empty()) writer.endObject();
        if (common == 0) writer.beginObject(p.path[0].c_str(), "image", 2);
        for (size_t depth = std::max<size_t>(common, 1); depth < p.path.size(); ++depth)
            writer.beginComponent(p.path[depth].c_str(), depth == 1 ? "interp" : nullptr, 0);
        open = p.path;
        writer.property(p.name.c_str(), p.type, p.size, p.dims, p.interpretation.c_str());
    }
    for (size_t depth = open.size(); depth-- > 1;)
        writer.endComponent();
    writer.endObject();
    writer.beginData();
    for (const Property& p : properties)
    {
        std::string data = p.data;
        if (p.type == Qel::String)
            for (size_t i = 0; i < p.size; ++i)
            {
                const std::uint32_t index = writer.lookup(strings[i]);
                std::memcpy(&data[i * 4], &index, 4);
            }
        writer.propertyDataRaw(data.data(), p.name.c_str(), p.size, p.dims);
    }
    writer.endData();
}

} // namespace QelTest
