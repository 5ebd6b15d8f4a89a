#ifndef QZ_TYPES_NILTYPE_H
#define QZ_TYPES_NILTYPE_H

#include "core/Class.h"

namespace Qz {

// "nil": the class of the literal nil, a subclass of every class, whose one
// value is the null object pointer.
class NilType : public Class
{
  public:
    explicit NilType(Context* context);

    // The function "nil"(), yielding nil.
    void load() override;
    // Nil has no instances: null.
    Object* newObject() const override { return nullptr; }
    // The node runs for its effects; the value is the null pointer.
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    // Every class.
    bool nebulousIsA(const Class* c) const override;
};

} // namespace Qz

#endif
