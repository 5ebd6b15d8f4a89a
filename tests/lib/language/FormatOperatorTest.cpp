// The string operator "%": printf-style directives checked against python3's
// "%" on the same values, and the operator's own rules for the language's
// types, on both thread kinds.

#include "PythonLines.h"
#include "ThreadRunTest.h"

#include "core/TupleType.h"
#include "types/DynamicArray.h"
#include "types/DynamicArrayType.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace QzTest {

namespace {

using String = StringType::String;

// Format strings and operands become "%" call nodes, evaluated to a text or to an error message.
// For the plain directives the expected texts come from a python program that grows by one print
// line with each case, so cases and program must be extended together and in the same order. The
// rules particular to the language, tuples, unfinished directives and the width limit are checked
// against texts written out here. Strings and tuples have to go through overloads declared for
// type patterns, which are looked up by name.
class FormatOperatorTest : public ThreadRunTest
{
  protected:
    // A null text gives a node of string type holding a nil string.
    Node* str(const char* text) { return builder.object(s, text ? s->allocate(text) : nullptr); }
    // format % operand, with the overload of the operand's type.
    Node* formatted(const char* format, const Type* type, Node* operand)
    {
        return builder.callOf("%", {s, type}, {str(format), operand});
    }
    // The same through the overload for the type pattern of that name.
    Node* formatted(const char* format, const char* pattern, Node* operand)
    {
        // An overload is chosen by its declared parameter type, so the pattern stands in for the
        // operand's own type.
        const Type* type = static_cast<const Type*>(context->globalModule()->findSymbol(context->lookupName(pattern)));
        return formatted(format, type, operand);
    }
    Node* tuple(std::vector<const Type*> types, std::vector<Value> values)
    {
        TupleType* type = context->tupleType(types);
        auto* object = static_cast<Object*>(type->newObject());
        // The two lists run in parallel and need the same length. Just the bytes of the field's
        // representation are copied, so a small field does not overwrite its neighbour.
        for (size_t k = 0; k < types.size(); ++k)
            std::memcpy(type->fieldPointer(object, k), values[k]._bytes, types[k]->machineRep()->size);
        return builder.object(type, object);
    }

