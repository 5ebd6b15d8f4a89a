#ifndef QZ_MODULES_NAMETYPE_H
#define QZ_MODULES_NAMETYPE_H

#include "core/Type.h"

namespace Qz {

// The runtime module's type "name": interned names of the context's pool,
// held as the pooled text's address (null for nil). They print as quoted
// strings, nil as "".
class NameType : public PrimitiveType
{
  public:
    NameType(Context* context, const char* name);

    // "name&" and the dereference into the module; "=" and string(name)
    // into the global scope.
    void load() override;
    // A boxed nil name.
    Object* newObject() const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

    static void* dereference(const Node& node, Thread& thread);
    static void* assign(const Node& node, Thread& thread);
    static void* to_string(const Node& node, Thread& thread);
};

} // namespace Qz

#endif
