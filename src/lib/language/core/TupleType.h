#ifndef QZ_CORE_TUPLETYPE_H
#define QZ_CORE_TUPLETYPE_H

#include "core/Class.h"
#include "exec/Collector.h"

#include <vector>

namespace Qz {

class ClassInstance;

// An anonymous record named after its element types, "(int,float)": a class
// without base whose fields are "_0", "_1", ... The context keeps one per
// name in the global module. Its values are not mutable objects, so a pure
// function returning one may be reduced at compile time.
class TupleType : public Class
{
  public:
    using ElementList = std::vector<const Type*, GCAllocator<const Type*>>;

    TupleType(Context* context, const char* name, const std::vector<const Type*>& elements);

    // The fields, the reference type, its conversion and "=", and the
    // constructors without and with every element.
    void load() override;
    // "(1, 2.5)"; a tuple met again in the same pass prints "(...ad infinitum...)".
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

    const ElementList& elements() const { return m_elements; }

    // A new instance of the call's result type.
    static void* defaultConstructor(const Node& node, Thread& thread);
    // A new instance whose field i is evaluated from argument i.
    static void* aggregateConstructor(const Node& node, Thread& thread);

  private:
    ElementList m_elements;
};

} // namespace Qz

#endif
