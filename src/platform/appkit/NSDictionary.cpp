/*
 * Keeps pairs in a list searched from the front with isEqual, so keys need no hash. The dictionary
 * holds one reference to each key and object until its destructor gives them back. Lookups return
 * the stored pointer without a new reference.
 */
#include "Foundation/NSDictionary.h"

#include "Foundation/NSEnumerator.h"
#include "Foundation/NSException.h"

NSDictionary::~NSDictionary()
{
    for (auto& entry : m_entries)
    {
        entry.first->release();
        entry.second->release();
    }
}

NSObject* NSDictionary::objectForKey(const NSObject* key) const
{
    for (const auto& entry : m_entries)
        if (entry.first->isEqual(key)) return entry.second;
    return nil;
}

NSEnumerator* NSDictionary::keyEnumerator() const
{
    std::vector<NSObject*> keys;
    for (const auto& entry : m_entries) keys.push_back(entry.first);
    return NSEnumerator::enumeratorOver(keys);
}

NSMutableDictionary* NSMutableDictionary::dictionary()
{
    NSMutableDictionary* dictionary = alloc();
    dictionary->autorelease();
    return dictionary;
}

void NSMutableDictionary::setObject(NSObject* object, NSObject* key)
{
    if (!object || !key) throw NSException(NSInvalidArgumentException, "nil object or key set in a dictionary");
    // Retained before the old value is released, so setting the object an entry already holds
    // cannot destroy it.
    object->retain();
    for (auto& entry : m_entries)
        if (entry.first->isEqual(key))
        {
            entry.second->release();
            entry.second = object;
            return;
        }
    // Only a new key is retained; on replacement the entry keeps its first key.
    m_entries.emplace_back(key->retain(), object);
}
