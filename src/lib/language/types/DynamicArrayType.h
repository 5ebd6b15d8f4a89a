#ifndef QZ_TYPES_DYNAMICARRAYTYPE_H
#define QZ_TYPES_DYNAMICARRAYTYPE_H

#include "core/Class.h"
#include "exec/Node.h"

#include <cstdint>

namespace Qz {

class DynamicArray;
class MachineRep;

// The class of the resizable arrays "T[]" of one element type. Made only by
// the language context's arrayType, which caches it and adds it beside its
// element type; its load() declares what scripts can do with such arrays.
class DynamicArrayType : public Class
{
  public:
    DynamicArrayType(Context* context, const char* name, Class* base, const Type* elementType, int dimensions);

    // Whether arrays of the element type can hold their elements: its
    // representation is one that has values.
    static bool holds(const Type* elementType);

    void load() override;
    // An array with every length 0 and no buffer.
    Object* newObject() const override;
    size_t objectSize() const override;
    // Archived as a u64 element count and the elements.
    void serialize(Archive::Writer& writer, const void* valuePointer) const override;
    void deserialize(Archive::Reader& reader, void* valuePointer) const override;
    void reconstitute(Archive::Reader& reader, Object* object) const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void deleteObject(Object* object) const override;
    using Class::match;
    // Another dynamic array type matches when its element type does.
    int match(const Type* t, Bindings& bindings) const override;
    // "int[] {1, 2, 3}"; long arrays are cut after element 81 unless the
    // full flag is set; an array met again prints "...ad infinitum...".
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    // The element type for every index; the address of element i, or null
    // beyond the last.
    const Type* fieldType(size_t index) const override;
    void* fieldPointer(Object* object, size_t index) const override;
    const void* fieldPointer(const Object* object, size_t index) const override;
    void constructInstance(void* storage) const override;
    void copyInstance(void* from, void* to) const override;
    // Array objects always hold a pointer to their buffer: never pointer-free.
    void freeze() override;

    const Type* elementType() const { return m_elementType; }
    int64_t dimensionCount() const { return m_dimensionCount; }
    size_t elementSize() const;

    static DynamicArray* dyn_construct(const Node& node, Thread& thread);
    static DynamicArray* dyn_construct_aggregate(const Node& node, Thread& thread);
    static DynamicArray* dyn_copyconstruct(const Node& node, Thread& thread);
    static bool dyn_equals(const Node& node, Thread& thread);
    static void dyn_print(const Node& node, Thread& thread);
    static int32_t dyn_size(const Node& node, Thread& thread);
    static bool dyn_empty(const Node& node, Thread& thread);
    static void* front(const Node& node, Thread& thread);
    static void* back(const Node& node, Thread& thread);
    static void* dyn_index1(const Node& node, Thread& thread);
    static void dyn_resize1(const Node& node, Thread& thread);
    static void clear(const Node& node, Thread& thread);
    static DynamicArray* dyn_rest(const Node& node, Thread& thread);
    // Of elements whose native form is E.
    template <typename E>
    static E push_back(const Node& node, Thread& thread);
    template <typename E>
    static E pop_back(const Node& node, Thread& thread);
    static void erase(const Node& node, Thread& thread);

  private:
    const Type* m_elementType;
    int64_t m_dimensionCount;
};

} // namespace Qz

#endif
