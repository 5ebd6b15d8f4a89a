#ifndef QZ_EXEC_MACHINEREPS_H
#define QZ_EXEC_MACHINEREPS_H

#include "exec/NativeRep.h"

#include <cstdint>

namespace Qz {

// The twelve kinds of values. Each has one instance, made by the
// GenericMachine and reachable through its class's _rep.

// No value: its constant reads nothing and yields nothing.
class VoidRep final : public MachineRep
{
  public:
    VoidRep();
    ~VoidRep() override;

    void* valuePointer(Value&) const override { return nullptr; }
    const void* valuePointer(const Value&) const override { return nullptr; }
    Value value(void*) const override { return Value(); }

    static void constant(const Node&, Thread&) {}

    static MachineRep* _rep;
};

class FloatRep final : public NativeRep<FloatRep, float>
{
  public:
    FloatRep();
};

class DoubleRep final : public NativeRep<DoubleRep, double>
{
  public:
    DoubleRep();
};

class IntRep final : public NativeRep<IntRep, int32_t>
{
  public:
    IntRep();
};

// Fields of int64 align to 4 bytes.
class Int64Rep final : public NativeRep<Int64Rep, int64_t>
{
  public:
    Int64Rep();
};

class ShortRep final : public NativeRep<ShortRep, int16_t>
{
  public:
    ShortRep();
};

class CharRep final : public NativeRep<CharRep, int8_t>
{
  public:
    CharRep();
};

class BoolRep final : public NativeRep<BoolRep, bool>
{
  public:
    BoolRep();
};

class PointerRep final : public NativeRep<PointerRep, void*>
{
  public:
    PointerRep();
};

class Vector4FloatRep final : public VectorRep<Vector4FloatRep, 4>
{
  public:
    Vector4FloatRep();
};

class Vector3FloatRep final : public VectorRep<Vector3FloatRep, 3>
{
  public:
    Vector3FloatRep();
};

class Vector2FloatRep final : public VectorRep<Vector2FloatRep, 2>
{
  public:
    Vector2FloatRep();
};

// Each kind's _rep is defined once, in the runtime (MachineReps.cpp).
extern template MachineRep* NativeRep<FloatRep, float>::_rep;
extern template MachineRep* NativeRep<DoubleRep, double>::_rep;
extern template MachineRep* NativeRep<IntRep, int32_t>::_rep;
extern template MachineRep* NativeRep<Int64Rep, int64_t>::_rep;
extern template MachineRep* NativeRep<ShortRep, int16_t>::_rep;
extern template MachineRep* NativeRep<CharRep, int8_t>::_rep;
extern template MachineRep* NativeRep<BoolRep, bool>::_rep;
extern template MachineRep* NativeRep<PointerRep, void*>::_rep;
extern template MachineRep* NativeRep<Vector4FloatRep, Vector<float, 4>>::_rep;
extern template MachineRep* NativeRep<Vector3FloatRep, Vector<float, 3>>::_rep;
extern template MachineRep* NativeRep<Vector2FloatRep, Vector<float, 2>>::_rep;

} // namespace Qz

#endif
