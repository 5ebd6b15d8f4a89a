#ifndef QZ_CORE_STRUCTTYPE_H
#define QZ_CORE_STRUCTTYPE_H

#include "core/Class.h"
#include "core/Name.h"
#include "exec/Collector.h"

#include <string>
#include <utility>
#include <vector>

namespace Qz {

class ClassInstance;

// A named record of named fields: a class without base, made by the context
// in the scope it is declared in. Its constructor takes the instance to fill
// (from "__allocate") and then optional field values in field order.
class StructType : public Class
{
  public:
    using FieldList = std::vector<std::pair<std::string, const Type*>>;

    StructType(Context* context, const char* name, const FieldList& fields);

    // The fields, the reference type with its conversion and "=", "__allocate"
    // and the constructor.
    void load() override;


    // A new instance of the call's result type.
    static void* defaultConstructor(const Node& node, Thread& thread);
    // Argument 0 (the instance), its field i set from argument i + 1 where given.
    static void* aggregateConstructor(const Node& node, Thread& thread);

  private:
    // Kept on the collected heap with the type, which is never destroyed by its owner.
    std::vector<std::pair<GCString, const Type*>, GCAllocator<std::pair<GCString, const Type*>>> m_fields;
};

} // namespace Qz

#endif