    const StringType* s = context->stringType;
    const Type* i = context->intType;
    const Type* d = context->doubleType;
};

TEST_F(FormatOperatorTest, DirectivesFormatAsPythonDoes)
{
    // The closing bar in some directives makes padding on the right visible.
    const char* intDirectives[] = {"%d", "%5d", "%-5d|", "%05d", "%+d", "% d", "%o", "%x", "%X", "%8.3d",
                                   "%-+6d|", "%300d", "[%d%%]", "%u"};
    const char* floatDirectives[] = {"%f", "%5.2f", "%e", "%.3E", "%g", "%G", "%-10.1f|", "%+.0f", "%010.4f", "% g"};
    const char* stringDirectives[] = {"%s", "%5s", "%-5s|", "%.2s", "%8.3s|"};
    const int ints[] = {0, 255, -42, 2147483647};
    const double doubles[] = {3.14159, -0.5, 1e10, 123456.789};
    const char* texts[] = {"ab", "", "hello world"};
    struct Case
    {
        std::string format;
        Node* node;
    };
    // In collected memory, which keeps the trees alive.
    std::vector<Case, GCAllocator<Case>> cases;
    std::string program;
    for (const char* f : intDirectives)
        for (int v : ints)
        {
            // C prints a negative number's bits for the unsigned conversions.
            if (v < 0 && std::strchr("oxXu", std::string(f).back())) continue;
            cases.push_back({f, formatted(f, i, builder.constant(v))});
            program += "print('" + std::string(f) + "' % " + std::to_string(v) + ")\n";
        }
    for (const char* f : floatDirectives)
        for (double v : doubles)
        {
            char literal[64];
            // 17 significant digits bring back the same double, so python formats exactly the
            // value the node holds.
            std::snprintf(literal, sizeof literal, "%.17g", v);
            cases.push_back({f, formatted(f, d, builder.constantOf(d, v))});
            program += "print('" + std::string(f) + "' % " + literal + ")\n";
        }
    for (const char* f : stringDirectives)
        for (const char* v : texts)
        {
            cases.push_back({f, formatted(f, "?object_not_tuple", str(v))});
            // The texts contain no quotes or backslashes and can stand between quotes as they are.
            program += "print('" + std::string(f) + "' % '" + v + "')\n";
        }
    const std::vector<std::string> expected = pythonLines(program);
    // The loop below indexes both lists with k, so a differing count has to stop the test. An
    // empty result still needs its own line.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(text(cases[k].node), expected[k]) << cases[k].format;
}

TEST_F(FormatOperatorTest, TheOperatorsOwnRulesForTheLanguagesTypes)
{
    const Type* b = context->byteType;
    const Type* c = context->charType;
    const Type* l = context->int64Type;
    const Type* h = context->shortType;
    // A byte prints as an unsigned decimal number even under x: -1 has all eight bits set and
    // gives 255, where the 64-bit 255 gives ff.
    EXPECT_EQ(text(formatted("%x", b, builder.constantOf(b, int8_t(-1)))), "255");
    EXPECT_EQ(text(formatted("%x", l, builder.constantOf(l, int64_t(255)))), "ff");
    // 2^40 does not fit in 32 bits, so the full width must be read.
    EXPECT_EQ(text(formatted("%d", l, builder.constantOf(l, int64_t(1) << 40))), "1099511627776");
    EXPECT_EQ(text(formatted("%d", h, builder.constantOf(h, int16_t(-1)))), "-1");
    // The l ends the directive as an unknown conversion that prints nothing, and the d after it is
    // plain text.
    EXPECT_EQ(text(formatted("%ld", i, builder.constant(5))), "d");
    EXPECT_EQ(text(formatted("%D", i, builder.constant(-7))), "-7");
    // Output ends at the first directive that finds no argument left, so " c" is not written.
    EXPECT_EQ(text(formatted("a %d b %d c", i, builder.constant(1))), "a 1 b ");
    EXPECT_EQ(text(formatted("x", i, builder.constant(5))), "x");
    // The unknown %n uses up the argument without printing, so %d finds none and ends the text.
    EXPECT_EQ(text(formatted("%n|%d", i, builder.constant(5))), "|");
    EXPECT_EQ(text(formatted("%c", c, builder.constantOf(c, int32_t(0xe9)))), "\xc3\xa9");
    // The width is not applied to %c.
    EXPECT_EQ(text(formatted("%5c", c, builder.constantOf(c, int32_t(0xe9)))), "\xc3\xa9");
    // For strings the width counts bytes: the letter takes two of the three, which leaves one
    // space.
    EXPECT_EQ(text(formatted("%3s", "?object_not_tuple", str("\xc3\xa9"))), " \xc3\xa9");
    // A nil string alone has no type left; inside a tuple it is a nil string.
    EXPECT_EQ(text(formatted("%s", "?object_not_tuple", str(nullptr))), "<#opaque 0x0>");
    EXPECT_EQ(text(formatted("%s|%s", "?tuple",
                             tuple({s, s}, {Value::holding(static_cast<void*>(nullptr)), Value::holding(s->allocate("é"))}))),
              "nil|\xc3\xa9");
    EXPECT_EQ(text(formatted("%s", i, builder.constant(3))), "3");
    EXPECT_EQ(text(formatted("%s", context->boolType, builder.boolean(true))), "true");
    EXPECT_EQ(text(formatted("<%s>", "?object_not_tuple", str("q"))), "<q>");
    EXPECT_EQ(error(formatted("%d", context->boolType, builder.boolean(true))),
              "incompatible argument type for function: argument 1 of format operator (%) has type bool which is "
              "incompatible with format %d");
    EXPECT_EQ(error(formatted("%f", i, builder.constant(1))),
              "incompatible argument type for function: argument 1 of format operator (%) has type int which is "
              "incompatible with format %f");
    // Here the format itself is nil.
    EXPECT_EQ(error(builder.callOf("%", {s, i}, {str(nullptr), builder.constant(1)})), "nil argument to function");
    auto* chars = static_cast<DynamicArray*>(context->charArrayType->newObject());
    // Char elements are 32-bit code points, so the array must have its two places before eight
    // bytes are copied in.
    chars->resize(2);
    const int32_t points[] = {'o', 0xe9};
    std::memcpy(chars->data(), points, sizeof points);
    EXPECT_EQ(text(formatted("[%s]", context->charArrayType, builder.object(context->charArrayType, chars))),
              "[o\xc3\xa9]");
}

TEST_F(FormatOperatorTest, TuplesGiveOneArgumentPerField)
{
    const Type* yes = context->boolType;
    auto pair = [&](int a, int b) { return tuple({i, i}, {Value::holding(a), Value::holding(b)}); };
    // Fields left over are ignored.
    EXPECT_EQ(text(formatted("%d", "?tuple", pair(1, 2))), "1");
    // The unknown %q uses up the first field, so %d gets the second.
    EXPECT_EQ(text(formatted("%q %d", "?tuple", pair(1, 2))), " 2");
    EXPECT_EQ(text(formatted("%5.2f|%-4s|%x", "?tuple",
                             tuple({d, s, i}, {Value::holding(3.14159), Value::holding(s->allocate("ab")),
                                               Value::holding(255)}))),
              " 3.14|ab  |ff");
    // Arguments are numbered from 1 in the message, and the first field passes before the second
    // fails.
    EXPECT_EQ(error(formatted("%d %d", "?tuple", tuple({i, yes}, {Value::holding(1), Value::holding(true)}))),
              "incompatible argument type for function: argument 2 of format operator (%) has type bool which is "
              "incompatible with format %d");
    // The node keeps its tuple type while the object is null.
    EXPECT_EQ(error(formatted("%d", "?tuple", builder.object(context->tupleType({i, i}), nullptr))),
              "nil argument to function: nil tuple argument to format operator (%)");
}

TEST_F(FormatOperatorTest, IncompleteDirectivesAndHugeWidthsEnd)
{
    // A directive cut off by the end of the format is printed as it stands, though the 7 is there
    // to be formatted; a complete one before it still works.
    const struct
    {
        const char* format;
        const char* text;
    } literal[] = {{"abc %", "abc %"}, {"%5", "%5"}, {"a%-", "a%-"}, {"%d %", "7 %"}, {"%d%5", "7%5"}, {"%!x", "%!x"}};
    for (const auto& k : literal)
        EXPECT_EQ(text(formatted(k.format, i, builder.constant(7))), k.text) << k.format;
    EXPECT_EQ(error(formatted("%2000000000d", i, builder.constant(1))),
              "format width or precision above 100000 in %2000000000d");
    EXPECT_EQ(error(formatted("%.999999999f", d, builder.constantOf(d, 1.0))),
              "format width or precision above 100000 in %.999999999f");
    // The limit itself is allowed and gives 99999 spaces and the digit.
    EXPECT_EQ(text(formatted("%100000d", i, builder.constant(1))).size(), 100000u);
}

} // namespace

} // namespace QzTest
