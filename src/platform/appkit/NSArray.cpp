/*
 * Holds one reference to each element, taken when it is added and given back when the array is
 * destroyed, and raises NSException for a bad index or a nil element.
 */
#include "Foundation/NSArray.h"

#include "Foundation/NSException.h"

#include <string>

NSArray* NSArray::array()
{
    NSArray* array = alloc();
    array->autorelease();
    return array;
}

NSArray::~NSArray()
{
    for (NSObject* object : m_objects) object->release();
}

NSObject* NSArray::objectAtIndex(NSUInteger index) const
{
    // The index is unsigned, so -1 arrives as a huge value and is refused here too. With three
    // elements, 3 is the first index to raise.
    if (index >= m_objects.size())
        throw NSException(NSRangeException, "index " + std::to_string(index) + " beyond bounds of an array of " +
                                                 std::to_string(m_objects.size()));
    return m_objects[index];
}

NSMutableArray* NSMutableArray::array()
{
    NSMutableArray* array = alloc();
    array->autorelease();
    return array;
}

void NSMutableArray::addObject(NSObject* object)
{
    if (!object) throw NSException(NSInvalidArgumentException, "nil added to an array");
    m_objects.push_back(object->retain());
}
