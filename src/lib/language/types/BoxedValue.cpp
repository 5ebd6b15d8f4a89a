/*
 * Allocates boxed values in collected memory, throwing std::bad_alloc when the collector returns
 * none.
 */
#include "types/BoxedValue.h"

#include "exec/GarbageCollector.h"

#include <new>

namespace Qz {

Object* newBoxedValue(const Type* type)
{
    void* block = GarbageCollector::allocateAtomic(sizeof(BoxedValue));
    if (!block) throw std::bad_alloc();
    return new (block) BoxedValue(type);
}

} // namespace Qz
