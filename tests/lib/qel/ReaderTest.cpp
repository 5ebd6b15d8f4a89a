// The reader's record versions, component nesting, byte order, modes,
// callback answers and life cycle.

#include "FileBytes.h"
#include "RecordingReader.h"

#include <Imath/half.h>
#include <Qel/Writer.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PipeStream.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <sstream>

using Qel::Reader;

namespace {

// Version 2: two objects of one component each, 16/12/16-byte records.
FileBytes versionTwoFile()
{
    FileBytes f;
    f.words({671, 5, 2, 2, 0}).strings({"", "a", "obj", "p", "q"});
    f.words({2, 1, 7, 1}).words({2, 1, 7, 1});          // objects: name, protocol, version, components
    f.words({1, 1, 0}).words({1, 1, 0});                // components: name, properties, flags
    f.words({3, 1, 0, 2}).words({4, 1, 7, 0});          // properties: name, size, type, width
    f.value<std::int32_t>(5).value<std::int32_t>(6).value<std::uint8_t>(9);
    return f;
}

} // namespace

TEST(Reader, VersionTwoRecordsAndFirstComponent)
{
    const FileBytes f = versionTwoFile();
    RecordingReader reader;
    ASSERT_TRUE(reader.open(f.bytes.data(), f.bytes.size(), "v2")) << reader.why();
    ASSERT_EQ(reader.objects().size(), 2u);
    EXPECT_EQ(reader.objects()[1].firstComponent, 1u);
    for (const auto& c : reader.components())
    {
        EXPECT_EQ(c.interpretation, 0u);
        EXPECT_EQ(c.childLevel, 0u);
    }
    EXPECT_EQ(reader.components()[1].firstProperty, 1u);
    const auto& p = reader.properties()[0];
    EXPECT_EQ(p.dims.xsize, 2u);
    EXPECT_EQ(p.dims.ysize, 0u);
    EXPECT_EQ(reader.as<std::int32_t>("a.p"), (std::vector<std::int32_t>{5, 6}));
    EXPECT_EQ(reader.as<std::uint8_t>("a.q"), (std::vector<std::uint8_t>{9}));
}

TEST(Reader, VersionThreeIgnoresTheReservedWord)
{
    FileBytes f;
    f.words({671, 4, 1, 3, 0}).strings({"", "c", "i", "p"});
    f.words({1, 1, 1, 1, 0});
    f.words({1, 1, 0, 2, 0});                      // interpretation "i"
    f.words({3, 2, 6, 0, 2, 0xDEADBEEF});           // short, size 2, interpretation "i", reserved word
    f.value<std::int16_t>(-3).value<std::int16_t>(4);
    RecordingReader reader;
    ASSERT_TRUE(reader.open(f.bytes.data(), f.bytes.size(), "v3")) << reader.why();
    EXPECT_EQ(reader.log.at(2), "component c 'i' level 0");
    EXPECT_EQ(reader.log.at(3), "property c.p 'i' short");
    EXPECT_EQ(reader.as<std::int16_t>("c.p"), (std::vector<std::int16_t>{-3, 4}));
}

TEST(Reader, ParentIsTheNearestEarlierComponentOfSmallerLevel)
{
    FileBytes f;
    f.words({671, 7, 1, 4, 0}).strings({"", "a", "b", "c", "d", "o", "v"});
    f.words({5, 5, 1, 4, 0});
    f.words({1, 1, 0, 0, 0}).words({2, 1, 0, 0, 1}).words({3, 1, 0, 0, 1}).words({4, 1, 0, 0, 0});
    for (int i = 0; i < 4; ++i)
        f.words({6, 1, 7, 0, 0, 0, 0, 0});
    f.value<std::uint32_t>(0x04030201);
    RecordingReader reader;
    ASSERT_TRUE(reader.open(f.bytes.data(), f.bytes.size(), "nested")) << reader.why();
    const auto& c = reader.components();
    EXPECT_EQ(c[0].parent, nullptr);
    EXPECT_EQ(c[1].parent, &c[0]);
    EXPECT_EQ(c[2].parent, &c[0]);
    EXPECT_EQ(c[3].parent, nullptr);
    EXPECT_EQ(c[1].fullName, "a.b");
    EXPECT_EQ(c[2].fullName, "a.c");
    EXPECT_EQ(c[3].fullName, "d");
    EXPECT_EQ(reader.properties()[2].fullName, "a.c.v");
    EXPECT_EQ(reader.as<std::uint8_t>("d.v"), (std::vector<std::uint8_t>{4}));
}

