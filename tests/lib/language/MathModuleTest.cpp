// The module "math": every elementary function checked bit for bit against
// python3's math module (the float overloads against the double result
// rounded to float), and the stated edge cases of max, min and abs, as trees
// on both thread kinds and through the compiled twins.

#include "PythonLines.h"
#include "TwinCallTest.h"

#include "core/Alias.h"
#include "core/SymbolicConstant.h"
#include "modules/MathModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// Sets the module in which overloads are looked up before a test body runs. The short type members
// spell out parameter lists, so that {f} and {d} select the float and double versions of one name.
class MathModuleTest : public TwinCallTest
{
  protected:
    MathModuleTest()
    {
        scope = context->mathModule;
        withThread = true;
    }
    const Type* f = context->floatType;
    const Type* d = context->doubleType;
    const Type* i = context->intType;
};

// Every ordered comparison with NaN is false, so the max and min tests can use it to show which
// operand a failed comparison selects.
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();

// Writes a value's bits as 8 or 16 hex digits, the same text as the Python bits() below prints:
// 1.0f gives 3f800000. Zeros of different sign stay distinct, while every NaN becomes "nan"
// because its sign and payload may differ between the two sides.
template <typename T>
std::string hexBits(T value)
{
    using U = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    U u;
    // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&u, &value, sizeof u);
    if (std::isnan(value)) return "nan";
    char text[24];
    std::snprintf(text, sizeof text, sizeof(T) == 4 ? "%08llx" : "%016llx", static_cast<unsigned long long>(u));
    return text;
}

// Each case is used twice: as a show() line in one Python program, and as calls to the module.
// Line k of the output belongs to cases[k], so both loops must run over the same list in the same
// order.
TEST_F(MathModuleTest, FunctionsRoundTheDoubleResultOnce)
{
    const std::vector<float> anywhere = {0.5f, 1.0f, 2.5f, 0.1f, -3.0f, 10.0f, 0.75f, 100.0f, 1e-3f, 7.25f};
    // Stays within -1 to 1 for asin and acos. Python's math raises an error outside a function's
    // domain instead of returning NaN, which would end the whole program; the positive list serves
    // log and sqrt likewise.
    const std::vector<float> unit = {-0.9f, -0.5f, 0.1f, 0.3f, 0.75f, 1.0f, 0.0f};
    const std::vector<float> positive = {0.5f, 1.0f, 2.5f, 0.1f, 3.0f, 1e6f, 0.75f, 1e-30f};
    const struct
    {
        const char* name;
        // Refers to the lists above instead of copying them, so they must outlive this table.
        const std::vector<float>& args;
    } unary[] = {{"sin", anywhere},   {"cos", anywhere},  {"tan", anywhere},   {"asin", unit},
                 {"acos", unit},      {"atan", anywhere}, {"exp", anywhere},   {"log", positive},
                 {"log10", positive}, {"sqrt", positive}, {"cbrt", anywhere},  {"floor", anywhere},
                 {"ceil", anywhere},  {"inversesqrt", positive}};
    const char* binary[] = {"atan2", "pow"};
    // Each show() prints the float bits, a space and the double bits. struct.pack raises
    // OverflowError for a finite value too large for a float, so f32 turns it into a signed
    // infinity: exp(100), about 2.7e43, becomes inf. The float inversesqrt is rounded twice, once
    // after the root and once after the division.
    std::string program = R"(import math, struct
def f32(x):
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)
def bits(x, code):
    if math.isnan(x): return 'nan'
    return struct.pack('>' + code, x).hex()
def inversesqrt(x): return 1.0 / math.sqrt(x)
def show(name, *args):
    fn = inversesqrt if name == 'inversesqrt' else getattr(math, name)
    single = f32(1.0 / f32(math.sqrt(args[0]))) if name == 'inversesqrt' else f32(fn(*args))
    print(bits(single, 'f') + ' ' + bits(fn(*args), 'd'))
)";
    struct Case
    {
        const char* name;
        std::vector<float> args;
    };
    std::vector<Case> cases;
    for (const auto& u : unary)
        for (float x : u.args)
            cases.push_back({u.name, {x}});
    // The first argument comes from the positive list because pow of a negative base with exponent
    // 0.5 is a domain error in Python.
    for (const char* name : binary)
        for (float a : positive)
            for (float b : {0.5f, -2.0f, 3.0f})
                cases.push_back({name, {a, b}});
    for (float a : anywhere)
        cases.push_back({"hypot", {a, 0.75f}});
    for (const Case& c : cases)
    {
        program += std::string("show('") + c.name + "'";
        for (float x : c.args)
        {
            char literal[40];
            // Seventeen significant digits identify a double uniquely, so Python reads back
            // exactly the widened float: 0.1f is written as 0.10000000149011612.
            std::snprintf(literal, sizeof literal, ", %.17g", double(x));
            program += literal;
        }
        program += ")\n";
    }
    const std::vector<std::string> expected = pythonLines(program);
    // One missing line would pair the later cases with the wrong results and index past the end of
    // expected.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.args[0]) + ")");
        float single;
        double wide;
        if (c.args.size() == 1)
        {
            single = treeCall<float>(TreeBuilder::overload(scope, c.name, {f}), {f}, c.args[0]);
            // The float argument is widened, not written again as a double literal, so the double
            // overload sees the same number as Python.
            wide = treeCall<double>(TreeBuilder::overload(scope, c.name, {d}), {d}, double(c.args[0]));
            // The tree's float result serves as the expected value here; it is itself compared
            // with Python's further down.
            expectCall(c.name, {f}, single, c.args[0]);
        }
        else
        {
            single = treeCall<float>(TreeBuilder::overload(scope, c.name, {f, f}), {f, f}, c.args[0], c.args[1]);
            wide = treeCall<double>(TreeBuilder::overload(scope, c.name, {d, d}), {d, d}, double(c.args[0]),
                                    double(c.args[1]));
            expectCall(c.name, {f, f}, single, c.args[0], c.args[1]);
        }
        // python's hypot is its own algorithm, not the math library's: only the float result is compared.
        const std::string ours = hexBits(single) + " " + hexBits(wide);
        // The float's digits fill the first eight characters, and the double's begin after the
        // space.
        if (std::string(c.name) == "hypot")
            EXPECT_EQ(ours.substr(0, 8), expected[k].substr(0, 8));
        else
            EXPECT_EQ(ours, expected[k]);
    }
}

