#ifndef FOUNDATION_NSDICTIONARY_H
#define FOUNDATION_NSDICTIONARY_H

#include <Foundation/NSObject.h>

#include <utility>
#include <vector>

class NSEnumerator;

// Objects by key (keys compared with isEqual), keys and values retained
// while they are in the dictionary. Enumerated in the order keys were first set.
class NSDictionary : public NSObject
{
  public:
    static NSDictionary* alloc() { return new NSDictionary(); }

    NSUInteger count() const { return m_entries.size(); }
    // Nil when the key is not there.
    NSObject* objectForKey(const NSObject* key) const;
    // Autoreleased.
    NSEnumerator* keyEnumerator() const;

    const char* className() const override { return "NSDictionary"; }

  protected:
    NSDictionary() = default;
    ~NSDictionary() override;

    std::vector<std::pair<NSObject*, NSObject*>> m_entries;
};

// An NSDictionary that changes.
class NSMutableDictionary : public NSDictionary
{
  public:
    static NSMutableDictionary* alloc() { return new NSMutableDictionary(); }
    // Autoreleased and empty.
    static NSMutableDictionary* dictionary();

    // setObject:forKey:, replacing the key's object; raises
    // NSInvalidArgumentException for a nil object or key.
    void setObject(NSObject* object, NSObject* key);

    const char* className() const override { return "NSMutableDictionary"; }

  protected:
    NSMutableDictionary() = default;
};

#endif
