/*
 * Builds union objects in a single collector block: the tag gives the size and becomes the type
 * word, then the payload type constructs itself in the bytes behind it.
 */
#include "core/VariantInstance.h"

#include "core/VariantTagType.h"
#include "exec/GarbageCollector.h"

#include <new>

namespace Qz {

VariantInstance::VariantInstance(const VariantTagType* tag) : Object(tag)
{
    tag->representationType()->constructInstance(field());
}

VariantInstance* VariantInstance::allocate(const VariantTagType* tag)
{
    const size_t bytes = tag->objectSize();
    void* block = (tag->typeFlags() & Type::AtomicFlag) ? GarbageCollector::allocateAtomic(bytes)
                                                         : GarbageCollector::allocate(bytes);
    // Must come before the placement new, which would otherwise construct at a null address.
    if (!block) throw std::bad_alloc();
    return new (block) VariantInstance(tag);
}

const VariantTagType* VariantInstance::tag() const { return static_cast<const VariantTagType*>(type); }

} // namespace Qz
