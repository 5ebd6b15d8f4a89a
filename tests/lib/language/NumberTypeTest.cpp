// The number and character types: each edge case computed by a call node on
// both thread kinds and by the declaration's compiled twin.

#include "TwinCallTest.h"

#include "core/SymbolicConstant.h"
#include "types/NumberFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// One-letter names for the types keep the parameter lists in the tables below short. They are read
// from `context`, which the base class has set up by the time these members are initialised.
class NumberTypeTest : public TwinCallTest
{
  protected:
    const Type* b = context->byteType;
    const Type* c = context->charType;
    const Type* s = context->shortType;
    const Type* i = context->intType;
    const Type* l = context->int64Type;
    const Type* f = context->floatType;
    const Type* d = context->doubleType;
    const Type* yes = context->boolType;
};

constexpr int32_t intMin = std::numeric_limits<int32_t>::min();
constexpr int32_t intMax = std::numeric_limits<int32_t>::max();
constexpr int64_t longMin = std::numeric_limits<int64_t>::min();
// Bytes are unsigned in the language but travel in an int8_t: 200 is held as -56 and has to be
// read back as 200.
int8_t byteOf(int value) { return int8_t(uint8_t(value)); }

// In each expectCall() the expected result comes before the operands, so the first line reads 7 /
// 0 == 0. Division by zero yields 0 and the remainder by zero yields the dividend.
TEST_F(NumberTypeTest, IntegerArithmeticWrapsAndNeverTraps)
{
    expectCall("/", {i, i}, 0, 7, 0);
    expectCall("%", {i, i}, 7, 7, 0);
    expectCall("/", {i, i}, -3, -7, 2);
    expectCall("%", {i, i}, -1, -7, 2);
    // The true quotient, 2147483648, does not fit an int and wraps back to intMin. Plain C++
    // leaves this case undefined, so the operator has to treat it specially.
    expectCall("/", {i, i}, intMin, intMin, -1);
    expectCall("%", {i, i}, 0, intMin, -1);
    expectCall("+", {i, i}, intMin, intMax, 1);
    expectCall("*", {i, i}, 0, intMin, 2);
    expectCall("-", {i}, intMin, intMin);
    // Int shift counts are taken modulo 32: 32 shifts by 0, 33 by 1, and -1 by 31, which sets just
    // the sign bit.
    expectCall("<<", {i, i}, 1, 1, 32);
    expectCall("<<", {i, i}, 2, 1, 33);
    expectCall("<<", {i, i}, intMin, 1, -1);
    expectCall(">>", {i, i}, -4, -8, 1);
    expectCall("~", {i}, -1, 0);
    expectCall("/", {l, l}, longMin, longMin, int64_t(-1));
    expectCall("%", {l, l}, int64_t(0), longMin, int64_t(-1));
    // For int64 the count is taken modulo 64, so -1 shifts by 63.
    expectCall("<<", {l, l}, longMin, int64_t(1), int64_t(-1));
    expectCall("-", {l, l}, std::numeric_limits<int64_t>::max(), longMin, int64_t(1));
    expectCall("/", {s, s}, int16_t(-32768), int16_t(-32768), int16_t(-1));
    // Short counts are not reduced modulo 16: 1 << 16 is 65536, whose low 16 bits are 0, and -1
    // shifted right by 20 stays -1.
    expectCall("<<", {s, s}, int16_t(0), int16_t(1), int16_t(16));
    expectCall(">>", {s, s}, int16_t(-1), int16_t(-1), int16_t(20));
    expectCall("*", {s, s}, int16_t(1), int16_t(-1), int16_t(-1));
    // Tells unsigned bytes from signed ones: 200 / 2 is 100, whereas the stored -56 would give
    // -28. Likewise 200 + 100 is 300, which wraps to 44.
    expectCall("/", {b, b}, byteOf(100), byteOf(200), byteOf(2));
    expectCall(">>", {b, b}, byteOf(100), byteOf(200), byteOf(1));
    expectCall("+", {b, b}, byteOf(44), byteOf(200), byteOf(100));
    expectCall(">", {b, b}, true, byteOf(255), byteOf(0));
    expectCall("%", {b, b}, byteOf(200), byteOf(200), byteOf(0));
}

