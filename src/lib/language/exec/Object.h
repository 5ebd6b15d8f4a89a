#ifndef QZ_EXEC_OBJECT_H
#define QZ_EXEC_OBJECT_H

#include "exec/Collector.h"

#include <cstdint>
#include <functional>
#include <map>

namespace Qz {

class Type;

// The base of every run-time object: its first word is its type. Objects are
// allocated through the current allocation policy and never freed by their owner.
class Object
{
  public:
    Object() : type(nullptr) {}
    explicit Object(const Type* t) : type(t) {}
    ~Object();

    // Hands the object to its type's deleteObject.
    void typeDelete();

    // References held by native code outside the collected heap keep the
    // object alive while its count is positive. One thread at a time.
    void retainExternal();
    void releaseExternal();
    // The object's count, 0 when it has no entry.
    static int32_t externalCount(const Object* object);

    using ExternalHeap =
        std::map<Object*, int32_t, std::less<Object*>, GCAllocator<std::pair<Object* const, int32_t>>>;
    static ExternalHeap _externalHeap;

    const Type* type;
};

} // namespace Qz

#endif
