#ifndef APPKIT_NSAPPLICATION_H
#define APPKIT_NSAPPLICATION_H

#include <Foundation/NSAppleEventManager.h>
#include <Foundation/NSRunLoop.h>

#include <cstdint>

using NSEventMask = uint64_t;
constexpr NSEventMask NSEventMaskAny = ~NSEventMask(0);

// An event of the application's queue; in the stand-in, an Apple event that arrived.
class NSEvent : public NSObject
{
  public:
    NSAppleEventDescriptor* appleEvent() const { return m_appleEvent; }

    const char* className() const override { return "NSEvent"; }

  private:
    friend class NSApplication;
    NSEvent() = default;
    ~NSEvent() override;

    NSAppleEventDescriptor* m_appleEvent = nullptr;
};

// The application object: its event queue. Apple events arrive on the queue
// at the times the stand-in's "events" script gives (StandIn/Scripting.h).
class NSApplication : public NSObject
{
  public:
    static NSApplication* sharedApplication();

    // nextEventMatchingMask:untilDate:inMode:dequeue: the first event that
    // has arrived, waiting for one until `limit`; nil when none came.
    // Autoreleased.
    NSEvent* nextEventMatchingMask(NSEventMask mask, const NSDate* limit, NSRunLoopMode mode, BOOL dequeue);
    // Dispatches an Apple event to the handler installed for it.
    void sendEvent(NSEvent* event);

    const char* className() const override { return "NSApplication"; }

  protected:
    NSApplication() : NSObject(Constant()) {}
};

#endif
