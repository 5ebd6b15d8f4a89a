// The scanner: tokens, their values and the source position, as one table of
// texts and the tokens they give.

#include "LanguageFixture.h"

#include "compiler/NodeAssembler.h"
#include "compiler/Scanner.h"
#include "types/StringType.h"

#include "Grammar.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// A token as text: its kind's name and, where it has one, its value.
std::string describe(int kind, const TokenValue& v)
{
    // 64 bytes are enough for every format below: the longest integer has 20 characters with its
    // sign, and %g keeps to six significant digits.
    char number[64];
    switch (kind)
    {
    case QZ_IDENTIFIER: return "id " + v.name.str();
    case QZ_INTCONST: std::snprintf(number, sizeof number, "int %lld", (long long)v.integer); return number;
    case QZ_CHARCONST: std::snprintf(number, sizeof number, "char %lld", (long long)v.integer); return number;
    case QZ_FLOATCONST: std::snprintf(number, sizeof number, "float %g", double(v.real)); return number;
    case QZ_BOOLCONST: return v.boolean ? "bool true" : "bool false";
    case QZ_STRINGCONST:
    {
        std::string text = "string";
        const auto* s = static_cast<const StringType::String*>(v.string);
        // The bytes are read as unsigned char so that one above 7F prints as two digits. A signed
        // char holding C3 would be widened to a negative int and print as FFFFFFC3.
        for (unsigned char c : std::string(s->text))
        {
            std::snprintf(number, sizeof number, " %02X", c);
            text += number;
        }
        return text;
    }
    case QZ_OP_INC: return std::string("inc ") + v.text;
    case QZ_OP_ASSIGN: return std::string("assign ") + v.text;
    case QZ_OP_SYMASSIGN: return std::string("symassign ") + v.text;
    case QZ_EQ: return std::string("eq ") + v.text;
    case QZ_NEQ: return std::string("neq ") + v.text;
    case QZ_TYPE: return "type " + v.type->name().str();
    case QZ_QUADRUPLEDOT: return "....";
    case QZ_ELLIPSIS: return "...";
    case QZ_DOUBLEDOT: return "..";
    case QZ_ARROW: return "->";
    case QZ_LESSEQUALS: return "<=";
    case QZ_OPERATOR: return "operator:";
    case QZ_FUNCTION: return "function:";
    case QZ_CLASS: return "class:";
    case QZ_IF: return "if";
    case QZ_NIL: return "nil";
    default: break;
    }
    if (kind == QZYYUNDEF) return "invalid";
    // A kind from 33 to 126 is the character itself, so 59 gives ';' in quotes and 39 gives three
    // quotes in a row. Other kinds without a name here, such as 13 or 195, fall through to their
    // number.
    if (kind > 32 && kind < 127) return std::string("'") + char(kind) + "'";
    return "kind " + std::to_string(kind);
}

// googletest builds a new fixture for each test, so the context is shared by the texts of one test
// but not between tests. Each text gets its own assembler and scanner, so neither position nor
// scanner state carries over from one table row to the next.
class ScannerTest : public ::testing::Test
{
  protected:
    ~ScannerTest() override { delete context; }

    // The tokens of the text up to the end of input, separated by blanks.
    std::string scan(const std::string& text)
    {
        // The streams and the assembler are declared before the scanner that holds pointers to
        // them, so they are destroyed after it.
        std::istringstream in(text);
        std::ostringstream out;
        NodeAssembler assembler(context, nullptr, nullptr);
        Scanner scanner(&in, &out);
        scanner.init("test", &assembler);
        std::string tokens;
        // The bound ends the loop even if the scanner never reports the end of input; a text of
        // more than 100 tokens would be cut off here.
        for (int i = 0; i < 100; ++i)
        {
            TokenValue value;
            const int kind = QZYYlex(&value, &scanner);
            // Kind 0 is the end of input, as in any yacc-style parser, and is not part of the
            // result.
            if (kind == 0) break;
            tokens += (tokens.empty() ? "" : " | ") + describe(kind, value);
        }
        return tokens;
    }
    // Line and column after the whole text.
    std::pair<int, int> positionAfter(const std::string& text)
    {
        std::istringstream in(text);
        std::ostringstream out;
        NodeAssembler assembler(context, nullptr, nullptr);
        Scanner scanner(&in, &out);
        scanner.init("test", &assembler);
        TokenValue value;
        // The tokens are thrown away: the scanner moves the assembler's position as it reads, so
        // the position after the loop also covers trailing blanks and comments.
        while (QZYYlex(&value, &scanner) != 0) {}
        return {assembler.line(), assembler.column()};
    }

    // The comma operator runs ensureMachine before the context is created, for each fixture
    // object.
    QzLangContext* context = (ensureMachine(), new QzLangContext("test", "test"));
};

