/*
 * Declares the built-in number types' operators, conversions and limits, and moves their values
 * between nodes, raw bytes and text. A load() collects its declarations in a Rows object, pairing
 * node functions with compiled twins, and publish() then hands them to the scope that holds the
 * type. Limits become symbolic constants inside the type itself. Evaluation and printing are
 * shared through the NumberType template, while char replaces the printing with quoted code
 * points.
 */
#include "types/NumberTypes.h"

#include "core/Context.h"
#include "core/ReferenceType.h"
#include "core/SymbolicConstant.h"
#include "exec/MachineReps.h"
#include "types/BoxedValue.h"
#include "types/Declarations.h"
#include "types/NumberFunctions.h"
#include "types/StringType.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Qz {

namespace Numbers {

// Settles values beyond the float range by hand, because C++ leaves the cast undefined for them.
// The largest float is 2^128 - 2^104, so halfway is 2^128 - 2^103: that value gives infinity, and
// anything between the two gives the largest float. A NaN fails both comparisons and reaches the
// plain cast.
float roundToFloat(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    // Halfway between the largest float and the next power of two: from
    // there on the value rounds to infinity (the largest float's last bit is odd).
    const double halfway = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (value > largest) return value >= halfway ? std::numeric_limits<float>::infinity() : float(largest);
    if (value < -largest) return value <= -halfway ? -std::numeric_limits<float>::infinity() : float(-largest);
    return float(value);
}

} // namespace Numbers

