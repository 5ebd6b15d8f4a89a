#ifndef QZ_EXEC_VARIANTS_H
#define QZ_EXEC_VARIANTS_H

#include "exec/Node.h"

namespace Qz {

class Thread;

// The node functions that build and take apart union objects, for payloads
// of native type T; each representation holds the copies of its own T. The
// pointer copies keep the payload object inline: they copy it in and hand
// out its address. The void copies have no payload.
template <typename T>
struct Variants
{
    // A new object of the tag whose constructor the node calls, holding
    // argument 0; a nil object to copy in raises "nil argument to function".
    static void* variantConstructor(const Node& node, Thread& thread);
    // The payload of the union object of argument 0; nil raises "nil
    // argument to function".
    static T unpackVariant(const Node& node, Thread& thread);
};

} // namespace Qz

#endif
