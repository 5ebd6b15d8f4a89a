/*
 * Implements the script type "half", whose values travel as 16-bit patterns in an int16_t.
 * Arithmetic and comparison widen the patterns to float and apply the shared float operations;
 * arithmetic then narrows its result, so every single operation rounds. Sign change, rounding to
 * fewer fraction bits and the exchange with short work on the pattern directly. load() creates the
 * constants and named functions first, then collects the operators and conversions and publishes
 * them into the type's scope.
 */
#include "types/HalfType.h"

#include "core/Context.h"
#include "core/ReferenceType.h"
#include "core/SymbolicConstant.h"
#include "core/Variable.h"
#include "exec/MachineReps.h"
#include "types/Declarations.h"
#include "types/HalfBits.h"
#include "types/NumberFunctions.h"

#include <cmath>
#include <cstring>
#include <string>

namespace Qz {

namespace {

using namespace Numbers;
using HalfBits::narrow;
using HalfBits::widen;
namespace A = Arithmetic;
// A half as it travels: its pattern.
using H = int16_t;

// Both operands widened, the float operation, the result narrowed.
template <float (*Op)(float, float)>
H combine(H a, H b)
{
    // For 1 + 1, two patterns 0x3c00 widen to 1.0 and the sum 2.0 narrows to 0x4000. Adding the
    // patterns themselves would be meaningless.
    return narrow(Op(widen(a), widen(b)));
}

template <bool (*Op)(float, float)>
bool compare(H a, H b)
{
    // Comparing floats and not patterns makes 0x0000 and 0x8000, the two zeros, equal, and a NaN
    // unequal to itself.
    return Op(widen(a), widen(b));
}

// The sign bit flipped, zeros and NaNs included.
H negateBits(H a)
{
    // Works without widening: 1.0, pattern 0x3c00, becomes 0xbc00.
    return H(uint16_t(a) ^ 0x8000u);
}

H fromFloat(float value) { return narrow(value); }
// A double passes through float on its way, so it is rounded twice.
H fromDouble(double value) { return narrow(roundToFloat(value)); }
template <typename I>
H fromInteger(I value)
{
    // Integers beyond the range of half become infinity: the largest finite half is 65504, so
    // 70000 does not fit.
    return narrow(float(value));
}
float toFloat(H value) { return widen(value); }

// "++" and "--": the widened value plus one or minus one, narrowed and stored.
template <int delta, bool post>
struct HalfStep
{
    static H node(const Node& node, Thread& thread) { return twin(reference<H>(node, thread)); }
    static H twin(H* at)
    {
        const H old = *at;
        // The step is lost once halves lie more than 1 apart. At 2048 the sum 2049 is a tie
        // between 2048 and 2050 and rounds to the even one, so "++" leaves the value at 2048.
        const H changed = narrow(widen(old) + float(delta));
        *at = changed;
        // The old pattern was saved before the store, since the post forms return it.
        return post ? old : changed;
    }
};

struct HalfPrint
{
    static void node(const Node& node, Thread& thread) { twin(thread, argument<H>(node, 0, thread)); }
    static void twin(Thread& thread, H value) { Print<float>::twin(thread, widen(value)); }
};

H roundNode(const Node& node, Thread& thread)
{
    const H value = node.arg(0)->evalAs<H>(thread);
    const int32_t bits = node.arg(1)->evalAs<int32_t>(thread);
    return HalfType::roundFraction(value, bits);
}

// The declarations of load(), each with its node function and twin.
struct Operators
{
    // Op must offer a static node and a static twin that compute the same thing, because both are
    // registered under one name.
    template <typename Op>
    void op(const char* name, unsigned attributes, const std::string& result, std::initializer_list<std::string> args)
    {
        declarations.function(name, nodeFunc(&Op::node), attributes, result, args, &Op::twin);
    }
    Declarations declarations;
};

SymbolicConstant* constant(Context* context, const char* name, const char* typeName, const Value& value)
{
    return new SymbolicConstant(context, name, typeName, value);
}

} // namespace

// Shares the representation of short, which is why values are read from the _short member and why
// "bits" and "convert" can be identities.
HalfType::HalfType(Context* context) : NumberType(context, "half", ShortRep::_rep) {}

void HalfType::load()
{
    Context* c = context();
    const std::string t = fullyQualifiedName().str();
    const std::string r = t + "&";
    const char* n = t.c_str();
    auto bitsOf = [](unsigned bits) { return Value::holding(H(uint16_t(bits))); };
    using F = Function;
    auto* round = new F(c, "round", nodeFunc(roundNode), 0x60, F::DeclReturn, n, F::DeclParameters,
                        new ParameterVariable(c, "value", n, 3), new ParameterVariable(c, "bits", "int", 3),
                        F::DeclEnd);
    // Hands the pattern over unchanged, so 1.0 gives the short 15360, which is 0x3c00. "convert"
    // below is the reverse; neither converts the numeric value.
    auto* bits = new F(c, "bits", nodeFunc(&Conversion<H, H, identity<H>>::node), 0x60, F::DeclReturn, "short",
                       F::DeclArgs, n, F::DeclEnd);
    auto* convert = new F(c, "convert", nodeFunc(&Conversion<H, H, identity<H>>::node), 0x60, F::DeclReturn, n,
                          F::DeclArgs, "short", F::DeclEnd);
    // The half constants are given as patterns to avoid any rounding: 0x7bff is 65504, 0x0400 is
    // 2^-14, the smallest normal value, and 0x1400 is 2^-10. The closing nullptr ends the argument
    // list.
    addSymbols(constant(c, "integral", "bool", Value::holding(false)), constant(c, "max", n, bitsOf(0x7bff)),
               constant(c, "min", n, bitsOf(0x0400)), constant(c, "epsilon", n, bitsOf(0x1400)),
               constant(c, "digits", "int", Value::holding(int32_t(11))),
               constant(c, "digits10", "int", Value::holding(int32_t(3))), constant(c, "infinity", n, bitsOf(0x7c00)),
               constant(c, "quiet_NaN", n, bitsOf(0x7fff)), constant(c, "signaling_NaN", n, bitsOf(0x7dff)),
               constant(c, "denorm_min", n, bitsOf(0x0001)), round, bits, convert, nullptr);

    Operators d{Declarations(c)};
    d.declarations.add(new ReferenceType(c, r.c_str(), this));
    d.op<Default<H>>("half", 0x8060, t, {});
    d.op<Conversion<float, H, toFloat>>("float", 0x8068, "float", {t});
    d.op<Dereference<H>>("half", 0x8068, t, {r});
    d.op<Binary<H, combine<A::add<float>>>>("+", 0x8065, t, {t, t});
    d.op<Binary<H, combine<A::sub<float>>>>("-", 0x8061, t, {t, t});
    d.op<Unary<H, negateBits>>("-", 0x8061, t, {t});
    d.op<Binary<H, combine<A::mult<float>>>>("*", 0x8065, t, {t, t});
    d.op<Binary<H, combine<A::div<float>>>>("/", 0x8061, t, {t, t});
    d.op<Binary<H, combine<A::mod<float>>>>("%", 0x8061, t, {t, t});
    d.op<Conversion<H, int32_t, fromInteger<int32_t>>>("half", 0x8068, t, {"int"});
    d.op<Conversion<H, int64_t, fromInteger<int64_t>>>("half", 0x8068, t, {"int64"});
    d.op<Conversion<H, float, fromFloat>>("half", 0x8068, t, {"float"});
    d.op<Conversion<H, double, fromDouble>>("half", 0x8068, t, {"double"});
    d.op<Assign<H, second<H>>>("=", 0x8003, r, {r, t});
    // The compound forms use the same combine functions as the binary operators, so a += b rounds
    // exactly as a + b does.
    d.op<Assign<H, combine<A::add<float>>>>("+=", 0x8003, r, {r, t});
    d.op<Assign<H, combine<A::sub<float>>>>("-=", 0x8003, r, {r, t});
    d.op<Assign<H, combine<A::mult<float>>>>("*=", 0x8003, r, {r, t});
    d.op<Assign<H, combine<A::div<float>>>>("/=", 0x8003, r, {r, t});
    d.op<Assign<H, combine<A::mod<float>>>>("%=", 0x8003, r, {r, t});
    d.op<Conditional<H>>("?:", 0x8061, t, {"bool", t, t});
    d.op<HalfPrint>("print", 0, "void", {t});
    d.op<Compare<H, compare<equal<float>>>>("==", 0x8065, "bool", {t, t});
    d.op<Compare<H, compare<notEqual<float>>>>("!=", 0x8065, "bool", {t, t});
    d.op<Compare<H, compare<greaterEqual<float>>>>(">=", 0x8061, "bool", {t, t});
    d.op<Compare<H, compare<lessEqual<float>>>>("<=", 0x8061, "bool", {t, t});
    d.op<Compare<H, compare<less<float>>>>("<", 0x8061, "bool", {t, t});
    d.op<Compare<H, compare<greater<float>>>>(">", 0x8061, "bool", {t, t});
    d.op<HalfStep<1, false>>("pre++", 0x8061, t, {r});
    d.op<HalfStep<1, true>>("post++", 0x8061, t, {r});
    d.op<HalfStep<-1, false>>("pre--", 0x8061, t, {r});
    d.op<HalfStep<-1, true>>("post--", 0x8061, t, {r});
    d.declarations.publish(scope());
}

int16_t HalfType::roundFraction(int16_t value, int32_t bits)
{
    // The unsigned comparison also catches negative counts. A half has 10 fraction bits, so a
    // count of 10 or more leaves nothing to round.
    if (uint32_t(bits) >= 10) return value;
    const uint16_t pattern = uint16_t(value);
    // Leaves one bit below the last one kept. If that bit is set, adding it carries upwards, into
    // the exponent if need be. For 1.5 (0x3e00) and 0 bits the shift is 9: 31 is odd, becomes 32,
    // and shifts back to 0x4000, which is 2.0. 1.25 gives 30, which is even, and ends as 1.0.
    const unsigned shift = unsigned(9 - bits);
    unsigned e = pattern & 0x7fffu;
    e >>= shift;
    e += e & 1u;
    e <<= shift;
    // Rounding up into the infinity exponent: truncate instead.
    if (e >= 0x7c00u) e = pattern & ~((1u << (shift + 1)) - 1u);
    // The sign stayed out of the arithmetic, so ties round away from zero on both sides: -1.5 with
    // 0 bits gives -2.0. The largest half, 0x7bff, would reach 0x7c00 and is truncated to 0x7800,
    // or 32768.
    return int16_t(uint16_t((pattern & 0x8000u) | e));
}

void HalfType::print(std::ostream& out, int16_t bits)
{
    const float value = widen(bits);
    // The stream prints whole numbers without a point, so they get one here: 2 prints as "2.0h"
    // and 0.5 as "0.5h".
    out << value << (value == std::floor(value) ? ".0h" : "h");
}

void HalfType::outputValue(std::ostream& out, const Value& value, bool) const
{
    print(out, value._short);
}

void HalfType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    // A null pointer prints as zero, "0.0h".
    int16_t bits = 0;
    if (valuePointer) std::memcpy(&bits, valuePointer, sizeof bits);
    print(out, bits);
}

} // namespace Qz
