/*
 * Walks its own list of retained objects, so they outlive changes to the source collection; after
 * the last one nextObject keeps returning nil.
 */
#include "Foundation/NSEnumerator.h"

NSEnumerator* NSEnumerator::enumeratorOver(const std::vector<NSObject*>& objects)
{
    NSEnumerator* enumerator = new NSEnumerator();
    for (NSObject* object : objects) enumerator->m_objects.push_back(object->retain());
    enumerator->autorelease();
    return enumerator;
}

NSEnumerator::~NSEnumerator()
{
    for (NSObject* object : m_objects) object->release();
}

NSObject* NSEnumerator::nextObject() { return m_next < m_objects.size() ? m_objects[m_next++] : nil; }
