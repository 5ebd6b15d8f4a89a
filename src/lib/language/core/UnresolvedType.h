#ifndef QZ_CORE_UNRESOLVEDTYPE_H
#define QZ_CORE_UNRESOLVEDTYPE_H

#include "core/Type.h"

namespace Qz {

// "type*": the type of placeholder nodes and of locals whose type comes from
// their first assignment. It holds no values.
class UnresolvedType : public Type
{
  public:
    explicit UnresolvedType(Context* context);

    Object* newObject() const override { return nullptr; }
    // Runs the node and yields nothing.
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void*, const Node*, Thread&) const override {}
    using Type::outputValue;
    // "unresolved value?".
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
};

} // namespace Qz

#endif