namespace {

using namespace Numbers;
namespace A = Arithmetic;

template <typename T>
T loadValue(const void* p)
{
    // Copying the bytes avoids reading p through a T pointer, which would need matching alignment
    // and type.
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The declarations every number type shares, in the order the types list them.
template <typename T>
class Rows
{
  public:
    Rows(Context* context, const Type* type)
        : declarations(context), t(type->fullyQualifiedName().str()), r(t + "&")
    {
    }

    // Op must supply static members node and twin. The strings in args name the operand types in
    // the order in which both of them take their operands.
    template <typename Op>
    void op(const char* name, unsigned attributes, const std::string& result, std::initializer_list<std::string> args)
    {
        declarations.function(name, nodeFunc(&Op::node), attributes, result, args, &Op::twin);
    }

    // Registers one name twice: without arguments it yields zero, with a reference it reads the
    // value behind it.
    void defaultAndDereference(const char* defaultName)
    {
        op<Default<T>>(defaultName, 0x8060, t, {});
        op<Dereference<T>>(defaultName, 0x8068, t, {r});
    }
    // "+", "-" (both), "*", "/", "%".
    void arithmetic()
    {
        op<Binary<T, A::add<T>>>("+", 0x8065, t, {t, t});
        op<Binary<T, A::sub<T>>>("-", 0x8061, t, {t, t});
        op<Unary<T, A::negate<T>>>("-", 0x8061, t, {t});
        op<Binary<T, A::mult<T>>>("*", 0x8065, t, {t, t});
        op<Binary<T, A::div<T>>>("/", 0x8061, t, {t, t});
        op<Binary<T, A::mod<T>>>("%", 0x8061, t, {t, t});
    }
    // "=" and "+=" to "%=".
    void assignments()
    {
        // Plain assignment is the compound form with second as its operation, which ignores the
        // old value and keeps the right operand.
        op<Assign<T, second<T>>>("=", 0x8003, r, {r, t});
        op<Assign<T, A::add<T>>>("+=", 0x8003, r, {r, t});
        op<Assign<T, A::sub<T>>>("-=", 0x8003, r, {r, t});
        op<Assign<T, A::mult<T>>>("*=", 0x8003, r, {r, t});
        op<Assign<T, A::div<T>>>("/=", 0x8003, r, {r, t});
        op<Assign<T, A::mod<T>>>("%=", 0x8003, r, {r, t});
    }
    // The caller passes the attributes because the integer types and the floating types use
    // different ones.
    void conditional(unsigned attributes) { op<Conditional<T>>("?:", attributes, t, {"bool", t, t}); }
    void comparisons()
    {
        op<Compare<T, equal<T>>>("==", 0x8065, "bool", {t, t});
        op<Compare<T, notEqual<T>>>("!=", 0x8065, "bool", {t, t});
        op<Compare<T, greaterEqual<T>>>(">=", 0x8061, "bool", {t, t});
        op<Compare<T, lessEqual<T>>>("<=", 0x8061, "bool", {t, t});
        op<Compare<T, less<T>>>("<", 0x8061, "bool", {t, t});
        op<Compare<T, greater<T>>>(">", 0x8061, "bool", {t, t});
    }
    void bitwise()
    {
        op<Binary<T, bitOr<T>>>("|", 0x8065, t, {t, t});
        op<Binary<T, bitAnd<T>>>("&", 0x8065, t, {t, t});
        op<Binary<T, bitXor<T>>>("^", 0x8065, t, {t, t});
        op<Unary<T, bitNot<T>>>("~", 0x8061, t, {t});
        // Counts have type T as well. A byte count of 200 travels as the signed value -56 and is
        // turned back into 200 before the shift sees it.
        op<Shift<T, A::shiftLeft<T>>>("<<", 0x8061, t, {t, t});
        op<Shift<T, A::shiftRight<T>>>(">>", 0x8061, t, {t, t});
    }
    void steps()
    {
        op<Step<T, 1, false>>("pre++", 0x8061, t, {r});
        op<Step<T, 1, true>>("post++", 0x8061, t, {r});
        // The delta is converted to T first, so for a byte -1 becomes 255 and the step down relies
        // on add wrapping: 5 + 255 is 4 in eight bits.
        op<Step<T, -1, false>>("pre--", 0x8061, t, {r});
        op<Step<T, -1, true>>("post--", 0x8061, t, {r});
    }
    // The integer rows after the conversions: assignments to the shifts and steps.
    void integerTail()
    {
        assignments();
        conditional(0x61);
        comparisons();
        bitwise();
        steps();
    }
    // The name and result need not be the type being loaded, so a type can also declare
    // conversions away from itself, as byte does with "int".
    template <typename To, typename From, To (*Convert)(From)>
    void conversion(const char* name, unsigned attributes, const std::string& result, const std::string& from)
    {
        op<Conversion<To, From, Convert>>(name, attributes, result, {from});
    }

    // The reference type first, then every function, into the scope holding the type.
    void publish(Type* type)
    {
        type->scope()->addSymbol(new ReferenceType(type->context(), (type->name().str() + "&").c_str(), type));
        declarations.publish(type->scope());
    }

    Declarations declarations;
    // The constructor builds r from t, so t must stay declared before r.
    const std::string t;
    const std::string r;
};

// T is deduced from value, so the argument's C++ type decides how the constant is stored and has
// to fit the type called typeName.
template <typename T>
SymbolicConstant* constant(Context* context, const char* name, const char* typeName, T value)
{
    return new SymbolicConstant(context, name, typeName, Value::holding(value));
}

// The standard limits of a floating type, into the type itself.
template <typename T>
void addFloatingLimits(Type* type)
{
    using L = std::numeric_limits<T>;
    Context* c = type->context();
    const std::string t = type->fullyQualifiedName().str();
    // Points into t, which must therefore outlive the calls below.
    const char* n = t.c_str();
    // For floating types min is the smallest positive normal value, not the most negative one,
    // which is -max. The final nullptr ends the argument list.
    type->addSymbols(constant(c, "integral", "bool", false), constant(c, "max", n, L::max()),
                     constant(c, "min", n, L::min()), constant(c, "epsilon", n, L::epsilon()),
                     constant(c, "digits", "int", int32_t(L::digits)),
                     constant(c, "digits10", "int", int32_t(L::digits10)), constant(c, "infinity", n, L::infinity()),
                     constant(c, "quiet_NaN", n, L::quiet_NaN()), constant(c, "signaling_NaN", n, L::signaling_NaN()),
                     constant(c, "denorm_min", n, L::denorm_min()), nullptr);
}

template <typename T>
void addIntegerLimits(Type* type)
{
    const std::string t = type->fullyQualifiedName().str();
    // The limits are stored as the native type: byte's 255 becomes the signed char -1, which has
    // the same bits and reads back as 255 in uint8_t.
    type->addSymbols(constant(type->context(), "max", t.c_str(), Native<T>(std::numeric_limits<T>::max())),
                     constant(type->context(), "min", t.c_str(), Native<T>(std::numeric_limits<T>::min())), nullptr);
}

// The float and double rows around their own conversions.
template <typename T, typename Convert>
void loadFloating(Type* type, const char* name, Convert conversions)
{
    addFloatingLimits<T>(type);
    Rows<T> rows(type->context(), type);
    rows.defaultAndDereference(name);
    rows.arithmetic();
    conversions(rows);
    rows.assignments();
    rows.conditional(0x8061);
    rows.declarations.function("print", nodeFunc(&Print<T>::node), 0, "void", {rows.t}, &Print<T>::twin);
    rows.comparisons();
    rows.steps();
    rows.publish(type);
}

} // namespace

template <typename T>
Object* NumberType<T>::newObject() const
{
    return newBoxedValue(this);
}

// Asks the node for Native<T>, the type in which the node functions return their results; for a
// byte that is int8_t, not uint8_t.
template <typename T>
Value NumberType<T>::nodeEval(const Node* node, Thread& thread) const
{
    return Value::holding(node->evalAs<Native<T>>(thread));
}

template <typename T>
void NumberType<T>::nodeEval(void* out, const Node* node, Thread& thread) const
{
    const Native<T> value = node->evalAs<Native<T>>(thread);
    // Writes sizeof(T) bytes, one for a byte and eight for an int64, and leaves the rest of a
    // larger slot as it was.
    std::memcpy(out, &value, sizeof value);
}

template <typename T>
void NumberType<T>::outputValue(std::ostream& out, const Value& value, bool) const
{
    // Reads the leading bytes as T rather than Native<T>, so a byte held as -1 prints as 255.
    print(out, loadValue<T>(&value));
}

template <typename T>
void NumberType<T>::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    // A null pointer prints as zero, which is "0" for integers and "0.0" for floating types.
    print(out, valuePointer ? loadValue<T>(valuePointer) : T(0));
}