TEST(Reader, OtherByteOrderComesOutInMachineOrder)
{
    FileBytes f;
    f.bigEndian = true;
    f.words({671, 8, 1, 4, 0}).strings({"", "c", "d", "h", "o", "s", "b", "f"});
    f.words({4, 4, 1, 1, 0});
    f.words({1, 5, 0, 0, 0});
    f.words({2, 1, 2, 0, 0, 0, 0, 0}).words({3, 1, 3, 0, 0, 0, 0, 0}).words({5, 1, 6, 0, 0, 0, 0, 0});
    f.words({6, 2, 5, 0, 0, 0, 0, 0}).words({7, 1, 1, 0, 0, 0, 0, 0});
    f.value(-2.5e-300).value(Imath::half(3.5f).bits()).value<std::int16_t>(-300);
    f.value<std::uint8_t>(1).value<std::uint8_t>(0).value(1.25f);
    RecordingReader reader;
    ASSERT_TRUE(reader.open(f.bytes.data(), f.bytes.size(), "big")) << reader.why();
    EXPECT_TRUE(reader.isSwapped());
    EXPECT_EQ(reader.seenHeader.magic, 671u);
    EXPECT_EQ(reader.as<double>("c.d"), (std::vector<double>{-2.5e-300}));
    EXPECT_EQ(float(reader.as<Imath::half>("c.h").at(0)), 3.5f);
    EXPECT_EQ(reader.as<std::int16_t>("c.s"), (std::vector<std::int16_t>{-300}));
    EXPECT_EQ(reader.as<std::uint8_t>("c.b"), (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(reader.as<float>("c.f"), (std::vector<float>{1.25f}));
}

// Values that a compressed file or a pipe cannot vouch for are read before a
// buffer is asked for them: they arrive whole, in machine order, and a
// refused buffer skips them.
TEST(Reader, LargeValuesOfCompressedFilesAndPipesArriveWhole)
{
    const std::uint32_t count = 3 << 18;
    FileBytes f;
    f.bigEndian = true;
    f.words({671, 6, 1, 4, 0}).strings({"", "c", "i", "o", "r", "t"});
    f.words({3, 3, 1, 1, 0});
    f.words({1, 3, 0, 0, 0});
    f.words({2, count, 0, 1, 0, 0, 0, 0}).words({4, count, 0, 1, 0, 0, 0, 0}).words({5, 1, 0, 1, 0, 0, 0, 0});
    std::vector<std::int32_t> values(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        values[i] = std::int32_t(i * 2654435761u >> 12);
        f.value(values[i]);
    }
    for (std::uint32_t i = 0; i < count; ++i) f.value<std::int32_t>(0);
    f.value<std::int32_t>(-7);

    ZolTest::TempDir dir;
    const std::string path = dir.file("large.qel");
    f.save(path);
    ASSERT_EQ(ZolTest::run("gzip -f " + path), 0);
    ZolTest::PipeStream pipe(f.bytes);
    RecordingReader compressed, fromPipe;
    for (RecordingReader* reader : {&compressed, &fromPipe})
        reader->refuse = {"c.r"};
    ASSERT_TRUE(compressed.open((path + ".gz").c_str())) << compressed.why();
    ASSERT_TRUE(fromPipe.open(pipe, "pipe")) << fromPipe.why();
    for (RecordingReader* reader : {&compressed, &fromPipe})
    {
        EXPECT_TRUE(reader->as<std::int32_t>("c.i") == values);
        EXPECT_EQ(reader->as<std::int32_t>("c.t"), (std::vector<std::int32_t>{-7}));
        const std::vector<std::string> tail(reader->log.end() - 5, reader->log.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"data c.i 3145728", "dataRead c.i", "data c.r 3145728", "data c.t 4",
                                                  "dataRead c.t"}));
    }
}

TEST(Reader, RefusedBufferSkipsAndEmptyPropertyStillArrives)
{
    FileBytes f;
    f.words({671, 6, 1, 4, 0}).strings({"", "c", "e", "o", "p", "r"});
    f.words({3, 3, 1, 1, 0});
    f.words({1, 3, 0, 0, 0});
    f.words({4, 2, 0, 0, 0, 0, 0, 0}).words({2, 0, 1, 0, 0, 0, 0, 0}).words({5, 1, 0, 0, 0, 0, 0, 0});
    f.value<std::int32_t>(1).value<std::int32_t>(2).value<std::int32_t>(3);
    RecordingReader reader;
    reader.refuse = {"c.p"};
    ASSERT_TRUE(reader.open(f.bytes.data(), f.bytes.size(), "skip")) << reader.why();
    const std::vector<std::string> tail(reader.log.end() - 6, reader.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"descriptionComplete", "data c.p 8", "data c.e 0", "dataRead c.e",
                                              "data c.r 4", "dataRead c.r"}));
    EXPECT_EQ(reader.as<std::int32_t>("c.r"), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(reader.properties()[2].dataOffset, std::int64_t(f.bytes.size() - 4));
}

