#ifndef FOUNDATION_NSAPPLEEVENTMANAGER_H
#define FOUNDATION_NSAPPLEEVENTMANAGER_H

#include <Foundation/NSString.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

using AEEventClass = uint32_t;
using AEEventID = uint32_t;
using AEKeyword = uint32_t;

// Four-character codes as the platform writes them ('GURL').
constexpr uint32_t fourCharCode(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

constexpr AEEventClass kInternetEventClass = fourCharCode("GURL");
constexpr AEEventID kAEGetURL = fourCharCode("GURL");
constexpr AEKeyword keyDirectObject = fourCharCode("----");

// An Apple event, or one of its parameters.
class NSAppleEventDescriptor : public NSObject
{
  public:
    // The stand-in's own maker. Autoreleased.
    static NSAppleEventDescriptor* descriptorWithString(const NSString* string);
    static NSAppleEventDescriptor* appleEventWithClass(AEEventClass eventClass, AEEventID eventID);

    AEEventClass eventClass() const { return m_class; }
    AEEventID eventID() const { return m_id; }
    // Nil when the event has no such parameter.
    NSAppleEventDescriptor* paramDescriptorForKeyword(AEKeyword keyword) const;
    void setParamDescriptor(NSAppleEventDescriptor* descriptor, AEKeyword keyword);
    // Nil when the descriptor holds no text.
    NSString* stringValue() const { return m_string; }

    const char* className() const override { return "NSAppleEventDescriptor"; }

  protected:
    NSAppleEventDescriptor() = default;
    ~NSAppleEventDescriptor() override;

  private:
    AEEventClass m_class = 0;
    AEEventID m_id = 0;
    NSString* m_string = nullptr;
    std::map<AEKeyword, NSAppleEventDescriptor*> m_parameters;
};

// Routes Apple events to the handler installed for their class and ID.
class NSAppleEventManager : public NSObject
{
  public:
    static NSAppleEventManager* sharedAppleEventManager();

    // setEventHandler:andSelector:forEventClass:andEventID: with the selector
    // as a member function of the handler; the handler is not retained.
    template <typename Handler>
    void setEventHandler(Handler* handler,
                         void (Handler::*selector)(NSAppleEventDescriptor* event, NSAppleEventDescriptor* reply),
                         AEEventClass eventClass, AEEventID eventID)
    {
        m_handlers[key(eventClass, eventID)] = [handler, selector](NSAppleEventDescriptor* event,
                                                                   NSAppleEventDescriptor* reply) {
            (handler->*selector)(event, reply);
        };
    }

    // Hands the event to its handler; false when none is installed.
    bool dispatchRawAppleEvent(NSAppleEventDescriptor* event);

    const char* className() const override { return "NSAppleEventManager"; }

  protected:
    NSAppleEventManager() : NSObject(Constant()) {}

  private:
    using Handler = std::function<void(NSAppleEventDescriptor*, NSAppleEventDescriptor*)>;
    static uint64_t key(AEEventClass eventClass, AEEventID eventID) { return uint64_t(eventClass) << 32 | eventID; }

    std::map<uint64_t, Handler> m_handlers;
};

#endif
