// The stateless helpers of the file format.

#include "FileBytes.h"

#include <Imath/half.h>
#include <Qel/Format.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

using namespace Qel;

TEST(Format, ElementSizeCountsZeroAndOneExtentsAsOne)
{
    const struct { Dimensions dims; std::uint64_t expected; } cases[] = {
        {{0, 0, 0, 0}, 1}, {{1, 1, 1, 1}, 1}, {{1, 0, 0, 0}, 1}, {{3, 0, 0, 0}, 3},
        {{4, 4, 0, 0}, 16}, {{2, 0, 3, 0}, 6}, {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0}, UINT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elementSize(c.dims), c.expected) << c.dims.xsize << "," << c.dims.ysize << "," << c.dims.zsize;
    EXPECT_EQ(elementSize(TypeSpec{Float, 2, {4, 4, 0, 0}}), 16u);
    EXPECT_EQ(bufferSizeInBytes(Double, {3, 0, 0, 0}), 24u);
}

TEST(Format, TypeTableGivesSizesAndKeywords)
{
    const char* const names[] = {"int", "float", "double", "half", "string", "bool", "short", "byte"};
    const size_t sizes[] = {4, 4, 8, 2, 4, 1, 2, 1};
    for (std::uint32_t code = 0; code < 8; ++code)
    {
        EXPECT_EQ(Csizes[code].type, DataType(code));
        EXPECT_EQ(dataSizeInBytes(code), sizes[code]);
        EXPECT_STREQ(typeName(code), names[code]);
    }
    EXPECT_EQ(dataSizeInBytes(0x80000002), 8u);
    EXPECT_EQ(dataSizeInBytes(8), 0u);
    EXPECT_STREQ(typeName(9), "");
    EXPECT_FALSE(isKnownType(NotNumeric));
    EXPECT_TRUE(isNumber(Boolean));
    EXPECT_FALSE(isNumber(String));
    EXPECT_FALSE(isNumber(NotNumeric));
}

TEST(Format, AsNumberReadsEachTypeAsItsKind)
{
    const std::int32_t i = -7;
    const std::int16_t s = -2;
    const std::uint8_t b = 200;
    const float f = 1.5f;
    const Imath::half h(0.25f);
    const double d = 1e300;
    const std::uint32_t index = 3;
    const struct { const void* value; DataType type; double number; DataType kind; } cases[] = {
        {&i, Int, -7, Int}, {&s, Short, -2, Int}, {&b, Byte, 200, Int}, {&f, Float, 1.5, Float},
        {&h, Half, 0.25, Float}, {&d, Double, 1e300, Double}, {&index, String, 0, NotNumeric},
        {&b, Boolean, 0, NotNumeric},
    };
    for (const auto& c : cases)
    {
        const auto result = asNumber(c.value, c.type);
        EXPECT_EQ(result.second, c.kind) << typeName(c.type);
        EXPECT_EQ(result.first, c.number) << typeName(c.type);
    }
}

TEST(Format, IsQELFileNeedsTwentyBytesAndAKnownMagic)
{
    ZolTest::TempDir dir;
    FileBytes binary;
    binary.words({671, 0, 0, 4, 0});
    FileBytes swapped;
    swapped.bigEndian = true;
    swapped.words({671, 0, 0, 4, 0});
    FileBytes shortFile;
    shortFile.words({671, 0, 0, 4});
    const struct { const char* name; std::string bytes; bool expected; } cases[] = {
        {"binary", binary.bytes, true},
        {"swapped", swapped.bytes, true},
        {"text", "QELa (4)\nplane { a { int b = 1 } }\n", true},
        {"short", shortFile.bytes, false},
        {"other", "GIF89a and some more bytes to make twenty", false},
    };
    for (const auto& c : cases)
    {
        const std::string path = dir.file(c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(isQELFile(path.c_str()), c.expected) << c.name;
    }
    ASSERT_EQ(ZolTest::run("gzip -k " + dir.file("binary")), 0);
    EXPECT_TRUE(isQELFile(dir.file("binary.gz").c_str()));
    EXPECT_FALSE(isQELFile(dir.file("missing").c_str()));
}