TEST(Reader, TransposedComponentFailsUnlessHeaderOnly)
{
    FileBytes f;
    f.words({671, 4, 1, 4, 0}).strings({"", "c", "o", "p"});
    f.words({2, 2, 1, 1, 0});
    f.words({1, 1, Qel::TRANSPOSED, 0, 0});
    f.words({3, 1, 0, 0, 0, 0, 0, 0});
    f.value<std::int32_t>(1);
    RecordingReader reader;
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_FALSE(reader.open(f.bytes.data(), f.bytes.size(), "t"));
    EXPECT_EQ(errors.text(), "ERROR: Transposed data for 'o.c' is currently unsupported.\n");
    EXPECT_FALSE(reader.why().empty());

    RecordingReader headerOnly(Reader::HEADERONLY);
    EXPECT_TRUE(headerOnly.open(f.bytes.data(), f.bytes.size(), "t"));
}

TEST(Reader, PathFailures)
{
    ZolTest::TempDir dir;
    const FileBytes f = versionTwoFile();
    f.save(dir.file("only.qel.gz"));
    RecordingReader reader;
    EXPECT_FALSE(reader.open(dir.file("only.qel").c_str()));
    EXPECT_EQ(reader.why(), "File does not exist");

    FileBytes v5;
    v5.words({671, 0, 0, 5, 0});
    v5.save(dir.file("v5.qel"));
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_FALSE(reader.open(dir.file("v5.qel").c_str()));
    EXPECT_EQ(errors.text(),
              "ERROR: Qel::Reader: qel file version == 5, which is not readable by this version (v4)\n");
    EXPECT_EQ(reader.why(), "version mismatch");

    std::ofstream(dir.file("text.qel")) << "QELa\no { c { int p = 1 } }\n";
    ASSERT_EQ(ZolTest::run("gzip -k " + dir.file("text.qel")), 0);
    ZolTest::CapturedOutput errors2(ZolTest::CapturedOutput::StandardError);
    EXPECT_FALSE(reader.open(dir.file("text.qel.gz").c_str()));
    errors2.text();
    EXPECT_EQ(reader.why(), "failed to parse text QEL");
    EXPECT_TRUE(reader.open(dir.file("text.qel").c_str())) << reader.why();
}

TEST(Reader, FailureInTheLastCallbackFailsTheOpen)
{
    const FileBytes f = versionTwoFile();
    RecordingReader reader;
    reader.failIn = "a.q";
    EXPECT_FALSE(reader.open(f.bytes.data(), f.bytes.size(), "v2"));
    EXPECT_EQ(reader.why(), "stopped by the caller");

    std::istringstream text("QELa o { a { int p = 1 } }");
    EXPECT_TRUE(reader.open(text, "text"));
    reader.failIn = "a.p";
    text.clear();
    text.seekg(0);
    EXPECT_FALSE(reader.open(text, "text"));
    EXPECT_EQ(reader.why(), "stopped by the caller");
}

TEST(Reader, OpeningAgainStartsClean)
{
    const FileBytes f = versionTwoFile();
    std::istringstream stream(f.bytes);
    RecordingReader reader;
    ASSERT_TRUE(reader.open(stream, "first"));
    ASSERT_TRUE(reader.open(f.bytes.data(), f.bytes.size(), "again"));
    EXPECT_EQ(reader.objects().size(), 2u);
    EXPECT_EQ(reader.properties().size(), 2u);

    FileBytes bad;
    bad.words({672, 0, 0, 4, 0});
    std::istringstream badStream(bad.bytes);
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_FALSE(reader.open(badStream, "bad"));
    errors.text();
    EXPECT_TRUE(reader.objects().empty());
    ASSERT_TRUE(reader.open(f.bytes.data(), f.bytes.size(), "after failure"));
    EXPECT_TRUE(reader.why().empty());

    reader.close();
    EXPECT_TRUE(reader.objects().empty());
    EXPECT_EQ(reader.fileHeader().version, 0u);
    // The caller's stream stays usable after close.
    stream.clear();
    stream.seekg(0);
    EXPECT_EQ(stream.get(), 0x9F);
}