TEST_F(ScannerTest, TextsGiveTheirTokens)
{
    // Some values worked out: 010 is octal, so 8; 0X1F is 0 and a name, since only a small x opens
    // a hexadecimal number. 18446744073709551615 is 2^64 - 1, whose bits read as a signed number
    // are -1, and one more no longer fits. In a string \101 is octal 65, byte 41, while \377 is
    // code point 255 and comes out as UTF-8 C3 BF; \x is no escape and stays as written. The text
    // with a zero byte needs its explicit length, or it would end there.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"iffy true_value class", "id iffy | id true_value | id class"},
        {"class: \\: function: if", "class: | function: | function: | if"},
        {"a->b", "id a | -> | id b"},
        {"a-->b", "id a | inc -- | '>' | id b"},
        {".....", ".... | '.'"},
        {"... ..", "... | .."},
        {"x += 1; y <<= 2; z := 3", "id x | assign += | int 1 | ';' | id y | assign <<= | int 2 | ';' | id z | symassign := | int 3"},
        {"a eq b neq c", "id a | eq eq | id b | neq neq | id c"},
        {"1. .5 1e3 1.e3 1", "float 1 | float 0.5 | float 1000 | float 1000 | int 1"},
        {"010 0x1F 0X1F", "int 8 | int 31 | int 0 | id X1F"},
        {"0x", "int 0 | id x"},
        {"12abc", "int 12 | id abc"},
        {"true false", "bool true | bool false"},
        {"int nil", "type int | nil"},
        // A digit the base lacks, or a value beyond 64 bits, is no number.
        {"08", "invalid"},
        {"019", "invalid"},
        {"18446744073709551615", "int -1"},
        {"18446744073709551616", "invalid"},
        {"0x10000000000000000", "invalid"},
        {"'a' '\\n' '\\'' '\\' '\\u0041'", "char 97 | char 10 | char 39 | char 92 | char 65"},
        {"'\xC3\xA9' 'ab'", "char 233 | char -1"},
        // Surrogates and values beyond Unicode are no characters.
        {"'\\uD800' '\\u110000' '\\u10FFFF'", "char -1 | char -1 | char 1114111"},
        {"'a", "''' | id a"},
        // Type variables side by side are not one quoted text.
        {"('a; 'b x)", "'(' | ''' | id a | ';' | ''' | id b | id x | ')'"},
        {"\"a\\tb\"", "string 61 09 62"},
        {"\"\"\"a\\tb\"\"\"", "string 61 5C 74 62"},
        {"\"\\x41\" \"\\101\" \"\\377\"", "string 5C 78 34 31 | string 41 | string C3 BF"},
        {"\"\\u00e9\"", "string C3 A9"},
        {"\"\"\"a\"b\"\"c\"\"\"", "string 61 22 62 22 22 63"},
        {"\"it's\"", "string 69 74 27 73"},
        // Unterminated strings and comments are invalid; what came before stands.
        {"a \"open", "id a | invalid"},
        {"a \"\"\"open\"\"", "id a | invalid"},
        {"a /* open", "id a | invalid"},
        {"a /* x\n */ b", "id a | id b"},
        {"a // to the end", "id a"},
        {"a // c\nb", "id a | id b"},
        {"operator: <= (", "operator: | id <= | '('"},
        {"operator: +(", "operator: | id +("},
        {"\xEF\xBB\xBF" "a \xEF\xBB\xBF b", "id a | id b"},
        {"a \xC3 b", "id a | kind 195 | id b"},
        {std::string("a \0 b", 5), "id a | invalid | id b"},
        {"a\rb", "id a | kind 13 | id b"},
    };
    for (const auto& [text, tokens] : cases) EXPECT_EQ(scan(text), tokens) << text;
}

TEST_F(ScannerTest, ColumnsCountBytesAfterTheLastToken)
{
    // On the first line the column starts at 1, so one byte gives 2; after a line break it starts
    // at 0, so "y\" z" ends at 4. Line breaks inside strings and comments count too, and a leading
    // byte order mark adds nothing.
    const std::vector<std::pair<std::string, std::pair<int, int>>> cases = {
        {"a", {1, 2}},
        {"\na", {2, 1}},
        {"\r\nab", {2, 2}},
        {"\xEF\xBB\xBF" "a", {1, 2}},
        {"\"x\ny\" z", {2, 4}},
        {"/* a\n b */", {2, 5}},
        {"abc  ", {1, 6}},
    };
    for (const auto& [text, position] : cases) EXPECT_EQ(positionAfter(text), position) << text;
}

TEST_F(ScannerTest, AnInvalidCodePointInAStringIsACompileError)
{
    std::ostringstream errors;
    context->setError(errors);
    EXPECT_EQ(scan("\"a\\uD800x\""), "string 61 78");
    EXPECT_EQ(errors.str(), "test, line 1, char 9: invalid code point \\uD800 in string constant\n");
    // The context outlives this test body, so it must not keep pointing at the local stream.
    context->setError(std::cerr);
}

TEST_F(ScannerTest, AnInvalidUtf8CharacterConstantIsAnnouncedAndInvalid)
{
    // C3 opens a two-byte UTF-8 sequence, but the closing quote follows it. The value is -1, as
    // for 'ab', and the message is read from the process's stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(scan("'\xC3'"), "char -1");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Not enough space\n");
}

} // namespace

} // namespace QzTest
