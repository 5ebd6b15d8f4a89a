#ifndef QZ_CORE_REFERENCETYPE_H
#define QZ_CORE_REFERENCETYPE_H

#include "core/Type.h"

namespace Qz {

// The type of references to values of another type: a reference value is the
// address of the storage that holds the value (a stack slot, a global cell, a
// field). Making one makes it its type's reference type.
class ReferenceType : public Type
{
  public:
    ReferenceType(Context* context, const char* name, Type* referenced);

    Object* newObject() const override { return nullptr; }
    void load() override {}
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::match;
    // Only this very reference type.
    int match(const Type* t, Bindings& bindings) const override;
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    // The referenced value, as its own type prints it.
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

    const Type* dereferencedType() const { return m_dereferenced; }

  private:
    Type* m_dereferenced;
};

} // namespace Qz

#endif
