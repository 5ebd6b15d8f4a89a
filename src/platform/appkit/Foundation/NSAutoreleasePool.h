#ifndef FOUNDATION_NSAUTORELEASEPOOL_H
#define FOUNDATION_NSAUTORELEASEPOOL_H

#include <Foundation/NSObject.h>

#include <vector>

// A pool of autoreleased objects. Pools nest per thread: `init` opens one
// as the thread's innermost, `release` (or `drain`) releases the objects
// handed to it, and to the pools opened after it, and closes it. An object
// autoreleased with no pool open stays alive and is reported on standard error.
class NSAutoreleasePool : public NSObject
{
  public:
    static NSAutoreleasePool* alloc() { return new NSAutoreleasePool(); }
    NSAutoreleasePool* init();
    void drain() { release(); }

    // Hands one reference of `object` to the calling thread's innermost pool.
    static void addObject(NSObject* object);

    const char* className() const override { return "NSAutoreleasePool"; }

  protected:
    NSAutoreleasePool() = default;
    ~NSAutoreleasePool() override;

  private:
    void releaseObjects();

    std::vector<NSObject*> m_objects;
    bool m_open = false;
};

#endif