TEST_F(NumberTypeTest, ConversionsNarrowAndSaturate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Keeps the low 16 bits: 40000 - 65536 is -25536.
    expectCall("short", {i}, int16_t(-25536), 40000);
    expectCall("short", {f}, int16_t(-31072), 100000.0f);
    // A float goes to short by way of int: 1e10 first saturates to 0x7fffffff, whose low 16 bits
    // are all ones, giving -1. The 100000 above fits an int and is just cut, 100000 - 131072 being
    // -31072.
    expectCall("short", {f}, int16_t(-1), 1e10f);
    expectCall("byte", {i}, byteOf(44), 300);
    expectCall("byte", {c}, byteOf(0x3a), 0x263a);
    expectCall("byte", {i}, byteOf(255), -1);
    expectCall("int", {b}, 200, byteOf(200));
    expectCall("int", {f}, 3, 3.99f);
    expectCall("int", {f}, -3, -3.99f);
    // Float to int drops the fraction, clamps to the nearest limit when out of range, and turns
    // NaN into 0.
    expectCall("int", {f}, intMax, 1e20f);
    expectCall("int", {f}, intMin, -1e20f);
    expectCall("int", {f}, 0, nan);
    expectCall("int", {d}, intMax, 2147483648.0);
    expectCall("int", {d}, intMin, -2147483649.0);
    expectCall("int64", {f}, std::numeric_limits<int64_t>::max(), 1e30f);
    expectCall("int64", {f}, longMin, -std::numeric_limits<float>::infinity());
    expectCall("int", {l}, -1, int64_t(0xffffffffll));
    expectCall("int64", {i}, int64_t(-5), -5);
    expectCall("float", {d}, std::numeric_limits<float>::infinity(), 1e300);
    // This double lies slightly beyond the largest float but still rounds to it, so the result is
    // finite, unlike 1e300 above.
    expectCall("float", {d}, -std::numeric_limits<float>::max(), -3.4028235e38);
    // 16777217 is 2^24 + 1, which a float cannot hold; it rounds to the even neighbour 16777216.
    expectCall("float", {i}, 16777216.0f, 16777217);
    expectCall("double", {f}, 0.5, 0.5f);
    expectCall("char", {i}, 97, 97);
    expectCall("int", {c}, 0x1f600, 0x1f600);
}

// The remainder takes the sign of the dividend: -5.5 % 2 is -1.5, not 0.5. NaN is unequal even to
// itself, and a comparison with it by "<" is false.
TEST_F(NumberTypeTest, FloatingArithmeticFollowsTheStandard)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    expectCall("%", {f, f}, 1.5f, 5.5f, 2.0f);
    expectCall("%", {f, f}, -1.5f, -5.5f, 2.0f);
    expectCall("%", {d, d}, -1.5, -5.5, 2.0);
    expectCall("/", {f, f}, std::numeric_limits<float>::infinity(), 1.0f, 0.0f);
    expectCall("==", {f, f}, false, nan, nan);
    expectCall("!=", {f, f}, true, nan, nan);
    expectCall("<", {d, d}, false, std::nan(""), 1.0);
    expectCall("-", {d}, -0.0, 0.0);
}

// Characters are passed as int32_t code points. The difference of two characters is a number,
// while a character plus or minus an int is a character again.
TEST_F(NumberTypeTest, CharactersAddIntsAndCompareByCodePoint)
{
    expectCall("+", {c, i}, int32_t('b'), int32_t('a'), 1);
    expectCall("-", {c, c}, 2, int32_t('c'), int32_t('a'));
    expectCall("-", {c, i}, int32_t('a'), int32_t('c'), 2);
    expectCall("<", {c, c}, true, int32_t('a'), 0x263a);
    // An int plus a char resolves to the char's "+", which commutes.
    const Function* plus = TreeBuilder::overload(context->globalModule(), "+", {c, i});
    Bindings bindings;
    Context::MatchType kind = Context::ExactMatch;
    // The argument types are given in the reverse of the declared order, so the one candidate can
    // match only with its operands swapped, and the match kind must say so.
    EXPECT_EQ(context->matchFunction({plus}, {i, c}, bindings, kind), plus);
    EXPECT_EQ(kind, Context::CommutativeMatch);
    EXPECT_EQ(TreeBuilder::overload(context->globalModule(), "*", {c, c}), nullptr);
}

