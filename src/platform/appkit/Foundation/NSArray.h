#ifndef FOUNDATION_NSARRAY_H
#define FOUNDATION_NSARRAY_H

#include <Foundation/NSObject.h>

#include <vector>

// An ordered list of objects, each retained while it is in the list.
class NSArray : public NSObject
{
  public:
    static NSArray* alloc() { return new NSArray(); }
    // Autoreleased and empty.
    static NSArray* array();

    NSUInteger count() const { return m_objects.size(); }
    // Raises NSRangeException past the end.
    NSObject* objectAtIndex(NSUInteger index) const;

    const char* className() const override { return "NSArray"; }

  protected:
    NSArray() = default;
    ~NSArray() override;

    std::vector<NSObject*> m_objects;
};

// An NSArray that grows.
class NSMutableArray : public NSArray
{
  public:
    static NSMutableArray* alloc() { return new NSMutableArray(); }
    // Autoreleased and empty.
    static NSMutableArray* array();

    // Raises NSInvalidArgumentException for nil.
    void addObject(NSObject* object);

    const char* className() const override { return "NSMutableArray"; }

  protected:
    NSMutableArray() = default;
};

#endif
