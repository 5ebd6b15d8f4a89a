/*
 * Instantiates the node functions of each value kind and builds the representations. A constructor
 * lets its base fill the slot table, then publishes the object in the class's _rep, which the
 * destructor resets to null.
 */
#include "exec/MachineReps.h"

namespace Qz {

// Each kind's _rep is defined here only, so the runtime and its users share one.
template <typename Self, typename T>
MachineRep* NativeRep<Self, T>::_rep = nullptr;

template class NativeRep<FloatRep, float>;
template class NativeRep<DoubleRep, double>;
template class NativeRep<IntRep, int32_t>;
template class NativeRep<Int64Rep, int64_t>;
template class NativeRep<ShortRep, int16_t>;
template class NativeRep<CharRep, int8_t>;
template class NativeRep<BoolRep, bool>;
template class NativeRep<PointerRep, void*>;
template class NativeRep<Vector4FloatRep, Vector<float, 4>>;
template class NativeRep<Vector3FloatRep, Vector<float, 3>>;
template class NativeRep<Vector2FloatRep, Vector<float, 2>>;
// Instantiating a VectorRep does not explicitly instantiate its base's members, hence the separate
// NativeRep lines for vectors above.
template class VectorRep<Vector4FloatRep, 4>;
template class VectorRep<Vector3FloatRep, 3>;
template class VectorRep<Vector2FloatRep, 2>;

MachineRep* VoidRep::_rep = nullptr;

// Size and alignments stay 0, and the stack, global and member access slots stay null, as there is
// no value to reach.
VoidRep::VoidRep() : MachineRep("void", "v")
{
    _rep = this;
    // The qualifier is needed because VoidRep's own static function `constant` hides the slot of
    // that name.
    MachineRep::constant = nodeFunc<void>(&VoidRep::constant);
    fillCallSlots<void>();
    fillBlockSlots<void>();
    fillVariantSlots<void>();
}

VoidRep::~VoidRep() { _rep = nullptr; }

FloatRep::FloatRep() : NativeRep("float", "f") { _rep = this; }
DoubleRep::DoubleRep() : NativeRep("double", "F") { _rep = this; }
IntRep::IntRep() : NativeRep("int", "i") { _rep = this; }
// The 4 overrides the default alignof(int64_t): after a 4-byte field at offset 0, an int64 field
// starts at offset 4, not 8.
Int64Rep::Int64Rep() : NativeRep("int64", "L", 4) { _rep = this; }
ShortRep::ShortRep() : NativeRep("short", "s") { _rep = this; }
CharRep::CharRep() : NativeRep("char", "c") { _rep = this; }
BoolRep::BoolRep() : NativeRep("bool", "b") { _rep = this; }
PointerRep::PointerRep() : NativeRep("Pointer", "p") { _rep = this; }
// FloatRep::_rep is read at this moment, so a FloatRep must already exist; otherwise elementRep
// would stay null.
Vector4FloatRep::Vector4FloatRep() : VectorRep("Vector4f", "4f", FloatRep::_rep) { _rep = this; }
Vector3FloatRep::Vector3FloatRep() : VectorRep("Vector3f", "3f", FloatRep::_rep) { _rep = this; }
Vector2FloatRep::Vector2FloatRep() : VectorRep("Vector2f", "2f", FloatRep::_rep) { _rep = this; }

} // namespace Qz