TEST_F(NumberTypeTest, StepsAndAssignmentsChangeTheVariable)
{
    // The lambdas build new nodes at each call, so no node is shared between the functions made
    // below.
    auto step = [&](const char* name) { return builder.callOf(name, {i->referenceType()}, {builder.localReference(0)}); };
    auto five = [&] { return builder.setLocal(0, builder.constant(5)); };
    const struct
    {
        const char* name;
        int yields;
        int leaves;
    } cases[] = {{"post++", 5, 6}, {"pre++", 6, 6}, {"post--", 5, 4}, {"pre--", 4, 4}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Local 1 receives what the step yields and is the one read back; the next line reads
        // local 0 to see what the step leaves. For "post++" on 5 these are 5 and 6.
        EXPECT_EQ(value(inFunction({five(), builder.setLocal(1, step(k.name))}, 1)), k.yields);
        EXPECT_EQ(value(inFunction({five(), step(k.name)}, 0)), k.leaves);
    }
    const Type* r = i->referenceType();
    auto compound = [&](const char* name, int operand) {
        return builder.callOf(name, {r, i}, {builder.localReference(0), builder.constant(operand)});
    };
    EXPECT_EQ(value(inFunction({five(), compound("%=", 3)}, 0)), 2);
    // Compound division follows the plain operator, so dividing by zero stores 0.
    EXPECT_EQ(value(inFunction({five(), compound("/=", 0)}, 0)), 0);
    EXPECT_EQ(value(inFunction({five(), compound("*=", 3)}, 0)), 15);
    // The twins work on the storage they are given.
    int32_t cell = intMax;
    // The twin is a raw function pointer, so the cast must state its true signature: it takes the
    // address of the int and returns the new value. Stepping up from intMax wraps to intMin.
    auto increment = reinterpret_cast<int32_t (*)(int32_t*)>(
        TreeBuilder::overload(context->globalModule(), "pre++", {r})->compiledFunction());
    EXPECT_EQ(increment(&cell), intMin);
    EXPECT_EQ(cell, intMin);
}

// Each branch counts its own evaluation, so a total of 1 shows that the other branch did not run,
// which the result alone could not.
TEST_F(NumberTypeTest, TheConditionalRunsOnlyTheChosenBranch)
{
    for (bool condition : {true, false})
    {
        Node* choice = builder.callOf("?:", {yes, i, i},
                                      {builder.boolean(condition), builder.call(count, {builder.constant(1)}),
                                       builder.call(count, {builder.constant(2)})});
        const std::vector<Outcome> outcomes = onBothThreads(choice);
        for (const Outcome& o : outcomes)
        {
            EXPECT_EQ(o.value, condition ? 1 : 2);
            EXPECT_EQ(o.counted, 1);
        }
    }
}

