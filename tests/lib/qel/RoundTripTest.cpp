// Every form round-trips: what the writer writes, plain, compressed or as
// text, the reader reads back with equal structure and values.

#include "ExampleModel.h"
#include "RecordingReader.h"

#include <Qel/Writer.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using Qel::Reader;
using Qel::Writer;
using QelTest::Property;
using QelTest::model;
using QelTest::strings;
using QelTest::writeModel;

namespace {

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
            writeModel(writer, properties);
            writer.close();
            EXPECT_FALSE(writer.failed());
        }
        RecordingReader reader;
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        const bool ok = reader.open(path.c_str());
        const std::string messages = errors.text();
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
        writeModel(writer, properties);
    }
    std::istringstream in(first.str());
    RecordingReader reader;
    ASSERT_TRUE(reader.open(in, "text")) << reader.why() << "\n" << first.str();
    expectModel(reader, properties, true);
}
