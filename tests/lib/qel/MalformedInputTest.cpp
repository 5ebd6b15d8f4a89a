// Hostile and damaged files fail cleanly and fast: counts are checked against
// what the source can hold before anything is allocated or looped over.

#include "FileBytes.h"
#include "RecordingReader.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PipeStream.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <sstream>

using Qel::Reader;

namespace {

FileBytes example()
{
    FileBytes f;
    f.words({671, 5, 1, 4, 0}).strings({"", "geometry", "image", "plane", "size"});
    f.words({3, 2, 1, 1, 0}).words({1, 1, 0, 0, 0}).words({4, 1, 0, 2, 0, 0, 0, 0});
    f.value<std::int32_t>(640).value<std::int32_t>(480);
    return f;
}

struct Outcome
{
    bool ok;
    std::string why;
    double seconds;
};

Outcome openQuietly(Reader& reader, const std::function<bool()>& open)
{
    const auto start = std::chrono::steady_clock::now();
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const bool ok = open();
    errors.text();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {ok, reader.why(), elapsed.count()};
}

// Bytes that do not compress, none of them NUL.
std::string randomBytes(size_t size)
{
    std::mt19937 random(57);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(1 + random() % 255);
    return bytes;
}

// Object "o", component "c", property "v" of `count` values of `type`, then
// `data`; the string table carries `padding` bytes that do not compress.
FileBytes oneProperty(Qel::DataType type, std::uint32_t count, const std::string& data, size_t padding)
{
    const std::string pad = randomBytes(padding);
    FileBytes f;
    f.words({671, 6, 1, 4, 0}).strings({"", "c", "o", "p", "v", pad.c_str()});
    f.words({2, 3, 1, 1, 0}).words({1, 1, 0, 0, 0}).words({4, count, std::uint32_t(type), 1, 0, 0, 0, 0});
    f.bytes += data;
    return f;
}

} // namespace

TEST(MalformedInput, EveryTruncationFailsFromEverySource)
{
    ZolTest::TempDir dir;
    const std::string whole = example().bytes;
    ASSERT_EQ(whole.size(), 127u);
    const std::string path = dir.file("cut.qel");
    for (size_t length = 0; length < whole.size(); ++length)
    {
        SCOPED_TRACE(length);
        const std::string cut = whole.substr(0, length);
        RecordingReader reader;
        EXPECT_FALSE(openQuietly(reader, [&] { return reader.open(cut.data(), cut.size(), "cut"); }).ok);
        std::istringstream stream(cut);
        EXPECT_FALSE(openQuietly(reader, [&] { return reader.open(stream, "cut"); }).ok);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << cut;
        EXPECT_FALSE(openQuietly(reader, [&] { return reader.open(path.c_str()); }).ok);
        EXPECT_FALSE(reader.why().empty());
        ASSERT_EQ(ZolTest::run("gzip -kf " + path), 0);
        EXPECT_FALSE(openQuietly(reader, [&] { return reader.open((path + ".gz").c_str()); }).ok);
        EXPECT_FALSE(reader.why().empty());
    }
    RecordingReader reader;
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_FALSE(reader.open(whole.data(), whole.size() - 3, "short"));
    errors.text();
    EXPECT_EQ(reader.why(), "in memory read fail - too many bytes requested");
    // The compressed copy of the same cut fails in zlib's read.
    ZolTest::CapturedOutput errors2(ZolTest::CapturedOutput::StandardError);
    EXPECT_FALSE(reader.open((path + ".gz").c_str()));
    EXPECT_EQ(errors2.text(), "ERROR: Qel::Reader: Failed to read qel file: unexpected end of file\n");
    EXPECT_EQ(reader.why(), "gzread fail");
}

