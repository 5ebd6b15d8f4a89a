#ifndef QZ_TYPES_NUMBERTYPES_H
#define QZ_TYPES_NUMBERTYPES_H

#include "core/Type.h"

#include <cstdint>
#include <ostream>

namespace Qz {

// A built-in number type whose values the language computes in T (byte in
// uint8_t, short, int and int64 in their signed widths, float and double),
// held inline in the leading bytes of a value.
template <typename T>
class NumberType : public PrimitiveType
{
  public:
    NumberType(Context* context, const char* name, const MachineRep* rep) : PrimitiveType(context, name, rep) {}

    // A type word followed by a zero value.
    Object* newObject() const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::outputValue;
    // Decimal; floating values that equal their floor get ".0" ("3.0", "inf.0").
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

    static void print(std::ostream& out, T value);
};

// "byte": unsigned 8 bits in the char representation.
class ByteType : public NumberType<uint8_t>
{
  public:
    explicit ByteType(Context* context);
    void load() override;
};

class ShortType : public NumberType<int16_t>
{
  public:
    explicit ShortType(Context* context);
    void load() override;
};

class IntType : public NumberType<int32_t>
{
  public:
    explicit IntType(Context* context);
    void load() override;
};

class Int64Type : public NumberType<int64_t>
{
  public:
    explicit Int64Type(Context* context);
    void load() override;
};

class FloatType : public NumberType<float>
{
  public:
    explicit FloatType(Context* context);
    void load() override;
};

class DoubleType : public NumberType<double>
{
  public:
    explicit DoubleType(Context* context);
    void load() override;
};

// "char": a code point in 32 bits, travelling as an int. It adds and
// subtracts ints, compares, and converts to and from int explicitly.
class CharType : public NumberType<int32_t>
{
  public:
    explicit CharType(Context* context);
    void load() override;
    using Type::outputValue;
    // The code point in UTF-8 between single quotes: 'a'.
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    // "string"(char): the code point in UTF-8, a string of the call's type.
    static void* toString(const Node& node, Thread& thread);
};

} // namespace Qz

#endif
