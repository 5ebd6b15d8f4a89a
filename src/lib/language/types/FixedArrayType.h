#ifndef QZ_TYPES_FIXEDARRAYTYPE_H
#define QZ_TYPES_FIXEDARRAYTYPE_H

#include "core/Class.h"
#include "exec/Collector.h"

#include <cstdint>
#include <vector>

namespace Qz {

class FixedArray;
class Node;
class Thread;

// The class of arrays whose lengths are part of the type, such as
// "float[4]" or "float[4,4]". Made only by the language context's arrayType;
// its load() declares construction, copy, comparison, printing, size and
// indexing with one index per length.
class FixedArrayType : public Class
{
  public:
    using Dimensions = std::vector<uint64_t, GCAllocator<uint64_t>>;

    FixedArrayType(Context* context, const char* name, Class* base, const Type* elementType, const uint64_t* dims,
                   uint64_t n);

    void load() override;
    using Class::match;
    // "float[2,2] {1.0, 0.0, 0.0, 1.0}": every element, however many; an
    // array met again prints "...ad infinitum...".
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    // The element type for every index; the address of element i, or null
    // beyond the last.
    const Type* fieldType(size_t index) const override;
    void* fieldPointer(Object* object, size_t index) const override;
    const void* fieldPointer(const Object* object, size_t index) const override;
    // Arrays are always scanned, whatever their elements.
    void freeze() override;

    const Type* elementType() const { return m_elementType; }
    const Dimensions& dimensions() const { return m_dimensions; }
    // The product of the lengths.
    uint64_t elementCount() const { return m_elementCount; }
    size_t elementSize() const;

    static FixedArray* fixed_construct(const Node& node, Thread& thread);
    static FixedArray* fixed_construct_aggregate(const Node& node, Thread& thread);
    static FixedArray* fixed_copyconstruct(const Node& node, Thread& thread);
    static bool fixed_equals(const Node& node, Thread& thread);
    static void fixed_print(const Node& node, Thread& thread);
    static int32_t fixed_size(const Node& node, Thread& thread);
    static void* fixed_index1(const Node& node, Thread& thread);
    static void* fixed_indexN(const Node& node, Thread& thread);

  protected:
    size_t instanceDataSize() const override;

  private:
    const Type* m_elementType;
    Dimensions m_dimensions;
    uint64_t m_elementCount;
};

} // namespace Qz

#endif