template <typename T>
void NumberType<T>::print(std::ostream& out, T value)
{
    // The floor test looks at the value, not at the text: with default stream settings 2.0000001
    // prints as "2" without a suffix, and 1e20 as "1e+20.0". NaN is unequal to itself and gets
    // none. In the integer branch the unary plus promotes a byte to int, so 65 prints as a number
    // and not as the letter A.
    if constexpr (std::is_floating_point_v<T>)
    {
        out << value;
        if (value == std::floor(value)) out << ".0";
    }
    else
        out << +value;
}

// The member templates are defined in this source file, so other files can link only against the
// instantiations listed here. A number type computed in another T needs its own line.
template class NumberType<uint8_t>;
template class NumberType<int16_t>;
template class NumberType<int32_t>;
template class NumberType<int64_t>;
template class NumberType<float>;
template class NumberType<double>;

ByteType::ByteType(Context* context) : NumberType(context, "byte", CharRep::_rep) {}

void ByteType::load()
{
    using B = uint8_t;
    Rows<B> rows(context(), this);
    rows.defaultAndDereference("byte");
    rows.conversion<B, int64_t, narrow<B, int64_t>>("byte", 0x8078, rows.t, "int64");
    rows.conversion<B, int32_t, narrow<B, int32_t>>("byte", 0x8078, rows.t, "int");
    // A char travels as int32_t, so this repeats the int conversion under another argument type.
    // The low eight bits are kept: 300 becomes 44.
    rows.conversion<B, int32_t, narrow<B, int32_t>>("byte", 0x8078, rows.t, "char");
    // A byte of 200 arrives as -56 and is read as uint8_t again before widening, so the int is
    // 200.
    rows.conversion<int32_t, B, widen<int32_t, B>>("int", 0x8068, "int", rows.t);
    rows.arithmetic();
    rows.integerTail();
    rows.publish(this);
    addIntegerLimits<B>(this);
}

ShortType::ShortType(Context* context) : NumberType(context, "short", ShortRep::_rep) {}

void ShortType::load()
{
    using S = int16_t;
    Rows<S> rows(context(), this);
    rows.op<Default<S>>("short", 0x8060, rows.t, {});
    // This row sits between the default and the dereference, so the helper that adds those two
    // together cannot be used here.
    rows.conversion<S, int32_t, narrow<S, int32_t>>("short", 0x8078, rows.t, "int");
    rows.op<Dereference<S>>("short", 0x8068, rows.t, {rows.r});
    rows.conversion<int32_t, S, widen<int32_t, S>>("int", 0x8068, "int", rows.t);
    rows.arithmetic();
    // Only the step to 32 bits saturates. 70000.0 becomes 70000 and then 4464, its low 16 bits,
    // while 1e10 becomes 2147483647 and then -1.
    rows.conversion<S, float, saturateThenNarrow<S, float>>("short", 0x8078, rows.t, "float");
    rows.integerTail();
    rows.publish(this);
    addIntegerLimits<S>(this);
}

IntType::IntType(Context* context) : NumberType(context, "int", IntRep::_rep) {}

void IntType::load()
{
    using I = int32_t;
    Rows<I> rows(context(), this);
    rows.defaultAndDereference("int");
    rows.arithmetic();
    // Values beyond the range stop at its ends: 3e9 becomes 2147483647. The conversions to int
    // from byte, short, int64 and char are declared by those types' own load().
    rows.conversion<I, float, saturate<I, float>>("int", 0x8078, rows.t, "float");
    rows.conversion<I, double, saturate<I, double>>("int", 0x8078, rows.t, "double");
    rows.integerTail();
    rows.publish(this);
    addIntegerLimits<I>(this);
}

Int64Type::Int64Type(Context* context) : NumberType(context, "int64", Int64Rep::_rep) {}

