// The small example file made independently (python3 with struct and gzip):
// the writer reproduces its bytes, and every source and byte order reads it.

#include "RecordingReader.h"

#include <Qel/Writer.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using Qel::Reader;
using Qel::Writer;

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string makeExample(const ZolTest::TempDir& dir, const std::string& name, const std::string& options = "")
{
    const std::string path = dir.file(name);
    const int status = ZolTest::run("python3 " QEL_TEST_DIR "/make_example.py " + path + " " + options);
    EXPECT_EQ(status, 0);
    return path;
}

void declareExample(Writer& writer)
{
    writer.beginObject("plane", "image", 1);
    writer.beginComponent("geometry", 0);
    writer.property("size", Qel::Int, 1, {2, 0, 0, 0});
    writer.endComponent();
    writer.endObject();
}

const std::int32_t exampleSize[2] = {640, 480};

const std::vector<std::string> exampleLog = {
    "header 4",
    "object plane image 1",
    "component geometry '' level 0",
    "property geometry.size '' int",
    "descriptionComplete",
    "data geometry.size 8",
    "dataRead geometry.size",
};

void expectExampleRead(const RecordingReader& reader)
{
    EXPECT_EQ(reader.log, exampleLog);
    EXPECT_EQ(reader.as<std::int32_t>("geometry.size"), (std::vector<std::int32_t>{640, 480}));
    EXPECT_EQ(reader.seenHeader.magic, Qel::QEL_MAGIC);
    EXPECT_EQ(reader.seenHeader.numStrings, 5u);
    EXPECT_EQ(reader.seenHeader.numObjects, 1u);
    EXPECT_TRUE(reader.why().empty()) << reader.why();
}

} // namespace

TEST(ExampleFile, WriterProducesTheSameBytes)
{
    ZolTest::TempDir dir;
    const std::string expected = slurp(makeExample(dir, "example.qel"));
    ASSERT_EQ(expected.size(), 127u);

    const std::string written = dir.file("written.qel");
    {
        Writer writer;
        ASSERT_TRUE(writer.open(written.c_str(), Writer::BINARYQEL));
        declareExample(writer);
        writer.beginData();
        EXPECT_EQ(writer.lookup(0u), "");
        EXPECT_EQ(writer.lookup("plane"), 3u);
        writer.propertyDataRaw(exampleSize, "size", 1, {2, 0, 0, 0});
        writer.endData();
        writer.close();
        EXPECT_FALSE(writer.failed());
    }
    EXPECT_EQ(slurp(written), expected);

    std::ostringstream stream;
    {
        Writer writer(stream);
        declareExample(writer);
        writer.propertyDataRaw(exampleSize);
        writer.endData();
    }
    EXPECT_EQ(stream.str(), expected);
}

TEST(ExampleFile, CompressedWriterOutputInflatesToTheSameBytes)
{
    ZolTest::TempDir dir;
    const std::string expected = slurp(makeExample(dir, "example.qel"));
    const std::string written = dir.file("written.qel.gz");
    {
        Writer writer;
        ASSERT_TRUE(writer.open(written.c_str(), Writer::COMPRESSEDQEL));
        declareExample(writer);
        writer.propertyDataRaw(exampleSize);
        writer.endData();
    }
    std::string inflated;
    ASSERT_EQ(ZolTest::run("python3 -c \"import gzip,sys; sys.stdout.buffer.write(gzip.open('" + written
                               + "').read())\"",
                           &inflated),
              0);
    EXPECT_EQ(inflated, expected);
}