TEST(MalformedInput, HostileCountsFailFastWithAReason)
{
    const auto withWords = [](std::initializer_list<std::pair<size_t, std::uint32_t>> patches) {
        FileBytes f = example();
        for (const auto& patch : patches)
            std::memcpy(&f.bytes[patch.first], &patch.second, 4);
        return f.bytes;
    };
    const auto withWord = [&](size_t offset, std::uint32_t value) { return withWords({{offset, value}}); };
    FileBytes deep;
    deep.words({671, 3, 1, 4, 0}).strings({"", "o"});
    deep.bytes += std::string(60000, 'n') + '\0';
    deep.words({1, 1, 1, 3000, 0});
    for (std::uint32_t level = 0; level < 3000; ++level)
        deep.words({2, 0, 0, 0, level});
    FileBytes unterminated;
    unterminated.words({671, 3, 0, 4, 0}).strings({"a", "b"});

    const struct { const char* name; std::string bytes; const char* why; } cases[] = {
        {"2^31 strings", withWord(4, 0x80000000u), "malformed file, too many strings"},
        {"many objects", withWord(8, 0xFFFFFFFFu), "malformed file, too many objects"},
        {"many components", withWord(47 + 12, 0xFFFFFFFFu), "malformed file, too many components"},
        {"many properties", withWord(67 + 4, 0xFFFFFFFFu), "malformed file, too many properties"},
        {"huge size", withWord(87 + 4, 0xFFFFFFFFu), "in memory read fail - too many bytes requested"},
        {"huge dims", withWord(87 + 16, 0xFFFFFFFFu), "in memory read fail - too many bytes requested"},
        {"overflowing dims", withWords({{87 + 16, 0xFFFFFFFFu}, {87 + 20, 0xFFFFFFFFu}, {87 + 24, 0xFFFFFFFFu}}),
         "malformed file, property too large"},
        {"bad type code", withWord(87 + 8, 8), "malformed file, invalid data type"},
        {"bad string index", withWord(87, 99), "malformed file, invalid string index"},
        {"bad interpretation", withWord(87 + 28, 5), "malformed file, invalid string index"},
        {"version 1", withWord(12, 1), "version mismatch"},
        {"unterminated strings", unterminated.bytes, "malformed file, truncated string table"},
        {"quadratic names", deep.bytes, "malformed file, names too long"},
    };
    ZolTest::TempDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingReader fromMemory;
        Outcome outcome =
            openQuietly(fromMemory, [&] { return fromMemory.open(c.bytes.data(), c.bytes.size(), c.name); });
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.why, c.why);
        EXPECT_LT(outcome.seconds, 2.0);
        EXPECT_TRUE(fromMemory.values.empty());

        const std::string path = dir.file("hostile.qel");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        ASSERT_EQ(ZolTest::run("gzip -kf " + path), 0);
        RecordingReader compressed;
        outcome = openQuietly(compressed, [&] { return compressed.open((path + ".gz").c_str()); });
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.why.empty());
        EXPECT_LT(outcome.seconds, 2.0);
    }
}

// A compressed file may claim 1032 times its size, and a pipe any size: what
// they claim beyond the data they really hold is never asked of the caller,
// and names grow only with the data read.
TEST(MalformedInput, CompressedFilesAndPipesAreHeldToTheirData)
{
    FileBytes deep;
    deep.words({671, 4, 1, 4, 0}).strings({"", "o"});
    deep.bytes += std::string(60000, 'n') + '\0' + randomBytes(100000) + '\0';
    deep.words({1, 1, 1, 100, 0});
    for (std::uint32_t level = 0; level < 100; ++level)
        deep.words({2, 0, 0, 0, level});
    const struct
    {
        const char* name;
        std::string bytes;
        const char* memoryWhy;
        const char* compressedWhy;
        const char* pipeWhy;
    } cases[] = {
        {"16 MiB claimed, 256 KiB held", oneProperty(Qel::Byte, 16 << 20, randomBytes(256 << 10), 64 << 10).bytes,
         "in memory read fail - too many bytes requested", "gzread fail", "stream fail"},
        {"names of 300 MB from 220 KB", deep.bytes, "malformed file, names too long", "malformed file, names too long",
         "malformed file, names too long"},
    };
    ZolTest::TempDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("claim.qel");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        ASSERT_EQ(ZolTest::run("gzip -f " + path), 0);
        ZolTest::PipeStream pipe(c.bytes);
        RecordingReader fromMemory, compressed, fromPipe;
        const std::pair<RecordingReader*, Outcome> outcomes[] = {
            {&fromMemory, openQuietly(fromMemory, [&] { return fromMemory.open(c.bytes.data(), c.bytes.size()); })},
            {&compressed, openQuietly(compressed, [&] { return compressed.open((path + ".gz").c_str()); })},
            {&fromPipe, openQuietly(fromPipe, [&] { return fromPipe.open(pipe, "pipe"); })},
        };
        EXPECT_EQ(outcomes[0].second.why, c.memoryWhy);
        EXPECT_EQ(outcomes[1].second.why, c.compressedWhy);
        EXPECT_EQ(outcomes[2].second.why, c.pipeWhy);
        for (const auto& [reader, outcome] : outcomes)
        {
            EXPECT_FALSE(outcome.ok);
            EXPECT_LT(outcome.seconds, 2.0);
            for (const std::string& line : reader->log) EXPECT_NE(line.rfind("data ", 0), 0u) << line;
        }
    }
}

TEST(MalformedInput, BadMagicIsNamed)
{
    ZolTest::TempDir dir;
    FileBytes f;
    f.words({0x12345678, 0, 0, 4, 0});
    f.save(dir.file("bad.qel"));
    RecordingReader reader;
    EXPECT_FALSE(reader.open(dir.file("bad.qel").c_str()));
    EXPECT_EQ(reader.why(), "bad magic number (12345678)");
    EXPECT_FALSE(reader.open(f.bytes.data(), f.bytes.size(), "memory"));
    EXPECT_EQ(reader.why(), "");
}
