#ifndef QZ_CORE_VARIANTTYPE_H
#define QZ_CORE_VARIANTTYPE_H

#include "core/Type.h"

#include <cstdint>

namespace Qz {

// A tagged union: its tags (VariantTagType) are declared inside it and
// numbered in the order they are added. A union value is a pointer to a
// VariantInstance whose type word is its tag.
class VariantType : public Type
{
  public:
    VariantType(Context* context, const char* name);

    // A tag added here gets the next tag number, then loads.
    void addSymbol(Symbol* symbol) override;

    Object* newObject() const override { return nullptr; }
    size_t objectSize() const override { return 0; }
    Value nodeEval(const Node* node, Thread& thread) const override { return evalPointer(node, thread); }
    void nodeEval(void* out, const Node* node, Thread& thread) const override { evalPointer(out, node, thread); }
    using Type::match;
    // The union itself or one of its tags.
    int match(const Type* t, Bindings& bindings) const override;
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    // "nil", or the value as its tag prints it.
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    void constructInstance(void*) const override {}
    // The tag of the object at `from` copies it.
    void copyInstance(void* from, void* to) const override;

  private:
    int64_t m_nextTagNumber = 0;
};

} // namespace Qz

#endif
