#ifndef QZ_TYPES_DYNAMICARRAY_H
#define QZ_TYPES_DYNAMICARRAY_H

#include "core/ClassInstance.h"
#include "exec/GarbageCollector.h"

#include <cstddef>
#include <vector>

namespace Qz {

class Class;
class Thread;

// A resizable array object: its lengths (one per dimension) and a buffer of
// packed elements of the element type's representation. Native code makes
// one with DynamicArray(type, 1), resize(n), then fills data().
class DynamicArray : public ClassInstance
{
  public:
    using Dimensions = std::vector<size_t, QzGCAPI_allocator<size_t>>;

    // n dimensions of length 0, no buffer.
    DynamicArray(const Class* type, size_t n);
    // A zeroed buffer for the product of the dimensions.
    DynamicArray(const Class* type, const Dimensions& dims);
    // An empty array of the dynamic array type of that qualified name.
    DynamicArray(Thread& thread, const char* typeName);

    // One, two or three dimensions, as many as the array has;
    // BadInternalArrayCallException otherwise.
    void resize(size_t n);
    void resize(size_t a, size_t b);
    void resize(size_t a, size_t b, size_t c);
    void resize(const Dimensions& dims);
    // Grows (doubling the capacity, zeroing the new bytes) or shrinks the
    // bytes in use. AllocationFailureException, array unchanged, when the
    // buffer cannot be had.
    void resizeData(size_t bytes);
    // No buffer, every length 0.
    void clear();
    // Removes count elements from index; the caller checks the range.
    void erase(size_t index, size_t count);

    size_t elementSize() const;
    size_t count() const { return m_size / elementSize(); }
    size_t length() const { return m_dimensions.empty() ? 0 : m_dimensions[0]; }
    const Dimensions& dimensions() const { return m_dimensions; }
    size_t capacity() const { return m_capacity; }
    size_t size() const { return m_size; }
    char* data() const { return m_data; }
    // The address of element i.
    char* element(size_t i) const { return m_data + i * elementSize(); }

  private:
    void resizeTo(const Dimensions& dims);

    Dimensions m_dimensions;
    size_t m_capacity = 0;
    size_t m_size = 0;
    char* m_data = nullptr;
};

} // namespace Qz

#endif
