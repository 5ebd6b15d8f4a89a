#ifndef FOUNDATION_NSOBJECT_H
#define FOUNDATION_NSOBJECT_H

#include <atomic>
#include <cstddef>

// The root of the stand-in's Foundation and AppKit classes, in C++ form: a
// message `name:` is the member function `name`, a class method a static one.
// Objects are reference counted as on the platform: `alloc` gives the caller
// one reference, `retain` adds one, `release` drops one and deletes the object
// when none is left, `autorelease` hands one to the calling thread's innermost
// autorelease pool. Every live object is counted (StandIn/ObjectCensus.h).

using NSInteger = long;
using NSUInteger = unsigned long;
using BOOL = bool;
constexpr BOOL YES = true;
constexpr BOOL NO = false;
constexpr std::nullptr_t nil = nullptr;

class NSObject
{
  public:
    static NSObject* alloc() { return new NSObject(); }
    NSObject* init() { return this; }

    NSObject* retain();
    void release();
    NSObject* autorelease();
    NSUInteger retainCount() const { return m_retainCount; }

    // The run time's is-kind-of-class test: `object->isKindOfClass<NSString>()`.
    template <typename Class> BOOL isKindOfClass() const { return dynamic_cast<const Class*>(this) != nullptr; }
    virtual BOOL isEqual(const NSObject* other) const { return other == this; }
    virtual const char* className() const { return "NSObject"; }

  protected:
    NSObject();
    // A constant that lives as long as the program: retain and release leave
    // it alone and it is not counted among the live objects.
    struct Constant
    {
    };
    explicit NSObject(Constant);
    virtual ~NSObject();

  private:
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    std::atomic<NSUInteger> m_retainCount{1};
    bool m_constant = false;
};

#endif