TEST(ExampleFile, ReadsFromEverySourceAndByteOrder)
{
    ZolTest::TempDir dir;
    const struct
    {
        const char* name;
        const char* options;
        bool swapped;
    } cases[] = {
        {"plain.qel", "", false},
        {"compressed.qel", "--gzip", false},
        {"big.qel", "--big-endian", true},
        {"big-compressed.qel", "--big-endian --gzip", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = makeExample(dir, c.name, c.options);

        RecordingReader byPath;
        EXPECT_TRUE(byPath.open(path.c_str())) << byPath.why();
        EXPECT_EQ(byPath.isSwapped(), c.swapped);
        expectExampleRead(byPath);
        EXPECT_EQ(byPath.properties().at(0).dataOffset, 119);
        EXPECT_EQ(byPath.objects().at(0).firstComponent, 0u);
        EXPECT_EQ(byPath.stringTable(), (Reader::StringTable{"", "geometry", "image", "plane", "size"}));

        if (std::string(c.options).find("gzip") != std::string::npos) continue;
        const std::string bytes = slurp(path);
        RecordingReader fromMemory;
        EXPECT_TRUE(fromMemory.open(bytes.data(), bytes.size(), "memory"));
        expectExampleRead(fromMemory);

        std::istringstream stream(bytes);
        RecordingReader fromStream;
        EXPECT_TRUE(fromStream.open(stream, "stream"));
        expectExampleRead(fromStream);
    }
}

TEST(ExampleFile, RandomAccessReadsOnlyWhatIsAskedLater)
{
    ZolTest::TempDir dir;
    for (const char* options : {"", "--gzip", "--big-endian"})
    {
        SCOPED_TRACE(options);
        const std::string path = makeExample(dir, "example.qel", options);
        RecordingReader reader(Reader::RANDOMACCESS);
        ASSERT_TRUE(reader.open(path.c_str())) << reader.why();
        EXPECT_EQ(reader.log, (std::vector<std::string>{"header 4", "descriptionComplete"}));
        EXPECT_EQ(reader.properties().at(0).dataOffset, 119);

        reader.log.clear();
        EXPECT_TRUE(reader.accessObject(reader.objects().at(0)));
        EXPECT_EQ(reader.log, (std::vector<std::string>{"object plane image 1", "component geometry",
                                                        "property geometry.size '' int", "data geometry.size 8",
                                                        "dataRead geometry.size"}));
        EXPECT_EQ(reader.as<std::int32_t>("geometry.size"), (std::vector<std::int32_t>{640, 480}));

        reader.values.clear();
        EXPECT_TRUE(reader.accessProperty(reader.properties().at(0)));
        EXPECT_EQ(reader.as<std::int32_t>("geometry.size"), (std::vector<std::int32_t>{640, 480}));
    }
}

TEST(ExampleFile, HeaderOnlyReadsNoData)
{
    ZolTest::TempDir dir;
    RecordingReader reader(Reader::HEADERONLY);
    ASSERT_TRUE(reader.open(makeExample(dir, "example.qel").c_str()));
    EXPECT_EQ(reader.log, std::vector<std::string>(exampleLog.begin(), exampleLog.end() - 2));
    EXPECT_EQ(reader.properties().at(0).dataOffset, -1);
}

TEST(ExampleFile, TextFormIsTheDocumentedText)
{
    std::ostringstream text;
    {
        Writer writer;
        ASSERT_TRUE(writer.open(text, Writer::TEXTQEL));
        declareExample(writer);
        writer.propertyDataRaw(exampleSize);
        writer.endData();
        writer.close();
    }
    EXPECT_EQ(text.str(), "QELa (4)\n"
                          "\n"
                          "plane : image (1)\n"
                          "{\n"
                          "    geometry\n"
                          "    {\n"
                          "        int[2] size = [ [ 640 480 ] ]\n"
                          "    }\n"
                          "}\n");

    std::istringstream in(text.str());
    RecordingReader reader;
    ASSERT_TRUE(reader.open(in, "text")) << reader.why();
    EXPECT_EQ(reader.as<std::int32_t>("geometry.size"), (std::vector<std::int32_t>{640, 480}));
    EXPECT_EQ(reader.log, (std::vector<std::string>{"object plane image 1", "component geometry '' level 0",
                                                    "property geometry.size '' int", "data geometry.size 8",
                                                    "dataRead geometry.size", "header 4", "descriptionComplete"}));
    EXPECT_EQ(reader.seenHeader.numStrings, 5u);
    EXPECT_EQ(reader.seenHeader.numObjects, 0u);
    EXPECT_EQ(reader.seenHeader.flags, 1u);
    EXPECT_EQ(reader.stringTable(), (Reader::StringTable{"plane", "image", "geometry", "", "size"}));
    EXPECT_EQ(reader.properties().at(0).size, 1u);
}
