/*
 * Manages the storage of array objects: one length per dimension and a collected buffer of packed
 * elements. Resizing goes from the lengths to a checked byte count, then to resizeData, which
 * alone allocates. The object's type supplies the element size, so it must be a DynamicArrayType
 * before any sizing call.
 */
#include "types/DynamicArray.h"

#include "core/Class.h"
#include "exec/Exception.h"
#include "exec/MachineReps.h"
#include "types/DynamicArrayType.h"

#include <cstring>
#include <limits>

namespace Qz {

namespace {

const DynamicArrayType* arrayTypeOf(const Object* array) { return static_cast<const DynamicArrayType*>(array->type); }

// The product of the lengths times the element size; AllocationFailureException
// when it does not fit a size.
size_t bytesFor(const DynamicArray::Dimensions& dims, size_t elementSize)
{
    size_t bytes = elementSize;
    for (size_t length : dims)
        if (__builtin_mul_overflow(bytes, length, &bytes)) throw AllocationFailureException(nullptr);
    return bytes;
}

} // namespace

DynamicArray::DynamicArray(const Class* type, size_t n) : m_dimensions(n, 0)
{
    this->type = type;
}

DynamicArray::DynamicArray(const Class* type, const Dimensions& dims) : DynamicArray(type, dims.size())
{
    resizeTo(dims);
}

// Starts with no dimensions because the named class may not be a dynamic array type; the lengths
// are set once the cast has proved it and the type is frozen.
DynamicArray::DynamicArray(Thread& thread, const char* typeName)
    : DynamicArray(classNamed(thread, typeName), 0)
{
    const auto* arrayType = dynamic_cast<const DynamicArrayType*>(type);
    if (!arrayType) throw BadInternalArrayCallException(this);
    const_cast<DynamicArrayType*>(arrayType)->freeze();
    m_dimensions.assign(size_t(arrayType->dimensionCount()), 0);
}

size_t DynamicArray::elementSize() const { return arrayTypeOf(this)->elementSize(); }

void DynamicArray::resize(size_t n) { resize(Dimensions{n}); }

void DynamicArray::resize(size_t a, size_t b) { resize(Dimensions{a, b}); }

void DynamicArray::resize(size_t a, size_t b, size_t c) { resize(Dimensions{a, b, c}); }

void DynamicArray::resize(const Dimensions& dims)
{
    if (dims.size() != m_dimensions.size()) throw BadInternalArrayCallException(this);
    resizeTo(dims);
}

void DynamicArray::resizeTo(const Dimensions& dims)
{
    // The buffer comes first: if it throws, the old lengths still match the old bytes.
    resizeData(bytesFor(dims, elementSize()));
    m_dimensions = dims;
}

void DynamicArray::resizeData(size_t bytes)
{
    if (bytes < m_capacity)
    {
        // Shrinking leaves old bytes behind, so growing again within the capacity must zero them.
        if (bytes > m_size) std::memset(m_data + m_size, 0, bytes - m_size);
        m_size = bytes;
        return;
    }
    // Twice the old capacity, or the request if larger: growing from 12 bytes to 20 allocates 24.
    const size_t capacity = m_capacity * 2 > bytes ? m_capacity * 2 : bytes;
    // Pointer elements need a buffer the collector scans; others use atomic memory.
    const bool pointers = arrayTypeOf(this)->elementType()->machineRep() == PointerRep::_rep;
    void* buffer = capacity == 0                    ? nullptr
                   : pointers ? GarbageCollector::allocateOffPage(capacity)
                              : GarbageCollector::allocateAtomicOffPage(capacity);
    if (capacity && !buffer) throw AllocationFailureException(nullptr);
    auto* data = static_cast<char*>(buffer);
    if (m_size) std::memcpy(data, m_data, m_size);
    if (capacity > m_size) std::memset(data + m_size, 0, capacity - m_size);
    m_data = data;
    m_capacity = capacity;
    m_size = bytes;
}

void DynamicArray::clear()
{
    m_capacity = 0;
    m_size = 0;
    m_data = nullptr;
    for (size_t& length : m_dimensions)
        length = 0;
}

// The ranges may overlap, hence memmove. Erasing 2 of 5 four-byte elements from index 1 moves
// bytes 12 to 19 down to 4 and leaves 12 bytes in use; the capacity stays.
void DynamicArray::erase(size_t index, size_t count)
{
    const size_t es = elementSize();
    const size_t from = (index + count) * es;
    std::memmove(m_data + index * es, m_data + from, m_size - from);
    m_size -= count * es;
    m_dimensions[0] -= count;
}

} // namespace Qz
