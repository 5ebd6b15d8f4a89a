// The text form: tokens, grammar, value conversions, checks and messages.

#include "RecordingReader.h"

#include <Imath/half.h>
#include <ZolTest/CapturedOutput.h>
#include <gtest/gtest.h>

#include <sstream>

using Qel::Reader;

namespace {

std::string bytesOf(const RecordingReader& reader, const std::string& fullName)
{
    const auto found = reader.values.find(fullName);
    return found == reader.values.end() ? "<none>" : std::string(found->second.begin(), found->second.end());
}

template <typename T> std::string bytes(std::initializer_list<T> values)
{
    std::string result;
    for (T v : values)
        result.append(reinterpret_cast<const char*>(&v), sizeof v);
    return result;
}

// Parses a whole file, or one whose only component c holds `text`.
bool parse(RecordingReader& reader, const std::string& text)
{
    std::istringstream in(text.compare(0, 4, "QELa") == 0 ? text : "QELa\no { c {\n" + text + "\n} }\n");
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const bool ok = reader.open(in, "t.qel");
    errors.text();
    return ok;
}

} // namespace

TEST(TextForm, ValuesConvertToThePropertyType)
{
    const struct { const char* text; std::string value; const char* warning; } cases[] = {
        {"float[3] p = [ 1 2 3 4 5 6 ]", bytes<float>({1, 2, 3, 4, 5, 6}), ""},
        {"float[3] p = [ [ 1 2 3 ] [ 4 5 6 ] ]", bytes<float>({1, 2, 3, 4, 5, 6}), ""},
        {"float[3][4] p = [ [ 1 2 3 ] ... ]", bytes<float>({1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}), ""},
        {"int n = 2.5", bytes<std::int32_t>({2}), "floating point value truncated to match integer property type (2.500000 => 2)"},
        {"byte b = 300", bytes<std::uint8_t>({44}), "integer cannot be represented as byte (300 => 44)"},
        {"short s = 70000", bytes<std::int16_t>({4464}), "integer cannot be represented as short (70000 => 4464)"},
        {"half h = 2049", bytes<std::uint16_t>({Imath::half(2048.0f).bits()}), "integer cannot be represented as half (2049 => 2048.000000)"},
        {"int n = [ 010 0x1F -5 'A' '\\n' ]", bytes<std::int32_t>({8, 31, -5, 65, 10}), ""},
        {"double d = [ nan 1e5 1.e5 .5 -2.5E-1 ]", bytes<double>({0, 1e5, 1e5, 0.5, -0.25}), ""},
        {"bool f = [ 1 0 ]", bytes<std::uint8_t>({1, 0}), ""},
        {"int[2,0,3] p = [ [ 1 2 3 4 5 6 ] ]", bytes<std::int32_t>({1, 2, 3, 4, 5, 6}), ""},
        {"int p as \"kind\" = [ ]", "", ""},
        {"int n = {%%debug%%} 5 {%%debug%%}", bytes<std::int32_t>({5}), ""},
    };
    for (const auto& c : cases)
    {
        RecordingReader reader;
        EXPECT_TRUE(parse(reader, c.text)) << c.text << ": " << reader.why();
        ASSERT_FALSE(reader.properties().empty()) << c.text;
        EXPECT_EQ(bytesOf(reader, reader.properties().back().fullName), c.value)
            << c.text;
        EXPECT_EQ(reader.warnings.empty() ? "" : reader.warnings[0], std::string(c.warning)) << c.text;
    }
}

TEST(TextForm, StringConstantsKeepTheirBytes)
{
    RecordingReader reader;
    std::istringstream in("QELa o { c { string s = [ \"a\\u00e9b\" \"\\101\" \"two\nlines\" bare_1 ] } }");
    ASSERT_TRUE(reader.open(in, "t")) << reader.why();
    const std::vector<std::uint32_t> indices = reader.as<std::uint32_t>("c.s");
    ASSERT_EQ(indices.size(), 4u);
    EXPECT_EQ(reader.stringTable()[indices[0]], "a\xe9" "b");
    EXPECT_EQ(reader.stringTable()[indices[1]], "A");
    EXPECT_EQ(reader.stringTable()[indices[2]], "two\nlines");
    EXPECT_EQ(reader.stringTable()[indices[3]], "bare_1");
    EXPECT_EQ(reader.objects()[0].protocolVersion, 1u);
    EXPECT_EQ(reader.stringTable()[reader.objects()[0].protocolName], "object");
}