void Int64Type::load()
{
    using L = int64_t;
    Rows<L> rows(context(), this);
    rows.defaultAndDereference("int64");
    rows.conversion<int32_t, L, narrow<int32_t, L>>("int", 0x8078, "int", rows.t);
    rows.conversion<L, int32_t, widen<L, int32_t>>("int64", 0x8068, rows.t, "int");
    rows.arithmetic();
    rows.conversion<L, float, saturate<L, float>>("int64", 0x8078, rows.t, "float");
    rows.integerTail();
    rows.publish(this);
    addIntegerLimits<L>(this);
}

FloatType::FloatType(Context* context) : NumberType(context, "float", FloatRep::_rep) {}

void FloatType::load()
{
    loadFloating<float>(this, "float", [](Rows<float>& rows) {
        // Despite the helper's name this can lose digits, as a float has 24 significant bits:
        // 16777217 becomes 16777216.
        rows.conversion<float, int32_t, widen<float, int32_t>>("float", 0x8068, rows.t, "int");
        rows.conversion<float, double, roundToFloat>("float", 0x8078, rows.t, "double");
        rows.conversion<float, int64_t, widen<float, int64_t>>("float", 0x8068, rows.t, "int64");
    });
}

DoubleType::DoubleType(Context* context) : NumberType(context, "double", DoubleRep::_rep) {}

void DoubleType::load()
{
    loadFloating<double>(this, "double", [](Rows<double>& rows) {
        rows.conversion<double, int32_t, widen<double, int32_t>>("double", 0x8068, rows.t, "int");
        rows.conversion<double, float, widen<double, float>>("double", 0x8068, rows.t, "float");
        // Exact up to 2^53 in magnitude; larger integers may be rounded.
        rows.conversion<double, int64_t, widen<double, int64_t>>("double", 0x8068, rows.t, "int64");
    });
}

CharType::CharType(Context* context) : NumberType(context, "char", IntRep::_rep) {}

void CharType::load()
{
    using I = int32_t;
    // The rows are spelled out because operand types are mixed: 'a' + 1 is the char 'b', while 'd'
    // - 'a' is the int 3. Both sides travel as int32_t, so the int operations serve unchanged.
    Rows<I> rows(context(), this);
    const std::string& c = rows.t;
    const std::string& r = rows.r;
    rows.op<Default<I>>("char", 0x8060, c, {});
    rows.declarations.function("char", nodeFunc(&Dereference<I>::node), 0x8068, c, {r});
    rows.declarations.function("string", nodeFunc(toString), 0x8068, "string", {c});
    // Both directions keep the number as it is, with no check that it is a valid code point.
    rows.conversion<I, I, identity<I>>("char", 0x8060, c, "int");
    rows.conversion<I, I, identity<I>>("int", 0x8060, "int", c);
    rows.op<Assign<I, second<I>>>("=", 0x8003, r, {r, c});
    rows.op<Conditional<I>>("?:", 0x8061, c, {"bool", c, c});
    rows.op<Binary<I, A::add<I>>>("+", 0x8065, c, {c, "int"});
    rows.op<Binary<I, A::sub<I>>>("-", 0x8061, "int", {c, c});
    rows.op<Binary<I, A::sub<I>>>("-", 0x8061, c, {c, "int"});
    rows.op<Assign<I, A::add<I>>>("+=", 0x8003, r, {r, "int"});
    rows.op<Assign<I, A::sub<I>>>("-=", 0x8003, r, {r, "int"});
    rows.op<Compare<I, equal<I>>>("==", 0x8065, "bool", {c, c});
    rows.op<Compare<I, notEqual<I>>>("!=", 0x8065, "bool", {c, c});
    rows.op<Compare<I, greaterEqual<I>>>(">=", 0x8061, "bool", {c, c});
    rows.op<Compare<I, lessEqual<I>>>("<=", 0x8061, "bool", {c, c});
    rows.op<Compare<I, less<I>>>("<", 0x8061, "bool", {c, c});
    rows.op<Compare<I, greater<I>>>(">", 0x8061, "bool", {c, c});
    rows.steps();
    rows.publish(this);
}

void* CharType::toString(const Node& node, Thread& thread)
{
    const StringType::Text text = StringType::encodeCodePoint(node.arg(0)->evalAs<int32_t>(thread));
    // The cast is unchecked and relies on the call node's type being a StringType, which matches
    // the "string" result declared in load(). The new string is allocated through that type.
    return static_cast<const StringType*>(node.type())->allocate(text);
}

void CharType::outputValue(std::ostream& out, const Value& value, bool) const
{
    StringType::outputQuotedCodePoint(out, value._int, '\'');
}

void CharType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    // A null pointer prints as code point 0 in quotes.
    StringType::outputQuotedCodePoint(out, valuePointer ? loadValue<int32_t>(valuePointer) : 0, '\'');
}

} // namespace Qz
