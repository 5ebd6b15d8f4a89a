/*
 * Builds union objects around a payload and hands the payload back, with one copy of the code per
 * native type. Construction takes the tag from the scope of the node's symbol, allocates the
 * object for it and fills its field; unpacking starts from the object that argument 0 yields.
 * Whether a payload is copied as an object, copied as raw bytes or absent is settled at compile
 * time by T, so both directions must use the same T for a tag.
 */
#include "exec/Variants.h"

#include "core/Class.h"
#include "core/VariantInstance.h"
#include "core/VariantTagType.h"
#include "exec/Exception.h"
#include "exec/Thread.h"
#include "exec/ValueAccess.h"
#include "exec/Vector.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Qz {

namespace {

// The union object of argument 0, which must not be nil.
VariantInstance* unionObject(const Node& node, Thread& thread)
{
    auto* object = static_cast<VariantInstance*>(node.arg(0)->evalAs<void*>(thread));
    if (!object) throw NilArgumentException(thread, nullptr);
    return object;
}

} // namespace

template <typename T>
void* Variants<T>::variantConstructor(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const auto* tag = static_cast<const VariantTagType*>(node.symbol->scope());
    VariantInstance* object = VariantInstance::allocate(tag);
    if constexpr (std::is_same_v<T, void*>)
    {
        void* source = node.arg(0)->evalAs<void*>(thread);
        if (!source) throw NilArgumentException(thread, nullptr);
        const Type* payloadType = tag->representationType();
        // The payload type does the copying, so the union object holds its own copy and later
        // changes to the source object's own fields do not show in it.
        payloadType->copyInstance(source, object->field());
        // The place holds a payload of its own type's size: an object of a
        // derived class is copied as far as that type goes, and becomes one.
        auto* copy = static_cast<Object*>(object->field());
        if (dynamic_cast<const Class*>(payloadType) && copy->type != payloadType) copy->type = payloadType;
    }
    else if constexpr (!std::is_void_v<T>)
    {
        const T payload = node.arg(0)->evalAs<T>(thread);
        // Only the payload's own size is written: 12 bytes for a three-float vector, 1 for a bool.
        std::memcpy(object->field(), &payload, sizeof payload);
    }
    return object;
}

template <typename T>
T Variants<T>::unpackVariant(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // The void copy also evaluates its argument, so a nil union object raises even where there is
    // no payload to read.
    VariantInstance* object = unionObject(node, thread);
    // The result points into the union object, so writing through it changes the union itself. The
    // other payloads are returned by value.
    if constexpr (std::is_same_v<T, void*>)
        return object->field();
    else if constexpr (!std::is_void_v<T>)
        return ValueAccess::load<T>(object->field());
}

// The templates are defined in this source file, so a payload type needs its line here or its
// users fail to link.
template struct Variants<void>;
template struct Variants<float>;
template struct Variants<double>;
template struct Variants<int32_t>;
template struct Variants<int64_t>;
template struct Variants<int16_t>;
template struct Variants<int8_t>;
template struct Variants<bool>;
template struct Variants<void*>;
template struct Variants<Vector<float, 4>>;
template struct Variants<Vector<float, 3>>;
template struct Variants<Vector<float, 2>>;

} // namespace Qz
