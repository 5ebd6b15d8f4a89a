// The half type: conversions and arithmetic checked bit for bit against
// python3's own half (struct format 'e', ties to even), and the type's
// printing, rounding, steps and constants, as trees on both thread kinds and
// through the compiled twins.

#include "PythonLines.h"
#include "TwinCallTest.h"

#include "core/SymbolicConstant.h"
#include "types/HalfType.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// Checks the half type by passing values around as 16-bit patterns held in int16_t, so that signed
// zeros, infinities and rounding are compared exactly. For the broad sets, a test writes a python
// program as text, runs it, and matches its printed lines by index with its own cases; other
// expectations are written out as patterns. Large random sets go through twinCall alone, while
// expectCall takes a smaller choice of cases. Operations that belong to the type itself are looked
// up in its scope and run with treeCall, or built as nodes.
class HalfTypeTest : public TwinCallTest
{
  protected:
    // These initialisers run before the test's own set-up, so the base class must have its context
    // ready once constructed.
    const Type* h = context->halfType;
    const Type* f = context->floatType;
    const Type* d = context->doubleType;
    const Type* i = context->intType;
};

// Takes a bit pattern, not a number: half(0x3c00) is 1.0. Patterns with the sign bit set become
// negative integers, 0x8000 being -32768.
int16_t half(unsigned pattern) { return int16_t(uint16_t(pattern)); }

// Python's half pattern of a float, "7c00" style; beyond the range python
// refuses to pack, which is an infinity of the sign.
const char* pythonHalf = R"(import struct, math
def half(x):
    x = float(x)
    try:
        return '%04x' % struct.unpack('<H', struct.pack('<e', x))[0]
    except OverflowError:
        return '7c00' if x > 0 else 'fc00'
def widen(p):
    return struct.unpack('<e', struct.pack('<H', p))[0]
def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]
def show(x):
    return 'nan' if math.isnan(x) else half(x)
)";

std::string hex(int16_t pattern)
{
    // The cast to uint16_t below stops sign extension, which would turn 0x8000 into ffff8000 and
    // overrun the four digits python prints.
    char text[8];
    std::snprintf(text, sizeof text, "%04x", unsigned(uint16_t(pattern)));
    return text;
}

TEST_F(HalfTypeTest, NarrowingRoundsAsPythonsHalf)
{
    // Chosen around the edges of the format: the largest value 65504, the halfway point to
    // overflow at 65520, ties between neighbours at 2049 and 2051, and the smallest normal and
    // subnormal values.
    std::vector<float> values = {0.1f, 65504.0f, 65519.0f, 65520.0f, -70000.0f, 2049.0f, 2051.0f,
                                 std::ldexp(1.0f, -25), std::ldexp(1.0f, -24), -1e-10f, 1.0f, 0.0f,
                                 std::ldexp(1.5f, -25), std::ldexp(1.0f, -14), 6.1e-5f, 1e-7f, 3.0e-8f};
    std::mt19937 random(25);
    // Drawing the exponent evenly spreads the samples over the whole range, from values that
    // vanish to zero up to 2^17, beyond the largest half. The fixed seed keeps the sequence
    // repeatable.
    std::uniform_real_distribution<float> exponent(-26.0f, 17.0f);
    for (int k = 0; k < 300; ++k)
        values.push_back((k % 2 ? -1.0f : 1.0f) * std::exp2(exponent(random)));
    std::string program = pythonHalf;
    for (float v : values)
    {
        char line[80];
        // Seventeen significant digits let python read back exactly the same value.
        std::snprintf(line, sizeof line, "print(half(%.17g))\n", double(v));
        program += line;
    }
    const std::vector<std::string> expected = pythonLines(program);
    // The loop indexes both vectors together, so a missing line must stop the test here.
    ASSERT_EQ(expected.size(), values.size());
    for (size_t k = 0; k < values.size(); ++k)
    {
        SCOPED_TRACE(values[k]);
        const Function* narrow = TreeBuilder::overload(scope, "half", {f});
        const int16_t pattern = twinCall<int16_t>(narrow, values[k]);
        EXPECT_EQ(hex(pattern), expected[k]);
        // The first twenty are the seventeen listed values and three random ones.
        if (k < 20) expectCall("half", {f}, pattern, values[k]);
    }
    // The acceptance table, spelled out.
    expectCall("half", {f}, half(0x2e66), 0.1f);
    expectCall("half", {f}, half(0x7bff), 65519.0f);
    expectCall("half", {f}, half(0x7c00), 65520.0f);
    // Halves are 2 apart here, so 2049 is a tie between 2048 (0x6800) and 2050 (0x6801) and goes
    // to the even pattern. By the same rule 2051 goes up to 2052 (0x6802).
    expectCall("half", {f}, half(0x6800), 2049.0f);
    expectCall("half", {f}, half(0x6802), 2051.0f);
    expectCall("half", {f}, half(0x0000), std::ldexp(1.0f, -25));
    expectCall("half", {f}, half(0x0001), std::ldexp(1.0f, -24));
    expectCall("half", {f}, half(0x8000), -1e-10f);
    // Integers and doubles pass through float: rounded twice.
    expectCall("half", {i}, half(0x7c00), 70000);
    expectCall("half", {d}, half(0x0000), 1e-8);
    expectCall("half", {d}, half(0x7c00), 1e300);
    expectCall("half", {context->int64Type}, half(0x3c00), int64_t(1));
    // Widening is exact: 0x2e66 is 1638 / 16384, which is 0.0999755859375 and not 0.1.
    expectCall("float", {h}, 0.0999755859375f, half(0x2e66));
}