TEST_F(MathModuleTest, DomainEdgesGiveIeeeResults)
{
    const float inf = std::numeric_limits<float>::infinity();
    expectCall("log", {f}, -inf, 0.0f);
    expectCall("inversesqrt", {f}, inf, 0.0f);
    expectCall("inversesqrt", {d}, double(inf), 0.0);
    // e^100 is about 2.7e43, above the largest float of about 3.4e38. In the next line e^-200 lies
    // below the smallest subnormal float and gives 0.
    expectCall("exp", {f}, inf, 100.0f);
    expectCall("exp", {f}, 0.0f, -200.0f);
    // NaN is unequal even to itself, so these results need isnan instead of an expected value.
    EXPECT_TRUE(std::isnan(treeCall<float>(TreeBuilder::overload(scope, "sqrt", {f}), {f}, -1.0f)));
    EXPECT_TRUE(std::isnan(treeCall<float>(TreeBuilder::overload(scope, "asin", {f}), {f}, 2.0f)));
    EXPECT_TRUE(std::isnan(treeCall<double>(TreeBuilder::overload(scope, "log", {d}), {d}, -1.0)));
}

TEST_F(MathModuleTest, MaxMinAndAbsKeepTheirStatedChoices)
{
    const int32_t intMin = std::numeric_limits<int32_t>::min();
    expectCall("max", {i, i}, 3, 2, 3);
    expectCall("min", {i, i}, 2, 2, 3);
    // The negation of the smallest int32 has no int32 representation, so the expected result is
    // the argument itself, still negative.
    expectCall("abs", {i}, intMin, intMin);
    expectCall("abs", {i}, 5, -5);
    expectCall("abs", {f}, -0.0f, 0.0f);
    expectCall("abs", {f}, 0.0f, -0.0f);
    expectCall("abs", {d}, -0.0, 0.0);
    expectCall("max", {f, f}, 3.0f, 2.0f, 3.0f);
    // The node functions pick the second argument unless the first wins its
    // comparison; the twins test the other way round.
    auto tree = [&](const char* name, const Type* t, auto a, auto b) {
        return treeCall<decltype(a)>(TreeBuilder::overload(scope, name, {t, t}), {t, t}, a, b);
    };
    auto twin = [&](const char* name, const Type* t, auto a, auto b) {
        return twinCall<decltype(a)>(TreeBuilder::overload(scope, name, {t, t}), a, b);
    };
    // The two zeros compare equal, so only their bits show which argument was returned. Neither is
    // greater, so the tree returns its second argument, -0, and the twin its first.
    EXPECT_EQ(bits(tree("max", f, 0.0f, -0.0f)), bits(-0.0f));
    EXPECT_EQ(bits(tree("max", d, 0.0, -0.0)), bits(-0.0));
    EXPECT_EQ(bits(twin("max", f, 0.0f, -0.0f)), bits(0.0f));
    // 1 > NaN is false, so the tree takes the second argument, NaN. With the arguments swapped the
    // comparison fails again and the result is 1.
    EXPECT_TRUE(std::isnan(tree("max", f, 1.0f, nanf)));
    EXPECT_EQ(tree("max", f, nanf, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(tree("min", f, 1.0f, nanf)));
    EXPECT_EQ(tree("min", f, nanf, 1.0f), 1.0f);
    EXPECT_EQ(twin("max", f, 1.0f, nanf), 1.0f);
}

TEST_F(MathModuleTest, ConstantsAndVectorNames)
{
    auto symbol = [&](const char* name) { return scope->findSymbol(context->lookupName(name)); };
    // The cast gives null both for a missing symbol and for one of another kind, so the assertions
    // below cover both cases.
    const auto* pi = dynamic_cast<const SymbolicConstant*>(symbol("pi"));
    const auto* e = dynamic_cast<const SymbolicConstant*>(symbol("e"));
    ASSERT_NE(pi, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(hexBits(pi->value()._double), "400921fb54442d18");
    EXPECT_EQ(hexBits(e->value()._double), "4005bf0a8b145769");
    EXPECT_EQ(pi->type(), context->doubleType);
    const struct
    {
        const char* name;
        const Type* type;
    } names[] = {{"vec4f", context->vec4fType}, {"vec3f", context->vec3fType}, {"vec2f", context->vec2fType}};
    for (const auto& n : names)
    {
        auto* alias = dynamic_cast<const Alias*>(symbol(n.name));
        ASSERT_NE(alias, nullptr) << n.name;
        EXPECT_EQ(alias->alias(), n.type) << n.name;
    }
}

} // namespace

} // namespace QzTest
