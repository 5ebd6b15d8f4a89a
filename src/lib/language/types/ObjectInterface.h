#ifndef QZ_TYPES_OBJECTINTERFACE_H
#define QZ_TYPES_OBJECTINTERFACE_H

#include "core/Interface.h"

namespace Qz {

// "object": the interface every class implements, through its one native
// function "identity", so a value of any class (or nil) can be held as an object.
class ObjectInterface : public Interface
{
  public:
    explicit ObjectInterface(Context* context);

    // "object&", "object"(object&), the member "identity" and "=".
    void load() override;

    // Its argument, unchanged.
    static void* identity(const Node& node, Thread& thread);
};

} // namespace Qz

#endif
