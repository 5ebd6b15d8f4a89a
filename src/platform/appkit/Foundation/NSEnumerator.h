#ifndef FOUNDATION_NSENUMERATOR_H
#define FOUNDATION_NSENUMERATOR_H

#include <Foundation/NSObject.h>

#include <vector>

// Walks a list of objects taken when it was made, each retained until the
// enumerator goes.
class NSEnumerator : public NSObject
{
  public:
    // The stand-in's own maker. Autoreleased.
    static NSEnumerator* enumeratorOver(const std::vector<NSObject*>& objects);

    // The next object, nil after the last.
    NSObject* nextObject();

    const char* className() const override { return "NSEnumerator"; }

  protected:
    NSEnumerator() = default;
    ~NSEnumerator() override;

  private:
    std::vector<NSObject*> m_objects;
    size_t m_next = 0;
};

#endif