TEST(TextForm, ErrorsFailTheOpenWithTheirMessage)
{
    const struct { const char* text; const char* error; } cases[] = {
        {"float[3] p = [ [ 1 2 ] ]", "expected 3 scalar elements, found 2"},
        {"float[3][1] p = [ [ 1 2 3 ] [ 4 5 6 ] ... ]", "property size mismatch, found 2, expect 1"},
        {"float[3] p = [ [ 1 2 3 ] ... ]", "use of ... requires fixed property size but none was provided"},
        {"float[3] p = [ 1 2 3 4 ]", "expected a multiple of 3 scalar elements, found 4"},
        {"int[2] p = 5", "expected data width (xsize) of 2, found 1"},
        {"bool f = 1.5", "unsupported type 'bool'; got a floating point number (1.500000) instead"},
        {"string s = 5", "string expected; got an integer (5) instead"},
        {"string s = 5.5", "string expected; got a floating point number (5.500000) instead"},
        {"int n = abc", "expected a numeric value, found string \"abc\""},
        {"int n = 1e", "expected a numeric value, found string \"1e\""},
        {"int[2][3] n = [ 1 2 ]", "property size mismatch, found 1, expect 3"},
        {"d { int a = 1 } int b = 2", "property declarations must proceed component declarations in same scope"},
        {"float[3][4000000000] p = [ [ 1 2 3 ] ... ]", "property too large to fill with ..."},
        {"QELa o { c { int n = 1 } } # comment without a line break", "syntax error"},
        {"int n = \"open string", "syntax error"},
        {"int n = 1 }\x01", "syntax error"},
    };
    for (const auto& c : cases)
    {
        RecordingReader reader;
        EXPECT_FALSE(parse(reader, c.text)) << c.text;
        EXPECT_EQ(reader.why(), "failed to parse text QEL") << c.text;
        ASSERT_FALSE(reader.errors.empty()) << c.text;
        EXPECT_EQ(reader.errors[0], c.error) << c.text;
    }
}

TEST(TextForm, MessagesNameTheLineAndCharacter)
{
    std::istringstream in("QELa\no { c {\n  int n = x\n} }");
    Reader reader;
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_FALSE(reader.open(in, "where.qel"));
    EXPECT_EQ(errors.text(),
              "ERROR: parsing QEL file \"where.qel\" at line 3, char 11 : expected a numeric value, found string "
              "\"x\"\n");
}

TEST(TextForm, AFailingStreamEndsTheParseNotTheProcess)
{
    // A stream buffer that fails after its first bytes, as a broken device would.
    struct BrokenBuffer : std::streambuf
    {
        std::string head = "QELa o { c { int n = 1";
        bool given = false;
        int_type underflow() override
        {
            if (given) throw std::runtime_error("device failed");
            given = true;
            setg(head.data(), head.data(), head.data() + head.size());
            return traits_type::to_int_type(head[0]);
        }
    } broken;
    std::istream in(&broken);
    RecordingReader reader(Reader::TEXTONLY);
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_FALSE(reader.open(in, "broken"));
    errors.text();
    EXPECT_EQ(reader.why(), "failed to parse text QEL");
    ASSERT_EQ(reader.errors.size(), 1u);
    EXPECT_EQ(reader.errors[0], "input in flex scanner failed");
}

TEST(TextForm, DeepNestingExhaustsTheParserStackCleanly)
{
    std::string text = "QELa o { ";
    for (int i = 0; i < 6000; ++i)
        text += "c { ";
    // A long comment lets the full names of the nested components fit.
    text += "# " + std::string(4 << 20, 'x') + "\n";
    RecordingReader reader;
    std::istringstream in(text);
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_FALSE(reader.open(in, "deep"));
    errors.text();
    ASSERT_FALSE(reader.errors.empty());
    EXPECT_EQ(reader.errors.back(), "memory exhausted");
}

TEST(TextForm, TextInMemoryParsesWithTextOnly)
{
    const std::string text = "QELa (3) o : kind (2) { c as \"i\" { d { int n = 7 } } }";
    RecordingReader reader(Reader::TEXTONLY);
    ASSERT_TRUE(reader.open(text.data(), text.size(), "memory")) << reader.why();
    EXPECT_EQ(reader.as<std::int32_t>("c.d.n"), (std::vector<std::int32_t>{7}));
    EXPECT_EQ(reader.seenHeader.version, 3u);
    EXPECT_EQ(reader.log.at(0), "object o kind 2");
    EXPECT_EQ(reader.log.at(1), "component c 'i' level 0");
    EXPECT_EQ(reader.log.at(2), "component c.d '' level 1");

    RecordingReader binaryOnly;
    EXPECT_FALSE(binaryOnly.open(text.data(), text.size(), "memory"));
    EXPECT_TRUE(binaryOnly.why().empty());
}
