#ifndef QZ_COMPILER_TYPEVARIABLE_H
#define QZ_COMPILER_TYPEVARIABLE_H

#include "core/Type.h"

namespace Qz {

// 'a in the signature of a polymorphic function: a type that stands for any
// type, the same one everywhere the name is used in one scope. Overload
// resolution binds it to the argument's type, and the function is then
// specialised for the bound types. It has no values of its own.
class TypeVariable : public Type
{
  public:
    // The name includes the apostrophe.
    TypeVariable(Context* context, const char* name);

    // The unresolved type: a node typed by a type variable waits for the
    // specialisation to know what it computes.
    const Type* nodeReturnType(const Node* node) const override;
    Object* newObject() const override { return nullptr; }
    // Runs the node and yields a zero value.
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void*, const Node*, Thread&) const override {}
    using Type::match;
    // Binds the variable to t when unbound (1); when bound, 1 for the same
    // type and 2 for another.
    int match(const Type* t, Bindings& bindings) const override;
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
};

} // namespace Qz

#endif
