#ifndef QZ_TYPES_VECTORTYPE_H
#define QZ_TYPES_VECTORTYPE_H

#include "core/Type.h"
#include "core/TypeModifier.h"

namespace Qz {

// The value types "vector float[N]" for N = 2, 3 and 4: N floats x, y, z, w
// carried inline in a value. Its load() declares the constructors (missing
// components 0), component-wise arithmetic and assignments, comparison,
// print, dot, mag, normalize, cross (N >= 3) and component indexing.
template <int N>
class VectorType : public PrimitiveType
{
  public:
    VectorType(Context* context, const char* name, const Type* componentType);

    void load() override;
    Object* newObject() const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::outputValue;
    // "<1, 2.5, 3>".
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

  private:
    const Type* m_componentType;
};

// "vector": maps float[4], float[3] and float[2], and nothing else, to their
// vector types, made once.
class VectorTypeModifier : public TypeModifier
{
  public:
    explicit VectorTypeModifier(Context* context) : TypeModifier(context, "vector") {}
    const Type* transform(const Type* type, Context* context) const override;

  private:
    mutable const Type* m_vector4 = nullptr;
    mutable const Type* m_vector3 = nullptr;
    mutable const Type* m_vector2 = nullptr;
};

} // namespace Qz

#endif
