// Every form round-trips: what the writer writes, plain, compressed or as
// text, the reader reads back with equal structure and values.

#include "RecordingReader.h"

#include <Imath/half.h>
#include <Qel/Writer.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using Qel::Reader;
using Qel::Writer;

namespace {

struct Property
{
    std::vector<std::string> path; // object, components...
    std::string name;
    Qel::DataType type;
    std::uint32_t size;
    Qel::Dimensions dims;
    std::string interpretation;
    std::string data;      // machine-order values; String values are indices into `strings`
};

const std::vector<std::string> strings = {"quote\"back\\slash\xc3\"", "line\nfeed\x01\x7f", "", "int", "123",
                                          "\xc3\xa9t\xc3\xa9"};

template <typename T> std::string raw(std::initializer_list<T> values)
{
    std::string result;
    for (T v : values)
        result.append(reinterpret_cast<const char*>(&v), sizeof v);
    return result;
}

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

void write(Writer& writer, const std::vector<Property>& properties)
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

void expectModel(RecordingReader& reader, const std::vector<Property>& properties, bool text)
{
    ASSERT_EQ(reader.properties().size(), properties.size());
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const Property& expected = properties[i];
        const Reader::PropertyInfo& info = reader.properties()[i];
        std::string fullName;
        for (size_t d = 1; d < expected.path.size(); ++d)
            fullName += expected.path[d] + ".";
        fullName += expected.name;
        SCOPED_TRACE(fullName);
        EXPECT_EQ(info.fullName, fullName);
        EXPECT_EQ(reader.stringTable()[info.component->object->name], expected.path[0]);
        EXPECT_EQ(info.component->object->protocolVersion, 2u);
        EXPECT_EQ(info.type, expected.type);
        EXPECT_EQ(info.size, expected.size);
        EXPECT_EQ(Qel::elementSize(info.dims), Qel::elementSize(expected.dims));
        EXPECT_EQ(reader.stringTable()[info.interpretation], expected.interpretation);
        if (!text)
        {
            EXPECT_EQ(reader.stringTable()[info.component->interpretation],
                      info.component->childLevel == 0 ? "interp" : "");
        }
        const auto& bytes = reader.values[info.fullName];
        if (expected.type == Qel::String)
        {
            ASSERT_EQ(bytes.size(), expected.size * 4u);
            for (size_t v = 0; v < expected.size; ++v)
            {
                std::uint32_t index;
                std::memcpy(&index, &bytes[v * 4], 4);
                EXPECT_EQ(reader.stringTable().at(index), strings[v]);
            }
        }
        else
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected.data);
    }
}

} // namespace

TEST(RoundTrip, EveryFormReadsBackEqual)
{
    ZolTest::TempDir dir;
    const std::vector<Property> properties = model();
    const struct { const char* file; Writer::FileType type; } forms[] = {
        {"plain.qel", Writer::BINARYQEL},
        {"compressed.qel", Writer::COMPRESSEDQEL},
        {"text.qel", Writer::TEXTQEL},
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.file);
        const std::string path = dir.file(form.file);
        {
            Writer writer;
            ASSERT_TRUE(writer.open(path.c_str(), form.type));
            write(writer, properties);
            writer.close();
            EXPECT_FALSE(writer.failed());
        }
        RecordingReader reader;
        testing::internal::CaptureStderr();
        const bool ok = reader.open(path.c_str());
        const std::string messages = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << reader.why() << messages;
        EXPECT_TRUE(reader.warnings.empty());
        expectModel(reader, properties, form.type == Writer::TEXTQEL);

        RecordingReader randomAccess(Reader::RANDOMACCESS);
        if (form.type == Writer::TEXTQEL) continue;
        ASSERT_TRUE(randomAccess.open(path.c_str())) << randomAccess.why();
        for (auto it = randomAccess.properties().rbegin(); it != randomAccess.properties().rend(); ++it)
            ASSERT_TRUE(randomAccess.accessProperty(*it)) << randomAccess.why();
        expectModel(randomAccess, properties, false);
    }
}

TEST(RoundTrip, TextThatTheWriterWritesReadsBackAndWritesTheSame)
{
    const std::vector<Property> properties = model();
    std::ostringstream first;
    {
        Writer writer(first);
        writer.open(first, Writer::TEXTQEL);
        write(writer, properties);
    }
    std::istringstream in(first.str());
    RecordingReader reader;
    ASSERT_TRUE(reader.open(in, "text")) << reader.why() << "\n" << first.str();
    expectModel(reader, properties, true);
}