TEST_F(HalfTypeTest, ArithmeticIsFloatArithmeticRoundedBack)
{
    std::mt19937 random(2025);
    std::uniform_int_distribution<unsigned> pattern(0, 0xffff);
    const char* ops[] = {"+", "-", "*", "/"};
    struct Pair
    {
        int16_t a, b;
    };
    // Picked so that some operator hits a special case: 2048 + 1 is a tie, the largest value
    // doubled overflows, the smallest subnormal times 0.5 is a tie with zero, infinity plus its
    // negative is not a number, and 1 / 0 is infinite.
    std::vector<Pair> pairs = {{half(0x6800), half(0x3c00)}, {half(0x7bff), half(0x7bff)},
                               {half(0x0001), half(0x3800)}, {half(0x7c00), half(0xfc00)},
                               {half(0x3c00), half(0x0000)}, {half(0x0000), half(0x8000)}};
    while (pairs.size() < 2000)
        pairs.push_back({half(pattern(random)), half(pattern(random))});
    std::string program = pythonHalf;
    // Python raises an error on division by zero, so this supplies the infinity or NaN, taking the
    // signs of both operands into account.
    program += R"(def quotient(x, y):
    if y == 0:
        return math.nan if x == 0 or math.isnan(x) else math.copysign(math.inf, x) * math.copysign(1.0, y)
    return x / y
ops = [lambda x, y: x + y, lambda x, y: x - y, lambda x, y: x * y, quotient]
)";
    std::string data;
    for (const Pair& p : pairs)
        data += "(" + std::to_string(uint16_t(p.a)) + "," + std::to_string(uint16_t(p.b)) + "),";
    program += "pairs = [" + data + "]\n";
    // The result is rounded to float before it is rounded to half, the same two steps the type
    // takes. Even 65504 divided by the smallest subnormal, about 1.1e12, fits a float, so the
    // first step cannot overflow.
    program += "for a, b in pairs:\n    print(' '.join(show(f32(op(widen(a), widen(b)))) for op in ops))\n";
    const std::vector<std::string> expected = pythonLines(program);
    ASSERT_EQ(expected.size(), pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k)
    {
        std::string ours;
        for (const char* op : ops)
        {
            const int16_t r = twinCall<int16_t>(TreeBuilder::overload(scope, op, {h, h}), pairs[k].a, pairs[k].b);
            // A full exponent with a nonzero fraction is a NaN; with a zero fraction it is an
            // infinity. NaNs are reduced to one word because their sign and payload are not
            // compared.
            const bool nan = (uint16_t(r) & 0x7c00) == 0x7c00 && (uint16_t(r) & 0x03ff);
            ours += std::string(ours.empty() ? "" : " ") + (nan ? "nan" : hex(r));
        }
        EXPECT_EQ(ours, expected[k]) << hex(pairs[k].a) << " " << hex(pairs[k].b);
    }
    // The trees compute what the twins do.
    for (size_t k = 0; k < 8; ++k)
        for (const char* op : ops)
            expectCall(op, {h, h}, twinCall<int16_t>(TreeBuilder::overload(scope, op, {h, h}), pairs[k].a, pairs[k].b),
                       pairs[k].a, pairs[k].b);
    expectCall("+", {h, h}, half(0x6800), half(0x6800), half(0x3c00));
    expectCall("%", {h, h}, half(0x3c00), half(0x4500), half(0x4000));
    // Negation flips the sign bit, so zero becomes negative zero, which subtracting from zero
    // would not give. The next case does the same to a NaN.
    expectCall("-", {h}, half(0x8000), half(0x0000));
    expectCall("-", {h}, half(0xffff), half(0x7fff));
    expectCall("==", {h, h}, false, half(0x7fff), half(0x7fff));
    expectCall("!=", {h, h}, true, half(0x7fff), half(0x7fff));
    expectCall("==", {h, h}, true, half(0x8000), half(0x0000));
    expectCall("<", {h, h}, true, half(0xbc00), half(0x0001));
}

