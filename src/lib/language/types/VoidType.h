#ifndef QZ_TYPES_VOIDTYPE_H
#define QZ_TYPES_VOIDTYPE_H

#include "core/Type.h"

namespace Qz {

// "void": the type of expressions that yield nothing. Every value converts
// to it implicitly.
class VoidType : public PrimitiveType
{
  public:
    explicit VoidType(Context* context);

    // "void"(anything): evaluates its argument once and drops the value.
    void load() override;
    // A type word and an empty cell.
    Object* newObject() const override;
    // The node runs; the value is all zero, and nothing is stored.
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    void constructInstance(void*) const override {}
};

} // namespace Qz

#endif
