#ifndef FOUNDATION_NSRUNLOOP_H
#define FOUNDATION_NSRUNLOOP_H

#include <Foundation/NSObject.h>

using NSTimeInterval = double;

// A point in time on the stand-in's clock (StandIn/Scripting.h).
class NSDate : public NSObject
{
  public:
    // Autoreleased.
    static NSDate* date();
    static NSDate* dateWithTimeIntervalSinceNow(NSTimeInterval seconds);

    // Negative for a date in the past.
    NSTimeInterval timeIntervalSinceNow() const;

    const char* className() const override { return "NSDate"; }

  protected:
    NSDate() = default;

  private:
    double m_seconds = 0.0;
};

using NSRunLoopMode = const char*;
inline const NSRunLoopMode NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";

// The thread's run loop. The stand-in has no sources of its own on it:
// running it lets the time pass.
class NSRunLoop : public NSObject
{
  public:
    static NSRunLoop* currentRunLoop();
    void runUntilDate(const NSDate* limit);

    const char* className() const override { return "NSRunLoop"; }

  protected:
    NSRunLoop() : NSObject(Constant()) {}
};

#endif