TEST_F(HalfTypeTest, ValuesPrintWithTheirSuffix)
{
    const struct
    {
        unsigned pattern;
        // A whole number gets ".0" before the suffix, and so does an infinity, but a NaN does not.
        const char* printed;
    } cases[] = {{0x4000, "2.0h"},  {0x3e00, "1.5h"},  {0x7c00, "inf.0h"},   {0x7fff, "nanh"}, {0x8000, "-0.0h"},
                 {0x3800, "0.5h"},  {0x4200, "3.0h"},  {0x7bff, "65504.0h"}, {0xfc00, "-inf.0h"}};
    for (const auto& c : cases)
    {
        std::ostringstream out;
        h->outputValue(out, Value::holding(half(c.pattern)), true);
        EXPECT_EQ(out.str(), c.printed);
    }
}

TEST_F(HalfTypeTest, RoundKeepsTheGivenFractionBits)
{
    auto round = [&](unsigned pattern, int bits) {
        // This local f hides the fixture's float type. If the lookup fails, the lambda returns an
        // empty string, so the comparison fails without a call through null.
        const Function* f = TreeBuilder::overload(h, "round", {h, i});
        EXPECT_NE(f, nullptr);
        return f ? hex(treeCall<int16_t>(f, {h, i}, half(pattern), bits)) : "";
    };
    // The fraction of 0x3555 is 0101010101. Keeping three bits leaves 1010101, or 85, which is
    // over half of 128, so 010 rounds up to 011 and the pattern becomes 0x3580, or 0.375.
    EXPECT_EQ(round(0x3555, 3), "3580");
    // Rounding up would carry into the exponent and give infinity; the expected result is 32768
    // instead.
    EXPECT_EQ(round(0x7bff, 0), "7800");
    // Ten bits are the whole fraction, so nothing changes; a negative count leaves the value alone
    // too.
    EXPECT_EQ(round(0x3555, 10), "3555");
    EXPECT_EQ(round(0x3555, -1), "3555");
    EXPECT_EQ(round(0xb555, 3), "b580");
    EXPECT_EQ(round(0xfbff, 0), "f800");
    // one third: half(1.0) / 3 is the pattern rounded above.
    expectCall("/", {h, h}, half(0x3555), half(0x3c00), half(0x4200));
    const Function* bitsOf = TreeBuilder::overload(h, "bits", {h});
    const Function* convert = TreeBuilder::overload(h, "convert", {context->shortType});
    ASSERT_NE(bitsOf, nullptr);
    ASSERT_NE(convert, nullptr);
    // bits returns the raw pattern as an integer, 0x3c00 being 15360, and convert goes the other
    // way without any numeric conversion.
    EXPECT_EQ(treeCall<int16_t>(bitsOf, {h}, half(0x3c00)), 15360);
    EXPECT_EQ(hex(treeCall<int16_t>(convert, {context->shortType}, int16_t(15360))), "3c00");
}