TEST_F(NumberTypeTest, ConstantsAndDefaults)
{
    // Gives null when the name is missing or is not a symbolic constant; the check for a "max" on
    // the character type relies on that.
    auto constant = [&](const Type* type, const char* name) {
        return dynamic_cast<const SymbolicConstant*>(type->findSymbol(context->lookupName(name)));
    };
    EXPECT_EQ(constant(i, "max")->value()._int, intMax);
    EXPECT_EQ(constant(i, "min")->value()._int, intMin);
    EXPECT_EQ(uint8_t(constant(b, "max")->value()._char), 255);
    EXPECT_EQ(constant(s, "min")->value()._short, -32768);
    EXPECT_EQ(constant(l, "min")->value()._int64, longMin);
    EXPECT_EQ(constant(f, "epsilon")->value()._float, std::ldexp(1.0f, -23));
    // The constant's type need not be the type it belongs to: "digits" of float is an int, and
    // "integral" is a bool.
    EXPECT_EQ(constant(f, "digits")->type(), i);
    EXPECT_EQ(constant(f, "digits")->value()._int, 24);
    EXPECT_EQ(constant(d, "digits10")->value()._int, 15);
    EXPECT_EQ(constant(f, "integral")->type(), yes);
    EXPECT_FALSE(constant(f, "integral")->value()._bool);
    // Compared as bits, because NaN equals nothing under ==. The smallest denormal double is the
    // one with just its lowest bit set.
    EXPECT_EQ(bits(constant(f, "signaling_NaN")->value()._float), bits(uint32_t(0x7fa00000)));
    EXPECT_EQ(bits(constant(d, "denorm_min")->value()._double), bits(uint64_t(1)));
    EXPECT_EQ(constant(c, "max"), nullptr);
    expectCall("int", {}, 0);
    expectCall("double", {}, 0.0);
}

TEST_F(NumberTypeTest, ValuesPrintInTheirForms)
{
    auto printed = [](const Type* type, Value v) {
        std::ostringstream out;
        type->outputValue(out, v, false);
        return out.str();
    };
    // Floating values without a point get ".0" added, even after an exponent or "inf", but "nan"
    // does not. Characters print quoted, with escapes for the quote and control characters and
    // UTF-8 for the rest, as in the three bytes for 0x263a.
    const struct
    {
        const Type* type;
        Value value;
        const char* text;
    } cases[] = {
        {f, Value::holding(3.0f), "3.0"},
        {f, Value::holding(0.1f), "0.1"},
        {f, Value::holding(2.5f), "2.5"},
        {d, Value::holding(1e20), "1e+20.0"},
        {f, Value::holding(std::numeric_limits<float>::infinity()), "inf.0"},
        {f, Value::holding(std::numeric_limits<float>::quiet_NaN()), "nan"},
        {d, Value::holding(-0.0), "-0.0"},
        {i, Value::holding(-5), "-5"},
        {b, Value::holding(byteOf(255)), "255"},
        {s, Value::holding(int16_t(-32768)), "-32768"},
        {l, Value::holding(longMin), "-9223372036854775808"},
        {c, Value::holding(int32_t('a')), "'a'"},
        {c, Value::holding(int32_t('\'')), "'\\''"},
        {c, Value::holding(int32_t('\n')), "'\\n'"},
        {c, Value::holding(int32_t(27)), "'\\u001b'"},
        {c, Value::holding(int32_t(0)), "'^@'"},
        {c, Value::holding(int32_t(0x263a)), "'\xe2\x98\xba'"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(printed(k.type, k.value), k.text);
    // A surrogate, a noncharacter, a value past 0x10ffff and a negative one. The check must come
    // before the opening quote is written, since the stream has to stay empty.
    for (int32_t invalid : {0xd800, 0xfffe, 0x110000, -1})
    {
        SCOPED_TRACE(invalid);
        std::ostringstream out;
        EXPECT_ANY_THROW(c->outputValue(out, Value::holding(invalid), false));
        EXPECT_EQ(out.str(), "");
    }
}

TEST_F(NumberTypeTest, PrintWritesTheStreamFormOnItsOwnLine)
{
    std::ostringstream out;
    context->setOutput(out);
    // The trailing constant gives the block an int for value() to return. The single print leaves
    // two lines because the block is run twice, and it shows 3 where outputValue() would write
    // 3.0.
    value(block({builder.callOf("print", {f}, {builder.constantOf(f, 3.0f)}), builder.constant(0)}));
    EXPECT_EQ(out.str(), "PRINT: 3\nPRINT: 3\n");
    // `out` is local to this test, so the context must stop pointing at it before it goes away.
    context->setOutput(std::cout);
}

} // namespace

} // namespace QzTest