TEST_F(HalfTypeTest, StepsChangeTheVariable)
{
    const Type* r = h->referenceType();
    // The operand is a reference to local 0, so the operator can write to the variable as well as
    // yield a value.
    auto step = [&](const char* name) { return builder.callOf(name, {r}, {builder.localReference(0)}); };
    auto two = [&] { return builder.setLocal(0, builder.constant(0x4000)); };
    const struct
    {
        const char* name;
        int yields;
        int leaves;
    } cases[] = {{"post++", 0x4000, 0x4200}, {"pre++", 0x4200, 0x4200}, {"post--", 0x4000, 0x3c00},
                 {"pre--", 0x3c00, 0x3c00}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        // The first run stores the operator's result in local 1 and reads that; the second reads
        // local 0 to see what the step left behind. The mask drops sign extension.
        EXPECT_EQ(value(inFunction({two(), builder.setLocal(1, step(k.name))}, 1)) & 0xffff, k.yields);
        EXPECT_EQ(value(inFunction({two(), step(k.name)}, 0)) & 0xffff, k.leaves);
    }
    // Steps add 1.0 to the value, not 1 to the pattern: 2.0 becomes 3.0 and then 4.0, which is
    // 0x4400.
    EXPECT_EQ(value(inFunction({two(), step("post++"), step("pre++")}, 0)) & 0xffff, 0x4400);
    auto compound = [&](const char* name, unsigned operand) {
        return builder.callOf(name, {r, h}, {builder.localReference(0), builder.constantOf(h, half(operand))});
    };
    // 2.0 * 3.0 is 6.0, and below it 2.0 % 1.5 is 0.5.
    EXPECT_EQ(value(inFunction({two(), compound("*=", 0x4200)}, 0)) & 0xffff, 0x4600);
    EXPECT_EQ(value(inFunction({two(), compound("%=", 0x3e00)}, 0)) & 0xffff, 0x3800);
}

TEST_F(HalfTypeTest, ConstantsAreTheFormatsLimits)
{
    auto constant = [&](const char* name) {
        // Gives null both for an unknown name and for a symbol of another kind.
        return dynamic_cast<const SymbolicConstant*>(h->findSymbol(context->lookupName(name)));
    };
    const struct
    {
        const char* name;
        // min is the smallest normal value, 2^-14, while denorm_min is 2^-24. epsilon is 2^-10,
        // the gap after 1.0. The two NaNs differ in the top fraction bit, which is set in the
        // quiet one.
        unsigned pattern;
    } halves[] = {{"max", 0x7bff},      {"min", 0x0400},           {"epsilon", 0x1400},       {"infinity", 0x7c00},
                  {"quiet_NaN", 0x7fff}, {"signaling_NaN", 0x7dff}, {"denorm_min", 0x0001}};
    for (const auto& c : halves)
    {
        ASSERT_NE(constant(c.name), nullptr) << c.name;
        EXPECT_EQ(uint16_t(constant(c.name)->value()._short), c.pattern) << c.name;
    }
    // Ten stored fraction bits plus the implied leading one.
    EXPECT_EQ(constant("digits")->value()._int, 11);
    EXPECT_EQ(constant("digits10")->value()._int, 3);
    EXPECT_FALSE(constant("integral")->value()._bool);
    expectCall("half", {}, half(0));
}

TEST_F(HalfTypeTest, FormatOperatorWidensAHalf)
{
    const StringType* s = context->stringType;
    const char* directives[] = {"%e", "%f", "%g", "%.3E", "%10.4f", "%G"};
    const unsigned patterns[] = {0x2e66, 0x7bff, 0x0001, 0xbc00, 0x3555};
    std::string program = pythonHalf;
    std::vector<std::pair<std::string, unsigned>> cases;
    for (const char* directive : directives)
        for (unsigned p : patterns)
        {
            // The case and its print statement are added together, so line k of python's output
            // belongs to case k.
            cases.push_back({directive, p});
            program += "print('" + std::string(directive) + "' % widen(" + std::to_string(p) + "))\n";
        }
    const std::vector<std::string> expected = pythonLines(program);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k)
    {
        // Python formats the widened value, so the operator must do so too: 0x7bff with %e has to
        // read 6.550400e+04, not show the integer 31743.
        Node* node = builder.callOf("%", {s, h}, {builder.object(s, s->allocate(cases[k].first.c_str())),
                                                  builder.constantOf(h, half(cases[k].second))});
        EXPECT_EQ(text(node), expected[k]) << cases[k].first;
    }
}

} // namespace

} // namespace QzTest
